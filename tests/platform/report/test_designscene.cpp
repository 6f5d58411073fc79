/*
 * Exercises the report designer's scene against a design document. Each test builds a
 * TDesignDocument from a template, wraps it in a TDesignScene, and drives it with synthetic mouse
 * and key events or with direct calls. It then checks the document's items, the scene's selection
 * and layout, and the document's undo stack. Most editing tests record the template's XML first
 * and undo back to it, so each edit must be one undoable step that restores the template exactly.
 * Rendering tests paint the scene into an image and count dark or red pixels, either to compare
 * with the preview painter or to see whether the paper's end is drawn.
 */
#include "ItemCompare.h"
#include "platform/report/RenderedPage.h"
#include "platform/report/designer/DesignScene.h"

#include <QClipboard>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <functional>

using Gesture = std::function<void(TDesignScene &)>;
using SceneCheck = std::function<void(const TDesignDocument &, const TDesignScene &)>;
// These declarations let the std::function aliases travel through QTest data columns, which is how
// gestures_data hands each row's gesture and check to gestures.
Q_DECLARE_METATYPE(Gesture)
Q_DECLARE_METATYPE(SceneCheck)

namespace {

// The page header is printed first although it stands second: the scene shows it on top.
TReportTemplate fixture()
{
    // Item references used throughout are {band index, item index} into t.bands, so band 0 is the
    // master data band and band 1 is the page header.
    TReportTemplate t;
    TReportBand rows;
    rows.kind = TBandKind::MasterData;
    rows.dataSet = QStringLiteral("d1");
    rows.height = 6;
    rows.items = {textItem(QStringLiteral("[d1.\"Code\"]"), {0, 0, 30, 6}),
                  textItem(QStringLiteral("[d1.\"Name\"]"), {32, 0, 50, 6}),
                  textItem(QStringLiteral("[d1.\"Qty\"]"), {84, 1, 20, 5})};
    TReportBand header;
    header.kind = TBandKind::PageHeader;
    header.height = 20;
    header.items = {textItem(QStringLiteral("[u_Company]"), {10, 2, 80, 8}),
                    textItem(QStringLiteral("客户: [d0.\"ClientName\"]"), {10, 12, 60, 6})};
    // These extra properties on header item {1, 1} are what copyAndPaste checks survive a copy and
    // paste.
    header.items[1].bold = true;
    header.items[1].frame = TFrame::all(0.3);
    header.items[1].displayFormat = QStringLiteral("0.00");
    t.bands = {rows, header};
    return t;
}

// Positions are scene coordinates in millimetres, the same units as itemRect and bandTop. A
// release carries NoButton in buttons(), since the button is no longer held, while press and move
// carry the left button.
void mouse(TDesignScene &scene, QEvent::Type type, QPointF pos, Qt::KeyboardModifiers mods = {})
{
    QGraphicsSceneMouseEvent e(type);
    e.setScenePos(pos);
    e.setButton(Qt::LeftButton);
    e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    e.setModifiers(mods);
    QCoreApplication::sendEvent(&scene, &e);
}

void click(TDesignScene &scene, QPointF pos, Qt::KeyboardModifiers mods = {})
{
    mouse(scene, QEvent::GraphicsSceneMousePress, pos, mods);
    mouse(scene, QEvent::GraphicsSceneMouseRelease, pos, mods);
}

// The two moves, first to the midpoint and then to the target, give the scene real movement
// between press and release, so it can tell a drag from a click.
void drag(TDesignScene &scene, QPointF from, QPointF to)
{
    mouse(scene, QEvent::GraphicsSceneMousePress, from);
    mouse(scene, QEvent::GraphicsSceneMouseMove, (from + to) / 2);
    mouse(scene, QEvent::GraphicsSceneMouseMove, to);
    mouse(scene, QEvent::GraphicsSceneMouseRelease, to);
}

// Only a press is sent, because the scene is expected to act on key presses.
void key(TDesignScene &scene, int k, Qt::KeyboardModifiers mods = {})
{
    QKeyEvent e(QEvent::KeyPress, k, mods);
    QCoreApplication::sendEvent(&scene, &e);
}

// Clicking at an item's centre makes the hit test land on that item and not on one of its resize
// handles.
QPointF centre(const TDesignScene &scene, TItemRef ref)
{
    return scene.itemRect(ref).center();
}

// The dark pixels of a picture: the ink of its text.
int ink(const QImage &image)
{
    // A pixel counts as ink when its grey level is below 100; the comparison adds 0 or 1.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 100;
    return n;
}

QImage blank(QSize size)
{
    // A white RGB32 background means that only pixels the painter touched can count as ink or red.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

class TestDesignScene : public QObject
{
    Q_OBJECT
private slots:
    void layoutFollowsPrintOrder();
    void keysNudge_data();
    void keysNudge();
    void gestures_data();
    void gestures();
    void deleteKeyRemovesSelection();
    void copyAndPaste();
    void textDrawnAsThePreviewDrawsIt_data();
    void textDrawnAsThePreviewDrawsIt();
    void bandCaptions_data();
    void bandCaptions();
    void paperEndShown_data();
    void paperEndShown();
};

// The template lists the data band first, yet printOrder puts the header (band 1) first, and the
// vertical layout follows that order.
void TestDesignScene::layoutFollowsPrintOrder()
{
    TDesignDocument doc;
    doc.setTemplate(fixture());
    TDesignScene scene(&doc);
    QCOMPARE(scene.printOrder(), (QList<int> {1, 0}));
    // Top margin, the header's strip, the header, the data band's strip.
    QCOMPARE(scene.bandTop(1), 10 + TDesignScene::StripMm);
    QCOMPARE(scene.bandTop(0), 10 + TDesignScene::StripMm + 20 + TDesignScene::StripMm);
    // The item's x of 32 is shifted by the left margin of 10, giving 42. Its y offset of 0 puts it
    // at its band's top.
    QCOMPARE(scene.itemRect({0, 1}), QRectF(10 + 32, scene.bandTop(0), 50, 6));
    QCOMPARE(scene.itemAt(centre(scene, {1, 1})), (TItemRef {1, 1}));
    // (5, 5) lies in the page margin, above every band, so itemAt returns an empty reference.
    QCOMPARE(scene.itemAt(QPointF(5, 5)), TItemRef());

    // A taller header pushes the data band down.
    doc.resizeBand(1, 30);
    // The scene follows the document's change here without being rebuilt: 30 replaces the header's
    // former height of 20.
    QCOMPARE(scene.bandTop(0), 10 + TDesignScene::StripMm + 30 + TDesignScene::StripMm);
}

void TestDesignScene::keysNudge_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<QPointF>("delta");
    // A plain arrow moves by 0.5 mm; with Shift it moves by 5 mm.
    QTest::newRow("left") << int(Qt::Key_Left) << Qt::KeyboardModifiers() << QPointF(-0.5, 0);
    QTest::newRow("right") << int(Qt::Key_Right) << Qt::KeyboardModifiers() << QPointF(0.5, 0);
    QTest::newRow("up") << int(Qt::Key_Up) << Qt::KeyboardModifiers() << QPointF(0, -0.5);
    QTest::newRow("down") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << QPointF(0, 0.5);
    QTest::newRow("shift right") << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                 << QPointF(5, 0);
    QTest::newRow("shift up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                              << QPointF(0, -5);
}

void TestDesignScene::keysNudge()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(QPointF, delta);

    TDesignDocument doc;
    doc.setTemplate(fixture());
    TDesignScene scene(&doc);
    const QByteArray before = doc.reportTemplate().toXml();
    click(scene, centre(scene, {0, 0}));
    click(scene, centre(scene, {0, 2}), Qt::ControlModifier);
    // A Ctrl click adds to the selection. The selection keeps the order of clicking.
    QCOMPARE(scene.selection(), (QList<TItemRef> {{0, 0}, {0, 2}}));

    for (int i = 0; i < 3; ++i)
        ::key(scene, key, mods);
    // For "shift right", three presses give 3 × 5 = 15, so {0, 0} moves from (0, 0) to (15, 0) and
    // {0, 2} from (84, 1) to (99, 1).
    QCOMPARE(doc.item({0, 0}).geometry.topLeft(), QPointF(0, 0) + 3 * delta);
    QCOMPARE(doc.item({0, 2}).geometry.topLeft(), QPointF(84, 1) + 3 * delta);
    QCOMPARE(doc.item({0, 1}).geometry.topLeft(), QPointF(32, 0));
    QCOMPARE(scene.selection().size(), 2);
    // Three presses leave only one undo entry, so repeated nudges of the same selection must merge
    // into a single step.
    QCOMPARE(doc.undoStack()->count(), 1);
    doc.undoStack()->undo();
    QCOMPARE(doc.reportTemplate().toXml(), before);
}

void TestDesignScene::gestures_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<SceneCheck>("check");
    // steps is the number of undo entries the gesture must leave behind. Selection changes alone
    // leave none.
    QTest::addColumn<int>("steps");

    QTest::newRow("drag lands the item on the grid")
            << Gesture([](TDesignScene &s) {
                   // No click precedes this drag, so pressing on an unselected item selects it and
                   // moves it.
                   const QPointF c = centre(s, {1, 1});
                   drag(s, c, c + QPointF(12.3, 4.4));
               })
            << SceneCheck([](const TDesignDocument &d, const TDesignScene &s) {
                   // The item starts at (10, 12) in its band. Adding (12.3, 4.4) gives (22.3,
                   // 16.4), which snapping turns into (22, 16); the size stays 60 × 6.
                   QCOMPARE(d.item({1, 1}).geometry, QRectF(22, 16, 60, 6));
                   QCOMPARE(s.selection(), (QList<TItemRef> {{1, 1}}));
               })
            << 1;
    QTest::newRow("drag without snapping")
            << Gesture([](TDesignScene &s) {
                   s.setSnapToGrid(false);
                   const QPointF c = centre(s, {1, 1});
                   drag(s, c, c + QPointF(12.25, 4.5));
               })
            << SceneCheck([](const TDesignDocument &d, const TDesignScene &) {
                   // Without snapping the offsets are kept exactly: 10 + 12.25 = 22.25 and 12 +
                   // 4.5 = 16.5.
                   QCOMPARE(d.item({1, 1}).geometry, QRectF(22.25, 16.5, 60, 6));
               })
            << 1;
    QTest::newRow("dragging one of several moves them all")
            << Gesture([](TDesignScene &s) {
                   click(s, centre(s, {0, 0}));
                   click(s, centre(s, {0, 1}), Qt::ControlModifier);
                   const QPointF c = centre(s, {0, 1});
                   drag(s, c, c + QPointF(3, 0));
               })
            << SceneCheck([](const TDesignDocument &d, const TDesignScene &) {
                   // Both selected items move by 3 (0 to 3 and 32 to 35), while the unselected {0,
                   // 2} stays at 84.
                   QCOMPARE(d.item({0, 0}).geometry.left(), 3.0);
                   QCOMPARE(d.item({0, 1}).geometry.left(), 35.0);
                   QCOMPARE(d.item({0, 2}).geometry.left(), 84.0);
               })
            << 1;
    QTest::newRow("a click without moving changes nothing")
            << Gesture([](TDesignScene &s) { click(s, centre(s, {0, 1})); })
            << SceneCheck([](const TDesignDocument &, const TDesignScene &s) {
                   QCOMPARE(s.selection(), (QList<TItemRef> {{0, 1}}));
               })
            << 0;
    // A Ctrl click on an item that is already selected removes it from the selection.
    QTest::newRow("ctrl click takes an item out again")
            << Gesture([](TDesignScene &s) {
                   click(s, centre(s, {0, 0}));
                   click(s, centre(s, {0, 1}), Qt::ControlModifier);
                   click(s, centre(s, {0, 0}), Qt::ControlModifier);
               })
            << SceneCheck([](const TDesignDocument &, const TDesignScene &s) {
                   QCOMPARE(s.selection(), (QList<TItemRef> {{0, 1}}));
               })
            << 0;
    QTest::newRow("right handle widens")
            << Gesture([](TDesignScene &s) {
                   // The handles belong to a selected item, so it is clicked before its edge is
                   // dragged.
                   click(s, centre(s, {0, 1}));
                   const QRectF r = s.itemRect({0, 1});
                   const QPointF handle(r.right(), r.center().y());
                   drag(s, handle, handle + QPointF(7.6, 3));
               })
            << SceneCheck([](const TDesignDocument &d, const TDesignScene &) {
                   // The right handle changes only the width: 50 + 7.6 = 57.6 snaps to 58, and the
                   // vertical part of the drag is ignored.
                   QCOMPARE(d.item({0, 1}).geometry, QRectF(32, 0, 58, 6));
               })
            << 1;
    QTest::newRow("top-left handle moves that corner only")
            << Gesture([](TDesignScene &s) {
                   click(s, centre(s, {1, 0}));
                   const QPointF corner = s.itemRect({1, 0}).topLeft();
                   drag(s, corner, corner + QPointF(-2.2, 1.1));
               })
            << SceneCheck([](const TDesignDocument &d, const TDesignScene &) {
                   // The item is (10, 2, 80, 8). The corner moves to (7.8, 3.1), which snaps to
                   // (8, 3). Right and bottom stay at 90 and 10, so the size becomes 82 × 7.
                   QCOMPARE(d.item({1, 0}).geometry, QRectF(8, 3, 82, 7));
               })
            << 1;
    QTest::newRow("band bottom edge")
            << Gesture([](TDesignScene &s) {
                   // x 150 lies to the right of every item, so the press lands on the band's
                   // bottom edge and not on an item.
                   const QPointF edge(150, s.bandRect(0).bottom());
                   drag(s, edge, edge + QPointF(0, 4.2));
               })
            << SceneCheck([](const TDesignDocument &d, const TDesignScene &) {
                   // The data band's height goes from 6 to 6 + 4.2 = 10.2, which snaps to 10. The
                   // header above it is untouched.
                   QCOMPARE(d.band(0).height, 10.0);
                   QCOMPARE(d.band(1).height, 20.0);
               })
            << 1;
    QTest::newRow("rubber band picks what it touches")
            << Gesture([](TDesignScene &s) {
                   // The press at x 190 hits no item. The rectangle spans x 45–190, from 11 mm
                   // into the header down to 3 mm into the data band. It overlaps {1, 1} (header y
                   // 12–18), {0, 1} and {0, 2}. It misses {1, 0}, which ends at y 10, and {0, 0},
                   // which ends at scene x 40.
                   drag(s, QPointF(190, s.bandTop(1) + 11), QPointF(45, s.bandTop(0) + 3));
               })
            << SceneCheck([](const TDesignDocument &, const TDesignScene &s) {
                   auto sel = s.selection();
                   // Sorting makes the comparison independent of the order in which the rubber
                   // band reports its items.
                   std::sort(sel.begin(), sel.end());
                   QCOMPARE(sel, (QList<TItemRef> {{0, 1}, {0, 2}, {1, 1}}));
               })
            << 0;
    QTest::newRow("same width as the first clicked")
            << Gesture([](TDesignScene &s) {
                   click(s, centre(s, {0, 2}));
                   click(s, centre(s, {0, 0}), Qt::ControlModifier);
                   click(s, centre(s, {1, 0}), Qt::ControlModifier);
                   s.sameWidth();
               })
            << SceneCheck([](const TDesignDocument &d, const TDesignScene &) {
                   // The first item clicked, {0, 2}, is 20 wide, and the others take its width,
                   // even the one in the other band.
                   QCOMPARE(d.item({0, 0}).geometry.width(), 20.0);
                   QCOMPARE(d.item({1, 0}).geometry.width(), 20.0);
               })
            << 1;
    QTest::newRow("align left to the leftmost")
            << Gesture([](TDesignScene &s) {
                   click(s, centre(s, {0, 2}));
                   click(s, centre(s, {1, 1}), Qt::ControlModifier);
                   s.alignLeft();
               })
            << SceneCheck([](const TDesignDocument &d, const TDesignScene &) {
                   // {1, 1} sits furthest left at 10, so {0, 2} moves from 84 to 10. Both bands
                   // share the page's left margin, so band-local lefts compare directly.
                   QCOMPARE(d.item({0, 2}).geometry.left(), 10.0);
               })
            << 1;
}

void TestDesignScene::gestures()
{
    QFETCH(Gesture, gesture);
    QFETCH(SceneCheck, check);
    QFETCH(int, steps);

    TDesignDocument doc;
    doc.setTemplate(fixture());
    TDesignScene scene(&doc);
    const QByteArray before = doc.reportTemplate().toXml();
    gesture(scene);
    check(doc, scene);
    // A failing QCOMPARE inside the check lambda returns only from the lambda, so the failure has
    // to be tested here to skip the undo checks.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(doc.undoStack()->count(), steps);
    // Undoing every step must give back the template's XML byte for byte.
    while (doc.undoStack()->canUndo())
        doc.undoStack()->undo();
    QCOMPARE(doc.reportTemplate().toXml(), before);
}

void TestDesignScene::deleteKeyRemovesSelection()
{
    TDesignDocument doc;
    doc.setTemplate(fixture());
    TDesignScene scene(&doc);
    const QByteArray before = doc.reportTemplate().toXml();
    click(scene, centre(scene, {0, 0}));
    click(scene, centre(scene, {0, 2}), Qt::ControlModifier);
    key(scene, Qt::Key_Delete);
    QCOMPARE(doc.band(0).items.size(), 1);
    QCOMPARE(doc.band(0).items[0].text, QStringLiteral("[d1.\"Name\"]"));
    // Deleting leaves no stale references: the selection is cleared, because the removed indices
    // no longer exist.
    QVERIFY(scene.selection().isEmpty());
    // Nothing chosen: Delete does nothing.
    key(scene, Qt::Key_Delete);
    // Delete with an empty selection adds no undo entry, so only the first deletion counts.
    QCOMPARE(doc.undoStack()->count(), 1);
    doc.undoStack()->undo();
    QCOMPARE(doc.reportTemplate().toXml(), before);
}

void TestDesignScene::copyAndPaste()
{
    TDesignDocument doc;
    doc.setTemplate(fixture());
    TDesignScene scene(&doc);
    const QByteArray before = doc.reportTemplate().toXml();

    click(scene, centre(scene, {1, 1}));
    key(scene, Qt::Key_C, Qt::ControlModifier);
    // Copying puts the items on the system clipboard under the scene's own MIME format. Copying is
    // not an edit and adds no undo step.
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(TDesignScene::clipboardFormat()));
    key(scene, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(doc.band(1).items.size(), 3);
    TReportItem expected = doc.item({1, 1});
    expected.geometry.translate(2, 2);
    // A paste goes into the band of the selected item, as a new last item offset by (2, 2) mm. It
    // keeps text, bold, frame and display format, and becomes the selection.
    QCOMPARE(doc.item({1, 2}).geometry, expected.geometry);
    QCOMPARE(doc.item({1, 2}).text, expected.text);
    QVERIFY(doc.item({1, 2}).bold);
    QCOMPARE(doc.item({1, 2}).frame.width, 0.3);
    QCOMPARE(doc.item({1, 2}).displayFormat, QStringLiteral("0.00"));
    QCOMPARE(scene.selection(), (QList<TItemRef> {{1, 2}}));

    // With an item of another band chosen, the copies go there.
    click(scene, centre(scene, {0, 0}));
    // The clipboard still holds the copy of {1, 1}. With {0, 0} selected, the paste becomes item 3
    // of band 0.
    key(scene, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(doc.band(0).items.size(), 4);
    QCOMPARE(doc.item({0, 3}).text, expected.text);
    QCOMPARE(scene.selection(), (QList<TItemRef> {{0, 3}}));

    QCOMPARE(doc.undoStack()->count(), 2);
    doc.undoStack()->undo();
    doc.undoStack()->undo();
    QCOMPARE(doc.reportTemplate().toXml(), before);
}


void TestDesignScene::textDrawnAsThePreviewDrawsIt_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<double>("pixelsPerMm");
    // The zoom that fits a 241 mm form into the window, real size, and 200 %.
    QTest::newRow("bold, fitted width") << true << 2.8;
    QTest::newRow("bold, real size") << true << 3.78;
    QTest::newRow("bold, 200%") << true << 7.56;
    QTest::newRow("regular, fitted width") << false << 2.8;
}

// Bold Chinese on the page looks as it does in the preview at the same scale, not smeared by a
// font emboldened for another size.
void TestDesignScene::textDrawnAsThePreviewDrawsIt()
{
    QFETCH(bool, bold);
    QFETCH(double, pixelsPerMm);

    TReportItem title = textItem(QStringLiteral("销售发货单"), {20, 2, 60, 10});
    title.fontSize = 16;
    title.bold = bold;
    title.alignment = Qt::AlignCenter;
    TReportTemplate t;
    TReportBand header;
    header.kind = TBandKind::PageHeader;
    header.height = 14;
    header.items = {title};
    t.bands = {header};
    TDesignDocument doc;
    doc.setTemplate(t);
    TDesignScene scene(&doc);

    const QRectF box = scene.itemRect({0, 0});
    // The image covers only the item's box, scaled by the zoom, so both paintings are compared
    // over the same pixels.
    const QSize size = (box.size() * pixelsPerMm).toSize();
    QImage designed = blank(size);
    {
        QPainter painter(&designed);
        // Rendering the scene rectangle box into the whole image draws just this item at the
        // test's zoom.
        scene.render(&painter, QRectF(QPointF(), QSizeF(size)), box);
    }
    TPrimitive p;
    p.kind = TPrimitive::Text;
    // The primitive is placed at the origin because the preview image, like the designed one,
    // starts at the item's top-left.
    p.rect = QRectF(QPointF(), box.size());
    p.text = title.text;
    p.fontSize = title.fontSize;
    p.bold = bold;
    p.alignment = int(title.alignment);
    TRenderedPage page;
    page.items = {p};
    QImage previewed = blank(size);
    {
        QPainter painter(&previewed);
        TPaintOptions options;
        options.pixelsPerMm = pixelsPerMm;
        PaintPage(painter, page, options);
    }
    const int expected = ink(previewed);
    QVERIFY(expected > 0);
    const int got = ink(designed);
    // The ink counts may differ by up to an eighth of the preview's. For example, with 800 dark
    // pixels in the preview, the page may have from 700 to 900.
    QVERIFY2(std::abs(got - expected) <= expected / 8,
             qPrintable(QStringLiteral("ink %1 on the page, %2 in the preview").arg(got).arg(expected)));
}

void TestDesignScene::bandCaptions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // A band's name is the template's identifier, never shown.
    QTest::newRow("page header") << int(TBandKind::PageHeader) << "" << "PageHeader1" << "页眉";
    QTest::newRow("rows") << int(TBandKind::MasterData) << "d1" << "MasterData1" << "数据: d1";
    QTest::newRow("totals") << int(TBandKind::DetailFooter) << "d1" << "" << "数据合计: d1";
    QTest::newRow("summary") << int(TBandKind::Summary) << "" << "Summary1" << "报表合计";
}

void TestDesignScene::bandCaptions()
{
    QFETCH(int, kind);
    QFETCH(QString, dataSet);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    TReportBand band;
    band.kind = TBandKind(kind);
    band.dataSet = dataSet;
    band.name = name;
    // bandCaption is static: the caption comes from the band's kind and data set alone, with no
    // scene needed.
    QCOMPARE(TDesignScene::bandCaption(band), caption);
}

void TestDesignScene::paperEndShown_data()
{
    QTest::addColumn<double>("paperHeight");
    QTest::addColumn<double>("bandHeight");
    QTest::addColumn<bool>("shown");
    // A 120 mm band on 93 mm paper runs past the paper's end, so the red line must appear. A 60 mm
    // band fits, so no line is drawn.
    QTest::newRow("a sheet's template on a third of a form") << 93.0 << 120.0 << true;
    QTest::newRow("bands that fit the paper") << 93.0 << 60.0 << false;
}

// Where the bands reach below the paper, the paper's end is drawn across the page.
void TestDesignScene::paperEndShown()
{
    QFETCH(double, paperHeight);
    QFETCH(double, bandHeight);
    QFETCH(bool, shown);

    TReportTemplate t;
    t.page.paper = QSizeF(241, paperHeight);
    TReportBand rows;
    rows.kind = TBandKind::MasterData;
    rows.dataSet = QStringLiteral("d1");
    rows.height = bandHeight;
    t.bands = {rows};
    TDesignDocument doc;
    doc.setTemplate(t);
    TDesignScene scene(&doc);

    // A strip of the page around the paper's end, 4 pixels a millimetre.
    const QRectF around(0, paperHeight - 1, 241, 2);
    // 241 mm by 2 mm at 4 pixels a millimetre gives 964 × 8 pixels.
    QImage image = blank(QSize(964, 8));
    {
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 964, 8), around);
    }
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red is strong red with little green or blue. More than 100 such pixels, about a
            // tenth of one image row, counts as a drawn line.
            red += c.red() > 150 && c.green() < 120 && c.blue() < 120;
        }
    QCOMPARE(red > 100, shown);
}

QTEST_MAIN(TestDesignScene)
#include "test_designscene.moc"
