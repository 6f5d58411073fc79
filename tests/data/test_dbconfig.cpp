/*
 * Qt Test cases for TDBConfiger, which reads and writes the [db] settings in cfg.ini and builds a
 * connection string for the chosen provider. They also cover its dialog TDBConfigFrm and the
 * ConnStrQuote/ConnStrValue helpers. Before every test and every data row, init makes a fresh
 * temporary folder and points the program's exe-dir override at it, so cfg.ini and the default
 * database file live there. MessageRecorder collects the user-facing messages so tests can count
 * and compare them. One test needs a live PostgreSQL server, and the DIP tests use a local HTTP
 * server.
 */
#include "TestSupport.h"
#include "data/ConnStr.h"
#include "data/Conversions.h"
#include "data/DBConfig.h"
#include "data/Database.h"
#include "data/Paths.h"
#include "platform/core/Guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTest>

class TestDBConfig : public QObject
{
    Q_OBJECT

private:
    // Replaced in init, so the previous folder and every file written in it are removed; no test
    // sees another's cfg.ini.
    std::unique_ptr<QTemporaryDir> dir;
    QString ini() const { return dir->filePath(QStringLiteral("cfg.ini")); }
    // Reads the saved file raw, for checks on its text and key order; an open failure is not
    // checked and yields empty text.
    QString fileText() const
    {
        QFile f(ini());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
    // QVERIFY here returns only from this helper: a failed open marks the test failed, but the
    // caller carries on.
    void writeIni(const QByteArray &text)
    {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private Q_SLOTS:
    void init()
    {
        // Runs before each test function and each data row; paths derived from the program
        // location, such as the default database file checked in connStrPerProvider, now resolve
        // inside the temporary folder.
        dir = std::make_unique<QTemporaryDir>();
        Paths::setExeDirOverride(dir->path());
    }

    // Without settings the program starts on the local default file, as on a first start.
    void defaultsWithoutSettings_data()
    {
        // Four ways settings can be absent: no file, an empty file, another section only, or a
        // [db] section without providerIdx.
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("no cfg.ini") << false << QByteArray();
        QTest::newRow("empty cfg.ini") << true << QByteArray();
        QTest::newRow("no db section") << true << QByteArray("[Login]\nLastLoginId=sa\n");
        QTest::newRow("no providerIdx")
                << true << QByteArray("[db]\nmssqlServer=db1\nmssqlDb=sales\n");
    }
    void defaultsWithoutSettings()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, text);
        if (exists)
            writeIni(text);
        // A missing file must not count as a read error: no message is recorded here, unlike the
        // folder case in unusableCfgIni.
        MessageRecorder rec;
        TDBConfiger c(ini());
        QVERIFY(!c.readFailed());
        // Defaults are providerIdx 1 with defaultCon true, which selects the default local file;
        // the port still defaults to 5432 although the server provider is not chosen.
        QCOMPARE(c.providerIdx, 1);
        QCOMPARE(c.defaultCon, true);
        QCOMPARE(c.mssqlPort, 5432);
        QCOMPARE(c.GetConnStr(), TDBConfiger::defaultFileConnStr());
        QCOMPARE(rec.count(), 0);
        // The dialog shows the same defaults: the "jet4" page, the default-file box checked and
        // the port field filled.
        TDBConfigFrm frm(nullptr, ini());
        QCOMPARE(frm.findChild<QStackedWidget *>("Notebook1")->currentWidget()->objectName(),
                 QStringLiteral("jet4"));
        QVERIFY(frm.findChild<QCheckBox *>("jetDefaultCheckBox1")->isChecked());
        QCOMPARE(frm.findChild<QLineEdit *>("mssqlPortEdit1")->text(), QStringLiteral("5432"));
    }

    // cfg.ini that cannot be read or written is named once, in Chinese; the window keeps what
    // was typed when it cannot save. (Tests run as root, where permissions stop nothing: a
    // folder where the file should be, or a file where its folder should be, fail for real.)
    void unusableCfgIni_data()
    {
        // true turns cfg.ini into a folder, so reading fails; false puts a plain file where
        // cfg.ini's folder should be, so the file is simply absent (readFailed stays false) but
        // saving cannot create it.
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("folder replaced by a file") << false;
        QTest::newRow("cfg.ini is a folder") << true;
    }
    void unusableCfgIni()
    {
        QFETCH(bool, unreadable);
        QString file;
        if (unreadable) {
            file = ini();
            QVERIFY(QDir().mkpath(file));
        } else {
            const QString folder = dir->filePath(QStringLiteral("program"));
            QFile f(folder);
            // Opening for write creates the empty file; QFile closes it when f leaves this block.
            QVERIFY(f.open(QIODevice::WriteOnly));
            file = folder + QStringLiteral("/cfg.ini");
        }
        // Recorded messages are wrapped in "\r\n" and "\t"; errorText holds the bare save message,
        // and the dialog's recorded copy at the OK click carries the same wrapping.
        const QString readError
                = QStringLiteral("\r\n无法读取配置文件 %1,本次使用默认的本地数据库.\t").arg(file);
        const QString saveError = QStringLiteral("无法保存配置文件 %1,连接设置没有保存.").arg(file);
        MessageRecorder rec;
        {
            TDBConfiger c(file);
            QCOMPARE(c.readFailed(), unreadable);
            // Reported at the first connection only, however often it is retried.
            QCOMPARE(c.GetConnStr(), TDBConfiger::defaultFileConnStr());
            QCOMPARE(c.GetConnStr(), TDBConfiger::defaultFileConnStr());
            // The read error is recorded once although GetConnStr ran twice; the absent-file case
            // records nothing.
            QCOMPARE(rec.texts(), unreadable ? QStringList {readError} : QStringList());
            // Choosing the server provider gives Save something to write; failure shows as a false
            // result with the text left in errorText.
            c.providerIdx = 0;
            QVERIFY(!c.Save());
            QCOMPARE(c.errorText(), saveError);
        }
        // Cleared so only the dialog's messages are compared below.
        rec.clear();
        TDBConfigFrm frm(nullptr, file);
        // Shown so that isVisible after OK proves the dialog stayed open.
        frm.show();
        frm.findChild<QComboBox *>("ComboBox1")->setCurrentIndex(0);
        frm.findChild<QLineEdit *>("mssqlServerEdit1")->setText(QStringLiteral("db1"));
        frm.findChild<QLineEdit *>("mssqlPwEdit1")->setText(QStringLiteral("秘密"));
        // OK on an unwritable path must record the save error once, leave the dialog open with
        // result Rejected, and keep the chosen provider, server and password as typed.
        frm.findChild<QPushButton *>("OkBtn1")->click();
        QCOMPARE(rec.texts(), QStringList {QStringLiteral("\r\n%1\t").arg(saveError)});
        QVERIFY(frm.isVisible());
        QCOMPARE(frm.result(), int(QDialog::Rejected));
        QCOMPARE(frm.findChild<QComboBox *>("ComboBox1")->currentIndex(), 0);
        QCOMPARE(frm.findChild<QLineEdit *>("mssqlServerEdit1")->text(), QStringLiteral("db1"));
        QCOMPARE(frm.findChild<QLineEdit *>("mssqlPwEdit1")->text(), QStringLiteral("秘密"));
        // The setup is untouched: cfg.ini is still a folder, or still missing behind the file.
        QCOMPARE(QFileInfo(file).isDir(), unreadable);
    }

    // F1 in a field calls the installed connection help handler with the dialog itself, and the
    // dialog stays open.
    void f1OpensTheHelp()
    {
        QList<QWidget *> asked;
        // The previous handler is restored by the scope guard on every exit, including an early
        // return from a failed check, so later code never calls a lambda whose captured list is
        // gone.
        const ConnectionHelpHandler previous
                = SetConnectionHelpHandler([&](QWidget *w) { asked << w; });
        const auto restore = qScopeGuard([&] { SetConnectionHelpHandler(previous); });
        TDBConfigFrm frm(nullptr, ini());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        auto *server = frm.findChild<QLineEdit *>("mssqlServerEdit1");
        // Provider 0 is the one whose settings include the server field, so this makes that
        // field's page current before it takes focus.
        frm.findChild<QComboBox *>("ComboBox1")->setCurrentIndex(0);
        server->setFocus();
        QTest::keyClick(server, Qt::Key_F1);
        QCOMPARE(asked, QList<QWidget *> {&frm});
        QVERIFY(frm.isVisible());
    }

    // Values of any kind survive the connection string: quoted where they must be, and
    // read back unquoted.
    void connStrValues_data()
    {
        // Values containing separators, quotes, blanks, nothing at all, or text shaped like
        // further keys; each must come back unchanged from ConnStrValue after ConnStrQuote.
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "secret";
        QTest::newRow("empty") << "";
        QTest::newRow("semicolon") << "a;b";
        QTest::newRow("equals and semicolon") << "a;b=c";
        QTest::newRow("double quotes") << "\"q\";x";
        QTest::newRow("only a quote") << "\"";
        QTest::newRow("single quotes") << "'o'k'";
        QTest::newRow("both quotes") << "'a\"b';\"";
        QTest::newRow("blanks around") << "  pw ; x  ";
        QTest::newRow("key lookalike") << "x;User ID=evil;Password=";
        QTest::newRow("chinese") << "密码;甲=乙";
        QTest::newRow("trailing quote") << "abc\"";
    }
    void connStrValues()
    {
        QFETCH(QString, value);
        // The same quoted value serves as Password and User ID. The lookups show that key names
        // match regardless of case ("user id"), that plain values stay as they are, and that an
        // absent key gives a null QString.
        const QString connStr = QStringLiteral("Provider=QPSQL;Password=%1;User ID=%1;Port=5433")
                                        .arg(ConnStrQuote(value));
        QCOMPARE(ConnStrValue(connStr, QStringLiteral("Password")), value);
        QCOMPARE(ConnStrValue(connStr, QStringLiteral("user id")), value);
        QCOMPARE(ConnStrValue(connStr, QStringLiteral("Port")), QStringLiteral("5433"));
        QCOMPARE(ConnStrValue(connStr, QStringLiteral("Provider")), QStringLiteral("QPSQL"));
        QCOMPARE(ConnStrValue(connStr, QStringLiteral("Data Source")), QString());

        // Through the settings and cfg.ini, for every key that goes into a connection.
        {
            TDBConfiger c(ini());
            c.providerIdx = 0;
            c.mssqlServer = value;
            c.mssqlDb = value;
            c.mssqlUser = value;
            c.mssqlPw = value;
            QVERIFY(c.Save());
        }
        const QString server = TDBConfiger(ini()).GetConnStr();
        for (const char *key : {"Data Source", "Initial Catalog", "User ID", "Password"})
            QCOMPARE(ConnStrValue(server, QLatin1String(key)), value);
        // mssqlPort was never set, so the default 5432 appears.
        QCOMPARE(ConnStrValue(server, QStringLiteral("Port")), QStringLiteral("5432"));
        QCOMPARE(ConnStrValue(server, QStringLiteral("Workstation ID")), QStringLiteral("PELMAR"));
        // With defaultCon false the file provider uses jetfile as Data Source; the value sits
        // inside a path, so quoting must cover it there too.
        TDBConfiger c(ini());
        c.providerIdx = 1;
        c.defaultCon = false;
        c.jetfile = QStringLiteral("/data/") + value + QStringLiteral(".db");
        QVERIFY(c.Save());
        QCOMPARE(ConnStrValue(TDBConfiger(ini()).GetConnStr(), QStringLiteral("Data Source")),
                 c.jetfile);
    }

    // Strings written by hand or by older versions read as they always have.
    void connStrValuesUnquoted_data()
    {
        // Strings not built by ConnStrQuote: spaces around "=", "=" inside a value, unbalanced
        // quotes, parts without "=", repeated keys.
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("spaces in the key") << "Provider=QSQLITE;Mode = ReadWrite;"
                                           << "mode"
                                           << "ReadWrite";
        QTest::newRow("equals in the value") << "Password=a=b;X=1"
                                             << "Password"
                                             << "a=b";
        QTest::newRow("blanks trimmed") << "Password=  a b  ;X=1"
                                        << "Password"
                                        << "a b";
        // A quote that is never closed, or is followed by more text before ";", does not quote
        // anything: the raw text up to ";" is the value, and later keys still parse.
        QTest::newRow("unclosed quote") << "Password=\"ab;X=1"
                                        << "Password"
                                        << "\"ab";
        QTest::newRow("unclosed quote, next key") << "Password=\"ab;X=1"
                                                  << "X"
                                                  << "1";
        QTest::newRow("text after the quote") << "Password=\"a\"b;X=1"
                                              << "Password"
                                              << "\"a\"b";
        QTest::newRow("quote inside") << "Password=o'k;X=1"
                                      << "Password"
                                      << "o'k";
        QTest::newRow("part without equals") << "junk;X=1"
                                             << "X"
                                             << "1";
        // With a repeated key the first occurrence wins; a missing key gives empty text.
        QTest::newRow("first of two") << "X=1;X=2"
                                      << "X"
                                      << "1";
        QTest::newRow("missing") << "X=1"
                                 << "Y"
                                 << "";
        QTest::newRow("last without semicolon") << "A=1;Data Source=/x/y.db"
                                                << "Data Source"
                                                << "/x/y.db";
    }
    void connStrValuesUnquoted()
    {
        QFETCH(QString, connStr);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(ConnStrValue(connStr, key), value);
    }

    // The server checks user names even where it trusts every password: a role whose name
    // holds ";", "=", quotes and blanks logs in through the string the settings build.
    void serverLoginWithAwkwardNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("semicolon, equals, quote, blank") << "o'k;x=1 y";
        QTest::newRow("double quotes") << "\"a\";b=\"c\"";
        QTest::newRow("blanks around") << " pad;ded ";
        QTest::newRow("key lookalike") << "u;Password=x;User ID=postgres";
    }
    void serverLoginWithAwkwardNames()
    {
        QFETCH(QString, name);
        // Runs only when the suite uses PostgreSQL; otherwise the rows are skipped.
        if (!TestUsesPostgres())
            QSKIP("needs the PostgreSQL server");
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        // Quotes an SQL identifier: each '"' is doubled and the whole is wrapped, so a"b becomes
        // "a""b" and the awkward name stays one role name.
        const auto ident = [](const QString &name) {
            return QLatin1Char('"')
                    + QString(name).replace(QLatin1String("\""), QLatin1String("\"\""))
                    + QLatin1Char('"');
        };
        // Dropping first clears a role left by an aborted run, which would make create fail.
        gDatabase->Execute(QStringLiteral("drop role if exists ") + ident(name));
        gDatabase->Execute(
                QStringLiteral("create role %1 login password 'p;w=\"x''y z'").arg(ident(name)));
        // At the end the connection belongs to the new role and has been shut down, so the guard
        // reconnects with the test database's own string and drops the role only if that succeeds.
        const auto dropRole = qScopeGuard([&] {
            QString error;
            if (gDatabase->TryConnect(db.connStr(), &error))
                Guarded(nullptr, [&] {
                    gDatabase->Execute(QStringLiteral("drop role if exists ") + ident(name));
                });
        });

        TDBConfiger c(ini());
        c.providerIdx = 0;
        // Server, port and database come from the test database's connection string, so only the
        // user name and password differ.
        c.mssqlServer = ConnStrValue(db.connStr(), QStringLiteral("Data Source"));
        c.mssqlPort = ConnStrValue(db.connStr(), QStringLiteral("Port")).toInt();
        c.mssqlDb = ConnStrValue(db.connStr(), QStringLiteral("Initial Catalog"));
        c.mssqlUser = name;
        c.mssqlPw = QStringLiteral("p;w=\"x'y z");
        QVERIFY(c.Save());
        QString error;
        // The string is rebuilt from saved cfg.ini; current_user equal to name proves the whole
        // name reached the server as one value.
        QVERIFY2(gDatabase->TryConnect(TDBConfiger(ini()).GetConnStr(), &error), qPrintable(error));
        QCOMPARE(gDatabase->Scalar(QStringLiteral("select current_user")).toString(), name);
        gDatabase->Shutdown();
    }

    // Every field set, saved and read back through cfg.ini must compare equal; Save's result is
    // not checked here.
    void everyKeyRoundTrips()
    {
        {
            TDBConfiger c(ini());
            c.providerIdx = 0;
            c.defaultCon = false;
            c.mssqlServer = QStringLiteral("服务器一");
            c.mssqlPort = 6543;
            c.mssqlDb = QStringLiteral("销售库");
            c.mssqlUser = QStringLiteral("会计");
            c.mssqlPw = QStringLiteral("密码Secret");
            c.jetfile = QStringLiteral("/数据/澄川.db");
            c.jetUser = QStringLiteral("管理员");
            c.jetPw = QStringLiteral("文件密码");
            c.dipUrl = QStringLiteral("http://example.invalid/dip");
            c.dipUser = QStringLiteral("用户甲");
            c.Save();
        }
        TDBConfiger c(ini());
        QCOMPARE(c.providerIdx, 0);
        QCOMPARE(c.defaultCon, false);
        QCOMPARE(c.mssqlServer, QStringLiteral("服务器一"));
        QCOMPARE(c.mssqlPort, 6543);
        QCOMPARE(c.mssqlDb, QStringLiteral("销售库"));
        QCOMPARE(c.mssqlUser, QStringLiteral("会计"));
        QCOMPARE(c.mssqlPw, QStringLiteral("密码Secret"));
        QCOMPARE(c.jetfile, QStringLiteral("/数据/澄川.db"));
        QCOMPARE(c.jetUser, QStringLiteral("管理员"));
        QCOMPARE(c.jetPw, QStringLiteral("文件密码"));
        QCOMPARE(c.dipUrl, QStringLiteral("http://example.invalid/dip"));
        QCOMPARE(c.dipUser, QStringLiteral("用户甲"));
        // With providerIdx 0 the connection string is the server string.
        QCOMPARE(c.GetConnStr(), c.serverConnStr());

        // The server password, the file path, the file password and the word Provider must not
        // appear in the raw file, while the server name does appear as plain text.
        const QString text = fileText();
        for (const QString &secret : {QStringLiteral("Secret"), QStringLiteral("澄川"),
                                      QStringLiteral("文件密码"), QStringLiteral("Provider")})
            QVERIFY2(!text.contains(secret), qPrintable(secret));
        QVERIFY(text.contains(QStringLiteral("mssqlServer=服务器一")));
        // 0x00FF covers the group and other permission bits of QFileDevice, so the saved file must
        // grant nobody but its owner any access.
        QCOMPARE(QFile::permissions(ini()) & 0x00FF, QFileDevice::Permissions());
        // Saved in the stated order.
        QStringList keys;
        // Each line holding "=" contributes the text before its first "="; section headers have
        // none and are skipped.
        for (const QString &line : text.split('\n'))
            if (line.contains('='))
                keys << line.section('=', 0, 0);
        QCOMPARE(keys,
                 QStringList({"mssqlServer", "mssqlPort", "mssqlDb", "mssqlUser", "mssqlPw",
                              "jetfile", "jetUser", "jetPw", "dipUrl", "dipUser", "providerIdx",
                              "defaultCon", "ConnStr"}));
    }

    // One object is saved before each GetConnStr, and the exact string is checked for each
    // provider.
    void connStrPerProvider()
    {
        TDBConfiger c(ini());
        c.mssqlServer = QStringLiteral("db1");
        c.mssqlPort = 5433;
        c.mssqlDb = QStringLiteral("sales");
        c.mssqlUser = QStringLiteral("u");
        c.mssqlPw = QStringLiteral("p");
        c.jetfile = QStringLiteral("/data/a.db");

        c.providerIdx = 0;
        c.Save();
        QCOMPARE(c.GetConnStr(),
                 QStringLiteral(
                         "Provider=QPSQL;Persist Security Info=False;User ID=u;Password=p;"
                         "Initial Catalog=sales;Data Source=db1;Port=5433;Workstation ID=PELMAR"));

        c.providerIdx = 1;
        c.defaultCon = false;
        c.Save();
        QCOMPARE(c.GetConnStr(),
                 QStringLiteral("Provider=QSQLITE;Mode = ReadWrite;Data Source=/data/a.db;"
                                "Persist Security Info=True"));

        // The default file wins over the configured one, whatever is stored.
        c.defaultCon = true;
        c.Save();
        QCOMPARE(c.GetConnStr(),
                 QStringLiteral("Provider=QSQLITE;Data Source=%1;Persist Security Info=True")
                         .arg(dir->filePath(Paths::exeBaseName() + ".db")));

        // The DIP provider keeps nothing: its data are fetched at every start.
        c.providerIdx = 2;
        c.Save();
        QCOMPARE(TDBConfiger(ini()).providerIdx, 2);
        QVERIFY(fileText().contains(QStringLiteral("ConnStr=\n")));
    }

    void dipAnswer_data()
    {
        // Five answer lines map in order to server, port, user, password and database;
        // "db.example, 5433, 销售, pw, sales" gives Data Source=db.example, Port=5433, User ID=销售,
        // Password=pw, Initial Catalog=sales. CRLF endings are accepted. Four, six or no lines
        // give an empty string with no message, and status 500 gives empty plus one message.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("connStr");
        QTest::addColumn<int>("messages");
        QTest::newRow("five lines")
                << QByteArray("db.example\r\n5433\r\n销售\r\npw\r\nsales\r\n") << 200
                << QStringLiteral("Provider=QPSQL;Data Source=db.example;Port=5433;"
                                  "User ID=销售;Password=pw;Initial Catalog=sales;"
                                  "Persist Security Info=True")
                << 0;
        QTest::newRow("four lines") << QByteArray("a\nb\nc\nd") << 200 << QString() << 0;
        QTest::newRow("six lines") << QByteArray("a\nb\nc\nd\ne\nf\n") << 200 << QString() << 0;
        QTest::newRow("empty") << QByteArray() << 200 << QString() << 0;
        QTest::newRow("server error") << QByteArray("a\nb\nc\nd\ne") << 500 << QString() << 1;
    }
    void dipAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, connStr);
        QFETCH(int, messages);
        // The local server answers the given path with the given body and status and records every
        // request.
        LocalHttpServer server;
        server.setAnswer(QStringLiteral("/dip"), answer, status);
        MessageRecorder rec;
        TDBConfiger c(ini());
        c.providerIdx = 2;
        c.dipUrl = server.baseUrl() + QStringLiteral("/dip");
        // A space and "&" in the user name check query encoding; "%26" proves the "&" cannot split
        // off a second parameter.
        c.dipUser = QStringLiteral("甲 & 乙");
        QCOMPARE(c.GetConnStr(), connStr);
        QCOMPARE(rec.count(), messages);
        if (messages)
            QCOMPARE(rec.texts().first(),
                     QStringLiteral("\r\n无法获得DIP连接信息,请检查网络是否畅通.\t"));
        // Exactly one GET is made per GetConnStr call.
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests.first().method, QByteArray("GET"));
        // The user name arrives as one value, however it is spelt.
        QCOMPARE(QUrl::fromPercentEncoding(server.requests.first().target),
                 QStringLiteral("/dip?user=甲 & 乙"));
        QVERIFY(server.requests.first().target.contains("%26"));
    }

    void dipUnreachable()
    {
        MessageRecorder rec;
        TDBConfiger c(ini());
        c.providerIdx = 2;
        // With nothing answering, GetConnStr gives an empty string and records one message.
        c.dipUrl = QStringLiteral("http://127.0.0.1:1/dip");
        QCOMPARE(c.GetConnStr(), QString());
        QCOMPARE(rec.count(), 1);
    }

    void windowSavesOnOkOnly()
    {
        // Provider 1 with the default file chosen; the dialog must start on the matching page.
        writeIni("[db]\nproviderIdx=1\ndefaultCon=1\n");
        {
            TDBConfigFrm frm(nullptr, ini());
            QCOMPARE(frm.findChild<QComboBox *>("ComboBox1")->currentIndex(), 1);
            QCOMPARE(frm.findChild<QStackedWidget *>("Notebook1")->currentWidget()->objectName(),
                     QStringLiteral("jet4"));
            auto *file = frm.findChild<QLineEdit *>("jetfileEdit1");
            // The file field is disabled while the default-file box is checked, and unchecking it
            // enables the field.
            QVERIFY(!file->isEnabled());
            frm.findChild<QCheckBox *>("jetDefaultCheckBox1")->setChecked(false);
            QVERIFY(file->isEnabled());
            file->setText(QStringLiteral("/tmp/x.db"));
            frm.findChild<QComboBox *>("ComboBox1")->setCurrentIndex(2);
            QCOMPARE(frm.findChild<QStackedWidget *>("Notebook1")->currentWidget()->objectName(),
                     QStringLiteral("qxdip"));
            // Cancel leaves cfg.ini as it was, so jetfile stays empty even after the edits and the
            // page change.
            frm.findChild<QPushButton *>("CancelBtn1")->click();
            QCOMPARE(frm.result(), int(QDialog::Rejected));
        }
        QCOMPARE(TDBConfiger(ini()).jetfile, QString());

        TDBConfigFrm frm(nullptr, ini());
        frm.findChild<QCheckBox *>("jetDefaultCheckBox1")->setChecked(false);
        frm.findChild<QLineEdit *>("jetfileEdit1")->setText(QStringLiteral("/tmp/x.db"));
        // An invalid port blocks the whole save, even with provider 1 selected, and the message
        // quotes the typed text.
        frm.findChild<QLineEdit *>("mssqlPortEdit1")->setText(QStringLiteral("abc"));
        {
            MessageRecorder rec;
            frm.findChild<QPushButton *>("OkBtn1")->click();
            QCOMPARE(rec.texts(), QStringList({QStringLiteral("\r\n'abc'不是有效的整数值\t")}));
        }
        QCOMPARE(TDBConfiger(ini()).jetfile, QString()); // nothing saved
        frm.findChild<QLineEdit *>("mssqlPortEdit1")->setText(QStringLiteral("5433"));
        frm.findChild<QPushButton *>("OkBtn1")->click();
        // Once the port is valid, OK accepts and saves every field, including the unchecked
        // default box.
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        TDBConfiger saved(ini());
        QCOMPARE(saved.jetfile, QStringLiteral("/tmp/x.db"));
        QCOMPARE(saved.mssqlPort, 5433);
        QCOMPARE(saved.defaultCon, false);
    }

    void enterMovesToTheNextField()
    {
        // Return in the server field moves focus to the database field and does not close the
        // dialog.
        writeIni("[db]\nproviderIdx=0\n");
        TDBConfigFrm frm(nullptr, ini());
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        auto *server = frm.findChild<QLineEdit *>("mssqlServerEdit1");
        server->setFocus();
        QTest::keyClick(server, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), frm.findChild<QLineEdit *>("mssqlDbEdit1"));
        QVERIFY(frm.isVisible());
    }
};

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestDBConfig)
#include "test_dbconfig.moc"
