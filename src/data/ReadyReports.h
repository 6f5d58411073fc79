#pragma once

// The report templates a new database starts with, so that a firm can print its documents on
// the first day: for every document print group a layout of a Chinese business form on A4 and,
// for the documents that usually go to a dot-matrix printer, on the 241 x 140 mm continuous
// form in three parts.
//
// The templates refer to the data sets the documents hand to the print window: the header as
// "d0" and, for documents with lines, the lines as "d1"; and to the company variables
// ([u_Company], [u_Operator] ...).

#include "platform/report/ReportModel.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace ReadyReports {

// Print groups of the documents.
enum Group {
    DeliveryNotes = 1,
    Receipts = 5,
    OtherReceivables = 6,
    Orders = 48,
    SalesPlans = 54,
    Quotations = 55,
    Expenses = 59,
};

struct Row
{
    int group = 0;
    QString title; // as the print window lists it
    TReportTemplate report;
};

// Every ready template in the order of their Ids: the first row is template 1.
QList<Row> all();

// Writes all() into the report table with Ids 1..n, on the open database and inside the
// transaction the caller holds. Returns the database's message and the statement when an
// insert fails, an empty text when every row went in.
QString insertInto(QSqlDatabase &db);

// A plain-text picture of a template: its page, then each band with a character sketch of
// where its items lie and a list of their texts. For looking at a layout without rendering.
QString outline(const TReportTemplate &report);

} // namespace ReadyReports
