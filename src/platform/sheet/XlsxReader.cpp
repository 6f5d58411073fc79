/*
 * Reads .xlsx workbooks from a zip archive through minizip. TZip indexes every entry once; the
 * TXlsxWorkbook constructor follows the package and workbook relationships to the workbook part,
 * its visible worksheets, the shared strings and the styles. readSheet runs under a mutex. It
 * loads the cell formats once, reads the sheet's cells as a stream, and reads the shared strings
 * on a second thread on first use. Each shared-string cell holds its index as an int until both
 * reads are done, then gets its string. The rows and merges then go to buildTable.
 */
#include "platform/sheet/SheetParts.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QXmlStreamReader>
#include <QScopeGuard>
#include <exception>
#include <functional>
#include <thread>

#include <minizip/unzip.h>

// Office Open XML workbooks: a zip archive of XML parts. The workbook part lists the sheets and
// names their parts through its relationships; the shared strings and the cell formats are parts
// of their own. A sheet is read as a stream, so that a large one never stands in memory as XML.

namespace sheet {

namespace {

class TZip
{
public:
    // Walks the zip's central directory once and records each entry's position, so a later read
    // seeks straight to its part. An entry whose name or position cannot be read stops the walk
    // with status still UNZ_OK, so the file is treated as damaged.
    explicit TZip(const QString &fileName)
        : m_fileName(fileName)
    {
        m_zip = unzOpen64(QFile::encodeName(fileName).constData());
        if (!m_zip)
            throw damagedError(fileName);
        int status = unzGoToFirstFile(m_zip);
        for (; status == UNZ_OK; status = unzGoToNextFile(m_zip)) {
            char name[1024];
            unz_file_info64 info;
            unz64_file_pos position;
            if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0)
                        != UNZ_OK
                || unzGetFilePos64(m_zip, &position) != UNZ_OK)
                break;
            m_parts.insert(key(QString::fromUtf8(name)), position);
        }
        if (status != UNZ_END_OF_LIST_OF_FILE) {
            unzClose(m_zip);
            throw damagedError(fileName);
        }
    }
    // The class owns the handle, so copies are deleted to keep it from being closed twice.
    ~TZip() { unzClose(m_zip); }
    TZip(const TZip &) = delete;
    TZip &operator=(const TZip &) = delete;

    // Part names compare without regard to case and to the kind of slash, as some writers
    // differ from Excel in both.
    bool has(const QString &part) const { return m_parts.contains(key(part)); }

    // Hands the part's bytes to `take` in pieces.
    void read(const QString &part, const std::function<void(const char *, int)> &take)
    {
        // An unknown part counts as damage here; callers that can do without a part check has()
        // first.
        const auto position = m_parts.find(key(part));
        if (position == m_parts.end())
            throw damagedError(m_fileName);
        unz64_file_pos pos = *position;
        if (unzGoToFilePos64(m_zip, &pos) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw damagedError(m_fileName);
        // Each piece is at most 256 KiB, so a large part reaches the parser in pieces and never
        // stands whole in memory.
        QByteArray buffer(256 * 1024, Qt::Uninitialized);
        for (;;) {
            const int n = unzReadCurrentFile(m_zip, buffer.data(), unsigned(buffer.size()));
            if (n < 0) {
                unzCloseCurrentFile(m_zip);
                throw damagedError(m_fileName);
            }
            if (n == 0)
                break;
            try {
                take(buffer.constData(), n);
            } catch (...) {
                unzCloseCurrentFile(m_zip);
                throw;
            }
        }
        if (unzCloseCurrentFile(m_zip) != UNZ_OK) // a CRC that does not match
            throw damagedError(m_fileName);
    }

    QByteArray readAll(const QString &part)
    {
        QByteArray all;
        read(part, [&](const char *data, int n) { all.append(data, n); });
        return all;
    }

private:
    // Normalises a part name to the form used as hash key: "/XL\\Workbook.xml" becomes
    // "xl/workbook.xml".
    static QString key(QString part)
    {
        part.replace(u'\\', u'/');
        while (part.startsWith(u'/'))
            part.remove(0, 1);
        return part.toLower();
    }

    QString m_fileName;
    unzFile m_zip = nullptr;
    QHash<QString, unz64_file_pos> m_parts;
};

struct TRelation
{
    QString type;
    QString target;
};

// A relationship's target is relative to the folder of the part that names it.
QString resolve(const QString &fromPart, const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    // A relationship of the package itself names fromPart as "", so there is no folder and the
    // target stays as written.
    const qsizetype slash = fromPart.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : fromPart.left(slash + 1);
    // cleanPath resolves "..": from "xl/workbook.xml", target "../docProps/app.xml" gives
    // "docProps/app.xml".
    return QDir::cleanPath(folder + target);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The package's own "" gives "_rels/.rels",
// since lastIndexOf returns -1 and both halves are empty.
QString relsOf(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1)
            + QStringLiteral(".rels");
}

// Relationships of `part`, keyed by Id. A part with no relationships part gives an empty map
// rather than an error.
QHash<QString, TRelation> readRelations(TZip &zip, const QString &part, const QString &fileName)
{
    QHash<QString, TRelation> relations;
    const QString rels = relsOf(part);
    if (!zip.has(rels))
        return relations;
    QXmlStreamReader xml(zip.readAll(rels));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        // External targets such as links are stored as empty strings, so they never resolve to a
        // part in the archive.
        relations.insert(a.value(QLatin1String("Id")).toString(),
                         {a.value(QLatin1String("Type")).toString(),
                          a.value(QLatin1String("TargetMode")) == u"External"
                                  ? QString()
                                  : resolve(part, a.value(QLatin1String("Target")).toString())});
    }
    if (xml.hasError())
        throw damagedError(fileName);
    return relations;
}

// Returns the target of the first relationship whose type ends in `suffix`, in the hash's
// iteration order, or an empty string if none matches.
QString targetOfType(const QHash<QString, TRelation> &relations, QStringView suffix)
{
    for (const TRelation &r : relations)
        if (r.type.endsWith(suffix))
            return r.target;
    return {};
}

// Excel writes characters XML cannot hold as "_xHHHH_" (a line feed as "_x000A_", a literal
// "_x" as "_x005F_x").
QString decodeEscapes(const QString &text)
{
    // Most text has no escape, and it is returned without copying.
    if (!text.contains(QStringLiteral("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape takes seven characters, so index i + 6 must exist. If the four characters
        // after "_x" are not hex, everything is copied as it stands.
        if (text.at(i) == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x'
            && text.at(i + 6) == u'_') {
            bool ok = false;
            const ushort code = text.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                // "_x005F_x" decodes its first seven characters to "_", and the "x" after them is
                // copied as is, giving "_x".
                out.append(QChar(code));
                i += 6;
                continue;
            }
        }
        out.append(text.at(i));
    }
    return out;
}

// "AB12" -> column 27 (0-based); -1 for what is no cell reference.
int columnOf(QStringView ref)
{
    int column = 0;
    qsizetype i = 0;
    // Letters are read as a base-26 number with A = 1: "AB" gives 1 * 26 + 2 = 28, less one, so
    // 27.
    for (; i < ref.size() && ref.at(i).isLetter(); ++i) {
        column = column * 26 + (ref.at(i).toUpper().unicode() - 'A' + 1);
        // Beyond 16384, the column count of a sheet, the text is not taken as a cell reference;
        // this also stops the sum from overflowing.
        if (column > 16384)
            return -1;
    }
    return i == 0 ? -1 : column - 1;
}

// Skips the column letters and reads the rest as a 1-based row: "AB12" gives 11. A missing, zero
// or non-numeric row gives -1.
int rowOf(QStringView ref)
{
    qsizetype i = 0;
    while (i < ref.size() && ref.at(i).isLetter())
        ++i;
    bool ok = false;
    const int row = ref.mid(i).toInt(&ok);
    return ok && row > 0 ? row - 1 : -1;
}

// How a number under a given cell format is meant: a plain number, a date (with or without a
// time), or a time of day alone.
enum class TFormatKind : quint8 { Number, Date, Time };

class TXlsxWorkbook : public TWorkbook
{
public:
    // A visible worksheet: its shown name and the archive part holding its cells.
    struct Sheet
    {
        QString name;
        QString part;
    };

    explicit TXlsxWorkbook(const QString &fileName)
        : m_zip(fileName)
    {
        m_fileName = fileName;
        // The package relationships name the workbook part. Some writers give none or a wrong one,
        // and xl/workbook.xml is tried instead.
        QString workbook = targetOfType(readRelations(m_zip, QString(), fileName), u"/officeDocument");
        if (workbook.isEmpty() || !m_zip.has(workbook))
            workbook = QStringLiteral("xl/workbook.xml");
        if (!m_zip.has(workbook)) {
            // The workbook part is missing, so the archive is checked for an .xlsb or an .ods,
            // which get messages that tell the user what to do.
            if (m_zip.has(QStringLiteral("xl/workbook.bin")))
                throw ESheetError(
                        QStringLiteral("文件%1是Excel二进制工作簿(.xlsb),无法读取.请在Excel中把它另存为.xlsx或.xls格式后再导入.")
                                .arg(QDir::toNativeSeparators(fileName)));
            if (m_zip.has(QStringLiteral("content.xml")) && m_zip.has(QStringLiteral("mimetype")))
                throw ESheetError(
                        QStringLiteral("文件%1是OpenDocument表格(.ods),无法读取.请把它另存为.xlsx或.xls格式后再导入.")
                                .arg(QDir::toNativeSeparators(fileName)));
            throw noWorkbookError(fileName);
        }

        const QHash<QString, TRelation> relations = readRelations(m_zip, workbook, fileName);
        m_sharedStringsPart = targetOfType(relations, u"/sharedStrings");
        m_stylesPart = targetOfType(relations, u"/styles");

        QXmlStreamReader xml(m_zip.readAll(workbook));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"workbookPr") {
                // Whether date serials count from 1904 rather than 1900; cellValue passes this to
                // dateFromSerial.
                const QStringView v = a.value(QLatin1String("date1904"));
                m_date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                const QStringView state = a.value(QLatin1String("state"));
                QString id;
                // The relationship id is the namespaced id attribute (r:id). A plain id without a
                // namespace is not taken.
                for (const QXmlStreamAttribute &attribute : a)
                    if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                        id = attribute.value().toString();
                const TRelation relation = relations.value(id);
                // Chart sheets and dialog sheets hold no table.
                if ((state.isEmpty() || state == u"visible") && relation.type.endsWith(u"/worksheet")
                    && !relation.target.isEmpty())
                    m_sheets.append({a.value(QLatin1String("name")).toString(), relation.target});
            }
        }
        if (xml.hasError())
            throw damagedError(fileName);
    }

    QStringList sheetNames() const override
    {
        QStringList names;
        for (const Sheet &s : m_sheets)
            names.append(s.name);
        return names;
    }

    TSheetTable readSheet(const QString &name) const override
    {
        const auto sheet = std::find_if(m_sheets.begin(), m_sheets.end(),
                                        [&](const Sheet &s) { return s.name == name; });
        if (sheet == m_sheets.end())
            throw unknownSheetError(m_fileName, name);
        // The lock is held for the whole read, since the zip handle and the string and format
        // caches are shared by every call.
        QMutexLocker lock(&m_mutex);
        if (!m_stylesLoaded && !m_stylesPart.isEmpty() && m_zip.has(m_stylesPart))
            readStyles();
        // Set even when the workbook has no styles part, so the lookup is not repeated; every
        // number then reads as a plain number.
        m_stylesLoaded = true;

        // The shared strings are read on a second thread, through a zip handle of its own, while
        // this one reads the cells; a text cell holds its string's number until both are done.
        std::exception_ptr stringsError;
        std::thread strings;
        if (!m_stringsLoaded && !m_sharedStringsPart.isEmpty() && m_zip.has(m_sharedStringsPart))
            strings = std::thread([&] {
                try {
                    TZip zip(m_fileName);
                    readSharedStrings(zip);
                } catch (...) {
                    stringsError = std::current_exception();
                }
            });
        // Joins the thread if readCells throws; without the join, destroying a joinable
        // std::thread would call std::terminate.
        const auto join = qScopeGuard([&] {
            if (strings.joinable())
                strings.join();
        });
        TRawSheet raw = readCells(sheet->part);
        if (strings.joinable())
            strings.join();
        if (stringsError)
            std::rethrow_exception(stringsError);
        // Set only after the thread finished without error. A failed read rethrows first, so a
        // later call starts the strings thread again.
        m_stringsLoaded = true;

        for (TRawRow &row : raw.rows)
            for (QVariant &cell : row.cells)
                if (cell.typeId() == QMetaType::Int) {
                    const int index = cell.toInt();
                    cell = index >= 0 && index < m_strings.size() ? QVariant(m_strings.at(index))
                                                                  : QVariant();
                }
        return buildTable(name, std::move(raw));
    }

private:
    // Appends one string per si element to m_strings, in file order, so a string's position in the
    // list is the index cells refer to. The runs of rich text are joined into one string.
    void readSharedStrings(TZip &zip) const
    {
        QXmlStreamReader xml;
        QString current;
        bool inText = false;
        int phonetic = 0; // the reading aids of East Asian text are no part of the value
        auto parse = [&] {
            while (!xml.atEnd()) {
                switch (xml.readNext()) {
                case QXmlStreamReader::StartElement:
                    if (xml.name() == u"si")
                        current.clear();
                    else if (xml.name() == u"rPh")
                        ++phonetic;
                    else if (xml.name() == u"t" && phonetic == 0)
                        inText = true;
                    break;
                case QXmlStreamReader::EndElement:
                    if (xml.name() == u"si")
                        m_strings.append(decodeEscapes(current));
                    else if (xml.name() == u"rPh")
                        --phonetic;
                    else if (xml.name() == u"t")
                        inText = false;
                    break;
                case QXmlStreamReader::Characters:
                    if (inText)
                        current += xml.text();
                    break;
                default:
                    break;
                }
            }
            // Until the last piece arrives the document is incomplete, so a premature end is
            // expected here; any other XML error means damage.
            if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                throw damagedError(m_fileName);
        };
        zip.read(m_sharedStringsPart, [&](const char *data, int n) {
            xml.addData(QByteArray(data, n));
            parse();
        });
        // Checked again after the last piece. A part that ends early still shows its premature-end
        // error here.
        if (xml.hasError())
            throw damagedError(m_fileName);
    }

    void readStyles() const
    {
        // Builds m_formats, one kind per xf inside cellXfs, in order, so a cell's s attribute
        // indexes it directly.
        QXmlStreamReader xml(m_zip.readAll(m_stylesPart));
        QHash<int, QString> codes;
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
                inCellXfs = false;
            if (token != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == u"numFmt") {
                // Custom number formats, keyed by id. In the styles part they come before cellXfs,
                // so each is known when an xf refers to it.
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (xml.name() == u"xf" && inCellXfs) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                bool timeOnly = false;
                // A custom format code is judged by its text. Any other id is looked up among the
                // built-in formats, which also sets timeOnly for a time-only format.
                const bool date = codes.contains(id) ? isDateFormat(codes.value(id), &timeOnly)
                                                     : isBuiltinDateFormat(id, &timeOnly);
                m_formats.append(!date ? TFormatKind::Number
                                       : timeOnly ? TFormatKind::Time : TFormatKind::Date);
            }
        }
        if (xml.hasError())
            throw damagedError(m_fileName);
    }

    enum class TCellType { Number, Shared, Text, Boolean, Error, Date };

    // Maps the t attribute of a cell. A missing t means a number, "str" is a formula's text
    // result, and "e" or anything unknown is an error that reads as empty.
    static TCellType cellType(QStringView t)
    {
        if (t.isEmpty() || t == u"n")
            return TCellType::Number;
        if (t == u"s")
            return TCellType::Shared;
        if (t == u"inlineStr" || t == u"str")
            return TCellType::Text;
        if (t == u"b")
            return TCellType::Boolean;
        if (t == u"d")
            return TCellType::Date;
        return TCellType::Error;
    }

    // A shared string comes as its number (an int), which readSheet replaces by the string.
    QVariant cellValue(TCellType type, int style, bool hasValue, const QString &text) const
    {
        if (type == TCellType::Shared) {
            bool ok = false;
            const int index = text.toInt(&ok);
            // A shared-string cell gives its index as an int, or nothing when the index is missing
            // or negative.
            return ok && index >= 0 ? QVariant(index) : QVariant();
        }
        if (type == TCellType::Text)
            return hasValue ? QVariant(decodeEscapes(text)) : QVariant();
        if (type == TCellType::Boolean)
            return hasValue ? QVariant(text.trimmed() == u"1" || text.trimmed() == u"true")
                            : QVariant();
        // An error value, and any other cell without a v or t element, reads as empty.
        if (type == TCellType::Error || !hasValue)
            return {};
        if (type == TCellType::Date) {
            const QDateTime when = QDateTime::fromString(text.trimmed(), Qt::ISODate);
            if (!when.isValid())
                return text;
            return when.time() == QTime(0, 0) ? QVariant(when.date()) : QVariant(when);
        }
        bool ok = false;
        const double number = text.toDouble(&ok);
        // A number cell whose text is not numeric keeps its text; only blank text counts as empty.
        if (!ok)
            return text.trimmed().isEmpty() ? QVariant() : QVariant(text);
        const TFormatKind kind =
                style >= 0 && style < m_formats.size() ? m_formats.at(style) : TFormatKind::Number;
        if (kind == TFormatKind::Number)
            return number;
        return dateFromSerial(number, m_date1904, kind == TFormatKind::Time);
    }

    // Streams one sheet part. Each piece from the zip is added to the XML reader and parsed as far
    // as it goes, so all parsing state lives outside the lambda and carries across pieces.
    TRawSheet readCells(const QString &part) const
    {
        TRawSheet raw;
        QXmlStreamReader xml;
        TRawRow row;
        int lastRow = -1;
        int nextColumn = 0;
        bool inRow = false;
        bool sorted = true;
        // the cell being read
        int column = 0;
        TCellType type = TCellType::Number;
        int style = -1;
        QString text;
        bool hasValue = false;
        bool inValue = false;
        int phonetic = 0;

        auto parse = [&] {
            while (!xml.atEnd()) {
                switch (xml.readNext()) {
                case QXmlStreamReader::StartElement: {
                    const QStringView name = xml.name();
                    if (name == u"c") {
                        const QXmlStreamAttributes a = xml.attributes();
                        const QStringView ref = a.value(QLatin1String("r"));
                        // A cell without a reference takes the column after the previous cell. An
                        // unreadable reference gives -1, and the cell is dropped when it ends.
                        column = ref.isEmpty() ? nextColumn : columnOf(ref);
                        type = cellType(a.value(QLatin1String("t")));
                        const QStringView s = a.value(QLatin1String("s"));
                        style = s.isEmpty() ? -1 : s.toInt();
                        text.resize(0); // keeps its capacity for the next cell
                        hasValue = false;
                    } else if (name == u"v" || (name == u"t" && phonetic == 0)) {
                        inValue = true;
                        hasValue = true;
                    } else if (name == u"rPh") {
                        ++phonetic;
                    } else if (name == u"row") {
                        const QXmlStreamAttributes a = xml.attributes();
                        const QStringView ref = a.value(QLatin1String("r"));
                        bool ok = false;
                        const int r = ref.toInt(&ok);
                        // A row without a usable r follows the previous one. Because rows may come
                        // out of order, sorted is checked when each row closes.
                        row.index = ok && r > 0 ? r - 1 : lastRow + 1;
                        lastRow = row.index;
                        row.cells.clear();
                        nextColumn = 0;
                        inRow = true;
                    } else if (name == u"mergeCell") {
                        const QXmlStreamAttributes a = xml.attributes();
                        const QStringView ref = a.value(QLatin1String("ref"));
                        const qsizetype colon = ref.indexOf(u':');
                        if (colon > 0) {
                            // "A1:D1" gives rows 0 to 0 and columns 0 to 3. A reference without a
                            // colon (a single cell) is skipped, as is one with a side that does
                            // not parse.
                            const TMergeRange m{rowOf(ref.left(colon)), rowOf(ref.mid(colon + 1)),
                                                columnOf(ref.left(colon)),
                                                columnOf(ref.mid(colon + 1))};
                            if (m.firstRow >= 0 && m.lastRow >= 0 && m.firstColumn >= 0
                                && m.lastColumn >= 0)
                                raw.merges.append(m);
                        }
                    }
                    break;
                }
                case QXmlStreamReader::EndElement: {
                    const QStringView name = xml.name();
                    if (name == u"v" || name == u"t") {
                        inValue = false;
                    } else if (name == u"rPh") {
                        --phonetic;
                    } else if (name == u"c") {
                        // Cells outside a row element or with a bad reference are dropped.
                        // nextColumn advances even when the value is empty, so a cell after it
                        // without a reference still lands in the right column.
                        if (column >= 0 && inRow) {
                            QVariant value = cellValue(type, style, hasValue, text);
                            if (value.isValid()) {
                                if (row.cells.size() <= column)
                                    row.cells.resize(column + 1);
                                row.cells[column] = std::move(value);
                            }
                            nextColumn = column + 1;
                        }
                    } else if (name == u"row") {
                        inRow = false;
                        // Empty rows are not kept. A row whose index is not above the last kept
                        // one means the rows need sorting at the end.
                        if (!row.cells.isEmpty()) {
                            if (!raw.rows.isEmpty() && raw.rows.last().index >= row.index)
                                sorted = false;
                            const qsizetype width = row.cells.size();
                            raw.rows.append(std::move(row));
                            row = TRawRow();
                            // The next row reserves the width of this one, since rows of a table
                            // tend to be equally wide.
                            row.cells.reserve(width);
                        }
                    }
                    break;
                }
                case QXmlStreamReader::Characters:
                    if (inValue)
                        text += xml.text();
                    break;
                default:
                    break;
                }
            }
            if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                throw damagedError(m_fileName);
        };
        m_zip.read(part, [&](const char *data, int n) {
            xml.addData(QByteArray(data, n));
            parse();
        });
        if (xml.hasError())
            throw damagedError(m_fileName);
        if (!sorted)
            std::stable_sort(raw.rows.begin(), raw.rows.end(),
                             [](const TRawRow &a, const TRawRow &b) { return a.index < b.index; });
        return raw;
    }

    // Mutable because reading a part moves the handle's current entry, even from const methods.
    mutable TZip m_zip;
    mutable QMutex m_mutex;
    QList<Sheet> m_sheets;
    // Read from workbookPr once, in the constructor.
    bool m_date1904 = false;
    QString m_sharedStringsPart;
    QString m_stylesPart;
    mutable bool m_stylesLoaded = false;
    mutable bool m_stringsLoaded = false;
    // Filled on the strings thread and read only after it has been joined, so the two threads
    // never touch it at once.
    mutable QStringList m_strings;
    // Indexed by a cell's s attribute; empty when the workbook has no styles part.
    mutable QList<TFormatKind> m_formats;
};

} // namespace

std::unique_ptr<TWorkbook> openXlsx(const QString &fileName)
{
    // All the structure, including sheets, relationships and error messages for non-workbooks, is
    // read by the constructor, which throws ESheetError on failure.
    auto workbook = std::make_unique<TXlsxWorkbook>(fileName);
    return workbook;
}

} // namespace sheet
