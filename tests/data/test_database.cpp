/*
 * Exercises the TDatabase connection object over a scratch table t, on SQLite or PostgreSQL as
 * TestDatabase provides. It covers parameter binding, error messages, typed integrity, busy,
 * lost-connection and storage errors, transactions, and failed connects. init builds a fresh
 * TestDatabase and table before each slot, and cleanup releases it, so no slot sees another's
 * rows. Slots that need one engine skip on the other. Several slots install a MessageRecorder to
 * count the boxes that would otherwise have been shown.
 */
#include "TestSupport.h"
#include "data/Database.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>
#include <csignal>
#include <sys/resource.h>
#include <QTcpServer>
#include <QTest>

// The connection object on a database without the program's schema: one scratch table.
class TestDatabaseConnection : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;

    // Returns the first column of the first row, or -1 when the query yields no row. A count(*)
    // query never gives -1, so -1 shows that the query returned nothing.
    int count(const QString &sql)
    {
        QSqlQuery q = gDatabase->OpenQuery(sql);
        return q.next() ? q.value(0).toInt() : -1;
    }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>(false);
        PELMAR_REQUIRE_DB(*db);
        // Only the binary column's type differs between the engines: bytea on PostgreSQL, blob on
        // SQLite.
        gDatabase->Execute(QStringLiteral("create table t (Id integer primary key, Name "
                                          "varchar(20), Qty double precision, "
                                          "BizDate date, Flag boolean, Data %1)")
                                   .arg(db->isPostgres() ? "bytea" : "blob"));
    }
    void cleanup() { db.reset(); }

    void providerAndDataSource()
    {
        QCOMPARE(gDatabase->GetProvider(), db->isPostgres() ? ProviderPostgres : ProviderSqlite);
        QCOMPARE(gDatabase->IsSqlServer(), db->isPostgres());
        QVERIFY(!gDatabase->GetDataSource().isEmpty());
        // ConnStrValue picks a key's value out of semicolon-separated pairs; spaces around another
        // key's '=' do not disturb the lookup. A key that is absent gives an empty string.
        QCOMPARE(ConnStrValue(
                         QStringLiteral("Provider=QSQLITE;Mode = ReadWrite;Data Source=/x/y.db;"),
                         QStringLiteral("Data Source")),
                 QStringLiteral("/x/y.db"));
        QCOMPARE(ConnStrValue(QStringLiteral("A=1"), QStringLiteral("Data Source")), QString());
    }

    void sqlDate()
    {
        // The inline literal must select the same row as a date bound as a parameter, hence the
        // count of 1.
        QCOMPARE(gDatabase->SqlDate(QDate(2005, 2, 21)), QStringLiteral("'2005-02-21'"));
        gDatabase->Execute(QStringLiteral("insert into t(Id, BizDate) values (1, :d)"),
                           {{QStringLiteral("d"), QDate(2005, 2, 21)}});
        QCOMPARE(count(QStringLiteral("select count(*) from t where BizDate = %1")
                               .arg(gDatabase->SqlDate(QDate(2005, 2, 21)))),
                 1);
    }

    void parametersRoundTrip()
    {
        // The length is given explicitly because the data holds a zero byte, which would otherwise
        // end the array early.
        const QByteArray blob("\x00\x01\xff template", 13);
        // Parameter names are accepted with or without the leading colon. Binary values go in the
        // separate third list.
        gDatabase->Execute(QStringLiteral("insert into t(Id, Name, Qty, BizDate, Flag, Data) "
                                          "values (:Id, :Name, :Qty, :BizDate, :Flag, :Data)"),
                           {{QStringLiteral(":Id"), 7},
                            {QStringLiteral("Name"), QStringLiteral("张三's")},
                            {QStringLiteral("Qty"), 2.5},
                            {QStringLiteral("BizDate"), QDate(2024, 12, 31)},
                            {QStringLiteral("Flag"), true}},
                           {{QStringLiteral("Data"), blob}});
        QSqlQuery q = gDatabase->OpenQuery(
                QStringLiteral("select Name, Qty, Data from t where Id=:Id and Flag=:Flag"),
                {{QStringLiteral("Id"), 7}, {QStringLiteral("Flag"), true}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("张三's"));
        QCOMPARE(q.value(1).toDouble(), 2.5);
        QCOMPARE(q.value(2).toByteArray(), blob);
    }

    void repeatedParameterAndNull()
    {
        // One named parameter used twice binds both places, and an empty QVariant is stored as SQL
        // null.
        gDatabase->Execute(QStringLiteral("insert into t(Id, Name, Qty) values (:Id, :N, :Id)"),
                           {{QStringLiteral("Id"), 3}, {QStringLiteral("N"), QVariant()}});
        QCOMPARE(count(QStringLiteral("select count(*) from t where Name is null and Qty = 3")), 1);
    }

    void execSqlCountsRows()
    {
        for (int i = 1; i <= 3; ++i)
            gDatabase->Execute(QStringLiteral("insert into t(Id, Name) values (:Id, 'a')"),
                               {{QStringLiteral("Id"), i}});
        // Rows 1 to 3 exist; Id >= 2 matches rows 2 and 3, so ExecSql reports 2 affected rows.
        QCOMPARE(gDatabase->ExecSql(QStringLiteral("update t set Name='b' where Id >= :Id"),
                                    {{QStringLiteral("Id"), 2}}),
                 2);
    }

    void errorsEndWithTheStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("bindId");
        QTest::newRow("unknown column") << "update t set Nope=1" << false;
        QTest::newRow("unknown table") << "delete from nope where Id=:Id" << true;
        QTest::newRow("parameter without value") << "update t set Name=:Name" << false;
    }
    void errorsEndWithTheStatement()
    {
        QFETCH(QString, sql);
        QFETCH(bool, bindId);
        gDatabase->Execute(QStringLiteral("insert into t(Id) values (1)"));
        TDBParameters params;
        if (bindId)
            params << TDBParameter {QStringLiteral("Id"), 1};
        try {
            gDatabase->Execute(sql, params);
            QFAIL("no error");
        } catch (const Exception &e) {
            // The message must end with CR LF followed by the statement exactly as passed.
            QVERIFY2(e.message().endsWith(QStringLiteral("\r\n") + sql), qPrintable(e.message()));
            QVERIFY(e.message().size() > sql.size() + 2); // the database's own text comes first
        }
    }

    // Refused writes arrive as typed errors that name the rule and, where the engine says,
    // the column; the message keeps the engine's text and the statement.
    void integrityErrorsAreTyped_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("column");
        QTest::newRow("duplicate key") << "insert into t(Id) values (1)"
                                       << int(EIntegrityError::Rule::Unique) << "id";
        QTest::newRow("missing reference") << "insert into c(Id, TId, Code) values (1, 99, 'x')"
                                           << int(EIntegrityError::Rule::Reference) << "*";
        QTest::newRow("required column") << "insert into c(Id, TId, Code) values (2, 1, null)"
                                         << int(EIntegrityError::Rule::NotNull) << "code";
        // PostgreSQL does not say which column was too long.
        QTest::newRow("too long") << "insert into c(Id, TId, Code) values (3, 1, 'abcdefghijk')"
                                  << int(EIntegrityError::Rule::Check) << "code?";
    }
    void integrityErrorsAreTyped()
    {
        QFETCH(QString, sql);
        QFETCH(int, rule);
        QFETCH(QString, column);
        gDatabase->Execute(QStringLiteral("insert into t(Id) values (1)"));
        // SQLite does not enforce varchar lengths, so an explicit check constraint gives it the
        // same too-long refusal that PostgreSQL raises itself.
        gDatabase->Execute(QStringLiteral("create table c (Id integer primary key, TId integer "
                                          "references t(Id), Code varchar(10) not null%1)")
                                   .arg(db->isPostgres() ? "" : " check (length(Code) <= 10)"));
        try {
            gDatabase->Execute(sql);
            QFAIL("no error");
        } catch (const EIntegrityError &e) {
            QCOMPARE(int(e.rule()), rule);
            // A trailing '?' means the column is named only by SQLite: on PostgreSQL an empty name
            // is expected, on SQLite the name without the mark.
            if (column.endsWith('?'))
                column = db->isPostgres() ? QString() : column.chopped(1);
            if (column != QLatin1String("*")) // SQLite does not name a reference's column
                QCOMPARE(e.column().toLower(), column);
            QVERIFY(e.expected());
            // Never the statement or the engine's English in front of the user.
            QVERIFY2(e.message().startsWith(QStringLiteral("保存失败: ")), qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1String("insert")));
            QCOMPARE(e.statement(), sql);
        }
    }

    // Another program holds a write lock: the write waits a moment, then the user decides.
    void busyWriteAsks_data()
    {
        QTest::addColumn<bool>("retry");
        QTest::newRow("retry after the lock is gone") << true;
        QTest::newRow("cancel") << false;
    }
    void busyWriteAsks()
    {
        QFETCH(bool, retry);
        if (db->isPostgres())
            QSKIP("a server waits for row locks itself");
        {
            // A second connection named holder opens the same file and takes the write lock with
            // begin immediate. Its uncommitted row 50 shows later whether it committed or rolled
            // back.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "holder");
            other.setDatabaseName(gDatabase->GetDataSource());
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec("begin immediate"));
            QVERIFY(QSqlQuery(other).exec("insert into t(Id) values (50)"));
            const int patience = TDatabase::busyPatience();
            // The wait is shortened to 300 ms so the write gives up quickly and asks the user.
            TDatabase::setBusyPatience(300);
            int asked = 0;
            MessageRecorder rec;
            SetMessageResponder([&](MsgKind kind, const QString &text) {
                ++asked;
                // QCOMPARE and QVERIFY return from the function they are in, so they sit inside a
                // void lambda called at once. The responder itself must return a bool.
                [&] {
                    QCOMPARE(kind, MsgKind::RetryCancel);
                    QVERIFY(text.contains(QStringLiteral("正被其他程序使用")));
                }();
                // On retry the lock is released before answering, so the repeated write succeeds
                // on its next attempt.
                if (retry)
                    QSqlQuery(other).exec("commit");
                return retry;
            });
            const auto insert = [] {
                gDatabase->Execute(QStringLiteral("insert into t(Id, Name) values (7, '张三')"));
            };
            if (retry)
                insert();
            else
                QVERIFY_THROWS_EXCEPTION(EDatabaseBusy, insert());
            TDatabase::setBusyPatience(patience);
            QCOMPARE(asked, 1);
            QSqlQuery(other).exec("rollback");
            other.close();
        }
        // The connection is removed only after the block has destroyed every QSqlDatabase handle
        // to it, as Qt requires.
        QSqlDatabase::removeDatabase("holder");
        // With retry, both the holder's row 50 and the test's row 7 are committed. With cancel,
        // the holder's rollback drops row 50 and row 7 is never written.
        QCOMPARE(count(QStringLiteral("select count(*) from t where Id=7")), retry ? 1 : 0);
        QCOMPARE(count(QStringLiteral("select count(*) from t where Id=50")), retry ? 1 : 0);
    }

    // The server drops the connection (restart, network): a read is asked again on a new
    // connection; a write is never repeated, since whether it arrived is unknown.
    void lostConnection_data()
    {
        QTest::addColumn<bool>("isRead");
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("read") << true << false;
        QTest::newRow("write") << false << false;
        QTest::newRow("read inside a transaction") << true << true;
    }
    void lostConnection()
    {
        QFETCH(bool, isRead);
        QFETCH(bool, inTransaction);
        if (!db->isPostgres())
            QSKIP("a server connection is needed");
        gDatabase->Execute(QStringLiteral("insert into t(Id) values (1)"));
        // The generation and the backend pid are taken first, so the test can later prove that a
        // new connection replaced the one ended below.
        const quint64 generation = gDatabase->ConnectionGeneration();
        const int pid = gDatabase->Scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        if (inTransaction)
            gDatabase->BeginTrans();
        {
            // Ended from the outside, as a restarting server or a broken network would.
            QSqlDatabase killer = QSqlDatabase::cloneDatabase(gDatabase->connection(), "killer");
            QVERIFY(killer.open());
            QSqlQuery q(killer);
            QVERIFY(q.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)));
            killer.close();
        }
        QSqlDatabase::removeDatabase("killer");
        MessageRecorder rec;
        // Only a plain read is repeated silently. A write, or any statement inside a transaction,
        // raises EConnectionLost instead, with no box shown.
        if (isRead && !inTransaction) {
            QCOMPARE(count(QStringLiteral("select count(*) from t")), 1);
        } else {
            try {
                if (isRead)
                    count(QStringLiteral("select count(*) from t"));
                else
                    gDatabase->Execute(QStringLiteral("insert into t(Id) values (2)"));
                QFAIL("no error");
            } catch (const EConnectionLost &e) {
                QVERIFY(e.expected());
                QVERIFY2(e.message().contains(QStringLiteral("重新连接")), qPrintable(e.message()));
            }
        }
        QCOMPARE(rec.count(), 0);
        // After the loss the transaction state is cleared and the connection generation has grown,
        // even where the statement was not repeated.
        QVERIFY(!gDatabase->InTransaction());
        QVERIFY(gDatabase->ConnectionGeneration() > generation);
        // Work goes on over the new connection.
        gDatabase->Execute(QStringLiteral("insert into t(Id) values (3)"));
        QCOMPARE(count(QStringLiteral("select count(*) from t where Id=3")), 1);
        // The write that failed with the lost connection did not land.
        QCOMPARE(count(QStringLiteral("select count(*) from t where Id=2")), 0);
    }

    // A server that takes the connection and then says nothing: the attempt gives up within
    // the time-out with one message instead of hanging the program.
    void silentServerGivesUp()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        MessageRecorder rec;
        // The listener accepts the TCP connection but never speaks, so only Connect Timeout=2 ends
        // the attempt. The result must be a single message, not a hang.
        QVERIFY(!gDatabase->Connect(QStringLiteral("Provider=QPSQL;Data Source=127.0.0.1;Port=%1;"
                                                   "User ID=x;Password=y;Initial Catalog=z;"
                                                   "Connect Timeout=2;")
                                            .arg(silent.serverPort())));
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.texts().first().contains(QStringLiteral("连接时失败")));
    }

    // A database that cannot take a write: the message says why, in Chinese, and the
    // connection stays usable for reading.
    void storageFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("read-only database") << "readonly" << "只读";
        QTest::newRow("file may not grow") << "full" << "磁盘";
    }
    void storageFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        if (db->isPostgres())
            QSKIP("the file is the server's");
        gDatabase->Execute(QStringLiteral("insert into t(Id, Name) values (1, 'a')"));
        const QString file = gDatabase->GetDataSource();
        rlimit saved {};
        if (kind == QLatin1String("readonly")) {
            // Reconnecting in Read mode makes the later write fail on the same file.
            QVERIFY(gDatabase->TryConnect(
                    QStringLiteral("Provider=QSQLITE;Mode=Read;Data Source=%1").arg(file), nullptr));
        } else {
            // The file may not grow any more: the next page written finds no room.
            QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
            // Past RLIMIT_FSIZE the kernel sends SIGXFSZ, which ends the process by default.
            // Ignoring it turns the limit into a failed write.
            signal(SIGXFSZ, SIG_IGN);
            rlimit tight = saved;
            // The limit is set to the file's present size, so any page that has to grow the file
            // is refused.
            tight.rlim_cur = QFileInfo(file).size();
            QVERIFY(setrlimit(RLIMIT_FSIZE, &tight) == 0);
        }
        // The file-size limit is restored even when a check fails, so later slots can write again.
        const auto restore = qScopeGuard([&] {
            if (kind == QLatin1String("full"))
                setrlimit(RLIMIT_FSIZE, &saved);
        });
        try {
            gDatabase->Execute(QStringLiteral("insert into t(Id, Data) values (2, :Data)"), {},
                               {{QStringLiteral("Data"), QByteArray(256 * 1024, 'x')}});
            QFAIL("no error");
        } catch (const EStorageError &e) {
            QVERIFY2(e.message().contains(expected) && e.message().contains(file),
                     qPrintable(e.message()));
            QVERIFY(e.expected());
        }
        // Nothing half-written: the old row is there, the new one is not.
        QCOMPARE(count(QStringLiteral("select count(*) from t")), 1);
    }

    void transactionGuard()
    {
        // Ended early: nothing of it stays.
        try {
            // TTransaction is left through the exception without Commit. Its destructor rolls back
            // the first insert as well, which leaves the table empty.
            TTransaction t;
            gDatabase->Execute(QStringLiteral("insert into t(Id) values (1)"));
            gDatabase->Execute(QStringLiteral("insert into t(Id) values (1)"));
            t.Commit();
        } catch (const EIntegrityError &) {
        }
        QVERIFY(!gDatabase->InTransaction());
        QCOMPARE(count(QStringLiteral("select count(*) from t")), 0);
        // Nested: the inner part goes back alone, the outer one commits.
        {
            TTransaction outer;
            gDatabase->Execute(QStringLiteral("insert into t(Id) values (1)"));
            try {
                // The inner guard fails on the duplicate Id 2 and undoes only its own inserts. The
                // outer transaction keeps row 1 and later gains row 3.
                TTransaction inner;
                gDatabase->Execute(QStringLiteral("insert into t(Id) values (2)"));
                gDatabase->Execute(QStringLiteral("insert into t(Id) values (2)"));
                inner.Commit();
            } catch (const EIntegrityError &) {
            }
            {
                TTransaction inner;
                gDatabase->Execute(QStringLiteral("insert into t(Id) values (3)"));
                inner.Commit();
            }
            outer.Commit();
        }
        QCOMPARE(count(QStringLiteral("select count(*) from t")), 2);
        QCOMPARE(count(QStringLiteral("select count(*) from t where Id=2")), 0);
    }

    void transactions()
    {
        gDatabase->BeginTrans();
        gDatabase->Execute(QStringLiteral("insert into t(Id) values (1)"));
        gDatabase->RollbackTrans();
        QCOMPARE(count(QStringLiteral("select count(*) from t")), 0);
        gDatabase->BeginTrans();
        // A second direct BeginTrans while one is open throws; nesting goes through TTransaction
        // only.
        QVERIFY_THROWS_EXCEPTION(Exception, gDatabase->BeginTrans());
        gDatabase->Execute(QStringLiteral("insert into t(Id) values (2)"));
        gDatabase->CommitTrans();
        QCOMPARE(count(QStringLiteral("select count(*) from t")), 1);
    }

    void serverNowIsLocalTime()
    {
        const QDateTime now = gDatabase->ServerNow();
        // ServerNow is compared with local time, allowing two minutes of difference between the
        // clocks.
        QVERIFY(qAbs(now.secsTo(QDateTime::currentDateTime())) < 120);
        // ServerNow carries whole seconds only.
        QCOMPARE(now.time().msec(), 0);
    }

    void reopensAfterSetConnectedFalse()
    {
        // SetConnected(false) closes the connection; the next query reopens it.
        gDatabase->SetConnected(false);
        QVERIFY(!gDatabase->Connected());
        QCOMPARE(count(QStringLiteral("select count(*) from t")), 0); // opens again by itself
        QVERIFY(gDatabase->Connected());
    }

    void failedConnectShowsOneMessage_data()
    {
        QTest::addColumn<QString>("connStr");
        QTest::newRow("unknown server") << "Provider=QPSQL;User ID=x;Password=y;Initial "
                                           "Catalog=z;Data Source=no-such-host.invalid;Port=5432";
        QTest::newRow("missing file") << "Provider=QSQLITE;Data Source=/nonexistent/dir/x.db";
        QTest::newRow("unknown provider") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb";
    }
    void failedConnectShowsOneMessage()
    {
        QFETCH(QString, connStr);
        MessageRecorder rec;
        QVERIFY(!gDatabase->Connect(connStr));
        QCOMPARE(rec.count(), 1);
        // All three failures, whether of host, file or provider, share one message prefix and
        // leave the object disconnected.
        QVERIFY(rec.texts().first().startsWith(QStringLiteral("\r\n连接时失败,提示如下:\r\n")));
        QVERIFY(!gDatabase->Connected());
    }
};

QTEST_MAIN(TestDatabaseConnection)
#include "test_database.moc"
