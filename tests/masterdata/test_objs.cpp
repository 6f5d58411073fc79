/*
 * Exercises the master-data record sets against a new test database for each test slot. Each test
 * writes rows either through a set (Open, Append, field setters, Save) or directly with SQL, as
 * another workstation would. It then checks the result with scalar queries and with the set's own
 * cursor. init builds the TestDatabase and cleanup closes the shared query set before releasing
 * it, so each slot starts from its own database. The tests cover Id assignment, null versus empty
 * storage, failed saves, refused deletes, goods filters, purchase price history, class codes and
 * paths, and captions.
 */
#include "TestSupport.h"
#include "data/RecordSet.h"
#include "data/qxProj.h"
#include "masterdata/Objs.h"

#include <QtTest>

namespace {

// Reads one value straight from the global database, bypassing the sets under test, to see what a
// save actually wrote.
QVariant scalar(const QString &sql, const TDBParameters &params = {})
{
    return gDatabase->Scalar(sql, params);
}

// A goods record written straight into the table, as another workstation would.
void insertWare(int id, const QString &classId, const QString &name, const QString &code = {},
                const QString &lookId = {})
{
    // An empty class code is bound as a null QVariant, so the row has no class, while empty Code
    // and LookId are bound as empty strings; wareFilter relies on ware 5 having a null ClassId.
    gDatabase->Execute("insert into Ware(Id, ClassId, Name, Code, LookId) "
                       "values (:Id, :ClassId, :Name, :Code, :LookId)",
                       {{"Id", id},
                        {"ClassId", classId.isEmpty() ? QVariant() : QVariant(classId)},
                        {"Name", name},
                        {"Code", code},
                        {"LookId", lookId}});
}

// Walks the set's current rows from first to last and sorts the names, so the comparisons do not
// depend on the order the filter query returns; the cursor is left at the end.
QStringList wareNames(TWareSet &set)
{
    QStringList names;
    TDataSet *ds = set.DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        names << set.NameFld->AsString();
    names.sort();
    return names;
}

} // namespace

class TestObjs : public QObject
{
    Q_OBJECT

private:
    // Created in init and released in cleanup, so no rows carry over between slots.
    std::unique_ptr<TestDatabase> db;

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
    }
    void cleanup()
    {
        // Closed before the database is released so that its dataset is not left open into the
        // next test.
        gQuerySet->DataSet()->Close();
        db.reset();
    }

    // The first record of an empty table gets Id 1, the next one the highest plus one, and
    // a save of an existing record updates it in place.
    void saveAssignsIdsAndUpdates()
    {
        TEmployeeSet set;
        set.Open();
        set.Append();
        set.NameFld->setAsString("张三");
        set.Save();
        QCOMPARE(set.IdFld->AsInteger(), 1);
        QCOMPARE(set.DataSet()->State(), TDataSetState::Browse);

        // A row written behind the set's back with Id 7 makes the next Id 8: the highest stored Id
        // plus one, not a count of the set's own rows.
        gDatabase->Execute("insert into employee(Id, Name) values (7, '王五')");
        set.Append();
        set.NameFld->setAsString("李四");
        set.Save();
        QCOMPARE(set.IdFld->AsInteger(), 8);
        QCOMPARE(scalar("select Name from employee where Id=8").toString(), QStringLiteral("李四"));
        // An employee's empty field is stored as null (only goods keep '').
        QCOMPARE(scalar("select count(*) from employee where Id=8 and Tel is null").toInt(), 1);

        // Editing row 1 and saving updates it in place, so the table still holds three rows (Ids
        // 1, 7 and 8).
        QVERIFY(set.DataSet()->Locate("Id", 1));
        set.DataSet()->Edit();
        set.TelFld->setAsString("123");
        set.Save();
        QCOMPARE(scalar("select Tel from employee where Id=1").toString(), QStringLiteral("123"));
        QCOMPARE(scalar("select count(*) from employee").toInt(), 3);

        // Not being edited: nothing to write.
        set.TelFld->DataSet()->CheckBrowseMode();
        // After CheckBrowseMode nothing is pending, so this Save writes no row and the count stays
        // at three.
        set.Save();
        QCOMPARE(scalar("select count(*) from employee").toInt(), 3);

        // An edit box writes its empty text: still null.
        set.Append();
        set.NameFld->setAsString("赵六");
        set.AddrFld->setAsString("");
        set.Save();
        QCOMPARE(scalar("select count(*) from employee where Name='赵六' and Addr is null").toInt(),
                 1);
    }

    void simpleSetsSave()
    {
        // Units take the same save path: the first record of the empty table gets Id 1 and the
        // float rate is stored as given.
        TUnitSet units;
        units.Open();
        units.DataSet()->Append();
        units.NameFld->setAsString("箱");
        units.RateFld->setAsFloat(12);
        units.Save();
        QCOMPARE(units.IdFld->AsInteger(), 1);
        QCOMPARE(scalar("select Rate from unit where Id=1").toDouble(), 12.0);

        // GetBankSet hands out the same instance on each call, which the next line checks.
        TBankSet *banks = GetBankSet();
        QCOMPARE(GetBankSet(), banks);
        banks->DataSet()->Append();
        banks->NameFld->setAsString("现金");
        banks->Save();
        QCOMPARE(scalar("select Name from fn_bank where Id=1").toString(), QStringLiteral("现金"));
        // Delete removes the current row from the table as well, leaving fn_bank empty.
        banks->Delete();
        QCOMPARE(scalar("select count(*) from fn_bank").toInt(), 0);
    }

    // A failed insert leaves the row in its edit state and writes no Id into it.
    void failedSaveKeepsEditState()
    {
        TClientSet set;
        set.Open();
        set.Append();
        set.NameFld->setAsString(QString(60, QChar(u'客'))); // wider than the column
        // The database rejects the over-long name, and Save passes the EDatabaseError on to the
        // caller.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, set.Save());
        QCOMPARE(set.DataSet()->State(), TDataSetState::Insert);
        QVERIFY(set.IdFld->IsNull());
        QCOMPARE(scalar("select count(*) from Client").toInt(), 0);
        // Cancel discards the pending insert, so the set is empty again.
        set.Cancel();
        QVERIFY(set.DataSet()->IsEmpty());
    }

    void wareSaveBindings()
    {
        TWareSet set;
        set.Open();
        set.Append();
        set.NameFld->setAsString("螺钉");
        // Untouched fields are stored differently by kind, as the checks below show: ClassId null,
        // Brand an empty string, CostPrice null and ProfitRate 0.
        set.Save();
        QCOMPARE(set.IdFld->AsInteger(), 1);
        QVERIFY(scalar("select ClassId from Ware where Id=1").isNull());
        QCOMPARE(scalar("select count(*) from Ware where Id=1 and ClassId is null and Brand=''")
                         .toInt(),
                 1);
        QVERIFY(scalar("select CostPrice from Ware where Id=1").isNull());
        QCOMPARE(scalar("select ProfitRate from Ware where Id=1").toInt(), 0);

        // Saving a row that is not being edited writes it again as it stands.
        gDatabase->Execute("insert into wareclass(Code, Name) values ('01', 'A')");
        set.DataSet()->Edit();
        set.ClassIdFld->setAsString("01");
        // After Post the row is in browse state, yet the following Save still writes it, so
        // ClassId 01 reaches the table.
        set.DataSet()->Post();
        set.Save();
        QCOMPARE(scalar("select ClassId from Ware where Id=1").toString(), QStringLiteral("01"));
        // OpenById reports whether a row with that Id exists: Id 1 was saved, Id 2 never was.
        QVERIFY(set.OpenById(1));
        QVERIFY(!set.OpenById(2));
    }

    void deleteRefusedKeepsCustomer()
    {
        // Client 1 is referenced by the sale note below, client 2 by nothing.
        gDatabase->Execute("insert into Client(Id, Name) values (1, '甲公司'), (2, '乙公司')");
        gDatabase->Execute("insert into sale(Id, Code, BizDate, ClientId) "
                           "values (1, 'CG05020001', :D, 1)",
                           {{"D", QDate(2005, 2, 21)}});
        TClientSet set;
        set.Open();
        MessageRecorder rec;
        QVERIFY(set.DataSet()->Locate("Id", 1));
        // Deleting the referenced client is refused with exactly one message, and the row stays
        // both in the table and in the set.
        set.Delete();
        QCOMPARE(rec.count(), 1);
        QVERIFY2(rec.texts().first().contains("为了数据的完整性,现在不能删除该记录."),
                 qPrintable(rec.texts().first()));
        QCOMPARE(scalar("select count(*) from Client where Id=1").toInt(), 1);
        QCOMPARE(set.DataSet()->RecordCount(), 2);

        QVERIFY(set.DataSet()->Locate("Id", 2));
        set.Delete();
        // Still one message: deleting the unreferenced client raises none and removes it from
        // table and set.
        QCOMPARE(rec.count(), 1);
        QCOMPARE(scalar("select count(*) from Client").toInt(), 1);
        QCOMPARE(set.DataSet()->RecordCount(), 1);
    }

    void wareFilter()
    {
        // Class codes nest by prefix: 01, 0102 and 010203 all lie under 01, 02 does not, and ware
        // 5 has no class.
        insertWare(1, "01", "甲", "A-1", "jia");
        insertWare(2, "0102", "乙", "B-1", "yi");
        insertWare(3, "010203", "丙", "C'1", "bing");
        insertWare(4, "02", "丁", "50%", "ding");
        insertWare(5, "", "戊", "500", "wu");
        TWareSet set;
        set.Open();

        // The class filter matches the code and every code beginning with it, so three of the five
        // wares.
        set.setClassId("01");
        QCOMPARE(wareNames(set), QStringList({"丙", "乙", "甲"}));
        // LookId matches by substring: 'i' occurs in jia, yi and bing, so the class filter alone
        // decides; 'y' leaves only yi.
        set.setLookId("i");
        QCOMPARE(wareNames(set), QStringList({"丙", "乙", "甲"}));
        set.setLookId("y");
        QCOMPARE(wareNames(set), QStringList({"乙"}));
        // Removing the class condition keeps the other one.
        set.setClassId("");
        QCOMPARE(wareNames(set), QStringList({"乙"}));
        // With both conditions cleared all five wares return, including the one without a class.
        set.setLookId("");
        QCOMPARE(wareNames(set).size(), 5);

        // A quote or a wildcard in the typed value stands for itself.
        set.setWareCode("C'");
        QCOMPARE(wareNames(set), QStringList({"丙"}));
        set.setWareCode("50%");
        QCOMPARE(wareNames(set), QStringList({"丁"}));
        set.setWareCode("");
        // The underscore is matched literally as well, so 0_ matches no class code.
        set.setClassId("0_");
        QVERIFY(wareNames(set).isEmpty());
    }

    // A condition written while the set is closed takes effect at the next write.
    void wareFilterBeforeOpen()
    {
        insertWare(1, "01", "甲", "A", "jia");
        insertWare(2, "02", "乙", "B", "yi");
        TWareSet set;
        // Stored before Open, the class condition is not applied by Open itself: both wares are
        // read.
        set.setClassId("02");
        set.Open();
        QCOMPARE(set.DataSet()->RecordCount(), 2);
        // Writing any condition, even an empty LookId, rebuilds the query with the stored class,
        // leaving only the ware of class 02.
        set.setLookId("");
        QCOMPARE(wareNames(set), QStringList({"乙"}));
    }

    void priceHistory()
    {
        insertWare(1, "", "甲");
        insertWare(2, "", "乙");
        gDatabase->Execute("insert into Client(Id, Name) values (1, '甲公司')");
        // Writes a sale header for client 1 on the given date.
        auto note = [](int id, const QDate &date) {
            gDatabase->Execute("insert into sale(Id, Code, BizDate, ClientId) "
                               "values (:Id, :Code, :D, 1)",
                               {{"Id", id}, {"Code", QString("CG%1").arg(id)}, {"D", date}});
        };
        // Writes one detail row of quantity 1 for ware 1 under a header; ware 2 never gets a line.
        auto line = [](int id, int mastId, double price) {
            gDatabase->Execute("insert into saledl(dlId, MastId, WareId, Qty, Price) "
                               "values (:Id, :M, 1, 1, :P)",
                               {{"Id", id}, {"M", mastId}, {"P", price}});
        };
        // Two notes of the same latest date: the one with the higher Id counts, whatever
        // order the lines were written in.
        note(3, QDate(2005, 3, 1));
        note(1, QDate(2005, 3, 1));
        note(2, QDate(2005, 1, 1));
        line(1, 3, 12.5);
        line(2, 1, 10);
        line(3, 2, 20);

        TWareSet set;
        set.Open();
        QVERIFY(set.DataSet()->Locate("Id", 1));
        // Notes 1 and 3 share the latest date; note 3 wins by its higher Id, so the last price is
        // its 12.5, not the 10 of note 1.
        QCOMPARE(set.LastInPrice(), 12.5);
        QCOMPARE(set.LowestInPrice(), 10.0);
        QCOMPARE(set.HighestInPrice(), 20.0);
        // The average is over all three lines: (12.5 + 10 + 20) / 3.
        QCOMPARE(set.AvgInPrice(), 42.5 / 3);
        QVERIFY(set.DataSet()->Locate("Id", 2));
        // A ware with no lines yields 0 for the last and the average price.
        QCOMPARE(set.LastInPrice(), 0.0);
        QCOMPARE(set.AvgInPrice(), 0.0);
    }

    void classCodes()
    {
        TWareClassSet set;
        set.Load();
        // Top-level codes are two digits counted from 00, and each call returns the code it
        // assigned.
        QCOMPARE(set.AddClass("", "A"), QStringLiteral("00"));
        QCOMPARE(set.AddClass("", "B"), QStringLiteral("01"));
        QCOMPARE(set.AddClass("", "C"), QStringLiteral("02"));
        QCOMPARE(set.AddClass("", "D"), QStringLiteral("03"));
        // A child code is the parent code followed by two digits of its own, starting at 00.
        QCOMPARE(set.AddClass("03", "D0"), QStringLiteral("0300"));
        gDatabase->Execute("insert into wareclass(Code, Name) values ('0309', 'D9')");
        // The next suffix follows the highest one in the table, here 0309 written directly, so
        // 0310 rather than 0301.
        QCOMPARE(set.AddClass("03", "D10"), QStringLiteral("0310"));
        QVERIFY(scalar("select Note from wareclass where Code='0310'").isNull());
        // Six classes added through the set plus 0309 written directly, which the set now holds as
        // well.
        QCOMPARE(set.DataSet()->RecordCount(), 7);
        // A path is two backslashes followed by each ancestor name, separated by single
        // backslashes; the C++ literal doubles each one.
        QCOMPARE(set.GetPath("0310"), QStringLiteral("\\\\D\\D10"));
    }

    void classSuffixesExhausted_data()
    {
        QTest::addColumn<QString>("lastChild");
        // A child already at 99 and a last suffix that is not a number both leave AddClass no next
        // suffix.
        QTest::newRow("99 taken") << "0199";
        QTest::newRow("not a number") << "01x9";
    }

    // No further two-digit suffix: refused with a message, nothing written.
    void classSuffixesExhausted()
    {
        QFETCH(QString, lastChild);
        gDatabase->Execute("insert into wareclass(Code, Name) values ('01', 'A'), (:C, 'Z')",
                           {{"C", lastChild}});
        TWareClassSet set;
        set.Load();
        try {
            set.AddClass("01", "新类");
            QFAIL("no refusal");
        } catch (const EWareClassCode &e) {
            QVERIFY(e.expected());
            QVERIFY(!e.message().isEmpty());
        }
        // Only the two rows inserted above remain.
        QCOMPARE(scalar("select count(*) from wareclass").toInt(), 2);
    }

    void classPathsAndDelete()
    {
        // 0301 has no parent 03 in the table, which GetPath handles below.
        gDatabase->Execute("insert into wareclass(Code, Name) values ('00', 'X'), ('01', 'A'), "
                           "('0102', 'B'), ('010203', 'C'), ('02', 'Y'), ('0301', 'Orphan')");
        insertWare(1, "0102", "甲");
        TWareClassSet *set = GetWareClassSet();
        set->Load();
        QCOMPARE(set->GetPath("0102"), QStringLiteral("\\\\A\\B"));
        QCOMPARE(set->GetPath("01"), QStringLiteral("\\\\A"));
        QCOMPARE(set->GetPath("010203"), QStringLiteral("\\\\A\\B\\C"));
        QCOMPARE(set->GetPath("0301"), QStringLiteral("\\\\Orphan")); // its parent is missing
        // An unknown code gives an empty path.
        QCOMPARE(set->GetPath("99"), QString());

        TDataSet *ds = set->DataSet();
        QVERIFY(ds->Locate("Code", "0102"));
        // With rows counted from 1 in the order 00, 01, 0102, 010203, the parent 01 is row 2 and
        // 0102 is row 3; a top-level class gets 0.
        QCOMPARE(set->FatherIndexFld->AsInteger(), 2);
        QCOMPARE(set->PathFld->AsString(), QStringLiteral("\\\\A\\B"));
        QVERIFY(ds->Locate("Code", "010203"));
        QCOMPARE(set->FatherIndexFld->AsInteger(), 3);
        QVERIFY(ds->Locate("Code", "01"));
        QCOMPARE(set->FatherIndexFld->AsInteger(), 0);

        // Renaming a parent changes the paths of its descendants at once.
        set->RenameClass("01", "甲类");
        QCOMPARE(set->GetPath("0102"), QStringLiteral("\\\\甲类\\B"));

        // The whole subtree of codes beginning with 01 goes from the table and the set, leaving
        // 00, 02 and 0301.
        set->DeleteClass("01");
        QCOMPARE(scalar("select count(*) from wareclass").toInt(), 3);
        QCOMPARE(scalar("select count(*) from wareclass where Code like '01%'").toInt(), 0);
        QCOMPARE(set->DataSet()->RecordCount(), 3);
        QCOMPARE(set->GetPath("0102"), QString());
        // Goods keep the code they carry.
        QCOMPARE(scalar("select ClassId from Ware where Id=1").toString(), QStringLiteral("0102"));
        // An empty code deletes nothing.
        set->DeleteClass("");
        QCOMPARE(scalar("select count(*) from wareclass").toInt(), 3);
    }

    void captionsAndGlobals()
    {
        gKeyValues->SetStr(SettingKey::WareLabelFirst, "品名");
        // The offset 2 from WareLabelFirst is the key read back as the brand caption.
        gKeyValues->SetStr(SettingKey::WareLabelFirst + 2, "品牌");
        gWareLabels.Load();
        TWareSet set;
        QCOMPARE(set.NameFld->DisplayLabel(), QStringLiteral("品名"));
        QCOMPARE(set.BrandFld->DisplayLabel(), QStringLiteral("品牌"));
        gWareLabels.Name = "名称";
        // Captions are copied into the fields when the set is built, so changing gWareLabels
        // afterwards leaves this set's label unchanged.
        QCOMPARE(set.NameFld->DisplayLabel(), QStringLiteral("品名"));

        TEmployeeSet employees;
        QVERIFY(!employees.NoteFld->Visible());
        QCOMPARE(employees.TelFld->Size(), 30);

        // Creating the global sets also gives the sale type set two rows and the order type set
        // one.
        CreateGlobalMasterDataSets();
        QVERIFY(gClientSet && gEmployeeSet && gHouseSet && gWareSet && gUnitSet);
        QCOMPARE(gSaleTypeSet->DataSet()->RecordCount(), 2);
        QCOMPARE(gOrderTypeSet->DataSet()->RecordCount(), 1);
        QVERIFY(!gSaleTypeSet->IdFld->Visible());
    }
};

QTEST_MAIN(TestObjs)
#include "test_objs.moc"
