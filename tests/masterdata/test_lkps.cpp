/*
 * Qt Test suite for the master-data key fields. Each key field class, added to a host record set,
 * brings lookup fields that show the matching master record's name and other columns. TDocSet is a
 * host over the scratch table lk_doc that carries the chosen key fields. init seeds master rows
 * and three lk_doc rows, then creates the global master-data sets the lookups read from; cleanup
 * deletes those sets before dropping the database. The tests cover what each lookup shows, how
 * hosts follow saves through the global sets, the goods class path, employee roles, private item
 * sets, and picking a key through an installed picker.
 */
#include "TestSupport.h"
#include "data/RecordSet.h"
#include "masterdata/Lkps.h"
#include "masterdata/Objs.h"

#include <QtTest>

namespace {

// A document-like table with one column per kind of key.
const char *const docTable
        = "create table lk_doc (Id integer primary key, ClientId integer, WareId integer, "
          "HouseId integer, EmployeeId integer, HandmanId integer, SalemanId integer, "
          "TypeId integer, BankId integer, ItemId integer, UnitId integer, ClassId varchar(50))";

// Adds the key field of one kind to a closed host and returns it.
TField *addKeyField(TDataSet *host, const QString &kind)
{
    // Returns a new key field of the named kind, created with the host as argument; an unknown
    // kind stops the run through qFatal.
    if (kind == "client")
        return new TClientIdFld(host);
    if (kind == "ware")
        return new TWareIdFld(host);
    if (kind == "house")
        return new THouseIdFld(host);
    if (kind == "employee")
        return new TEmployeeIdFld(host);
    if (kind == "handman")
        return new THandmanIdFld(host);
    if (kind == "saleman")
        return new TSalemanIdFld(host);
    if (kind == "quotman")
        return new TQuotmanIdFld(host);
    if (kind == "saletype")
        return new TSaleTypeIdFld(host);
    if (kind == "ordertype")
        return new TOrderTypeIdFld(host);
    if (kind == "bank")
        return new TBankIdFld(host);
    if (kind == "shldinitem")
        return new TShldinItemIdFld(host);
    if (kind == "outlayitem")
        return new TOutlayItemIdFld(host);
    if (kind == "unit")
        return new TUnitIdFld(host);
    if (kind == "wareclass")
        return new TWareClassIdFld(host);
    qFatal("unknown key kind %s", qPrintable(kind));
}

// A record set over the scratch table that carries the given key fields.
class TDocSet : public TRecordSet
{
public:
    // Adds Id first and then the key fields in the order given, so keys.first() belongs to the
    // first kind; all fields are added while the set is still closed.
    explicit TDocSet(const QStringList &kinds)
    {
        IdFld = AddField<TIntegerField>("Id");
        for (const QString &kind : kinds)
            keys << addKeyField(DataSet(), kind);
    }
    // Ordered by Id, so a freshly opened host stands on row 1, whose keys all point at seeded
    // master records.
    void Open() { OpenSql("select * from lk_doc order by Id"); }
    // Reads any field of the current record as text, lookup fields included.
    QString text(const QString &field) const { return DataSet()->FieldByName(field)->AsString(); }

    TIntegerField *IdFld;
    QList<TField *> keys;
};

void exec(const QString &sql)
{
    // Runs a statement on the test database through the shared gDatabase.
    gDatabase->Execute(sql);
}

template<class Set>
void dropGlobal(Set *&set)
{
    // The pointer is nulled so the next init creates the set afresh and nothing can reach the
    // deleted one.
    delete set;
    set = nullptr;
}

} // namespace

class TestLkps : public QObject
{
    Q_OBJECT

private:
    // A fresh database for each test, created in init and released last in cleanup.
    std::unique_ptr<TestDatabase> db;

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        // Sets the ware-name caption that the "ware name" row of showsMasterValues expects on
        // WareName.
        gWareLabels.Name = "品名";
        exec("insert into Client(Id, Name, Linkman, Tel, Zip) "
             "values (1, '华强公司', '陈经理', '0755-1234', '518000')");
        exec("insert into wareclass(Code, Name) values ('01', '机电')");
        exec("insert into wareclass(Code, Name) values ('0101', '电机')");
        exec("insert into Ware(Id, ClassId, Code, Name, CostPrice) "
             "values (1, '0101', 'A-01', '马达', 12.5)");
        // A class code that no class has.
        exec("insert into Ware(Id, ClassId, Code, Name) values (2, '09', 'B-02', '孤件')");
        exec("insert into warehouse(Id, Name) values (1, '一部')");
        // Three employees give distinct names to row 1's employee, handman and saleman columns
        // (ids 1, 2 and 3).
        exec("insert into employee(Id, Name) values (1, '张三')");
        exec("insert into employee(Id, Name) values (2, '李四')");
        exec("insert into employee(Id, Name) values (3, '王五')");
        exec("insert into fn_bank(Id, Name) values (1, '现金')");
        exec("insert into shouldin_item(Id, Name) values (1, '运费')");
        exec("insert into outlay_item(Id, Name) values (1, '差旅费')");
        exec("insert into unit(Id, Name, Rate) values (1, '箱', 12)");

        exec(docTable);
        // Row 1 points every key at a seeded record, row 2 holds 0 and an empty class code, and
        // row 3 leaves every key null; the empty-display checks use rows 2 and 3.
        exec("insert into lk_doc values (1, 1, 1, 1, 1, 2, 3, 1, 1, 1, 1, '0101')");
        exec("insert into lk_doc values (2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '')");
        exec("insert into lk_doc(Id) values (3)");
        // The global sets are created after all inserts, so they load the seeded rows.
        CreateGlobalMasterDataSets();
    }
    void cleanup()
    {
        // The pickers are static and capture test locals by reference, so they are cleared before
        // those locals are gone.
        TClientIdFld::setPicker({});
        TWareIdFld::setPicker({});
        TWareClassIdFld::setPicker({});
        dropGlobal(gClientSet);
        dropGlobal(gEmployeeSet);
        dropGlobal(gHouseSet);
        dropGlobal(gWareSet);
        dropGlobal(gSaleTypeSet);
        dropGlobal(gOrderTypeSet);
        dropGlobal(gUnitSet);
        dropGlobal(gWareClassSet);
        dropGlobal(gBankSet);
        // The shared query set is only closed, not deleted.
        gQuerySet->DataSet()->Close();
        // The database goes last, after every set that reads from it.
        db.reset();
    }

    // Each kind of key shows its master record through the named lookup field; a key of 0,
    // an empty class code or a null key shows every lookup field of the host empty.
    void showsMasterValues_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("keyName");
        QTest::addColumn<bool>("keyVisible");
        QTest::addColumn<QString>("lookupName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");

        QTest::newRow("client") << "client"
                                << "ClientId" << false << "ClientName"
                                << "客户"
                                << "华强公司";
        QTest::newRow("client contact") << "client"
                                        << "ClientId" << false << "ClientLinkman"
                                        << "联系人"
                                        << "陈经理";
        QTest::newRow("client zip") << "client"
                                    << "ClientId" << false << "ClientZip"
                                    << "邮编"
                                    << "518000";
        QTest::newRow("ware name") << "ware"
                                   << "WareId" << true << "WareName"
                                   << "品名"
                                   << "马达";
        QTest::newRow("ware code") << "ware"
                                   << "WareId" << true << "WareCode"
                                   << "货号"
                                   << "A-01";
        QTest::newRow("ware cost") << "ware"
                                   << "WareId" << true << "WareCostPrice"
                                   << "入库价"
                                   << "12.5";
        QTest::newRow("house") << "house"
                               << "HouseId" << false << "HouseName"
                               << "部门"
                               << "一部";
        QTest::newRow("employee") << "employee"
                                  << "EmployeeId" << false << "EmployeeName"
                                  << "职员"
                                  << "张三";
        QTest::newRow("handman") << "handman"
                                 << "HandmanId" << false << "HandmanName"
                                 << "经手人"
                                 << "李四";
        QTest::newRow("saleman") << "saleman"
                                 << "SalemanId" << false << "SalemanName"
                                 << "销售员"
                                 << "王五";
        // The quotman key uses the SalemanId column and name, with a caption of its own.
        QTest::newRow("quotman") << "quotman"
                                 << "SalemanId" << false << "SalemanName"
                                 << "报价人"
                                 << "王五";
        // Sale and order types share TypeId and TypeName; init inserts no rows for them.
        QTest::newRow("sale type") << "saletype"
                                   << "TypeId" << false << "TypeName"
                                   << "类别"
                                   << "销售";
        QTest::newRow("order type") << "ordertype"
                                    << "TypeId" << false << "TypeName"
                                    << "类别"
                                    << "普通订单";
        QTest::newRow("bank") << "bank"
                              << "BankId" << false << "BankName"
                              << "账户名称"
                              << "现金";
        QTest::newRow("receivable item") << "shldinitem"
                                         << "ItemId" << false << "ItemName"
                                         << "项目名称"
                                         << "运费";
        QTest::newRow("expense item") << "outlayitem"
                                      << "ItemId" << false << "ItemName"
                                      << "费用名称"
                                      << "差旅费";
        QTest::newRow("unit") << "unit"
                              << "UnitId" << false << "UnitName"
                              << "包装单位"
                              << "箱";
        QTest::newRow("unit rate") << "unit"
                                   << "UnitId" << false << "UnitRate"
                                   << "换算率"
                                   << "12";
        QTest::newRow("class") << "wareclass"
                               << "ClassId" << true << "WareClassName"
                               << "货品类别"
                               << "电机";
    }
    void showsMasterValues()
    {
        QFETCH(QString, kind);
        QFETCH(QString, keyName);
        QFETCH(bool, keyVisible);
        QFETCH(QString, lookupName);
        QFETCH(QString, caption);
        QFETCH(QString, shown);

        // One key kind per row; Open leaves the host on row 1.
        TDocSet doc({kind});
        doc.Open();
        TField *key = doc.keys.first();
        QCOMPARE(key->FieldName(), keyName);
        // Per the data rows, only the ware and class keys are visible.
        QCOMPARE(key->Visible(), keyVisible);
        TField *lookup = doc.DataSet()->FieldByName(lookupName);
        QCOMPARE(lookup->FieldKind(), TFieldKind::Lookup);
        // The lookup's key field is the row's own key column.
        QCOMPARE(lookup->KeyFields(), key->FieldName());
        QCOMPARE(lookup->DisplayLabel(), caption);
        QCOMPARE(lookup->AsString(), shown);

        // Rows 2 (zero keys, empty class code) and 3 (null keys) must leave every lookup field of
        // the host null, not just the one under test; a failure names the field, the row and the
        // shown text.
        for (int id : {2, 3}) {
            QVERIFY(doc.DataSet()->Locate("Id", id));
            for (TField *f : doc.DataSet()->Fields()) {
                if (f->FieldKind() == TFieldKind::Lookup)
                    QVERIFY2(f->IsNull(),
                             qPrintable(QString("%1 at row %2: %3")
                                                .arg(f->FieldName())
                                                .arg(id)
                                                .arg(f->AsString())));
            }
        }
    }

    // Changes saved through the global sets show in an open host without reopening it;
    // a change through another instance waits until the global set is read again.
    void followsChangesOfGlobalSets()
    {
        TDocSet doc({"client", "ware", "saleman"});
        doc.Open();
        QCOMPARE(doc.text("ClientName"), QStringLiteral("华强公司"));

        QVERIFY(gClientSet->DataSet()->Locate("Id", 1));
        gClientSet->DataSet()->Edit();
        gClientSet->NameFld->setAsString("华强集团");
        gClientSet->TelFld->setAsString("0755-8888");
        gClientSet->Save();
        // A save through gClientSet reaches the open host's lookups at once, both the name and
        // another column such as the phone.
        QCOMPARE(doc.text("ClientName"), QStringLiteral("华强集团"));
        QCOMPARE(doc.text("ClientTel"), QStringLiteral("0755-8888"));

        QVERIFY(gWareSet->DataSet()->Locate("Id", 1));
        gWareSet->DataSet()->Edit();
        gWareSet->NameFld->setAsString("电动机");
        gWareSet->Save();
        QCOMPARE(doc.text("WareName"), QStringLiteral("电动机"));

        QVERIFY(gEmployeeSet->DataSet()->Locate("Id", 3));
        gEmployeeSet->DataSet()->Edit();
        gEmployeeSet->NameFld->setAsString("王小五");
        gEmployeeSet->Save();
        QCOMPARE(doc.text("SalemanName"), QStringLiteral("王小五"));

        // A customer added through the global set can be chosen at once.
        gClientSet->Append();
        gClientSet->NameFld->setAsString("新客户");
        gClientSet->Save();
        const int newId = gClientSet->IdFld->AsInteger();
        doc.DataSet()->Edit();
        doc.DataSet()->FieldByName("ClientId")->setAsInteger(newId);
        QCOMPARE(doc.text("ClientName"), QStringLiteral("新客户"));
        doc.DataSet()->Cancel();

        // Another TClientSet instance writes only to the database; the host keeps the global set's
        // older name until gClientSet is opened again.
        TClientSet other;
        other.OpenById(1);
        other.DataSet()->Edit();
        other.NameFld->setAsString("别处改名");
        other.Save();
        QCOMPARE(doc.text("ClientName"), QStringLiteral("华强集团"));
        gClientSet->Open();
        QCOMPARE(doc.text("ClientName"), QStringLiteral("别处改名"));
    }

    // The goods' class path is the goods set's own class lookup, looked up again: it follows
    // a renamed class, and a code with no class shows no name or path.
    void classPathThroughGoods()
    {
        TDocSet doc({"ware"});
        doc.Open();
        // The class code comes through the goods lookup: ware 1 is in class "0101".
        QCOMPARE(doc.text("WareClassId"), QStringLiteral("0101"));
        // The path starts with two backslashes, then the name of class "01", a backslash, and the
        // name of class "0101".
        QCOMPARE(doc.text("WareClassPath"), QStringLiteral("\\\\机电\\电机"));
        QCOMPARE(doc.DataSet()->FieldByName("WareClassPath")->DisplayLabel(),
                 QStringLiteral("货品分类"));

        // Renaming the parent class changes the path's first segment on the open host.
        GetWareClassSet()->RenameClass("01", "机械");
        QCOMPARE(doc.text("WareClassPath"), QStringLiteral("\\\\机械\\电机"));

        doc.DataSet()->Edit();
        // Ware 2 has class "09", which no class row has: the code shows, but name and path stay
        // null in the host and in gWareSet's own class lookup alike.
        doc.DataSet()->FieldByName("WareId")->setAsInteger(2);
        QCOMPARE(doc.text("WareClassId"), QStringLiteral("09"));
        QVERIFY(doc.DataSet()->FieldByName("WareClassPath")->IsNull());
        QVERIFY(gWareSet->DataSet()->Locate("Id", 2));
        QVERIFY(gWareSet->ClassIdFld->NameFld->IsNull());
        QVERIFY(gWareSet->ClassIdFld->PathFld->IsNull());
    }

    // The roles rename the employee key and its name: no field of the plain employee key
    // stays behind, and the name follows the role's own column.
    void employeeRolesRenameTheKey()
    {
        TDocSet doc({"handman", "saleman"});
        doc.Open();
        // Neither plain employee field exists when only role keys are added.
        QVERIFY(!doc.DataSet()->FindField("EmployeeId"));
        QVERIFY(!doc.DataSet()->FindField("EmployeeName"));
        QCOMPARE(doc.text("HandmanName"), QStringLiteral("李四"));
        QCOMPARE(doc.text("SalemanName"), QStringLiteral("王五"));
        // The role key's label is the role caption followed by "(ID)".
        QCOMPARE(doc.DataSet()->FieldByName("HandmanId")->DisplayLabel(),
                 QStringLiteral("经手人(ID)"));
    }

    // The item keys read their items once, into sets of their own.
    void privateItemSets()
    {
        // Held in a unique_ptr so the host can be destroyed later, to check what it owned.
        auto first = std::make_unique<TDocSet>(QStringList {"shldinitem"});
        first->Open();
        QCOMPARE(first->text("ItemName"), QStringLiteral("运费"));

        // Inserted after the first host opened; that host's item set was read at Open and misses
        // it, so item 2 shows no name.
        exec("insert into shouldin_item(Id, Name) values (2, '杂费')");
        first->DataSet()->Edit();
        first->DataSet()->FieldByName("ItemId")->setAsInteger(2);
        QVERIFY(first->DataSet()->FieldByName("ItemName")->IsNull());
        first->DataSet()->Cancel();

        {
            // A second host opened after the insert reads a set of its own, a different dataset
            // that has item 2.
            TDocSet second({"shldinitem"});
            second.Open();
            QVERIFY(second.DataSet()->FieldByName("ItemName")->LookupDataSet()
                    != first->DataSet()->FieldByName("ItemName")->LookupDataSet());
            second.DataSet()->Edit();
            second.DataSet()->FieldByName("ItemId")->setAsInteger(2);
            QCOMPARE(second.text("ItemName"), QStringLiteral("杂费"));
            second.DataSet()->Cancel();
        }
        // The other host's set went with it; this one keeps its own.
        QCOMPARE(first->text("ItemName"), QStringLiteral("运费"));
        // QPointer turns null when the dataset is deleted, showing the item set is destroyed with
        // its host.
        QPointer<TDataSet> items = first->DataSet()->FieldByName("ItemName")->LookupDataSet();
        first.reset();
        QVERIFY(items.isNull());
    }

    // A pick asks the installed picker with the current key; a choice puts the host into
    // edit state and takes it, a cancel or a missing picker leave key and state alone, and a
    // closed host asks nothing.
    void pick_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<QVariant>("chosen");
        QTest::newRow("client") << "client" << QVariant(1) << QVariant(7);
        QTest::newRow("ware") << "ware" << QVariant(1) << QVariant(2);
        QTest::newRow("class") << "wareclass" << QVariant("0101") << QVariant("01");
    }
    void pick()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, current);
        QFETCH(QVariant, chosen);

        TDocSet doc({kind});
        TField *key = doc.keys.first();
        QVariant asked;
        std::optional<QVariant> answer;
        // Both pickers record what they were asked, then return the row's chosen value when answer
        // is set, or nothing to act as a cancel.
        const TIdPicker idPicker = [&](int id) -> std::optional<int> {
            asked = id;
            return answer ? std::optional<int>(answer->toInt()) : std::nullopt;
        };
        const TWareClassIdFld::Picker codePicker = [&](const QString &code) {
            asked = code;
            return answer ? std::optional<QString>(answer->toString()) : std::nullopt;
        };
        // Installs the picker for the row's key class, or clears it.
        auto install = [&](bool withPicker) {
            if (kind == "client")
                TClientIdFld::setPicker(withPicker ? idPicker : TIdPicker());
            else if (kind == "ware")
                TWareIdFld::setPicker(withPicker ? idPicker : TIdPicker());
            else
                TWareClassIdFld::setPicker(withPicker ? codePicker : TWareClassIdFld::Picker());
        };
        // Pick is called on the concrete key class; any key that is neither client nor ware is
        // taken to be the class key.
        auto pickNow = [&] {
            if (auto *f = dynamic_cast<TClientIdFld *>(key))
                return f->Pick();
            if (auto *f = dynamic_cast<TWareIdFld *>(key))
                return f->Pick();
            return static_cast<TWareClassIdFld *>(key)->Pick();
        };

        // Closed host: the picker is not even asked.
        install(true);
        answer = chosen;
        // The host is still closed here, so Pick returns false and asked stays invalid.
        QVERIFY(!pickNow());
        QVERIFY(!asked.isValid());

        doc.Open();
        // Open host with no picker: false, and the host stays in Browse.
        install(false);
        QVERIFY(!pickNow());
        QCOMPARE(doc.DataSet()->State(), TDataSetState::Browse);

        install(true);
        answer.reset();
        QVERIFY(!pickNow());
        // On a cancel, the picker was asked with the current key, compared as text so 1 and "1"
        // match; key and state are left as they were.
        QCOMPARE(asked.toString(), current.toString());
        QCOMPARE(key->AsString(), current.toString());
        QCOMPARE(doc.DataSet()->State(), TDataSetState::Browse);

        answer = chosen;
        // A choice returns true, puts the host into Edit and stores the value; for the client row
        // that is 7, though no client 7 was inserted.
        QVERIFY(pickNow());
        QCOMPARE(doc.DataSet()->State(), TDataSetState::Edit);
        QCOMPARE(key->AsString(), chosen.toString());
    }

    // TakeCurrentClient copies the client current in gClientSet into the host: after Append and
    // Save, the new client (expected with id 2) stays current, the host enters Edit, and its name
    // lookup shows the new name.
    void takeCurrentClient()
    {
        gClientSet->Append();
        gClientSet->NameFld->setAsString("第二家");
        gClientSet->Save();
        TDocSet doc({"client"});
        doc.Open();
        auto *key = static_cast<TClientIdFld *>(doc.keys.first());
        key->TakeCurrentClient();
        QCOMPARE(doc.DataSet()->State(), TDataSetState::Edit);
        QCOMPARE(key->AsInteger(), 2);
        QCOMPARE(doc.text("ClientName"), QStringLiteral("第二家"));
    }
};

// QTEST_MAIN supplies main; the moc include is needed for the Q_OBJECT class declared here.
QTEST_MAIN(TestLkps)
#include "test_lkps.moc"
