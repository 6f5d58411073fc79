#pragma once

// The preview window behind ShowPreview: the pages one below the other in a scrolled view,
// drawn only when they come into sight and kept as images at the current zoom, with the
// tool bar of printing, exporting, page navigation and zoom.

#include "platform/report/Preview.h"

#include <QDialog>

class QComboBox;
class QScrollArea;
class QSpinBox;
class TPreviewCanvas;

namespace ReportOutput {
// The replaceable file and printer dialogs (Preview.h), as the window asks them.
QString askSaveFileName(QWidget *parent, const QString &caption, const QString &fileName,
                        const QString &filter);
bool askPrinter(QPrinter &printer, int pageCount, QWidget *parent);
} // namespace ReportOutput

class TPreviewWindow : public QDialog
{
    Q_OBJECT

public:
    enum class ZoomMode { WholePage, PageWidth, Percent };
    enum class ExportKind { Pdf, Png, Jpeg, Xlsx, Html };

    TPreviewWindow(const TRenderedReport &report, const QString &title,
                   QWidget *parent = nullptr);
    ~TPreviewWindow() override;

    int pageCount() const;
    int currentPage() const { return m_current; } // from 0
    void goToPage(int index);

    ZoomMode zoomMode() const { return m_zoomMode; }
    int zoomPercent() const; // the zoom in effect, also for the fitting modes
    void setZoom(ZoomMode mode, int percent = 100);
    void zoomIn();
    void zoomOut();
    double pixelsPerMm() const;

    // Pages drawn into the cache since the window opened: the view draws what is in sight.
    int pagesRendered() const;

    void print();
    void exportTo(ExportKind kind);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBar(class QVBoxLayout *layout);
    void relayout();
    void scrollToCurrent();
    void syncCurrentFromScroll();
    void updatePageBox();
    void updateZoomBox();

    TRenderedReport m_report;
    QString m_title;
    QScrollArea *m_scroll = nullptr;
    TPreviewCanvas *m_canvas = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QComboBox *m_zoomBox = nullptr;
    int m_current = 0;
    ZoomMode m_zoomMode = ZoomMode::PageWidth;
    int m_percent = 100;
    bool m_scrolling = false;
};
