#pragma once

// How the receivables windows print a ledger: its variables, the layout a print group gets
// when it has no template of its own, and the statements written to files in one go.

#include "platform/report/ReportModel.h"

#include <QDate>
#include <QString>

class TDataSet;
class TRep;

// "ClientName", "BeginDate" and "EndDate" (dates as yyyy-mm-dd), as a ledger's templates ask
// for them.
void SetLedgerVariables(TRep &rep, const QString &clientName, const QDate &begin, const QDate &end);

// A ledger laid out as a table under the firm's name and the title, with the customer and the
// period above it and the sums of the period's movements below (the running balance is not
// summed).
TReportTemplate LedgerLayout(TDataSet *ledger, const QString &title);

// The file of a customer's statement: the name with the characters a file system refuses
// (/ \ : * ? " < > | and control characters) as "_", then "_" + begin + "-" + end as yyyymmdd,
// ".pdf".
QString StatementFileName(const QString &clientName, const QDate &begin, const QDate &end);
