// The exports of a laid-out report: PDF, page images, a spreadsheet and HTML. Every file is
// written under a name of its own beside the final one and takes the final name only when it
// is complete, so an error half-way leaves no file behind and an older file stays as it was.

#include "platform/report/Preview.h"
#include "platform/report/ReportEngine.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <xlsxwriter.h>

namespace {

// Builds the error, which the callers throw; the message names the file with the platform's
// separators and asks the user to check that the folder exists, that it may be written and that no
// other program holds the file open.
EReportError writeError(const QString &fileName)
{
    return EReportError(
            QStringLiteral("无法写入文件\"%1\", 请检查文件夹是否存在, 是否有写入权限, "
                           "以及文件是否正被其他程序打开.")
                    .arg(QDir::toNativeSeparators(fileName)));
}

// Zero margins and millimetre units, so the painter's origin is the corner of the sheet and the
// page size reaches the output exactly as the report laid it out.
QPageLayout pageLayout(const TRenderedPage &page)
{
    // An exact size: a 241 x 140 mm form must not become the nearest standard paper.
    const QPageSize size(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// ------------------------------------------------------------------------------------------
// Spreadsheet

// Positions closer than this fall into one row or column: items of one band line drawn a
// hair apart by rounding belong together.
constexpr double kGridToleranceMm = 0.5;

// Takes a copy and sorts it, then keeps a position only when it lies more than the tolerance past
// the last line kept; e.g. 10.0, 10.3, 10.6, 20 gives 10.0, 10.6, 20, because 10.3 joins 10.0 but
// 10.6 is measured against 10.0, not 10.3. An empty list gives no lines.
QList<double> gridLines(QList<double> positions)
{
    std::sort(positions.begin(), positions.end());
    QList<double> lines;
    for (double p : positions)
        if (lines.isEmpty() || p - lines.last() > kGridToleranceMm)
            lines << p;
    return lines;
}

// The index of the grid line a position falls on (the last line at or before it).
int lineIndex(const QList<double> &lines, double position)
{
    const auto it = std::upper_bound(lines.begin(), lines.end(), position + kGridToleranceMm);
    return std::max(0, int(it - lines.begin()) - 1);
}

// The last grid line an extent reaches into: an item spans the columns whose left edge lies
// inside it.
int lastLineIndex(const QList<double> &lines, int first, double end)
{
    int last = first;
    while (last + 1 < lines.size() && lines[last + 1] < end - kGridToleranceMm)
        ++last;
    return last;
}

// A text that reads as a number becomes a number cell, with a format that shows it as the
// report did. Codes and document numbers stay text: leading zeros, and long digit strings
// without separators (phone numbers, bar codes).
bool parseNumber(const QString &text, double &value, QString &format)
{
    // Compiled once; it accepts an optional minus, then either comma groups of three or plain
    // digits, then optional decimals; capture 1 is the whole part and capture 2 the decimals. A
    // plus sign, a leading dot or an exponent do not match.
    static const QRegularExpression number(
            QStringLiteral("^-?(\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.(\\d+))?$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch())
        return false;
    const QString whole = m.captured(1);
    const bool grouped = whole.contains(u',');
    const int decimals = int(m.captured(2).size());
    // "0" and "0.5" pass because the whole part is a single digit; "007" stays text.
    if (whole.size() > 1 && whole.startsWith(u'0'))
        return false;
    // Ten or more plain digits with no commas and no decimals stay text; "123456789" still becomes
    // a number.
    if (!grouped && decimals == 0 && whole.size() > 9)
        return false;
    bool ok = false;
    // Commas are removed before converting; e.g. "1,234.50" gives 1234.5.
    value = QString(t).remove(u',').toDouble(&ok);
    if (!ok)
        return false;
    // Same example: grouped with two decimals gives "#,##0.00", so the cell shows the trailing
    // zero the report printed.
    format = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        format += u'.' + QString(decimals, u'0');
    return true;
}

// Keeps the low 24 bits, the red, green and blue, and drops alpha.
lxw_color_t lxwColor(const QColor &c)
{
    return lxw_color_t(c.rgb() & 0xFFFFFF);
}

struct WorkbookCloser
{
    // workbook_close writes the file and frees the workbook: it is the only way to free one,
    // so a workbook given up half-way is written too (and its part file removed afterwards).
    void operator()(lxw_workbook *book) const noexcept { workbook_close(book); }
};
using WorkbookPtr = std::unique_ptr<lxw_workbook, WorkbookCloser>;

// One sheet cell to write: row and col are its top-left in sheet rows (page offset applied),
// lastRow and lastCol the far corner of the span it may merge, item supplies the style, and text
// may join several items' texts.
struct SheetCell
{
    int row = 0, col = 0, lastRow = 0, lastCol = 0;
    const TPrimitive *item = nullptr;
    QString text;
};

// Gives each distinct style one workbook format, so cells that look alike share it; the formats
// are created through the workbook and are not freed here.
class XlsxFormats
{
public:
    explicit XlsxFormats(lxw_workbook *book)
        : m_book(book)
    { }

    lxw_format *format(const TPrimitive &p, const QString &numberFormat)
    {
        const Qt::Alignment a = Qt::Alignment(p.alignment);
        // The key holds each value the format below reads, including the number format, so a hit
        // returns a format built from the same values; an error item keys on red as it is drawn
        // red.
        const QString key = QStringLiteral("%1|%2|%3%4%5|%6|%7|%8|%9|%10|%11")
                                    .arg(p.fontFamily)
                                    .arg(p.fontSize)
                                    .arg(p.bold)
                                    .arg(p.italic)
                                    .arg(p.underline)
                                    .arg(int(a))
                                    .arg(p.wordWrap)
                                    .arg(p.isError ? 0xFF0000u : p.color.rgb())
                                    .arg(p.fill.isValid() ? p.fill.rgb() : 0u)
                                    .arg(p.frameSides)
                                    .arg(numberFormat);
        auto it = m_formats.find(key);
        if (it != m_formats.end())
            return *it;
        lxw_format *f = workbook_add_format(m_book);
        // Takes the first name ReportFontFamilies gives; the byte array lives until
        // format_set_font_name has read it.
        const QByteArray family = ReportFontFamilies(p.fontFamily).first().toUtf8();
        format_set_font_name(f, family.constData());
        format_set_font_size(f, p.fontSize);
        if (p.bold)
            format_set_bold(f);
        if (p.italic)
            format_set_italic(f);
        if (p.underline)
            format_set_underline(f, LXW_UNDERLINE_SINGLE);
        const QColor color = p.isError ? QColor(Qt::red) : p.color;
        // Black is left as the font default, so only other colours are set on the format.
        if (color != Qt::black)
            format_set_font_color(f, lxwColor(color));
        if (p.fill.isValid()) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxwColor(p.fill));
        }
        // The checks run in this order, so a centred flag wins over right or justify; anything
        // else is left-aligned.
        if (a & Qt::AlignHCenter)
            format_set_align(f, LXW_ALIGN_CENTER);
        else if (a & Qt::AlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else if (a & Qt::AlignJustify)
            format_set_align(f, LXW_ALIGN_JUSTIFY);
        else
            format_set_align(f, LXW_ALIGN_LEFT);
        // Vertical alignment likewise: centre, then bottom, else top.
        if (a & Qt::AlignVCenter)
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        else if (a & Qt::AlignBottom)
            format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
        else
            format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
        if (p.wordWrap)
            format_set_text_wrap(f);
        // Frame bits: 1 left, 2 top, 4 right, 8 bottom, the same bits the HTML output reads.
        if (p.frameSides & 1)
            format_set_left(f, LXW_BORDER_THIN);
        if (p.frameSides & 2)
            format_set_top(f, LXW_BORDER_THIN);
        if (p.frameSides & 4)
            format_set_right(f, LXW_BORDER_THIN);
        if (p.frameSides & 8)
            format_set_bottom(f, LXW_BORDER_THIN);
        if (!numberFormat.isEmpty())
            format_set_num_format(f, numberFormat.toUtf8().constData());
        else
            format_set_num_format_index(f, 49); // text: "007" keeps its zeros
        m_formats.insert(key, f);
        return f;
    }

private:
    lxw_workbook *m_book;
    QHash<QString, lxw_format *> m_formats;
};

// Turns a library error into a report error: a text longer than the cell limit gets its own
// message naming the file, every other failure the plain write error.
void check(lxw_error error, const QString &fileName)
{
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        throw EReportError(
                QStringLiteral("写入Excel文件\"%1\"时出错: 有单元格的文字超过了32767个字符.")
                        .arg(QDir::toNativeSeparators(fileName)));
    if (error != LXW_NO_ERROR)
        throw writeError(fileName);
}

// Lays the text items of every page on one sheet, the pages one below the other: the columns
// are the distinct left edges of all pages, the rows each page's distinct top edges.
void writeSheet(lxw_workbook *book, const TRenderedReport &report, const QString &fileName)
{
    // One sheet with the library's default name holds every page.
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    XlsxFormats formats(book);

    // Columns come from the left edges of all pages together, so every page lines up in the same
    // columns.
    QList<double> lefts;
    for (const TRenderedPage &page : report.pages)
        for (const TPrimitive &p : page.items)
            if (p.kind == TPrimitive::Text)
                lefts << p.rect.left();
    const QList<double> columns = gridLines(lefts);

    // The right edge of the widest text starting in each column, used to size the last column.
    QList<double> columnRight(columns.size(), 0);
    // Sorted by (row, column), so later loops visit cells in sheet order and keep the first text
    // placed in a cell.
    std::map<std::pair<int, int>, SheetCell> cells; // by (row, column): in sheet order
    QList<lxw_row_t> pageBreaks;
    int rowBase = 0;
    for (const TRenderedPage &page : report.pages) {
        QList<double> tops;
        for (const TPrimitive &p : page.items)
            if (p.kind == TPrimitive::Text)
                tops << p.rect.top();
        const QList<double> rows = gridLines(tops);
        // A page without text adds no rows and no page break.
        if (rows.isEmpty())
            continue;
        // A page break before each later page's first row; rowBase is 0 only before the first page
        // with text.
        if (rowBase > 0)
            pageBreaks << lxw_row_t(rowBase);
        QList<double> rowBottom(rows.size(), 0);
        QList<const TPrimitive *> items;
        for (const TPrimitive &p : page.items)
            if (p.kind == TPrimitive::Text)
                items << &p;
        // Top to bottom, left to right, so that a text sharing a cell with an earlier one
        // follows it.
        std::stable_sort(items.begin(), items.end(), [](const TPrimitive *a, const TPrimitive *b) {
            return a->rect.top() != b->rect.top() ? a->rect.top() < b->rect.top()
                                                  : a->rect.left() < b->rect.left();
        });
        // Each item lands on the row and column lines its top-left corner falls on; the bottom and
        // right edges it reaches are recorded for the sizes below.
        for (const TPrimitive *p : items) {
            const int r = lineIndex(rows, p->rect.top());
            const int c = lineIndex(columns, p->rect.left());
            rowBottom[r] = std::max(rowBottom[r], p->rect.bottom());
            columnRight[c] = std::max(columnRight[c], p->rect.right());
            const auto key = std::make_pair(rowBase + r, c);
            auto it = cells.find(key);
            // A second text in an occupied cell is appended with a space, keeping the first item's
            // style and span; empty texts add nothing.
            if (it != cells.end()) {
                if (!p->text.isEmpty())
                    it->second.text += (it->second.text.isEmpty() ? QString() : QStringLiteral(" "))
                            + p->text;
                continue;
            }
            SheetCell cell;
            cell.row = rowBase + r;
            cell.col = c;
            // The span covers the lines the item's box reaches into, shifted by the rows of
            // earlier pages.
            cell.lastRow = rowBase + lastLineIndex(rows, r, p->rect.bottom());
            cell.lastCol = lastLineIndex(columns, c, p->rect.right());
            cell.item = p;
            cell.text = p->text;
            cells.emplace(key, cell);
        }
        // Row heights: to the next row's top; the last row as deep as its tallest text.
        for (int r = 0; r < rows.size(); ++r) {
            // Millimetres become points at 72 per inch; e.g. rows at 10 and 15 mm give 5 mm, about
            // 14.17 pt; a height below 1 mm is raised to 1 mm.
            const double bottom = r + 1 < rows.size() ? rows[r + 1] : rowBottom[r];
            const double points = std::max(bottom - rows[r], 1.0) * 72 / 25.4;
            check(worksheet_set_row(sheet, lxw_row_t(rowBase + r), points, nullptr), fileName);
        }
        // The next page starts below this page's rows.
        rowBase += int(rows.size());
    }

    for (int c = 0; c < columns.size(); ++c) {
        // The last column ends at its widest text; e.g. columns 20 mm apart give a width of about
        // 10.5 characters.
        const double right = c + 1 < columns.size() ? columns[c + 1] : columnRight[c];
        // A character of the default spreadsheet font is about 1.9 mm wide.
        const double width = std::max(right - columns[c], 1.0) / 1.9;
        check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr), fileName);
    }

    // A text merges the cells its box covers, unless another text starts inside them.
    QHash<qint64, bool> taken;
    auto cellKey = [](int r, int c) { return (qint64(r) << 20) | c; };
    // Every text's start cell is marked first, so a span stops at another text whatever the order
    // it comes in.
    for (const auto &entry : cells)
        taken.insert(cellKey(entry.second.row, entry.second.col), true);
    // In sheet order; each merged span is marked as it is accepted, so a later text whose span
    // overlaps an earlier one shrinks. E.g. a text at (0,0) spanning to (0,2) with another text
    // starting at (0,1) stays a single cell.
    for (auto &entry : cells) {
        SheetCell &cell = entry.second;
        bool free = true;
        for (int r = cell.row; free && r <= cell.lastRow; ++r)
            for (int c = cell.col; free && c <= cell.lastCol; ++c)
                if ((r != cell.row || c != cell.col) && taken.contains(cellKey(r, c)))
                    free = false;
        // A blocked span shrinks to its start cell rather than to a smaller merge.
        if (!free) {
            cell.lastRow = cell.row;
            cell.lastCol = cell.col;
            continue;
        }
        for (int r = cell.row; r <= cell.lastRow; ++r)
            for (int c = cell.col; c <= cell.lastCol; ++c)
                taken.insert(cellKey(r, c), true);
    }

    for (const auto &entry : cells) {
        const SheetCell &cell = entry.second;
        double value = 0;
        QString numberFormat;
        // Error markers always stay text, whatever they read as.
        const bool isNumber = !cell.item->isError && parseNumber(cell.text, value, numberFormat);
        lxw_format *format = formats.format(*cell.item, isNumber ? numberFormat : QString());
        const auto row = lxw_row_t(cell.row);
        const auto col = lxw_col_t(cell.col);
        const QByteArray text = cell.text.toUtf8();
        // A merged number is written as an empty merge first and then as the number into the
        // top-left cell, so the merged cell holds a numeric value in its format.
        if (cell.lastRow > cell.row || cell.lastCol > cell.col)
            check(worksheet_merge_range(sheet, row, col, lxw_row_t(cell.lastRow),
                                        lxw_col_t(cell.lastCol), isNumber ? "" : text.constData(),
                                        format),
                  fileName);
        if (isNumber)
            check(worksheet_write_number(sheet, row, col, value, format), fileName);
        else if (!text.isEmpty())
            check(worksheet_write_string(sheet, row, col, text.constData(), format), fileName);
    }

    // Breaks are set only when more than one page has text.
    if (!pageBreaks.isEmpty()) {
        pageBreaks << 0; // the list ends with a zero
        check(worksheet_set_h_pagebreaks(sheet, pageBreaks.data()), fileName);
    }
}

// ------------------------------------------------------------------------------------------
// HTML

QString mm(double v)
{
    // Two decimals and the CSS unit; e.g. 12.345 gives "12.35mm" or "12.34mm" as the number
    // rounds.
    return QString::number(v, 'f', 2) + QStringLiteral("mm");
}

QString cssColor(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

QString escaped(const QString &text)
{
    QString out = text.toHtmlEscaped();
    // Apostrophes are replaced as well as the characters toHtmlEscaped handles, so the text may
    // also stand in a single-quoted attribute.
    out.replace(u'\'', QStringLiteral("&#39;"));
    return out;
}

QString htmlText(const TPrimitive &p)
{
    // The box is placed absolutely in the page block, in millimetres from its top-left corner.
    QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                            .arg(mm(p.rect.left()), mm(p.rect.top()), mm(p.rect.width()),
                                 mm(p.rect.height()));
    QStringList families;
    for (const QString &f : ReportFontFamilies(p.fontFamily))
        families << u'\'' + QString(f).remove(u'\'') + u'\'';
    style += QStringLiteral("font-family:%1,sans-serif;font-size:%2pt;")
                     .arg(families.join(u','))
                     .arg(p.fontSize);
    if (p.bold)
        style += QStringLiteral("font-weight:bold;");
    if (p.italic)
        style += QStringLiteral("font-style:italic;");
    if (p.underline)
        style += QStringLiteral("text-decoration:underline;");
    const QColor color = p.isError ? QColor(Qt::red) : p.color;
    if (color != Qt::black)
        style += QStringLiteral("color:%1;").arg(cssColor(color));
    if (p.fill.isValid())
        style += QStringLiteral("background:%1;").arg(cssColor(p.fill));
    // Frames use the item's line width and frame colour on the sides its bits name.
    const QString border = QStringLiteral("%1 solid %2;").arg(mm(p.lineWidth), cssColor(p.frameColor));
    if (p.frameSides & 1)
        style += QStringLiteral("border-left:") + border;
    if (p.frameSides & 2)
        style += QStringLiteral("border-top:") + border;
    if (p.frameSides & 4)
        style += QStringLiteral("border-right:") + border;
    if (p.frameSides & 8)
        style += QStringLiteral("border-bottom:") + border;
    const Qt::Alignment a = Qt::Alignment(p.alignment);
    // The text class is a flex box, so justify-content places a single line horizontally and
    // text-align places wrapped lines; justify sets only text-align.
    if (a & Qt::AlignHCenter)
        style += QStringLiteral("justify-content:center;text-align:center;");
    else if (a & Qt::AlignRight)
        style += QStringLiteral("justify-content:flex-end;text-align:right;");
    else if (a & Qt::AlignJustify)
        style += QStringLiteral("text-align:justify;");
    // Vertical placement by align-items; with no flag the text sits at the top, the flex start.
    if (a & Qt::AlignVCenter)
        style += QStringLiteral("align-items:center;");
    else if (a & Qt::AlignBottom)
        style += QStringLiteral("align-items:flex-end;");
    // The text class keeps spaces and line breaks without wrapping; word wrap lets lines wrap and
    // breaks words longer than the box.
    if (p.wordWrap)
        style += QStringLiteral("white-space:pre-wrap;overflow-wrap:anywhere;");
    return QStringLiteral("<div class=\"t\" style=\"%1\">%2</div>\n")
            .arg(style, escaped(p.text));
}

QString imageDataUrl(const QByteArray &bytes)
{
    // PNG and JPEG bytes are recognised by their signature and embedded as they are; anything else
    // is decoded and re-encoded as PNG, and bytes that do not decode give an empty string, which
    // the caller skips.
    if (bytes.startsWith("\x89PNG"))
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
    if (bytes.startsWith("\xFF\xD8"))
        return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    QByteArray png;
    {
        // The buffer is closed at the end of the block, before the PNG bytes are read.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// Lines and rectangles go into one drawing per page, in millimetres like everything else.
QString htmlShapes(const TRenderedPage &page)
{
    QString shapes;
    // Appends one SVG line in page millimetres, which the viewBox below makes the drawing's units.
    auto line = [&](QPointF a, QPointF b, const QColor &color, double width) {
        shapes += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
                                 "stroke-width=\"%6\"/>")
                          .arg(a.x())
                          .arg(a.y())
                          .arg(b.x())
                          .arg(b.y())
                          .arg(cssColor(color))
                          .arg(width);
    };
    for (const TPrimitive &p : page.items) {
        const QRectF r = p.rect;
        if (p.kind == TPrimitive::Line) {
            line(r.topLeft(), r.bottomRight(), p.color, p.lineWidth);
        } else if (p.kind == TPrimitive::Rect) {
            // The fill is drawn before the sides, so the frame lies over it.
            if (p.fill.isValid())
                shapes += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                                         "fill=\"%5\"/>")
                                  .arg(r.x())
                                  .arg(r.y())
                                  .arg(r.width())
                                  .arg(r.height())
                                  .arg(cssColor(p.fill));
            // A rectangle with no frame bits draws all four sides (15 is 1|2|4|8) in its own
            // colour; with frame bits only those sides, in the frame colour.
            const int sides = p.frameSides ? p.frameSides : 15;
            const QColor color = p.frameSides ? p.frameColor : p.color;
            if (sides & 1)
                line(r.topLeft(), r.bottomLeft(), color, p.lineWidth);
            if (sides & 2)
                line(r.topLeft(), r.topRight(), color, p.lineWidth);
            if (sides & 4)
                line(r.topRight(), r.bottomRight(), color, p.lineWidth);
            if (sides & 8)
                line(r.bottomLeft(), r.bottomRight(), color, p.lineWidth);
        }
    }
    // A page without lines or rectangles gets no drawing at all.
    if (shapes.isEmpty())
        return {};
    // Size in CSS millimetres and a viewBox in plain numbers, so one unit is one millimetre; e.g.
    // A4 gives 210.00mm by 297.00mm with viewBox 0 0 210 297.
    return QStringLiteral("<svg class=\"s\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %3 %4\">%5"
                          "</svg>\n")
            .arg(mm(page.size.width()), mm(page.size.height()))
            .arg(page.size.width())
            .arg(page.size.height())
            .arg(shapes);
}

} // namespace

namespace ReportOutput {

void exportPdf(const TRenderedReport &report, const QString &fileName)
{
    // The save file writes beside the target and replaces it only on commit; leaving by an
    // exception discards it.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw writeError(fileName);
    {
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("澄川销售管理系统"));
        writer.setTitle(QFileInfo(fileName).completeBaseName());
        // The first page's size is set before painting begins; each later page sets its size
        // before newPage opens it.
        if (!report.pages.isEmpty())
            writer.setPageLayout(pageLayout(report.pages.first()));
        QPainter painter;
        if (!painter.begin(&writer))
            throw writeError(fileName);
        // Pixels per millimetre from the writer's resolution; e.g. 1200 dpi gives about 47.24; PDF
        // output takes no offset.
        const TPaintOptions options {writer.resolution() / 25.4, false, QPointF()};
        for (qsizetype i = 0; i < report.pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(pageLayout(report.pages[i]));
                writer.newPage();
            }
            PaintPage(painter, report.pages[i], options);
        }
        painter.end();
    }
    if (!file.commit())
        throw writeError(fileName);
}

void printReport(const TRenderedReport &report, QPrinter &printer)
{
    // An empty report prints nothing and opens no painter.
    const int count = int(report.pages.size());
    if (count == 0)
        return;
    int from = 1;
    int to = count;
    // Page numbers are 1-based; a range applies only when chosen with a positive start, and its
    // end is clamped to the page count; e.g. 5 pages and 3–9 print 3 to 5, while 7–9 prints
    // nothing.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage();
        to = printer.toPage() > 0 ? std::min(printer.toPage(), count) : count;
    }
    if (from > to)
        return;
    // A printer that cannot make copies itself gets each copy sent whole.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());

    // On a continuous form the feed drifts by about as much on every form, so the correction
    // adds up form after form of the job; cut sheets start afresh and take the offset only.
    const TPrinterCalibration calibration = calibrationFor(printer.printerName());
    // E.g. a drift of 0.3 mm moves the fifth form of the job (form 4) down by 1.2 mm on top of the
    // offset.
    const double drift = report.continuous ? calibration.topOfFormMm : 0;

    // Each page on paper of its own size, from the corner of the sheet: a continuous form is
    // exactly as long as its page, so nothing is fed between two forms.
    printer.setFullPage(true);
    // The first printed page's size is set before painting begins; paper tracks the size in use so
    // the layout is changed only when a page's size differs.
    printer.setPageLayout(pageLayout(report.pages[from - 1]));
    QSizeF paper = report.pages[from - 1].size;
    QPainter painter;
    // A failure to begin reports the output file when printing to a file, otherwise the printer by
    // name.
    if (!painter.begin(&printer)) {
        if (!printer.outputFileName().isEmpty())
            throw writeError(printer.outputFileName());
        throw EReportError(QStringLiteral("无法开始打印, 请检查打印机\"%1\"是否已连接并且可用.")
                                   .arg(printer.printerName()));
    }
    TPaintOptions options {printer.resolution() / 25.4, false, calibration.offsetMm};
    int form = 0;
    for (int copy = 0; copy < copies; ++copy) {
        // form counts every page sent, across copies, so the drift keeps adding up through the
        // whole job.
        for (int i = from - 1; i < to; ++i, ++form) {
            const TRenderedPage &page = report.pages[i];
            if (form > 0) {
                if (page.size != paper) {
                    printer.setPageLayout(pageLayout(page));
                    paper = page.size;
                }
                printer.newPage();
            }
            options.offsetMm = calibration.offsetMm + QPointF(0, form * drift);
            PaintPage(painter, page, options);
        }
    }
    painter.end();
}

QStringList exportImages(const TRenderedReport &report, const QString &fileName,
                         const char *format, int dpi)
{
    // The suffix comes from the file name or else from the format, lower-cased, with "jpeg"
    // written as "jpg"; e.g. "out.png" for three pages gives out_1.png to out_3.png.
    const QFileInfo target(fileName);
    QString suffix = target.suffix();
    if (suffix.isEmpty()) {
        suffix = QString::fromLatin1(format).toLower();
        if (suffix == QLatin1String("jpeg"))
            suffix = QStringLiteral("jpg");
    }
    const QString base = target.dir().filePath(target.completeBaseName());
    // Pixels per millimetre; e.g. 300 dpi gives about 11.81, so a 210 mm wide page is 2480 pixels.
    const double k = dpi / 25.4;

    QStringList written;
    // A failure half-way takes the pages already written with it: one export, one result.
    auto removeWritten = qScopeGuard([&written] {
        for (const QString &name : std::as_const(written))
            QFile::remove(name);
    });
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        const TRenderedPage &page = report.pages[i];
        const QString name = QStringLiteral("%1_%2.%3").arg(base).arg(i + 1).arg(suffix);
        // At least one pixel each way, so a zero-sized page still makes an image.
        QImage image(std::max(1, qRound(page.size.width() * k)),
                     std::max(1, qRound(page.size.height() * k)), QImage::Format_RGB32);
        // The resolution is recorded in the file as dots per metre; e.g. 300 dpi gives 11811.
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        // The format has no alpha, so the page is first filled white like paper.
        image.fill(Qt::white);
        {
            // The painter ends with the block, before the image is saved.
            QPainter painter(&image);
            PaintPage(painter, page, TPaintOptions {k, false, QPointF()});
        }
        QSaveFile file(name);
        // Each page goes through its own save file, so a failed page leaves no part of itself.
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, format) || !file.commit())
            throw writeError(name);
        written << name;
    }
    // Only after every page is written are the files kept.
    removeWritten.dismiss();
    return written;
}

void exportXlsx(const TRenderedReport &report, const QString &fileName)
{
    const QFileInfo target(fileName);
    // A folder of that name is refused before anything is created.
    if (target.isDir())
        throw writeError(fileName);
    // Reserves a unique name in the target's own folder, so the final rename stays on one file
    // system; the file is kept and closed because the library writes that path itself.
    QTemporaryFile claim(
            target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.tmp")));
    claim.setAutoRemove(false);
    if (!claim.open())
        throw writeError(fileName);
    const QString partName = claim.fileName();
    claim.close();
    // Declared before the workbook, so that it runs after the workbook's closer has written
    // the part file.
    auto removePart = qScopeGuard([&partName] { QFile::remove(partName); });

    // Zeroed options, with the library's own scratch files in the system temporary folder; the
    // byte array outlives the workbook.
    lxw_workbook_options options {};
    const QByteArray tmp = QFile::encodeName(QDir::tempPath());
    options.tmpdir = const_cast<char *>(tmp.constData());
    const QByteArray path = QFile::encodeName(partName);
    WorkbookPtr book(workbook_new_opt(path.constData(), &options));
    if (!book)
        throw writeError(fileName);
    writeSheet(book.get(), report, fileName);
    // The workbook is released to an explicit close so its result can be checked; if writeSheet
    // throws, the closer writes it instead and the guard then removes the part file.
    check(workbook_close(book.release()), fileName);

    std::error_code failed;
    // The finished part file takes the final name, replacing a file that already has it.
    std::filesystem::rename(QFileInfo(partName).filesystemAbsoluteFilePath(),
                            target.filesystemAbsoluteFilePath(), failed);
    if (failed)
        throw writeError(fileName);
    // The part file now carries the final name, so the guard must not remove it.
    removePart.dismiss();
}

void exportHtml(const TRenderedReport &report, const QString &fileName)
{
    // The whole document is built in memory and written in one go.
    QString html;
    // Page blocks are relative boxes with a break after each; drawings sit at their page's origin,
    // texts and images are absolute; print drops the grey background and margins.
    html += QStringLiteral(
            "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n"
            "<style>\n"
            "body{background:#888;margin:0;padding:8mm 0}\n"
            ".p{position:relative;overflow:hidden;background:#fff;margin:0 auto 8mm;"
            "page-break-after:always;break-after:page}\n"
            ".s{position:absolute;left:0;top:0}\n"
            ".t{position:absolute;box-sizing:border-box;overflow:hidden;display:flex;"
            "padding:0 0.5mm;white-space:pre;line-height:1.15}\n"
            ".i{position:absolute}\n"
            "@media print{body{background:none;padding:0}.p{margin:0}}\n"
            "</style>\n</head>\n<body>\n")
                    .arg(escaped(QFileInfo(fileName).completeBaseName()));
    for (const TRenderedPage &page : report.pages) {
        html += QStringLiteral("<div class=\"p\" style=\"width:%1;height:%2\">\n")
                        .arg(mm(page.size.width()), mm(page.size.height()));
        // The drawing comes first, so text and images, placed later in the page, paint over it.
        html += htmlShapes(page);
        for (const TPrimitive &p : page.items) {
            if (p.kind == TPrimitive::Text) {
                html += htmlText(p);
            } else if (p.kind == TPrimitive::Image) {
                const QString url = imageDataUrl(p.image);
                if (url.isEmpty())
                    continue;
                // Keeping the aspect letterboxes the image inside its box; otherwise it is
                // stretched to fill it.
                html += QStringLiteral("<img class=\"i\" style=\"left:%1;top:%2;width:%3;"
                                       "height:%4;object-fit:%5\" src=\"%6\" alt=\"\">\n")
                                .arg(mm(p.rect.left()), mm(p.rect.top()), mm(p.rect.width()),
                                     mm(p.rect.height()),
                                     p.keepAspect ? QStringLiteral("contain")
                                                  : QStringLiteral("fill"),
                                     url);
            }
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");

    // Written through a save file, so the target is replaced only when commit succeeds.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw writeError(fileName);
    file.write(html.toUtf8());
    if (!file.commit())
        throw writeError(fileName);
}

} // namespace ReportOutput
