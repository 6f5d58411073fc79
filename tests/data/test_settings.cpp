/*
 * Tests the settings stores against a fresh test database for each test. These are the key-value
 * store behind gKeyValues, the pick lists in gPickListSet kept in the options table, the company
 * record in gCompany, and the project command handlers. init builds the database, empties keyvalue
 * and options, closes the cached datasets of the global stores, resets the company and loads "sa";
 * cleanup undoes these. Each test checks both what the globals answer and, through count, the rows
 * themselves.
 */
#include "TestSupport.h"
#include "data/Operators.h"
#include "data/qxProj.h"

#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Owned per test; resetting it drops the connection through which the global stores read and
    // write.
    std::unique_ptr<TestDatabase> db;

    // Returns the first column of the first row as an int, or -1 when the query yields no row, so
    // a missing row is told apart from a count of zero.
    int count(const QString &sql, const TDBParameters &params = {})
    {
        QSqlQuery q = gDatabase->OpenQuery(sql, params);
        return q.next() ? q.value(0).toInt() : -1;
    }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        // Emptied so each test starts from no rows; newDatabaseDefaults builds its own database to
        // see what a new one holds.
        clearStore();
        // The globals outlive the databases of the tests.
        gKeyValues->DataSet()->Close();
        gPickListSet->DataSet()->Close();
        *gCompany = TCompany();
        gOperator->Load("sa");
    }
    void cleanup()
    {
        gKeyValues->DataSet()->Close();
        gPickListSet->DataSet()->Close();
        // Tests install dialog lambdas that capture their locals by reference, so the handler must
        // go before those locals do.
        TCompany::SetEditDialog({});
        gOperator->Clear();
        // The database goes last, after the globals have closed the datasets that read from it.
        db.reset();
    }

    // The store's own rules are tested from an empty store; what a new database starts with
    // is the case below.
    static void clearStore()
    {
        gDatabase->Execute("delete from keyvalue");
        gDatabase->Execute("delete from options");
    }

    // A firm's first day: the goods columns have their ordinary captions, quantities and
    // prices two decimal places, and the unit box of the goods dialog offers the usual units.
    void newDatabaseDefaults()
    {
        // A second database without clearStore keeps the rows it was created with, and the closes
        // make the globals reread them.
        db.reset();
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        gKeyValues->DataSet()->Close();
        gPickListSet->DataSet()->Close();
        QCOMPARE(gKeyValues->GetInt(6), 2);
        QCOMPARE(gKeyValues->GetInt(7), 2);
        QStringList captions;
        // Keys 10 to 18 give nine captions, compared in one joined string.
        for (int key = 10; key <= 18; ++key)
            captions << gKeyValues->GetStr(key);
        QCOMPARE(captions.join(','), QStringLiteral("品名,规格,品牌,封装,颜色,材料,图号,条码,单位"));
        // List 0 holds the units separated by '\n'; list 2 is empty.
        QCOMPARE(gPickListSet->Count(), 3);
        const QStringList units = gPickListSet->GetList(0).split('\n');
        QVERIFY(units.contains(QStringLiteral("个")) && units.contains(QStringLiteral("千克")));
        QCOMPARE(gPickListSet->GetList(2), QString());
    }

    void readingNeverWrites()
    {
        // A read-only or full database must still start: a missing key reads as empty.
        QCOMPARE(count("select count(*) from keyvalue where KeyId=1"), 0);
        QVERIFY(!gKeyValues->GetBool(1));
        QCOMPARE(gKeyValues->GetInt(1), 0);
        QCOMPARE(gKeyValues->GetStr(1), QString());
        QVERIFY(!gKeyValues->DailyTipPrompt());
        // Still no rows after the reads above, so none of them, DailyTipPrompt included, inserted
        // a missing key.
        QCOMPARE(count("select count(*) from keyvalue"), 0);
        // The first write creates the row, the next one changes it.
        gKeyValues->SetBool(1, true);
        gKeyValues->SetBool(1, false);
        // The second write on the same key updated the row instead of adding one.
        QCOMPARE(count("select count(*) from keyvalue where KeyId=1"), 1);
        QVERIFY(!gKeyValues->DailyTipPrompt());
    }

    void globalsReloadAfterReconnecting()
    {
        // Written to the first database only; the cached datasets are not closed here, so the
        // globals themselves must notice the new connection.
        gKeyValues->SetInt(6, 3);
        QCOMPARE(gPickListSet->Count(), 0);
        db.reset(); // another database: nothing of the first may show through
        db = std::make_unique<TestDatabase>();
        QVERIFY2(db->ok(), qPrintable(db->error()));
        clearStore();
        gDatabase->Execute("insert into options(Key, List) values (0, 'a')");
        // Neither the cached 3 nor a written row may appear, and the pick list count now follows
        // the new options row (1, not 0).
        QCOMPARE(gKeyValues->GetInt(6), 0);
        QCOMPARE(count("select count(*) from keyvalue where KeyId=6"), 0);
        QCOMPARE(gPickListSet->Count(), 1);
    }

    void writesSetEveryColumn()
    {
        // SetInt also fills the other columns: Vbool becomes true for 3 and the string stays
        // empty.
        gKeyValues->SetInt(6, 3);
        QVERIFY(gKeyValues->GetBool(6));
        QCOMPARE(gKeyValues->GetStr(6), QString());
        QCOMPARE(gKeyValues->GetInt(6), 3);
        QCOMPARE(count("select Vint from keyvalue where KeyId=6"), 3);
        QCOMPARE(count("select count(*) from keyvalue where KeyId=6 and Vbool=:B", {{"B", true}}),
                 1);

        gKeyValues->SetStr(10, "品名");
        gKeyValues->SetBool(0, false);
        gKeyValues->SetFeedbackPrompt(true);
        QVERIFY(gKeyValues->FeedbackPrompt());
        // A fresh read from the database agrees with the cached rows.
        gKeyValues->DataSet()->Close();
        QCOMPARE(gKeyValues->GetStr(10), QStringLiteral("品名"));
        // A string key reads as 0 through GetInt.
        QCOMPARE(gKeyValues->GetInt(10), 0);
        QVERIFY(gKeyValues->FeedbackPrompt());
        QCOMPARE(gKeyValues->GetInt(6), 3);
    }

    void pickListCount()
    {
        gDatabase->Execute("insert into options(Key, List) values (0, :A), (3, :B)",
                           {{"A", "甲\r\n乙"}, {"B", "丙"}});
        // Two rows with keys 0 and 3 give a count of 2, so the count follows rows, not the highest
        // key.
        QCOMPARE(gPickListSet->Count(), 2);
        gPickListSet->SetCount(5);
        QCOMPARE(gPickListSet->Count(), 5);
        QSqlQuery q = gDatabase->OpenQuery("select Key from options order by Key");
        QList<int> keys;
        while (q.next())
            keys << q.value(0).toInt();
        // Growing to 5 adds rows after the highest key (4, 5, 6) with a null List.
        QCOMPARE(keys, QList<int>({0, 3, 4, 5, 6}));
        QCOMPARE(count("select count(*) from options where List is null"), 3);
        gPickListSet->SetCount(2);
        // Shrinking never deletes rows; the count stays 5.
        QCOMPARE(gPickListSet->Count(), 5);
        QCOMPARE(count("select count(*) from options"), 5);
    }

    void pickListEditAndSave()
    {
        gDatabase->Execute("insert into options(Key, List) values (0, :A), (3, :B)",
                           {{"A", "甲\r\n乙"}, {"B", "丙"}});
        QCOMPARE(gPickListSet->GetList(0), QStringLiteral("甲\r\n乙"));
        // Index 1 is the second row in key order, here key 3.
        QCOMPARE(gPickListSet->GetList(1), QStringLiteral("丙"));
        gPickListSet->SetList(1, "丁\r\n戊");
        // SetList changes only the cached list; the row still holds the old text until SaveAll.
        QCOMPARE(count("select count(*) from options where List=:L", {{"L", "丙"}}), 1);
        gPickListSet->SaveAll();
        gPickListSet->EnsureOpen(true);
        QCOMPARE(gPickListSet->GetList(1), QStringLiteral("丁\r\n戊"));
        // Index 2 is past the two rows and throws.
        QVERIFY_THROWS_EXCEPTION(Exception, gPickListSet->GetList(2));
    }

    void pickListSaveIsAllOrNothing()
    {
        gDatabase->Execute("insert into options(Key, List) values (0, 'a'), (1, 'b'), (2, 'c')");
        // The database refuses the second list: the first, already written, must go back.
        if (db->isPostgres()) {
            gDatabase->Execute("create function refuse_list() returns trigger language plpgsql "
                               "as $$ begin if new.List = '坏' then raise exception 'refused'; "
                               "end if; return new; end $$");
            gDatabase->Execute("create trigger refuse_list before update on options for each row "
                               "execute function refuse_list()");
        } else {
            gDatabase->Execute("create trigger refuse_list before update on options "
                               "when new.List = '坏' begin select raise(abort, 'refused'); end");
        }
        gPickListSet->SetList(0, "x");
        gPickListSet->SetList(1, "坏");
        gPickListSet->SetList(2, "z");
        QVERIFY_THROWS_EXCEPTION(EStatementError, gPickListSet->SaveAll());
        // The failed save must have ended its transaction and left all three original lists in
        // place.
        QVERIFY(!gDatabase->InTransaction());
        QCOMPARE(count("select count(*) from options where List in ('a', 'b', 'c')"), 3);
        // The connection is usable afterwards.
        gPickListSet->SetList(1, "y");
        gPickListSet->SaveAll();
        QCOMPARE(count("select count(*) from options where List in ('x', 'y', 'z')"), 3);
    }

    void companyIsFilled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("filled");
        // The rows show a name is filled from 8 bytes, each Chinese character counting two and
        // each ASCII letter one: "澄川AB公" is 2+2+1+1+2 = 8.
        QTest::newRow("7 bytes") << "ABCDEFG" << false;
        QTest::newRow("8 bytes") << "ABCDEFGH" << true;
        QTest::newRow("three Chinese") << "澄川销" << false;
        QTest::newRow("four Chinese") << "澄川销售" << true;
        QTest::newRow("mixed 8 bytes") << "澄川AB公" << true;
        QTest::newRow("empty") << "" << false;
    }

    void companyIsFilled()
    {
        QFETCH(QString, name);
        QFETCH(bool, filled);
        gCompany->CompanyName = name;
        QCOMPARE(gCompany->IsFilled(), filled);
    }

    void companySaveInsertsThenUpdates()
    {
        QCOMPARE(count("select count(*) from Company"), 0);
        QVERIFY(!gCompany->Exists());
        gCompany->CompanyName = "澄川商贸";
        gCompany->Manager = "张三";
        gCompany->Profile = "第一行\n第二行";
        gCompany->Updated = true;
        gCompany->Save();
        // The first save inserts the single company row with Id 0.
        QCOMPARE(count("select count(*) from Company where Id=0"), 1);
        QVERIFY(gCompany->Exists());
        gCompany->Tel = "0510-1234567";
        gCompany->Save();
        // The second save updates that row instead of adding another.
        QCOMPARE(count("select count(*) from Company"), 1);

        TCompany loaded;
        // Set before Load to show that Load overwrites it.
        loaded.CompanyName = "old";
        loaded.Load();
        QCOMPARE(loaded.CompanyName, QStringLiteral("澄川商贸"));
        QCOMPARE(loaded.Manager, QStringLiteral("张三"));
        QCOMPARE(loaded.Tel, QStringLiteral("0510-1234567"));
        QCOMPARE(loaded.Profile, QStringLiteral("第一行\n第二行"));
        QVERIFY(loaded.Updated);
        QVERIFY(loaded.Fax.isEmpty());
    }

    void companySaveNeedsTheRight()
    {
        gDatabase->Execute(
                "insert into operator(LoginId, Password, Rights) values ('clerk', '', ',12,')");
        // The clerk's rights list holds only 12, which is not the right the company save needs.
        gOperator->Load("clerk");
        MessageRecorder rec;
        gCompany->CompanyName = "澄川商贸";
        // Save refuses with EAbort before anything is written.
        QVERIFY_THROWS_EXCEPTION(EAbort, gCompany->Save());
        TCompany::SetEditDialog([](TCompany &values, bool) {
            values.CompanyName = "改名";
            return true;
        });
        // Edit refuses too, and the name the dialog set is not kept.
        QVERIFY_THROWS_EXCEPTION(EAbort, gCompany->Edit(false));
        QCOMPARE(rec.count(), 2); // the rights message, nothing else
        // The first recorded message carries the "(10000)" marker.
        QVERIFY(rec.texts().first().contains("(10000)"));
        QCOMPARE(count("select count(*) from Company"), 0);
        QVERIFY(gCompany->CompanyName != QStringLiteral("改名"));
    }

    void companyLoadWithoutRowKeepsValues()
    {
        gCompany->CompanyName = "keep";
        // With no Company row, Load leaves the values already held.
        gCompany->Load();
        QCOMPARE(gCompany->CompanyName, QStringLiteral("keep"));
    }

    void companyEditRetriesAfterError()
    {
        MessageRecorder rec;
        QList<QString> shown;
        int calls = 0;
        // The dialog first returns a name of 101 characters, then a valid one; a third call would
        // cancel.
        TCompany::SetEditDialog([&](TCompany &values, bool viewOnly) {
            Q_UNUSED(viewOnly);
            shown << values.CompanyName;
            ++calls;
            if (calls == 1) {
                values.CompanyName = QString(101, u'x'); // longer than the column allows
                return true;
            }
            if (calls == 2) {
                values.CompanyName = "澄川贸易公司";
                return true;
            }
            return false;
        });
        gCompany->CompanyName = "旧名称";
        gCompany->Edit(false);
        QCOMPARE(calls, 2);
        // After the failed save the dialog was opened again with the rejected name, not the old
        // one.
        QCOMPARE(shown.value(1), QString(101, u'x')); // shown again with what was typed
        // Exactly one message was recorded, for the failed save, and the second call saved.
        QCOMPARE(rec.count(), 1); // the database's error
        QCOMPARE(gCompany->CompanyName, QStringLiteral("澄川贸易公司"));
        QCOMPARE(
                count("select count(*) from Company where CompanyName=:N", {{"N", "澄川贸易公司"}}),
                1);

        // Cancel leaves everything as it was.
        TCompany::SetEditDialog([](TCompany &values, bool) {
            values.CompanyName = "不保存";
            return false;
        });
        // The dialog set a new name but returned false, so nothing was applied.
        gCompany->Edit(true);
        QCOMPARE(gCompany->CompanyName, QStringLiteral("澄川贸易公司"));
    }

    void projectCommands()
    {
        int runs = 0;
        // Only About gets a handler; it is cleared at the end because it captures runs by
        // reference.
        TProject::SetHandler(TProject::Command::About, [&] { ++runs; });
        TProject::ShowAbout();
        TProject::ShowReadme(); // no handler: nothing happens
        QCOMPARE(runs, 1);
        TProject::SetHandler(TProject::Command::About, {});
    }
};

// Builds the application and runs each private slot between init and cleanup; the moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
