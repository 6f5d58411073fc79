/*
 * Shows a TDesignDocument as a page in millimetre scene coordinates and turns mouse, keyboard,
 * clipboard and drag-and-drop input into document edits. rebuild lays the bands down the page in
 * print order, each below a title strip, and creates one graphic per item; m_graphicRefs records
 * which TItemRef each graphic shows. rebuild runs on every changed signal of the document. A drag
 * only moves or reshapes graphics as a preview, and on release a single document call commits it,
 * whose signal then rebuilds the scene. The selection and the current band are kept as positions
 * and checked against the document on each rebuild.
 */
#include "platform/report/designer/DesignScene.h"

#include "platform/core/Guard.h"
#include "platform/report/RenderedPage.h"
#include "platform/report/designer/FieldTree.h"

#include <QClipboard>
#include <QGraphicsItem>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Side length, in mm, of the square resize handles, which are centred on the corners and edge
// midpoints.
constexpr double kHandleMm = 1.6;
// How far pasted copies move right and down from their source positions.
constexpr double kPasteOffsetMm = 2;

int frameBits(const TFrame &f)
{
    // Packs the frame sides one bit each: left 1, top 2, right 4, bottom 8; a frame on left and
    // bottom gives 9.
    return (f.left ? 1 : 0) | (f.top ? 2 : 0) | (f.right ? 4 : 0) | (f.bottom ? 8 : 0);
}

// The item as the engine would print it, its text left as the user wrote it.
TPrimitive primitiveOf(const TReportItem &it)
{
    TPrimitive p;
    p.rect = it.geometry;
    switch (it.kind) {
    case TItemKind::Text:
        p.kind = TPrimitive::Text;
        p.text = it.text;
        p.fontFamily = it.fontFamily;
        p.fontSize = it.fontSize;
        p.bold = it.bold;
        p.italic = it.italic;
        p.underline = it.underline;
        p.alignment = int(it.alignment);
        // Stretching text is shown wrapped.
        p.wordWrap = it.wordWrap || it.stretch;
        p.color = it.color;
        p.fill = it.fill;
        p.frameSides = frameBits(it.frame);
        p.lineWidth = it.frame.width;
        p.frameColor = it.frame.color;
        break;
    case TItemKind::Line:
        p.kind = TPrimitive::Line;
        p.color = it.color;
        p.frameColor = it.color;
        p.lineWidth = it.lineWidth;
        break;
    case TItemKind::Rect:
        p.kind = TPrimitive::Rect;
        p.fill = it.fill;
        // A rectangle with no frame sides set is drawn with all four sides, using the item's own
        // line width and colour.
        p.frameSides = it.frame.any() ? frameBits(it.frame) : 0xF;
        p.lineWidth = it.frame.any() ? it.frame.width : it.lineWidth;
        p.frameColor = it.frame.any() ? it.frame.color : it.color;
        p.color = it.color;
        break;
    case TItemKind::Image:
        p.kind = TPrimitive::Image;
        p.image = it.image;
        p.keepAspect = it.keepAspect;
        break;
    }
    return p;
}

// The area a click finds an item by: a line gets some thickness to be hit at all.
QRectF hitRect(const QRectF &geometry)
{
    QRectF r = geometry.normalized();
    // A width or height under 1 mm grows by 0.5 mm each way; e.g. a horizontal line of 50 × 0 mm
    // is hit within 50 × 1 mm.
    if (r.width() < 1)
        r.adjust(-0.5, 0, 0.5, 0);
    if (r.height() < 1)
        r.adjust(0, -0.5, 0, 0.5);
    return r;
}

QList<QRectF> handleRects(const QRectF &r)
{
    const double h = kHandleMm / 2;
    // Handles are numbered 0 to 7 clockwise from the top-left corner; resizedGeometry's switch
    // relies on these indices.
    const QPointF points[] = {r.topLeft(),     {r.center().x(), r.top()},   r.topRight(),
                              {r.right(), r.center().y()}, r.bottomRight(),
                              {r.center().x(), r.bottom()}, r.bottomLeft(),
                              {r.left(), r.center().y()}};
    QList<QRectF> out;
    for (const QPointF &p : points)
        out.append(QRectF(p.x() - h, p.y() - h, 2 * h, 2 * h));
    return out;
}

// Draws one item from a copy taken at rebuild; the geometry is in band-local mm, and the graphic's
// position is the band's origin.
class TItemGraphic : public QGraphicsItem
{
public:
    TItemGraphic(const TReportItem &item, bool selected, bool handles)
        : m_item(item)
        , m_selected(selected)
        , m_handles(handles)
    {
        // A narrow cell shows a cut-off piece of its expression; the pointer shows all of it.
        if (item.kind == TItemKind::Text)
            setToolTip(item.text);
    }

    void setPreviewGeometry(const QRectF &g)
    {
        // Tells the scene the bounding rect is about to change, so both the old and the new areas
        // are repainted.
        prepareGeometryChange();
        m_item.geometry = g;
    }

    QRectF boundingRect() const override
    {
        // Padded by a whole handle size so the handles, which reach half outside the item, fall
        // inside the repainted area.
        return hitRect(m_item.geometry).adjusted(-kHandleMm, -kHandleMm, kHandleMm, kHandleMm);
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        TRenderedPage page;
        page.items.append(primitiveOf(m_item));
        // A one-primitive page is painted through the same path as a full page, so the design view
        // draws items the way the preview does.
        PaintAtDeviceScale(*painter, page);

        const QRectF r = m_item.geometry.normalized();
        if (m_item.kind == TItemKind::Text && !m_item.frame.any()) {
            // Unframed text would be invisible when empty and hard to aim at otherwise.
            QPen pen(QColor(160, 160, 160), 0, Qt::DotLine);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r);
        }
        if (m_selected) {
            painter->setPen(QPen(QColor(0, 90, 220), 0, Qt::DashLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(hitRect(m_item.geometry));
            if (m_handles) {
                painter->setPen(QPen(QColor(0, 90, 220), 0));
                painter->setBrush(Qt::white);
                for (const QRectF &h : handleRects(r))
                    painter->drawRect(h);
            }
        }
    }

private:
    TReportItem m_item;
    bool m_selected;
    bool m_handles;
};

// A band's caption in screen pixels: at the zoom that fits a page's width the strip is a dozen
// pixels high, and a caption scaled with the page would be too small to read.
void drawStripCaption(QPainter &painter, const QRectF &strip, const QString &caption,
                      Qt::Alignment side = Qt::AlignLeft, const QColor &color = QColor(30, 45, 80))
{
    const QTransform world = painter.worldTransform();
    // Pixels per mm along the x axis; a zero or negative value means a degenerate transform, and
    // nothing is drawn.
    const double scale = std::hypot(world.m11(), world.m12());
    if (scale <= 0)
        return;
    const QRectF box = world.mapRect(strip);
    QFont font;
    font.setFamilies(ReportFontFamilies(QString()));
    // The font is three quarters of the strip's on-screen height, kept between 6 and 13 px; a 16
    // px strip gives 12 px, and a 30 px strip gives 13 px.
    font.setPixelSize(std::clamp(int(box.height() * 0.75), 6, 13));
    painter.save();
    // The strip has already been mapped to device pixels, so the transform is dropped and the text
    // is laid out unscaled.
    painter.resetTransform();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box.adjusted(4, 0, -4, 0), side | Qt::AlignVCenter, caption);
    painter.restore();
}

} // namespace

void PaintAtDeviceScale(QPainter &painter, const TRenderedPage &page)
{
    // The page is painted in the device's own pixels, as the preview paints it. Under a scaled
    // painter the font engine would embolden bold text by the unscaled size of the font and
    // smear bold Chinese into blots.
    const QTransform world = painter.worldTransform();
    const double scale = std::hypot(world.m11(), world.m12());
    if (scale <= 0)
        return;
    // Only the translation of the world transform is kept; the scale moves into pixelsPerMm, so
    // PaintPage lays out text at its final pixel size.
    const QPointF origin = world.map(QPointF(0, 0));
    painter.save();
    painter.setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    TPaintOptions options;
    options.pixelsPerMm = scale;
    PaintPage(painter, page, options);
    painter.restore();
}

TDesignScene::TDesignScene(TDesignDocument *document, QObject *parent)
    : QGraphicsScene(parent)
    , m_doc(document)
{
    // Every document change rebuilds the whole scene, including changes made by undo and redo.
    connect(m_doc, &TDesignDocument::changed, this, [this](TDesignDocument::Changes changes) {
        Guarded(this, [&] {
            // Positions of items may name other items once bands come and go.
            if (changes & TDesignDocument::BandsChanged)
                m_selection.clear();
            rebuild();
        });
    });
    // Builds the initial scene before any change signal arrives.
    rebuild();
}

void TDesignScene::setGridMm(double mm)
{
    // Negative values become zero, which turns snapping off and makes the background fall back to
    // 5 mm lines.
    m_gridMm = std::max(0.0, mm);
    update();
}

double TDesignScene::snap(double mm) const
{
    if (!m_snap || m_gridMm <= 0)
        return mm;
    // Rounds to the nearest grid multiple; with a 2.5 mm grid, 6.3 mm gives 7.5 mm.
    return std::round(mm / m_gridMm) * m_gridMm;
}

void TDesignScene::setSelection(const QList<TItemRef> &refs)
{
    QList<TItemRef> valid;
    for (const TItemRef &r : refs)
        if (m_doc->isValid(r) && !valid.contains(r))
            valid.append(r);
    // An unchanged selection causes no rebuild and no signal.
    if (valid == m_selection)
        return;
    m_selection = valid;
    // The first selected item's band becomes the current band.
    if (!valid.isEmpty())
        setCurrentBand(valid.first().band);
    rebuild();
    emit itemSelectionChanged();
}

QList<int> TDesignScene::printOrder() const
{
    // Data bands and their footers print in the order they stand in; the rest by kind.
    auto rank = [](TBandKind k) {
        switch (k) {
        case TBandKind::ReportTitle: return 0;
        case TBandKind::PageHeader: return 1;
        case TBandKind::MasterData:
        case TBandKind::DetailFooter: return 2;
        case TBandKind::Summary: return 3;
        case TBandKind::PageFooter: return 4;
        }
        // Fallback for values outside the listed kinds, which rank with the data bands.
        return 2;
    };
    QList<int> order;
    for (int i = 0; i < m_doc->bandCount(); ++i)
        order.append(i);
    // stable_sort keeps bands of the same rank in template order; e.g. kinds [PageFooter,
    // MasterData, PageHeader, DetailFooter] print as indices 2, 1, 3, 0.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return rank(m_doc->band(a).kind) < rank(m_doc->band(b).kind);
    });
    return order;
}

double TDesignScene::bandTop(int band) const
{
    // m_bandTops is filled by rebuild; an index it does not hold yields 0.
    return m_bandTops.value(band, 0);
}

QRectF TDesignScene::bandRect(int band) const
{
    const TReportPageSetup &page = m_doc->reportTemplate().page;
    // Bands span the page between the left and right margins.
    const double width = page.size().width() - page.margins.left() - page.margins.right();
    return QRectF(page.margins.left(), bandTop(band), width, m_doc->band(band).height);
}

QRectF TDesignScene::itemRect(const TItemRef &ref) const
{
    const QPointF origin(m_doc->reportTemplate().page.margins.left(), bandTop(ref.band));
    return m_doc->item(ref).geometry.normalized().translated(origin);
}

QRectF TDesignScene::pageRect() const
{
    const TReportPageSetup &page = m_doc->reportTemplate().page;
    // At least as tall as the paper, and taller when the bands laid out by rebuild need more room.
    return QRectF(0, 0, page.size().width(), std::max(page.size().height(), m_contentHeight));
}

TItemRef TDesignScene::itemAt(QPointF scenePos) const
{
    // The last drawn is on top.
    for (qsizetype i = m_graphicRefs.size() - 1; i >= 0; --i) {
        const TItemRef &r = m_graphicRefs[i];
        const QPointF origin(m_doc->reportTemplate().page.margins.left(), bandTop(r.band));
        // The hit area is the item's hitRect moved to its band's origin; the handle padding of the
        // bounding rect does not count here.
        if (hitRect(m_doc->item(r).geometry).translated(origin).contains(scenePos))
            return r;
    }
    return {};
}

int TDesignScene::bandAt(QPointF scenePos) const
{
    for (int b : printOrder()) {
        const QRectF r = bandRect(b);
        // A band also owns the title strip above it; the first band in print order that covers y
        // wins, and margins give -1.
        if (scenePos.y() >= r.top() - StripMm && scenePos.y() < r.bottom())
            return b;
    }
    return -1;
}

QString TDesignScene::bandCaption(const TReportBand &band)
{
    QString caption;
    switch (band.kind) {
    case TBandKind::ReportTitle: caption = tr("报表标题"); break;
    case TBandKind::PageHeader: caption = tr("页眉"); break;
    case TBandKind::MasterData: caption = tr("数据"); break;
    case TBandKind::DetailFooter: caption = tr("数据合计"); break;
    case TBandKind::Summary: caption = tr("报表合计"); break;
    case TBandKind::PageFooter: caption = tr("页脚"); break;
    }
    // The band's name is the template's own identifier ("PageHeader1"), nothing the user
    // gave or can change here: it is not shown.
    if (!band.dataSet.isEmpty())
        caption += QStringLiteral(": ") + band.dataSet;
    return caption;
}

void TDesignScene::rebuild()
{
    // The rubber band and the guide line are scene items that clear() deletes, so their pointers
    // are dropped first.
    m_rubber = nullptr;
    m_bandGuide = nullptr;
    clear();
    m_graphicRefs.clear();
    m_itemGraphics.clear();
    // References the document no longer holds drop out of the selection.
    m_selection.removeIf([this](const TItemRef &r) { return !m_doc->isValid(r); });
    // The current band falls back to the last band, or to -1 when no bands remain.
    if (m_currentBand >= m_doc->bandCount())
        setCurrentBand(m_doc->bandCount() - 1);

    const TReportTemplate &t = m_doc->reportTemplate();
    m_bandTops = QList<double>(t.bands.size(), 0);
    // Each band starts one title strip (StripMm) below the previous band's bottom, beginning at
    // the top margin; with a 10 mm margin and strip s, the first band starts at 10 + s and the
    // next at 10 + s + h + s.
    double y = t.page.margins.top();
    for (int b : printOrder()) {
        y += StripMm;
        m_bandTops[b] = y;
        y += t.bands.at(b).height;
    }
    m_contentHeight = y + t.page.margins.bottom();

    // Handles appear only when exactly one item is selected, matching handleAt.
    const bool handles = m_selection.size() == 1;
    // Graphics are created in print order, which also sets their stacking and the order that
    // itemAt and stepSelection walk.
    for (int b : printOrder()) {
        for (int i = 0; i < t.bands.at(b).items.size(); ++i) {
            const TItemRef ref {b, i};
            auto *g = new TItemGraphic(t.bands.at(b).items.at(i), m_selection.contains(ref),
                                       handles);
            g->setPos(t.page.margins.left(), m_bandTops[b]);
            addItem(g);
            m_graphicRefs.append(ref);
            m_itemGraphics.append(g);
        }
    }
    const QRectF page = pageRect();
    // A 10 mm grey border around the page lets the view scroll past its edges.
    setSceneRect(page.adjusted(-10, -10, 10, 10));
    update();
}

void TDesignScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, QColor(128, 128, 128));
    const QRectF page = pageRect();
    painter->fillRect(page, Qt::white);
    const TReportTemplate &t = m_doc->reportTemplate();

    // Finer lines only where the zoom leaves room for them.
    const double pxPerMm = painter->worldTransform().m11();
    // The grid is drawn at the snap size only when its lines are at least 4 px apart on screen,
    // otherwise every 5 mm; e.g. a 1 mm grid at 3 px/mm draws 5 mm lines.
    const double step = m_gridMm > 0 && m_gridMm * pxPerMm >= 4 ? m_gridMm : 5;
    for (int b : printOrder()) {
        const QRectF band = bandRect(b);
        const QRectF strip(page.left(), band.top() - StripMm, page.width(), StripMm);
        // The current band, where new items go, stands out.
        painter->fillRect(strip, b == m_currentBand ? QColor(180, 205, 240) : QColor(225, 232, 242));
        painter->setPen(QPen(QColor(150, 160, 180), 0));
        painter->drawLine(strip.bottomLeft(), strip.bottomRight());
        painter->drawLine(QPointF(page.left(), band.bottom()), QPointF(page.right(), band.bottom()));

        painter->setPen(QPen(QColor(235, 235, 235), 0));
        for (double x = band.left() + step; x < band.right(); x += step)
            painter->drawLine(QPointF(x, band.top()), QPointF(x, band.bottom()));
        for (double gy = band.top() + step; gy < band.bottom(); gy += step)
            painter->drawLine(QPointF(band.left(), gy), QPointF(band.right(), gy));

        drawStripCaption(*painter, strip, bandCaption(t.bands.at(b)));
    }
    painter->setPen(QPen(QColor(200, 200, 255), 0, Qt::DashLine));
    // Dashed outline of the area inside the margins.
    painter->drawRect(page.marginsRemoved(t.page.margins));

    // Bands taller than the paper are drawn whole, so the white page goes on below the
    // paper's end: where that end is must still be seen (a 93 mm form holds far less than
    // the template that was made for a sheet).
    const double paperBottom = t.page.size().height();
    // The 0.01 mm tolerance keeps the line away when the content ends right at the paper's end.
    if (page.height() > paperBottom + 0.01) {
        painter->setPen(QPen(PaperEndColor, 0, Qt::DashLine));
        painter->drawLine(QPointF(page.left(), paperBottom), QPointF(page.right(), paperBottom));
        const QRectF above(page.left(), paperBottom - StripMm, page.width(), StripMm);
        drawStripCaption(*painter, above, tr("纸张下边 (%1 毫米)").arg(paperBottom),
                         Qt::AlignRight, PaperEndColor);
    }
}

int TDesignScene::handleAt(QPointF scenePos) const
{
    // Handles exist only for a single selection.
    if (m_selection.size() != 1)
        return -1;
    const QList<QRectF> handles = handleRects(itemRect(m_selection.first()));
    for (int i = 0; i < handles.size(); ++i)
        if (handles[i].contains(scenePos))
            return i;
    return -1;
}

QRectF TDesignScene::resizedGeometry(QPointF scenePos) const
{
    // Works in the dragged item's band-local mm, snapped to the grid.
    const QPointF origin(m_doc->reportTemplate().page.margins.left(), bandTop(m_dragBand));
    const QPointF p = scenePos - origin;
    const double x = snap(p.x());
    const double y = snap(p.y());
    QRectF g = m_dragOrigin;
    // Moves the edge or corner of the handle taken at press time, always starting from the
    // geometry at press, so successive moves do not pile up.
    switch (m_handle) {
    case 0: g.setTopLeft({x, y}); break;
    case 1: g.setTop(y); break;
    case 2: g.setTopRight({x, y}); break;
    case 3: g.setRight(x); break;
    case 4: g.setBottomRight({x, y}); break;
    case 5: g.setBottom(y); break;
    case 6: g.setBottomLeft({x, y}); break;
    case 7: g.setLeft(x); break;
    }
    // Dragging past the opposite edge flips the box instead of giving a negative size: the right
    // edge of (10, 5, 20 × 8) dragged to x = 4 gives (4, 5, 6 × 8).
    return g.normalized();
}

void TDesignScene::setCurrentBand(int band)
{
    // Anything outside the band range becomes -1, meaning no current band.
    if (band < -1 || band >= m_doc->bandCount())
        band = -1;
    if (band == m_currentBand)
        return;
    m_currentBand = band;
    update();
    emit currentBandChanged(band);
}

void TDesignScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    Guarded(this, [&] { press(event); });
}

void TDesignScene::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    Guarded(this, [&] { move(event); });
}

void TDesignScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    Guarded(this, [&] { release(event); });
}

void TDesignScene::press(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    // Only the left button starts anything.
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->scenePos();
    m_pressPos = pos;
    // Each press starts from no drag and a zero delta.
    m_dragDelta = {};
    m_drag = Drag::None;

    if (m_placing) {
        const int band = bandAt(pos);
        // A click outside every band keeps placing mode on.
        if (band < 0)
            return;
        const TReportItem item = *m_placing;
        // Placing ends before the item is added, so placingChanged(false) goes out first.
        cancelPlacing();
        const QPointF at = pos - bandOrigin(band);
        // A click on the band's title strip means the band's top.
        placeItem(band, item, QPointF(snap(at.x()), snap(std::max(0.0, at.y()))));
        return;
    }

    // Priority order: a handle of the single selected item, then a band's bottom edge, then an
    // item, then empty space.
    m_handle = handleAt(pos);
    if (m_handle >= 0) {
        m_drag = Drag::Resize;
        m_dragBand = m_selection.first().band;
        m_dragOrigin = m_doc->item(m_selection.first()).geometry.normalized();
        return;
    }
    for (int b : printOrder()) {
        const QRectF r = bandRect(b);
        // The grip spans from 0.3 mm above a band's bottom to 1 mm below it, within the page's
        // width.
        if (pos.y() >= r.bottom() - 0.3 && pos.y() <= r.bottom() + 1 && pos.x() >= 0
            && pos.x() <= pageRect().right()) {
            m_drag = Drag::BandResize;
            m_dragBand = b;
            m_bandGuide = addLine(QLineF(pageRect().left(), r.bottom(), pageRect().right(),
                                         r.bottom()),
                                  QPen(QColor(0, 90, 220), 0, Qt::DashLine));
            return;
        }
    }
    const TItemRef hit = itemAt(pos);
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // Clicking an item makes its band current; clicking empty band space makes that band current.
    if (const int band = m_doc->isValid(hit) ? hit.band : bandAt(pos); band >= 0)
        setCurrentBand(band);
    if (m_doc->isValid(hit)) {
        if (ctrl) {
            // Ctrl toggles the hit item in the selection and starts no drag.
            QList<TItemRef> sel = m_selection;
            if (sel.contains(hit))
                sel.removeAll(hit);
            else
                sel.append(hit);
            setSelection(sel);
            m_drag = Drag::None;
            return;
        }
        // Pressing on an item already in a multiple selection keeps the whole selection, so the
        // group moves together.
        if (!m_selection.contains(hit))
            setSelection({hit});
        m_drag = Drag::Move;
        return;
    }
    // Without Ctrl, a press on empty space clears the selection first; with Ctrl, the rubber band
    // adds to it.
    if (!ctrl)
        setSelection({});
    m_drag = Drag::Rubber;
    m_rubber = addRect(QRectF(pos, pos), QPen(QColor(0, 90, 220), 0, Qt::DashLine),
                       QColor(0, 90, 220, 30));
}

void TDesignScene::move(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    const QPointF pos = event->scenePos();
    switch (m_drag) {
    case Drag::None:
        break;
    case Drag::Move: {
        if (m_selection.isEmpty())
            break;
        // The first chosen item lands on the grid; the others keep their distance to it.
        const QPointF anchor = m_doc->item(m_selection.first()).geometry.topLeft();
        const QPointF moved = anchor + (pos - m_pressPos);
        // With a 1 mm grid, an anchor at x 10.3 and a 2.4 mm drag give 12.7, which snaps to 13, so
        // every selected item moves by 2.7 mm.
        m_dragDelta = QPointF(snap(moved.x()), snap(moved.y())) - anchor;
        const double left = m_doc->reportTemplate().page.margins.left();
        // Only the graphics move; the document stays untouched until release.
        for (qsizetype i = 0; i < m_graphicRefs.size(); ++i)
            if (m_selection.contains(m_graphicRefs[i]))
                m_itemGraphics[i]->setPos(QPointF(left, bandTop(m_graphicRefs[i].band))
                                          + m_dragDelta);
        break;
    }
    case Drag::Resize: {
        // The graphic is found through its reference, since graphics and refs share indices.
        const qsizetype i = m_graphicRefs.indexOf(m_selection.first());
        if (i >= 0)
            static_cast<TItemGraphic *>(m_itemGraphics[i])->setPreviewGeometry(
                    resizedGeometry(pos));
        break;
    }
    case Drag::BandResize:
        if (m_bandGuide) {
            // The guide shows the snapped new bottom, never above the band's top.
            const double y = bandTop(m_dragBand) + std::max(0.0, snap(pos.y() - bandTop(m_dragBand)));
            m_bandGuide->setLine(pageRect().left(), y, pageRect().right(), y);
        }
        break;
    case Drag::Rubber:
        if (m_rubber)
            m_rubber->setRect(QRectF(m_pressPos, pos).normalized());
        break;
    }
}

void TDesignScene::release(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    // Read and reset first, so the state is None whatever the commit below sets off.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    const QPointF pos = event->scenePos();
    switch (drag) {
    case Drag::None:
        break;
    case Drag::Move:
        // A committed move rebuilds through the document's signal; with no movement, the explicit
        // rebuild resets the previewed graphics.
        if (!m_dragDelta.isNull())
            m_doc->moveItems(m_selection, m_dragDelta);
        else
            rebuild();
        break;
    case Drag::Resize: {
        const QRectF g = resizedGeometry(pos);
        // An unchanged box records nothing, and the rebuild removes the preview.
        if (g != m_dragOrigin)
            m_doc->setGeometries({m_selection.first()}, {g});
        else
            rebuild();
        break;
    }
    case Drag::BandResize: {
        // The height runs from the band's top to the pointer, snapped and at least zero; the
        // rebuild either way also removes the guide line.
        const double h = std::max(0.0, snap(pos.y() - bandTop(m_dragBand)));
        if (h != m_doc->band(m_dragBand).height)
            m_doc->resizeBand(m_dragBand, h);
        else
            rebuild();
        break;
    }
    case Drag::Rubber: {
        const QRectF area = QRectF(m_pressPos, pos).normalized();
        QList<TItemRef> sel = m_selection;
        // A click without a drag, giving a zero-size area, adds nothing; otherwise every item
        // whose hit area touches the box joins, and none are removed.
        if (area.width() > 0 || area.height() > 0)
            for (const TItemRef &r : m_graphicRefs)
                if (!sel.contains(r)
                    && area.intersects(hitRect(m_doc->item(r).geometry)
                                               .translated(m_doc->reportTemplate().page.margins.left(),
                                                           bandTop(r.band))))
                    sel.append(r);
        // Either branch rebuilds, which also deletes the rubber-band rectangle.
        if (sel != m_selection)
            setSelection(sel);
        else
            rebuild();
        break;
    }
    }
}

void TDesignScene::keyPressEvent(QKeyEvent *event)
{
    Guarded(this, [&] { key(event); });
}

void TDesignScene::key(QKeyEvent *event)
{
    // Shift picks the larger nudge step.
    const double step = event->modifiers() & Qt::ShiftModifier ? BigNudgeMm : NudgeMm;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // While placing, Enter places the prototype at a free spot in the current band, and Escape
    // only cancels.
    if (m_placing && (enter || event->key() == Qt::Key_Escape)) {
        const TReportItem item = *m_placing;
        cancelPlacing();
        if (enter)
            placeItem(m_currentBand, item);
    } else if (enter && m_selection.size() == 1)
        emit itemActivated(m_selection.first());
    else if (event->matches(QKeySequence::Copy))
        copySelection();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else if (event->key() == Qt::Key_Delete)
        deleteSelection();
    else if (event->key() == Qt::Key_Left)
        nudge({-step, 0});
    else if (event->key() == Qt::Key_Right)
        nudge({step, 0});
    else if (event->key() == Qt::Key_Up)
        nudge({0, -step});
    else if (event->key() == Qt::Key_Down)
        nudge({0, step});
    else if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)
        stepCurrentBand(event->key() == Qt::Key_PageDown ? 1 : -1);
    else {
        // Unhandled keys are ignored so that they can reach other handlers.
        event->ignore();
        return;
    }
    event->accept();
}

void TDesignScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    Guarded(this, [&] {
        event->accept();
        // Double clicks do nothing while placing.
        if (event->button() != Qt::LeftButton || m_placing)
            return;
        const TItemRef hit = itemAt(event->scenePos());
        if (m_doc->isValid(hit)) {
            setSelection({hit});
            emit itemActivated(hit);
        }
    });
}

void TDesignScene::nudge(QPointF deltaMm)
{
    // Passing true lets repeated arrow presses on the same items merge into one undo step.
    m_doc->moveItems(m_selection, deltaMm, true);
}

void TDesignScene::deleteSelection()
{
    const QList<TItemRef> sel = m_selection;
    // Cleared before removal because the rebuild it triggers would otherwise keep references whose
    // indices now name other items; e.g. after removing (0, 1), a kept (0, 3) would point at what
    // was (0, 4).
    m_selection.clear();
    m_doc->removeItems(sel);
    // Emitted even when nothing was selected or removed.
    emit itemSelectionChanged();
}

void TDesignScene::copySelection()
{
    if (m_selection.isEmpty())
        return;
    // The items travel as a template of their own, one band per band they came from (its
    // name the band's position), so that every property and unknown attribute goes along.
    TReportTemplate t;
    for (const TItemRef &r : m_selection) {
        const QString source = QString::number(r.band);
        // One band per source band, found by name; items keep the selection's order within it.
        auto it = std::find_if(t.bands.begin(), t.bands.end(),
                               [&](const TReportBand &b) { return b.name == source; });
        if (it == t.bands.end()) {
            TReportBand b;
            b.name = source;
            t.bands.append(b);
            it = t.bands.end() - 1;
        }
        it->items.append(m_doc->item(r));
    }
    // The clipboard takes ownership of the QMimeData.
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(clipboardFormat()), t.toXml());
    QGuiApplication::clipboard()->setMimeData(mime);
}

void TDesignScene::paste()
{
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(QString::fromLatin1(clipboardFormat())))
        return;
    const TReportTemplate t =
            TReportTemplate::fromXml(mime->data(QString::fromLatin1(clipboardFormat())));
    // There is nothing to paste into when the document has no bands.
    if (m_doc->bandCount() == 0)
        return;
    // Into the band of the current selection, else back where they came from, moved a little
    // so that the copies do not hide the originals.
    const int target = m_selection.isEmpty() ? -1 : m_selection.first().band;
    QList<std::pair<int, TReportItem>> items;
    for (const TReportBand &b : t.bands) {
        bool ok = false;
        int band = b.name.toInt(&ok);
        // With a selection, every clipboard band goes into the first selected item's band;
        // otherwise the band number stored as the name is used if it still exists, else the first
        // band in print order.
        if (target >= 0)
            band = target;
        else if (!ok || band < 0 || band >= m_doc->bandCount())
            band = printOrder().first();
        for (TReportItem item : b.items) {
            // Every copy moves right and down by kPasteOffsetMm.
            item.geometry.translate(kPasteOffsetMm, kPasteOffsetMm);
            items.append({band, item});
        }
    }
    // All pasted items form one undo step and become the new selection.
    const QList<TItemRef> added = m_doc->addItems(items);
    setSelection(added);
}

QPointF TDesignScene::bandOrigin(int band) const
{
    return QPointF(m_doc->reportTemplate().page.margins.left(), bandTop(band));
}

QPointF TDesignScene::freePlace(int band, QSizeF sizeMm) const
{
    if (band < 0 || band >= m_doc->bandCount())
        return {};
    // Coordinates are band-local mm, measured from the band's top-left corner.
    const QRectF area(QPointF(0, 0), bandRect(band).size());
    QList<QRectF> taken;
    QList<double> xs {0}, ys {0};
    for (const TReportItem &it : m_doc->band(band).items) {
        const QRectF r = hitRect(it.geometry);
        taken.append(r);
        // Candidates keep a 1 mm gap from each item's right and bottom edges.
        xs.append(r.right() + 1);
        ys.append(r.bottom() + 1);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // The candidates are the band's corner and the places right of and below each item:
    // the first free box must touch one of them on its left and its top.
    for (double y : ys) {
        for (double x : xs) {
            // Rows are tried top to bottom, each left to right, after snapping; e.g. without a
            // grid and with one item at (0, 0, 20 × 5), a 10 × 5 box overlaps at (0, 0) and lands
            // at (21, 0) if the band is at least 31 mm wide.
            const QRectF box(QPointF(snap(x), snap(y)), sizeMm);
            if (box.right() > area.right() + 1e-6 || box.bottom() > area.bottom() + 1e-6)
                continue;
            if (std::none_of(taken.begin(), taken.end(),
                             [&](const QRectF &r) { return r.intersects(box); }))
                return box.topLeft();
        }
    }
    // Returns (0, 0) when no candidate fits.
    return {};
}

TItemRef TDesignScene::placeItem(int band, TReportItem item, std::optional<QPointF> atMm)
{
    if (band < 0 || band >= m_doc->bandCount())
        return {};
    QSizeF size = item.geometry.size();
    // A band lower than the item takes as much of it as fits; a line keeps its direction.
    const double bandHeight = m_doc->band(band).height;
    // e.g. a 30 mm high text in a 20 mm band is made 20 mm high; a band of height 0 leaves the
    // size alone.
    if (item.kind != TItemKind::Line && size.height() > bandHeight && bandHeight > 0)
        size.setHeight(bandHeight);
    QPointF at = atMm ? *atMm : freePlace(band, size);
    // A click near the band's right or bottom edge still puts the whole item into the band.
    const QSizeF room = bandRect(band).size();
    // e.g. a 40 mm wide item clicked at x = 170 in a 190 mm band is placed at x = 150.
    at.setX(std::clamp(at.x(), 0.0, std::max(0.0, room.width() - size.width())));
    at.setY(std::clamp(at.y(), 0.0, std::max(0.0, room.height() - size.height())));
    item.geometry = QRectF(at, size);
    const QList<TItemRef> added = m_doc->addItems({{band, item}});
    if (added.isEmpty())
        return {};
    setCurrentBand(band);
    // The new item becomes the only selection.
    setSelection(added);
    return added.first();
}

void TDesignScene::beginPlacing(const TReportItem &prototype)
{
    // A new prototype replaces the current one; placingChanged(true) is sent only on entering the
    // mode.
    const bool was = m_placing.has_value();
    m_placing = prototype;
    if (!was)
        emit placingChanged(true);
}

void TDesignScene::cancelPlacing()
{
    if (!m_placing)
        return;
    m_placing.reset();
    emit placingChanged(false);
}

void TDesignScene::stepCurrentBand(int step)
{
    const QList<int> order = printOrder();
    if (order.isEmpty())
        return;
    // A current band not in the order, such as -1, starts from the first band in print order
    // whatever the step; at either end the step stops there.
    const qsizetype at = order.indexOf(m_currentBand);
    const qsizetype next = at < 0 ? 0 : std::clamp<qsizetype>(at + step, 0, order.size() - 1);
    if (order.at(next) != m_currentBand && !m_selection.isEmpty()) {
        // The selection would pull the current band back to its own.
        m_selection.clear();
        rebuild();
        emit itemSelectionChanged();
    }
    setCurrentBand(order.at(next));
    update();
}

bool TDesignScene::stepSelection(int step)
{
    // m_graphicRefs lists the items in print order.
    const QList<TItemRef> all = m_graphicRefs;
    const qsizetype at = m_selection.isEmpty() ? -1 : all.indexOf(m_selection.first());
    // With no selection, forward starts at the first item and backward at the last.
    const qsizetype next = at < 0 ? (step > 0 ? 0 : all.size() - 1) : at + step;
    // Past either end it returns false and the selection stays as it was.
    if (next < 0 || next >= all.size())
        return false;
    setSelection({all.at(next)});
    return true;
}

void TDesignScene::focusInEvent(QFocusEvent *event)
{
    // QGraphicsScene turns a Tab or Backtab focus-in into a focusNextPrevChild call, which here
    // would change the selection; a neutral reason lets focus arrive without that.
    QFocusEvent plain(event->type(), Qt::OtherFocusReason);
    QGraphicsScene::focusInEvent(&plain);
}

bool TDesignScene::focusNextPrevChild(bool next)
{
    return GuardedValue(this, false, [&] { return stepSelection(next ? 1 : -1); });
}

void TDesignScene::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    // Only field drags carrying the field tree's format are accepted.
    if (event->mimeData()
        && event->mimeData()->hasFormat(QString::fromLatin1(TFieldTree::mimeFormat())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TDesignScene::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    const bool field = event->mimeData()
            && event->mimeData()->hasFormat(QString::fromLatin1(TFieldTree::mimeFormat()));
    // Accepted only over a band or its strip, so the cursor shows where a drop will work.
    event->setAccepted(field && bandAt(event->scenePos()) >= 0);
    if (event->isAccepted())
        event->acceptProposedAction();
}

void TDesignScene::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    Guarded(this, [&] { drop(event); });
}

void TDesignScene::drop(QGraphicsSceneDragDropEvent *event)
{
    TFieldTree::DraggedField field;
    const int band = bandAt(event->scenePos());
    if (band < 0 || !TFieldTree::readFieldMime(event->mimeData(), &field)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const QPointF at = event->scenePos() - bandOrigin(band);
    // Coordinates are clamped to the band's top-left, so a drop on the title strip lands at the
    // band's top.
    const QPointF posMm(snap(std::max(0.0, at.x())), snap(std::max(0.0, at.y())));
    // The title and the bound item of one drop are one undo step.
    const QList<TItemRef> added =
            m_doc->addItems(ItemsForDroppedField(m_doc->reportTemplate(), band, posMm, field));
    if (!added.isEmpty()) {
        // Nothing is selected when the field produced no items.
        setCurrentBand(band);
        setSelection(added);
    }
}
