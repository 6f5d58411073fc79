/*
 * Opens Excel 97-2003 workbooks in two passes over the same file. openXls loads the compound file,
 * turns away encrypted and non-workbook files, and scans the Workbook stream once with walkRecords
 * and scanWorkbook. It then takes the sheet list from FreeXL and pairs each sheet with its scanned
 * entry by name. TXlsWorkbook keeps the resulting sheet list. Each readSheet opens the file with
 * FreeXL again, reads every cell within the sheet's dimensions, lets a scanned boolean replace
 * FreeXL's value for the same cell, and hands the rows and merges to buildTable.
 */
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetParts.h"

#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <algorithm>

#include <freexl.h>

// Excel 97-2003 workbooks. FreeXL reads the cells; what it does not tell (which sheets are
// hidden or charts, which cells are merged, whether the file is encrypted, and the boolean
// cells, which it gives as numbers or passes over when a formula holds them) comes from a short
// walk over the workbook stream's records.

namespace sheet {

namespace {

// BIFF record type codes, as they appear in the first two bytes of each record header.
enum : quint16 {
    RecBof = 0x0809,
    RecEof = 0x000A,
    RecFilepass = 0x002F,
    RecBoundsheet = 0x0085,
    RecMergedCells = 0x00E5,
    RecBoolerr = 0x0205,
    RecFormula = 0x0006,
};

// Packs a cell position into one hash key. BIFF8 rows and columns are 16-bit, so neither part
// overlaps the other: row 2, column 3 gives 0x00020003.
quint32 cellKey(quint32 row, quint32 column)
{
    return row << 16 | column;
}

// What the record scan learns about one BOUNDSHEET entry and the substream it points to.
struct TBiffSheet
{
    QString name;
    // Set from the BOUNDSHEET visibility byte; any value other than 0 (hidden or very hidden)
    // counts as not visible.
    bool visible = true;
    // Set from the BOUNDSHEET sheet-type byte; 0 is a worksheet, anything else (a chart, for
    // instance) is not.
    bool worksheet = true;
    QList<TMergeRange> merges;
    // Cells whose value is TRUE or FALSE, from BOOLERR records and boolean formula results.
    QHash<quint32, bool> booleans; // by cellKey
};

struct TBiffScan
{
    // Set when a FILEPASS record appears in the globals substream; such a workbook's cell records
    // cannot be read as plain data.
    bool encrypted = false;
    QList<TBiffSheet> sheets;
};

// Calls `visit(type, offset of the data, length)` for each record from `start` until the EOF that
// closes the substream begun there (embedded charts nest their own BOF and EOF). Stops at a
// record that runs past the stream's end.
template <typename Visit>
bool walkRecords(const QByteArray &stream, qsizetype start, Visit visit)
{
    // The BOF at `start` raises depth to 1. A nested chart BOF raises it to 2, so only the EOF
    // that brings depth back to 0 ends the walk.
    int depth = 0;
    for (qsizetype at = start; at + 4 <= stream.size();) {
        const quint16 type = readLe<quint16>(stream, at);
        const quint16 length = readLe<quint16>(stream, at + 2);
        // A length that runs past the end marks a cut or damaged stream; the walk gives up rather
        // than read beyond the buffer.
        if (at + 4 + length > stream.size())
            return false;
        if (type == RecBof)
            ++depth;
        visit(type, at + 4, qsizetype(length));
        if (type == RecEof && --depth <= 0)
            return true;
        at += 4 + length;
    }
    return false;
}

TBiffScan scanWorkbook(const QByteArray &stream)
{
    TBiffScan scan;
    // Offset 4 is the first data field of the BOF record, its BIFF version. Only 0x0600 (BIFF8)
    // has the record layouts read below.
    if (stream.size() < 8 || readLe<quint16>(stream, 0) != RecBof
        || readLe<quint16>(stream, 4) != 0x0600)
        return scan; // an older BIFF: FreeXL alone
    // Kept in step with scan.sheets: each BOUNDSHEET appends one offset and one sheet, so
    // offsets[i] is the stream position of sheets[i]'s substream.
    QList<quint32> offsets;
    walkRecords(stream, 0, [&](quint16 type, qsizetype at, qsizetype length) {
        if (type == RecFilepass) {
            scan.encrypted = true;
        } else if (type == RecBoundsheet && length >= 8) {
            TBiffSheet s;
            // BOUNDSHEET data: a 4-byte substream offset, a visibility byte, a type byte, a
            // character count, an encoding flag, then the name.
            offsets.append(readLe<quint32>(stream, at));
            s.visible = stream.at(at + 4) == 0;
            s.worksheet = stream.at(at + 5) == 0;
            const int chars = quint8(stream.at(at + 6));
            const bool wide = stream.at(at + 7) & 1;
            // The name is taken only when the record holds all of its characters, two bytes each
            // if the flag's low bit is set. Otherwise the sheet stays nameless and no FreeXL sheet
            // matches it.
            if (8 + chars * (wide ? 2 : 1) <= length)
                s.name = wide ? QString::fromUtf16(reinterpret_cast<const char16_t *>(
                                                           stream.constData() + at + 8),
                                                   chars)
                              : QString::fromLatin1(stream.constData() + at + 8, chars);
            scan.sheets.append(s);
        }
    });
    for (qsizetype i = 0; i < scan.sheets.size(); ++i) {
        // An offset beyond the stream cannot start a substream; that sheet keeps no merges and no
        // booleans.
        if (offsets[i] >= quint32(stream.size()))
            continue;
        walkRecords(stream, offsets[i], [&](quint16 type, qsizetype at, qsizetype length) {
            const auto boolean = [&](qsizetype valueAt) {
                scan.sheets[i].booleans.insert(
                        cellKey(readLe<quint16>(stream, at), readLe<quint16>(stream, at + 2)),
                        stream.at(valueAt) != 0);
            };
            // BOOLERR data: row, column and cell format (6 bytes), then the value byte at 6 and a
            // flag at 7 that is 0 for a boolean and 1 for an error code.
            if (type == RecBoolerr && length >= 8 && stream.at(at + 7) == 0) // a value, no error
                boolean(at + 6);
            // A formula's last result, when it is a boolean: kind 1 and 0xFFFF in place of the
            // exponent of a number (LibreOffice stores TRUE and FALSE as formulas).
            if (type == RecFormula && length >= 14 && stream.at(at + 6) == 1
                && readLe<quint16>(stream, at + 12) == 0xFFFF)
                boolean(at + 8);
            if (type != RecMergedCells || length < 2)
                return;
            // Capped by what the record holds: a record of length 18 has room for (18 - 2) / 8 = 2
            // ranges, whatever count it claims.
            const int count = std::min<int>(readLe<quint16>(stream, at), int((length - 2) / 8));
            for (int m = 0; m < count; ++m) {
                const qsizetype p = at + 2 + 8 * m;
                // Each range is stored as first row, last row, first column, last column, the same
                // order TMergeRange takes.
                scan.sheets[i].merges.append({readLe<quint16>(stream, p),
                                              readLe<quint16>(stream, p + 2),
                                              readLe<quint16>(stream, p + 4),
                                              readLe<quint16>(stream, p + 6)});
            }
        });
    }
    return scan;
}

class TXlsWorkbook : public TWorkbook
{
public:
    // One visible worksheet, with what the scan found for it.
    struct Sheet
    {
        QString name;
        // Position in FreeXL's own sheet list, which freexl_select_active_worksheet expects. It is
        // not a position in sheetNames.
        unsigned short index; // FreeXL's
        QList<TMergeRange> merges;
        QHash<quint32, bool> booleans;
    };

    TXlsWorkbook(const QString &fileName, QList<Sheet> sheets)
        : m_sheets(std::move(sheets))
    {
        m_fileName = fileName;
    }

    QStringList sheetNames() const override
    {
        QStringList names;
        for (const Sheet &s : m_sheets)
            names.append(s.name);
        return names;
    }

    // The scan results were taken at open, so only the cells are read here. A fresh FreeXL handle
    // is opened per call, and the guard closes it on every way out, exceptions included.
    TSheetTable readSheet(const QString &name) const override
    {
        const auto sheet = std::find_if(m_sheets.begin(), m_sheets.end(),
                                        [&](const Sheet &s) { return s.name == name; });
        if (sheet == m_sheets.end())
            throw unknownSheetError(m_fileName, name);

        const void *handle = nullptr;
        const auto close = qScopeGuard([&] { freexl_close(handle); });
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_open(QFile::encodeName(m_fileName).constData(), &handle) != FREEXL_OK
            || freexl_select_active_worksheet(handle, sheet->index) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            throw damagedError(m_fileName);

        TRawSheet raw;
        raw.merges = sheet->merges;
        // Every row and column within FreeXL's reported dimensions is visited, empty cells
        // included.
        for (unsigned int r = 0; r < rows; ++r) {
            TRawRow row;
            row.index = int(r);
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue cell;
                if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK)
                    throw damagedError(m_fileName);
                QVariant value = cellValue(cell);
                const auto boolean = sheet->booleans.find(cellKey(r, c));
                // FreeXL gives a boolean cell as a number or passes over a formula that holds one,
                // so the scanned value wins for that position.
                if (boolean != sheet->booleans.end())
                    value = *boolean;
                if (!value.isValid())
                    continue;
                // The row grows only as far as its last non-empty cell. Gaps before it stay
                // invalid QVariants, so each value keeps its column index.
                if (row.cells.size() <= c)
                    row.cells.resize(c + 1);
                row.cells[c] = value;
            }
            // A row with no values is dropped. The rows kept carry their sheet index in row.index,
            // so gaps between them stay visible.
            if (!row.cells.isEmpty())
                raw.rows.append(std::move(row));
        }
        return buildTable(name, std::move(raw));
    }

private:
    // Turns one FreeXL cell into the value types the table promises. A kind not handled here, such
    // as an empty cell, gives an invalid QVariant.
    static QVariant cellValue(const FreeXL_CellValue &cell)
    {
        switch (cell.type) {
        case FREEXL_CELL_INT:
            // Integers are widened to double, so every number reaches the reader as the same type.
            return double(cell.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return cell.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT: {
            const QString text = QString::fromUtf8(cell.value.text_value);
            // An empty string counts as an empty cell, so a row of blank strings is dropped like
            // an empty row.
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        case FREEXL_CELL_DATE:
            return QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
        case FREEXL_CELL_DATETIME: {
            const QDateTime when = QDateTime::fromString(
                    QString::fromLatin1(cell.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            // FreeXL reports a date whose time is midnight as a date and time.
            return when.time() == QTime(0, 0) ? QVariant(when.date()) : QVariant(when);
        }
        case FREEXL_CELL_TIME:
            return QTime::fromString(QString::fromLatin1(cell.value.text_value),
                                     QStringLiteral("HH:mm:ss"));
        default:
            return {};
        }
    }

    QList<Sheet> m_sheets;
};

} // namespace

// The checks run from cheapest to dearest: the container, its encryption streams, the FILEPASS
// record, and only then FreeXL.
std::unique_ptr<TWorkbook> openXls(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw damagedError(fileName);
    TCompoundFile container;
    if (!container.load(file.readAll()))
        throw damagedError(fileName);
    // An encrypted .xlsx travels in the same container as an .xls.
    if (container.hasStream(QStringLiteral("EncryptedPackage"))
        || container.hasStream(QStringLiteral("EncryptionInfo")))
        throw encryptedError(fileName);
    QByteArray stream;
    // A file with only a "Book" stream (an older BIFF) is let through with an empty stream.
    // scanWorkbook then finds nothing and FreeXL alone reads it.
    if (!container.stream(QStringLiteral("Workbook"), &stream)
        && !container.hasStream(QStringLiteral("Book")))
        throw noWorkbookError(fileName); // a Word document or another program's file
    const TBiffScan scan = scanWorkbook(stream);
    if (scan.encrypted)
        throw encryptedError(fileName);

    const void *handle = nullptr;
    const auto close = qScopeGuard([&] { freexl_close(handle); });
    unsigned int count = 0;
    unsigned int password = 0;
    if (freexl_open_info(QFile::encodeName(fileName).constData(), &handle) != FREEXL_OK)
        throw damagedError(fileName);
    // FreeXL may also report a password-protected file; it is refused here with the same
    // encryption message.
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
        && password == FREEXL_BIFF_OBFUSCATED)
        throw encryptedError(fileName);
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw damagedError(fileName);

    QList<TXlsWorkbook::Sheet> sheets;
    // The index is passed to FreeXL as an unsigned short, so the loop stops at 0xFFFF whatever
    // count FreeXL reports.
    for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, (unsigned short)i, &name) != FREEXL_OK || !name)
            throw damagedError(fileName);
        TXlsWorkbook::Sheet sheet{QString::fromUtf8(name), (unsigned short)i, {}, {}};
        // Pairs the FreeXL sheet with its scan entry by name rather than by position, since the
        // two lists are built separately. Where names repeat, the first match wins.
        const auto known = std::find_if(scan.sheets.begin(), scan.sheets.end(),
                                        [&](const TBiffSheet &s) { return s.name == sheet.name; });
        // A sheet with no scan entry (an older BIFF, or a name the scan could not read) is kept,
        // visible, with no merges and no booleans.
        if (known != scan.sheets.end()) {
            if (!known->visible || !known->worksheet)
                continue;
            sheet.merges = known->merges;
            sheet.booleans = known->booleans;
        }
        sheets.append(sheet);
    }
    return std::make_unique<TXlsWorkbook>(fileName, std::move(sheets));
}

} // namespace sheet
