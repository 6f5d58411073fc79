/*
 * Shows a rendered report as a scrolling column of pages. TPreviewCanvas turns a
 * pixels-per-millimetre scale into one rectangle per page. It draws only the pages a paint event
 * reaches and caches their images. TPreviewWindow keeps the current page and zoom mode. relayout
 * pushes a new scale to the canvas and scrolls back to the current page. Scrolling by the user
 * updates the current page, except while scrollToCurrent itself moves the bar. The page and zoom
 * boxes are refreshed with their signals blocked, so a refresh does not feed back into navigation.
 * Print and export go through the ReportOutput hooks and show EReportError messages instead of
 * passing them on.
 */
#include "platform/report/PreviewWindow.h"

#include "platform/core/Guard.h"
#include "platform/report/ReportEngine.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPageSize>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Grey between the pages and around them, in screen pixels.
constexpr int kGap = 12;
// Page images kept at the current zoom; pages further away are drawn again when they return.
constexpr int kCachedPages = 24;
// These are the percent zoom steps. zoomIn and zoomOut move between them, and setZoom clamps any
// percent to 50..200.
constexpr int kZoomSteps[] = {50, 75, 100, 150, 200};

// The folder of the last export, shared by every preview window in the process. While it is empty,
// exportTo proposes the documents folder.
QString &lastExportFolder()
{
    static QString folder;
    return folder;
}

} // namespace

// The pages one below the other, centred. Only the pages that a paint event reaches are drawn,
// each into an image at the current zoom that is kept for the next paint.
class TPreviewCanvas : public QWidget
{
public:
    TPreviewCanvas(const TRenderedReport *report, QWidget *parent)
        : QWidget(parent)
        , m_report(report)
    {
        // paintEvent fills its whole area before drawing pages, so Qt need not clear the
        // background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Every cached image was drawn at the old scale, so the cache and rects are dropped here. The
    // canvas is as wide as the viewport or the widest page plus two gaps, whichever is larger.
    // Each page is centred in that width. For example, a 210 mm page at 4 px/mm is 840 px wide; in
    // a 1000 px viewport it starts at x = 80. Pages follow one another from y = kGap, each
    // followed by one gap.
    void setScale(double pixelsPerMm, int viewportWidth)
    {
        m_ppm = pixelsPerMm;
        m_cache.clear();
        m_order.clear();
        m_rects.clear();
        int widest = 0;
        for (const TRenderedPage &page : m_report->pages)
            widest = std::max(widest, qRound(page.size.width() * m_ppm));
        const int width = std::max(viewportWidth, widest + 2 * kGap);
        int y = kGap;
        for (const TRenderedPage &page : m_report->pages) {
            const QSize size(std::max(1, qRound(page.size.width() * m_ppm)),
                             std::max(1, qRound(page.size.height() * m_ppm)));
            m_rects << QRect(QPoint((width - size.width()) / 2, y), size);
            y += size.height() + kGap;
        }
        // Even with no pages the canvas keeps a height of two gaps.
        resize(width, std::max(y, kGap * 2));
        update();
    }

    int pageCount() const { return int(m_rects.size()); }
    QRect pageRect(int index) const { return m_rects.value(index); }

    // The page at a height: the first whose bottom lies below it.
    int pageAt(int y) const
    {
        // This binary search relies on the rects being in increasing y order, which setScale
        // guarantees. A y in the gap below a page counts as the next page. For example, if the
        // first page ends at bottom 1199, y = 1205 gives index 1. A y past every page gives the
        // last index, and an empty list gives -1.
        const auto it = std::lower_bound(m_rects.begin(), m_rects.end(), y,
                                         [](const QRect &r, int v) { return r.bottom() < v; });
        return std::min(int(it - m_rects.begin()), int(m_rects.size()) - 1);
    }

    // Counts every image drawn since construction, cache misses only. pagesRendered reads it;
    // setScale does not reset it.
    int rendered = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        Guarded(this, [&] {
            QPainter painter(this);
            const QRect area = event->rect();
            painter.fillRect(area, QColor(0x80, 0x80, 0x80));
            if (m_rects.isEmpty())
                return;
            // Drawing starts at the page under the top of the dirty area and stops at the first
            // page that begins below it. Only the visible pages are ever drawn.
            for (int i = std::max(0, pageAt(area.top())); i < m_rects.size(); ++i) {
                const QRect r = m_rects[i];
                if (r.top() > area.bottom())
                    break;
                if (!r.intersects(area))
                    continue;
                // The dark shadow is offset by 3 px and painted before the page image, so only its
                // right and bottom edges show.
                painter.fillRect(r.translated(3, 3), QColor(0x50, 0x50, 0x50));
                painter.drawImage(r.topLeft(), pageImage(i));
            }
        });
    }

private:
    const QImage &pageImage(int index)
    {
        // On a hit, the index moves to the end of m_order, so it becomes the last page to be
        // evicted.
        auto it = m_cache.find(index);
        if (it != m_cache.end()) {
            m_order.removeOne(index);
            m_order << index;
            return *it;
        }
        const qreal dpr = devicePixelRatioF();
        const QSize size = m_rects[index].size();
        // The image is sized in device pixels and tagged with the ratio. PaintPage can then work
        // in logical pixels and still come out sharp on high-DPI screens.
        QImage image(size * dpr, QImage::Format_RGB32);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            PaintPage(painter, m_report->pages[index], TPaintOptions {m_ppm, true, QPointF()});
        }
        ++rendered;
        // Eviction happens before insertion, so the cache never holds more than kCachedPages
        // images.
        while (m_order.size() >= kCachedPages)
            m_cache.remove(m_order.takeFirst());
        m_order << index;
        return *m_cache.insert(index, std::move(image));
    }

    const TRenderedReport *m_report;
    double m_ppm = 1;
    QList<QRect> m_rects;
    QHash<int, QImage> m_cache;
    QList<int> m_order; // least recently drawn first
};

TPreviewWindow::TPreviewWindow(const TRenderedReport &report, const QString &title,
                               QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_title(title)
{
    // ShowPreview documents this object name.
    setObjectName(QStringLiteral("PreviewFrm"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览") : title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar is added to the layout before the scroll area, so it sits above the pages.
    buildToolBar(layout);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PageView"));
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The canvas keeps a pointer to m_report, so the report must outlive this window.
    m_canvas = new TPreviewCanvas(&m_report, m_scroll);
    m_scroll->setWidget(m_canvas);
    // The viewport filter lets the fitting zooms recompute their scale whenever the visible area
    // is resized.
    m_scroll->viewport()->installEventFilter(this);
    m_scroll->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_scroll, 1);
    // Every scroll-bar move, by the user or by code, reaches syncCurrentFromScroll; m_scrolling
    // tells the two apart.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { Guarded(this, [&] { syncCurrentFromScroll(); }); });

    if (const QScreen *s = screen()) {
        const QRect available = s->availableGeometry();
        // The window opens at four fifths of the available screen width and nine tenths of its
        // height.
        resize(available.width() * 4 / 5, available.height() * 9 / 10);
    } else {
        resize(1000, 800);
    }
    // relayout must run before updatePageBox, because scrolling may settle m_current.
    relayout();
    updatePageBox();
    updateZoomBox();
    m_scroll->setFocus();
}

TPreviewWindow::~TPreviewWindow() = default;

void TPreviewWindow::buildToolBar(QVBoxLayout *layout)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(bar);

    // Builds an action and adds it to the window, so its shortcuts work even if it never appears
    // on the toolbar. Its work runs inside Guarded.
    auto command = [this](const QString &text, const char *icon, const QString &name,
                          const QList<QKeySequence> &keys, auto work) {
        auto *action = new QAction(QIcon::fromTheme(QLatin1String(icon)), text, this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        addAction(action); // the keys work wherever the focus is in the window
        connect(action, &QAction::triggered, this, [this, work] { Guarded(this, work); });
        return action;
    };

    QAction *print = command(QStringLiteral("打印"), "document-print", QStringLiteral("PrintBtn"),
                             {QKeySequence::Print}, [this] { this->print(); });
    bar->addAction(print);

    auto *exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("ExportMenu"));
    const struct
    {
        QString text;
        QString name;
        ExportKind kind;
    } exports[] = {
            {QStringLiteral("PDF文件"), QStringLiteral("ExportPdf"), ExportKind::Pdf},
            {QStringLiteral("PNG图片"), QStringLiteral("ExportPng"), ExportKind::Png},
            {QStringLiteral("JPEG图片"), QStringLiteral("ExportJpeg"), ExportKind::Jpeg},
            {QStringLiteral("Excel文件(.xlsx)"), QStringLiteral("ExportXlsx"), ExportKind::Xlsx},
            {QStringLiteral("Html网页"), QStringLiteral("ExportHtml"), ExportKind::Html},
    };
    for (const auto &e : exports) {
        QAction *action = exportMenu->addAction(e.text);
        action->setObjectName(e.name);
        // The kind is copied out of the table element, so the lambda captures a value and not a
        // reference to the loop variable.
        const ExportKind kind = e.kind;
        connect(action, &QAction::triggered, this,
                [this, kind] { Guarded(this, [&] { exportTo(kind); }); });
    }
    auto *exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("ExportBtn"));
    exportButton->setText(QStringLiteral("导出"));
    exportButton->setIcon(QIcon::fromTheme(QStringLiteral("document-save-as")));
    exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportButton->setMenu(exportMenu);
    bar->addWidget(exportButton);
    bar->addSeparator();

    bar->addAction(command(QStringLiteral("首页"), "go-first", QStringLiteral("FirstBtn"),
                           {QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)},
                           [this] { goToPage(0); }));
    bar->addAction(command(QStringLiteral("上一页"), "go-previous", QStringLiteral("PriorBtn"),
                           {QKeySequence(Qt::Key_PageUp)}, [this] { goToPage(m_current - 1); }));

    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("PageBox"));
    m_pageBox->setPrefix(QStringLiteral("第 "));
    // The page count is written into the suffix once, because a rendered report's page count does
    // not change while the window is open.
    m_pageBox->setSuffix(QStringLiteral(" 页 / 共 %1 页").arg(pageCount()));
    // With no pages the box gets the range 0..1 and is disabled, so it cannot navigate.
    m_pageBox->setRange(pageCount() > 0 ? 1 : 0, std::max(1, pageCount()));
    m_pageBox->setEnabled(pageCount() > 0);
    // With keyboard tracking off, valueChanged fires only on Enter or focus loss. Typing "12"
    // therefore does not jump to page 1 on the way.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setFocusPolicy(Qt::ClickFocus);
    connect(m_pageBox, &QSpinBox::valueChanged, this,
            [this](int value) { Guarded(this, [&] { goToPage(value - 1); }); });
    bar->addWidget(m_pageBox);

    bar->addAction(command(QStringLiteral("下一页"), "go-next", QStringLiteral("NextBtn"),
                           {QKeySequence(Qt::Key_PageDown)}, [this] { goToPage(m_current + 1); }));
    bar->addAction(command(QStringLiteral("末页"), "go-last", QStringLiteral("LastBtn"),
                           {QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)},
                           [this] { goToPage(pageCount() - 1); }));
    bar->addSeparator();

    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("ZoomBox"));
    m_zoomBox->setFocusPolicy(Qt::ClickFocus);
    // The data values -1 and -2 mark the two fitting zooms. updateZoomBox uses the same values to
    // find the matching item.
    m_zoomBox->addItem(QStringLiteral("整页"), -1);
    m_zoomBox->addItem(QStringLiteral("页宽"), -2);
    for (int percent : kZoomSteps)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent);
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        Guarded(this, [&] {
            const int value = m_zoomBox->itemData(index).toInt();
            if (value == -1)
                setZoom(ZoomMode::WholePage);
            else if (value == -2)
                setZoom(ZoomMode::PageWidth);
            else
                setZoom(ZoomMode::Percent, value);
        });
    });
    bar->addWidget(m_zoomBox);
    // The zoom actions are not added to the toolbar; they exist for their shortcuts only.
    command(QStringLiteral("放大"), "zoom-in", QStringLiteral("ZoomInAction"),
            {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence::ZoomIn},
            [this] { zoomIn(); });
    command(QStringLiteral("缩小"), "zoom-out", QStringLiteral("ZoomOutAction"),
            {QKeySequence(Qt::Key_Minus), QKeySequence::ZoomOut}, [this] { zoomOut(); });
    bar->addSeparator();

    bar->addAction(command(QStringLiteral("关闭"), "window-close", QStringLiteral("CloseBtn"), {},
                           [this] { reject(); }));
    // Each toolbar button takes its action's object name, so the button can be found by the same
    // name as its action.
    for (const char *name : {"PrintBtn", "FirstBtn", "PriorBtn", "NextBtn", "LastBtn", "CloseBtn"})
        if (QAction *a = findChild<QAction *>(QLatin1String(name)))
            if (QWidget *w = bar->widgetForAction(a))
                w->setObjectName(QLatin1String(name));
}

int TPreviewWindow::pageCount() const
{
    return int(m_report.pages.size());
}

void TPreviewWindow::goToPage(int index)
{
    if (pageCount() == 0)
        return;
    // Clamping makes First, Prior, Next and Last safe at either end. For example, Prior on page 0
    // stays on page 0.
    m_current = std::clamp(index, 0, pageCount() - 1);
    scrollToCurrent();
    updatePageBox();
}

double TPreviewWindow::pixelsPerMm() const
{
    // 100% maps one millimetre to logical DPI / 25.4 pixels. At 96 dpi that is about 3.78 px/mm,
    // and 150% gives about 5.67.
    const double base = logicalDpiX() / 25.4;
    if (m_zoomMode == ZoomMode::Percent || pageCount() == 0)
        return base * m_percent / 100.0;
    // The fitting zooms fit the current page, so a report with mixed page sizes rescales when the
    // current page changes and relayout runs. A viewport smaller than the gaps would give zero or
    // negative values, so the scale never drops below 5% of base.
    const QSizeF page = m_report.pages.value(m_current).size;
    const QSize view = m_scroll->viewport()->size();
    const double width = (view.width() - 2.0 * kGap) / page.width();
    double ppm = width;
    if (m_zoomMode == ZoomMode::WholePage)
        ppm = std::min(width, (view.height() - 2.0 * kGap) / page.height());
    return std::max(ppm, base * 0.05);
}

int TPreviewWindow::zoomPercent() const
{
    // In a fitting mode this gives the effective percent, and zoomIn and zoomOut step from there.
    // For example, at page width showing 83%, zoom in goes to 100% and zoom out goes to 75%.
    return qRound(pixelsPerMm() / (logicalDpiX() / 25.4) * 100);
}

void TPreviewWindow::setZoom(ZoomMode mode, int percent)
{
    m_zoomMode = mode;
    // m_percent is clamped even in the fitting modes, where it goes unused. It then stays a valid
    // step for updateZoomBox.
    m_percent = std::clamp(percent, kZoomSteps[0], kZoomSteps[std::size(kZoomSteps) - 1]);
    relayout();
    updateZoomBox();
}

void TPreviewWindow::zoomIn()
{
    const int now = zoomPercent();
    // Picks the first step above the current zoom. At 200% or beyond nothing happens.
    for (int step : kZoomSteps)
        if (step > now) {
            setZoom(ZoomMode::Percent, step);
            return;
        }
}

void TPreviewWindow::zoomOut()
{
    const int now = zoomPercent();
    // Walks the steps from the largest down and picks the first one below the current zoom. At 50%
    // or less nothing happens.
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < now) {
            setZoom(ZoomMode::Percent, *it);
            return;
        }
}

int TPreviewWindow::pagesRendered() const
{
    return m_canvas->rendered;
}

void TPreviewWindow::relayout()
{
    // The canvas gets a new size, so the current page's offset changes and the view must be
    // scrolled back to it.
    m_canvas->setScale(pixelsPerMm(), m_scroll->viewport()->width());
    scrollToCurrent();
}

void TPreviewWindow::scrollToCurrent()
{
    if (pageCount() == 0)
        return;
    // setValue emits valueChanged synchronously. Without the flag, syncCurrentFromScroll would
    // recompute m_current from the clamped bar value and could switch to an earlier page near the
    // end of the report. The scope guard clears the flag even if setValue throws.
    m_scrolling = true;
    auto done = qScopeGuard([this] { m_scrolling = false; });
    // Subtracting kGap leaves the grey gap above the page in view.
    m_scroll->verticalScrollBar()->setValue(m_canvas->pageRect(m_current).top() - kGap);
}

void TPreviewWindow::syncCurrentFromScroll()
{
    if (m_scrolling || pageCount() == 0)
        return;
    // Adds back the kGap that scrollToCurrent took off, so a page scrolled to by code maps back to
    // itself.
    m_current = m_canvas->pageAt(m_scroll->verticalScrollBar()->value() + kGap);
    updatePageBox();
}

void TPreviewWindow::updatePageBox()
{
    // Blocking the box's signals stops valueChanged from calling goToPage and scrolling again.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(m_current + 1);
}

void TPreviewWindow::updateZoomBox()
{
    const int value = m_zoomMode == ZoomMode::WholePage ? -1
            : m_zoomMode == ZoomMode::PageWidth         ? -2
                                                        : m_percent;
    const QSignalBlocker block(m_zoomBox);
    // If the value matches no item, findData returns -1 and the first item is selected.
    m_zoomBox->setCurrentIndex(std::max(0, m_zoomBox->findData(value)));
}

void TPreviewWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The constructor's relayout used the viewport size from before the dialog was shown. Now the
    // fitting zooms get the real size.
    Guarded(this, [&] { relayout(); });
}

bool TPreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The fitting zooms follow the size of the view.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        Guarded(this, [&] { relayout(); });
    // The event is always passed on, so the viewport still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

void TPreviewWindow::print()
{
    if (pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    printer.setFullPage(true);
    // The page size comes from the first page, kept exactly in millimetres so that custom paper is
    // not snapped to a standard size. printReport handles each page's own size. Full-page mode
    // measures from the paper edge rather than the printable area.
    printer.setPageSize(QPageSize(m_report.pages.first().size, QPageSize::Millimeter, QString(),
                                  QPageSize::ExactMatch));
    if (!ReportOutput::askPrinter(printer, pageCount(), this))
        return;
    try {
        ReportOutput::printReport(m_report, printer);
    } catch (const EReportError &error) {
        // Only EReportError is turned into a message; any other exception reaches the Guarded
        // wrapper of the action.
        ReportOutput::showMessage(error.message(), this);
    }
}

void TPreviewWindow::exportTo(ExportKind kind)
{
    struct Target
    {
        QString caption;
        QString suffix;
        QString filter;
    };
    const QString all = QStringLiteral(";;所有文件 (*)");
    const Target target = [&]() -> Target {
        switch (kind) {
        case ExportKind::Pdf:
            return {QStringLiteral("导出为PDF文件"), QStringLiteral("pdf"),
                    QStringLiteral("PDF文件 (*.pdf)") + all};
        case ExportKind::Png:
            return {QStringLiteral("导出为PNG图片"), QStringLiteral("png"),
                    QStringLiteral("PNG图片 (*.png)") + all};
        case ExportKind::Jpeg:
            return {QStringLiteral("导出为JPEG图片"), QStringLiteral("jpg"),
                    QStringLiteral("JPEG图片 (*.jpg *.jpeg)") + all};
        case ExportKind::Xlsx:
            return {QStringLiteral("导出为Excel文件"), QStringLiteral("xlsx"),
                    QStringLiteral("Excel文件 (*.xlsx)") + all};
        case ExportKind::Html:
            return {QStringLiteral("导出为Html网页"), QStringLiteral("html"),
                    QStringLiteral("Html网页 (*.html *.htm)") + all};
        }
        return {};
    }();

    QString folder = lastExportFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString base = windowTitle();
    // These characters are replaced with '_' in the window title. They cannot appear in file names
    // on Windows, and '/' cannot appear in one on any platform.
    static const QString notInNames = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : base)
        if (notInNames.contains(c))
            c = u'_';
    const QString proposed = QDir(folder).filePath(base + u'.' + target.suffix);

    QString fileName = ReportOutput::askSaveFileName(this, target.caption, proposed, target.filter);
    if (fileName.isEmpty())
        return;
    // If the user typed a name without a suffix, the suffix of the chosen kind is added. For
    // example, "report" becomes "report.pdf".
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += u'.' + target.suffix;
    // The folder is remembered before the export runs, so it is kept even when writing fails.
    lastExportFolder() = QFileInfo(fileName).absolutePath();

    try {
        switch (kind) {
        case ExportKind::Pdf:
            ReportOutput::exportPdf(m_report, fileName);
            break;
        case ExportKind::Png:
            ReportOutput::exportImages(m_report, fileName, "PNG");
            break;
        case ExportKind::Jpeg:
            ReportOutput::exportImages(m_report, fileName, "JPEG");
            break;
        case ExportKind::Xlsx:
            ReportOutput::exportXlsx(m_report, fileName);
            break;
        case ExportKind::Html:
            ReportOutput::exportHtml(m_report, fileName);
            break;
        }
    } catch (const EReportError &error) {
        ReportOutput::showMessage(error.message(), this);
    }
}
