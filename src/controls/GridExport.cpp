#include "controls/GridExport.h"

#include "controls/qxDBGrids.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "platform/dataset/DataSet.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QProgressDialog>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <xlsxwriter.h>

namespace {

// Sets larger than this show a progress bar while they are exported.
constexpr int kProgressRows = 5000;

TqxDBGrid::FileOpener &fileOpener()
{
    static TqxDBGrid::FileOpener opener;
    return opener;
}

TqxDBGrid::SaveFileAsker &saveFileAsker()
{
    static TqxDBGrid::SaveFileAsker asker;
    return asker;
}

QString &lastExcelFile()
{
    static QString name;
    return name;
}

bool openFile(const QString &fileName)
{
    if (fileOpener())
        return fileOpener()(fileName);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

// Visits every record the data set shows, in its order, without moving its cursor (so the
// grid's current row and the window's scroll handlers stay as they are).
void walkRows(TDataSet *ds, QWidget *progressParent, const QString &progressText,
              const std::function<void(int position)> &visit)
{
    const int n = ds->rowCountInView();
    std::unique_ptr<QProgressDialog> progress;
    if (n >= kProgressRows) {
        progress = std::make_unique<QProgressDialog>(progressText, QString(), 0, n, progressParent);
        progress->setWindowTitle(QStringLiteral("导出"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(300);
        progress->setAutoClose(false);
    }
    for (int p = 0; p < n; ++p) {
        if (progress && (p & 1023) == 0)
            progress->setValue(p);
        visit(p);
    }
}

// The fields of the columns; none while the data set is closed.
QList<TField *> exportFields(const QList<GridExportColumn> &columns, TDataSet *ds)
{
    QList<TField *> fields;
    if (ds && ds->Active())
        for (const GridExportColumn &column : columns)
            fields << ds->FieldByName(column.fieldName);
    return fields;
}

// Literal text inside a spreadsheet format. The display format's own quotes are dropped (as
// the grid drops them when it shows a value); runs of characters other than signs, brackets
// and blanks are quoted, since letters and symbols may mean something there.
QString formatLiteral(const QString &text)
{
    QString out;
    QString quoted;
    auto flush = [&] {
        if (!quoted.isEmpty())
            out += u'"' + quoted + u'"';
        quoted.clear();
    };
    for (const QChar c : text) {
        if (c == u'"' || c == u'\'')
            continue;
        if (c == u'-' || c == u'+' || c == u'(' || c == u')' || c == u' ') {
            flush();
            out += c;
        } else {
            quoted += c;
        }
    }
    flush();
    return out;
}

// One section of a number display format. Read as the grid reads it: the digits are the
// span from the first to the last of "0#.,", a "," anywhere in it asks for thousands
// separators, and a "." without digits after it shows none.
QString excelNumberSection(const QString &section)
{
    qsizetype first = -1, last = -1;
    if (!NumberFormatDigitSpan(section, first, last))
        return formatLiteral(section);
    const QString digits = section.mid(first, last - first + 1);
    const qsizetype dot = digits.indexOf(u'.');
    QString whole = dot < 0 ? digits : digits.left(dot);
    QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    whole.remove(u',');
    fraction.remove(u',');
    if (digits.contains(u',')) {
        // The spreadsheet groups digits when its integer part has a separator among
        // placeholders: "#,##0".
        while (whole.size() < 4)
            whole.prepend(u'#');
        whole.insert(whole.size() - 3, u',');
    }
    QString out = formatLiteral(section.left(first)) + whole;
    if (!fraction.isEmpty())
        out += u'.' + fraction;
    return out + formatLiteral(section.mid(last + 1));
}

struct WorkbookCloser
{
    // workbook_close writes the file and frees the workbook: it is the only way to free one,
    // so a workbook given up half-way is written too (and its file removed afterwards).
    void operator()(lxw_workbook *book) const noexcept { workbook_close(book); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookCloser>;

Exception workbookError(const QString &fileName, lxw_error error)
{
    const QString name = QDir::toNativeSeparators(fileName);
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        return Exception(
                QStringLiteral("写入Excel文件\"%1\"时出错: 有单元格的文字超过了32767个字符.")
                        .arg(name));
    return Exception(
            QStringLiteral("写入Excel文件\"%1\"时出错(错误%2), 请检查磁盘空间和文件夹的写入权限.")
                    .arg(name)
                    .arg(int(error)));
}

enum class CellKind { Text, Number, Date };

struct SheetColumn
{
    TField *field = nullptr;
    CellKind kind = CellKind::Text;
    lxw_format *format = nullptr; // of the cells; null for the general format
    lxw_format *stampFormat = nullptr; // of dates with a time of day
};

// A date as the spreadsheet's day number, with the time of day where there is one. The
// spreadsheet has no dates before 1900: those go out as the text the grid shows.
lxw_error writeDate(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QDateTime &at,
                    const SheetColumn &column, lxw_format *text)
{
    const QDate date = at.date();
    const QTime time = at.time();
    if (date.year() < 1900) {
        const QByteArray value = column.field->AsString().toUtf8();
        return worksheet_write_string(sheet, row, col, value.constData(), text);
    }
    lxw_datetime when {};
    when.year = date.year();
    when.month = date.month();
    when.day = date.day();
    when.hour = time.hour();
    when.min = time.minute();
    when.sec = time.second() + time.msec() / 1000.0;
    return worksheet_write_datetime(sheet, row, col, &when,
                                    time.msecsSinceStartOfDay() == 0 ? column.format
                                                                     : column.stampFormat);
}

} // namespace

QString excelNumberFormat(const QString &displayFormat)
{
    if (displayFormat.isEmpty())
        return {};
    const QStringList sections = displayFormat.split(u';');
    // The grid shows negatives with the first section and a minus sign unless a second
    // section is given, and zero with the third when there is one; a spreadsheet shows
    // nothing for an empty section.
    const bool negative = sections.size() > 1 && !sections[1].isEmpty();
    const bool zero = sections.size() > 2 && !sections[2].isEmpty();
    QStringList out {excelNumberSection(sections[0])};
    if (negative)
        out << excelNumberSection(sections[1]);
    else if (zero)
        out << u'-' + out.first();
    if (zero)
        out << excelNumberSection(sections[2]);
    return out.join(u';');
}

QString excelDateFormat(const QString &displayFormat)
{
    QString out;
    QString literal;
    for (qsizetype i = 0; i < displayFormat.size(); ++i) {
        const QChar c = displayFormat[i];
        const QChar lower = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = displayFormat.indexOf(c, i + 1);
            literal += displayFormat.mid(i + 1, (end < 0 ? displayFormat.size() : end) - i - 1);
            i = end < 0 ? displayFormat.size() : end;
            continue;
        }
        QChar token;
        if (lower == u'y' || lower == u'm' || lower == u'd' || lower == u'h' || lower == u's')
            token = lower;
        else if (lower == u'n') // minutes
            token = u'm';
        else if (c == u'/') // the program's date separator
            token = u'-';
        else if (c == u'-' || c == u':' || c == u' ' || c == u'.')
            token = c;
        if (token.isNull()) {
            literal += c;
            continue;
        }
        if (!literal.isEmpty())
            out += u'"' + literal + u'"';
        literal.clear();
        out += token;
    }
    if (!literal.isEmpty())
        out += u'"' + literal + u'"';
    return out;
}

void writeGridHtml(const QString &fileName, const QList<GridExportColumn> &columns, TDataSet *ds,
                   QWidget *progressParent)
{
    // Written beside its final name and put in place when complete.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("无法写入文件\"%1\": %2")
                                .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    QByteArray out;
    auto line = [&out](const QString &text) { out += text.toUtf8() + "\r\n"; };
    const auto cell = [](const QString &text) {
        return QStringLiteral("<td nowrap>") + text.toHtmlEscaped() + QStringLiteral("&nbsp;</td>");
    };
    line(QStringLiteral("<html>"));
    line(QStringLiteral("<head>"));
    line(QStringLiteral("<meta charset=\"utf-8\">"));
    line(QStringLiteral("<title></title>"));
    line(QStringLiteral("</head>"));
    line(QStringLiteral("<body>"));
    line(QStringLiteral("<table>"));
    line(QStringLiteral("<tr>"));
    for (const GridExportColumn &column : columns)
        line(cell(column.title));
    line(QStringLiteral("</tr>"));
    const QList<TField *> fields = exportFields(columns, ds);
    if (ds && ds->Active()) {
        walkRows(ds, progressParent, QStringLiteral("正在导出到网页文件..."), [&](int position) {
            TDataSet::ActiveRowScope scope(ds, ds->viewRow(position));
            line(QStringLiteral("<tr>"));
            for (const TField *f : fields)
                line(cell(f->AsString()));
            line(QStringLiteral("</tr>"));
            if (out.size() > (1 << 20)) {
                file.write(out);
                out.clear();
            }
        });
    }
    line(QStringLiteral("</table>"));
    line(QStringLiteral("</body>"));
    line(QStringLiteral("</html>"));
    file.write(out);
    if (!file.commit())
        throw Exception(QStringLiteral("无法写入文件\"%1\": %2")
                                .arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

void writeGridXlsx(const QString &fileName, const QList<GridExportColumn> &columns, TDataSet *ds,
                   QWidget *progressParent)
{
    const QFileInfo target(fileName);
    // The workbook is written under a name of its own beside the final one and takes the
    // final name only when complete: an error half-way leaves no file behind, and an older
    // file of that name stays as it was.
    QTemporaryFile claim(
            target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.tmp")));
    claim.setAutoRemove(false);
    if (!claim.open())
        throw Exception(
                QStringLiteral("无法创建Excel文件\"%1\".").arg(QDir::toNativeSeparators(fileName)));
    const QString partName = claim.fileName();
    claim.close();
    // Declared before the workbook, so that it runs after the workbook's closer has written
    // the part file.
    auto removePart = qScopeGuard([&partName] { QFile::remove(partName); });

    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE; // rows go straight to disk, strings inline
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char *>(tmp.constData());
    const QByteArray path = QFile::encodeName(partName);
    WorkbookPtr book(workbook_new_opt(path.constData(), &options));
    if (!book)
        throw Exception(
                QStringLiteral("无法创建Excel文件\"%1\".").arg(QDir::toNativeSeparators(fileName)));
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), nullptr);
    lxw_format *text = workbook_add_format(book.get());
    format_set_num_format_index(text, 49); // the built-in text format "@": 007 keeps its zeros
    QHash<QString, lxw_format *> formats;
    auto numberFormat = [&](const QString &code) -> lxw_format * {
        if (code.isEmpty())
            return nullptr;
        auto it = formats.find(code);
        if (it == formats.end()) {
            lxw_format *format = workbook_add_format(book.get());
            format_set_num_format(format, code.toUtf8().constData());
            it = formats.insert(code, format);
        }
        return *it;
    };

    const QList<TField *> fields = exportFields(columns, ds);
    QList<SheetColumn> sheetColumns;
    for (int c = 0; c < columns.size(); ++c) {
        SheetColumn column;
        column.field = c < fields.size() ? fields[c]
                                         : (ds ? ds->FindField(columns[c].fieldName) : nullptr);
        const TField *f = column.field;
        column.format = text;
        switch (f ? f->DataType() : TFieldType::String) {
        case TFieldType::Integer:
        case TFieldType::Float:
        case TFieldType::Currency: {
            column.kind = CellKind::Number;
            QString code = excelNumberFormat(f->DisplayFormat());
            if (code.isEmpty() && f->currency())
                code = QStringLiteral("\"¥\"#,##0.00");
            // Integers in full: the general format turns long ones into 1.2E+11.
            if (code.isEmpty() && f->DataType() == TFieldType::Integer)
                code = QStringLiteral("0");
            column.format = numberFormat(code);
            break;
        }
        case TFieldType::DateTime:
            column.kind = CellKind::Date;
            if (!f->DisplayFormat().isEmpty()) {
                column.format = column.stampFormat
                        = numberFormat(excelDateFormat(f->DisplayFormat()));
            } else {
                // As the grid shows them: the time only where there is one.
                column.format = numberFormat(QStringLiteral("yyyy-mm-dd"));
                column.stampFormat = numberFormat(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
            }
            break;
        default:
            break;
        }
        sheetColumns << column;
        // Only the columns written get a format and width: the sheet's used range ends with
        // them. Widths follow the grid's (a character of the default font is about 7 px).
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             std::max(4.0, columns[c].width / 7.0), column.format);
        const lxw_error error = worksheet_write_string(sheet, 0, lxw_col_t(c),
                                                       columns[c].title.toUtf8().constData(), text);
        if (error != LXW_NO_ERROR)
            throw workbookError(fileName, error);
    }

    if (ds && ds->Active()) {
        walkRows(ds, progressParent, QStringLiteral("正在导出到Excel文档..."), [&](int position) {
            TDataSet::ActiveRowScope scope(ds, ds->viewRow(position));
            const auto row = lxw_row_t(position + 1);
            for (int c = 0; c < sheetColumns.size(); ++c) {
                const SheetColumn &column = sheetColumns[c];
                const TField *f = column.field;
                if (f->IsNull())
                    continue;
                lxw_error error = LXW_NO_ERROR;
                if (column.kind == CellKind::Number) {
                    const double value = f->DataType() == TFieldType::Integer
                            ? double(f->AsLargeInt())
                            : f->AsFloat();
                    error = worksheet_write_number(sheet, row, lxw_col_t(c), value, column.format);
                } else if (column.kind == CellKind::Date) {
                    error = writeDate(sheet, row, lxw_col_t(c), f->AsDateTime(), column, text);
                } else {
                    const QByteArray value = f->AsString().toUtf8();
                    if (value.isEmpty())
                        continue;
                    error = worksheet_write_string(sheet, row, lxw_col_t(c), value.constData(),
                                                   text);
                }
                if (error != LXW_NO_ERROR)
                    throw workbookError(fileName, error);
            }
        });
    }

    const lxw_error closed = workbook_close(book.release());
    if (closed != LXW_NO_ERROR)
        throw workbookError(fileName, closed);
    std::error_code failed;
    std::filesystem::rename(QFileInfo(partName).filesystemAbsoluteFilePath(),
                            target.filesystemAbsoluteFilePath(), failed);
    if (failed)
        throw Exception(QStringLiteral("无法写入文件\"%1\", 它可能正被其他程序打开.")
                                .arg(QDir::toNativeSeparators(fileName)));
    removePart.dismiss();
}

// ------------------------------------------------------------------------------------------
// The grid's export commands

namespace {

QList<GridExportColumn> shownColumns(const TqxDBGrid &grid)
{
    QList<GridExportColumn> columns;
    for (const TColumnEh *column : grid.Columns())
        if (column->Visible())
            columns << GridExportColumn {column->TitleCaption(), column->FieldName(),
                                         column->Width()};
    return columns;
}

} // namespace

TqxDBGrid::FileOpener TqxDBGrid::SetFileOpener(FileOpener opener)
{
    FileOpener previous = fileOpener();
    fileOpener() = std::move(opener);
    return previous;
}

TqxDBGrid::SaveFileAsker TqxDBGrid::SetSaveFileAsker(SaveFileAsker asker)
{
    SaveFileAsker previous = saveFileAsker();
    saveFileAsker() = std::move(asker);
    return previous;
}

QString TqxDBGrid::LastExcelFile()
{
    return lastExcelFile();
}

void TqxDBGrid::WriteHtml(const QString &fileName)
{
    writeGridHtml(fileName, shownColumns(*this), DataSet(), this);
}

void TqxDBGrid::WriteXlsx(const QString &fileName)
{
    writeGridXlsx(fileName, shownColumns(*this), DataSet(), this);
}

void TqxDBGrid::ExportToHtml()
{
    QString fileName;
    if (saveFileAsker()) {
        fileName = saveFileAsker()(this);
    } else {
        QFileDialog dlg(this);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setNameFilter(QStringLiteral("网页文件(*.htm *.html)"));
        dlg.setDefaultSuffix(QStringLiteral("html"));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            fileName = dlg.selectedFiles().first();
    }
    if (fileName.isEmpty())
        return;
    WriteHtml(fileName);
    if (AskOkCancel(QStringLiteral("\r\n导出成功,是否现在就打开?    ")) && !openFile(fileName))
        ShowInfo(QStringLiteral("没有找到可以打开网页文件的程序,文件已保存在:\r\n%1")
                         .arg(QDir::toNativeSeparators(fileName)));
}

void TqxDBGrid::ExportToExcel()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString base = objectName().isEmpty() ? QStringLiteral("grid") : objectName();
    // A name of its own, claimed atomically: two exports at the same moment (two windows, two
    // users of one machine) never write into each other's file.
    QTemporaryFile claim(QDir(dir).filePath(base + QStringLiteral("-XXXXXX.xlsx")));
    claim.setAutoRemove(false);
    if (!claim.open())
        throw Exception(QStringLiteral("无法在临时文件夹\"%1\"中创建Excel文件.")
                                .arg(QDir::toNativeSeparators(dir)));
    const QString fileName = claim.fileName();
    claim.close();
    // A failed export leaves neither the workbook nor the claimed name behind.
    auto dropClaim = qScopeGuard([&fileName] { QFile::remove(fileName); });
    WriteXlsx(fileName);
    dropClaim.dismiss();
    lastExcelFile() = fileName;
    if (!openFile(fileName))
        ShowInfo(QStringLiteral("Excel 没有正确安装!\r\n导出的文件已保存在:\r\n%1")
                         .arg(QDir::toNativeSeparators(fileName)));
}

void TqxDBGrid::SaveToExcelClick()
{
    gOperator->CheckRight(Right::DataExport);
    ExportToExcel();
}

void TqxDBGrid::SaveToHtmlClick()
{
    gOperator->CheckRight(Right::DataExport);
    ExportToHtml();
}
