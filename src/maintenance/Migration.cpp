/*
 * Copies the connected database to the other engine and, when the user agrees, makes the program
 * use the copy. The dialog reads a target from its fields: PostgreSQL connection fields when the
 * program runs on SQLite, a new file name otherwise. MigrateDatabase is called with a progress
 * callback, its report fills the grid, and only a matching report leads to SwitchToTarget.
 * SwitchToTarget connects to the target, checks it, writes cfg.ini and reloads the cached data. A
 * failure while switching reconnects the previous connection string before raising EBackupError.
 * The hook set by SetSwitchedHook runs after each successful switch.
 */
#include "maintenance/Migration.h"

#include "data/DBConfig.h"
#include "data/Database.h"
#include "data/DbSetup.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "data/Paths.h"
#include "platform/core/Guard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

namespace {

QString sourceText()
{
    // SQLite is shown by its file path, PostgreSQL by its database name.
    return gDatabase->IsSqlite()
            ? QStringLiteral("本地数据库文件 %1")
                      .arg(QDir::toNativeSeparators(gDatabase->GetDataSource()))
            : QStringLiteral("PostgreSQL 数据库服务器, %1").arg(gDatabase->databaseName());
}

// A file name for the laptop copy that does not exist yet.
QString suggestedFile()
{
    // The base is "<exe name>-<yyyyMMdd>" in the data folder.
    const QString base
            = Paths::dataFile(Paths::exeBaseName() + QStringLiteral("-")
                              + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    QString file = base + QStringLiteral(".db");
    // When "<base>.db" exists, "<base>-2.db", "<base>-3.db" and so on are tried until one is free.
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = QStringLiteral("%1-%2.db").arg(base).arg(n);
    return file;
}

TSwitchedHook &switchedHook()
{
    // One hook for the whole run, created on first use.
    static TSwitchedHook hook;
    return hook;
}

} // namespace

TSwitchedHook SetSwitchedHook(TSwitchedHook hook)
{
    // The previous hook is handed back so the caller can restore it.
    return std::exchange(switchedHook(), std::move(hook));
}

void SwitchToTarget(const TMigrationTarget &target, const QString &iniFile)
{
    // Kept so that every failure below can return to the database in use.
    const QString previous = gDatabase->ConnectionString();
    QString error;
    // Connected and checked first: cfg.ini only ever names a database that works.
    if (!gDatabase->TryConnect(target.connStr(), &error)) {
        // The previous connection is restored before the error leaves; whether that reconnect
        // succeeds is not checked.
        gDatabase->TryConnect(previous, nullptr);
        throw EBackupError(QStringLiteral("无法连接新的数据库 %1, 程序继续使用原来的数据库.")
                                   .arg(target.describe()),
                           error);
    }
    try {
        // Any exception from the check is turned into EBackupError after going back to the
        // previous database.
        DbSetup::CheckDatabase();
    } catch (const std::exception &e) {
        gDatabase->TryConnect(previous, nullptr);
        throw EBackupError(QString::fromUtf8(e.what())
                           + QStringLiteral("\r\n程序继续使用原来的数据库."));
    }
    // The other settings in iniFile are loaded, so only the connection fields changed below differ
    // when it is saved.
    TDBConfiger cfg(iniFile);
    if (target.postgres) {
        // Here providerIdx 0 goes with a PostgreSQL target and 1 with a file.
        cfg.providerIdx = 0;
        cfg.mssqlServer = target.server;
        cfg.mssqlPort = target.port;
        cfg.mssqlDb = target.database;
        cfg.mssqlUser = target.user;
        cfg.mssqlPw = target.password;
    } else {
        const QString file = QFileInfo(target.file).absoluteFilePath();
        cfg.providerIdx = 1;
        cfg.jetfile = file;
        // Set only when the target is the default database file, with both compared as absolute
        // paths.
        cfg.defaultCon = file == QFileInfo(Paths::defaultDatabaseFile()).absoluteFilePath();
    }
    // When cfg.ini cannot be written, the program goes back to the previous database, so cfg.ini
    // and the connection still agree.
    if (!cfg.Save()) {
        gDatabase->TryConnect(previous, nullptr);
        throw EBackupError(cfg.errorText() + QStringLiteral("\r\n程序继续使用原来的数据库."));
    }
    // Cached sets are reloaded from the new database before the hook runs, so the hook sees them
    // already loaded.
    ReloadCachedData();
    if (switchedHook())
        switchedHook()();
}

// TMigrationFrm --------------------------------------------------------------------------------

TMigrationFrm::TMigrationFrm(QWidget *parent, const QString &iniFile)
    : TADlgFrm(parent)
    , m_iniFile(iniFile)
{
    setObjectName(QStringLiteral("MigrationFrm"));
    setWindowTitle(QStringLiteral("数据迁移"));

    auto *column = new QVBoxLayout(ClientArea());
    // Lines broken by hand: a label that wraps itself makes the window too short for it.
    auto *intro = new QLabel(
            QStringLiteral("把当前数据库的全部数据(所有数据表和记录, 连同编号)复制到另一种数据库:\n"
                           "本地数据库文件 → PostgreSQL 数据库服务器, 供多台电脑共用;\n"
                           "PostgreSQL 数据库服务器 → 本地数据库文件, 带到笔记本电脑上使用."),
            ClientArea());
    column->addWidget(intro);
    auto *sourceRow = new QHBoxLayout;
    sourceRow->addWidget(new QLabel(QStringLiteral("当前数据库:"), ClientArea()));
    lblSource1 = new QLabel(ClientArea());
    lblSource1->setObjectName(QStringLiteral("lblSource1"));
    sourceRow->addWidget(lblSource1, 1);
    column->addLayout(sourceRow);

    auto *group = new QGroupBox(ClientArea());
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *form = new QFormLayout(group);
    auto edit = [group](const char *name, int maxLength) {
        auto *e = new QLineEdit(group);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        return e;
    };
    // Only one of the two forms is built. ReadTarget tells them apart by whether edtServer1
    // exists.
    if (gDatabase->IsSqlite()) {
        group->setTitle(QStringLiteral("迁移到 PostgreSQL 数据库服务器"));
        // The settings of the connection window, where the firm kept them.
        TDBConfiger cfg(iniFile);
        edtServer1 = edit("edtServer1", 255);
        edtServer1->setText(cfg.mssqlServer);
        edtPort1 = new QSpinBox(group);
        edtPort1->setObjectName(QStringLiteral("edtPort1"));
        edtPort1->setRange(1, 65535);
        // A stored port outside 1..65535 falls back to 5432, PostgreSQL's default port.
        edtPort1->setValue(cfg.mssqlPort > 0 && cfg.mssqlPort <= 65535 ? cfg.mssqlPort : 5432);
        // 63 is PostgreSQL's limit on identifier length.
        edtDatabase1 = edit("edtDatabase1", 63);
        edtDatabase1->setText(cfg.mssqlDb);
        edtUser1 = edit("edtUser1", 63);
        edtUser1->setText(cfg.mssqlUser);
        edtPassword1 = edit("edtPassword1", 255);
        edtPassword1->setEchoMode(QLineEdit::Password);
        edtPassword1->setText(cfg.mssqlPw);
        form->addRow(QStringLiteral("服务器"), edtServer1);
        form->addRow(QStringLiteral("端口"), edtPort1);
        form->addRow(QStringLiteral("数据库名"), edtDatabase1);
        form->addRow(QStringLiteral("登陆名"), edtUser1);
        form->addRow(QStringLiteral("密 码"), edtPassword1);
        auto *note = new QLabel(
                QStringLiteral("目标数据库必须是空的; 还不存在时自动创建(需要创建数据库的权限)."),
                group);
        form->addRow(note);
    } else {
        group->setTitle(QStringLiteral("复制成本地数据库文件"));
        edtFile1 = edit("edtFile1", 1024);
        // A suggested file that does not exist yet, so the default passes ReadTarget's check.
        edtFile1->setText(QDir::toNativeSeparators(suggestedFile()));
        btnFile1 = new QPushButton(QStringLiteral("..."), group);
        btnFile1->setObjectName(QStringLiteral("btnFile1"));
        btnFile1->setFixedWidth(32);
        auto *row = new QHBoxLayout;
        row->addWidget(edtFile1, 1);
        row->addWidget(btnFile1);
        form->addRow(QStringLiteral("数据库文件:"), row);
        auto *note = new QLabel(QStringLiteral("必须是一个新的文件, 已有的文件不会被覆盖."), group);
        form->addRow(note);
        connect(btnFile1, &QPushButton::clicked, this,
                [this] { Guarded(this, [this] { btnFile1Click(); }); });
    }
    column->addWidget(group);

    ProgressBar1 = new QProgressBar(ClientArea());
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The range of 0 to 1000 gives the progress in tenths of a percent.
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    column->addWidget(ProgressBar1);

    ResultGrid1 = new QTableWidget(0, 6, ClientArea());
    ResultGrid1->setObjectName(QStringLiteral("ResultGrid1"));
    ResultGrid1->setHorizontalHeaderLabels({QStringLiteral("数据表"), QStringLiteral("原记录数"),
                                            QStringLiteral("新记录数"), QStringLiteral("原键值"),
                                            QStringLiteral("新键值"), QStringLiteral("结果")});
    ResultGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultGrid1->verticalHeader()->hide();
    ResultGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ResultGrid1->horizontalHeader()->setStretchLastSection(true);
    ResultGrid1->setMinimumSize(560, 220);
    column->addWidget(ResultGrid1, 1);

    lblSummary1 = new QLabel(ClientArea());
    lblSummary1->setObjectName(QStringLiteral("lblSummary1"));
    // Its line is there from the start, so that the window keeps its shape when it fills.
    lblSummary1->setMinimumHeight(lblSummary1->fontMetrics().height() + 6);
    column->addWidget(lblSummary1);

    // Started by its own button; the dialog closes with "关闭".
    StartBtn1 = addRowButton(QStringLiteral("开始迁移(&S)"), QStringLiteral("StartBtn1"));
    // The window has no OK: Start runs the move and the renamed Cancel closes it.
    OkBtn1->hide();
    CancelBtn1->setText(QStringLiteral("关闭"));
    connect(StartBtn1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { StartBtn1Click(); }); });
    refreshSource();
}

void TMigrationFrm::refreshSource()
{
    lblSource1->setText(sourceText());
}

void TMigrationFrm::btnFile1Click()
{
    // DontConfirmOverwrite is used because ReadTarget rejects an existing file anyway.
    const QString file
            = QFileDialog::getSaveFileName(this, QStringLiteral("新的数据库文件"), edtFile1->text(),
                                           QStringLiteral("数据库文件(*.db);;所有文件(*)"), nullptr,
                                           QFileDialog::DontConfirmOverwrite);
    if (!file.isEmpty())
        edtFile1->setText(QDir::toNativeSeparators(file));
}

QString TMigrationFrm::ReadTarget(TMigrationTarget &target) const
{
    // Reset first, so the fields of the form that was not built stay empty.
    target = TMigrationTarget();
    if (edtServer1) {
        target.postgres = true;
        target.server = edtServer1->text().trimmed();
        target.port = edtPort1->value();
        target.database = edtDatabase1->text().trimmed();
        target.user = edtUser1->text().trimmed();
        // The password is taken as typed; spaces may belong to it.
        target.password = edtPassword1->text();
        if (target.server.isEmpty())
            return QStringLiteral("请输入数据库服务器的地址.");
        if (target.database.isEmpty())
            return QStringLiteral("请输入数据库名.");
        if (target.user.isEmpty())
            return QStringLiteral("请输入登陆名.");
        return QString();
    }
    target.file = QDir::fromNativeSeparators(edtFile1->text().trimmed());
    if (target.file.isEmpty())
        return QStringLiteral("请输入新的数据库文件名.");
    // A relative name is rejected, so the file named in cfg.ini does not depend on the working
    // folder.
    if (!QDir::isAbsolutePath(target.file))
        return QStringLiteral("数据库文件必须是完整的路径, 例如 %1/销售.db").arg(QDir::homePath());
    if (QFileInfo::exists(target.file))
        return QStringLiteral("文件 %1 已经存在. 为了不覆盖已有的数据, 请选择一个新的文件名.")
                .arg(QDir::toNativeSeparators(target.file));
    return QString();
}

void TMigrationFrm::StartBtn1Click()
{
    TMigrationTarget target;
    if (const QString wrong = ReadTarget(target); !wrong.isEmpty()) {
        ShowInfo(wrong);
        return;
    }
    if (!AskOkCancel(QStringLiteral("将把当前数据库的全部数据复制到 %1.\r\n"
                                    "迁移期间请不要在其他电脑上修改数据. 现在开始吗?")
                             .arg(target.describe())))
        return;
    ResultGrid1->setRowCount(0);
    lblSummary1->clear();
    StartBtn1->setEnabled(false);
    // Closing is disabled while processEvents runs during the copy.
    CancelBtn1->setEnabled(false);
    bool switched = false;
    // After a switch the window's target is the program's own database: nothing more to move.
    const auto enable = qScopeGuard([this, &switched] {
        StartBtn1->setEnabled(!switched);
        CancelBtn1->setEnabled(true);
    });
    try {
        m_report = MigrateDatabase(target, [this](const QString &step, qint64 done, qint64 total) {
            lblSummary1->setText(step);
            // For example, done 250 of total 1000 gives 250. An unknown total (0) shows 0.
            ProgressBar1->setValue(total > 0 ? int(done * 1000 / total) : 0);
            // ExcludeUserInputEvents lets the window repaint while clicks and keys wait.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const EAbort &) {
        // EAbort passes on untouched instead of being shown as a failed move.
        throw;
    } catch (const std::exception &error) {
        ProgressBar1->setValue(0);
        lblSummary1->setText(QStringLiteral("迁移失败."));
        ShowInfo(QString::fromUtf8(error.what()));
        return;
    }
    showReport();
    // On a mismatch the grid shows the tables that differ in red, and nothing is switched.
    if (!m_report.matches()) {
        ShowInfo(QStringLiteral("迁移后的数据与原来的不一致(见表中标出的数据表), "
                                "程序继续使用原来的数据库, cfg.ini 没有改动."));
        return;
    }
    if (!AskYesNo(QStringLiteral(
                          "数据迁移完成: %1 个数据表, 共 %2 条记录, 记录数和键值全部一致.\r\n\r\n"
                          "是否从现在起改用新的数据库 %3?\r\n(将修改 cfg.ini, "
                          "以后启动本程序时也使用新的数据库)")
                          .arg(m_report.tables.size())
                          .arg(m_report.rows())
                          .arg(target.describe()))) {
        ShowInfo(QStringLiteral("cfg.ini 没有改动, 程序继续使用原来的数据库."));
        return;
    }
    try {
        SwitchToTarget(target, m_iniFile);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &error) {
        // The message from SwitchToTarget already says the previous database is still in use.
        ShowInfo(QString::fromUtf8(error.what()));
        return;
    }
    switched = true;
    // The source label now names the target.
    refreshSource();
    ShowInfo(QStringLiteral("已改用新的数据库 %1.").arg(target.describe()));
}

void TMigrationFrm::showReport()
{
    ResultGrid1->setRowCount(int(m_report.tables.size()));
    int row = 0;
    for (const TMigrationTable &t : m_report.tables) {
        const QStringList cells = {t.table,
                                   QString::number(t.sourceRows),
                                   QString::number(t.targetRows),
                                   t.sourceKeys,
                                   t.targetKeys,
                                   t.matches() ? QStringLiteral("一致") : QStringLiteral("不一致")};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            // Columns 1 to 4 (the two counts and the two key values) are right-aligned.
            if (c >= 1 && c <= 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The whole row of a table that does not match is red.
            if (!t.matches())
                item->setForeground(Qt::red);
            ResultGrid1->setItem(row, c, item);
        }
        ++row;
    }
    ProgressBar1->setValue(1000);
    lblSummary1->setText(QStringLiteral("共 %1 个数据表, %2 条记录, 用时 %3 秒. %4")
                                 .arg(m_report.tables.size())
                                 .arg(m_report.rows())
                                 .arg(m_report.seconds, 0, 'f', 1)
                                 .arg(m_report.matches() ? QStringLiteral("全部一致.")
                                                         : QStringLiteral("有数据表不一致!")));
}

void ShowMigration(QWidget *owner)
{
    // A number no operator can be given: only "sa" moves the firm's data.
    gOperator->CheckRight(Right::Migration);
    // No ini file is passed here.
    TMigrationFrm frm(owner);
    frm.exec();
}
