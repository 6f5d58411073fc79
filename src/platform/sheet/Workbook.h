#pragma once

// Reading spreadsheet workbooks as firms keep them: Excel 97-2003 ".xls" and ".xlsx" as written by
// Excel, WPS Office and LibreOffice. A workbook is a list of sheets; a sheet is read as a table
// whose first row (after any title rows merged across the sheet) names the columns, every
// further row being one record, as a spreadsheet user would read it.
//
// Values come as they are meant, not as they are stored: text as QString, numbers as double,
// booleans as bool, dates and times (numbers with a date format) as QDate or QDateTime (a time
// of day alone, under a format without a date, as QTime), an empty cell as an invalid QVariant. Turning a value into the type a field wants (a code stored as a
// number, full-width digits, a leading blank) is the reader of the table's business, not this
// unit's.

#include "platform/core/Exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <memory>

// A file that is no workbook, is protected or damaged, or a sheet that cannot be read. The message
// is Chinese and names the file; nothing raised here is anything but this.
class ESheetError : public Exception
{
public:
    using Exception::Exception;
    // The user can act on it (choose another file, mend the template): no error report.
    bool expected() const noexcept override { return true; }
};

struct TSheetTable
{
    QString name;
    // Column titles in column order; an untitled column is "F1", "F2" ... by its position (1-based),
    // a title repeated gets its position appended ("单价" then "单价7"), so every name is unique.
    QStringList columns;
    // One list per record, each as long as `columns`; rows wholly empty are left out.
    QList<QVariantList> rows;
};

class TWorkbook
{
public:
    // Reads the workbook's structure (which sheets it has); the format is told by the content,
    // not by the file's extension. Raises ESheetError.
    static std::unique_ptr<TWorkbook> open(const QString &fileName);
    virtual ~TWorkbook() = default;

    QString fileName() const { return m_fileName; }
    // Visible worksheets in workbook order (chart sheets and hidden sheets left out).
    virtual QStringList sheetNames() const = 0;
    // Raises ESheetError for an unknown name or an unreadable sheet.
    virtual TSheetTable readSheet(const QString &name) const = 0;

protected:
    QString m_fileName;
};

// A small .xls (BIFF8) writer, for the example workbooks the build makes and for tests: one or
// more sheets of text, numbers and dates. Raises ESheetError when the file cannot be written.
struct TXlsSheet
{
    QString name;
    QList<QVariantList> rows; // the first row is usually the titles
};
void WriteXlsWorkbook(const QString &fileName, const QList<TXlsSheet> &sheets);
