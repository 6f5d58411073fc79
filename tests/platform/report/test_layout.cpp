/*
 * Checks the report engine's layout, first the page breaker alone and then whole reports.
 * Page-breaking cases feed band heights to a TPageBreaker with set header and footer sizes and
 * read back where each band was placed. Report cases build a TReportTemplate, call setTemplate and
 * addDataSet, then prepare, and compare each rendered page's texts in reading order through
 * pageTexts. Other cases cover blank rows, wrapping long text through ReportText, totals and page
 * counts read by a title, an empty template, and errors marked on primitives.
 */
#include "../dataset/ListReader.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/Layout.h"
#include "platform/report/ReportEngine.h"

#include <QFontMetricsF>
#include <QTest>
#include <algorithm>

namespace {

// Rows handed over as a query gives them.
using Rows = ListReader;

// Receivable lines d1 with Fund = 1, 2, 3, ...
void fillFunds(TDataSet *ds, int rows)
{
    // Row i has Id i and Fund i, so n rows add up to n(n+1)/2: 10 rows give 55.
    QList<QVariantList> data;
    for (int i = 1; i <= rows; ++i)
        data.append({i, double(i)});
    Rows r({"Id", "Fund"}, {TFieldType::Integer, TFieldType::Currency}, data);
    ds->LoadFrom(r);
}

// The item sits at the band's top-left corner; callers move or resize it as needed.
TReportItem textItem(const QString &text, double width = 100, double height = 10)
{
    TReportItem it;
    it.geometry = QRectF(0, 0, width, height);
    it.text = text;
    return it;
}

// An empty text gives a band with no items; otherwise one text item whose height is capped at 10,
// so a 100 mm summary still holds a 10 mm item.
TReportBand band(TBandKind kind, double height, const QString &text)
{
    TReportBand b;
    b.kind = kind;
    b.height = height;
    if (!text.isEmpty())
        b.items.append(textItem(text, 100, std::min(height, 10.0)));
    return b;
}

// A page's texts from top to bottom (left to right on a line); "_" for an empty one.
QString pageTexts(const TRenderedPage &page)
{
    // Only text primitives count. The stable sort orders them by top, then left, and items at the
    // same spot keep the order the engine emitted them, which badExpressionsAreMarked relies on.
    QList<TPrimitive> texts;
    for (const TPrimitive &p : page.items)
        if (p.kind == TPrimitive::Text)
            texts.append(p);
    std::stable_sort(texts.begin(), texts.end(), [](const TPrimitive &a, const TPrimitive &b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
    });
    QStringList out;
    for (const TPrimitive &p : texts)
        out.append(p.text.isEmpty() ? QStringLiteral("_") : p.text);
    return out.join(QLatin1Char('|'));
}

// Bit flags joined into the int options column of reports_data.
enum Option {
    HeaderFirstOnly = 0x1,
    FooterLastOnly = 0x2,
    NoSummary = 0x4,
    TwoCopies = 0x8,
};

} // namespace

class TestLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The page breaker alone: each band as "page@y" (":height" when it was cut).
    void pageBreaking_data()
    {
        // header is the height on every page but the first, firstHeader the height on the first
        // page, and lastFooter is reserved only at the end, on top of everyFooter on each page.
        QTest::addColumn<double>("header");
        QTest::addColumn<double>("firstHeader");
        QTest::addColumn<double>("everyFooter");
        QTest::addColumn<double>("lastFooter");
        QTest::addColumn<QList<double>>("bands");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("pages");
        // Body 30 mm high.
        QTest::newRow("fills a page exactly") << 0.0 << 0.0 << 0.0 << 0.0 << QList<double> {10, 10, 10} << "0@0 0@10 0@20" << 1;
        QTest::newRow("one more goes over") << 0.0 << 0.0 << 0.0 << 0.0 << QList<double> {10, 10, 10, 10} << "0@0 0@10 0@20 1@0" << 2;
        QTest::newRow("thirds that add up inexactly") << 0.0 << 0.0 << 0.0 << 0.0 << QList<double> {0.1, 0.2, 29.7} << "0@0 0@0.1 0@0.3" << 1;
        // Room per page is 30 - 10 - 5 = 15, starting at y 10. The bands of 5 and 10 end at 25;
        // the next 5 would cross the footer at 25, so it starts page 1 at 10 and the 10 follows at
        // 15.
        QTest::newRow("headers and footers take room") << 10.0 << 10.0 << 5.0 << 0.0 << QList<double> {5, 10, 5, 10} << "0@10 0@15 1@10 1@15" << 2;
        QTest::newRow("taller than the rest of the page") << 0.0 << 0.0 << 0.0 << 0.0 << QList<double> {10, 25, 5} << "0@0 1@0 1@25" << 2;
        // A band taller than a whole body is cut to the 30 mm that fits and takes that page; the
        // next band starts page 2. On a fresh page under a 10 mm header only 20 is left, hence
        // :20.
        QTest::newRow("taller than a page is cut") << 0.0 << 0.0 << 0.0 << 0.0 << QList<double> {10, 50, 5} << "0@0 1@0:30 2@0" << 3;
        QTest::newRow("taller than a page on a fresh page") << 10.0 << 10.0 << 0.0 << 0.0 << QList<double> {50} << "0@10:20" << 1;
        QTest::newRow("header on the first page only") << 0.0 << 10.0 << 0.0 << 0.0 << QList<double> {10, 10, 10} << "0@10 0@20 1@0" << 2;
        QTest::newRow("last footer fits") << 0.0 << 0.0 << 0.0 << 10.0 << QList<double> {10, 10} << "0@0 0@10" << 1;
        // The rows end at 25 and the 10 mm last footer does not fit in the 5 left, so finish adds
        // a second page with no band placed on it.
        QTest::newRow("last footer needs a page") << 0.0 << 0.0 << 0.0 << 10.0 << QList<double> {10, 15} << "0@0 0@10" << 2;
        // Header and footer leave no room at all: each band is placed with height 0 and gets a
        // page of its own.
        QTest::newRow("header and footer fill the page") << 15.0 << 15.0 << 15.0 << 0.0 << QList<double> {5, 5} << "0@15:0 1@15:0" << 2;
    }
    // beginBody comes before the first place and finish before pageCount and frame, so any page
    // needed by the last footer is counted.
    void pageBreaking()
    {
        QFETCH(double, header);
        QFETCH(double, firstHeader);
        QFETCH(double, everyFooter);
        QFETCH(double, lastFooter);
        QFETCH(QList<double>, bands);
        QFETCH(QString, expected);
        QFETCH(int, pages);
        TPageBreaker::Setup setup;
        setup.bodyHeight = 30;
        setup.firstHeader = firstHeader;
        setup.otherHeader = header;
        setup.everyFooter = everyFooter;
        setup.lastFooter = lastFooter;
        TPageBreaker breaker(setup);
        breaker.beginBody();
        QStringList got;
        for (double h : bands) {
            const TPageBreaker::Placement p = breaker.place(h);
            QString s = QStringLiteral("%1@%2").arg(p.page).arg(p.y);
            // The placed height is shown only when the band was cut shorter than asked.
            if (p.height < h)
                s += QStringLiteral(":%1").arg(p.height);
            got.append(s);
        }
        breaker.finish();
        QCOMPARE(got.join(QLatin1Char(' ')), expected);
        QCOMPARE(breaker.pageCount(), pages);
        // The footers sit at the bottom of every page they print on.
        QCOMPARE(breaker.frame(pages - 1).footerY, 30 - everyFooter - lastFooter);
    }

    // Whole reports on a 100 x 60 mm page without margins: a 10 mm page header and footer,
    // rows of 10 mm, so four rows to a page.
    void reports_data()
    {
        // Page 60 high with 10 mm header and footer leaves 40 mm, so four 10 mm rows fit. In the
        // page footer SUM gives the page's own rows (10, 26, 19), while C adds CARRIED to PAGESUM
        // for a running total (10, 36, 55) that the next page header shows as its carried amount.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<double>("summaryHeight");
        QTest::addColumn<QStringList>("pages");

        QTest::newRow("page and carried totals over three pages") << 10 << 0 << 0 << 10.0 << QStringList {
                "H1/3 0|1|2|3|4|P10 C10", "H2/3 10|5|6|7|8|P26 C36", "H3/3 36|9|10|S55|P19 C55"};
        QTest::newRow("rows fill a page exactly, the summary goes on") << 8 << 0 << 0 << 10.0 << QStringList {
                "H1/3 0|1|2|3|4|P10 C10", "H2/3 10|5|6|7|8|P26 C36", "H3/3 36|S36|P0 C36"};
        // Three rows use 30 of the 40 mm; a 20 mm summary does not fit in the 10 left and moves to
        // page 2. A 100 mm summary is cut there instead of spilling onto a third page.
        QTest::newRow("summary taller than the rest of the page") << 3 << 0 << 0 << 20.0 << QStringList {
                "H1/2 0|1|2|3|P6 C6", "H2/2 6|S6|P0 C6"};
        QTest::newRow("summary taller than a page is cut") << 3 << 0 << 0 << 100.0 << QStringList {
                "H1/2 0|1|2|3|P6 C6", "H2/2 6|S6|P0 C6"};
        QTest::newRow("no rows") << 0 << 0 << 0 << 10.0 << QStringList {"H1/1 0|S0|P0 C0"};
        // Without a footer on page 1 its body grows to 50, so five rows fit. Page 2 has no header
        // and holds row 6, the summary (S21) and the last-page footer (P6 C21).
        QTest::newRow("header first page only, footer last page only") << 6 << (HeaderFirstOnly | FooterLastOnly) << 0 << 10.0 << QStringList {
                "H1/2 0|1|2|3|4|5", "6|S21|P6 C21"};
        // Four rows and the summary fill page 1's 50 mm, so the last-page footer needs a second
        // page, which gets its own header and a footer of P0 C10.
        QTest::newRow("last-page footer pushed to a page of its own") << 4 << int(FooterLastOnly) << 0 << 10.0 << QStringList {
                "H1/2 0|1|2|3|4|S10", "H2/2 10|P0 C10"};
        // rowsPerPage pads with blank rows, shown as _ by pageTexts: 3 rows become 4, 5 rows at 2
        // per page leave one blank on page 3, and no data still gives two blank rows.
        QTest::newRow("blank rows fill the last page") << 3 << int(NoSummary) << 4 << 0.0 << QStringList {
                "H1/1 0|1|2|3|_|P6 C6"};
        QTest::newRow("fixed rows per page") << 5 << int(NoSummary) << 2 << 0.0 << QStringList {
                "H1/3 0|1|2|P3 C3", "H2/3 3|3|4|P7 C10", "H3/3 10|5|_|P5 C15"};
        QTest::newRow("blank rows with no data") << 0 << int(NoSummary) << 2 << 0.0 << QStringList {
                "H1/1 0|_|_|P0 C0"};
        // Each copy label repeats the whole report; page numbers and the carried total start over
        // for each copy, so the second copy is pages 2 and 3 of the result.
        QTest::newRow("two copies with labels") << 5 << int(TwoCopies) << 0 << 10.0 << QStringList {
                "H1/2存根联 0|1|2|3|4|P10 C10", "H2/2存根联 10|5|S15|P5 C15",
                "H1/2客户联 0|1|2|3|4|P10 C10", "H2/2客户联 10|5|S15|P5 C15"};
    }
    void reports()
    {
        QFETCH(int, rows);
        QFETCH(int, options);
        QFETCH(int, rowsPerPage);
        QFETCH(double, summaryHeight);
        QFETCH(QStringList, pages);

        TDataSet d1;
        fillFunds(&d1, rows);
        TReportTemplate t;
        t.page.paper = QSizeF(100, 60);
        t.page.margins = QMarginsF();
        TReportBand header = band(TBandKind::PageHeader, 10, "H[PAGE]/[PAGES][COPYLABEL] [CARRIED(d1.\"Fund\")]");
        header.firstPageOnly = options & HeaderFirstOnly;
        t.bands.append(header);
        TReportBand master = band(TBandKind::MasterData, 10, "[d1.\"Fund\"]");
        master.dataSet = QStringLiteral("d1");
        master.rowsPerPage = rowsPerPage;
        // Framing the data item makes the blank rows still emit a text primitive, which pageTexts
        // shows as _.
        master.items[0].frame = TFrame::all();
        t.bands.append(master);
        if (!(options & NoSummary))
            t.bands.append(band(TBandKind::Summary, summaryHeight, "S[SUM(d1.\"Fund\")]"));
        TReportBand footer = band(TBandKind::PageFooter, 10,
                                  "P[SUM(d1.\"Fund\")] C[CARRIED(d1.\"Fund\") + PAGESUM(d1.\"Fund\")]");
        footer.lastPageOnly = options & FooterLastOnly;
        t.bands.append(footer);
        if (options & TwoCopies)
            t.copyLabels = QStringList {QStringLiteral("存根联"), QStringLiteral("客户联")};

        TReportEngine engine;
        engine.setTemplate(t);
        engine.addDataSet(QStringLiteral("d1"), &d1);
        const TRenderedReport report = engine.prepare();
        QStringList got;
        for (const TRenderedPage &p : report.pages) {
            got.append(pageTexts(p));
            QCOMPARE(p.size, QSizeF(100, 60));
            for (const TPrimitive &prim : p.items) {
                // Nothing may reach below the 60 mm paper, with a tolerance of 1e-6 for
                // floating-point sums, and no expression may fail.
                QVERIFY2(prim.rect.bottom() <= 60 + 1e-6, qPrintable(prim.text));
                QVERIFY(!prim.isError);
            }
        }
        QCOMPARE(got, pages);
        if (options & TwoCopies) {
            QCOMPARE(report.pages[0].copyLabel, QStringLiteral("存根联"));
            QCOMPARE(report.pages[3].copyLabel, QStringLiteral("客户联"));
        }
    }

    // Blank rows keep the frame of the row's cells and leave out its texts' content.
    void blankRowsKeepTheirFrames()
    {
        // Three rows per page with one record gives one real row and two blank ones. Each of the
        // three rows draws its framed cell and its rule, but only the real row keeps the unframed
        // text's content. A primitive counts as framed when its frameSides match the four sides
        // from TFrame::all().
        TDataSet d1;
        fillFunds(&d1, 1);
        TReportTemplate t;
        TReportBand master = band(TBandKind::MasterData, 8, "[d1.Fund]");
        master.dataSet = QStringLiteral("d1");
        master.rowsPerPage = 3;
        master.items[0].frame = TFrame::all();
        master.items.append(textItem(QStringLiteral("no frame [d1.Fund]")));
        TReportItem rule;
        rule.kind = TItemKind::Line;
        rule.geometry = QRectF(0, 8, 100, 0);
        master.items.append(rule);
        t.bands.append(master);
        TReportEngine engine;
        engine.setTemplate(t);
        engine.addDataSet(QStringLiteral("d1"), &d1);
        const TRenderedReport report = engine.prepare();
        QCOMPARE(report.pages.size(), 1);
        int framed = 0, lines = 0, texts = 0;
        for (const TPrimitive &p : report.pages[0].items) {
            if (p.kind == TPrimitive::Line)
                ++lines;
            else if (p.frameSides == 0xF)
                ++framed;
            else if (!p.text.isEmpty())
                ++texts;
        }
        QCOMPARE(framed, 3);
        QCOMPARE(lines, 3);
        QCOMPARE(texts, 1); // only the real row's unframed text
    }

    // A long Chinese text in a 30 mm stretching box: it wraps at characters, loses none, and
    // the row grows with it, its framed neighbour and the next row too.
    void chineseTextWrapsInsideItsBox()
    {
        // The record pointer is moved to the last row before prepare, and RecNo must still read 2
        // afterwards.
        const QString name = QStringLiteral("不锈钢六角头螺栓（全螺纹）M8×40，镀锌，每盒一百只装，另附平垫圈与弹簧垫圈");
        QList<QVariantList> data {{1, name}, {2, QStringLiteral("短")}};
        Rows r({"Id", "Name"}, {TFieldType::Integer, TFieldType::WideString}, data);
        TDataSet d1;
        d1.LoadFrom(r);
        d1.Last(); // the engine leaves it where it found it

        TReportTemplate t;
        TReportBand master;
        master.dataSet = QStringLiteral("d1");
        master.height = 6;
        TReportItem cell = textItem(QStringLiteral("[d1.Name]"), 30, 6);
        cell.stretch = true;
        cell.frame = TFrame::all();
        master.items.append(cell);
        TReportItem id = textItem(QStringLiteral("[d1.Id]"), 10, 6);
        id.geometry.moveLeft(30);
        id.frame = TFrame::all();
        master.items.append(id);
        t.bands.append(master);

        TReportEngine engine;
        engine.setTemplate(t);
        engine.addDataSet(QStringLiteral("d1"), &d1);
        const TRenderedReport report = engine.prepare();
        QCOMPARE(d1.RecNo(), 2);
        QCOMPARE(report.pages.size(), 1);
        const QList<TPrimitive> &items = report.pages[0].items;
        // Four primitives: the wrapped name and its Id cell for row 1, then the same pair for row
        // 2.
        QCOMPARE(items.size(), 4);
        const TPrimitive &wrapped = items[0];
        const QStringList lines = wrapped.text.split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= 3, qPrintable(wrapped.text));
        QCOMPARE(lines.join(QString()), name);
        // Drawn as broken here: a device that measured a line a hair wider must not break it
        // again and leave a character on a line of its own.
        QVERIFY(!wrapped.wordWrap);
        // Each wrapped line must measure no wider than the box's inner width, 30 mm minus padding
        // on both sides, converted as wrapping does. The row height is then taken from heightMm
        // for that many lines.
        const QFont font = ReportText::font(QString(), 10, false, false);
        const double lineWidthLimit = (30 - 2 * ReportText::PaddingMm) * 720 / 25.4;
        for (const QString &l : lines)
            QVERIFY2(QFontMetricsF(font).horizontalAdvance(l) <= lineWidthLimit, qPrintable(l));
        const double height = ReportText::heightMm(int(lines.size()), font);
        QVERIFY(height > 6);
        QCOMPARE(wrapped.rect.height(), height);
        QCOMPARE(items[1].rect.height(), height); // the neighbouring cell keeps the row even
        QCOMPARE(items[2].rect.top(), 10 + height); // the next row starts below (top margin 10)
        QCOMPARE(items[2].text, QStringLiteral("短"));
        QCOMPARE(items[2].rect.height(), 6.0);
    }

    void wrapping_data()
    {
        // width is the box width counted in the text's widest characters. With "aaaa aaaa aaaa" at
        // 6, two words (9 characters) do not fit, so it breaks at each space. "MMMMMMMMMM" at 4
        // gives 4, 4, 2. "钢板钢，管" at 3 would start a line with the comma, so 钢 moves down with it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<QStringList>("lines");
        // Width in characters of the 10 pt default font, measured below.
        QTest::newRow("fits") << "钢板" << 10.0 << QStringList {"钢板"};
        QTest::newRow("words break at spaces") << "aaaa aaaa aaaa" << 6.0 << QStringList {"aaaa", "aaaa", "aaaa"};
        QTest::newRow("a long word breaks anywhere") << "MMMMMMMMMM" << 4.0 << QStringList {"MMMM", "MMMM", "MM"};
        QTest::newRow("line breaks kept") << "甲\n\n乙" << 10.0 << QStringList {"甲", "", "乙"};
        QTest::newRow("no line starts with a comma") << "钢板钢，管" << 3.0 << QStringList {"钢板", "钢，管"};
    }
    void wrapping()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(QStringList, lines);
        const QFont font = ReportText::font(QString(), 10, false, false);
        // A width of n widest characters of the text, in mm, padding included.
        QFontMetricsF fm(font);
        // The width in mm is chosen so that width copies of the widest character fit, plus padding
        // on both sides and a small allowance.
        double widest = 0;
        for (QChar c : text)
            widest = std::max(widest, fm.horizontalAdvance(c));
        const double mm = widest * width * 25.4 / 720 / 0.99 + 2 * ReportText::PaddingMm + 0.01;
        QCOMPARE(ReportText::wrap(text, font, mm), lines);
    }

    // The first pass exists for this: a title above the rows prints totals and the page count.
    void titleKnowsWhatComesAfterIt()
    {
        // Ten rows on a 60 mm page: the 10 mm title and five rows fill page 1, and the rest go to
        // page 2. The title shows the sum 55, the maximum 10 and 2 pages. Each row prints Fund *
        // 100 / 55 to one decimal: 1.818 is shown as 1.8 and 5.45 as 5.5.
        TDataSet d1;
        fillFunds(&d1, 10);
        TReportTemplate t;
        t.page.paper = QSizeF(100, 60);
        t.page.margins = QMarginsF();
        t.bands.append(band(TBandKind::ReportTitle, 10, "[SUM(d1.Fund)] [MAX(d1.Fund)] [PAGES]"));
        TReportBand master = band(TBandKind::MasterData, 10, "[d1.Fund * 100 / SUM(d1.Fund)]");
        master.dataSet = QStringLiteral("d1");
        master.items[0].displayFormat = QStringLiteral("0.0");
        t.bands.append(master);
        TReportEngine engine;
        engine.setTemplate(t);
        engine.addDataSet(QStringLiteral("d1"), &d1);
        const TRenderedReport report = engine.prepare();
        QCOMPARE(report.pages.size(), 2);
        QCOMPARE(pageTexts(report.pages[0]), QStringLiteral("55 10 2|1.8|3.6|5.5|7.3|9.1"));
    }

    void emptyTemplateGivesOneEmptyPage()
    {
        // With no bands the report is still one page of the template's paper size with no
        // primitives, and the continuous flag carries over to the report.
        TReportEngine engine;
        TReportTemplate t;
        t.page.paper = QSizeF(241, 140);
        t.page.continuous = true;
        engine.setTemplate(t);
        const TRenderedReport report = engine.prepare();
        QCOMPARE(report.pages.size(), 1);
        QCOMPARE(report.pages[0].size, QSizeF(241, 140));
        QVERIFY(report.pages[0].items.isEmpty());
        QVERIFY(report.continuous);
    }

    // A bad expression marks its primitive and the report still comes out.
    void badExpressionsAreMarked()
    {
        // Row 1 gives two errors: the missing field and 100 / (1 - 1). Row 2 gives the missing
        // field again and 100. The summary gives AVG 1.5, MIN 1, MAX 2 and COUNT 2, and u_X comes
        // from the resolver, which returns nullopt for any other name. Only the three error texts
        // are marked, and the summary's single primitive is not.
        TDataSet d1;
        fillFunds(&d1, 2);
        TReportTemplate t;
        TReportBand master = band(TBandKind::MasterData, 10, "[d1.\"Nope\"]");
        master.dataSet = QStringLiteral("d1");
        master.items.append(textItem(QStringLiteral("[100 / (d1.Fund - 1)]")));
        t.bands.append(master);
        t.bands.append(band(TBandKind::Summary, 10, "[AVG(d1.Fund)] [MIN(d1.Fund)]-[MAX(d1.Fund)] [COUNT(d1)] [u_X]"));
        TReportEngine engine;
        engine.setTemplate(t);
        engine.addDataSet(QStringLiteral("d1"), &d1);
        engine.setVariableResolver([](const QString &name) -> std::optional<QString> {
            if (name == u"u_X")
                return QStringLiteral("x");
            return std::nullopt;
        });
        const TRenderedReport report = engine.prepare();
        QCOMPARE(report.pages.size(), 1);
        QCOMPARE(pageTexts(report.pages[0]),
                 QStringLiteral("[错误: 字段 d1.\"Nope\" 不存在]|[错误: 除数为零]|[错误: 字段 d1.\"Nope\" 不存在]|100|1.5 1-2 2 x"));
        QList<bool> marked;
        for (const TPrimitive &p : report.pages[0].items)
            marked.append(p.isError);
        QCOMPARE(marked, (QList<bool> {true, true, true, false, false}));
    }
};

QTEST_MAIN(TestLayout)
#include "test_layout.moc"
