#pragma once

// The layout the print window offers for a print group that has no template of its own, so
// that every list and report prints from the first day: the visible fields of the data as a
// framed table with titles, sums and page numbers.

#include "platform/report/ReportModel.h"

#include <QList>
#include <QString>

class TDataSet;
class TField;

// The caption of the generated layout in the print window.
inline const QString StandardReportTitle = QStringLiteral("标准表格");

struct TStandardReportOptions
{
    QString title; // printed as the report's heading
    // The variable that names the firm, printed above the heading; empty: no such line.
    QString companyVariable = QStringLiteral("u_Company");
    // Documents hand their header first and their lines second; report windows hand their
    // result first and then the criteria it was asked with.
    bool headerFirst = false;
};

// The table is the first data set ("d0"), or with headerFirst and more than one set the
// second ("d1"). The fields of every other set are printed as "label: value" lines above the
// table. Fields that are hidden or hold binary data are left out.
TReportTemplate BuildStandardReport(const QList<TDataSet *> &dataSets,
                                    const TStandardReportOptions &options);

// Whether a print group is one of the documents' (delivery notes, receipts, other
// receivables, orders, plans, quotations, expenses), whose data sets come header first.
bool IsDocumentPrintGroup(int groupId);

// The fields a generated layout shows of a data set, in order.
QList<TField *> PrintableFields(const TDataSet *dataSet);
// Whether the generated layout sums the field: money and quantities, but not factors (unit
// prices, discounts, rates), whose sum means nothing.
bool IsSummedField(const TField *field);
// The engine's number format for a field's display format (",0.00" -> "#,##0.00").
QString ReportNumberFormat(const TField *field);
