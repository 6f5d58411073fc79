// prepare() of a long list and of a two-page delivery note, beside a bare loop that reads
// every value of the same rows once.

#include "BenchSupport.h"

#include "platform/dataset/DataSet.h"
#include "platform/report/ReportEngine.h"

#include <QApplication>

namespace {

// Produces `count` synthetic rows of eight columns for TDataSet::LoadFrom. Every value is computed
// from the current row index alone, so two readers of the same count give the same rows.
class Rows : public TRowReader
{
public:
    explicit Rows(int count)
        : m_count(count)
    { }
    int columnCount() const override { return 8; }
    QString columnName(int c) const override
    {
        static const char *const names[] = {"Id", "Code", "Name", "Unit", "Qty", "Price", "Amount", "BizDate"};
        return QLatin1String(names[c]);
    }
    TFieldType columnType(int c) const override
    {
        // Same order as the names: Id is an integer, Code a narrow string, Name and Unit wide
        // strings, Qty a float, Price and Amount currency, and BizDate a date-time.
        static const TFieldType types[] = {TFieldType::Integer, TFieldType::String, TFieldType::WideString,
                                           TFieldType::WideString, TFieldType::Float, TFieldType::Currency,
                                           TFieldType::Currency, TFieldType::DateTime};
        return types[c];
    }
    // The pre-increment moves off the -1 start before the test. Rows(3) answers true for rows 0, 1
    // and 2 and false on the fourth call, and Rows(0) yields nothing.
    bool next() override { return ++m_row < m_count; }
    // Reads the row that the last successful next() moved to. For row 5 this gives Code "W00005",
    // Qty 6, Price 0.35 × 6 = 2.1 and Amount 6 × 2.1 = 12.6, so Amount is Qty times Price up to
    // float rounding.
    QVariant value(int c) const override
    {
        const int i = m_row;
        switch (c) {
        case 0: return i + 1;
        case 1: return QStringLiteral("W%1").arg(i % 5000, 5, 10, QLatin1Char('0'));
        case 2: return QStringLiteral("不锈钢六角螺栓 M%1×%2").arg(6 + i % 10).arg(20 + i % 60);
        case 3: return QStringLiteral("盒");
        case 4: return double(1 + i % 40);
        case 5: return 0.35 * (1 + i % 97);
        case 6: return double(1 + i % 40) * 0.35 * (1 + i % 97);
        // Month runs 1..12 and day 1..28, both zero-padded to two digits; capping the day at 28
        // keeps the date valid in every month.
        default: return QStringLiteral("2024-%1-%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        }
    }

private:
    int m_count;
    // Index of the current row; it is -1 until the first next().
    int m_row = -1;
};

// Every cell starts at top 0 and is 6 high, framed on all sides, at font size 9. Callers move it
// down with moveTop or clear the frame for free-standing text.
TReportItem cell(double x, double w, const QString &text, const QString &format = {})
{
    TReportItem it;
    it.geometry = QRectF(x, 0, w, 6);
    it.text = text;
    it.displayFormat = format;
    it.frame = TFrame::all();
    it.fontSize = 9;
    return it;
}

TReportBand band(TBandKind kind, double height)
{
    TReportBand b;
    b.kind = kind;
    b.height = height;
    return b;
}

// An A4 list of eight columns: a title, column captions on every page, the rows, a page footer
// with the page number and the page's subtotal, and a summary.
TReportTemplate listTemplate()
{
    TReportTemplate t;
    TReportBand header = band(TBandKind::PageHeader, 16);
    TReportItem title = cell(0, 190, QStringLiteral("[u_Company] 销售明细"));
    title.frame = {};
    title.fontSize = 14;
    title.alignment = Qt::AlignCenter;
    header.items.append(title);
    const QStringList captions = {"序号", "编号", "品名", "单位", "数量", "单价", "金额", "日期"};
    // The widths add up to 190, the width of the title, summary and footer items, so the columns
    // end exactly under them. Their left edges run 0, 12, 32, 90, 102, 120, 140, 166.
    const double widths[] = {12, 20, 58, 12, 18, 20, 26, 24};
    double x = 0;
    for (int c = 0; c < 8; ++c) {
        TReportItem it = cell(x, widths[c], captions[c]);
        // Captions sit at top 10, under the 6-high title, and 10 + 6 = 16 fills the header band.
        it.geometry.moveTop(10);
        header.items.append(it);
        x += widths[c];
    }
    t.bands.append(header);

    TReportBand rows = band(TBandKind::MasterData, 6);
    rows.dataSet = QStringLiteral("d0");
    const QStringList fields = {"[LINE]", "[d0.\"Code\"]", "[d0.\"Name\"]", "[d0.\"Unit\"]", "[d0.\"Qty\"]",
                                "[d0.\"Price\"]", "[d0.\"Amount\"]", "[d0.\"BizDate\"]"};
    // formats[c] pairs with fields[c]; only Qty, Price, Amount and BizDate get a format.
    const QStringList formats = {"", "", "", "", "0.##", "0.00", "#,##0.00", "yyyy-MM-dd"};
    x = 0;
    for (int c = 0; c < 8; ++c) {
        rows.items.append(cell(x, widths[c], fields[c], formats[c]));
        x += widths[c];
    }
    t.bands.append(rows);

    TReportBand summary = band(TBandKind::Summary, 6);
    summary.items.append(cell(0, 190, QStringLiteral("合计 [COUNT(d0)] 行, 金额 [SUM(d0.\"Amount\")]"), "#,##0.00"));
    t.bands.append(summary);
    TReportBand footer = band(TBandKind::PageFooter, 6);
    TReportItem page = cell(0, 190, QStringLiteral("本页小计 [PAGESUM(d0.\"Amount\")]  第[PAGE]页 共[PAGES]页"), "#,##0.00");
    page.frame = {};
    footer.items.append(page);
    // The bands go in as header, data, summary, footer, and noteTemplate edits them by these
    // indices 0..3.
    t.bands.append(footer);
    return t;
}

// A delivery note on A4: the note's header from d0, its lines from d1 (the name column stretches),
// totals with the amount in capital money, carried totals on each page.
TReportTemplate noteTemplate()
{
    // Built from the list by band and item index, so any change to listTemplate's band or column
    // order shifts what these edits hit.
    TReportTemplate t = listTemplate();
    t.bands[1].dataSet = QStringLiteral("d1");
    // Rewrites every d0. field reference to d1.; [LINE] has no prefix and stays as it is.
    for (TReportItem &it : t.bands[1].items)
        it.text.replace(QLatin1String("d0."), QLatin1String("d1."));
    t.bands[1].items[2].stretch = true;
    TReportItem number = cell(0, 95, QStringLiteral("单号: [d0.\"Code\"]  客户: [d0.\"Name\"]  承上页: [CARRIED(d1.\"Amount\")]"));
    number.geometry.moveTop(4);
    number.frame = {};
    // The header grows from 16 to 22: the title is 4 high at top 0, the note line runs from 4 to
    // 10, and the captions move from 10 to 16 and end at 22.
    t.bands[0].height = 22;
    t.bands[0].items[0].geometry.setHeight(4);
    for (int i = 1; i < t.bands[0].items.size(); ++i)
        t.bands[0].items[i].geometry.moveTop(16);
    t.bands[0].items.append(number);
    t.bands[2].items[0].text = QStringLiteral("合计 [SUM(d1.\"Amount\")]  大写: [AmountInWords(SUM(d1.\"Amount\"))]");
    t.bands[3].items[0].text = QStringLiteral("过次页 [CARRIED(d1.\"Amount\") + PAGESUM(d1.\"Amount\")]  第[PAGE]页 共[PAGES]页");
    // Two copy labels; main's figure label reports the note as 2 copies.
    t.copyLabels = {QStringLiteral("存根联"), QStringLiteral("客户联")};
    return t;
}

// The reference: every value of every row read once through the same fields.
qint64 bareLoop(TDataSet &ds)
{
    qint64 sum = 0;
    const QList<TField *> fields = ds.Fields();
    // The loop has no early exit, so the EnableControls call below always balances this one.
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next())
        for (TField *f : fields)
            sum += f->AsVariant().toString().size();
    ds.EnableControls();
    return sum;
}

// A benchmark of a report that prints error markers measures the wrong thing.
int checkedPages(const TRenderedReport &r)
{
    // Passes each primitive flagged isError, with its text, to bench::fail before the page count
    // is returned.
    for (const TRenderedPage &p : r.pages)
        for (const TPrimitive &x : p.items)
            if (x.isError)
                bench::fail(QStringLiteral("error in the report: ") + x.text);
    return int(r.pages.size());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // QByteArray::toInt gives 0 for non-numeric text, which makes an empty list.
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;

    TDataSet list;
    Rows listRows(rows);
    list.LoadFrom(listRows);
    TDataSet noteHead, noteLines;
    // The note reads one head row and 60 line rows through the same eight-column reader.
    Rows headRows(1), lineRows(60);
    noteHead.LoadFrom(headRows);
    noteLines.LoadFrom(lineRows);

    TReportEngine engine;
    engine.setVariableResolver([](const QString &name) -> std::optional<QString> {
        if (name == u"u_Company")
            return QStringLiteral("澄川贸易有限公司");
        return std::nullopt;
    });
    engine.registerFunction(QStringLiteral("AmountInWords"), [](const QVariantList &args) -> QVariant {
        return QStringLiteral("人民币%1元整").arg(args.value(0).toDouble(), 0, 'f', 2);
    });

    bench::printHeader();
    const int runs = 5;
    qint64 check = 0;

    bench::Figure bare, list10k;
    engine.setTemplate(listTemplate());
    engine.addDataSet(QStringLiteral("d0"), &list);
    int listPages = 0;
    // Each run times the bare loop and then prepare() back to back; listPages keeps the last run's
    // page count.
    for (int i = 0; i < runs; ++i) {
        bench::Stopwatch w;
        check += bareLoop(list);
        bare.add(w);
        w.restart();
        const TRenderedReport r = engine.prepare();
        list10k.add(w);
        listPages = checkedPages(r);
    }
    bench::printBare(qPrintable(QStringLiteral("bare loop, %1 rows x 8").arg(rows)), bare);
    bench::print(qPrintable(QStringLiteral("prepare, %1 rows x 8 (%2 pages)").arg(rows).arg(listPages)), list10k, bare);

    bench::Figure bareNote, note;
    // Drops the list's binding of d0 before the note template binds d0 and d1 anew.
    engine.clearDataSets();
    engine.setTemplate(noteTemplate());
    engine.addDataSet(QStringLiteral("d0"), &noteHead);
    engine.addDataSet(QStringLiteral("d1"), &noteLines);
    int notePages = 0;
    for (int i = 0; i < runs; ++i) {
        bench::Stopwatch w;
        check += bareLoop(noteHead) + bareLoop(noteLines);
        bareNote.add(w);
        w.restart();
        const TRenderedReport r = engine.prepare();
        note.add(w);
        notePages = checkedPages(r);
    }
    bench::printBare("bare loop, delivery note (1 + 60 rows)", bareNote);
    bench::print(qPrintable(QStringLiteral("prepare, delivery note (%1 pages, 2 copies)").arg(notePages)), note, bareNote);
    std::printf("(checksum %lld)\n", static_cast<long long>(check));
    return 0;
}
