#include "platform/report/designer/DesignView.h"

#include "platform/core/Guard.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kRulerThickness = 22;

} // namespace

TDesignView::TDesignView(QGraphicsScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent)
{
    setObjectName(QStringLiteral("DesignView"));
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                   | QPainter::SmoothPixmapTransform);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Ctrl and the wheel zoom into the place under the pointer.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setDragMode(QGraphicsView::NoDrag);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setZoom(1);
}

double TDesignView::pixelsPerMm() const
{
    return m_zoom * logicalDpiX() / 25.4;
}

void TDesignView::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    const double scale = pixelsPerMm();
    setTransform(QTransform::fromScale(scale, scale));
    emit viewChanged();
}

double TDesignView::fitWidthZoom(double pageWidthMm) const
{
    if (pageWidthMm <= 0)
        return 1;
    // Room for the grey border the scene keeps around the page (10 mm each side) and for a
    // scroll bar, so that the fitted page needs no horizontal one.
    const double room = viewport()->width() - verticalScrollBar()->sizeHint().width() - 2;
    const double perMmAtOne = logicalDpiX() / 25.4;
    return std::clamp(room / ((pageWidthMm + 20) * perMmAtOne), MinZoom, MaxZoom);
}

void TDesignView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta != 0)
        Guarded(this, [&] { emit zoomStepRequested(delta > 0 ? 1 : -1); });
}

void TDesignView::showPageStart()
{
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void TDesignView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    Guarded(this, [this] { emit firstShown(); });
}

void TDesignView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    emit viewChanged();
}

void TDesignView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    emit viewChanged();
}

TRuler::TRuler(Qt::Orientation orientation, TDesignView *view, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
    , m_view(view)
{
    setObjectName(orientation == Qt::Horizontal ? QStringLiteral("TopRuler")
                                                : QStringLiteral("LeftRuler"));
    if (orientation == Qt::Horizontal)
        setFixedHeight(kRulerThickness);
    else
        setFixedWidth(kRulerThickness);
    connect(view, &TDesignView::viewChanged, this, qOverload<>(&QWidget::update));
}

QSize TRuler::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(200, kRulerThickness)
                                           : QSize(kRulerThickness, 200);
}

double TRuler::positionOf(double mm) const
{
    // Through the screen, so that the view's frame and the layout between them do not count.
    const QPointF scene = m_orientation == Qt::Horizontal ? QPointF(mm, 0) : QPointF(0, mm);
    const QPointF inViewport = m_view->viewportTransform().map(scene);
    const QPointF global = m_view->viewport()->mapToGlobal(inViewport);
    const QPointF here = mapFromGlobal(global);
    return m_orientation == Qt::Horizontal ? here.x() : here.y();
}

void TRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(240, 240, 240));
    p.setPen(QColor(120, 120, 120));
    const bool horizontal = m_orientation == Qt::Horizontal;
    const double thickness = horizontal ? height() : width();
    if (horizontal)
        p.drawLine(0, height() - 1, width(), height() - 1);
    else
        p.drawLine(width() - 1, 0, width() - 1, height());

    const double perMm = m_view->pixelsPerMm();
    if (perMm <= 0)
        return;
    const double length = horizontal ? width() : height();
    const double first = std::floor(-positionOf(0) / perMm) - 1;
    const double last = first + length / perMm + 2;
    // Tick marks every millimetre, longer every 5 and 10; numbers every 10 mm, or every 50 mm
    // where 10 mm are too narrow for their digits.
    const int numberEvery = perMm * 10 >= 28 ? 10 : 50;
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    for (int mm = int(first); mm <= int(last); ++mm) {
        const double at = positionOf(mm);
        if (at < -1 || at > length + 1)
            continue;
        // The numbers stand on the outer half of the ruler, the ticks on the inner half.
        double tick;
        if (mm % 10 == 0)
            tick = thickness * 0.45;
        else if (mm % 5 == 0)
            tick = thickness * 0.3;
        else if (perMm >= 3)
            tick = thickness * 0.18;
        else
            continue;
        if (horizontal)
            p.drawLine(QPointF(at, thickness - tick), QPointF(at, thickness));
        else
            p.drawLine(QPointF(thickness - tick, at), QPointF(thickness, at));
        if (mm % numberEvery == 0) {
            const QString label = QString::number(mm);
            const QFontMetrics metrics(font);
            if (horizontal) {
                p.drawText(QPointF(at + 2, metrics.ascent() + 1), label);
            } else {
                // Read from below, as a ruler turned on its side; the number follows its tick.
                p.save();
                p.translate(metrics.ascent() + 1, at + 2 + metrics.horizontalAdvance(label));
                p.rotate(-90);
                p.drawText(QPointF(0, 0), label);
                p.restore();
            }
        }
    }
}
