#pragma once

// The grid's exports: an HTML page and an .xlsx workbook of the records a data set shows, in
// its order, without moving its cursor. The grid (qxDBGrids.h) decides which columns go out
// and where the files are written; the writers here know nothing of grids.

#include <QList>
#include <QString>

class QWidget;
class TDataSet;

// One column of an export: its title, the field it shows and its width in the grid (pixels).
struct GridExportColumn
{
    QString title;
    QString fieldName;
    int width = 0;
};

// Writes the columns' titles and, when the data set is open, its records. A column whose
// field the data set lacks raises "字段'%s'不存在". Large sets show a progress bar over
// progressParent. Raises Exception when the file cannot be written or a value cannot be
// read; the file is then left as it was (not created, or an earlier file untouched).
void writeGridHtml(const QString &fileName, const QList<GridExportColumn> &columns,
                   TDataSet *dataSet, QWidget *progressParent);
// The workbook holds numbers as numbers (in the field's display format), dates and stamps
// as dates, everything else as text, and nothing for null values, so that sums, sorting
// and filters work in the spreadsheet.
void writeGridXlsx(const QString &fileName, const QList<GridExportColumn> &columns,
                   TDataSet *dataSet, QWidget *progressParent);

// The spreadsheet number format that shows a number as the field's display format does
// (",0.00" -> "#,##0.00"); empty for the spreadsheet's general format.
QString excelNumberFormat(const QString &displayFormat);
// The same for a date display format ("yyyy-mm-dd hh:nn" -> "yyyy-mm-dd hh:mm").
QString excelDateFormat(const QString &displayFormat);
