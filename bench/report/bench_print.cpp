// Printing as a user waits for it, from the data set to the finished output:
//  - a list of 10,000 rows and 8 columns (Chinese texts) in the layout the print window
//    generates for it: laid out and written to a PDF file;
//  - the same list laid out and shown in the preview window until its first page is painted;
//  - a delivery note of 30 lines (two A4 pages) in the ready form: laid out and written to PDF.
// Each beside a bare painter that draws the same texts with plain drawText, in the same
// process, median of 5 runs. Run by hand:
//   QT_QPA_PLATFORM=offscreen bench_print [rows]   (default 10000)

#include "BenchSupport.h"
#include "PrintSamples.h"

#include "data/ReadyReports.h"
#include "data/StandardReport.h"
#include "data/qxRep.h"
#include "platform/report/Preview.h"
#include "platform/report/PreviewWindow.h"

#include <QApplication>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

namespace {

constexpr int kRuns = 5;

// A sales list: code, name, part number, unit, quantity, price, amount, note.
void fillList(TDataSet &list, int rows)
{
    using PrintSamples::Kind;
    auto add = [&list](const char *name, Kind kind, const char *label, int width) {
        TField *f = PrintSamples::addField(list, name, kind);
        f->setDisplayLabel(QString::fromUtf8(label));
        if (width > 0)
            f->setDisplayWidth(width);
    };
    add("WareCode", Kind::Text, "货号", 10);
    add("WareName", Kind::Text, "品名", 18);
    add("WarePartNo", Kind::Text, "规格", 14);
    add("UnitName", Kind::Text, "单位", 4);
    add("Qty", Kind::Float, "数量", 0);
    add("Price", Kind::Money, "单价", 0);
    add("Fund", Kind::Money, "金额", 0);
    add("dlNote", Kind::Text, "备注", 10);
    list.CreateDataSet();
    for (int i = 0; i < rows; ++i) {
        const PrintSamples::Goods &g = PrintSamples::goodsAt(i);
        list.Append();
        list.FieldByName(QStringLiteral("WareCode"))->setAsString(QString::fromUtf8(g.code) + QString::number(i % 97));
        list.FieldByName(QStringLiteral("WareName"))->setAsString(QString::fromUtf8(g.name));
        list.FieldByName(QStringLiteral("WarePartNo"))->setAsString(QString::fromUtf8(g.partNo));
        list.FieldByName(QStringLiteral("UnitName"))->setAsString(QString::fromUtf8(g.unit));
        list.FieldByName(QStringLiteral("Qty"))->setAsFloat(g.qty + i % 13);
        list.FieldByName(QStringLiteral("Price"))->setAsFloat(g.price);
        list.FieldByName(QStringLiteral("Fund"))->setAsFloat((g.qty + i % 13) * g.price);
        list.FieldByName(QStringLiteral("dlNote"))->setAsString(i % 7 ? QString() : QStringLiteral("急件"));
        list.Post();
    }
    list.First();
}

// What any program does at the least: every field of every row read as text and drawn with
// one font and plain drawText at its place in a grid of `rowsPerPage` rows a page; no frames,
// no clipping, no formats, no totals.
void bareRows(QPaintDevice &device, TDataSet &ds, int rowsPerPage,
              const std::function<void()> &newPage, int maxRows = std::numeric_limits<int>::max())
{
    QPainter painter(&device);
    const double k = device.logicalDpiX() / 25.4;
    QFont font;
    font.setFamilies(ReportFontFamilies(QString()));
    font.setPointSizeF(10 * 25.4 * k / device.logicalDpiY());
    painter.setFont(font);
    const double column = 190.0 / ds.FieldCount();
    int row = 0;
    for (ds.First(); !ds.Eof() && row < maxRows; ds.Next(), ++row) {
        if (row > 0 && row % rowsPerPage == 0)
            newPage();
        const double y = 20 + (row % rowsPerPage) * 7 + 5;
        for (int c = 0; c < ds.FieldCount(); ++c)
            painter.drawText(QPointF((10 + c * column) * k, y * k), ds.Fields().at(c)->AsString());
    }
}

void barePdf(TDataSet &ds, int rowsPerPage, const QString &file)
{
    QPdfWriter writer(file);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    bareRows(writer, ds, rowsPerPage, [&writer] { writer.newPage(); });
}

// The preview's first page by hand: one page of rows into an image at the screen's scale.
void bareFirstPage(TDataSet &ds, int rowsPerPage)
{
    const double k = 96 / 25.4;
    QImage image(qRound(210 * k), qRound(297 * k), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(k * 1000));
    image.setDotsPerMeterY(qRound(k * 1000));
    image.fill(Qt::white);
    bareRows(image, ds, rowsPerPage, [] {}, rowsPerPage);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    bench::failOnMessages();
    ReportOutput::setMessageSink([](const QString &text) { bench::fail(text); });
    PrintSamples::setUpCompany();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.pdf"));

    TDataSet list;
    fillList(list, rows);
    TProjRep listRep;
    listRep.AddDataSets({&list});
    listRep.Report().setTemplate(BuildStandardReport({&list}, {QStringLiteral("商品销售明细")}));
    const TRenderedReport sample = listRep.Report().prepare();
    // The bare loop puts as many rows on a page as the layout does.
    const int perPage = int(std::ceil(double(rows) / sample.pages.size()));
    std::printf("list: %d rows x %d columns, %d pages (%d rows a page)\n", rows, list.FieldCount(),
                int(sample.pages.size()), perPage);

    PrintSamples::DeliveryNote note(30);
    TProjRep noteRep;
    noteRep.AddDataSets({&note.head, &note.lines});
    noteRep.Report().setTemplate(ReadyReports::all().at(0).report);
    const int notePages = int(noteRep.Report().prepare().pages.size());
    std::printf("delivery note: %d lines, %d pages\n\n", note.lines.RecordCount(), notePages);

    bench::Figure bareList, listPdf, bareScreen, preview, bareNote, notePdf;
    for (int run = 0; run < kRuns; ++run) {
        // Taking turns, so that a stretch of load on the machine falls on all alike.
        bench::Stopwatch w;
        barePdf(list, perPage, file);
        bareList.add(w);
        w.restart();
        ReportOutput::exportPdf(listRep.Report().prepare(), file);
        listPdf.add(w);

        w.restart();
        bareFirstPage(list, perPage);
        bareScreen.add(w);
        w.restart();
        {
            TPreviewWindow window(listRep.Report().prepare(), QStringLiteral("商品销售明细"));
            window.show();
            QElapsedTimer limit;
            limit.start();
            while (window.pagesRendered() == 0 && limit.elapsed() < 60000)
                QCoreApplication::processEvents();
            preview.add(w);
            if (window.pagesRendered() == 0)
                bench::fail(QStringLiteral("the preview painted no page"));
        }
        QCoreApplication::processEvents();

        w.restart();
        barePdf(note.lines, 20, file);
        bareNote.add(w);
        w.restart();
        ReportOutput::exportPdf(noteRep.Report().prepare(), file);
        notePdf.add(w);
    }

    std::printf("List of %d rows: prepared and written to a PDF file (target < 10 s)\n", rows);
    bench::printHeader();
    bench::printBare("bare: QPdfWriter + drawText of the fields", bareList);
    bench::print("prepare + ReportOutput::exportPdf", listPdf, bareList);
    std::printf("\nThe same list: prepared and previewed until the first page is painted (target < 1 s)\n");
    bench::printHeader();
    bench::printBare("bare: first page's fields into an image", bareScreen);
    bench::print("prepare + preview window, first page", preview, bareScreen);
    std::printf("\nDelivery note of %d lines, ready A4 form: prepared and written to PDF (target < 100 ms)\n",
                note.lines.RecordCount());
    bench::printHeader();
    bench::printBare("bare: QPdfWriter + drawText of the lines", bareNote);
    bench::print("prepare + ReportOutput::exportPdf", notePdf, bareNote);
    return 0;
}
