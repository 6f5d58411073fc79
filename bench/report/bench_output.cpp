// The output of a long laid-out report: every page to PDF, and the preview window until its
// first page is on screen. Each beside a bare painter that draws the same texts with plain
// drawText, in the same process, median of 5 runs.

#include "BenchSupport.h"

#include "platform/report/Preview.h"
#include "platform/report/PreviewWindow.h"

#include <QApplication>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

constexpr int kRuns = 5;
constexpr int kRowsPerPage = 40;
constexpr int kColumns = 8;

// A statement of 40 rows a page and 8 framed columns: code, name, part number, unit, quantity,
// price, amount, note; a title and a page number per page.
TRenderedReport syntheticReport(int pageCount)
{
    static const QString names[] = {QStringLiteral("不锈钢螺栓"), QStringLiteral("六角螺母"),
                                    QStringLiteral("平垫圈"), QStringLiteral("弹簧垫圈"),
                                    QStringLiteral("膨胀螺丝")};
    static const double widths[kColumns] = {22, 40, 24, 12, 18, 20, 24, 30};
    TRenderedReport report;
    int row = 0;
    for (int p = 0; p < pageCount; ++p) {
        TRenderedPage page;
        TPrimitive title;
        title.rect = QRectF(10, 8, 190, 10);
        title.text = QStringLiteral("澄川商贸 销售明细表");
        title.fontSize = 16;
        title.bold = true;
        title.alignment = Qt::AlignCenter;
        page.items << title;
        for (int r = 0; r < kRowsPerPage; ++r, ++row) {
            const QString cells[kColumns] = {
                    QStringLiteral("G%1").arg(row % 9000 + 1000, 5, 10, QLatin1Char('0')),
                    names[row % 5] + QStringLiteral(" M%1").arg(row % 12 + 4),
                    QStringLiteral("%1×%2").arg(row % 12 + 4).arg(row % 50 + 10),
                    QStringLiteral("个"),
                    QString::number(row % 300 + 1),
                    QString::number(0.35 + (row % 97) / 10.0, 'f', 2),
                    QString::number((row % 300 + 1) * (0.35 + (row % 97) / 10.0), 'f', 2),
                    row % 7 ? QString() : QStringLiteral("急件")};
            double x = 10;
            for (int c = 0; c < kColumns; ++c) {
                TPrimitive t;
                t.rect = QRectF(x, 22 + r * 6.5, widths[c], 6.5);
                t.text = cells[c];
                t.frameSides = 15;
                t.alignment = (c >= 4 && c <= 6 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                page.items << t;
                x += widths[c];
            }
        }
        TPrimitive number;
        number.rect = QRectF(10, 285, 190, 6);
        number.text = QStringLiteral("第 %1 页 共 %2 页").arg(p + 1).arg(pageCount);
        number.alignment = Qt::AlignCenter;
        page.items << number;
        report.pages << page;
    }
    return report;
}

// What any program does at the least: the same texts at the same places with one font and
// plain drawText, no frames, no clipping, no wrapping.
void bareTexts(QPainter &painter, const TRenderedPage &page, double k, const QFont &font)
{
    painter.setFont(font);
    for (const TPrimitive &p : page.items)
        painter.drawText(QPointF((p.rect.left() + 0.5) * k, (p.rect.bottom() - 1.5) * k), p.text);
}

QFont bareFont(const QPaintDevice *device, double k)
{
    QFont font;
    font.setFamilies(ReportFontFamilies(QString()));
    font.setPointSizeF(10 * 25.4 * k / device->logicalDpiY());
    return font;
}

void barePdf(const TRenderedReport &report, const QString &file)
{
    QPdfWriter writer(file);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter painter(&writer);
    const double k = writer.resolution() / 25.4;
    const QFont font = bareFont(&writer, k);
    for (qsizetype i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        bareTexts(painter, report.pages[i], k, font);
    }
}

// The preview's first page by hand: one page into an image at the screen's scale.
void bareFirstPage(const TRenderedReport &report)
{
    const double k = 96 / 25.4;
    QImage image(qRound(210 * k), qRound(297 * k), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    bareTexts(painter, report.pages.first(), k, bareFont(&image, k));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int pageCount = argc > 1 ? std::max(1, atoi(argv[1])) : 250;
    const TRenderedReport report = syntheticReport(pageCount);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.pdf"));
    std::printf("%d pages x %d rows x %d columns (%d text boxes)\n\n", pageCount, kRowsPerPage,
                kColumns, int(pageCount * (kRowsPerPage * kColumns + 2)));
    ReportOutput::setMessageSink([](const QString &text) { bench::fail(text); });

    bench::Figure bare, pdf, bareScreen, preview;
    for (int run = 0; run < kRuns; ++run) {
        // Taking turns, so that a stretch of load on the machine falls on both alike.
        bench::Stopwatch w;
        barePdf(report, file);
        bare.add(w);
        w.restart();
        ReportOutput::exportPdf(report, file);
        pdf.add(w);

        w.restart();
        bareFirstPage(report);
        bareScreen.add(w);
        w.restart();
        {
            TPreviewWindow window(report, QStringLiteral("销售明细表"));
            window.show();
            QElapsedTimer limit;
            limit.start();
            while (window.pagesRendered() == 0 && limit.elapsed() < 30000)
                QCoreApplication::processEvents();
            preview.add(w);
            if (window.pagesRendered() == 0)
                bench::fail(QStringLiteral("the preview painted no page"));
        }
        QCoreApplication::processEvents();
    }

    std::printf("PDF of the whole report\n");
    bench::printHeader();
    bench::printBare("bare: QPdfWriter + drawText", bare);
    bench::print("ReportOutput::exportPdf", pdf, bare);
    bench::print("  per page", pdf, bare, "ms", 1.0 / pageCount, 1.0 / pageCount);
    std::printf("\nPreview until the first page is painted\n");
    bench::printHeader();
    bench::printBare("bare: one page into an image, drawText", bareScreen);
    bench::print("ShowPreview's window, first page shown", preview, bareScreen);
    return 0;
}
