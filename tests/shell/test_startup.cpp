/*
 * Checks the program's start path with Qt Test: product and version strings read from cfg.ini, the
 * splash hint's dots, step-by-step loading of shared data, the whole main block with the login
 * replaced by a hook, ConnectLoop against unreachable servers and unusable or locked databases,
 * and a windowless child run. Before each test, init() sets up a fresh temporary directory and
 * makes it the program directory, so cfg.ini and the default database land there. Modal connection
 * windows are closed by cancelNextModal. Its count in modalShown, and MessageRecorder's count, let
 * each test assert that exactly one window or message appeared.
 */
#include "TestSupport.h"
#include "data/DBConfig.h"
#include "data/DbSetup.h"
#include "data/Database.h"
#include "data/Operators.h"
#include "data/Paths.h"
#include "data/qxProj.h"
#include "shell/Commands.h"
#include "shell/Splash.h"
#include "shell/Startup.h"
#include "shell/main.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Replaced in every init(), so the directory of the previous row is removed with its
    // QTemporaryDir.
    std::unique_ptr<QTemporaryDir> dir;
    QString ini() const { return dir->filePath(QStringLiteral("cfg.ini")); }
    // Opening WriteOnly truncates any earlier file. A failed QVERIFY here returns only from this
    // helper, though the test is still marked failed.
    void writeIni(const QByteArray &text)
    {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Closes the next modal window with Cancel and counts how often one was shown.
    int modalShown = 0;
    // A zero timer fires once the event loop runs, which is inside the modal window's own exec. If
    // no modal exists yet, the lambda schedules itself again and keeps polling until one appears.
    // A modal that is not a QDialog is counted but left open.
    void cancelNextModal()
    {
        QTimer::singleShot(0, this, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                ++modalShown;
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
            } else {
                cancelNextModal();
            }
        });
    }

private Q_SLOTS:
    // Runs before every data row, so each row gets its own cfg.ini and database files and a modal
    // count starting at zero.
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        Paths::setExeDirOverride(dir->path());
        modalShown = 0;
    }
    // Drops the connection so the next test must open its database from its own settings.
    void cleanup() { gDatabase->Shutdown(); }

    // The expected strings show that the build is written in parentheses only when cfg.ini exists,
    // and that a publish/b value is appended inside them.
    void versionText_data()
    {
        QTest::addColumn<QByteArray>("cfg");
        QTest::addColumn<QString>("version");
        QTest::newRow("no cfg.ini") << QByteArray() << "单机版 1.65 Build070105";
        QTest::newRow("no publish section")
                << QByteArray("[db]\nproviderIdx=1\n") << "单机版 1.65 (Build070105)";
        QTest::newRow("build suffix")
                << QByteArray("[publish]\nb=X\n") << "单机版 1.65 (Build070105X)";
    }
    void versionText()
    {
        QFETCH(QByteArray, cfg);
        QFETCH(QString, version);
        // The empty row writes nothing, so InitProductStrings sees no cfg.ini at all.
        if (!cfg.isEmpty())
            writeIni(cfg);
        InitProductStrings(ini());
        QCOMPARE(VersionText(), version);
        // Name and code are expected to be the same whatever cfg.ini holds.
        QCOMPARE(gProductName, QStringLiteral("澄川销售管理系统"));
        QCOMPARE(gProductCode, QStringLiteral("PELMAR165"));
    }

    // Each ShowHint with an empty string appends one dot to the current hint, so nine calls end
    // with the hint plus nine dots.
    void splashDots()
    {
        TSplashFrm splash;
        QCOMPARE(splash.hintText(), QStringLiteral("正在创建数据连接..."));
        splash.ShowHint(QStringLiteral("正在创建公共对象,请稍候..."));
        for (int i = 0; i < 9; ++i)
            splash.ShowHint(QString());
        QCOMPARE(splash.hintText(), QStringLiteral("正在创建公共对象,请稍候...") + QString(9, '.'));
    }

    void sharedDataOneDotPerStep_data()
    {
        QTest::addColumn<bool>("withLoaders");
        QTest::newRow("no higher layer linked in") << false;
        QTest::newRow("every step has its loader") << true;
    }
    // Ten steps run, but the hint ends with nine dots, with or without loaders. Each loader
    // records the hint before its step's dot, so the first sees the bare hint and the tenth sees
    // nine dots. That gives ten entries in seen.
    void sharedDataOneDotPerStep()
    {
        QFETCH(bool, withLoaders);
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        TSplashFrm splash;
        const QString hint = QStringLiteral("正在创建公共对象,请稍候...");
        // Each loader sees the splash as it stands when its step runs.
        QStringList seen;
        const QList<StartupStep> steps
                = {StartupStep::SharedSettings, StartupStep::Factory,      StartupStep::ClientSet,
                   StartupStep::EmployeeSet,    StartupStep::HouseSet,     StartupStep::WareSet,
                   StartupStep::SaleTypeSet,    StartupStep::OrderTypeSet, StartupStep::UnitSet,
                   StartupStep::DisplayFormats};
        if (withLoaders) {
            for (StartupStep step : steps)
                StartupLoaders::Set(step, [&] { seen << splash.hintText(); });
        }
        LoadSharedData(splash);
        StartupLoaders::Clear();
        QCOMPARE(splash.hintText(), hint + QString(9, '.'));
        if (withLoaders) {
            QStringList expected {hint};
            for (int dots = 1; dots <= 9; ++dots)
                expected << hint + QString(dots, '.');
            QCOMPARE(seen, expected);
        }
    }

    // The whole start on a local database that is created beside the program.
    void mainBlock_data()
    {
        QTest::addColumn<QByteArray>("cfg");
        QTest::addColumn<bool>("loginOk");
        QTest::addColumn<int>("logins");
        QTest::addColumn<QStringList>("prompts");
        QTest::newRow("connection window cancelled")
                << QByteArray("[db]\nproviderIdx=0\nmssqlServer=no-such-host.invalid\n") << true
                << 0 << QStringList();
        QTest::newRow("login cancelled")
                << QByteArray("[db]\nproviderIdx=1\ndefaultCon=1\n") << false << 1 << QStringList();
        QTest::newRow("sa logs in, the empty profile is asked for")
                << QByteArray("[db]\nproviderIdx=1\ndefaultCon=1\n") << true << 1
                << QStringList {"公司信息"};
    }
    // Row one cannot reach its server, so the connection window is cancelled and the login hook
    // never runs. The other rows use the default local database, so the hook runs once. The hook
    // refuses or accepts sa, and an accepted login shows the main window, which closeMain then
    // closes.
    void mainBlock()
    {
        QFETCH(QByteArray, cfg);
        QFETCH(bool, loginOk);
        QFETCH(int, logins);
        QFETCH(QStringList, prompts);
        writeIni(cfg);
        // Clears the operator and closes the key-value set, so settings come from this row's new
        // database and not from an earlier row.
        gOperator->Clear();
        gKeyValues->DataSet()->Close(); // read the new database's settings
        int loginCalls = 0;
        bool shownAtLogin = true;
        bool splashAtLogin = true;
        // SetHooks returns the hooks it replaced, and they are restored right after RunMainBlock.
        // The login hook records whether the main window was visible and whether any splash was
        // still a top-level widget. It succeeds only at startup, in a row that allows it, and when
        // sa loads.
        const TmainFrm::Hooks saved = TmainFrm::SetHooks(
                {[&](bool atStartup) {
                     ++loginCalls;
                     // A missing mainFrm counts as shown, so the later !shownAtLogin check also
                     // proves the window already existed.
                     shownAtLogin = !mainFrm || mainFrm->isVisible();
                     splashAtLogin = false;
                     for (QWidget *w : QApplication::topLevelWidgets())
                         splashAtLogin = splashAtLogin || qobject_cast<TSplashFrm *>(w);
                     return atStartup && loginOk && gOperator->Load(QStringLiteral("sa"));
                 },
                 {},
                 {},
                 [] { return false; }});
        QStringList ran;
        // Each registered command records its caption when run. Only the row with a successful
        // login expects the first one.
        for (const char *caption : {"公司信息", "每日一贴"})
            Commands::Register(QString::fromUtf8(caption),
                               [&ran, caption](QWidget *) { ran << QString::fromUtf8(caption); });
        bool maximized = false;
        // Polls every 10 ms until the main window is visible, records whether it was maximized,
        // then closes it. The timer gets a copy of closeMain, which itself captures closeMain by
        // reference.
        std::function<void()> closeMain = [&] {
            if (mainFrm && mainFrm->isVisible()) {
                maximized = mainFrm->isMaximized();
                mainFrm->close();
            } else {
                QTimer::singleShot(10, this, closeMain);
            }
        };
        // The cancelled-login row schedules nothing, because RunMainBlock returns on its own once
        // the hook fails.
        if (logins == 0)
            cancelNextModal();
        else if (loginOk)
            QTimer::singleShot(0, this, closeMain);
        MessageRecorder rec;
        const int result = RunMainBlock();
        TmainFrm::SetHooks(saved);
        Commands::Clear();
        // All three rows, cancelled ones included, expect a result of 0.
        QCOMPARE(result, 0);
        QCOMPARE(loginCalls, logins);
        QCOMPARE(ran, prompts);
        QVERIFY(!mainFrm);
        QVERIFY(!gDatabase->Connected());
        if (logins) {
            // The main window exists but is not shown yet, and the splash is gone.
            QVERIFY(!shownAtLogin);
            QVERIFY(!splashAtLogin);
            QCOMPARE(rec.count(), 0);
        } else {
            QCOMPARE(modalShown, 1);
        }
        // Only the row with a successful login reaches a shown main window, and it must have been
        // maximized.
        QCOMPARE(maximized, logins && loginOk);
    }

    void wrongServerShowsOneMessageThenTheWindow()
    {
        // Port 1 on the local host is used so that the DIP page cannot be reached.
        writeIni("[db]\nproviderIdx=2\ndipUrl=http://127.0.0.1:1/none\n");
        MessageRecorder rec;
        TDBConfigFrm frm(nullptr, ini());
        cancelNextModal();
        QVERIFY(!ConnectLoop(frm));
        QCOMPARE(modalShown, 1);
        // The DIP page cannot be reached (one message), then the empty connection fails (one).
        QCOMPARE(rec.count(), 2);
        QVERIFY(rec.texts().at(1).contains(QStringLiteral("连接时失败,提示如下:")));
        QVERIFY(!gDatabase->Connected());
    }

    void unknownServerName()
    {
        // Settings are saved through TDBConfiger instead of raw ini text. Names in the .invalid
        // domain never resolve, so the connection fails with one message before the window is
        // cancelled.
        TDBConfiger c(ini());
        c.providerIdx = 0;
        c.mssqlServer = QStringLiteral("no-such-host.invalid");
        c.Save();
        MessageRecorder rec;
        TDBConfigFrm frm(nullptr, ini());
        cancelNextModal();
        QVERIFY(!ConnectLoop(frm));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(modalShown, 1);
    }

    // A database that opens but cannot serve the program: one message naming it and what is
    // wrong, then the connection window; never a second box or an end of the program.
    void unusableDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty file") << "empty" << "数据库文件已损坏";
        QTest::newRow("truncated file") << "truncated" << "数据库文件已损坏";
        QTest::newRow("not a database") << "garbage" << "数据库文件已损坏";
        QTest::newRow("another program's database") << "foreign" << "不是本系统的数据库";
        QTest::newRow("server database without tables") << "emptyServer" << "不是本系统的数据库";
    }
    // Kinds: empty is a zero-length file, garbage is 8192 'x' bytes, truncated is the first third
    // of a real database of ours, foreign is an SQLite file holding only a customers table, and
    // emptyServer is a fresh PostgreSQL database. The message must contain both the expected
    // phrase and the file path or database name.
    void unusableDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const bool server = kind == QLatin1String("emptyServer");
        std::unique_ptr<TestDatabase> serverDb;
        TDBConfiger c(ini());
        QString where;
        if (server) {
            if (!TestUsesPostgres() || qEnvironmentVariableIsEmpty("PELMAR_TEST_PG"))
                QSKIP("a PostgreSQL server is needed");
            serverDb = std::make_unique<TestDatabase>(false);
            QVERIFY2(serverDb->ok(), qPrintable(serverDb->error()));
            const QString cs = serverDb->connStr();
            c.providerIdx = 0;
            // The connection string of the test database is split into the config fields. The
            // global connection is then shut down, so ConnectLoop must open it from the saved
            // settings alone.
            c.mssqlServer = ConnStrValue(cs, QStringLiteral("Data Source"));
            c.mssqlPort = ConnStrValue(cs, QStringLiteral("Port")).toInt();
            c.mssqlUser = ConnStrValue(cs, QStringLiteral("User ID"));
            c.mssqlPw = ConnStrValue(cs, QStringLiteral("Password"));
            c.mssqlDb = ConnStrValue(cs, QStringLiteral("Initial Catalog"));
            where = c.mssqlDb;
            gDatabase->Shutdown();
        } else {
            where = dir->filePath(QStringLiteral("bad.db"));
            if (kind == QLatin1String("truncated") || kind == QLatin1String("foreign")) {
                // A real database of ours, cut short; or one with other tables.
                const QString good = dir->filePath(QStringLiteral("good.db"));
                QString error;
                if (kind == QLatin1String("truncated")) {
                    QVERIFY2(DbSetup::CreateLocalDatabase(good, &error), qPrintable(error));
                } else {
                    // A separately named connection keeps the default one untouched. It is removed
                    // below, after the handle has left its scope.
                    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "foreign");
                    other.setDatabaseName(good);
                    QVERIFY(other.open());
                    QSqlQuery(other).exec("create table customers (id integer, name text)");
                    other.close();
                }
                QSqlDatabase::removeDatabase("foreign");
                QFile f(good);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QByteArray bytes = f.readAll();
                if (kind == QLatin1String("truncated"))
                    bytes.truncate(bytes.size() / 3);
                QFile out(where);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(bytes);
            } else {
                QFile out(where);
                QVERIFY(out.open(QIODevice::WriteOnly));
                if (kind == QLatin1String("garbage"))
                    out.write(QByteArray(8192, 'x'));
            }
            c.providerIdx = 1;
            c.defaultCon = false;
            c.jetfile = where;
        }
        QVERIFY(c.Save());
        MessageRecorder rec;
        TDBConfigFrm frm(nullptr, ini());
        cancelNextModal();
        bool loaded = false;
        // The loaded callback must never run, because no usable connection is reached.
        QVERIFY(!ConnectLoop(frm, [&] { loaded = true; }));
        QCOMPARE(modalShown, 1);
        QVERIFY(!loaded);
        QVERIFY(!gDatabase->Connected());
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.messages.first().kind, MsgKind::Error);
        const QString text = rec.texts().first();
        QVERIFY2(text.contains(expected) && text.contains(where), qPrintable(text));
    }

    // Another program holds the file: the start waits a moment, then asks; "重试" goes on
    // once the lock is gone, "取消" leads to the connection window.
    void lockedDatabase_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::newRow("retry") << true;
        QTest::newRow("cancel") << false;
    }
    // The holder connection takes an exclusive lock. Busy patience is lowered to 300 so the wait
    // before the question is short. On retry, the responder commits, releasing the lock before it
    // answers yes.
    void lockedDatabase()
    {
        QFETCH(bool, retry);
        const QString file = dir->filePath(QStringLiteral("shared.db"));
        QString error;
        QVERIFY2(DbSetup::CreateLocalDatabase(file, &error), qPrintable(error));
        TDBConfiger c(ini());
        c.providerIdx = 1;
        c.defaultCon = false;
        c.jetfile = file;
        QVERIFY(c.Save());
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "holder");
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("begin exclusive"));
            const int patience = TDatabase::busyPatience();
            TDatabase::setBusyPatience(300);
            MessageRecorder rec(false);
            QStringList questions;
            SetMessageResponder([&](MsgKind kind, const QString &text) {
                questions << text;
                if (kind == MsgKind::RetryCancel && retry)
                    QSqlQuery(other).exec("commit");
                return retry;
            });
            TDBConfigFrm frm(nullptr, ini());
            if (!retry)
                cancelNextModal();
            bool loaded = false;
            QCOMPARE(ConnectLoop(frm, [&] { loaded = true; }), retry);
            // Patience is restored before any comparison, so a failing check does not leave the
            // short wait set for later tests.
            TDatabase::setBusyPatience(patience);
            QCOMPARE(loaded, retry);
            QCOMPARE(questions.size(), 1);
            QVERIFY2(questions.first().contains(QStringLiteral("正被其他程序使用")),
                     qPrintable(questions.first()));
            QCOMPARE(modalShown, retry ? 0 : 1);
            // After the retry row's commit there is nothing left to roll back; the cancel row
            // still holds its lock here.
            QSqlQuery(other).exec("rollback");
            other.close();
        }
        QSqlDatabase::removeDatabase("holder");
    }

    // The program run without windows: a statement that fails says so on standard error and
    // ends the run; a message box would wait for a person who is not there.
    void headlessRunOpensNoWindow()
    {
        if (!TestUsesPostgres() || qEnvironmentVariableIsEmpty("PELMAR_TEST_PG"))
            QSKIP("a PostgreSQL server is needed");
        TestDatabase serverDb(false);
        QVERIFY2(serverDb.ok(), qPrintable(serverDb.error()));
        // One table of the schema is already there, in another form: creating it fails.
        gDatabase->Execute(QStringLiteral("create table syscols (F02 text)"));
        const QString cs = serverDb.connStr();
        gDatabase->Shutdown();
        TDBConfiger c(ini());
        c.providerIdx = 0;
        c.mssqlServer = ConnStrValue(cs, QStringLiteral("Data Source"));
        c.mssqlPort = ConnStrValue(cs, QStringLiteral("Port")).toInt();
        c.mssqlUser = ConnStrValue(cs, QStringLiteral("User ID"));
        c.mssqlPw = ConnStrValue(cs, QStringLiteral("Password"));
        c.mssqlDb = ConnStrValue(cs, QStringLiteral("Initial Catalog"));
        QVERIFY(c.Save());
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // PELMAR_HOME points the child at the temporary cfg.ini, and the offscreen platform gives
        // it no visible windows.
        env.insert(QStringLiteral("PELMAR_HOME"), dir->path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run.setProcessEnvironment(env);
        run.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/pelmar"),
                  {QStringLiteral("--init-db")});
        QVERIFY(run.waitForStarted());
        // A run still going after 120 s is taken to be waiting on a dialog. It is killed so the
        // test ends.
        if (!run.waitForFinished(120000)) {
            run.kill();
            QFAIL("the run waited for someone to answer");
        }
        QCOMPARE(run.exitCode(), 1);
        const QString err = QString::fromUtf8(run.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("创建数据库结构失败")), qPrintable(err));
    }

    // With defaultCon=1 and no file, ConnectLoop is expected to create the default database in the
    // program directory silently, with one sa operator.
    void createsTheMissingDefaultDatabase()
    {
        writeIni("[db]\nproviderIdx=1\ndefaultCon=1\n");
        MessageRecorder rec;
        TDBConfigFrm frm(nullptr, ini());
        QVERIFY(ConnectLoop(frm));
        QCOMPARE(rec.count(), 0);
        const QString file = Paths::defaultDatabaseFile();
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(dir->path()).absoluteFilePath());
        // The 0x00FF mask covers the group and other permission bits, so the file must be readable
        // and writable only by its owner.
        QCOMPARE(QFile::permissions(file) & 0x00FF, QFileDevice::Permissions());
        QSqlQuery q = gDatabase->OpenQuery(
                QStringLiteral("select count(*) from operator where LoginId='sa'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // A second start opens the same file without creating anything.
        gDatabase->Shutdown();
        QVERIFY(ConnectLoop(frm));
        QCOMPARE(rec.count(), 0);
    }
};

// QTEST_MAIN builds the application and runs the private slots in order. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
