#include "data/StandardReport.h"

#include "platform/dataset/DataSet.h"

#include <algorithm>

namespace {

// A column's natural width: a 10-point character takes about 2 mm (a Chinese one twice
// that, but display widths count the narrow kind). Bounds keep a code column readable and a
// 100-character note from taking the page.
constexpr double MmPerChar = 2.0;
constexpr double MinColumnMm = 12;
constexpr double MaxColumnMm = 60;
constexpr double TitleMmPerChar = 4.0; // a bold Chinese character of the 10-point title, with room
// More columns than this, or a table much wider than a portrait page, print across.
constexpr int PortraitMaxColumns = 8;
constexpr double LandscapeWidthFactor = 1.25;

constexpr double HeadingHeight = 10;
constexpr double CompanyHeight = 8;
constexpr double HeaderLineHeight = 6;
constexpr double RowHeight = 7;
constexpr int HeaderFieldsPerLine = 2;

// Captions and titles print as they stand: a "[" of theirs must not open an expression.
QString literal(const QString &text)
{
    QString t = text;
    return t.replace(QLatin1Char('['), QStringLiteral("[["));
}

QString fieldExpression(const QString &dataSet, const TField *field)
{
    return QStringLiteral("[%1.\"%2\"]").arg(dataSet, field->FieldName());
}

TReportItem textItem(const QRectF &geometry, const QString &text)
{
    TReportItem item;
    item.kind = TItemKind::Text;
    item.geometry = geometry;
    item.text = text;
    return item;
}

double naturalWidth(const TField *field)
{
    const int chars = std::max(field->DisplayWidth(), int(field->DisplayLabel().size()) * 2);
    return std::clamp(chars * MmPerChar, MinColumnMm, MaxColumnMm);
}

} // namespace

QList<TField *> PrintableFields(const TDataSet *dataSet)
{
    QList<TField *> list;
    if (!dataSet)
        return list;
    for (TField *f : dataSet->Fields()) {
        if (f->Visible() && f->DataType() != TFieldType::Blob)
            list << f;
    }
    return list;
}

bool IsSummedField(const TField *field)
{
    if (field->DataType() != TFieldType::Float && field->DataType() != TFieldType::Currency)
        return false;
    for (const char *factor : {"Price", "Discount", "Rate"}) {
        if (field->FieldName().contains(QLatin1String(factor), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool IsDocumentPrintGroup(int groupId)
{
    switch (groupId) {
    case 1: // delivery notes
    case 5: // receipts
    case 6: // other receivables
    case 48: // orders
    case 54: // sales plans
    case 55: // quotations
    case 59: // expenses
        return true;
    default:
        return false;
    }
}

QString ReportNumberFormat(const TField *field)
{
    QString format = field->DisplayFormat();
    if (format.startsWith(QLatin1Char(','))) // the old style: a leading comma groups thousands
        format = QStringLiteral("#,##") + format.mid(1);
    if (format.isEmpty() && field->DataType() == TFieldType::Currency)
        format = QStringLiteral("#,##0.00");
    return format;
}

TReportTemplate BuildStandardReport(const QList<TDataSet *> &dataSets,
                                    const TStandardReportOptions &options)
{
    TReportTemplate t;
    t.title = options.title;
    const int table = options.headerFirst && dataSets.size() >= 2 ? 1 : 0;
    const QString tableName = QStringLiteral("d%1").arg(table);
    const QList<TField *> columns = PrintableFields(dataSets.value(table));

    QList<double> widths;
    double natural = 0;
    for (const TField *f : columns) {
        widths << naturalWidth(f);
        natural += widths.last();
    }
    const double portraitWidth = t.page.paper.width() - t.page.margins.left() - t.page.margins.right();
    t.page.landscape = columns.size() > PortraitMaxColumns
            || natural > portraitWidth * LandscapeWidthFactor;
    const double pageWidth = t.page.size().width() - t.page.margins.left() - t.page.margins.right();
    // The table always spans the page: narrow tables widen, wide ones narrow. Narrowing never
    // takes a column below the width of its title (a six-digit post code would otherwise stand
    // one digit a line); the columns that can give share the rest by their natural widths.
    QList<double> floors;
    double floorSum = 0;
    for (const TField *f : columns) {
        floors << std::max(MinColumnMm, double(f->DisplayLabel().size()) * TitleMmPerChar);
        floorSum += floors.last();
    }
    QList<bool> pinned(widths.size(), false);
    if (floorSum < pageWidth) {
        for (bool changed = true; changed;) {
            changed = false;
            double free = pageWidth;
            double share = 0;
            for (int i = 0; i < widths.size(); ++i) {
                if (pinned[i])
                    free -= floors[i];
                else
                    share += naturalWidth(columns[i]);
            }
            for (int i = 0; i < widths.size(); ++i) {
                if (pinned[i]) {
                    widths[i] = floors[i];
                    continue;
                }
                widths[i] = share > 0 ? naturalWidth(columns[i]) * free / share : 0;
                if (widths[i] < floors[i]) {
                    pinned[i] = true;
                    changed = true;
                }
            }
        }
    } else {
        const double scale = natural > 0 ? pageWidth / natural : 1;
        for (double &w : widths)
            w *= scale;
    }
    QList<double> lefts;
    double x = 0;
    for (double w : widths) {
        lefts << x;
        x += w;
    }

    // Heading: the firm, the title, and a document's header fields.
    TReportBand title;
    title.kind = TBandKind::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    double y = 0;
    if (!options.companyVariable.isEmpty()) {
        TReportItem company = textItem(QRectF(0, y, pageWidth, CompanyHeight),
                                       QStringLiteral("[%1]").arg(options.companyVariable));
        company.name = QStringLiteral("CompanyMemo1");
        company.fontSize = 12;
        company.alignment = Qt::AlignCenter;
        title.items << company;
        y += CompanyHeight;
    }
    TReportItem heading = textItem(QRectF(0, y, pageWidth, HeadingHeight), literal(options.title));
    heading.name = QStringLiteral("TitleMemo1");
    heading.fontSize = 16;
    heading.bold = true;
    heading.alignment = Qt::AlignCenter;
    title.items << heading;
    y += HeadingHeight;
    // The other sets (a document's header, a report's criteria) as lines above the table.
    int memo = 0;
    for (int set = 0; set < dataSets.size(); ++set) {
        if (set == table)
            continue;
        const QString setName = QStringLiteral("d%1").arg(set);
        const QList<TField *> headerFields = PrintableFields(dataSets.at(set));
        const double cell = pageWidth / HeaderFieldsPerLine;
        for (int i = 0; i < headerFields.size(); ++i) {
            const TField *f = headerFields.at(i);
            const int line = i / HeaderFieldsPerLine;
            const int col = i % HeaderFieldsPerLine;
            TReportItem item = textItem(
                    QRectF(col * cell, y + line * HeaderLineHeight, cell, HeaderLineHeight),
                    literal(f->DisplayLabel()) + QStringLiteral(": ") + fieldExpression(setName, f));
            item.name = QStringLiteral("HeaderMemo%1").arg(++memo);
            if (!ReportNumberFormat(f).isEmpty())
                item.displayFormat = ReportNumberFormat(f);
            title.items << item;
        }
        y += ((headerFields.size() + HeaderFieldsPerLine - 1) / HeaderFieldsPerLine) * HeaderLineHeight;
    }
    title.height = y + 2;
    t.bands << title;

    TReportBand header;
    header.kind = TBandKind::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    header.height = RowHeight;
    TReportBand master;
    master.kind = TBandKind::MasterData;
    master.name = QStringLiteral("MasterData1");
    master.dataSet = tableName;
    master.height = RowHeight;
    TReportBand summary;
    summary.kind = TBandKind::Summary;
    summary.name = QStringLiteral("Summary1");
    summary.height = RowHeight;
    bool anySum = false;
    for (int i = 0; i < columns.size(); ++i) {
        const TField *f = columns.at(i);
        const QRectF cell(lefts.at(i), 0, widths.at(i), RowHeight);

        TReportItem caption = textItem(cell, literal(f->DisplayLabel()));
        caption.name = QStringLiteral("Header%1").arg(i + 1);
        caption.bold = true;
        caption.alignment = Qt::AlignCenter;
        caption.frame = TFrame::all();
        caption.wordWrap = true;
        header.items << caption;

        TReportItem value = textItem(cell, fieldExpression(tableName, f));
        value.name = QStringLiteral("Field%1").arg(i + 1);
        value.alignment = f->Alignment();
        value.displayFormat = ReportNumberFormat(f);
        value.frame = TFrame::all();
        // A long name or address wraps inside its column and the row grows, rather than being
        // cut off at the column's edge.
        value.wordWrap = true;
        value.stretch = true;
        master.items << value;

        TReportItem total = textItem(cell, QString());
        total.name = QStringLiteral("Total%1").arg(i + 1);
        total.frame = TFrame::all();
        if (IsSummedField(f)) {
            total.text = QStringLiteral("[SUM(%1)]").arg(fieldExpression(tableName, f).mid(1).chopped(1));
            total.alignment = Qt::AlignRight | Qt::AlignVCenter;
            total.displayFormat = ReportNumberFormat(f);
            anySum = true;
        }
        summary.items << total;
    }
    if (!summary.items.isEmpty() && summary.items.first().text.isEmpty()) {
        summary.items.first().text = QStringLiteral("合计");
        summary.items.first().alignment = Qt::AlignCenter;
    }
    if (!columns.isEmpty()) {
        t.bands << header << master;
        if (anySum)
            t.bands << summary;
    }

    TReportBand footer;
    footer.kind = TBandKind::PageFooter;
    footer.name = QStringLiteral("PageFooter1");
    footer.height = 8;
    TReportItem pages = textItem(QRectF(0, 1, pageWidth, 6), QStringLiteral("第 [PAGE] 页 / 共 [PAGES] 页"));
    pages.name = QStringLiteral("PageMemo1");
    pages.fontSize = 9;
    pages.alignment = Qt::AlignCenter;
    footer.items << pages;
    t.bands << footer;
    return t;
}
