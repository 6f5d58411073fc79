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
};

// One data set: its rows as the table ("d0"). Two: the first is a document's header, whose
// fields are printed as "label: value" lines above the table of the second ("d1"). Fields
// that are hidden or hold binary data are left out.
TReportTemplate BuildStandardReport(const QList<TDataSet *> &dataSets,
                                    const TStandardReportOptions &options);

// The fields a generated layout shows of a data set, in order.
QList<TField *> PrintableFields(const TDataSet *dataSet);
// Whether the generated layout sums the field: money and quantities, unit prices excepted.
bool IsSummedField(const TField *field);
// The engine's number format for a field's display format (",0.00" -> "#,##0.00").
QString ReportNumberFormat(const TField *field);
