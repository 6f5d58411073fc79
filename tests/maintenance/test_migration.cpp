// Moving a firm between SQLite and PostgreSQL ("数据迁移"). Each run starts on its own engine
// and moves to the other one and back, so both directions are tested in both runs; both need
// the test server.

#include "MaintenanceFixtures.h"
#include "TestSupport.h"
#include "data/DBConfig.h"
#include "data/DbSetup.h"
#include "data/Operators.h"
#include "maintenance/Migration.h"
#include "masterdata/Objs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <memory>

namespace {

// Copies the scratch database's details into a target. A PostgreSQL target gets server, port,
// database, user and password; a SQLite target gets only the file. The other fields keep their
// defaults.
TMigrationTarget targetFor(const fixtures::ScratchDatabase &s)
{
    TMigrationTarget t;
    t.postgres = s.postgres();
    if (s.postgres()) {
        t.server = s.host();
        t.port = s.port();
        t.database = s.name();
        t.user = s.user();
        t.password = s.password();
    } else {
        t.file = s.file();
    }
    return t;
}

} // namespace

class TestMigration : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;

    // Each test moves to the engine the test database does not use.
    bool otherIsPostgres() const { return !db->isPostgres(); }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        // Every test here touches both engines, so without the PostgreSQL server the whole test is
        // skipped, even on a SQLite run.
        if (qEnvironmentVariableIsEmpty("PELMAR_TEST_PG"))
            QSKIP("moving between the engines needs the PostgreSQL test server");
        QVERIFY(gOperator->Load(QStringLiteral("sa")));
    }
    void cleanup()
    {
        gOperator->Clear();
        db.reset();
    }

    // To the other engine and back: every row of every table as it was, the comparison of
    // each move all equal, and the generated keys going on where they were.
    void roundTripKeepsEveryRow()
    {
        PELMAR_FILL_FIRM(90);
        const QStringList original = fixtures::dumpDatabase();
        // The way back needs its own empty scratch database on the starting engine, since a target
        // that holds data is refused (see refusedTargets).
        fixtures::ScratchDatabase other(otherIsPostgres());
        fixtures::ScratchDatabase back(db->isPostgres());

        // The progress callback records its last pair. lastDone starting at -1 lets the first call
        // pass. backwards turns true if done ever falls. At the end done must equal total, and
        // total must equal the report's row count.
        qint64 lastDone = -1;
        qint64 lastTotal = -1;
        bool backwards = false;
        const TMigrationReport there = MigrateDatabase(
                targetFor(other), [&](const QString &, qint64 done, qint64 total) {
                    backwards = backwards || done < lastDone;
                    lastDone = done;
                    lastTotal = total;
                });
        QVERIFY(there.matches());
        // The report has one entry per schema table.
        QCOMPARE(there.tables.size(), Schema::tables().size());
        QVERIFY(!backwards);
        QCOMPARE(lastDone, lastTotal);
        QCOMPARE(there.rows(), lastTotal);
        // Each table's source row count must equal the live count in the source.
        for (const TMigrationTable &t : there.tables)
            QCOMPARE(t.sourceRows, fixtures::count(t.table));

        QString error;
        // The move back starts from the copy, so the program connects to it and runs CheckDatabase
        // before moving again.
        QVERIFY2(gDatabase->TryConnect(targetFor(other).connStr(), &error), qPrintable(error));
        DbSetup::CheckDatabase();
        const TMigrationReport home = MigrateDatabase(targetFor(back));
        QVERIFY(home.matches());
        // Both moves carry the same number of rows.
        QCOMPARE(home.rows(), there.rows());

        QVERIFY2(gDatabase->TryConnect(targetFor(back).connStr(), &error), qPrintable(error));
        // After connecting to the copy made by the way back, its dump must equal the original dump
        // line for line.
        QCOMPARE(fixtures::dumpDatabase(), original);
        // The generated keys never give a value again that was given before the moves.
        gDatabase->Execute(
                QStringLiteral("insert into planfrmdl (MastId, WareId, Qty) values (1, 1, 1)"));
        // These inserts run on the database reached through both moves.
        QCOMPARE(gDatabase->Scalar(QStringLiteral("select max(dlId) from planfrmdl")).toInt(), 4);
        gDatabase->Execute(
                QStringLiteral("insert into link (GroupId, Title) values (1, '第三个')"));
        QCOMPARE(gDatabase->Scalar(QStringLiteral("select max(Id) from link")).toInt(), 3);
    }

    // A target that holds data, or cannot be reached, is refused and left as it was.
    void refusedTargets_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("holds data") << "full";
        QTest::newRow("cannot be reached") << "unreachable";
    }
    void refusedTargets()
    {
        QFETCH(QString, kind);
        PELMAR_FILL_FIRM(5);
        const QStringList before = fixtures::dumpDatabase();
        fixtures::ScratchDatabase other(otherIsPostgres());
        TMigrationTarget target = targetFor(other);
        QString expected;
        // For PostgreSQL the target database is created with one table of its own, through a
        // separate named connection. For SQLite a file holding six bytes of text takes the target
        // path.
        if (kind == QLatin1String("full")) {
            if (other.postgres()) {
                QVERIFY(other.admin(QStringLiteral("create database ") + other.name()).isEmpty());
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"),
                                                           QStringLiteral("full"));
                c.setHostName(other.host());
                c.setPort(other.port());
                c.setUserName(other.user());
                c.setPassword(other.password());
                c.setDatabaseName(other.name());
                QVERIFY(c.open());
                QVERIFY(QSqlQuery(c).exec(QStringLiteral("create table theirs (a integer)")));
                c.close();
                // The handle is emptied before removeDatabase, because Qt complains about removing
                // a connection that is still referred to.
                c = QSqlDatabase();
                QSqlDatabase::removeDatabase(QStringLiteral("full"));
                expected = QStringLiteral("已经有数据表");
            } else {
                QFile f(other.file());
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write("theirs");
                expected = QStringLiteral("已经存在");
            }
        } else if (other.postgres()) {
            // Port 1 leaves the rest of the target valid while making the server unreachable.
            target.port = 1;
            expected = QStringLiteral("无法连接目标数据库");
        } else {
            // blocker is a plain file, so a database path below it cannot be created.
            QFile blocker(other.dir() + QStringLiteral("/blocker"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            target.file = blocker.fileName() + QStringLiteral("/firm.db");
            expected = QStringLiteral("无法创建文件");
        }
        try {
            MigrateDatabase(target);
            QFAIL("the move went through");
        } catch (const EBackupError &e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
        // A refused move leaves the source unchanged.
        QCOMPARE(fixtures::dumpDatabase(), before);
        // The file already at a SQLite target must keep its own bytes.
        if (kind == QLatin1String("full") && !other.postgres()) {
            QFile f(other.file());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("theirs"));
        }
        // For a file target, no file with ".part" appended to its path may be left behind.
        QVERIFY(!QFileInfo::exists(target.file + QStringLiteral(".part")) || target.postgres);
    }

    // A row the target refuses ends the move with nothing written there.
    void failureLeavesTheTargetEmpty()
    {
        if (db->isPostgres())
            QSKIP("PostgreSQL holds nothing SQLite would refuse");
        PELMAR_FILL_FIRM(5);
        // SQLite stores this invalid date as given. The PostgreSQL target refuses it, and the
        // error names the table.
        gDatabase->Execute(QStringLiteral("update sale set BizDate = '2024-13-45' where Id = 3"));
        fixtures::ScratchDatabase other(true);
        try {
            MigrateDatabase(targetFor(other));
            QFAIL("a date that does not exist was moved");
        } catch (const EBackupError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("数据表 sale")), qPrintable(e.message()));
        }
        // A separate connection looks into the target and must find no tables at all.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("look"));
        c.setHostName(other.host());
        c.setPort(other.port());
        c.setUserName(other.user());
        c.setPassword(other.password());
        c.setDatabaseName(other.name());
        QVERIFY(c.open());
        QCOMPARE(c.tables().size(), 0);
        c.close();
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
    }

    // The window: the target typed in, the move, the table of the comparison, and cfg.ini
    // switched when the user agrees; what is missing is said before anything happens.
    void window_data()
    {
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("switchAfterwards");
        QTest::newRow("moved and switched") << true << true;
        QTest::newRow("moved, cfg.ini left alone") << true << false;
        QTest::newRow("target incomplete") << false << false;
    }
    void window()
    {
        QFETCH(bool, complete);
        QFETCH(bool, switchAfterwards);
        PELMAR_FILL_FIRM(10);
        // The customer set is opened so the test can check it follows the switch.
        OpenGlobalSet(gClientSet);
        const QString source = gDatabase->ConnectionString();
        QTemporaryDir iniDir;
        const QString ini = iniDir.filePath(QStringLiteral("cfg.ini"));
        fixtures::ScratchDatabase other(otherIsPostgres());
        const TMigrationTarget target = targetFor(other);

        // The window gets its own cfg.ini path. It shows either server fields or a file field,
        // depending on the other engine.
        TMigrationFrm frm(nullptr, ini);
        if (other.postgres()) {
            QVERIFY(frm.edtServer1 && !frm.edtFile1);
            // Incomplete means an empty server for PostgreSQL, or a relative file name for SQLite.
            frm.edtServer1->setText(complete ? target.server : QString());
            frm.edtPort1->setValue(target.port);
            frm.edtDatabase1->setText(target.database);
            frm.edtUser1->setText(target.user);
            frm.edtPassword1->setText(target.password);
        } else {
            QVERIFY(frm.edtFile1 && !frm.edtServer1);
            frm.edtFile1->setText(complete ? target.file : QStringLiteral("relative.db"));
        }
        MessageRecorder messages;
        // The first answer confirms the move; the second answers whether to switch to the new
        // database.
        messages.answers = {true, switchAfterwards};
        frm.StartBtn1->click();
        if (!complete) {
            // An incomplete target gives a single message, fills no rows and writes no cfg.ini.
            QCOMPARE(messages.count(), 1);
            QVERIFY(messages.texts().first().contains(
                    other.postgres() ? QStringLiteral("服务器") : QStringLiteral("完整的路径")));
            QCOMPARE(frm.ResultGrid1->rowCount(), 0);
            QVERIFY(!QFileInfo::exists(ini));
            return;
        }
        // Both complete rows show three messages. The third is checked only when switching.
        QCOMPARE(messages.count(), 3);
        QVERIFY(frm.Report().matches());
        QCOMPARE(frm.ResultGrid1->rowCount(), int(Schema::tables().size()));
        // Column 5 of every row holds the per-table verdict, which must read as matching.
        for (int r = 0; r < frm.ResultGrid1->rowCount(); ++r)
            QCOMPARE(frm.ResultGrid1->item(r, 5)->text(), QStringLiteral("一致"));
        if (!switchAfterwards) {
            // When the switch is declined, the connection stays on the source and no cfg.ini is
            // written.
            QCOMPARE(gDatabase->ConnectionString(), source);
            QVERIFY(!QFileInfo::exists(ini));
            return;
        }
        QVERIFY2(messages.texts().at(2).contains(QStringLiteral("已改用新的数据库")),
                 qPrintable(messages.texts().at(2)));
        QCOMPARE(gDatabase->ConnectionString(), target.connStr());
        TDBConfiger cfg(ini);
        // Provider index 0 stands for PostgreSQL and 1 for SQLite, as in the backup test's
        // writeConfig.
        QCOMPARE(cfg.providerIdx, other.postgres() ? 0 : 1);
        QString error;
        const QString written = cfg.GetConnStr();
        // Connecting with the string read back from cfg.ini shows the written file is usable, not
        // only the current connection.
        QVERIFY2(gDatabase->TryConnect(written, &error), qPrintable(error));
        QCOMPARE(gDatabase->GetDataSource(), other.postgres() ? other.host() : other.file());
        // The customer set must hold the target's row count after the switch.
        QCOMPARE(qint64(gClientSet->DataSet()->RecordCount()),
                 fixtures::count(QStringLiteral("Client")));
    }

    // A target that is not one of the program's databases is never written into cfg.ini.
    void switchRefusesAForeignDatabase()
    {
        // The target is an empty PostgreSQL database or an empty file, so it exists but is not one
        // of the program's databases.
        fixtures::ScratchDatabase other(otherIsPostgres());
        if (other.postgres())
            QVERIFY(other.admin(QStringLiteral("create database ") + other.name()).isEmpty());
        else
            QVERIFY(QFile(other.file()).open(QIODevice::WriteOnly));
        const QString source = gDatabase->ConnectionString();
        QTemporaryDir iniDir;
        const QString ini = iniDir.filePath(QStringLiteral("cfg.ini"));
        // The refusal must come before anything changes: the connection stays on the source and is
        // still open, and no cfg.ini appears.
        QVERIFY_THROWS_EXCEPTION(EBackupError, SwitchToTarget(targetFor(other), ini));
        QCOMPARE(gDatabase->ConnectionString(), source);
        QVERIFY(gDatabase->Connected());
        QVERIFY(!QFileInfo::exists(ini));
    }
};

QTEST_MAIN(TestMigration)
#include "test_migration.moc"
