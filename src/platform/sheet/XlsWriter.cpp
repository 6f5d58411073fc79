#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetParts.h"
#include "platform/sheet/Workbook.h"

#include <QDir>
#include <QSaveFile>

// Excel 97-2003 (BIFF8) as the smallest workbook Excel, WPS, LibreOffice and FreeXL all open:
// the workbook globals (code page, window, fonts, formats, cell formats, the sheet list), then
// one substream per sheet with its cells. Text goes in LABEL records, which carry their own
// UTF-16 string, so no shared string table with its continuation rules is needed.

namespace sheet {

namespace {

enum : quint16 {
    RecBof = 0x0809,
    RecEof = 0x000A,
    RecCodepage = 0x0042,
    RecWindow1 = 0x003D,
    RecDatemode = 0x0022,
    RecFont = 0x0031,
    RecFormat = 0x041E,
    RecXf = 0x00E0,
    RecStyle = 0x0293,
    RecBoundsheet = 0x0085,
    RecDimensions = 0x0200,
    RecWindow2 = 0x023E,
    RecNumber = 0x0203,
    RecLabel = 0x0204,
    RecBoolerr = 0x0205,
};

// The cell formats written after the fifteen style formats Excel expects first.
enum : quint16 { XfGeneral = 15, XfDate = 16, XfDateTime = 17, XfTime = 18 };
enum : quint16 { FmtDate = 164, FmtDateTime = 165, FmtTime = 166 };

constexpr int MaxRecord = 8224;
constexpr int MaxRows = 65536;
constexpr int MaxColumns = 256;
// A LABEL record must hold its whole string.
constexpr int MaxLabelChars = (MaxRecord - 9) / 2;

void record(QByteArray &out, quint16 type, const QByteArray &data)
{
    appendLe<quint16>(out, type);
    appendLe<quint16>(out, quint16(data.size()));
    out.append(data);
}

void appendUtf16(QByteArray &out, const QString &text)
{
    out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// A string with a 16-bit length, always stored as UTF-16.
QByteArray longString(const QString &text)
{
    QByteArray d;
    appendLe<quint16>(d, quint16(text.size()));
    d.append('\x01');
    appendUtf16(d, text);
    return d;
}

// A string with an 8-bit length (sheet and font names).
QByteArray shortString(const QString &text)
{
    QByteArray d;
    d.append(char(quint8(text.size())));
    d.append('\x01');
    appendUtf16(d, text);
    return d;
}

QByteArray bof(quint16 kind)
{
    QByteArray d;
    appendLe<quint16>(d, 0x0600); // BIFF8
    appendLe<quint16>(d, kind);
    appendLe<quint16>(d, 0x0DBB); // build and year of the writing program, as Excel 97 writes
    appendLe<quint16>(d, 0x07CC);
    appendLe<quint32>(d, 0x00000041);
    appendLe<quint32>(d, 0x00000006);
    return d;
}

QByteArray xf(quint16 format, bool style)
{
    QByteArray d;
    appendLe<quint16>(d, 0); // font
    appendLe<quint16>(d, format);
    appendLe<quint16>(d, style ? 0xFFF5 : 0x0001); // style: locked, no parent; cell: locked, parent 0
    d.append('\x20'); // bottom aligned
    d.append('\0');
    d.append('\0');
    d.append(char(style ? 0x00 : 0xFC)); // a cell format uses its own attributes
    appendLe<quint32>(d, 0); // no borders
    appendLe<quint32>(d, 0);
    appendLe<quint16>(d, 0x20C0); // pattern colours: the window's
    return d;
}

QString sheetName(const QString &name, int position)
{
    QString n = name;
    for (QChar &ch : n)
        if (QStringView(u":\\/?*[]").contains(ch))
            ch = u'_';
    n = n.left(31);
    return n.trimmed().isEmpty() ? QStringLiteral("Sheet%1").arg(position + 1) : n;
}

QByteArray cellHead(int row, int column, quint16 format)
{
    QByteArray d;
    appendLe<quint16>(d, quint16(row));
    appendLe<quint16>(d, quint16(column));
    appendLe<quint16>(d, format);
    return d;
}

void writeCell(QByteArray &out, int row, int column, const QVariant &value)
{
    QByteArray d;
    auto number = [&](double n, quint16 format) {
        d = cellHead(row, column, format);
        appendLe(d, n);
        record(out, RecNumber, d);
    };
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return;
    case QMetaType::Bool:
        d = cellHead(row, column, XfGeneral);
        d.append(char(value.toBool() ? 1 : 0));
        d.append('\0'); // a value, not an error
        record(out, RecBoolerr, d);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        number(value.toDouble(), XfGeneral);
        return;
    case QMetaType::QDate:
        number(serialFromDate(QDateTime(value.toDate(), QTime(0, 0))), XfDate);
        return;
    case QMetaType::QDateTime:
        number(serialFromDate(value.toDateTime()), XfDateTime);
        return;
    case QMetaType::QTime:
        number(value.toTime().msecsSinceStartOfDay() / 86400000.0, XfTime);
        return;
    default: {
        const QString text = value.toString().left(MaxLabelChars);
        if (text.isEmpty())
            return;
        d = cellHead(row, column, XfGeneral);
        d.append(longString(text));
        record(out, RecLabel, d);
    }
    }
}

QByteArray sheetStream(const TXlsSheet &sheet, bool first)
{
    int columns = 0;
    for (const QVariantList &row : sheet.rows)
        columns = std::max(columns, int(row.size()));
    QByteArray out;
    record(out, RecBof, bof(0x0010));
    QByteArray d;
    appendLe<quint32>(d, 0);
    appendLe<quint32>(d, quint32(sheet.rows.size()));
    appendLe<quint16>(d, 0);
    appendLe<quint16>(d, quint16(columns));
    appendLe<quint16>(d, 0);
    record(out, RecDimensions, d);
    for (qsizetype r = 0; r < sheet.rows.size(); ++r)
        for (qsizetype c = 0; c < sheet.rows[r].size(); ++c)
            writeCell(out, int(r), int(c), sheet.rows[r][c]);
    d.clear();
    // Grid lines, headings, zeros and outline symbols shown; the first sheet is the one open.
    appendLe<quint16>(d, first ? 0x06B6 : 0x00B6);
    appendLe<quint16>(d, 0); // top row
    appendLe<quint16>(d, 0); // left column
    appendLe<quint32>(d, 64); // heading colour: the window's
    appendLe<quint16>(d, 0);
    appendLe<quint16>(d, 0);
    appendLe<quint32>(d, 0);
    record(out, RecWindow2, d);
    record(out, RecEof, {});
    return out;
}

} // namespace

} // namespace sheet

void WriteXlsWorkbook(const QString &fileName, const QList<TXlsSheet> &sheets)
{
    using namespace sheet;
    const QString shownName = QDir::toNativeSeparators(fileName);
    if (sheets.isEmpty())
        throw ESheetError(QStringLiteral("无法写入文件%1:工作簿至少要有一个工作表.").arg(shownName));
    for (const TXlsSheet &s : sheets) {
        qsizetype columns = 0;
        for (const QVariantList &row : s.rows)
            columns = std::max(columns, row.size());
        if (s.rows.size() > MaxRows || columns > MaxColumns)
            throw ESheetError(
                    QStringLiteral("无法写入文件%1:Excel 97-2003工作簿最多%2行,%3列.")
                            .arg(shownName)
                            .arg(MaxRows)
                            .arg(MaxColumns));
    }

    QByteArray globals;
    record(globals, RecBof, bof(0x0005));
    QByteArray d;
    appendLe<quint16>(d, 1200); // UTF-16
    record(globals, RecCodepage, d);
    d.clear();
    for (quint16 v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        appendLe<quint16>(d, v);
    record(globals, RecWindow1, d);
    d.clear();
    appendLe<quint16>(d, 0); // dates counted from 1900
    record(globals, RecDatemode, d);
    // Four fonts, as Excel expects (index 4 is never used); all the same 10-point SimSun.
    d.clear();
    for (quint16 v : {200, 0, 0x7FFF, 400, 0})
        appendLe<quint16>(d, v);
    d.append('\0'); // no underline
    d.append('\0'); // family
    d.append(char(0x86)); // GB 2312 character set
    d.append('\0');
    d.append(shortString(QStringLiteral("宋体")));
    for (int i = 0; i < 4; ++i)
        record(globals, RecFont, d);
    // Dates in the form a Chinese user reads, not Excel's American default.
    const QPair<quint16, QString> formats[] = {
            {FmtDate, QStringLiteral("yyyy-mm-dd")},
            {FmtDateTime, QStringLiteral("yyyy-mm-dd hh:mm:ss")},
            {FmtTime, QStringLiteral("hh:mm:ss")}};
    for (const auto &f : formats) {
        d.clear();
        appendLe<quint16>(d, f.first);
        d.append(longString(f.second));
        record(globals, RecFormat, d);
    }
    for (int i = 0; i < 15; ++i)
        record(globals, RecXf, xf(0, true));
    record(globals, RecXf, xf(0, false));
    record(globals, RecXf, xf(FmtDate, false));
    record(globals, RecXf, xf(FmtDateTime, false));
    record(globals, RecXf, xf(FmtTime, false));
    d.clear();
    appendLe<quint16>(d, 0x8000); // built-in style "Normal" on format 0
    d.append('\0');
    d.append(char(0xFF));
    record(globals, RecStyle, d);

    // The sheet list holds each sheet's offset in the stream, known once the list's size is.
    QList<QByteArray> streams;
    QList<QByteArray> names;
    qsizetype listSize = 0;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        streams.append(sheetStream(sheets[i], i == 0));
        names.append(shortString(sheetName(sheets[i].name, int(i))));
        listSize += 4 + 6 + names.last().size();
    }
    qsizetype offset = globals.size() + listSize + 4; // + the globals' EOF
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        d.clear();
        appendLe<quint32>(d, quint32(offset));
        d.append('\0'); // visible
        d.append('\0'); // worksheet
        d.append(names[i]);
        record(globals, RecBoundsheet, d);
        offset += streams[i].size();
    }
    record(globals, RecEof, {});
    for (const QByteArray &s : streams)
        globals.append(s);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(writeCompoundFile({{QStringLiteral("Workbook"), globals}})) < 0
        || !file.commit())
        throw ESheetError(QStringLiteral("无法写入文件%1,请检查文件夹是否存在、是否有权限写入,或文件是否正被其他程序打开.")
                                  .arg(shownName));
}
