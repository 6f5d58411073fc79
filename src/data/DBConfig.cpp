/*
 * Loads and saves the database connection settings and shows the dialog that edits them.
 * TDBConfiger reads the db section of an ini file into public fields. Secrets are unscrambled on
 * reading and scrambled again on saving. It builds connection strings for the server, the local
 * file or the remote service, and GetConnStr picks one by providerIdx. TDBConfigFrm puts these
 * fields on three stacked pages chosen by the provider combo box. OK copies the fields back and
 * saves. F1 calls a replaceable help handler.
 */
#include "data/DBConfig.h"

#include "data/ConnStr.h"
#include "data/Conversions.h"
#include "data/Database.h"
#include "data/Dialogs.h"
#include "data/Paths.h"
#include "platform/core/Guard.h"
#include "platform/ini/IniFile.h"
#include "platform/net/Http.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Every key this file reads or writes lives in this one ini section.
const QString Db = QStringLiteral("db");
constexpr int DefaultPort = 5432; // PostgreSQL's own port
// providerIdx 0 is the server, 1 the local file and 2 the remote service. This matches the order
// of the combo items and of the pages.
constexpr int DefaultProvider = 1; // the local file, as the cfg.ini that ships says

// Empty until SetConnectionHelpHandler is called, so help does nothing before then.
ConnectionHelpHandler &helpHandler()
{
    static ConnectionHelpHandler handler;
    return handler;
}
} // namespace

// Returns the previous handler, so a caller can put it back later.
ConnectionHelpHandler SetConnectionHelpHandler(ConnectionHelpHandler handler)
{
    ConnectionHelpHandler old = std::move(helpHandler());
    helpHandler() = std::move(handler);
    return old;
}

// An empty file name falls back to Paths::configFile(). Each missing key takes the default passed
// to its read.
TDBConfiger::TDBConfiger(const QString &iniFile)
    : m_ini(std::make_unique<IniFile>(iniFile.isEmpty() ? Paths::configFile() : iniFile))
{
    providerIdx = m_ini->readInteger(Db, QStringLiteral("providerIdx"), DefaultProvider);
    defaultCon = m_ini->readBool(Db, QStringLiteral("defaultCon"), true);
    mssqlServer = m_ini->readString(Db, QStringLiteral("mssqlServer"));
    mssqlPort = m_ini->readInteger(Db, QStringLiteral("mssqlPort"), DefaultPort);
    mssqlDb = m_ini->readString(Db, QStringLiteral("mssqlDb"));
    mssqlUser = m_ini->readString(Db, QStringLiteral("mssqlUser"));
    // Scramble is its own inverse, so the same call decodes here what Save encodes. This applies
    // to the password fields and to jetfile.
    mssqlPw = Scramble(m_ini->readString(Db, QStringLiteral("mssqlPw")));
    jetfile = Scramble(m_ini->readString(Db, QStringLiteral("jetfile")));
    jetUser = m_ini->readString(Db, QStringLiteral("jetUser"));
    jetPw = Scramble(m_ini->readString(Db, QStringLiteral("jetPw")));
    dipUrl = m_ini->readString(Db, QStringLiteral("dipUrl"));
    dipUser = m_ini->readString(Db, QStringLiteral("dipUser"));
    // The message is only prepared here. GetConnStr shows it the first time it is called.
    if (m_ini->readError())
        m_errorText = QStringLiteral("无法读取配置文件 %1,本次使用默认的本地数据库.")
                              .arg(QDir::toNativeSeparators(m_ini->fileName()));
}

TDBConfiger::~TDBConfiger() = default;

QString TDBConfiger::iniFileName() const
{
    return m_ini->fileName();
}

bool TDBConfiger::readFailed() const
{
    return m_ini->readError();
}

// Each text value passes through ConnStrQuote, so a password a;b is written Password="a;b" and
// ConnStrValue reads it back whole. The port is a number and needs no quoting.
QString TDBConfiger::serverConnStr() const
{
    return QStringLiteral("Provider=QPSQL;Persist Security Info=False;User ID=%1;Password=%2;"
                          "Initial Catalog=%3;Data Source=%4;Port=%5;Workstation ID=PELMAR")
            .arg(ConnStrQuote(mssqlUser), ConnStrQuote(mssqlPw), ConnStrQuote(mssqlDb),
                 ConnStrQuote(mssqlServer), QString::number(mssqlPort));
}

QString TDBConfiger::fileConnStr() const
{
    // SQLite files carry no password; the file's permissions protect it instead.
    return QStringLiteral(
                   "Provider=QSQLITE;Mode = ReadWrite;Data Source=%1;Persist Security Info=True")
            .arg(ConnStrQuote(jetfile));
}

// Static and independent of jetfile: it always points at Paths::defaultDatabaseFile().
QString TDBConfiger::defaultFileConnStr()
{
    return QStringLiteral("Provider=QSQLITE;Data Source=%1;Persist Security Info=True")
            .arg(ConnStrQuote(Paths::defaultDatabaseFile()));
}

// The writes sit between beginUpdate and endUpdate, and only endUpdate's result decides whether
// Save reports success.
bool TDBConfiger::Save()
{
    m_ini->beginUpdate();
    m_ini->writeString(Db, QStringLiteral("mssqlServer"), mssqlServer);
    m_ini->writeInteger(Db, QStringLiteral("mssqlPort"), mssqlPort);
    m_ini->writeString(Db, QStringLiteral("mssqlDb"), mssqlDb);
    m_ini->writeString(Db, QStringLiteral("mssqlUser"), mssqlUser);
    m_ini->writeString(Db, QStringLiteral("mssqlPw"), Scramble(mssqlPw));
    m_ini->writeString(Db, QStringLiteral("jetfile"), Scramble(jetfile));
    m_ini->writeString(Db, QStringLiteral("jetUser"), jetUser);
    m_ini->writeString(Db, QStringLiteral("jetPw"), Scramble(jetPw));
    m_ini->writeString(Db, QStringLiteral("dipUrl"), dipUrl);
    m_ini->writeString(Db, QStringLiteral("dipUser"), dipUser);
    m_ini->writeInteger(Db, QStringLiteral("providerIdx"), providerIdx);
    m_ini->writeBool(Db, QStringLiteral("defaultCon"), defaultCon);
    // For providerIdx 2, or any other value, ConnStr is written empty. GetConnStr fetches the
    // remote string afresh for 2 and never reads this one.
    QString connStr;
    if (providerIdx == 0) {
        connStr = serverConnStr();
        // Called only for the server provider, with the port as text and the smart-connection
        // flag.
        SetClientAlias(mssqlServer, QString::number(mssqlPort), smartConnection);
    } else if (providerIdx == 1) {
        connStr = fileConnStr();
    }
    // The whole string is scrambled, because it holds the password.
    m_ini->writeString(Db, QStringLiteral("ConnStr"), Scramble(connStr));
    if (m_ini->endUpdate())
        return true;
    // The caller shows this text. The fields keep their values, so Save can be tried again.
    m_errorText = QStringLiteral("无法保存配置文件 %1,连接设置没有保存.")
                          .arg(QDir::toNativeSeparators(m_ini->fileName()));
    return false;
}

// m_readErrorShown shows the read failure at most once per configer, however often connection
// strings are asked for.
QString TDBConfiger::GetConnStr()
{
    if (m_ini->readError() && !m_readErrorShown) {
        m_readErrorShown = true;
        ShowInfo(m_errorText);
    }
    // With the defaults passed to the reads (provider 1, defaultCon true), this branch returns the
    // default file.
    if (providerIdx == 1 && defaultCon)
        return defaultFileConnStr();
    if (providerIdx == 2)
        return FetchDipConnStr();
    // Covers the server, a file chosen by the user, and any other providerIdx. It returns the
    // string the last Save stored.
    return Scramble(m_ini->readString(Db, QStringLiteral("ConnStr")));
}

QString TDBConfiger::FetchDipConnStr()
{
    // The user is percent-encoded so blanks or & cannot break the query; a b&c is sent as
    // a%20b%26c. dipUrl is used as written.
    const QUrl url(QStringLiteral("%1?user=%2")
                           .arg(dipUrl, QString::fromLatin1(QUrl::toPercentEncoding(dipUser))));
    const HttpResult r = Http::get(url);
    if (!r.ok) {
        ShowInfo(QStringLiteral("无法获得DIP连接信息,请检查网络是否畅通."));
        return QString();
    }
    QString text = QString::fromUtf8(r.body);
    // After CRLF becomes LF and one trailing newline is dropped, a reply "h\np\nu\nw\nd\n" splits
    // into exactly five lines.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Any other line count gives an empty string without a message, unlike a failed request.
    if (text.isEmpty() || lines.size() != 5)
        return QString();
    // The lines are host, port, user, password and database, in that order. The alias gets host
    // and port untrimmed.
    SetClientAlias(lines[0], lines[1], false);
    return QStringLiteral("Provider=QPSQL;Data Source=%1;Port=%2;User ID=%3;Password=%4;"
                          "Initial Catalog=%5;Persist Security Info=True")
            .arg(ConnStrQuote(lines[0].trimmed()), ConnStrQuote(lines[1].trimmed()),
                 ConnStrQuote(lines[2].trimmed()), ConnStrQuote(lines[3]),
                 ConnStrQuote(lines[4].trimmed()));
}

// ---------------------------------------------------------------------------------------

namespace {
// masked turns on password echo, so the text shows as placeholder characters.
QLineEdit *makeEdit(QWidget *parent, const char *name, bool masked = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}
} // namespace

// Widgets are built and connected first, then filled from the configer. The two handlers are then
// called directly so the page and the enabled state match the loaded values.
TDBConfigFrm::TDBConfigFrm(QWidget *parent, const QString &iniFile)
    : QDialog(parent)
    , m_configer(std::make_unique<TDBConfiger>(iniFile))
{
    setObjectName(QStringLiteral("DBConfigFrm"));
    setWindowTitle(QStringLiteral("数据库连接"));
    auto *root = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QIcon::fromTheme(QStringLiteral("network-server-database"),
                                        QIcon::fromTheme(QStringLiteral("network-server")))
                               .pixmap(48, 48));
    top->addWidget(picture, 0, Qt::AlignTop);
    auto *explain = new QLabel(
            QStringLiteral("注意，程序无法正常连接到指定的数据库。\n"
                           "1.单机版用户，请检查数据库文件是否存在或者已被破坏；\n"
                           "2.网络版用户，请检查网络是否畅通以及数据库服务器是否启动。\n"
                           "另外，请检查以下连接参数是否正确："),
            this);
    explain->setObjectName(QStringLiteral("Label1"));
    top->addWidget(explain, 1);
    root->addLayout(top);

    auto *providerRow = new QHBoxLayout;
    providerRow->addWidget(new QLabel(QStringLiteral("提供者"), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("PostgreSQL 数据库服务器"),
                         QStringLiteral("SQLite 本地数据库文件"),
                         QStringLiteral("Tessor Dip Provider for PostgreSQL")});
    providerRow->addWidget(ComboBox1, 1);
    root->addLayout(providerRow);

    auto *group = new QGroupBox(QStringLiteral("参数"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *groupLayout = new QVBoxLayout(group);
    Notebook1 = new QStackedWidget(group);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    groupLayout->addWidget(Notebook1);
    root->addWidget(group);

    auto *mssql = new QWidget(Notebook1);
    mssql->setObjectName(QStringLiteral("mssql"));
    auto *f0 = new QFormLayout(mssql);
    mssqlServerEdit1 = makeEdit(mssql, "mssqlServerEdit1");
    mssqlDbEdit1 = makeEdit(mssql, "mssqlDbEdit1");
    mssqlUserEdit1 = makeEdit(mssql, "mssqlUserEdit1");
    mssqlPwEdit1 = makeEdit(mssql, "mssqlPwEdit1", true);
    mssqlPortEdit1 = makeEdit(mssql, "mssqlPortEdit1");
    // Overwritten below by the loaded port, which itself defaults to DefaultPort.
    mssqlPortEdit1->setText(QString::number(DefaultPort));
    CheckBox1 = new QCheckBox(QStringLiteral("采用智能连接"), mssql);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    f0->addRow(QStringLiteral("服务器"), mssqlServerEdit1);
    f0->addRow(QStringLiteral("数据库名"), mssqlDbEdit1);
    f0->addRow(QStringLiteral("登陆名"), mssqlUserEdit1);
    f0->addRow(QStringLiteral("密 码"), mssqlPwEdit1);
    f0->addRow(QStringLiteral("端口"), mssqlPortEdit1);
    f0->addRow(QString(), CheckBox1);
    Notebook1->addWidget(mssql);

    auto *jet = new QWidget(Notebook1);
    jet->setObjectName(QStringLiteral("jet4"));
    auto *f1 = new QFormLayout(jet);
    auto *fileRow = new QHBoxLayout;
    jetfileEdit1 = makeEdit(jet, "jetfileEdit1");
    jetfileBtn1 = new QPushButton(QStringLiteral("..."), jet);
    jetfileBtn1->setObjectName(QStringLiteral("jetfileBtn1"));
    // Without auto-default no button becomes the dialog's default, so Enter reaches keyPressEvent
    // instead of pressing a button.
    jetfileBtn1->setAutoDefault(false);
    fileRow->addWidget(jetfileEdit1, 1);
    fileRow->addWidget(jetfileBtn1);
    jetUserEdit1 = makeEdit(jet, "jetUserEdit1");
    jetPwEdit1 = makeEdit(jet, "jetPwEdit1", true);
    jetDefaultCheckBox1 = new QCheckBox(QStringLiteral("使用默认连接"), jet);
    jetDefaultCheckBox1->setObjectName(QStringLiteral("jetDefaultCheckBox1"));
    f1->addRow(QStringLiteral("数据库文件:"), fileRow);
    f1->addRow(QStringLiteral("用户名:"), jetUserEdit1);
    f1->addRow(QStringLiteral("密码:"), jetPwEdit1);
    f1->addRow(QString(), jetDefaultCheckBox1);
    Notebook1->addWidget(jet);

    auto *dip = new QWidget(Notebook1);
    dip->setObjectName(QStringLiteral("qxdip"));
    auto *f2 = new QFormLayout(dip);
    edtDipUrl1 = makeEdit(dip, "edtDipUrl1");
    edtDipUser1 = makeEdit(dip, "edtDipUser1");
    f2->addRow(QStringLiteral("DIP地址"), edtDipUrl1);
    f2->addRow(QStringLiteral("DIP用户"), edtDipUser1);
    Notebook1->addWidget(dip);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("确定(&Y)"), this);
    ok->setObjectName(QStringLiteral("OkBtn1"));
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn1"));
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { Guarded(this, [this] { OkBtn1Click(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { Guarded(this, [this] { ComboBox1Change(); }); });
    connect(jetDefaultCheckBox1, &QCheckBox::toggled, this,
            [this] { Guarded(this, [this] { jetDefaultCheckBox1Click(); }); });
    connect(jetfileBtn1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { jetfileBtn1Click(); }); });

    const TDBConfiger &c = *m_configer;
    mssqlServerEdit1->setText(c.mssqlServer);
    mssqlPortEdit1->setText(QString::number(c.mssqlPort));
    mssqlDbEdit1->setText(c.mssqlDb);
    mssqlUserEdit1->setText(c.mssqlUser);
    mssqlPwEdit1->setText(c.mssqlPw);
    jetDefaultCheckBox1->setChecked(c.defaultCon);
    jetfileEdit1->setText(c.jetfile);
    jetUserEdit1->setText(c.jetUser);
    jetPwEdit1->setText(c.jetPw);
    edtDipUrl1->setText(c.dipUrl);
    edtDipUser1->setText(c.dipUser);
    // qBound turns a stored 7 into 2 and -1 into 0. OK later saves the clamped index, since it
    // reads currentIndex.
    ComboBox1->setCurrentIndex(qBound(0, c.providerIdx, 2));
    // setCurrentIndex(0) and setChecked(false) on a fresh widget change nothing and emit no
    // signal, hence the direct calls.
    ComboBox1Change();
    jetDefaultCheckBox1Click();
}

TDBConfigFrm::~TDBConfigFrm() = default;

void TDBConfigFrm::ComboBox1Change()
{
    // Page i is the page added i-th, matching combo item i.
    Notebook1->setCurrentIndex(ComboBox1->currentIndex());
}

void TDBConfigFrm::jetDefaultCheckBox1Click()
{
    // A ticked default box disables the file, user and password fields, because the default file
    // is used instead.
    const bool enabled = !jetDefaultCheckBox1->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(jetfileEdit1), static_cast<QWidget *>(jetfileBtn1),
                       static_cast<QWidget *>(jetUserEdit1), static_cast<QWidget *>(jetPwEdit1)})
        w->setEnabled(enabled);
    for (QLineEdit *e : {jetfileEdit1, jetUserEdit1, jetPwEdit1}) {
        QPalette p = e->palette();
        // The base colour is set in all three colour groups, so a disabled edit shows the button
        // colour and an enabled one the application's base colour.
        const QColor c = enabled ? QApplication::palette().color(QPalette::Base)
                                 : QApplication::palette().color(QPalette::Button);
        p.setColor(QPalette::Active, QPalette::Base, c);
        p.setColor(QPalette::Inactive, QPalette::Base, c);
        p.setColor(QPalette::Disabled, QPalette::Base, c);
        e->setPalette(p);
    }
}

void TDBConfigFrm::jetfileBtn1Click()
{
    // The dialog opens at the path already typed.
    const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("选择数据库文件"), jetfileEdit1->text(),
            QStringLiteral("数据库文件 (*.db *.sqlite);;所有文件 (*)"));
    // A cancelled dialog returns an empty name and leaves the edit as it was.
    if (!file.isEmpty())
        jetfileEdit1->setText(file);
}

void TDBConfigFrm::OkBtn1Click()
{
    bool ok = false;
    // The port is checked before anything is copied, so a bad port leaves the configer untouched.
    // Any integer passes, 0 and -1 included.
    const int port = mssqlPortEdit1->text().trimmed().toInt(&ok);
    if (!ok) {
        ShowInfo(QStringLiteral("'%1'不是有效的整数值").arg(mssqlPortEdit1->text()));
        mssqlPortEdit1->setFocus();
        return;
    }
    TDBConfiger &c = *m_configer;
    c.mssqlServer = mssqlServerEdit1->text();
    c.mssqlPort = port;
    c.mssqlDb = mssqlDbEdit1->text();
    c.mssqlUser = mssqlUserEdit1->text();
    c.mssqlPw = mssqlPwEdit1->text();
    // Save uses this flag only when the server provider is chosen.
    c.smartConnection = CheckBox1->isChecked();
    c.defaultCon = jetDefaultCheckBox1->isChecked();
    c.jetfile = jetfileEdit1->text();
    c.jetUser = jetUserEdit1->text();
    c.jetPw = jetPwEdit1->text();
    c.dipUrl = edtDipUrl1->text();
    c.dipUser = edtDipUser1->text();
    c.providerIdx = ComboBox1->currentIndex();
    if (!c.Save()) {
        // Everything typed stays in the window: the user may free the disk or fix the file's
        // permissions and press OK again, or note the settings down.
        ShowInfo(c.errorText());
        return;
    }
    // Closes only after a successful save; on failure the dialog stays open.
    accept();
}

void TDBConfigFrm::ShowHelp()
{
    // With no handler installed, F1 does nothing.
    if (helpHandler())
        helpHandler()(this);
}

void TDBConfigFrm::keyPressEvent(QKeyEvent *event)
{
    // KeypadModifier is ignored. F1 opens help only with no other modifier held; Shift+F1 goes on
    // to QDialog.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F1 && mods == Qt::NoModifier) {
        Guarded(this, [this] { ShowHelp(); });
        return;
    }
    // Return and keypad Enter are handled whatever modifiers are held.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter moves through the fields; on a button it presses the button.
        Guarded(this, [this] {
            if (auto *b = qobject_cast<QPushButton *>(focusWidget())) {
                b->click();
            } else {
                // Moves along the tab order. On a check box Enter moves on rather than toggling
                // it.
                focusNextChild();
            }
        });
        return;
    }
    // All other keys, Escape among them, get QDialog's handling.
    QDialog::keyPressEvent(event);
}
