// Renders the ready delivery-note and receipt forms, filled with a sample document, as the
// page images of the manual:
//   tests/bin/render_readyreports [folder]   (default: docs)
// writes print-delivery-a4.png, print-delivery-241x140.png (the first part of the pad, its
// forms one below the other as they hang together on the continuous paper) and
// print-receipt-a4.png at 110 dpi.

#include "PrintSamples.h"
#include "data/ReadyReports.h"
#include "data/qxRep.h"
#include "platform/report/RenderedPage.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextStream>

namespace {

constexpr double Dpi = 110;
constexpr double PixelsPerMm = Dpi / 25.4;

QImage renderPage(const TRenderedPage &page)
{
    QImage image(qRound(page.size.width() * PixelsPerMm), qRound(page.size.height() * PixelsPerMm),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(PixelsPerMm * 1000));
    image.setDotsPerMeterY(qRound(PixelsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    TPaintOptions options;
    options.pixelsPerMm = PixelsPerMm;
    PaintPage(painter, page, options);
    return image;
}

// The pages one below the other, a dashed perforation between two forms.
QImage stack(const QList<QImage> &images)
{
    int width = 0;
    int height = 0;
    for (const QImage &i : images) {
        width = std::max(width, i.width());
        height += i.height();
    }
    QImage out(width, height, QImage::Format_RGB32);
    out.setDotsPerMeterX(images.first().dotsPerMeterX());
    out.setDotsPerMeterY(images.first().dotsPerMeterY());
    out.fill(Qt::white);
    QPainter painter(&out);
    int y = 0;
    for (qsizetype n = 0; n < images.size(); ++n) {
        if (n > 0) {
            painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
            painter.drawLine(0, y, width, y);
        }
        painter.drawImage(0, y, images.at(n));
        y += images.at(n).height();
    }
    return out;
}

// Lays out ready template `index` (0-based, as ReadyReports::all() lists them) over the data.
TRenderedReport prepare(int index, TDataSet &head, TDataSet &lines)
{
    TProjRep rep;
    rep.AddDataSets({&head, &lines});
    rep.Report().setTemplate(ReadyReports::all().at(index).report);
    return rep.Report().prepare();
}

bool save(const QImage &image, const QString &file, QTextStream &out)
{
    if (!image.save(file, "PNG")) {
        out << "cannot write " << file << "\n";
        return false;
    }
    out << file << "  " << image.width() << " x " << image.height() << "\n";
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir dir(app.arguments().value(1, QStringLiteral("docs")));
    QTextStream out(stdout);
    if (!dir.exists()) {
        out << "no folder " << dir.path() << "\n";
        return 1;
    }
    PrintSamples::setUpCompany();

    bool ok = true;
    {
        PrintSamples::DeliveryNote note;
        const TRenderedReport a4 = prepare(0, note.head, note.lines);
        ok &= save(renderPage(a4.pages.first()), dir.filePath(QStringLiteral("print-delivery-a4.png")), out);

        const TRenderedReport pad = prepare(1, note.head, note.lines);
        QList<QImage> firstPart;
        for (const TRenderedPage &page : pad.pages) {
            if (page.copyLabel == pad.pages.first().copyLabel)
                firstPart << renderPage(page);
        }
        ok &= save(stack(firstPart), dir.filePath(QStringLiteral("print-delivery-241x140.png")), out);
    }
    {
        PrintSamples::Receipt slip;
        const TRenderedReport a4 = prepare(2, slip.head, slip.lines);
        ok &= save(renderPage(a4.pages.first()), dir.filePath(QStringLiteral("print-receipt-a4.png")), out);
    }
    return ok ? 0 : 1;
}
