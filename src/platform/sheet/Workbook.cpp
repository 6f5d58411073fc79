/*
 * Turns the rows a reader collected into the table a user sees, converts between Excel's day
 * counts and Qt dates, tells date number formats from other formats, and builds the error
 * messages. It also opens a workbook by passing the file to the reader its first bytes call for.
 * buildTable works only on the TRawSheet it is given: it finds the header row, names the columns
 * from it and keeps the later non-empty rows, padded to that width.
 */
#include "platform/sheet/Workbook.h"
#include "platform/sheet/SheetParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace sheet {

namespace {

// Shows the path with the platform's separators in messages.
QString shown(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

bool isEmptyValue(const QVariant &v)
{
    // Absent cells and empty strings count as empty; zero and false do not.
    return !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

bool rowIsEmpty(const QVariantList &cells)
{
    for (const QVariant &v : cells)
        if (!isEmptyValue(v))
            return false;
    return true;
}

int lastUsedColumn(const QVariantList &cells)
{
    for (int c = int(cells.size()) - 1; c >= 0; --c)
        if (!isEmptyValue(cells.at(c)))
            return c;
    return -1;
}

// A row whose only contents lie inside one range merged over several columns: the title a firm
// puts above its list ("澄川贸易 商品目录"), not the row of column titles.
bool isMergedTitle(const TRawRow &row, const QList<TMergeRange> &merges)
{
    // Ranges only one column wide are skipped. A row qualifies when it lies within a range's rows
    // and every non-empty cell lies within its columns. An all-empty row would also qualify, but
    // buildTable tests for emptiness first.
    for (const TMergeRange &m : merges) {
        if (row.index < m.firstRow || row.index > m.lastRow || m.lastColumn <= m.firstColumn)
            continue;
        bool inside = true;
        for (int c = 0; c < row.cells.size() && inside; ++c)
            if (!isEmptyValue(row.cells.at(c)) && (c < m.firstColumn || c > m.lastColumn))
                inside = false;
        if (inside)
            return true;
    }
    return false;
}

QString titleText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double: {
        // 15 significant digits show a title such as 2024 as "2024" and 0.1 as "0.1", with no
        // binary tail.
        return QString::number(v.toDouble(), 'g', 15);
    }
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
        return v.toString().trimmed();
    }
}

} // namespace

TSheetTable buildTable(const QString &name, TRawSheet raw)
{
    TSheetTable table;
    table.name = name;

    // The header is the first row that is neither empty nor a merged title. If there is none, the
    // table gets its name and nothing else.
    qsizetype header = 0;
    while (header < raw.rows.size()
           && (rowIsEmpty(raw.rows.at(header).cells)
               || isMergedTitle(raw.rows.at(header), raw.merges)))
        ++header;
    if (header == raw.rows.size())
        return table;

    const QVariantList titles = raw.rows.at(header).cells;
    // The width is the furthest non-empty column in the header or in any later row, so data under
    // a blank title still gets a column.
    int columns = lastUsedColumn(titles) + 1;
    for (qsizetype r = header + 1; r < raw.rows.size(); ++r)
        columns = std::max(columns, lastUsedColumn(raw.rows.at(r).cells) + 1);

    // The wizard offers these names in its lists and matches them with its captions without
    // regard to case, so they must differ in more than case.
    QSet<QString> used;
    for (int c = 0; c < columns; ++c) {
        const QString title = c < titles.size() ? titleText(titles.at(c)) : QString();
        const QString position = QString::number(c + 1);
        // An untitled column is named F plus its 1-based position. A name already used, without
        // regard to case, gets the position appended until it is new. Example: the titles Name,
        // name and a blank give Name, name2 and F3.
        QString column = title.isEmpty() ? QStringLiteral("F") + position : title;
        while (used.contains(column.toCaseFolded()))
            column += position;
        used.insert(column.toCaseFolded());
        table.columns.append(column);
    }

    table.rows.reserve(raw.rows.size() - header - 1);
    for (qsizetype r = header + 1; r < raw.rows.size(); ++r) {
        // raw is taken by value, so its cells can be moved out.
        QVariantList cells = std::move(raw.rows[r].cells);
        if (rowIsEmpty(cells))
            continue;
        // Short rows are padded with absent cells; anything cut off past the width can only be
        // empty.
        cells.resize(columns);
        for (QVariant &v : cells)
            if (v.isValid() && isEmptyValue(v))
                v = QVariant();
        table.rows.append(std::move(cells));
    }
    return table;
}

QVariant dateFromSerial(double serial, bool date1904, bool timeOnly)
{
    // The last day Excel can show is 9999-12-31.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return serial;
    // The fraction of a day becomes milliseconds, rounded: 0.5 gives 12:00. Rounding can reach a
    // full day, for example with 0.9999999999, and that carries into the next day at 00:00.
    qint64 days = qint64(std::floor(serial));
    qint64 ms = std::llround((serial - double(days)) * 86400000.0);
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
    if (timeOnly && days == 0)
        return time;

    QDate date;
    // In the 1900 system, serial 1 is 1900-01-01 and serial 61 is 1900-03-01. Serial 60, the day
    // Excel counts as 29 February, is shown as the 28th.
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60)
        date = QDate(1899, 12, 31).addDays(days);
    else if (days == 60) // Excel counts a 29 February 1900 that never was
        date = QDate(1900, 2, 28);
    else
        date = QDate(1899, 12, 30).addDays(days);
    if (ms == 0)
        return date;
    return QDateTime(date, time);
}

double serialFromDate(const QDateTime &value)
{
    // Counting from 1899-12-30 matches Excel from March 1900 on. Example: 1900-01-01 is 2 days
    // later and so becomes 1, which dateFromSerial maps back to the same date.
    qint64 days = QDate(1899, 12, 30).daysTo(value.date());
    if (days < 61)
        --days; // before March 1900 Excel's count is one behind, for its 29 February
    return double(days) + double(value.time().msecsSinceStartOfDay()) / 86400000.0;
}

bool isDateFormat(const QString &code, bool *timeOnly)
{
    bool dayOrYear = false;
    bool month = false; // or minutes: "m" is either, and either makes a date or time
    bool time = false;
    // Scans the code once. Quoted text and bracketed parts are jumped over, an escape or padding
    // character skips the character after it, and an unclosed quote or bracket ends the scan.
    // Example: "General" has no date letter, and "[h]:mm" is a time only, since it has no y or d.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code.at(i).toLower();
        if (ch == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (ch == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            // [h], [mm] and [ss] are elapsed times; [Red], [$-804] or [DBNum1] only dress a number.
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            for (const QChar letter : {u'h', u'm', u's'})
                if (!inner.isEmpty() && inner.count(letter) == inner.size())
                    time = true;
            i = end;
        } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
            ++i; // the next character is shown as it is, or is padding
        } else if (ch == u'y' || ch == u'd') {
            dayOrYear = true;
        } else if (ch == u'm') {
            month = true;
        } else if (ch == u'h' || ch == u's') {
            time = true;
        }
    }
    if (timeOnly)
        *timeOnly = time && !dayOrYear;
    return dayOrYear || month || time;
}

bool isBuiltinDateFormat(int id, bool *timeOnly)
{
    // 14-22 and 45-47 in every locale; 27-36 and 50-58 are the dates and times of the Chinese,
    // Japanese and Korean versions, which WPS and Excel there write without a format code.
    const bool time = (id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47)
            || id == 55 || id == 56;
    // The time ids all lie within the date ids, so timeOnly is set only for an id this returns
    // true for. Example: 14 is a date and 20 is a time.
    const bool date = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47)
            || (id >= 50 && id <= 58);
    if (timeOnly)
        *timeOnly = time;
    return date;
}

ESheetError damagedError(const QString &fileName)
{
    return ESheetError(QStringLiteral("文件%1已损坏或不是Excel工作簿.").arg(shown(fileName)));
}

ESheetError encryptedError(const QString &fileName)
{
    return ESheetError(
            QStringLiteral("文件%1已加密,无法读取.请在Excel或WPS中取消密码后另存,再导入.")
                    .arg(shown(fileName)));
}

ESheetError noWorkbookError(const QString &fileName)
{
    return ESheetError(
            QStringLiteral("文件%1不是Excel工作簿.请在Excel或WPS中把它另存为.xlsx或.xls格式后再导入.")
                    .arg(shown(fileName)));
}

ESheetError unknownSheetError(const QString &fileName, const QString &sheet)
{
    return ESheetError(
            QStringLiteral("文件%1中没有名为\"%2\"的工作表.").arg(shown(fileName), sheet));
}

} // namespace sheet

std::unique_ptr<TWorkbook> TWorkbook::open(const QString &fileName)
{
    // A missing path or a directory gets its own message before the file is opened.
    if (!QFileInfo(fileName).isFile())
        throw ESheetError(QStringLiteral("文件%1不存在.").arg(QDir::toNativeSeparators(fileName)));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ESheetError(QStringLiteral("无法打开文件%1,请检查是否有权限读取它,或它正被其他程序独占.")
                                  .arg(QDir::toNativeSeparators(fileName)));
    // Only the first 8 bytes decide. A zip local header, or the end record of an empty zip, goes
    // to the .xlsx reader and the compound document signature to the .xls reader; anything else,
    // including a file shorter than 8 bytes, raises noWorkbookError.
    const QByteArray head = file.read(8);
    file.close();
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return sheet::openXlsx(fileName);
    if (head == QByteArray::fromHex("d0cf11e0a1b11ae1"))
        return sheet::openXls(fileName);
    throw sheet::noWorkbookError(fileName);
}
