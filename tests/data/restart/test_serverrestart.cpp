#include "TestSupport.h"
#include "data/Database.h"
#include "data/RecordSet.h"

#include <QProcess>
#include <QScopeGuard>
#include <csignal>
#include <QSqlQuery>
#include <QTest>

// The database server really goes away in the middle of work: restarted, or stopped for a
// while. Reads come back by themselves; a write is never repeated behind the user's back;
// nothing shows a box on the way.
class TestServerRestart : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;

    static bool pgctl(const char *what)
    {
        return QProcess::execute(qEnvironmentVariable("PELMAR_TEST_PGCTL"),
                                 {QString::fromLatin1(what)})
                == 0;
    }
    int count(const QString &sql)
    {
        QSqlQuery q = gDatabase->OpenQuery(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }

private Q_SLOTS:
    void init()
    {
        if (!TestUsesPostgres() || qEnvironmentVariableIsEmpty("PELMAR_TEST_PGCTL"))
            QSKIP("needs the throwaway server of scripts/test");
        db = std::make_unique<TestDatabase>(false);
        PELMAR_REQUIRE_DB(*db);
        gDatabase->Execute(QStringLiteral("create table t (Id integer primary key)"));
        gDatabase->Execute(QStringLiteral("insert into t(Id) values (1)"));
    }
    void cleanup()
    {
        // Whatever a test left, the server runs again for the rest.
        if (db)
            pgctl("start");
        db.reset();
    }

    void readAfterRestart()
    {
        MessageRecorder rec;
        TRecordSet set;
        QCOMPARE(set.OpenSql(QStringLiteral("select Id from t")), 1);
        QVERIFY(pgctl("restart"));
        QCOMPARE(set.OpenSql(QStringLiteral("select Id from t")), 1);
        QCOMPARE(rec.count(), 0);
    }

    void writeAfterRestartIsNotRepeated()
    {
        QVERIFY(pgctl("restart"));
        MessageRecorder rec;
        try {
            gDatabase->Execute(QStringLiteral("insert into t(Id) values (2)"));
            QFAIL("no error");
        } catch (const EConnectionLost &e) {
            QVERIFY(e.expected());
            QVERIFY2(e.message().contains(QStringLiteral("现已重新连接")), qPrintable(e.message()));
        }
        QCOMPARE(count(QStringLiteral("select count(*) from t where Id=2")), 0);
        gDatabase->Execute(QStringLiteral("insert into t(Id) values (2)"));
        QCOMPARE(count(QStringLiteral("select count(*) from t")), 2);
        QCOMPARE(rec.count(), 0);
    }

    // The server process serving this connection freezes: the machine still takes the
    // packets, nothing answers. The wait ends, the read is asked again on a new connection.
    void frozenServerGivesUp()
    {
        const qint64 pid = gDatabase->Scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();
        QVERIFY(pid > 0);
        QVERIFY(::kill(pid_t(pid), SIGSTOP) == 0);
        const auto thaw = qScopeGuard([pid] { ::kill(pid_t(pid), SIGCONT); });
        const int patience = TDatabase::serverPatience();
        TDatabase::setServerPatience(1500);
        const auto restore = qScopeGuard([patience] { TDatabase::setServerPatience(patience); });
        MessageRecorder rec;
        QCOMPARE(count(QStringLiteral("select count(*) from t")), 1);
        QCOMPARE(rec.count(), 0);
        QVERIFY(gDatabase->Scalar(QStringLiteral("select pg_backend_pid()")).toLongLong() != pid);
    }

    void serverStoppedThenBack()
    {
        QVERIFY(pgctl("stop"));
        try {
            count(QStringLiteral("select count(*) from t"));
            QFAIL("no error");
        } catch (const EConnectionLost &e) {
            QVERIFY2(e.message().contains(QStringLiteral("连接已断开")), qPrintable(e.message()));
        }
        QVERIFY(pgctl("start"));
        QCOMPARE(count(QStringLiteral("select count(*) from t")), 1);
    }
};

QTEST_MAIN(TestServerRestart)
#include "test_serverrestart.moc"
