#pragma once

// What the document set tests share: a fresh database with two of every master record the
// documents refer to, the global master sets open on them, and fixed rounding formats.

#include "TestSupport.h"
#include "data/Database.h"
#include "data/RecordSet.h"
#include "documents/Dblay.h"
#include "masterdata/Objs.h"
#include "masterdata/SharedSettings.h"

#include <QtTest>
#include <memory>

class DocumentsFixture
{
public:
    // False (after the skip or failure) when there is no database.
    bool setUp()
    {
        db = std::make_unique<TestDatabase>();
        if (TestUsesPostgres() && qEnvironmentVariableIsEmpty("PELMAR_TEST_PG"))
            return false;
        if (!db->ok())
            return false;
        for (int id : {1, 2}) {
            const QString n = QString::number(id);
            exec("insert into Client(Id, Name) values (" + n + ", '客户" + n + "')");
            exec("insert into warehouse(Id, Name) values (" + n + ", '部门" + n + "')");
            exec("insert into employee(Id, Name) values (" + n + ", '职员" + n + "')");
            exec("insert into fn_bank(Id, Name) values (" + n + ", '账户" + n + "')");
            exec("insert into shouldin_item(Id, Name) values (" + n + ", '应收" + n + "')");
            exec("insert into outlay_item(Id, Name) values (" + n + ", '费用" + n + "')");
        }
        exec("insert into unit(Id, Name, Rate) values (1, '个', 1)");
        exec("insert into unit(Id, Name, Rate) values (2, '箱', 12)");
        exec("insert into Ware(Id, Name, CostPrice, InnerPrice, ProfitRate, SalePrice1) "
             "values (1, '螺丝', 5.5, 6.5, 10, 8)");
        exec("insert into Ware(Id, Name, CostPrice, InnerPrice, ProfitRate, SalePrice1) "
             "values (2, '螺母', 1.25, 1.5, 3, 2)");
        CreateGlobalMasterDataSets();
        gQtyFormat = QStringLiteral("0.00");
        gPriceFormat = QStringLiteral("0.00");
        gMoneyFormat = QStringLiteral("0.00");
        return true;
    }

    void tearDown()
    {
        gQuerySet->DataSet()->Close();
        db.reset();
    }

    static void exec(const QString &sql, const TDBParameters &params = {})
    {
        gDatabase->Execute(sql, params);
    }
    static QVariant scalar(const QString &sql, const TDBParameters &params = {})
    {
        return gDatabase->Scalar(sql, params);
    }
    // The values of one column of a query, in the query's order, as text.
    static QStringList column(const QString &sql)
    {
        QStringList out;
        QSqlQuery q = gDatabase->OpenQuery(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    std::unique_ptr<TestDatabase> db;
};

#define DOCUMENTS_SETUP(fixture)                                                                   \
    do {                                                                                           \
        if (!(fixture).setUp())                                                                    \
            PELMAR_REQUIRE_DB(*(fixture).db);                                                      \
    } while (false)
