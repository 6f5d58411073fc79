/*
 * Tests TDesignDocument's edits of a TReportTemplate: each test loads a template with setTemplate,
 * applies edits, then inspects the template, its XML, the undo stack and the modified flag.
 * commandUndoRedo is table-driven: each row gives an edit as a DocOp, a TemplateCheck on the
 * result and the Changes bits that the changed signal must carry. The body checks that the edit
 * makes one undo step, that undo restores the XML exactly and that redo repeats the edit. Other
 * tests cover merging of repeated nudges, edits that change nothing, every item property surviving
 * an XML round trip, and unknown XML kept through edits.
 */
#include "ItemCompare.h"
#include "platform/report/designer/DesignDocument.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>

using DocOp = std::function<void(TDesignDocument &)>;
using TemplateCheck = std::function<bool(const TReportTemplate &)>;
// Registering the std::function aliases lets QTest store them in data columns and QFETCH them.
Q_DECLARE_METATYPE(DocOp)
Q_DECLARE_METATYPE(TemplateCheck)

namespace {

// A header with two items, a data band with three, a footer without any.
TReportTemplate fixture()
{
    TReportTemplate t;
    t.title = QStringLiteral("销售发货单");
    TReportBand header;
    header.kind = TBandKind::PageHeader;
    header.height = 20;
    header.items = {textItem(QStringLiteral("[u_Company]"), {10, 2, 80, 8}),
                    textItem(QStringLiteral("客户: [d0.\"ClientName\"]"), {10, 12, 60, 6})};
    TReportBand rows;
    rows.kind = TBandKind::MasterData;
    rows.dataSet = QStringLiteral("d1");
    rows.height = 6;
    rows.items = {textItem(QStringLiteral("[d1.\"Code\"]"), {0, 0, 30, 6}),
                  textItem(QStringLiteral("[d1.\"Name\"]"), {32, 0, 50, 6}),
                  textItem(QStringLiteral("[d1.\"Qty\"]"), {84, 1, 20, 5})};
    TReportBand footer;
    footer.kind = TBandKind::PageFooter;
    footer.height = 8;
    // This band order fixes the indexes the tests use: 0 is the header with items 0-1, 1 the data
    // band with items 0-2 (Code, Name, Qty), 2 the empty footer.
    t.bands = {header, rows, footer};
    return t;
}

// Every property of an item away from its default.
TReportItem fullItem()
{
    TReportItem item;
    item.kind = TItemKind::Rect;
    item.name = QStringLiteral("Box1");
    item.geometry = QRectF(1.5, 2.25, 33.75, 7.5);
    item.text = QStringLiteral("合计: [SUM(d1.\"Fund\")] \"元\" <&>");
    item.fontFamily = QStringLiteral("SimSun");
    item.fontSize = 14.5;
    item.bold = true;
    item.italic = true;
    item.underline = true;
    item.alignment = Qt::AlignRight | Qt::AlignBottom;
    item.wordWrap = true;
    item.displayFormat = QStringLiteral("#,##0.00");
    item.stretch = true;
    item.frame = {true, false, true, true, 0.35, QColor(200, 0, 0)};
    item.fill = QColor(240, 240, 200);
    item.color = QColor(0, 0, 128);
    item.lineWidth = 0.6;
    // These bytes are compared as they stand after the XML round trip, never decoded as an image.
    item.image = QByteArray("\x89PNG\r\n\x1a\nnot really", 18);
    item.keepAspect = false;
    return item;
}

} // namespace

class TestDesignDocument : public QObject
{
    Q_OBJECT
private slots:
    void commandUndoRedo_data();
    void commandUndoRedo();
    void nudgesMerge();
    void nothingToDoLeavesNoStep();
    void everyItemPropertySurvivesEditAndXml();
    void unknownContentSurvivesEdits();
};

void TestDesignDocument::commandUndoRedo_data()
{
    QTest::addColumn<DocOp>("op");
    QTest::addColumn<TemplateCheck>("check");
    QTest::addColumn<int>("changes");

    // Changes is a set of flags; rows that touch bands together with their items expect both bits
    // OR-ed.
    const int items = TDesignDocument::ItemsChanged;
    const int bands = TDesignDocument::BandsChanged;

    QTest::newRow("add items to two bands")
            << DocOp([](TDesignDocument &d) {
                   // addItems takes (band, item) pairs and returns where each item landed, in
                   // argument order: band 1 held items 0-2, so the new one is {1, 3}; band 0 held
                   // 0-1, so {0, 2}.
                   const auto refs = d.addItems({{1, textItem("[d1.\"Brand\"]", {106, 0, 20, 6})},
                                                 {0, textItem("标题", {0, 0, 5, 5})}});
                   QCOMPARE(refs, (QList<TItemRef> {{1, 3}, {0, 2}}));
               })
            << TemplateCheck([](const TReportTemplate &t) {
                   return t.bands[1].items.size() == 4 && t.bands[1].items[3].text.contains("Brand")
                           && t.bands[0].items.size() == 3;
               })
            << items;
    QTest::newRow("remove items of two bands, given in any order")
            << DocOp([](TDesignDocument &d) { d.removeItems({{1, 0}, {0, 1}, {1, 2}, {1, 0}}); })
            << TemplateCheck([](const TReportTemplate &t) {
                   return t.bands[0].items.size() == 1 && t.bands[1].items.size() == 1
                           && t.bands[1].items[0].text == "[d1.\"Name\"]";
               })
            << items;
    QTest::newRow("move several")
            << DocOp([](TDesignDocument &d) { d.moveItems({{0, 1}, {1, 1}}, {2.5, -1}); })
            << TemplateCheck([](const TReportTemplate &t) {
                   return t.bands[0].items[1].geometry == QRectF(12.5, 11, 60, 6)
                           && t.bands[1].items[1].geometry == QRectF(34.5, -1, 50, 6)
                           && t.bands[1].items[0].geometry == QRectF(0, 0, 30, 6);
               })
            << items;
    QTest::newRow("resize")
            << DocOp([](TDesignDocument &d) { d.setGeometries({{1, 1}}, {QRectF(32, 0, 70, 6)}); })
            << TemplateCheck([](const TReportTemplate &t) {
                   return t.bands[1].items[1].geometry.width() == 70;
               })
            << items;
    QTest::newRow("item properties")
            << DocOp([](TDesignDocument &d) { d.setItem({0, 0}, fullItem()); })
            << TemplateCheck([](const TReportTemplate &t) {
                   return t.bands[0].items[0].displayFormat == "#,##0.00";
               })
            << items;
    QTest::newRow("align left")
            << DocOp([](TDesignDocument &d) { d.alignLeft({{1, 1}, {1, 2}, {1, 0}}); })
            << TemplateCheck([](const TReportTemplate &t) {
                   return t.bands[1].items[1].geometry.left() == 0
                           && t.bands[1].items[2].geometry == QRectF(0, 1, 20, 5);
               })
            << items;
    QTest::newRow("align top")
            << DocOp([](TDesignDocument &d) { d.alignTop({{1, 2}, {1, 0}}); })
            << TemplateCheck([](const TReportTemplate &t) {
                   return t.bands[1].items[2].geometry == QRectF(84, 0, 20, 5);
               })
            << items;
    QTest::newRow("same width as the first chosen")
            << DocOp([](TDesignDocument &d) { d.sameWidth({{1, 2}, {1, 0}, {1, 1}}); })
            << TemplateCheck([](const TReportTemplate &t) {
                   return t.bands[1].items[0].geometry == QRectF(0, 0, 20, 6)
                           && t.bands[1].items[1].geometry == QRectF(32, 0, 20, 6);
               })
            << items;
    QTest::newRow("same height as the first chosen")
            << DocOp([](TDesignDocument &d) { d.sameHeight({{0, 0}, {0, 1}}); })
            << TemplateCheck([](const TReportTemplate &t) {
                   return t.bands[0].items[1].geometry == QRectF(10, 12, 60, 8);
               })
            << items;
    QTest::newRow("add band between two")
            << DocOp([](TDesignDocument &d) {
                   TReportBand b;
                   b.kind = TBandKind::Summary;
                   b.height = 12;
                   // The band is inserted at index 2 and that index is returned, which pushes the
                   // footer to index 3.
                   QCOMPARE(d.addBand(b, 2), 2);
               })
            << TemplateCheck([](const TReportTemplate &t) {
                   return t.bands.size() == 4 && t.bands[2].kind == TBandKind::Summary
                           && t.bands[3].kind == TBandKind::PageFooter;
               })
            << (items | bands);
    QTest::newRow("remove band with its items")
            << DocOp([](TDesignDocument &d) { d.removeBand(1); })
            << TemplateCheck([](const TReportTemplate &t) {
                   return t.bands.size() == 2 && t.bands[1].kind == TBandKind::PageFooter;
               })
            << (items | bands);
    QTest::newRow("resize band")
            << DocOp([](TDesignDocument &d) { d.resizeBand(1, 7.5); })
            << TemplateCheck([](const TReportTemplate &t) { return t.bands[1].height == 7.5; })
            << bands;
    QTest::newRow("band properties keep the items")
            << DocOp([](TDesignDocument &d) {
                   TReportBand p;
                   p.kind = TBandKind::MasterData;
                   p.name = QStringLiteral("Lines");
                   p.dataSet = QStringLiteral("d2");
                   p.height = 9;
                   p.rowsPerPage = 8;
                   // p carries no items, yet the check expects band 1 to keep its three, so
                   // setBandProperties takes the band's properties without replacing its items.
                   d.setBandProperties(1, p);
               })
            << TemplateCheck([](const TReportTemplate &t) {
                   return t.bands[1].dataSet == "d2" && t.bands[1].rowsPerPage == 8
                           && t.bands[1].height == 9 && t.bands[1].items.size() == 3;
               })
            << bands;
    QTest::newRow("page set-up")
            << DocOp([](TDesignDocument &d) {
                   TReportPageSetup p;
                   p.paper = QSizeF(241, 93);
                   p.landscape = true;
                   p.margins = QMarginsF(3, 4, 5, 6);
                   p.continuous = true;
                   d.setPageSetup(p);
               })
            << TemplateCheck([](const TReportTemplate &t) {
                   return t.page.paper == QSizeF(241, 93) && t.page.landscape
                           && t.page.margins == QMarginsF(3, 4, 5, 6);
               })
            << int(TDesignDocument::PageChanged);
}

void TestDesignDocument::commandUndoRedo()
{
    QFETCH(DocOp, op);
    QFETCH(TemplateCheck, check);
    QFETCH(int, changes);

    TDesignDocument doc;
    doc.setTemplate(fixture());
    QVERIFY(!doc.isModified());
    // The spies are attached after setTemplate, so loading the fixture is not counted as a change.
    QSignalSpy changed(&doc, &TDesignDocument::changed);
    QSignalSpy modified(&doc, &TDesignDocument::modifiedChanged);
    // Whole-template XML snapshots catch changes the row's check does not look at.
    const QByteArray before = doc.reportTemplate().toXml();

    op(doc);
    // A QCOMPARE inside a DocOp returns only from the lambda, so its failure has to be checked
    // here before the test continues.
    if (QTest::currentTestFailed())
        return;
    const QByteArray after = doc.reportTemplate().toXml();
    QVERIFY(after != before);
    QVERIFY(check(doc.reportTemplate()));
    // An edit of several items or bands must make one undo step, not one per item.
    QCOMPARE(doc.undoStack()->count(), 1);
    QVERIFY(doc.isModified());
    QCOMPARE(modified.size(), 1);
    QCOMPARE(changed.size(), 1);
    // The signal's first argument carries the Changes flags, compared as int with the row's OR-ed
    // bits.
    QCOMPARE(int(changed.last().at(0).value<TDesignDocument::Changes>()), changes);

    doc.undoStack()->undo();
    QCOMPARE(doc.reportTemplate().toXml(), before);
    QVERIFY(!doc.isModified());
    doc.undoStack()->redo();
    QCOMPARE(doc.reportTemplate().toXml(), after);
    QVERIFY(check(doc.reportTemplate()));
    // Three signals by now: one each for the edit, the undo and the redo.
    QCOMPARE(changed.size(), 3);

    // Saved after the change, the document is clean there and modified again on undo.
    doc.setSaved();
    QVERIFY(!doc.isModified());
    doc.undoStack()->undo();
    QVERIFY(doc.isModified());
}

void TestDesignDocument::nudgesMerge()
{
    TDesignDocument doc;
    doc.setTemplate(fixture());
    const QByteArray before = doc.reportTemplate().toXml();
    const QList<TItemRef> two {{1, 0}, {1, 1}};

    // Four merged nudges of 0.5 and one more in reversed ref order collapse into one step; Code
    // moves from (0, 0) to (2, 0.5).
    for (int i = 0; i < 4; ++i)
        doc.moveItems(two, {0.5, 0}, true);
    // The same items named in another order are the same nudge run.
    doc.moveItems({{1, 1}, {1, 0}}, {0, 0.5}, true);
    QCOMPARE(doc.undoStack()->count(), 1);
    QCOMPARE(doc.item({1, 0}).geometry.topLeft(), QPointF(2, 0.5));

    // Other items, a drag, or a save in between start a new step.
    doc.moveItems({{1, 0}}, {0.5, 0}, true);
    // A different set of items does not join the earlier nudge run.
    QCOMPARE(doc.undoStack()->count(), 2);
    // With merge off each move is its own step, taking the count from 2 to 4.
    doc.moveItems({{1, 0}}, {0.5, 0}, false);
    doc.moveItems({{1, 0}}, {0.5, 0}, false);
    QCOMPARE(doc.undoStack()->count(), 4);
    // setSaved ends the nudge run, so the next nudge of the same item opens step 5 and marks the
    // document modified again.
    doc.setSaved();
    doc.moveItems({{1, 0}}, {0.5, 0}, true);
    QCOMPARE(doc.undoStack()->count(), 5);
    QVERIFY(doc.isModified());

    // Undoing all five steps must restore the starting XML exactly.
    while (doc.undoStack()->canUndo())
        doc.undoStack()->undo();
    QCOMPARE(doc.reportTemplate().toXml(), before);
}

void TestDesignDocument::nothingToDoLeavesNoStep()
{
    TDesignDocument doc;
    doc.setTemplate(fixture());
    // Bands 5 and -1 do not exist and band 1 has no item 7, so nothing is removed and no command
    // is pushed.
    doc.removeItems({{5, 0}, {1, 7}, {-1, 0}});
    // A zero delta, a rectangle equal to Code's current one, aligning a single item and resizing
    // band 1 to its current height 6 change nothing either.
    doc.moveItems({{1, 0}}, {0, 0});
    doc.moveItems({{3, 0}}, {1, 0});
    doc.setGeometries({{1, 0}}, {QRectF(0, 0, 30, 6)});
    doc.alignLeft({{1, 0}});
    doc.resizeBand(1, 6);
    // The fixture has bands 0-2 only, so bands 9 and 3 are out of range.
    doc.resizeBand(9, 6);
    doc.removeBand(3);
    // Adding into a band that does not exist returns no refs.
    QVERIFY(doc.addItems({{7, TReportItem()}}).isEmpty());
    // With no step pushed, the document must stay unmodified.
    QCOMPARE(doc.undoStack()->count(), 0);
    QVERIFY(!doc.isModified());
}

void TestDesignDocument::everyItemPropertySurvivesEditAndXml()
{
    TDesignDocument doc;
    doc.setTemplate(fixture());
    // Only an image item has a picture to keep.
    TReportItem text = fullItem();
    text.kind = TItemKind::Text;
    text.image.clear();
    TReportItem rect = fullItem();
    rect.image.clear();
    TReportItem image = fullItem();
    image.kind = TItemKind::Image;
    doc.setItem({0, 0}, text);
    // The lists pair up by position: rect goes to {1, 2} and image to {1, 1}.
    doc.setItems({{1, 2}, {1, 1}}, {rect, image});
    // This move shifts the rect at {1, 2}, so the expected rect is moved by the same (0.5, 0.5).
    doc.moveItems({{1, 2}}, {0.5, 0.5}, true);
    rect.geometry.translate(0.5, 0.5);

    // The parsed template must match each item field by field, and writing it out again must give
    // the same bytes.
    const TReportTemplate read = TReportTemplate::fromXml(doc.reportTemplate().toXml());
    compareItems(read.bands[0].items[0], text);
    compareItems(read.bands[1].items[2], rect);
    compareItems(read.bands[1].items[1], image);
    QCOMPARE(read.toXml(), doc.reportTemplate().toXml());
}

void TestDesignDocument::unknownContentSurvivesEdits()
{
    // The XML holds attributes and elements outside the known model (vendor, paperSource,
    // watermark, colour, rotate, barcode, crossTab) that the edits below must not drop.
    const QByteArray xml = R"(<report version="1" title="T" vendor="x">
<page width="241" height="140" paperSource="tray2"><watermark text="副本"/></page>
<pageHeader height="20" colour="blue"><text x="1" y="1" w="10" h="5" text="A" rotate="90"/><barcode x="20" y="1" w="30" h="10" code="[d0.&quot;No&quot;]"/><text x="1" y="8" w="10" h="5" text="B"/></pageHeader>
<crossTab height="30"/>
<masterData height="6" dataSet="d1"><text x="0" y="0" w="30" h="6" text="C"/></masterData>
</report>)";
    TDesignDocument doc;
    doc.setTemplate(TReportTemplate::fromXml(xml));
    const QByteArray before = doc.reportTemplate().toXml();

    // The edits cover item moves and removals, a band resize, page setup and band properties, each
    // changing one value from the current state.
    doc.moveItems({{0, 0}}, {1, 1});
    doc.removeItems({{1, 0}});
    doc.resizeBand(0, 25);
    TReportPageSetup page = doc.reportTemplate().page;
    page.paper = QSizeF(241, 93);
    doc.setPageSetup(page);
    TReportBand props = doc.band(0);
    props.firstPageOnly = true;
    doc.setBandProperties(0, props);

    const QString out = QString::fromUtf8(doc.reportTemplate().toXml());
    // QVERIFY2 names the missing fragment when it fails.
    for (const char *kept : {"vendor=\"x\"", "paperSource=\"tray2\"", "<watermark", "colour=\"blue\"",
                             "rotate=\"90\"", "<barcode", "<crossTab"})
        QVERIFY2(out.contains(QLatin1String(kept)), kept);
    // The unknown element keeps its place among the known items of its band.
    QVERIFY(out.indexOf("<barcode") < out.indexOf("text=\"B\""));

    // Undoing every step must give back the loaded XML byte for byte, unknown parts included.
    while (doc.undoStack()->canUndo())
        doc.undoStack()->undo();
    QCOMPARE(doc.reportTemplate().toXml(), before);
}

QTEST_MAIN(TestDesignDocument)
#include "test_designdoc.moc"
