/*
 * Implements the backup plan and its settings, the settings window with its backup-now and restore
 * commands, and the backup run when the program ends. The settings live in table backup (plan and
 * folder) plus a key-value entry for the keep count. ReadBackupSettings and WriteBackupSettings
 * move them, LoadSettings fills the window from them, and ShowBackupSettings writes them back when
 * the dialog is accepted. The window's commands and BackupOnExit hand the work to BackupIntoFolder
 * or RestoreDatabase, passing the callback of a TBackupProgressDialog that stays alive for the
 * whole call. File-scope statics hold a substitute "today" and the two askers that stand in for
 * the real file and folder dialogs.
 */
#include "maintenance/Backup.h"

#include "data/Database.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "data/RecordSet.h"
#include "data/qxProj.h"
#include "maintenance/DirPicker.h"
#include "maintenance/PgBackup.h"
#include "platform/core/Guard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

namespace {

// A function-local static, made on first use; a default QDate is invalid, which BackupToday reads
// as "use the clock".
QDate &todayOverride()
{
    static QDate d;
    return d;
}

// Empty until SetFileAsker installs one; while it is empty, RestoreClick uses the real file
// dialog.
TFrmBackup::FileAsker &fileAsker()
{
    static TFrmBackup::FileAsker asker;
    return asker;
}

// Empty until SetDirAsker installs one; while it is empty, Button2Click uses PickDirectory.
TFrmBackup::DirAsker &dirAsker()
{
    static TFrmBackup::DirAsker asker;
    return asker;
}

// Indexed by plan value: the radio button with id i stands for TBackupPlan value i, so this order
// must follow the enum.
const char *const PlanCaptions[]
        = {"不备份", "每次系统退出时备份", "每周星期一备份", "每月一号备份"};

} // namespace

// Never (0) and any value outside the enum fall to the default branch and are never due.
bool BackupDue(int plan, const QDate &day)
{
    switch (plan) {
    case int(TBackupPlan::EveryExit):
        return true;
    case int(TBackupPlan::EveryMonday):
        // QDate::dayOfWeek numbers Monday 1 through Sunday 7; a Monday that is also the first is
        // due under both EveryMonday and FirstOfMonth.
        return day.dayOfWeek() == 1;
    case int(TBackupPlan::FirstOfMonth):
        return day.day() == 1;
    default:
        return false;
    }
}

int BackupKeepCount()
{
    // A stored value of 0 or less falls back to the default; for example 0 gives
    // DefaultBackupKeep.
    const int keep = gKeyValues->GetInt(BackupKeepKey);
    return keep > 0 ? keep : DefaultBackupKeep;
}

void SetBackupKeepCount(int count)
{
    // Clamped to at least 1, so SetBackupKeepCount(0) stores 1 and a value written here never
    // triggers the default.
    gKeyValues->SetInt(BackupKeepKey, std::max(1, count));
}

TBackupSettings ReadBackupSettings()
{
    // Only the first row is read; with an empty table the struct defaults stay: plan 0 (Never) and
    // an empty folder.
    TRecordSet rs;
    rs.OpenSql(QStringLiteral("select * from backup"));
    TBackupSettings s;
    TDataSet *ds = rs.DataSet();
    if (!ds->IsEmpty()) {
        ds->First();
        s.TypeId = ds->FieldByName(QStringLiteral("TypeId"))->AsInteger();
        s.BackDir = ds->FieldByName(QStringLiteral("BackDir"))->AsString();
    }
    return s;
}

void WriteBackupSettings(const TBackupSettings &settings, int keep)
{
    // Both writes run inside one transaction, which is committed only after both of them have
    // returned.
    TTransaction transaction;
    // The update has no where clause, so it changes every row, and it inserts nothing when the
    // table is empty.
    gDatabase->Execute(QStringLiteral("update backup set TypeId=:TypeId, BackDir=:BackDir"),
                       {{QStringLiteral("TypeId"), settings.TypeId},
                        {QStringLiteral("BackDir"), settings.BackDir}});
    SetBackupKeepCount(keep);
    transaction.Commit();
}

void SetBackupTodayOverride(const QDate &day)
{
    todayOverride() = day;
}

QDate BackupToday()
{
    // An invalid override, either the default or one reset with QDate(), means the real current
    // date.
    return todayOverride().isValid() ? todayOverride() : QDate::currentDate();
}

// TBackupProgressDialog -------------------------------------------------------------------------

TBackupProgressDialog::TBackupProgressDialog(QWidget *parent, const QString &title)
{
    // Under a plain QCoreApplication no dialog is made; m_dialog stays null and the callback
    // returns at once.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    m_dialog = std::make_unique<QProgressDialog>(parent);
    m_dialog->setObjectName(QStringLiteral("BackupProgressFrm"));
    m_dialog->setWindowTitle(title);
    // Without a cancel button, the user cannot interrupt the engine from this dialog.
    m_dialog->setCancelButton(nullptr);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // Neither auto-close nor auto-reset is on, so the one dialog stays up across several steps
    // that each reach their maximum.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    // The dialog appears only when the work lasts longer than 400 ms.
    m_dialog->setMinimumDuration(400);
    m_dialog->setMinimumWidth(360);
    // A range of 0..0 shows a busy indicator until a step reports a total.
    m_dialog->setRange(0, 0);
    m_dialog->setLabelText(title);
}

TBackupProgressDialog::~TBackupProgressDialog() = default;

TBackupProgress TBackupProgressDialog::callback()
{
    // The lambda captures this, so it may only be called while this TBackupProgressDialog exists;
    // callers keep the dialog in scope for the whole engine call.
    return [this](const QString &step, qint64 done, qint64 total) {
        if (!m_dialog)
            return;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        // Repaints are limited to one every 50 ms, except the last report of a step with a known
        // total (done == total), so the end of each step is always drawn.
        if (now - m_lastPaint < 50 && !(total > 0 && done == total))
            return;
        m_lastPaint = now;
        if (m_dialog->labelText() != step)
            m_dialog->setLabelText(step);
        if (total > 0) {
            m_dialog->setRange(0, 1000);
            // Scaled to 0..1000 so the qint64 counts fit the int range of the dialog: done 3 of
            // total 8 gives 3*1000/8 = 375.
            m_dialog->setValue(int(done * 1000 / total));
        } else {
            // A total of 0 or less means the size is unknown, so the dialog goes back to the busy
            // indicator.
            m_dialog->setRange(0, 0);
            m_dialog->setValue(0);
        }
        // Lets the windows repaint while the engine runs on this thread.
        QCoreApplication::processEvents();
    };
}

// TFrmBackup -----------------------------------------------------------------------------------

TFrmBackup::TFrmBackup(QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(QStringLiteral("BackupFrm"));
    setWindowTitle(QStringLiteral("备份设置与恢复"));

    auto *outer = new QHBoxLayout(ClientArea());
    Image1 = new QLabel(ClientArea());
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QIcon::fromTheme(QStringLiteral("drive-harddisk"),
                                       QIcon::fromTheme(QStringLiteral("document-save")))
                              .pixmap(64, 64));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    outer->addWidget(Image1);
    auto *column = new QVBoxLayout;
    outer->addLayout(column, 1);

    RadioGroup1 = new QGroupBox(QStringLiteral("备份计划"), ClientArea());
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *plans = new QVBoxLayout(RadioGroup1);
    // Button ids equal the plan values, so checkedId() is the plan itself.
    m_planButtons = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto *rb = new QRadioButton(QString::fromUtf8(PlanCaptions[i]), RadioGroup1);
        rb->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        m_planButtons->addButton(rb, i);
        plans->addWidget(rb);
    }
    column->addWidget(RadioGroup1);

    GroupBox1 = new QGroupBox(QStringLiteral("备份目录"), ClientArea());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *folder = new QVBoxLayout(GroupBox1);
    // On a server the backups are made by the tools of this computer into a folder of it.
    Label1 = new QLabel(gDatabase->IsSqlite()
                                ? QStringLiteral("注意：这里指的是数据库所在机器的目录.")
                                : QStringLiteral("注意：这里指的是本机(运行本程序的电脑)上的目录, "
                                                 "不是数据库服务器上的目录."),
                        GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    folder->addWidget(Label1);
    auto *row = new QHBoxLayout;
    edtBackDir1 = new QLineEdit(GroupBox1);
    edtBackDir1->setObjectName(QStringLiteral("edtBackDir1"));
    edtBackDir1->setMaxLength(255);
    edtBackDir1->setMinimumWidth(280);
    Button2 = new QPushButton(QStringLiteral("..."), GroupBox1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setFixedWidth(32);
    row->addWidget(edtBackDir1, 1);
    row->addWidget(Button2);
    folder->addLayout(row);
    auto *keepRow = new QHBoxLayout;
    auto *keepLabel = new QLabel(QStringLiteral("最多保留"), GroupBox1);
    edtKeep1 = new QSpinBox(GroupBox1);
    edtKeep1->setObjectName(QStringLiteral("edtKeep1"));
    edtKeep1->setRange(1, 999);
    edtKeep1->setValue(DefaultBackupKeep);
    keepLabel->setBuddy(edtKeep1);
    keepRow->addWidget(keepLabel);
    keepRow->addWidget(edtKeep1);
    keepRow->addWidget(new QLabel(QStringLiteral("份备份, 更早的自动删除"), GroupBox1), 1);
    folder->addLayout(keepRow);
    lblTools1 = new QLabel(GroupBox1);
    lblTools1->setObjectName(QStringLiteral("lblTools1"));
    lblTools1->setWordWrap(true);
    lblTools1->setStyleSheet(QStringLiteral("color: #c00000"));
    lblTools1->setText(QStringLiteral("本机没有安装 PostgreSQL 的工具 pg_dump 和 pg_restore, "
                                      "无法备份和恢复. 请安装 postgresql-client."));
    // The red warning is visible only on a PostgreSQL connection whose client tools are not found
    // on this computer.
    lblTools1->setVisible(!gDatabase->IsSqlite() && !PgBackup::ToolsInstalled());
    folder->addWidget(lblTools1);
    column->addWidget(GroupBox1);
    column->addStretch(1);

    Button3 = addRowButton(QStringLiteral("立即备份"), QStringLiteral("Button3"));
    Button1 = addRowButton(QStringLiteral("恢复"), QStringLiteral("Button1"));

    connect(Button2, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { Button2Click(); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { RestoreClick(); }); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { BackupNowClick(); }); });
    // The window starts on plan 0 (Never) until LoadSettings puts in the stored plan.
    SetPlan(0);
}

int TFrmBackup::GetPlan() const
{
    // With no button checked, checkedId() is -1, which is read as plan 0.
    return m_planButtons->checkedId() < 0 ? 0 : m_planButtons->checkedId();
}

void TFrmBackup::SetPlan(int plan)
{
    // An unknown plan, such as 7, checks the Never button instead, so after this call one plan is
    // checked.
    if (QAbstractButton *b = m_planButtons->button(plan))
        b->setChecked(true);
    else
        m_planButtons->button(0)->setChecked(true);
}

QString TFrmBackup::GetBackDir() const
{
    // NormalizedBackupDir trims the text, converts the separators to '/', expands a leading "~"
    // and appends '/'; for example " ~/bak " becomes the home path plus "/bak/".
    return NormalizedBackupDir(edtBackDir1->text());
}

void TFrmBackup::SetBackDir(const QString &dir)
{
    // Shown with the platform's separators; GetBackDir converts them back.
    edtBackDir1->setText(QDir::toNativeSeparators(dir));
}

int TFrmBackup::GetKeep() const
{
    return edtKeep1->value();
}

void TFrmBackup::SetKeep(int keep)
{
    edtKeep1->setValue(keep);
}

void TFrmBackup::LoadSettings()
{
    const TBackupSettings s = ReadBackupSettings();
    SetPlan(s.TypeId);
    SetBackDir(s.BackDir);
    // The keep count comes from the key-value settings, not from table backup.
    SetKeep(BackupKeepCount());
}

void TFrmBackup::Button2Click()
{
    QString dir;
    if (dirAsker())
        dir = dirAsker()(this, edtBackDir1->text());
    else
        PickDirectory(edtBackDir1->text(), dir, this);
    // Whatever the picker returns is normalized before it is put in the field.
    SetBackDir(NormalizedBackupDir(dir));
}

void TFrmBackup::RestoreClick()
{
    QString start = GetBackDir();
    // The file dialog opens in the backup folder when that folder exists, otherwise in the home
    // folder.
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QDir::homePath();
    const QString filter = QStringLiteral("备份文件(*.bak);;所有文件(*)");
    const QString file = fileAsker()
            ? fileAsker()(this, start, filter)
            : QFileDialog::getOpenFileName(this, QStringLiteral("选择备份文件"), start, filter);
    // When the file dialog is cancelled, nothing happens.
    if (file.isEmpty())
        return;
    if (!AskOkCancel(QStringLiteral("\n您确定要进行数据恢复操作吗?\t")))
        return;
    TRestoreResult result;
    try {
        // The progress dialog lives only inside the try block, so it is gone before any message is
        // shown.
        TBackupProgressDialog progress(this, QStringLiteral("数据恢复"));
        // The folder typed in the window receives the safety backup; when it is empty,
        // RestoreDatabase falls back to the folder of the file being restored.
        result = RestoreDatabase(file, GetBackDir(), progress.callback());
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &error) {
        ShowMessage(QStringLiteral("\r\n") + QString::fromUtf8(error.what()));
        return;
    }
    // The restored database brings its own backup settings.
    Guarded(this, [this] { LoadSettings(); });
    // safetyFile is the backup that RestoreDatabase made of the data before replacing it.
    ShowMessage(QStringLiteral("\r\n恢复操作执行成功!\r\n\r\n恢复前的数据已另外备份在:\r\n%1")
                        .arg(QDir::toNativeSeparators(result.safetyFile)));
}

void TFrmBackup::BackupNowClick()
{
    const QString dir = GetBackDir();
    // These are the same checks that CloseQuery makes, so a backup can run into the folder as
    // typed before the settings are saved.
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir)) {
        ShowInfo(dir.isEmpty() ? QStringLiteral("请选择备份目录.")
                               : QStringLiteral("备份目录必须是完整的路径, 例如 %1/备份/")
                                         .arg(QDir::homePath()));
        edtBackDir1->setFocus(Qt::OtherFocusReason);
        return;
    }
    TBackupResult result;
    try {
        TBackupProgressDialog progress(this, QStringLiteral("备份"));
        // Uses the keep count from the spin box rather than the stored one, and BackupToday, so a
        // test override decides the file name.
        result = BackupIntoFolder(dir, GetKeep(), BackupToday(), progress.callback());
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &error) {
        ShowInfo(QString::fromUtf8(error.what()));
        return;
    }
    ShowInfo(QStringLiteral("备份完成, 备份文件已经检查无误:\r\n%1")
                     .arg(QDir::toNativeSeparators(result.file)));
}

// A plan other than Never needs a folder, and a typed folder must be absolute whatever the plan.
// Returning false keeps the dialog open with the focus in the folder field.
bool TFrmBackup::CloseQuery()
{
    const QString dir = GetBackDir();
    if (GetPlan() != int(TBackupPlan::Never) && dir.isEmpty()) {
        ShowInfo(QStringLiteral("请选择备份目录."));
        edtBackDir1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!dir.isEmpty() && !QDir::isAbsolutePath(dir)) {
        ShowInfo(QStringLiteral("备份目录必须是完整的路径, 例如 %1/备份/").arg(QDir::homePath()));
        edtBackDir1->setFocus(Qt::OtherFocusReason);
        edtBackDir1->selectAll();
        return false;
    }
    return true;
}

TFrmBackup::FileAsker TFrmBackup::SetFileAsker(FileAsker asker)
{
    // std::exchange installs the new asker and hands back the previous one, so a test can put it
    // back afterwards.
    return std::exchange(fileAsker(), std::move(asker));
}

TFrmBackup::DirAsker TFrmBackup::SetDirAsker(DirAsker asker)
{
    return std::exchange(dirAsker(), std::move(asker));
}

// ---------------------------------------------------------------------------------------------

void ShowBackupSettings(QWidget *owner)
{
    // The right is checked before the window is built or anything is read.
    gOperator->CheckRight(Right::BackupSetup);
    TFrmBackup frm(owner);
    frm.LoadSettings();
    // After a failed write, the same window opens again with what the user entered; only a cancel,
    // a successful write or an EAbort leaves the loop.
    for (;;) {
        if (frm.exec() != QDialog::Accepted)
            return;
        try {
            // The normalized folder is what gets stored, including its trailing '/'.
            WriteBackupSettings({frm.GetPlan(), frm.GetBackDir()}, frm.GetKeep());
            return;
        } catch (const EAbort &) {
            throw;
        } catch (const std::exception &error) {
            ShowInfo(QString::fromUtf8(error.what()));
        }
    }
}

void BackupOnExit()
{
    // The settings are read from the database at exit, not from any open window. Unlike in the
    // window, an EAbort is swallowed here, so closing goes on.
    try {
        const TBackupSettings settings = ReadBackupSettings();
        const QDate today = BackupToday();
        if (!BackupDue(settings.TypeId, today))
            return;
        // The progress dialog has no owner window.
        TBackupProgressDialog progress(nullptr, QStringLiteral("自动备份"));
        // The stored folder and keep count are used; BackupIntoFolder rejects an empty or relative
        // folder, and that error is shown below.
        BackupIntoFolder(settings.BackDir, BackupKeepCount(), today, progress.callback());
    } catch (const EAbort &) {
    } catch (const std::exception &error) {
        ShowInfo(QString::fromUtf8(error.what()));
    }
}
