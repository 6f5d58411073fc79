/*
 * Builds a fixed sample firm in a fresh test database and opens the global master data on it for
 * the report tests. setUp creates the TestDatabase, fills it by running SQL through exec, then
 * creates the global master sets, loads the ware class set and builds display formats. Tests then
 * read report data sets through values and locate. tearDown closes the shared query set's data set
 * before the database is released. REPORT_SETUP wraps setUp so that a false result is handed to
 * PELMAR_REQUIRE_DB.
 */
#pragma once

// A small firm for the report tests, written with plain SQL: three goods in a class tree, two
// packaging units (a bottle and a box of 12), two customers, departments and salesmen, a few
// delivery notes (one of them a return, one without lines), receipts, orders, quotations and
// plans. The global master sets are opened on it, as at start-up.

#include "TestSupport.h"
#include "data/Database.h"
#include "data/qxProj.h"
#include "masterdata/Objs.h"
#include "masterdata/SharedSettings.h"
#include "reports/Bizlay.h"

#include <QtTest>
#include <algorithm>
#include <memory>

class ReportFixture
{
public:
    // False (after the skip or failure) when the database is not there.
    bool setUp()
    {
        // The database is created before either early return, because REPORT_SETUP dereferences db
        // whenever setUp gives false.
        db = std::make_unique<TestDatabase>();
        // On Postgres with PELMAR_TEST_PG empty, this returns false without asking the database
        // whether it is ok.
        if (TestUsesPostgres() && qEnvironmentVariableIsEmpty("PELMAR_TEST_PG"))
            return false;
        if (!db->ok())
            return false;
        // Rows go in before the master sets are created and the class set is loaded, so Load reads
        // the four class rows written here.
        writeFirm();
        CreateGlobalMasterDataSets();
        GetWareClassSet()->Load();
        BuildDisplayFormats();
        return true;
    }

    void tearDown()
    {
        // The shared query set is closed while db still exists; resetting db first would release
        // the database under an open data set.
        gQuerySet->DataSet()->Close();
        db.reset();
    }

    // Runs through the global gDatabase, not through the member db.
    static void exec(const QString &sql) { gDatabase->Execute(sql); }

    // The texts of a field over every row shown, sorted and joined with ",".
    static QString values(TDataSet *ds, const QString &field)
    {
        QStringList out;
        // A closed set gives "<closed>" rather than an empty string, so a test can tell it apart
        // from an open set with no rows.
        if (!ds->Active())
            return QStringLiteral("<closed>");
        TField *f = ds->FieldByName(field);
        // Walks every row from First, so the cursor is left at Eof afterwards.
        for (ds->First(); !ds->Eof(); ds->Next())
            out << f->AsString();
        // Sorting makes the result independent of row order, and duplicates collapse: rows S3, S1,
        // S1 give "S1,S3".
        std::sort(out.begin(), out.end());
        out.removeDuplicates();
        return out.join(QLatin1Char(','));
    }

    // Makes the row with the code current; false when there is none.
    static bool locate(TDataSet *ds, const QString &field, const QVariant &value)
    {
        // Gives Locate's result unchanged.
        return ds->Locate(field, value);
    }

    // Public so REPORT_SETUP can pass it to PELMAR_REQUIRE_DB.
    std::unique_ptr<TestDatabase> db;

private:
    static void writeFirm()
    {
        // The class tree nests by code prefix: '0105' sits under '01', and '010503' under '0105'.
        exec("insert into wareclass(Code, Name) values ('01', '机电')");
        exec("insert into wareclass(Code, Name) values ('0105', '电机')");
        exec("insert into wareclass(Code, Name) values ('010503', '小电机')");
        exec("insert into wareclass(Code, Name) values ('02', '五金')");
        // Ware.ClassId holds a class code, not a numeric id: ware 1 is in '0105', ware 2 in
        // '010503', ware 3 in '02'.
        exec("insert into Ware(Id, ClassId, Code, Name, LookId) "
             "values (1, '0105', 'A-01', '马达', 'MD')");
        exec("insert into Ware(Id, ClassId, Code, Name, LookId) "
             "values (2, '010503', 'B-02', '50%折扣件', 'ZK')");
        // The doubled quote stores the name as O'Neil螺丝; ware 2's name carries a literal '%'.
        exec("insert into Ware(Id, ClassId, Code, Name, LookId) "
             "values (3, '02', 'C-03', 'O''Neil螺丝', 'LS')");
        exec("insert into unit(Id, Name, Rate) values (1, '瓶', 1)");
        // The box has Rate 12 against the bottle's 1.
        exec("insert into unit(Id, Name, Rate) values (2, '箱', 12)");
        exec("insert into Client(Id, Name) values (1, '华强公司')");
        exec("insert into Client(Id, Name) values (2, '远大商行')");
        exec("insert into warehouse(Id, Name) values (1, '一部')");
        exec("insert into warehouse(Id, Name) values (2, '二部')");
        exec("insert into employee(Id, Name) values (1, '张三')");
        exec("insert into employee(Id, Name) values (2, '李四')");
        exec("insert into orderfrmtype(Id, Name) values (2, '加急')");
        exec("insert into fn_bank(Id, Name) values (1, '现金')");

        // Delivery notes: S2 is a return (type 2, sign -1); S4 has no lines.
        sale(1, "S1", "2024-01-10", 1, 1, 1, 1, 300);
        // Arguments after the ids are unit, qty, price, fund and inner price; fund is passed in,
        // not computed: 10×20=200 plus 1×100=100 gives S1's total of 300.
        saleLine(1, 1, 1, 1, 10, 20, 200, 15);
        saleLine(2, 1, 2, 2, 1, 100, 100, 80);
        // S5 is written before S2, so Id order and insertion order differ from date order.
        sale(5, "S5", "2024-01-25", 1, 1, 1, 1, 240);
        saleLine(3, 5, 1, 2, 1, 240, 240, 180);
        sale(2, "S2", "2024-02-05", 2, 2, 2, 2, 50);
        saleLine(4, 2, 1, 1, 2, 25, 50, 15);
        sale(3, "S3", "2024-03-01", 1, 1, 1, 1, 120);
        saleLine(5, 3, 3, 1, 4, 30, 120, 20);
        sale(4, "S4", "2024-03-02", 1, 1, 1, 1, 0);

        // Receipts, all dated after March: S1 is paid 100 with 5 discount and refunded 10; S3
        // is paid in full.
        receipt(1, "R1", "2024-04-01", 1, 1, 100, 5);
        // The detail row ties receipt 1 (MastId) to sale 1 (SaleId) and repeats its code.
        exec("insert into receiptdl(MastId, SaleId, SaleCode, dlPayFund, dlDisFund) "
             "values (1, 1, 'S1', 100, 5)");
        receipt(2, "R2", "2024-05-01", 1, 1, 120, 0);
        exec("insert into receiptdl(MastId, SaleId, SaleCode, dlPayFund, dlDisFund) "
             "values (2, 3, 'S3', 120, 0)");
        // R3 carries Sign -1 for the refund of 10 against S1.
        receipt(3, "R3", "2024-05-02", 1, -1, 10, 0);
        exec("insert into receiptdl(MastId, SaleId, SaleCode, dlPayFund, dlDisFund) "
             "values (3, 1, 'S1', 10, 0)");

        // Orders.
        order(1, "O1", "2024-01-05", 1, 1, 1, 1, "PO-7", "2024-02-01");
        // The line fund is computed inside orderLine: 30×20×0.9 gives 540.
        orderLine(1, 1, 1, 1, 30, 20, 0.9);
        orderLine(2, 1, 2, 2, 1, 100, 1);
        // The quote in PO'8 is doubled by order before it reaches the SQL.
        order(2, "O2", "2024-01-20", 1, 1, 1, 1, "PO'8", "2024-03-01");
        orderLine(3, 2, 1, 2, 2, 200, 1);
        order(3, "O3", "2024-02-01", 2, 2, 2, 2, "X-9", "2024-02-15");
        orderLine(4, 3, 3, 1, 5, 30, 1);
        orderLine(5, 3, 1, 1, 3, 25, 1);

        // Quotations.
        exec("insert into quotationfrm(Id, Code, BizDate, ClientId, HouseId, SalemanId, OldCode, "
             "Note, TotalFund) values (1, 'Q1', '2024-01-03', 1, 1, 1, 'QB-1', '加急 50%', 200)");
        exec("insert into quotationfrmdl(dlId, MastId, WareId, UnitId, Qty, Price, Fund) "
             "values (1, 1, 1, 1, 5, 20, 100)");
        exec("insert into quotationfrmdl(dlId, MastId, WareId, UnitId, Qty, Price, Fund) "
             "values (2, 1, 2, 2, 1, 100, 100)");
        exec("insert into quotationfrm(Id, Code, BizDate, ClientId, HouseId, SalemanId, OldCode, "
             "Note, TotalFund) values (2, 'Q2', '2024-02-03', 2, 2, 2, 'QB-2', '普通', 60)");
        exec("insert into quotationfrmdl(dlId, MastId, WareId, UnitId, Qty, Price, Fund) "
             "values (3, 2, 3, 1, 2, 30, 60)");

        // Plans.
        exec("insert into planfrm(Id, Code, BizDate, HouseId, BatchNo) "
             "values (1, 'P1', '2024-01-01', 1, 'B-1')");
        exec("insert into planfrmdl(MastId, WareId, Qty) values (1, 1, 100)");
        // The doubled quote stores the batch number as B'2.
        exec("insert into planfrm(Id, Code, BizDate, HouseId, BatchNo) "
             "values (2, 'P2', '2024-02-01', 2, 'B''2')");
        exec("insert into planfrmdl(MastId, WareId, Qty) values (2, 3, 50)");
    }

    static void sale(int id, const char *code, const char *date, int client, int house,
                     int saleman, int type, double total)
    {
        // The two-argument arg fills %2 and %3, and %2 appears twice, so the note for S1 reads
        // 备注S1.
        exec(QStringLiteral("insert into sale(Id, Code, BizDate, ClientId, HouseId, SalemanId, "
                            "TypeId, TotalFund, Note) values (%1, '%2', '%3', %4, %5, %6, %7, "
                            "%8, '备注%2')")
                     .arg(id)
                     .arg(QLatin1String(code), QLatin1String(date))
                     .arg(client)
                     .arg(house)
                     .arg(saleman)
                     .arg(type)
                     .arg(total));
    }

    static void saleLine(int dlId, int mast, int ware, int unit, double qty, double price,
                         double fund, double inner)
    {
        // Discount is always written as 1 and CostPrice as 0, whatever the caller passes.
        exec(QStringLiteral("insert into saledl(dlId, MastId, WareId, UnitId, Qty, Price, "
                            "Discount, Fund, InnerPrice, CostPrice) "
                            "values (%1, %2, %3, %4, %5, %6, 1, %7, %8, 0)")
                     .arg(dlId)
                     .arg(mast)
                     .arg(ware)
                     .arg(unit)
                     .arg(qty)
                     .arg(price)
                     .arg(fund)
                     .arg(inner));
    }

    static void receipt(int id, const char *code, const char *date, int client, int sign,
                        double pay, double dis)
    {
        // Prefund and OtherFund are written as 0, and BankId is 1, the only fn_bank row.
        exec(QStringLiteral("insert into receipt(Id, Code, BizDate, ClientId, Sign, PayFund, "
                            "DisFund, Prefund, OtherFund, BankId) "
                            "values (%1, '%2', '%3', %4, %5, %6, %7, 0, 0, 1)")
                     .arg(id)
                     .arg(QLatin1String(code), QLatin1String(date))
                     .arg(client)
                     .arg(sign)
                     .arg(pay)
                     .arg(dis));
    }

    static void order(int id, const char *code, const char *date, int client, int house,
                      int saleman, int type, const char *oldCode, const char *timeLimit)
    {
        // TotalFund is stored as 0 for every order, whatever its lines add up to.
        exec(QStringLiteral("insert into orderfrm(Id, Code, BizDate, ClientId, HouseId, "
                            "SalemanId, TypeId, OldCode, TimeLimit, TotalFund) "
                            "values (%1, '%2', '%3', %4, %5, %6, %7, '%8', '%9', 0)")
                     .arg(id)
                     .arg(QLatin1String(code), QLatin1String(date))
                     .arg(client)
                     .arg(house)
                     .arg(saleman)
                     .arg(type)
                     .arg(QString::fromUtf8(oldCode).replace("'", "''"),
                          QLatin1String(timeLimit)));
    }

    static void orderLine(int dlId, int mast, int ware, int unit, double qty, double price,
                          double discount)
    {
        // Fund is qty × price × discount, so O1's second line stores 1×100×1=100.
        exec(QStringLiteral("insert into orderfrmdl(dlId, MastId, WareId, UnitId, Qty, Price, "
                            "Discount, Fund) values (%1, %2, %3, %4, %5, %6, %7, %8)")
                     .arg(dlId)
                     .arg(mast)
                     .arg(ware)
                     .arg(unit)
                     .arg(qty)
                     .arg(price)
                     .arg(discount)
                     .arg(qty * price * discount));
    }
};

// The do/while(false) makes the macro one statement, so it stays correct inside an unbraced
// if/else.
#define REPORT_SETUP(fixture)                                                                      \
    do {                                                                                           \
        if (!(fixture).setUp())                                                                    \
            PELMAR_REQUIRE_DB(*(fixture).db);                                                      \
    } while (false)
