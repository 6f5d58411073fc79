#pragma once

// The designer's drawing surface: the page with its bands stacked in print order, each under a
// title strip naming its kind and data set, and the items drawn as they print (expressions
// shown as written). Scene units are millimetres; the view's zoom scales them.
//
// The scene keeps its own ordered selection (the first chosen item is the measure of "same
// width") and turns every mouse and key gesture into one change of the document, so the undo
// stack sees each gesture once, when it ends.

#include "platform/report/designer/DesignDocument.h"

#include <QColor>
#include <QGraphicsScene>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

class QGraphicsRectItem;
class QGraphicsLineItem;
class QPainter;
struct TRenderedPage;

// Paints laid-out primitives (mm) under a painter whose transform maps millimetres to the
// device, the way the preview paints them at that scale.
void PaintAtDeviceScale(QPainter &painter, const TRenderedPage &page);

class TDesignScene : public QGraphicsScene
{
    Q_OBJECT
public:
    static constexpr double StripMm = 5; // the title strip above each band
    static constexpr double NudgeMm = 0.5;
    static constexpr double BigNudgeMm = 5;
    // The dashed line where the paper ends, when the bands reach below it.
    static constexpr QColor PaperEndColor = QColor(210, 40, 40);

    explicit TDesignScene(TDesignDocument *document, QObject *parent = nullptr);

    TDesignDocument *document() const { return m_doc; }

    // The grid the mouse snaps to (mm); 0 or snapping off: free placement.
    double gridMm() const { return m_gridMm; }
    void setGridMm(double mm);
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }

    QList<TItemRef> selection() const { return m_selection; }
    void setSelection(const QList<TItemRef> &refs);
    // The band the user last clicked into (or the band of the first selected item): the one whose
    // properties the panel shows and where new items go; -1 when there is none.
    int currentBand() const { return m_currentBand; }
    void setCurrentBand(int band);

    // Where things are on the scene.
    QList<int> printOrder() const;
    double bandTop(int band) const; // top of the band's area, below its strip
    QRectF bandRect(int band) const;
    QRectF itemRect(const TItemRef &ref) const;
    QRectF pageRect() const;
    TItemRef itemAt(QPointF scenePos) const;
    int bandAt(QPointF scenePos) const;

    // The commands of the selection, also reached through the keyboard.
    void copySelection();
    void paste();
    void deleteSelection();
    void nudge(QPointF deltaMm);
    void alignLeft() { m_doc->alignLeft(m_selection); }
    void alignTop() { m_doc->alignTop(m_selection); }
    void sameWidth() { m_doc->sameWidth(m_selection); }
    void sameHeight() { m_doc->sameHeight(m_selection); }

    // Where a new item of the given size first fits in a band (band coordinates): the topmost,
    // then leftmost place beside or below the items already there; the band's top-left corner
    // when the band is full.
    QPointF freePlace(int band, QSizeF sizeMm) const;
    // Adds an item to a band at a place (band coordinates) or, without one, at the band's first
    // free place; the new item is selected. An invalid reference when the band does not exist.
    TItemRef placeItem(int band, TReportItem item, std::optional<QPointF> atMm = std::nullopt);

    // Placing an item chosen from the tool bar: the next click into a band puts it there (its
    // top-left corner at the click), Return puts it into the current band's first free place,
    // Escape gives up.
    void beginPlacing(const TReportItem &prototype);
    void cancelPlacing();
    bool isPlacing() const { return m_placing.has_value(); }

    // The current band moves one band up or down in print order.
    void stepCurrentBand(int step);
    // Selects the next (or previous) item in print order after the first selected one; false
    // when there is none that way (the selection stays).
    bool stepSelection(int step);

    static QString bandCaption(const TReportBand &band);
    static const char *clipboardFormat() { return "application/x-pelmar-report-items"; }

signals:
    void itemSelectionChanged();
    void currentBandChanged(int band);
    void placingChanged(bool placing);
    // A double-click on an item, or Return on the one selected item: the window opens its text.
    void itemActivated(TItemRef ref);

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    // Tab and Shift+Tab walk through the items; past the last one the focus leaves the page.
    bool focusNextPrevChild(bool next) override;
    // Coming into the page, Tab does not choose an item yet: a dialog gives its first widget
    // the focus as if by Tab when it opens.
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Fields dragged from the field tree become items of the band they are dropped on.
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandResize, Rubber };

    void rebuild();
    double snap(double mm) const;
    int handleAt(QPointF scenePos) const;
    QRectF resizedGeometry(QPointF scenePos) const;
    void press(QGraphicsSceneMouseEvent *event);
    void move(QGraphicsSceneMouseEvent *event);
    void release(QGraphicsSceneMouseEvent *event);
    void key(QKeyEvent *event);
    void drop(QGraphicsSceneDragDropEvent *event);
    QPointF bandOrigin(int band) const;

    TDesignDocument *m_doc;
    double m_gridMm = 1;
    bool m_snap = true;
    QList<TItemRef> m_selection;
    int m_currentBand = -1;
    QList<double> m_bandTops; // by band position in the template
    double m_contentHeight = 0;

    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    int m_handle = -1;
    int m_dragBand = -1;
    QRectF m_dragOrigin;
    QPointF m_dragDelta;
    QGraphicsRectItem *m_rubber = nullptr;
    QGraphicsLineItem *m_bandGuide = nullptr;
    QList<QGraphicsItem *> m_itemGraphics; // parallel to the visited refs
    QList<TItemRef> m_graphicRefs;
    std::optional<TReportItem> m_placing;
};
