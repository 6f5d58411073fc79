/*
 * Supplies two test helpers. Goods declares six fields and loads six rows from a ListReader whose
 * column names differ in case and which carries one extra column. It can then list the Id of every
 * visible row in cursor order. ReportedErrors installs an error reporter that collects each
 * exception's text and puts the previous reporter back when it is destroyed.
 */
#pragma once

#include "platform/core/Guard.h"
#include "ListReader.h"
#include "platform/dataset/DataSet.h"

#include <QList>
#include <QStringList>
#include <QVariant>

// A goods table of six rows that the tests filter, sort and search.
struct Goods
{
    // Declared before the fields, because member initializers run in declaration order. The fields
    // must be attached before LoadFrom opens the set.
    TDataSet ds;
    TIntegerField *Id = new TIntegerField(&ds, QStringLiteral("Id"));
    TStringField *Code = new TStringField(&ds, QStringLiteral("Code"));
    TWideStringField *Name = new TWideStringField(&ds, QStringLiteral("Name"));
    TFloatField *Qty = new TFloatField(&ds, QStringLiteral("Qty"));
    TDateTimeField *BizDate = new TDateTimeField(&ds, QStringLiteral("BizDate"));
    TBooleanField *Closed = new TBooleanField(&ds, QStringLiteral("Closed"));

    Goods()
    {
        ListReader r({"id", "CODE", "Name", "Qty", "BizDate", "Closed", "Extra"},
                     {TFieldType::Integer, TFieldType::String, TFieldType::WideString,
                      TFieldType::Float, TFieldType::DateTime, TFieldType::Boolean,
                      TFieldType::String},
                     {
                             {1, "A01", "钢板", 10.0, "2005-02-21", 0, "x"},
                             {2, "A02", "Steel pipe", 3.0, "2005-02-22 10:11:12", 1, "x"},
                             {3, "b03", "O'Neil 螺丝", 7.5, "2005-03-01", 0, "x"},
                             {4, "B04", "50% 折扣", QVariant(), QVariant(), QVariant(), "x"},
                             {5, "C05", "钢管_大", 5.0, "2006-01-01", 1, "x"},
                             {6, "c06", QVariant(), 6.0, "2004-12-31", 0, "x"},
                     });
        ds.LoadFrom(r);
    }

    QList<int> ids()
    {
        QList<int> out;
        // The cursor returns to this record only if it is still visible. Otherwise ids() leaves it
        // on the last row, where the loop stopped.
        const TBookmark b = ds.GetBookmark();
        ds.DisableControls();
        for (ds.First(); !ds.Eof(); ds.Next())
            out << Id->AsInteger();
        if (ds.BookmarkValid(b))
            ds.GotoBookmark(b);
        ds.EnableControls();
        return out;
    }
};

// What reaches the user through the error reporter while it lives.
struct ReportedErrors
{
    QStringList texts;
    ErrorReporter previous;

    ReportedErrors()
    {
        // The lambda holds this. Copying is deleted so that a copy cannot restore the previous
        // reporter a second time.
        previous = SetErrorReporter([this](QObject *, const std::exception &error) {
            texts << QString::fromUtf8(error.what());
        });
    }
    ~ReportedErrors() { SetErrorReporter(std::move(previous)); }
    ReportedErrors(const ReportedErrors &) = delete;
    ReportedErrors &operator=(const ReportedErrors &) = delete;
};
