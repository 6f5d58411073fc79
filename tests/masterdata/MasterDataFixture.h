#pragma once

// What the editor and list tests share: a fresh database with the global sets open, "sa"
// logged in, fixed goods captions, and helpers to work the dialogs.

#include "TestSupport.h"
#include "data/Database.h"
#include "data/Operators.h"
#include "data/RecordSet.h"
#include "masterdata/Objs.h"
#include "masterdata/Uis.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

class MasterDataFixture
{
public:
    // Returns false (after the skip or failure) when the database is not there.
    bool setUp()
    {
        db = std::make_unique<TestDatabase>();
        if (TestUsesPostgres() && qEnvironmentVariableIsEmpty("PELMAR_TEST_PG"))
            return false;
        if (!db->ok())
            return false;
        gOperator->Clear();
        gOperator->LoginId = QStringLiteral("sa");
        gWareLabels.Name = QStringLiteral("品名");
        gWareLabels.PartNo = QStringLiteral("型号");
        gWareLabels.Brand = QStringLiteral("品牌");
        gWareLabels.Package = QStringLiteral("包装");
        gWareLabels.Barcode = QStringLiteral("条码");
        gWareLabels.Unit = QStringLiteral("单位");
        return true;
    }

    // Opens the global sets on what the test has put in the database.
    void openSets()
    {
        CreateGlobalMasterDataSets();
        GetWareClassSet()->Load();
        GetBankSet()->Open();
        CreateFactory();
    }

    void tearDown()
    {
        gQuerySet->DataSet()->Close();
        gOperator->Clear();
        db.reset();
    }

    static void exec(const QString &sql) { gDatabase->Execute(sql); }
    static QVariant scalar(const QString &sql) { return gDatabase->Scalar(sql); }

    // Makes the database refuse every insert or update of a table, and lets it go again.
    static void refuseWrites(const QString &table, const QString &when)
    {
        if (TestUsesPostgres()) {
            exec(QStringLiteral("create or replace function refuse_write() returns trigger as "
                                "$$ begin raise exception 'refused'; end $$ language plpgsql"));
            exec(QStringLiteral("create trigger refuse_%1 before %2 on %1 for each row "
                                "execute procedure refuse_write()")
                         .arg(table, when));
        } else {
            exec(QStringLiteral("create trigger refuse_%1 before %2 on %1 "
                                "begin select raise(abort, 'refused'); end")
                         .arg(table, when));
        }
    }
    static void allowWrites(const QString &table)
    {
        if (TestUsesPostgres())
            exec(QStringLiteral("drop trigger refuse_%1 on %1").arg(table));
        else
            exec(QStringLiteral("drop trigger refuse_%1").arg(table));
    }

    std::unique_ptr<TestDatabase> db;
};

template<class T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no child %s in %s", name, qPrintable(w->objectName()));
    return c;
}

inline QString text(QWidget *w, const char *name)
{
    return child<QLineEdit>(w, name)->text();
}

inline void setText(QWidget *w, const char *name, const QString &value)
{
    child<QLineEdit>(w, name)->setText(value);
}

inline void pressOk(QWidget *w)
{
    child<QPushButton>(w, "OkBtn1")->click();
}

inline void pressCancel(QWidget *w)
{
    child<QPushButton>(w, "CancelBtn1")->click();
}

#define MASTERDATA_SETUP(fixture)                                                                  \
    do {                                                                                           \
        if (!(fixture).setUp())                                                                    \
            PELMAR_REQUIRE_DB(*(fixture).db);                                                      \
    } while (false)
