/*
 * Checks that a freshly made test database has the shape the program's statements rely on: its
 * columns, its seeded rows, which references are enforced and which are left loose, how keys are
 * produced, unique document numbers, text widths, value kinds, the order in which data clearing
 * deletes, and all-or-nothing creation. Each test makes its own TestDatabase and checks it with
 * PELMAR_REQUIRE_DB before use. SQL goes through gDatabase by way of the run, refused, rows and
 * count helpers. These helpers turn a failure into an error text, an empty list or -1 rather than
 * an exception, so a test can assert that a statement is refused as easily as that it succeeds.
 * Data-driven slots pair a _data method that lists setup statements with a test method that
 * replays them in order and then checks the outcome.
 */
#include "TestSupport.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// Runs a statement; the database's message when it fails, empty when it succeeds.
QString run(const QString &sql, const TDBParameters &params = {})
{
    // Any Exception raised by Execute becomes text, and an empty message is replaced. This keeps
    // "empty means success" true even for failures that carry no message.
    try {
        gDatabase->Execute(sql, params);
        return QString();
    } catch (const Exception &e) {
        return e.message().isEmpty() ? QStringLiteral("failed without a message") : e.message();
    }
}

// Depends on run never returning empty text for a failure.
bool refused(const QString &sql, const TDBParameters &params = {})
{
    return !run(sql, params).isEmpty();
}

// All rows of a query, each as a list of its values; an empty list when it fails.
QList<QVariantList> rows(const QString &sql, const TDBParameters &params = {})
{
    QList<QVariantList> out;
    try {
        QSqlQuery q = gDatabase->OpenQuery(sql, params);
        while (q.next()) {
            QVariantList row;
            // The column count comes from the result's record, so each row holds every selected
            // column in select order.
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
    } catch (const Exception &e) {
        // The message and the statement go to the test log. The caller only sees fewer rows, so
        // without this the cause would be lost.
        qWarning("%s\n%s", qPrintable(e.message()), qPrintable(sql));
    }
    return out;
}

int count(const QString &sql, const TDBParameters &params = {})
{
    const QList<QVariantList> r = rows(sql, params);
    // A count(*) query that succeeds always gives one row, so -1 can only mean the query failed.
    // This keeps a failure apart from a real count of 0.
    return r.isEmpty() ? -1 : r.first().value(0).toInt();
}

// Fails the current test and shows the database's message. The do/while(false) lets it stand as
// one statement under for or if. QVERIFY2 returns from the enclosing function, so the macro
// belongs only in void test methods.
#define RUN(sql) \
    do { \
        const QString error_ = run(sql); \
        QVERIFY2(error_.isEmpty(), qPrintable(error_)); \
    } while (false)

} // namespace

// Most test methods are data driven, and every method builds its own database, so no data row
// depends on another.
class TestSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The tables and columns as the program's statements name them, written out here
    // rather than taken from the schema description so that a column dropped there
    // shows up as missing.
    void everyColumnExists_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        // The columns shared by every document header table. The trailing comma lets each table's
        // own columns be appended to form one comma list.
        const QString header = QStringLiteral("Id,Code,BizDate,Billman,BillTime,Checkman,"
                                              "CheckTime,Note,");
        // The columns shared by the goods line tables, with a trailing comma for the same reason.
        const QString goods = QStringLiteral("dlId,MastId,WareId,WareColor,WareSize,WareProp,"
                                             "UnitId,Qty,dlNote,");
        QTest::newRow("sale") << "sale"
                              << header
                        + "OldCode,ClientId,HouseId,TypeId,SalemanId,TotalFund,"
                          "Conveyancer,Transcosts,Transcode,DiscountFund";
        QTest::newRow("saledl") << "saledl"
                                << goods + "Price,Discount,Fund,CostPrice,InnerPrice,ProfitRate";
        QTest::newRow("orderfrm") << "orderfrm"
                                  << header
                        + "OldCode,ClientId,TypeId,HouseId,SalemanId,TotalFund,TimeLimit";
        QTest::newRow("orderfrmdl") << "orderfrmdl" << goods + "Price,Discount,Fund";
        QTest::newRow("quotationfrm")
                << "quotationfrm"
                << header + "OldCode,ClientId,HouseId,SalemanId,TotalFund,TimeLimit";
        QTest::newRow("quotationfrmdl") << "quotationfrmdl" << goods + "Price,Fund";
        QTest::newRow("planfrm") << "planfrm" << header + "BatchNo,HouseId,TimeLimit";
        // Plan lines have only the shared line columns. chopped(1) drops the trailing comma so
        // that split does not yield an empty column name.
        QTest::newRow("planfrmdl") << "planfrmdl" << goods.chopped(1);
        QTest::newRow("receipt") << "receipt"
                                 << header
                        + "ClientId,Prefund,OtherFund,PayFund,DisFund,Sign,BankId,HandmanId";
        // Receipt lines refer to delivery notes rather than goods, so they do not use the shared
        // goods columns.
        QTest::newRow("receiptdl") << "receiptdl"
                                   << "dlId,MastId,SaleId,SaleCode,dlPayFund,dlDisFund,dlNote";
        QTest::newRow("shouldin") << "shouldin" << header + "ClientId,ItemId,Fund,Sign,HandmanId";
        QTest::newRow("outlay") << "outlay"
                                << header
                        + "ItemId,BankId,Fund,HandmanId,ClientId,Sign,HouseId,SalemanId";
        QTest::newRow("Ware") << "Ware"
                              << "Id,ClassId,Code,Name,PartNo,Brand,Package,Barcode,LookId,"
                                 "Unit,Note,CostPrice,InnerPrice,SalePrice1,SalePrice2,"
                                 "SalePrice3,ProfitRate";
        QTest::newRow("wareclass") << "wareclass"
                                   << "Code,Name,Note";
        QTest::newRow("Client") << "Client"
                                << "Id,Name,LookId,TaxId,LawMan,Bank,BankId,Linkman,Tel,Fax,"
                                   "Addr,Zip,Url,Email,Note";
        QTest::newRow("employee") << "employee"
                                  << "Id,Name,Sex,Tel,Addr,Note";
        QTest::newRow("warehouse") << "warehouse"
                                   << "Id,Name,Mgr,Tel,Addr,Note";
        QTest::newRow("unit") << "unit"
                              << "Id,Name,Rate,NoteX";
        QTest::newRow("fn_bank") << "fn_bank"
                                 << "Id,Name,Note";
        QTest::newRow("shouldin_item") << "shouldin_item"
                                       << "Id,Name,Note";
        QTest::newRow("outlay_item") << "outlay_item"
                                     << "Id,Name,Note";
        QTest::newRow("saletype") << "saletype"
                                  << "Id,Name,Sign";
        QTest::newRow("orderfrmtype") << "orderfrmtype"
                                      << "Id,Name";
        QTest::newRow("operator") << "operator"
                                  << "LoginId,Password,Name,Contact,Note,Rights,Menus";
        QTest::newRow("options") << "options"
                                 << "Key,List";
        QTest::newRow("keyvalue") << "keyvalue"
                                  << "KeyId,Vstr,Vint,Vfloat,Vbool";
        QTest::newRow("Company") << "Company"
                                 << "Id,CompanyName,Manager,Tel,Fax,Address,Zip,Profile,Updated";
        QTest::newRow("report") << "report"
                                << "Id,GrpId,Title,Fr3File";
        QTest::newRow("link") << "link"
                              << "Id,GroupId,Title,lpFile,lpParameters,Note";
        QTest::newRow("backup") << "backup"
                                << "TypeId,BackDir";
        QTest::newRow("syscols") << "syscols"
                                 << "F02,F06";
    }
    void everyColumnExists()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        // A fresh database for each data row. A row whose statement fails leaves nothing behind
        // for the next row.
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        // Statements write table names in either case ("Ware" and "ware").
        for (const QString &name : {table, table.toLower(), table.toUpper()}) {
            for (const QString &column : columns.split(QLatin1Char(','))) {
                // "where 1=0" changes no row, but the statement must still name a real table and
                // column, so an unknown one makes run return an error while the data stays
                // untouched.
                const QString error =
                        run(QStringLiteral("update %1 set %2=%2 where 1=0").arg(name, column));
                QVERIFY2(error.isEmpty(), qPrintable(name + "." + column + ": " + error));
            }
        }
    }

    void fixedRows()
    {
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);

        // Compared exactly: type 1 carries sign 1 and type 2 carries sign -1.
        QCOMPARE(rows("select Id, Name, Sign from saletype order by Id"),
                 (QList<QVariantList>{{1, QStringLiteral("销售"), 1},
                                      {2, QStringLiteral("退货"), -1}}));
        QCOMPARE(rows("select Id, Name from orderfrmtype"),
                 (QList<QVariantList>{{1, QStringLiteral("普通订单")}}));

        // An empty password, not a missing one: the login compares the stored text.
        QCOMPARE(count("select count(*) from operator where LoginId='sa' and Password=''"), 1);
        // On an empty result, value(0).value(0) gives an invalid QVariant and so an empty text. A
        // missing "sa" row then fails every check below rather than crashing.
        const QString rights =
                rows("select Rights from operator where LoginId='sa'").value(0).value(0).toString();
        const int every[] = {12,    13,    14,    10,    11,    52, 61, 65,    62,     59,    58,
                             54,    55,    67,    53,    16,    17, 68, 36,    66,     24,    26,
                             63,    64,    23,    25,    29,    8,  9,  10000, 100001, 10002, 10003,
                             10004, 10008, 10006, 10005, 10007, 57, 56, 60};
        // Each right is searched for with a comma on both sides. For example, 10 matches only a
        // ",10," entry and not the 10 inside ",10000,".
        for (int n : every) {
            QVERIFY2(rights.contains(QStringLiteral(",%1,").arg(n)),
                     qPrintable(QStringLiteral("right %1 missing in %2").arg(n).arg(rights)));
        }

        // There is one backup row, with TypeId 0 and an empty directory.
        QCOMPARE(rows("select TypeId, BackDir from backup"), (QList<QVariantList>{{0, QString()}}));
        // The "=" comparison matches stored empty text but not NULL, which pins the empty
        // directory down as text.
        QCOMPARE(count("select count(*) from backup where BackDir=''"), 1);
    }

    // Each row: the parent row, the rows that refer to it (the last one refers to the
    // parent directly), the delete that must be refused, and the delete of the referring
    // row that frees the parent again.
    void deleteOfReferencedRowFails_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("deleteParent");
        QTest::addColumn<QString>("deleteChild");
        // Shared by the rows whose lines need a goods row to exist first.
        const QString ware = QStringLiteral("insert into Ware (Id, Name) values (1, 'w')");

        // The sale names the client directly. Once the client is gone, the re-run of this last
        // statement is refused.
        QTest::newRow("customer of a delivery note")
                << QStringList{"insert into Client (Id, Name) values (1, 'c')",
                               "insert into sale (Id, Code, ClientId) values (1, 'CG07010001', 1)"}
                << "delete from Client where Id=1"
                << "delete from sale where Id=1";
        QTest::newRow("delivery note of its lines")
                << QStringList{ware, "insert into sale (Id, Code) values (1, 'CG07010001')",
                               "insert into saledl (dlId, MastId, WareId) values (1, 1, 1)"}
                << "delete from sale where Id=1"
                << "delete from saledl where MastId=1";
        // The receipt line refers to both the receipt and the sale. Once the sale is deleted, the
        // re-run line is refused because of the sale reference, since the receipt is still there.
        QTest::newRow("delivery note settled by a receipt")
                << QStringList{"insert into sale (Id, Code) values (1, 'CG07010001')",
                               "insert into receipt (Id, Code) values (1, 'FK07010001')",
                               "insert into receiptdl (MastId, SaleId, SaleCode) "
                               "values (1, 1, 'CG07010001')"}
                << "delete from sale where Id=1"
                << "delete from receiptdl where MastId=1";
        QTest::newRow("receipt of its lines")
                << QStringList{"insert into receipt (Id, Code) values (1, 'FK07010001')",
                               "insert into receiptdl (MastId) values (1)"}
                << "delete from receipt where Id=1"
                << "delete from receiptdl where MastId=1";
        QTest::newRow("order of its lines")
                << QStringList{ware, "insert into orderfrm (Id, Code) values (1, 'CD07010001')",
                               "insert into orderfrmdl (dlId, MastId, WareId) values (1, 1, 1)"}
                << "delete from orderfrm where Id=1"
                << "delete from orderfrmdl where MastId=1";
        QTest::newRow("quotation of its lines")
                << QStringList{ware, "insert into quotationfrm (Id, Code) values (1, 'CD07010001')",
                               "insert into quotationfrmdl (dlId, MastId, WareId) values (1, 1, 1)"}
                << "delete from quotationfrm where Id=1"
                << "delete from quotationfrmdl where MastId=1";
        QTest::newRow("plan of its lines")
                << QStringList{ware, "insert into planfrm (Id, Code) values (1, 'PL07010001')",
                               "insert into planfrmdl (MastId, WareId) values (1, 1)"}
                << "delete from planfrm where Id=1"
                << "delete from planfrmdl where MastId=1";
        // Same tables as the plan-lines row, but the parent here is the goods row. The setup order
        // puts Ware second so that the line still comes last and refers to it.
        QTest::newRow("goods on a plan line")
                << QStringList{"insert into planfrm (Id, Code) values (1, 'PL07010001')", ware,
                               "insert into planfrmdl (MastId, WareId) values (1, 1)"}
                << "delete from Ware where Id=1"
                << "delete from planfrmdl where MastId=1";
        QTest::newRow("unit of an order line")
                << QStringList{ware, "insert into orderfrm (Id, Code) values (1, 'CD07010001')",
                               "insert into unit (Id, Name, Rate) values (1, 'box', 12)",
                               "insert into orderfrmdl (dlId, MastId, WareId, UnitId) "
                               "values (1, 1, 1, 1)"}
                << "delete from unit where Id=1"
                << "delete from orderfrmdl where dlId=1";
        // Sale type 2 is one of the seeded rows that fixedRows checks, so the setup only inserts
        // the sale.
        QTest::newRow("delivery type")
                << QStringList{"insert into sale (Id, Code, TypeId) values (1, 'CG07010001', 2)"}
                << "delete from saletype where Id=2"
                << "delete from sale where Id=1";
        // Order type 1 is seeded as well.
        QTest::newRow("order type") << QStringList{"insert into orderfrm (Id, Code, TypeId) values "
                                                   "(1, 'CD07010001', 1)"}
                                    << "delete from orderfrmtype where Id=1"
                                    << "delete from orderfrm where Id=1";
        QTest::newRow("department of a quotation")
                << QStringList{"insert into warehouse (Id, Name) values (1, 'h')",
                               "insert into quotationfrm (Id, Code, HouseId) "
                               "values (1, 'CD07010001', 1)"}
                << "delete from warehouse where Id=1"
                << "delete from quotationfrm where Id=1";
        QTest::newRow("employee handling a receipt")
                << QStringList{"insert into employee (Id, Name) values (1, 'e')",
                               "insert into receipt (Id, Code, HandmanId) values (1, 'FK07010001', "
                               "1)"}
                << "delete from employee where Id=1"
                << "delete from receipt where Id=1";
        QTest::newRow("salesman of an expense")
                << QStringList{"insert into employee (Id, Name) values (1, 'e')",
                               "insert into outlay (Id, Code, SalemanId) values (1, 'FY07010001', "
                               "1)"}
                << "delete from employee where Id=1"
                << "delete from outlay where Id=1";
        QTest::newRow("account of an expense")
                << QStringList{"insert into fn_bank (Id, Name) values (1, 'cash')",
                               "insert into outlay (Id, Code, BankId) values (1, 'FY07010001', 1)"}
                << "delete from fn_bank where Id=1"
                << "delete from outlay where Id=1";
        QTest::newRow("item of an other receivable")
                << QStringList{"insert into shouldin_item (Id, Name) values (1, 'i')",
                               "insert into shouldin (Id, Code, ItemId) values (1, 'YF07010001', "
                               "1)"}
                << "delete from shouldin_item where Id=1"
                << "delete from shouldin where Id=1";
        QTest::newRow("item of an expense")
                << QStringList{"insert into outlay_item (Id, Name) values (1, 'i')",
                               "insert into outlay (Id, Code, ItemId) values (1, 'FY07010001', 1)"}
                << "delete from outlay_item where Id=1"
                << "delete from outlay where Id=1";
    }
    void deleteOfReferencedRowFails()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, deleteParent);
        QFETCH(QString, deleteChild);
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        // Statements run in the listed order, so each parent exists before anything refers to it.
        for (const QString &sql : setup)
            RUN(sql);

        // The delete must fail, and the count that follows shows the parent row is still there.
        QVERIFY(refused(deleteParent));
        // Built by rewriting the delete. For example, "delete from Client where Id=1" becomes
        // "select count(*) from Client where Id=1".
        const QString parentRows =
                QString(deleteParent).replace("delete from", "select count(*) from");
        QCOMPARE(count(parentRows), 1);

        // Once nothing refers to it any more, the same delete goes through; a reference
        // to the row that is gone is then refused.
        RUN(deleteChild);
        // With the referring row gone, the same parent delete that was refused now succeeds.
        RUN(deleteParent);
        QCOMPARE(count(parentRows), 0);
        // The last setup statement refers to the deleted parent directly. Its refusal shows that
        // the reference is checked on insert as well as on delete.
        QVERIFY(refused(setup.last()));
    }

    // Goods keep the code of a deleted class, and documents the login name of a deleted
    // operator: these references are not declared.
    void looseReferencesAreNotEnforced_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("deleteParent");
        QTest::addColumn<QString>("check");
        // "like '01%'" removes both classes '01' and '0101'. Goods 2 names class '02', which never
        // existed, and its insert is still accepted.
        QTest::newRow("goods class")
                << QStringList{"insert into wareclass (Code, Name) values ('01', 'a')",
                               "insert into wareclass (Code, Name) values ('0101', 'b')",
                               "insert into Ware (Id, ClassId, Name) values (1, '0101', 'w')",
                               "insert into Ware (Id, ClassId, Name) values (2, '02', 'no class')"}
                << "delete from wareclass where Code like '01%'"
                << "select count(*) from Ware where ClassId='0101'";
        QTest::newRow("maker")
                << QStringList{"insert into operator (LoginId, Password) values ('li', '')",
                               "insert into sale (Id, Code, Billman) values (1, 'CG07010001', "
                               "'li')"}
                << "delete from operator where LoginId='li'"
                << "select count(*) from sale where Billman='li'";
        QTest::newRow("approver")
                << QStringList{"insert into operator (LoginId, Password) values ('li', '')",
                               "insert into receipt (Id, Code, Checkman) values (1, 'FK0701', "
                               "'li')"}
                << "delete from operator where LoginId='li'"
                << "select count(*) from receipt where Checkman='li'";
    }
    void looseReferencesAreNotEnforced()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, deleteParent);
        QFETCH(QString, check);
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        for (const QString &sql : setup)
            RUN(sql);
        // The delete must succeed even though rows still name the deleted parent.
        RUN(deleteParent);
        // The referring row survives with its old value, so exactly one row still matches.
        QCOMPARE(count(check), 1);
    }

    // An empty reference (no customer, no department, no unit) is stored as NULL.
    void emptyReferencesAreAccepted_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("references");
        QTest::newRow("delivery note")
                << QStringList{} << "sale"
                << "Id, Code" << QStringList{"ClientId", "HouseId", "TypeId", "SalemanId"};
        QTest::newRow("delivery line")
                << QStringList{"insert into sale (Id, Code) values (1, 'CG07010001')",
                               "insert into Ware (Id, Name) values (1, 'w')"}
                << "saledl"
                << "dlId, MastId, WareId" << QStringList{"UnitId"};
        QTest::newRow("receipt") << QStringList{} << "receipt"
                                 << "Id, Code" << QStringList{"ClientId", "BankId", "HandmanId"};
        QTest::newRow("receipt line without a note")
                << QStringList{"insert into receipt (Id, Code) values (1, 'FK07010001')"}
                << "receiptdl"
                << "MastId" << QStringList{"SaleId"};
        QTest::newRow("expense") << QStringList{} << "outlay"
                                 << "Id, Code" << QStringList{"ItemId",   "BankId",  "HandmanId",
                                                              "ClientId", "HouseId", "SalemanId"};
    }
    void emptyReferencesAreAccepted()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QStringList, references);
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        for (const QString &sql : setup)
            RUN(sql);

        // Makes one value per key column: 'X1' for Code and 1 for any other. For "dlId, MastId,
        // WareId" there are two commas, giving 1, 1, 1, which match sale 1 and goods 1 from the
        // setup. section splits on ", ", so the key strings must use exactly that separator.
        QStringList keyValues;
        for (int i = 0; i < key.count(QLatin1Char(',')) + 1; ++i)
            keyValues << (key.section(", ", i, i) == "Code" ? "'X1'" : "1");
        TDBParameters params;
        // Each reference is bound to a null QVariant under a parameter named after its column.
        for (const QString &r : references)
            params << TDBParameter{r, QVariant()};
        // For the receipt row this builds "insert into receipt (Id, Code, ClientId, BankId,
        // HandmanId) values (1, 'X1', :ClientId, :BankId, :HandmanId)". The template supplies the
        // first colon and join(", :") supplies the rest.
        const QString sql = QStringLiteral("insert into %1 (%2, %3) values (%4, :%5)")
                                    .arg(table, key, references.join(", "), keyValues.join(", "),
                                         references.join(", :"));
        const QString error = run(sql, params);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const QList<QVariantList> stored =
                rows(QStringLiteral("select %1 from %2").arg(references.join(", "), table));
        // Exactly one row, and every reference column must read back as NULL rather than 0 or
        // empty text.
        QCOMPARE(stored.size(), 1);
        for (int i = 0; i < references.size(); ++i)
            QVERIFY2(stored.first().value(i).isNull(), qPrintable(references.at(i)));
    }

    // receiptdl lines are read "order by dlId" in the order they were written.
    void generatedKeysIncrease_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("noteColumn");
        QTest::newRow("plan lines")
                << QStringList{"insert into planfrm (Id, Code) values (1, 'PL07010001')",
                               "insert into Ware (Id, Name) values (1, 'w')"}
                << "planfrmdl"
                << "dlId"
                << "insert into planfrmdl (MastId, WareId, Qty, dlNote) values (1, 1, 2, :Note)"
                << "dlNote";
        QTest::newRow("receipt lines")
                << QStringList{"insert into receipt (Id, Code) values (1, 'FK07010001')"}
                << "receiptdl"
                << "dlId"
                << "insert into receiptdl (MastId, dlPayFund, dlNote) values (1, 10, :Note)"
                << "dlNote";
        QTest::newRow("tools menu links")
                << QStringList{} << "link"
                << "Id"
                << "insert into link (GroupId, Title, lpFile, lpParameters, Note) "
                   "values (0, 't', 'IEXPLORE.EXE', 'http://a', :Note)"
                << "Note";
    }
    void generatedKeysIncrease()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, insert);
        QFETCH(QString, noteColumn);
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        for (const QString &sql : setup)
            RUN(sql);

        // Binds the note as :Note and returns the error text, which is empty on success.
        auto add = [&](const char *note) {
            return run(insert, {{"Note", QString::fromLatin1(note)}});
        };
        // Sorted by the key, so the order of the notes shows the order of the keys. For plan lines
        // this is "select dlId, dlNote from planfrmdl order by dlId".
        const QString select =
                QStringLiteral("select %1, %2 from %3 order by %1").arg(key, noteColumn, table);
        for (const char *note : {"a", "b", "c"})
            QCOMPARE(add(note), QString());
        QList<QVariantList> stored = rows(select);
        QCOMPARE(stored.size(), 3);
        QStringList order;
        for (const QVariantList &row : stored) {
            // The inserts leave the key out, so the database must have filled it in.
            QVERIFY(!row.value(0).isNull());
            order << row.value(1).toString();
        }
        QCOMPARE(order, (QStringList{"a", "b", "c"}));

        // A deleted last row leaves its value unused: the next row still sorts last.
        const qlonglong last = stored.last().value(0).toLongLong();
        // The second arg is separate so that the number fills %3 after the table and key have
        // filled %1 and %2.
        RUN(QStringLiteral("delete from %1 where %2=%3").arg(table, key).arg(last));
        QCOMPARE(add("d"), QString());
        stored = rows(select);
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.last().value(1).toString(), QStringLiteral("d"));
        // The new key is above the deleted one, so a freed value is not handed out again.
        QVERIFY(stored.last().value(0).toLongLong() > last);
    }

    // The program assigns these keys itself; an insert that forgets one must fail on
    // SQLite as it does on PostgreSQL instead of getting a made-up value.
    void assignedKeysAreNeverGenerated_data()
    {
        QTest::addColumn<QString>("withoutKey");
        QTest::addColumn<QString>("withKey");
        QTest::newRow("delivery note") << "insert into sale (Code) values ('CG07010001')"
                                       << "insert into sale (Id, Code) values (1, 'CG07010001')";
        QTest::newRow("goods") << "insert into Ware (Name) values ('w')"
                               << "insert into Ware (Id, Name) values (1, 'w')";
        QTest::newRow("goods class") << "insert into wareclass (Name) values ('c')"
                                     << "insert into wareclass (Code, Name) values ('01', 'c')";
        QTest::newRow("operator") << "insert into operator (Name) values ('n')"
                                  << "insert into operator (LoginId, Name) values ('li', 'n')";
        QTest::newRow("report template")
                << "insert into report (GrpId, Title) values (1, 't')"
                << "insert into report (Id, GrpId, Title) values (100, 1, 't')";
        QTest::newRow("setting") << "insert into keyvalue (Vint) values (3)"
                                 << "insert into keyvalue (KeyId, Vint) values (99, 3)";
        QTest::newRow("option list") << "insert into options (List) values ('x')"
                                     << "insert into options (Key, List) values (99, 'x')";
        QTest::newRow("grid layout") << "insert into syscols (F06) values ('x')"
                                     << "insert into syscols (F02, F06) values (7, 'x')";
        QTest::newRow("company profile") << "insert into Company (CompanyName) values ('x')"
                                         << "insert into Company (Id, CompanyName) values (0, 'x')";
    }
    void assignedKeysAreNeverGenerated()
    {
        QFETCH(QString, withoutKey);
        QFETCH(QString, withKey);
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        // Leaving the key out must fail rather than have the database supply a value.
        QVERIFY(refused(withoutKey));
        // The same row with its key given is accepted.
        RUN(withKey);
        // and the same key a second time collides, as two simultaneous saves would
        QVERIFY(refused(withKey));
    }

    // Two saves that drew the same number cannot both commit. Numbers are unique per
    // table only: orders and quotations share the prefix "CD".
    void duplicateDocumentNumberFails_data()
    {
        // Every table gets the same code "CD07010001", even when its own documents use another
        // prefix. The check is about equal values within one table, not about prefixes.
        QTest::addColumn<QString>("table");
        for (const char *t :
             {"sale", "orderfrm", "quotationfrm", "planfrm", "receipt", "shouldin", "outlay"})
            QTest::newRow(t) << QString::fromLatin1(t);
    }
    void duplicateDocumentNumberFails()
    {
        QFETCH(QString, table);
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        const QString insert =
                QStringLiteral("insert into %1 (Id, Code) values (:Id, :Code)").arg(table);
        // Id 1 takes the number, Id 2 repeats it and is refused, and Id 3 with the next number is
        // accepted.
        QCOMPARE(run(insert, {{"Id", 1}, {"Code", "CD07010001"}}), QString());
        QVERIFY(refused(insert, {{"Id", 2}, {"Code", "CD07010001"}}));
        QCOMPARE(run(insert, {{"Id", 3}, {"Code", "CD07010002"}}), QString());
        // the other table with the same prefix keeps its own numbers
        const QString other = table == "orderfrm" ? "quotationfrm" : "orderfrm";
        QCOMPARE(run(QStringLiteral("insert into %1 (Id, Code) values (1, 'CD07010001')")
                             .arg(other)),
                 QString());
        // Two rows remain, Ids 1 and 3. The refused insert left nothing.
        QCOMPARE(count("select count(*) from " + table), 2);
    }

    // Widths count characters on both engines, and a longer text is refused on both.
    void textWidthCountsCharacters_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("accepted");
        // Both six-character texts pass and seven digits fail, so the limit lies at six
        // characters. Six Chinese characters take more than six bytes in UTF-8, so passing them
        // shows that characters are counted, not bytes.
        QTest::newRow("six digits") << "100080" << true;
        QTest::newRow("six Chinese characters") << "北京市海淀区" << true;
        QTest::newRow("seven digits") << "1000800" << false;
    }
    void textWidthCountsCharacters()
    {
        QFETCH(QString, zip);
        QFETCH(bool, accepted);
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        const QString error =
                run("insert into Client (Id, Name, Zip) values (1, 'c', :Zip)", {{"Zip", zip}});
        // The error text must be empty exactly when the row expects acceptance.
        QVERIFY2(error.isEmpty() == accepted, qPrintable(error));
    }

    // Dates compare with the date literals that report criteria write, stamps keep their
    // time, money keeps four decimals and flags read back as flags.
    void valuesKeepTheirKind()
    {
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        const QString error = run("insert into sale (Id, Code, BizDate, BillTime, TotalFund) "
                                  "values (1, 'CG07010001', :BizDate, :BillTime, :TotalFund)",
                                  {{"BizDate", QDate(2007, 1, 31)},
                                   {"BillTime", QDateTime(QDate(2007, 1, 31), QTime(16, 5, 9))},
                                   {"TotalFund", 1234.5678}});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The date is matched against plain text literals, both alone and in a range, the way
        // report criteria write them.
        QCOMPARE(count("select count(*) from sale where BizDate='2007-01-31'"), 1);
        QCOMPARE(count("select count(*) from sale "
                       "where BizDate>='2007-01-01' and BizDate<='2007-01-31'"),
                 1);
        // A window of one second on either side of 16:05:09 matches only if the stored stamp kept
        // its seconds.
        QCOMPARE(count("select count(*) from sale where BillTime>'2007-01-31 16:05:08' "
                       "and BillTime<'2007-01-31 16:05:10'"),
                 1);
        // Compared exactly, so all four decimals of 1234.5678 must survive the round trip.
        QCOMPARE(rows("select TotalFund from sale").value(0).value(0).toDouble(), 1234.5678);

        QCOMPARE(run("insert into keyvalue (KeyId, Vbool) values (1, :Vbool)", {{"Vbool", true}}),
                 QString());
        // The flag must match a bound true and must not match a bound false.
        QCOMPARE(count("select count(*) from keyvalue where Vbool=:Vbool", {{"Vbool", true}}), 1);
        QCOMPARE(count("select count(*) from keyvalue where Vbool=:Vbool", {{"Vbool", false}}), 0);
    }

    // Data clearing deletes in this order; the references must allow it.
    void dataClearingOrderIsAllowed()
    {
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        // Every reference column is filled in, so every reference the deletes below might hit is
        // live. Sale and order type 1 come from the seeded rows.
        const QStringList fill = {
                "insert into wareclass (Code, Name) values ('01', 'c')",
                "insert into Ware (Id, ClassId, Name) values (1, '01', 'w')",
                "insert into Client (Id, Name) values (1, 'c')",
                "insert into employee (Id, Name) values (1, 'e')",
                "insert into warehouse (Id, Name) values (1, 'h')",
                "insert into unit (Id, Name, Rate) values (1, 'u', 1)",
                "insert into fn_bank (Id, Name) values (1, 'b')",
                "insert into shouldin_item (Id, Name) values (1, 'i')",
                "insert into outlay_item (Id, Name) values (1, 'o')",
                "insert into sale (Id, Code, ClientId, HouseId, TypeId, SalemanId) "
                "values (1, 'CG07010001', 1, 1, 1, 1)",
                "insert into saledl (dlId, MastId, WareId, UnitId) values (1, 1, 1, 1)",
                "insert into orderfrm (Id, Code, ClientId, TypeId, HouseId, SalemanId) "
                "values (1, 'CD07010001', 1, 1, 1, 1)",
                "insert into orderfrmdl (dlId, MastId, WareId, UnitId) values (1, 1, 1, 1)",
                "insert into quotationfrm (Id, Code, ClientId, HouseId, SalemanId) "
                "values (1, 'CD07010001', 1, 1, 1)",
                "insert into quotationfrmdl (dlId, MastId, WareId, UnitId) values (1, 1, 1, 1)",
                "insert into planfrm (Id, Code, HouseId) values (1, 'PL07010001', 1)",
                "insert into planfrmdl (MastId, WareId) values (1, 1)",
                "insert into receipt (Id, Code, ClientId, BankId, HandmanId) "
                "values (1, 'FK07010001', 1, 1, 1)",
                "insert into receiptdl (MastId, SaleId, SaleCode) values (1, 1, 'CG07010001')",
                "insert into shouldin (Id, Code, ClientId, ItemId, HandmanId) "
                "values (1, 'YF07010001', 1, 1, 1)",
                "insert into outlay (Id, Code, ItemId, BankId, HandmanId, ClientId, HouseId, "
                "SalemanId) values (1, 'FY07010001', 1, 1, 1, 1, 1, 1)",
        };
        for (const QString &sql : fill)
            RUN(sql);
        // Each line or document table comes before the rows it refers to, and outlay comes before
        // its item, account and employee. The lower-case "client" and "ware" also use the other
        // spelling of those names.
        for (const char *t :
             {"outlay", "receiptdl", "receipt", "saledl", "sale", "orderfrmdl", "orderfrm",
              "quotationfrmdl", "quotationfrm", "planfrmdl", "planfrm", "shouldin", "outlay_item",
              "fn_bank", "employee", "client", "ware", "warehouse", "wareclass"})
            RUN(QStringLiteral("delete from ") + QString::fromLatin1(t));
        // Each RUN above already fails the test on a refused delete; the last count confirms that
        // the goods are gone.
        QCOMPARE(count("select count(*) from Ware"), 0);
    }

    // A failed creation leaves nothing behind, so that it can be run again.
    void createIsAllOrNothing()
    {
        // This database starts without the schema, as the exists check that follows confirms.
        TestDatabase db(false);
        PELMAR_REQUIRE_DB(db);
        QSqlDatabase connection = gDatabase->connection();
        QVERIFY(!Schema::exists(connection));

        // A table in the way of one created late in the run.
        RUN("create table link (x integer)");
        QString error;
        // Creation must fail, and the error must name the statement that hit the table in the way.
        QVERIFY(!Schema::create(connection, &error));
        QVERIFY2(error.contains("create table link", Qt::CaseInsensitive), qPrintable(error));
        QVERIFY(!Schema::exists(connection));
        // The only table left is the one this test made, so every table created earlier in the
        // failed run has been removed.
        for (const QString &t : connection.tables())
            QVERIFY2(t.compare("link", Qt::CaseInsensitive) == 0, qPrintable(t));

        RUN("drop table link");
        // With the obstacle dropped, the same creation succeeds, leaves the error text empty and
        // seeds both sale types.
        QVERIFY2(Schema::create(connection, &error), qPrintable(error));
        QVERIFY(error.isEmpty());
        QVERIFY(Schema::exists(connection));
        QCOMPARE(count("select count(*) from saletype"), 2);
    }
};

QTEST_MAIN(TestSchema)
#include "test_schema.moc"
