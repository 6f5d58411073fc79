/*
 * Tests the XML round trip of report templates. fullTemplate sets every page, band and item
 * property away from its default; toXml writes it, and fromXml must give back an equal template
 * whose own XML is byte for byte the same. Other cases check several rules: defaults stay out of
 * the XML, and unknown elements, attributes and text survive a load and save in their place and
 * order while known values are still read. Empty input must give an empty A4 template, and
 * malformed text must raise EReportError with a Chinese message that carries no parser wording.
 */
#include "ItemCompare.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

namespace {

// Encodes a small red image as PNG in memory, so the background and image fields hold real,
// decodable PNG data.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // QImage::save writes through the device, so the buffer over the byte array must be open for
    // writing before the save; the encoded bytes then end up in the byte array.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A template that sets every property away from its default.
TReportTemplate fullTemplate()
{
    TReportTemplate t;
    // Quotes, an ampersand and angle brackets in the title make the writer escape attribute text,
    // and the round trip shows that the reader undoes the escaping.
    t.title = QStringLiteral("销售发货单 \"A4\" & <样式>");
    // A 241 by 140 mm paper rather than the 210 by 297 default that emptyInputIsAnEmptyTemplate
    // expects.
    t.page.paper = QSizeF(241, 140);
    t.page.landscape = true;
    // The fractional margin checks that non-integer numbers survive the trip through text.
    t.page.margins = QMarginsF(5, 6.5, 7, 8);
    t.page.continuous = true;
    t.page.background = pngBytes();
    t.copyLabels = {QStringLiteral("存根联"), QStringLiteral("客户联"), QStringLiteral("财务联")};

    TReportBand header;
    header.kind = TBandKind::PageHeader;
    header.name = QStringLiteral("PageHeader1");
    header.height = 25.5;
    header.firstPageOnly = true;
    TReportItem title;
    title.name = QStringLiteral("Title");
    title.geometry = QRectF(10, 2, 120.25, 9);
    // A newline, doubled spaces, trailing blanks and a doubled bracket check that text is stored
    // verbatim, with no trimming and no normalising of whitespace.
    title.text = QStringLiteral("[u_Company]\n销售发货单  [[副本]  ");
    title.fontFamily = QStringLiteral("SimSun");
    title.fontSize = 16;
    title.bold = true;
    title.italic = true;
    title.underline = true;
    // A two-flag alignment, horizontal and vertical, checks that combined flags are kept together.
    title.alignment = Qt::AlignHCenter | Qt::AlignBottom;
    title.wordWrap = true;
    title.color = QColor(10, 20, 30);
    header.items.append(title);
    TReportItem rule;
    rule.kind = TItemKind::Line;
    // A line is a rectangle of zero height here, so the zero must be kept and not dropped as an
    // empty size.
    rule.geometry = QRectF(0, 24, 190, 0);
    rule.lineWidth = 0.5;
    // Alpha 128 checks that the colour's transparency is written, not just its RGB.
    rule.color = QColor(0, 0, 255, 128);
    header.items.append(rule);
    t.bands.append(header);

    TReportBand rows;
    rows.kind = TBandKind::MasterData;
    rows.dataSet = QStringLiteral("d1");
    rows.height = 6;
    rows.rowsPerPage = 8;
    TReportItem qty;
    qty.geometry = QRectF(0, 0, 30, 6);
    // Double quotes inside item text must come back through attribute escaping.
    qty.text = QStringLiteral("[d1.\"Qty\"]");
    qty.displayFormat = QStringLiteral("#,##0.00");
    qty.alignment = Qt::AlignRight | Qt::AlignTop;
    qty.stretch = true;
    // TFrame is filled in order; its boolean values are mixed, and it also takes a fractional
    // width and a colour, so a writer that merges or drops one of them fails the comparison.
    qty.frame = TFrame {true, false, true, true, 0.3, QColor(Qt::darkGray)};
    qty.fill = QColor(Qt::yellow);
    rows.items.append(qty);
    TReportItem box;
    box.kind = TItemKind::Rect;
    box.geometry = QRectF(30, 0, 10, 6);
    box.lineWidth = 0.1;
    rows.items.append(box);
    TReportItem logo;
    logo.kind = TItemKind::Image;
    logo.geometry = QRectF(40, 0, 6, 6);
    logo.image = pngBytes();
    logo.keepAspect = false;
    rows.items.append(logo);
    t.bands.append(rows);

    TReportBand footer;
    footer.kind = TBandKind::PageFooter;
    // A footer that only sets lastPageOnly, with no name or items.
    footer.lastPageOnly = true;
    t.bands.append(footer);
    // Three more band kinds, each given an explicit height of 0, so the comparison also covers
    // these kinds and a zero height.
    for (TBandKind kind : {TBandKind::ReportTitle, TBandKind::DetailFooter, TBandKind::Summary}) {
        TReportBand b;
        b.kind = kind;
        b.height = 0;
        t.bands.append(b);
    }
    return t;
}

// Compares field by field with QCOMPARE. A failing QCOMPARE returns from this helper and marks the
// running test failed, but the caller carries on.
void compareTemplates(const TReportTemplate &a, const TReportTemplate &b)
{
    QCOMPARE(a.title, b.title);
    QCOMPARE(a.page.paper, b.page.paper);
    QCOMPARE(a.page.landscape, b.page.landscape);
    QCOMPARE(a.page.margins, b.page.margins);
    QCOMPARE(a.page.continuous, b.page.continuous);
    QCOMPARE(a.page.background, b.page.background);
    QCOMPARE(a.copyLabels, b.copyLabels);
    // The band counts are compared first, so indexing b.bands with a's indices stays in range; the
    // same holds for the item counts below.
    QCOMPARE(a.bands.size(), b.bands.size());
    for (qsizetype i = 0; i < a.bands.size(); ++i) {
        const TReportBand &x = a.bands[i], &y = b.bands[i];
        QCOMPARE(x.kind, y.kind);
        QCOMPARE(x.name, y.name);
        QCOMPARE(x.height, y.height);
        QCOMPARE(x.dataSet, y.dataSet);
        QCOMPARE(x.firstPageOnly, y.firstPageOnly);
        QCOMPARE(x.lastPageOnly, y.lastPageOnly);
        QCOMPARE(x.rowsPerPage, y.rowsPerPage);
        QCOMPARE(x.items.size(), y.items.size());
        for (qsizetype j = 0; j < x.items.size(); ++j)
            compareItems(x.items[j], y.items[j]);
    }
}

} // namespace

class TestModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs two checks. The read-back template must equal the built one field by field, and writing
    // it again must give exactly the same bytes, so the writer is deterministic and the reader
    // keeps everything the writer writes.
    void roundTripKeepsEveryProperty()
    {
        const TReportTemplate t = fullTemplate();
        const QByteArray xml = t.toXml();
        const TReportTemplate back = TReportTemplate::fromXml(xml);
        compareTemplates(back, t);
        QVERIFY(back.toXml() == xml);
    }

    void rootCarriesVersion()
    {
        const QByteArray xml = fullTemplate().toXml();
        // QVERIFY2 prints the whole XML on failure, which shows what the root element actually
        // carried.
        QVERIFY2(xml.contains("<report version=\"1\""), xml.constData());
    }

    // Defaults are not written: an untouched template, band and item say nothing but what
    // they are.
    void defaultsAreNotWritten()
    {
        // An untouched template with one untouched band, which holds an untouched item and an item
        // changed only in kind.
        TReportTemplate t;
        TReportBand b;
        b.items.append(TReportItem());
        TReportItem line;
        line.kind = TItemKind::Line;
        b.items.append(line);
        t.bands.append(b);
        const QString xml = QString::fromUtf8(t.toXml());
        // No page element at all, because no page field was changed.
        QVERIFY2(!xml.contains(QLatin1String("<page")), qPrintable(xml));
        // The default band kind writes as a bare masterData start tag; the newline straight after
        // the closing bracket shows it carries no attributes but has children.
        QVERIFY2(xml.contains(QLatin1String("<masterData>\n")), qPrintable(xml));
        // The default item kind writes as an empty text element, and the line item as an empty
        // line element.
        QVERIFY2(xml.contains(QLatin1String("<text/>")), qPrintable(xml));
        QVERIFY2(xml.contains(QLatin1String("<line/>")), qPrintable(xml));
        // Leaving the defaults out must not change what is read back.
        compareTemplates(TReportTemplate::fromXml(t.toXml()), t);
    }

    // A template saved by a newer program: what this one does not know comes back on save,
    // at every level.
    void unknownContentSurvives()
    {
        // Version 7 is higher than this program's 1. The unknown attributes (theme, duplex,
        // keepTogether, rotation), unknown children (watermark, hyperlink), an unknown item with
        // text content (barcode) and an unknown band (groupHeader) stand for what a newer writer
        // may add.
        const QByteArray newer =
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<report version=\"7\" title=\"发货单\" theme=\"dark\">\n"
                " <page width=\"241\" height=\"140\" duplex=\"long\"><watermark text=\"样张\"><font size=\"40\"/></watermark></page>\n"
                " <copy label=\"存根联\"/>\n"
                " <masterData height=\"6\" dataSet=\"d1\" keepTogether=\"1\">\n"
                "  <text w=\"20\" h=\"6\" text=\"[d1.&quot;Qty&quot;]\" rotation=\"90\"><hyperlink url=\"http://x/?a=1&amp;b=2\"/></text>\n"
                "  <barcode w=\"30\" h=\"10\" symbology=\"ean13\">6901234567892</barcode>\n"
                " </masterData>\n"
                " <groupHeader condition=\"d1.&quot;ClassId&quot;\" height=\"5\"/>\n"
                "</report>\n";
        const TReportTemplate t = TReportTemplate::fromXml(newer);
        QCOMPARE(t.title, QStringLiteral("发货单"));
        QCOMPARE(t.page.paper, QSizeF(241, 140));
        // Only the known band counts; the groupHeader element is not read as a band.
        QCOMPARE(t.bands.size(), 1);
        // The barcode element is not read as an item, so only the text item is left.
        QCOMPARE(t.bands[0].items.size(), 1);
        // The entity-escaped quotes in the attribute are decoded in the known value.
        QCOMPARE(t.bands[0].items[0].text, QStringLiteral("[d1.\"Qty\"]"));

        // Each fragment must come back verbatim, with its entity escapes, attribute order and
        // child nesting as they came in.
        const QByteArray saved = t.toXml();
        for (const char *kept :
             {"theme=\"dark\"", "duplex=\"long\"", "<watermark text=\"样张\">", "<font size=\"40\"/>",
              "keepTogether=\"1\"", "rotation=\"90\"", "<hyperlink url=\"http://x/?a=1&amp;b=2\"/>",
              "<barcode w=\"30\" h=\"10\" symbology=\"ean13\">6901234567892</barcode>",
              "<groupHeader condition=\"d1.&quot;ClassId&quot;\" height=\"5\"/>"})
            QVERIFY2(saved.contains(kept), kept);
        // And once more through this program: nothing grows or goes.
        QCOMPARE(TReportTemplate::fromXml(saved).toXml(), saved);
    }

    // What a newer program may write anywhere: it comes back on save, in the order it came,
    // and what this program knows is still read.
    void newerContentKeepsItsPlace_data()
    {
        // Each row gives raw XML and the fragments that the saved XML must contain in the given
        // order.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("inOrder"); // each found in the saved text after the last
        // Base64 keeps the PNG inside element text, which is how a background is stored.
        const QByteArray png = pngBytes().toBase64();
        QTest::newRow("copy attributes and children")
                << QByteArray("<report><copy label=\"存根联\" color=\"red\"><stamp text=\"作废\"/></copy>"
                              "<copy label=\"客户联\"/></report>")
                << QStringList {"<copy label=\"存根联\" color=\"red\">", "<stamp text=\"作废\"/>", "</copy>",
                                "<copy label=\"客户联\"/>"};
        // The background holds its base64 text next to an unknown attribute and an unknown child;
        // all three must come back in their order.
        QTest::newRow("background attributes and children")
                << QByteArray("<report><page><background dpi=\"300\">" + png
                              + "<crop left=\"2\"/></background></page></report>")
                << QStringList {"<background dpi=\"300\">", QString::fromLatin1(png),
                                "<crop left=\"2\"/>", "</background>"};
        QTest::newRow("text inside a text item")
                << QByteArray("<report><summary><text w=\"20\">新版的富文本 &amp; 说明</text></summary></report>")
                << QStringList {"<text w=\"20\">", "新版的富文本 &amp; 说明", "</text>"};
        // Text on both sides of an unknown child of a known item must keep its place around the
        // child.
        QTest::newRow("text beside children of a line")
                << QByteArray("<report><summary><line w=\"20\">甲<arrow/>乙</line></summary></report>")
                << QStringList {"<line w=\"20\">", "甲", "<arrow/>", "乙", "</line>"};
        QTest::newRow("text inside a band")
                << QByteArray("<report><summary>备注<text/></summary></report>")
                << QStringList {"<summary>", "备注", "<text/>", "</summary>"};
        // An unknown band between known bands must stay between them rather than moving to the
        // start or the end.
        QTest::newRow("a new band between two bands")
                << QByteArray("<report><pageHeader/><groupHeader height=\"5\"/><masterData/><groupFooter/>"
                              "<pageFooter/></report>")
                << QStringList {"<pageHeader/>", "<groupHeader height=\"5\"/>", "<masterData/>",
                                "<groupFooter/>", "<pageFooter/>"};
        // An unknown element before the first band keeps its place ahead of it.
        QTest::newRow("a new element before the first band")
                << QByteArray("<report><script/><reportTitle/></report>")
                << QStringList {"<script/>", "<reportTitle/>"};
        QTest::newRow("a new item between two items")
                << QByteArray("<report><summary><text name=\"A\"/><barcode/><text name=\"B\"/></summary></report>")
                << QStringList {"<text name=\"A\"/>", "<barcode/>", "<text name=\"B\"/>"};
        // A higher version number stays as it came.
        QTest::newRow("a newer version stays")
                << QByteArray("<report version=\"7\"/>") << QStringList {"<report version=\"7\""};
        // A lower or non-numeric version number is replaced by this program's version 1 on save.
        QTest::newRow("an older version becomes ours")
                << QByteArray("<report version=\"0\"/>") << QStringList {"<report version=\"1\""};
        QTest::newRow("a version that is no number becomes ours")
                << QByteArray("<report version=\"beta\"/>") << QStringList {"<report version=\"1\""};
    }
    // Each fragment is searched from just past the end of the previous match, so fragments found
    // out of order, or found overlapping, fail.
    void newerContentKeepsItsPlace()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, inOrder);
        const QByteArray saved = TReportTemplate::fromXml(xml).toXml();
        const QString text = QString::fromUtf8(saved);
        qsizetype at = 0;
        for (const QString &part : inOrder) {
            // QString::indexOf returns -1 when the fragment does not occur at or after 'at'.
            const qsizetype found = text.indexOf(part, at);
            QVERIFY2(found >= 0, qPrintable(part + QStringLiteral(" not in order in\n") + text));
            // For example, a match of "<summary>" found at 10 moves 'at' to 19 for the next
            // fragment.
            at = found + part.size();
        }
        // And once more through this program: nothing grows, moves or goes.
        QCOMPARE(TReportTemplate::fromXml(saved).toXml(), saved);
    }

    // What this program knows of such content is still read as before.
    void newerContentLeavesKnownValues()
    {
        // Every known value here is wrapped in content this program does not know, and must still
        // be read as before.
        const QByteArray png = pngBytes();
        // The crop child comes before the base64 text of the background, and the caption comes
        // after the image text; the copy has an extra colour attribute and a child; groupHeader
        // sits between two known bands.
        const TReportTemplate t = TReportTemplate::fromXml(
                "<report><page><background dpi=\"300\"><crop/>" + png.toBase64()
                + "</background></page><copy label=\"存根联\" color=\"red\"><stamp/></copy>"
                  "<pageHeader/><groupHeader/><summary><text text=\"[u_X]\">说明</text>"
                  "<image>" + png.toBase64() + "<caption/></image></summary></report>");
        QCOMPARE(t.page.background, png);
        QCOMPARE(t.copyLabels, QStringList {QStringLiteral("存根联")});
        // Only pageHeader and summary count as bands, so the summary is at index 1.
        QCOMPARE(t.bands.size(), 2);
        QCOMPARE(t.bands[1].items.size(), 2);
        // The text attribute gives the item's text; the element's own text is not read into it.
        QCOMPARE(t.bands[1].items[0].text, QStringLiteral("[u_X]"));
        // A text item gets no image data from element text.
        QVERIFY(t.bands[1].items[0].image.isEmpty());
        // The image item's base64 text still decodes to the PNG bytes even with an unknown child
        // after it.
        QCOMPARE(t.bands[1].items[1].image, png);
    }

    // No bytes, only whitespace, and a root with nothing in it all count as an empty template
    // rather than an error.
    void emptyInputIsAnEmptyTemplate_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("blanks") << QByteArray(" \n\t ");
        QTest::newRow("bare root") << QByteArray("<report/>");
    }
    void emptyInputIsAnEmptyTemplate()
    {
        QFETCH(QByteArray, xml);
        const TReportTemplate t = TReportTemplate::fromXml(xml);
        QVERIFY(t.isEmpty());
        // An empty template keeps the default paper of 210 by 297 mm.
        QCOMPARE(t.page.paper, QSizeF(210, 297));
    }

    // Syntax errors, a root that is not report, and values that do not parse (a height that is not
    // a number, a bad colour, invalid base64, margins with two values instead of four, a second
    // root) must all raise.
    void malformedTextRaises_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("not xml") << QByteArray("这不是报表");
        QTest::newRow("unclosed") << QByteArray("<report version=\"1\"><masterData>");
        QTest::newRow("crossed") << QByteArray("<report><masterData></report></masterData>");
        QTest::newRow("other root") << QByteArray("<html><body/></html>");
        QTest::newRow("bad number") << QByteArray("<report><masterData height=\"高\"/></report>");
        QTest::newRow("bad colour") << QByteArray("<report><summary><text color=\"#zz\"/></summary></report>");
        QTest::newRow("bad image") << QByteArray("<report><summary><image>@@@</image></summary></report>");
        QTest::newRow("bad margins") << QByteArray("<report><page margins=\"1,2\"/></report>");
        QTest::newRow("junk after root") << QByteArray("<report/><report/>");
    }
    void malformedTextRaises()
    {
        QFETCH(QByteArray, xml);
        try {
            // The returned template is ignored; only whether fromXml throws matters here.
            TReportTemplate::fromXml(xml);
            // Reached only if fromXml returned normally.
            QFAIL("no error raised");
        } catch (const EReportError &e) {
            // Every message begins with the same fixed Chinese prefix, whatever the cause.
            QVERIFY2(e.message().startsWith(QStringLiteral("报表模板格式不正确: ")), qPrintable(e.message()));
            // The user reads it: no English parser text.
            QVERIFY2(!e.message().contains(QLatin1String("Expected")) && !e.message().contains(QLatin1String("Premature")),
                     qPrintable(e.message()));
        }
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs every private slot of
// TestModel as a test.
QTEST_MAIN(TestModel)
#include "test_model.moc"
