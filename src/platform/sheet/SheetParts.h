#pragma once

// What the two readers share: the cells of a sheet as read, before they are a table, the
// messages, and the meaning of Excel's date numbers. Not part of the face (Workbook.h).

#include "platform/sheet/Workbook.h"

#include <QDateTime>
#include <QList>
#include <QtEndian>
#include <cstring>

namespace sheet {

// A rectangle of merged cells, 0-based and inclusive.
struct TMergeRange
{
    int firstRow = 0;
    int lastRow = 0;
    int firstColumn = 0;
    int lastColumn = 0;
};

// A row as it stands in the file: its 0-based index and its cells from column A on, an absent
// cell being an invalid QVariant. Rows that have no cells at all are not kept.
struct TRawRow
{
    int index = 0;
    QVariantList cells;
};

struct TRawSheet
{
    QList<TRawRow> rows; // in ascending order of index
    QList<TMergeRange> merges;
};

// Makes the table a user sees of the cells: skips the merged title rows above the header, names
// the columns and leaves out empty rows and the empty columns at the right.
TSheetTable buildTable(const QString &name, TRawSheet raw);

// Excel keeps dates as a count of days; `date1904` is the workbook's date system. A whole day
// gives a QDate, a day with a time a QDateTime, a time alone (`timeOnly` and less than a day) a
// QTime. A number no date can be made of stays a number.
QVariant dateFromSerial(double serial, bool date1904, bool timeOnly);
// The reverse, for the writer (1900 system).
double serialFromDate(const QDateTime &value);

// Whether a number format code (".xlsx" numFmt or ".xls" FORMAT) shows a date or time: a date
// or time letter outside quoted text, brackets and escaped characters. `timeOnly` tells a time of
// day without a date part.
bool isDateFormat(const QString &code, bool *timeOnly = nullptr);
// The same for Excel's built-in format ids that are no code in the file.
bool isBuiltinDateFormat(int id, bool *timeOnly = nullptr);

// The Chinese messages, each naming the file.
ESheetError damagedError(const QString &fileName);
ESheetError encryptedError(const QString &fileName);
ESheetError noWorkbookError(const QString &fileName);
ESheetError unknownSheetError(const QString &fileName, const QString &sheet);

// The readers of the two formats, chosen by TWorkbook::open from the file's first bytes.
std::unique_ptr<TWorkbook> openXlsx(const QString &fileName);
std::unique_ptr<TWorkbook> openXls(const QString &fileName);

// Little-endian numbers, as both binary containers store them.
template <typename T>
void appendLe(QByteArray &out, T value)
{
    const T le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), sizeof(T));
}
inline void appendLe(QByteArray &out, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendLe(out, bits);
}
template <typename T>
T readLe(const QByteArray &data, qsizetype at) // the caller has checked the bounds
{
    return qFromLittleEndian<T>(data.constData() + at);
}

} // namespace sheet
