// "pelmar --backup FOLDER" run as an administrator's cron job would run it: the program
// itself, without a window system, with cfg.ini beside it naming the test database.

#include "MaintenanceFixtures.h"
#include "TestSupport.h"
#include "data/DBConfig.h"
#include "maintenance/BackupCommand.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/PgBackup.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <memory>

class TestBackupCommand : public QObject
{
    Q_OBJECT

private:
    // A new TestDatabase is made for each row in init() and released in cleanup(), so no row sees
    // another row's backup or configuration.
    std::unique_ptr<TestDatabase> db;
    // The temporary folder is given to the program as PELMAR_HOME. It holds cfg.ini and, in the
    // rows whose folder starts with HOME, the backup folder too.
    std::unique_ptr<QTemporaryDir> home;

    // cfg.ini beside the program (PELMAR_HOME) naming the database of the connection string.
    void writeConfig(const QString &connStr)
    {
        TDBConfiger cfg(QDir(home->path()).filePath(QStringLiteral("cfg.ini")));
        // A SQLite connection string becomes provider index 1 with only the file path. Any other
        // is split by PgBackup::ServerOf into host, port, database, user and password, which go
        // into the mssql* fields under provider index 0.
        if (ConnStrValue(connStr, QStringLiteral("Provider")) == ProviderSqlite) {
            cfg.providerIdx = 1;
            cfg.defaultCon = false;
            cfg.jetfile = ConnStrValue(connStr, QStringLiteral("Data Source"));
        } else {
            const PgBackup::TServer server = PgBackup::ServerOf(connStr);
            cfg.providerIdx = 0;
            cfg.mssqlServer = server.host;
            cfg.mssqlPort = server.port;
            cfg.mssqlDb = server.database;
            cfg.mssqlUser = server.user;
            cfg.mssqlPw = server.password;
        }
        // Save must succeed, or the program would start without the intended database and every
        // row would fail for the wrong reason.
        QVERIFY(cfg.Save());
    }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        home = std::make_unique<QTemporaryDir>();
        PELMAR_FILL_FIRM(10);
    }
    void cleanup()
    {
        db.reset();
        home.reset();
    }

    void exitStatus_data()
    {
        QTest::addColumn<QString>("folder"); // HOME stands for the program's folder
        QTest::addColumn<bool>("databaseThere");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("backup written")
                << "HOME/备份" << true << int(BackupCommandOk) << "备份完成";
        QTest::newRow("no folder given") << QString() << true << int(BackupCommandUsage) << "用法";
        // cfg.ini is a plain file written by writeConfig, so no folder can be created below it.
        // The backup step fails after the database opened.
        QTest::newRow("folder cannot be made")
                << "HOME/cfg.ini/sub" << true << int(BackupCommandFailed) << BackupCopyFailedText();
        // This row keeps a valid folder and only breaks the connection, so the status tells a
        // database failure apart from a folder failure.
        QTest::newRow("database cannot be opened")
                << "HOME/备份" << false << int(BackupCommandNoDatabase) << "无法连接数据库";
    }
    void exitStatus()
    {
        QFETCH(QString, folder);
        QFETCH(bool, databaseThere);
        QFETCH(int, status);
        QFETCH(QString, said);
        QString connStr = db->connStr();
        if (!databaseThere) {
            // For PostgreSQL the catalog name in the connection string is replaced by a database
            // that does not exist. For SQLite the string points to a file inside home that is
            // never created.
            connStr = db->isPostgres() ? QString(connStr).replace(
                              ConnStrValue(connStr, QStringLiteral("Initial Catalog")),
                              QStringLiteral("pelmar_no_such_database"))
                                       : QStringLiteral("Provider=QSQLITE;Data Source=%1;")
                                                 .arg(home->filePath(QStringLiteral("none.db")));
        }
        writeConfig(connStr);
        // HOME is replaced only after cfg.ini exists. An empty folder stays empty, so the "no
        // folder given" row passes --backup with no argument.
        folder.replace(QLatin1String("HOME"), home->path());

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PELMAR_HOME"), home->path());
        // As under cron: no display and no platform plug-in chosen.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        program.setProcessEnvironment(env);
        QStringList args {QStringLiteral("--backup")};
        if (!folder.isEmpty())
            args << folder;
        program.start(QStringLiteral(PELMAR_EXE), args);
        // The wait is capped at 120000 ms. On a timeout the process error text is shown.
        QVERIFY2(program.waitForFinished(120000), qPrintable(program.errorString()));
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString err = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == status, qPrintable(out + err));
        // A status of 0 looks for the expected text on standard output; any other status looks for
        // it on standard error.
        QVERIFY2((status == 0 ? out : err).contains(said), qPrintable(out + err));
        if (status != 0) {
            // A failing run must write nothing to standard output, so a script that reads it never
            // mistakes a failure for a finished backup.
            QVERIFY(out.isEmpty());
            return;
        }
        // One checked backup with the day's name, readable by its owner only.
        const QStringList files = QDir(folder).entryList(QDir::Files);
        // Exactly one file may appear: "bak", eight digits, then ".bak".
        QCOMPARE(files.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^bak\\d{8}\\.bak$"))
                        .match(files.first())
                        .hasMatch());
        const QString file = QDir(folder).filePath(files.first());
        // Masking with the group and other read bits must leave no bits, which means only the
        // owner's bits may allow reading.
        QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        // CheckBackupFile maps table names to row counts read from the file. The saledl count must
        // equal the live table's count.
        QCOMPARE(CheckBackupFile(file).value(QStringLiteral("saledl")),
                 fixtures::count(QStringLiteral("saledl")));
    }
};

QTEST_MAIN(TestBackupCommand)
#include "test_backupcommand.moc"
