// The preview window: navigation and zoom from the keyboard and the tool bar, lazy drawing of
// long reports, printing and exporting through the replaceable dialogs, the Chinese messages.

#include "OutputFixture.h"
#include "TestSupport.h"

#include "platform/report/PreviewWindow.h"

#include <QComboBox>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace fixture;

namespace {

// Builds a report of count equal pages, each 210 by 297 (A4 in millimetres, as the zoom test's
// width check shows), through the fixture's pages helper; a count of 0 passes an empty size list.
TRenderedReport numbered(int count)
{
    QList<QSizeF> sizes;
    for (int i = 0; i < count; ++i)
        sizes << QSizeF(210, 297);
    return pages(sizes);
}

// A shown window, active so that its keys reach it.
std::unique_ptr<TPreviewWindow> open(const TRenderedReport &report, const QString &title = {})
{
    // The window is owned by the returned pointer, so each test's window is destroyed when that
    // test ends. The fixed 900 by 700 size gives the fitting zooms a known viewport. An inactive
    // window only logs a warning, and the test goes on.
    auto window = std::make_unique<TPreviewWindow>(report, title);
    window->resize(900, 700);
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("preview window not active");
    return window;
}

// One key press in a data table; modifiers default to none, so a row can write just
// {Qt::Key_PageDown}.
struct Key
{
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

} // namespace

// Lets QList<Key> be a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(QList<Key>)

class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, once per data row, so each row starts with no collected
    // messages and can assert that none or exactly one arrived.
    void init()
    {
        m_messages.clear();
        ReportOutput::setMessageSink([this](const QString &text) { m_messages << text; });
    }
    // Resets the sink and both askers after each row; the lambdas installed by tests capture
    // locals by reference and must not outlive them.
    void cleanup()
    {
        ReportOutput::setMessageSink({});
        ReportOutput::setSaveFileAsker({});
        ReportOutput::setPrinterAsker({});
    }

    // The expected page counts from 1 while currentPage counts from 0. The rows on a five page
    // report check both clamps: PageDown past the end and PageUp before the first leave the page
    // unchanged.
    void navigatesWithKeys_data()
    {
        QTest::addColumn<QList<Key>>("keys");
        QTest::addColumn<int>("page"); // from 1
        QTest::newRow("opens on the first") << QList<Key> {} << 1;
        QTest::newRow("page down") << QList<Key> {{Qt::Key_PageDown}} << 2;
        QTest::newRow("down twice, up once")
                << QList<Key> {{Qt::Key_PageDown}, {Qt::Key_PageDown}, {Qt::Key_PageUp}} << 2;
        QTest::newRow("end") << QList<Key> {{Qt::Key_End}} << 5;
        QTest::newRow("past the end stays") << QList<Key> {{Qt::Key_End}, {Qt::Key_PageDown}} << 5;
        QTest::newRow("end then up") << QList<Key> {{Qt::Key_End}, {Qt::Key_PageUp}} << 4;
        QTest::newRow("home") << QList<Key> {{Qt::Key_PageDown}, {Qt::Key_PageDown}, {Qt::Key_Home}} << 1;
        QTest::newRow("before the first stays") << QList<Key> {{Qt::Key_PageUp}} << 1;
    }
    void navigatesWithKeys()
    {
        QFETCH(QList<Key>, keys);
        QFETCH(int, page);
        auto window = open(numbered(5), QStringLiteral("销售发货单"));
        for (const Key &k : keys)
            QTest::keyClick(window.get(), Qt::Key(k.key), k.modifiers);
        QCOMPARE(window->currentPage(), page - 1);
        auto *box = window->findChild<QSpinBox *>(QStringLiteral("PageBox"));
        QVERIFY(box);
        // The spin box text reads "page N of 5" in Chinese, so it must follow the key navigation
        // too.
        QCOMPARE(box->text(), QStringLiteral("第 %1 页 / 共 5 页").arg(page));
        // The page shown is the page named: its top at the top of the view, below a gap.
        auto *view = window->findChild<QScrollArea *>(QStringLiteral("PageView"));
        const int pageHeight = qRound(297 * window->pixelsPerMm());
        // Pages are stacked with a 12 pixel gap, so page N starts at (N - 1) * (pageHeight + 12);
        // for example with a page height of 1000, page 3 is at 2 * 1012 = 2024.
        QCOMPARE(view->verticalScrollBar()->value(), (page - 1) * (pageHeight + 12));
    }

    // Scrolling by hand moves the page number along.
    void scrollingFollowsPage()
    {
        // At whole page zoom one page fills the view. Scrolling to just past half of six pages
        // lands on index 2 or 3, and PageDown must then step from that scrolled page rather than
        // from a page chosen earlier.
        auto window = open(numbered(6));
        window->setZoom(TPreviewWindow::ZoomMode::WholePage);
        auto *view = window->findChild<QScrollArea *>(QStringLiteral("PageView"));
        QScrollBar *bar = view->verticalScrollBar();
        bar->setValue(bar->maximum() / 2 + 1);
        QVERIFY(window->currentPage() >= 2 && window->currentPage() <= 3);
        const int now = window->currentPage();
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        QCOMPARE(window->currentPage(), now + 1);
    }

    void zooms_data()
    {
        QTest::addColumn<QString>("start"); // the zoom box item chosen first
        QTest::addColumn<QList<Key>>("keys");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("100%") << QStringLiteral("100%") << QList<Key> {} << 100 << QStringLiteral("100%");
        // Three presses of Plus stop at 200, and Ctrl+Minus acts as Minus, taking 150 back to 100.
        QTest::newRow("plus") << QStringLiteral("100%") << QList<Key> {{Qt::Key_Plus}} << 150 << QStringLiteral("150%");
        QTest::newRow("plus to the top and beyond")
                << QStringLiteral("100%") << QList<Key> {{Qt::Key_Plus}, {Qt::Key_Plus}, {Qt::Key_Plus}}
                << 200 << QStringLiteral("200%");
        QTest::newRow("minus twice") << QStringLiteral("100%") << QList<Key> {{Qt::Key_Minus}, {Qt::Key_Minus}}
                                     << 50 << QStringLiteral("50%");
        QTest::newRow("ctrl minus") << QStringLiteral("150%") << QList<Key> {{Qt::Key_Minus, Qt::ControlModifier}}
                                    << 100 << QStringLiteral("100%");
    }
    void zooms()
    {
        QFETCH(QString, start);
        QFETCH(QList<Key>, keys);
        QFETCH(int, percent);
        QFETCH(QString, shown);
        auto window = open(numbered(3));
        auto *zoom = window->findChild<QComboBox *>(QStringLiteral("ZoomBox"));
        QVERIFY(zoom);
        const int index = zoom->findText(start);
        QVERIFY(index >= 0);
        // setCurrentIndex alone does not emit activated, which fires only on user choice, so the
        // signal is emitted by hand to run the window's zoom handler.
        zoom->setCurrentIndex(index);
        emit zoom->activated(index);
        for (const Key &k : keys)
            QTest::keyClick(window.get(), Qt::Key(k.key), k.modifiers);
        QCOMPARE(window->zoomPercent(), percent);
        QCOMPARE(zoom->currentText(), shown);
        // The page drawn at that size: 210 mm at the screen's resolution.
        auto *view = window->findChild<QScrollArea *>(QStringLiteral("PageView"));
        // Page width in pixels is millimetres * dpi / 25.4 * percent / 100; at 96 dpi and 100%
        // that is 210 * 96 / 25.4 ≈ 793.7. The drawn widget is 24 pixels wider than the page but
        // never narrower than the viewport, and 2 pixels are allowed for rounding.
        const double expected = 210 * window->logicalDpiX() / 25.4 * percent / 100;
        QVERIFY(std::abs(view->widget()->width() - std::max(expected + 24, double(view->viewport()->width()))) < 2);
    }

    // The fitting zooms: the whole page inside the view, or its width across it.
    void fits_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("wholePage");
        // The items are the Chinese names for "whole page" and "page width".
        QTest::newRow("whole page") << QStringLiteral("整页") << true;
        QTest::newRow("page width") << QStringLiteral("页宽") << false;
    }
    void fits()
    {
        QFETCH(QString, item);
        QFETCH(bool, wholePage);
        auto window = open(numbered(2));
        auto *zoom = window->findChild<QComboBox *>(QStringLiteral("ZoomBox"));
        const int index = zoom->findText(item);
        zoom->setCurrentIndex(index);
        emit zoom->activated(index);
        auto *view = window->findChild<QScrollArea *>(QStringLiteral("PageView"));
        const QSize viewport = view->viewport()->size();
        const double w = 210 * window->pixelsPerMm();
        const double h = 297 * window->pixelsPerMm();
        // Both fits keep the width inside the view. Whole page must also keep the height inside,
        // with one side within 30 pixels of the viewport; page width fills the width to within 30
        // pixels, and at this window size the A4 page is then taller than the view.
        QVERIFY(w <= viewport.width());
        if (wholePage)
            QVERIFY(h <= viewport.height() && (viewport.height() - h < 30 || viewport.width() - w < 30));
        else
            QVERIFY(viewport.width() - w < 30 && h > viewport.height());
        // The view grows: the fit follows.
        window->resize(window->width() + 200, window->height() + 200);
        // Gives the resize time to be handled; the fitting zoom is recomputed, so pixelsPerMm must
        // grow.
        QTest::qWait(20);
        QVERIFY(210 * window->pixelsPerMm() > w);
    }

    // A long report opens on its first page without drawing the others.
    void drawsOnlyWhatIsSeen()
    {
        // Only up to three of 300 pages may be drawn on first show, enough for the first page and
        // parts of its neighbours.
        auto window = open(numbered(300));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(window->pagesRendered() >= 1);
        QVERIFY2(window->pagesRendered() <= 3, qPrintable(QString::number(window->pagesRendered())));
        // goToPage counts from 0, so 199 is the 200th page, as the spin box text confirms.
        window->goToPage(199);
        // Processing events and repainting forces the paint of the new position before counting
        // again; at most six pages in total means the pages passed over were never drawn.
        QCoreApplication::processEvents();
        window->repaint();
        QVERIFY(window->pagesRendered() <= 6);
        auto *box = window->findChild<QSpinBox *>(QStringLiteral("PageBox"));
        QCOMPARE(box->text(), QStringLiteral("第 200 页 / 共 300 页"));
    }

    // Ctrl+P and the print button: the printer dialog learns the page count, the pages go
    // to the printer it set up.
    void prints_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("accept");
        QTest::newRow("ctrl+p") << true << true;
        QTest::newRow("print button") << false << true;
        QTest::newRow("dialog cancelled") << true << false;
    }
    void prints()
    {
        QFETCH(bool, byKey);
        QFETCH(bool, accept);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("打印.pdf"));
        int asked = -1;
        // Stands in for the print dialog: it records the page count, sends the printer's output to
        // a PDF in the temporary folder and returns accept, where false acts as a cancel.
        ReportOutput::setPrinterAsker([&](QPrinter &printer, int pageCount, QWidget *) {
            asked = pageCount;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return accept;
        });
        auto window = open(numbered(3));
        if (byKey) {
            QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        } else {
            auto *button = window->findChild<QToolButton *>(QStringLiteral("PrintBtn"));
            QVERIFY(button);
            button->click();
        }
        // asked stays -1 if the asker never ran.
        QCOMPARE(asked, 3);
        // The PDF exists only when the dialog was accepted, and then holds one page per report
        // page.
        QCOMPARE(QFile::exists(file), accept);
        if (accept)
            QCOMPARE(pdfPageSizes(file).size(), 3);
        // Neither printing nor cancelling reports a message.
        QVERIFY(m_messages.isEmpty());
    }

    // The export menu: the file asked for with a Chinese caption and filter, the file
    // written; a cancelled dialog writes nothing; a failure says so in Chinese.
    void exports_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("answer"); // below the temporary folder; empty: cancelled
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<bool>("fails");
        QTest::newRow("pdf") << QStringLiteral("ExportPdf") << QStringLiteral("a.pdf")
                             << QStringLiteral("PDF文件 (*.pdf)") << QStringList {QStringLiteral("a.pdf")} << false;
        // An answer without a suffix gets ".pdf" appended.
        QTest::newRow("pdf suffix added") << QStringLiteral("ExportPdf") << QStringLiteral("单据")
                                          << QStringLiteral("PDF文件 (*.pdf)")
                                          << QStringList {QStringLiteral("单据.pdf")} << false;
        // Image exports write one file per page, numbered from _1, so the two page report gives
        // two files.
        QTest::newRow("png") << QStringLiteral("ExportPng") << QStringLiteral("b.png")
                             << QStringLiteral("PNG图片 (*.png)")
                             << QStringList {QStringLiteral("b_1.png"), QStringLiteral("b_2.png")} << false;
        QTest::newRow("jpeg") << QStringLiteral("ExportJpeg") << QStringLiteral("c.jpg")
                              << QStringLiteral("JPEG图片 (*.jpg *.jpeg)")
                              << QStringList {QStringLiteral("c_1.jpg"), QStringLiteral("c_2.jpg")} << false;
        QTest::newRow("xlsx") << QStringLiteral("ExportXlsx") << QStringLiteral("d.xlsx")
                              << QStringLiteral("Excel文件 (*.xlsx)") << QStringList {QStringLiteral("d.xlsx")} << false;
        QTest::newRow("html") << QStringLiteral("ExportHtml") << QStringLiteral("e.html")
                              << QStringLiteral("Html网页 (*.html *.htm)") << QStringList {QStringLiteral("e.html")} << false;
        QTest::newRow("cancelled") << QStringLiteral("ExportPdf") << QString()
                                   << QStringLiteral("PDF文件 (*.pdf)") << QStringList {} << false;
        // The subfolder does not exist, so writing fails, nothing appears in the folder and
        // exactly one message is expected.
        QTest::newRow("missing folder") << QStringLiteral("ExportXlsx") << QStringLiteral("无/d.xlsx")
                                        << QStringLiteral("Excel文件 (*.xlsx)") << QStringList {} << true;
    }
    void exports()
    {
        QFETCH(QString, action);
        QFETCH(QString, answer);
        QFETCH(QString, filter);
        QFETCH(QStringList, written);
        QFETCH(bool, fails);
        QTemporaryDir dir;
        QString caption, proposed, filters;
        ReportOutput::setSaveFileAsker(
                [&](QWidget *, const QString &c, const QString &name, const QString &f) {
                    caption = c;
                    proposed = name;
                    filters = f;
                    // An empty answer returns a null string, which the export takes as cancelled.
                    return answer.isEmpty() ? QString() : dir.filePath(answer);
                });
        auto window = open(numbered(2), QStringLiteral("销售发货单"));
        // Each export command is found as a QAction by its object name.
        auto *command = window->findChild<QAction *>(action);
        QVERIFY(command);
        command->trigger();
        // The caption starts with "export as" in Chinese, and the filters list the format's own
        // filter first and "all files" last.
        QVERIFY(caption.startsWith(QStringLiteral("导出为")));
        QVERIFY2(filters.startsWith(filter) && filters.endsWith(QStringLiteral("所有文件 (*)")),
                 qPrintable(filters));
        // The proposed file name is built from the window title.
        QCOMPARE(QFileInfo(proposed).completeBaseName(), QStringLiteral("销售发货单"));
        // entryList lists files only and in no guaranteed order, so the list is sorted before
        // comparing with the expected names.
        QStringList files = QDir(dir.path()).entryList(QDir::Files);
        files.sort();
        QCOMPARE(files, written);
        if (fails) {
            QCOMPARE(m_messages.size(), 1);
            // The message must say in Chinese that the file cannot be written.
            QVERIFY2(m_messages[0].contains(QStringLiteral("无法写入文件")), qPrintable(m_messages[0]));
        } else {
            QVERIFY(m_messages.isEmpty());
        }
    }

    // The modal window: its name and caption; Esc closes it.
    void showsModal_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("titled") << QStringLiteral("销售发货单") << QStringLiteral("销售发货单");
        QTest::newRow("untitled") << QString() << QStringLiteral("打印预览");
    }
    void showsModal()
    {
        QFETCH(QString, title);
        QFETCH(QString, caption);
        QString seenName, seenCaption;
        // The step given to ModalScript receives the modal window, records its object name and
        // caption, and presses Esc; finished() then checks that the step ran.
        ModalScript script({[&](QWidget *w) {
            seenName = w->objectName();
            seenCaption = w->windowTitle();
            QTest::keyClick(w, Qt::Key_Escape);
        }});
        // ShowPreview blocks until the window closes and returns its dialog result; Esc gives
        // Rejected. Without a title the caption falls back to the Chinese for "print preview".
        const int result = ShowPreview(numbered(2), title);
        QVERIFY(script.finished());
        QCOMPARE(seenName, QStringLiteral("PreviewFrm"));
        QCOMPARE(seenCaption, caption);
        QCOMPARE(result, int(QDialog::Rejected));
    }

    // A report without pages opens and closes without complaint.
    void emptyReport()
    {
        // With no pages the count is 0, and navigation and zoom keys must leave the current page
        // at 0 without sending a message.
        auto window = open(TRenderedReport {});
        QCOMPARE(window->pageCount(), 0);
        QTest::keyClick(window.get(), Qt::Key_PageDown);
        QTest::keyClick(window.get(), Qt::Key_End);
        QTest::keyClick(window.get(), Qt::Key_Plus);
        QCOMPARE(window->currentPage(), 0);
        QVERIFY(m_messages.isEmpty());
    }

private:
    // Texts handed to the message sink during the current row; init clears it and installs the
    // sink.
    QStringList m_messages;
};

// Creates the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPreview)
#include "test_preview.moc"
