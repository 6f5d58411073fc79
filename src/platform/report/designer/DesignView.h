#pragma once

// The view of the design surface and the rulers beside it. The scene is in millimetres; at
// zoom 1 a millimetre on the screen is a millimetre of paper (by the screen's logical
// resolution). The rulers measure from the page's top-left corner and follow scrolling and
// zoom.

#include <QGraphicsView>
#include <QWidget>

class TDesignView : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr double MinZoom = 0.5;
    static constexpr double MaxZoom = 4;

    explicit TDesignView(QGraphicsScene *scene, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double pixelsPerMm() const;
    // The zoom at which the page's width fills the view.
    double fitWidthZoom(double pageWidthMm) const;
    // Scrolls to the page's top-left corner.
    void showPageStart();

signals:
    // Scrolled, zoomed or resized: the rulers paint anew.
    void viewChanged();
    // Ctrl and the wheel: one step up (+1) or down (-1) the window's list of zooms.
    void zoomStepRequested(int step);
    // Shown for the first time: its size is known, the zoom that suits it can be chosen.
    void firstShown();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    double m_zoom = 1;
    bool m_shown = false;
};

class TRuler : public QWidget
{
    Q_OBJECT
public:
    TRuler(Qt::Orientation orientation, TDesignView *view, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // Where a millimetre of the page is on the ruler (pixels along it).
    double positionOf(double mm) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    TDesignView *m_view;
};
