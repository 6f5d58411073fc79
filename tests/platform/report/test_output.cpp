// The painter and the exports of laid-out pages: what reaches paper, PDF, images, the
// spreadsheet and HTML, read back with the tools a user's machine has.

#include "OutputFixture.h"

#include "platform/report/Preview.h"
#include "platform/report/ReportEngine.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

using namespace fixture;

namespace {

// Grey below 160 counts as ink. For example, pure red gives qGray (255·11 + 0 + 0) / 32 = 87,
// which is ink, and yellow gives (255·11 + 255·16) / 32 = 215, which is paper.
bool isInk(QRgb c)
{
    return qGray(c) < 160;
}

// Renders one page at options.pixelsPerMm pixels per mm, with the image's physical resolution set
// to dpi, so painting that depends on the device's dots per inch can be checked separately from
// the page scale.
QImage render(const TRenderedPage &page, const TPaintOptions &options, int dpi = 96)
{
    // Rounded up so that a part pixel at the right or bottom edge is still inside the image.
    QImage image(qCeil(page.size.width() * options.pixelsPerMm),
                 qCeil(page.size.height() * options.pixelsPerMm), QImage::Format_RGB32);
    // A QImage stores its resolution in dots per metre; 96 dpi becomes qRound(96 / 0.0254) = 3780.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    // Format_RGB32 starts with undefined contents, so the white fill gives every probe and ink
    // scan a known paper colour.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, page, options);
    return image;
}

// The rows of an image area that carry ink, as runs [first, last].
QList<QPair<int, int>> inkBands(const QImage &image, const QRect &area)
{
    // Rows 10 to 12 with ink, row 13 blank and row 14 with ink give [(10, 12), (14, 14)].
    QList<QPair<int, int>> bands;
    bool inBand = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        // The row scan stops at the first ink pixel, because one pixel is enough to mark the row.
        for (int x = area.left(); x <= area.right() && !ink; ++x)
            ink = isInk(image.pixel(x, y));
        // A run opens on the first inked row after a blank one, and each further inked row moves
        // its end down.
        if (ink && !inBand)
            bands << qMakePair(y, y);
        if (ink)
            bands.last().second = y;
        inBand = ink;
    }
    return bands;
}

// Scans the columns from the right and returns the first one holding ink anywhere in the area, or
// -1 when the area is blank.
int rightmostInk(const QImage &image, const QRect &area)
{
    for (int x = area.right(); x >= area.left(); --x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (isInk(image.pixel(x, y)))
                return x;
    return -1;
}

// The advance of a Chinese character of the report's default font, in ems.
double chineseAdvanceEm()
{
    QFont font;
    font.setFamilies(ReportFontFamilies(QString()));
    // A 1000 pixel font keeps rounding in the advance negligible, and dividing by 1000 turns the
    // advance into ems.
    font.setPixelSize(1000);
    // U+56FD is the first character of the text used in wrapsChinese.
    return QFontMetricsF(font).horizontalAdvance(QChar(0x56FD)) / 1000.0;
}

// One worksheet cell as read back. For a shared string, the value is already the text looked up in
// the shared string table, not its index.
struct Cell
{
    QString type; // "s" shared string, "n" number
    QString value;
};

struct Sheet
{
    // Keyed by cell reference such as "C1".
    QHash<QString, Cell> cells;
    // Merge ranges as written in the sheet, such as "C1:D1".
    QStringList merges;
};

// Reads the xlsx file in two passes over two archive members, each printed by unzip -p. The shared
// string table comes first, so that the index in a cell's v element can be turned into text in the
// second pass.
Sheet readSheet(const QString &xlsx)
{
    QStringList strings;
    {
        QXmlStreamReader xml(run(QStringLiteral("unzip"),
                                 {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")}));
        QString current;
        bool inItem = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                strings << current;
                inItem = false;
            }
        }
    }
    Sheet sheet;
    QXmlStreamReader xml(run(QStringLiteral("unzip"),
                             {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")}));
    QString ref;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // The reference and type of the current c element are remembered until its v element
        // arrives.
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.name() == QLatin1String("v")) {
            const QString v = xml.readElementText();
            // QList::value gives an empty string for an index out of range, so a bad index reads
            // as empty text rather than crashing.
            if (type == QLatin1String("s"))
                sheet.cells.insert(ref, {QStringLiteral("s"), strings.value(v.toInt())});
            else
                sheet.cells.insert(ref, {QStringLiteral("n"), v});
        } else if (xml.name() == QLatin1String("mergeCell")) {
            // mergeCell elements carry the range in their ref attribute.
            sheet.merges << xml.attributes().value(QLatin1String("ref")).toString();
        }
    }
    return sheet;
}

enum class Export { Pdf, Png, Xlsx, Html };

// Maps the Export kind to its ReportOutput call, so the unwritable test runs the same checks for
// every format; images are written as PNG.
void exportAs(Export kind, const TRenderedReport &report, const QString &file)
{
    switch (kind) {
    case Export::Pdf:
        ReportOutput::exportPdf(report, file);
        break;
    case Export::Png:
        ReportOutput::exportImages(report, file, "PNG");
        break;
    case Export::Xlsx:
        ReportOutput::exportXlsx(report, file);
        break;
    case Export::Html:
        ReportOutput::exportHtml(report, file);
        break;
    }
}

} // namespace

// The metatype declarations let QTest::addColumn and QFETCH carry these types in test data.
Q_DECLARE_METATYPE(TPrimitive)
Q_DECLARE_METATYPE(TPaintOptions)
Q_DECLARE_METATYPE(Export)

// A region of the page in mm and the share of its pixels that must show the colour (0: at
// least one). A line of a pixel's width falls into a probe two pixels wide: half.
struct Probe
{
    QRectF mm;
    QColor color;
    // The default of 1 requires every pixel of the probe to match.
    double share = 1;
};
Q_DECLARE_METATYPE(QList<Probe>)

class TestOutput : public QObject
{
    Q_OBJECT

private slots:
    // Checks for pdftotext before any test runs, so a missing tool gives one clear message instead
    // of every PDF test failing on empty output.
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "poppler-utils (pdftotext) is needed: scripts/install-deps --test");
    }

    // A wrapped Chinese box breaks between any two characters, loses none and keeps its lines
    // inside the box.
    void wrapsChinese_data()
    {
        // Each row gives the text, the width left for text in character advances, and the number
        // of characters expected on each line.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("widthEm"); // the room for text, in character widths
        QTest::addColumn<QList<int>>("perLine");
        const QString six = QStringLiteral("国图围圆团固");
        // Thirty characters with room for 8.5 advances fit 8 per line and never 9, which gives 8 +
        // 8 + 8 + 6.
        QTest::newRow("five lines of eight") << six.repeated(5) << 8.5 << QList<int> {8, 8, 8, 6};
        // Exactly 16 characters fill two lines and must not leave an empty third line.
        QTest::newRow("exactly full lines") << six.repeated(4).left(16) << 8.5 << QList<int> {8, 8};
        QTest::newRow("one short line") << six.left(3) << 8.5 << QList<int> {3};
        // An explicit newline ends the first line after three characters even though more would
        // fit.
        QTest::newRow("newline breaks") << QStringLiteral("国图围\n圆团") << 8.5 << QList<int> {3, 2};
        // With room for 1.5 advances, each line holds only one character.
        QTest::newRow("narrow box") << six.left(5) << 1.5 << QList<int> {1, 1, 1, 1, 1};
    }
    void wrapsChinese()
    {
        QFETCH(QString, text);
        QFETCH(double, widthEm);
        QFETCH(QList<int>, perLine);
        const double k = 8; // pixels per mm
        // 10 pt is 10 × 25.4 / 72 ≈ 3.53 mm.
        const double em = 10 * 25.4 / 72; // 10 pt in mm
        const double advance = chineseAdvanceEm() * em;
        TRenderedPage page;
        page.size = QSizeF(100, 60);
        // The extra 1 mm matches a 0.5 mm inset on each side, the left one being what textLeft
        // assumes, so the room for text is exactly widthEm advances.
        TPrimitive box = fixture::text(QRectF(10, 5, widthEm * advance + 1.0, 50), text);
        box.wordWrap = true;
        box.alignment = Qt::AlignLeft | Qt::AlignTop;
        page.items << box;
        // The options are 8 pixels per mm, no background, and no offset.
        const QImage image = render(page, {k, false, QPointF()});

        const QRect area(qRound(10 * k), qRound(5 * k), qRound(box.rect.width() * k),
                         qRound(50 * k));
        const auto bands = inkBands(image, area);
        // One ink band per text line, which relies on line spacing leaving at least one blank
        // pixel row between lines.
        QCOMPARE(bands.size(), perLine.size());
        const double textLeft = (10 + 0.5) * k;
        for (int i = 0; i < bands.size(); ++i) {
            const QRect line(area.left(), bands[i].first, area.width(),
                             bands[i].second - bands[i].first + 1);
            // The number of advances from the text's left edge to the last ink. A full line of 8
            // ends a little before 8, because of the glyph's right bearing, so the accepted range
            // is above 7.5 and up to 8.1.
            const double chars = (rightmostInk(image, line) - textLeft) / (advance * k);
            QVERIFY2(chars > perLine[i] - 0.5 && chars <= perLine[i] + 0.1,
                     qPrintable(QStringLiteral("line %1 ends after %2 characters, not %3")
                                        .arg(i + 1)
                                        .arg(chars)
                                        .arg(perLine[i])));
        }
        // Nothing outside the box.
        QCOMPARE(rightmostInk(image, QRect(area.right() + 1, 0, image.width() - area.right() - 1,
                                           image.height())),
                 -1);
    }

    // 10 pt is 10 pt on paper at any scale and on any device resolution.
    void fontSizeOnPaper_data()
    {
        // Each row sets a font size, a page scale and a device resolution; the expected size
        // depends only on the first two.
        QTest::addColumn<double>("points");
        QTest::addColumn<double>("pixelsPerMm");
        QTest::addColumn<int>("dpi");
        QTest::newRow("10pt screen") << 10.0 << 4.0 << 96;
        QTest::newRow("10pt zoomed") << 10.0 << 8.0 << 96;
        QTest::newRow("10pt 300 dpi device") << 10.0 << 8.0 << 300;
        QTest::newRow("20pt 600 dpi device") << 20.0 << 4.0 << 600;
    }
    void fontSizeOnPaper()
    {
        QFETCH(double, points);
        QFETCH(double, pixelsPerMm);
        QFETCH(int, dpi);
        TRenderedPage page;
        page.size = QSizeF(40, 40);
        page.items << fixture::text(QRectF(5, 5, 30, 30), QStringLiteral("国"), points);
        // The dpi only changes the image's stated resolution. A font sized from device dots per
        // inch instead of page millimetres would change height between rows that share a scale.
        const QImage image = render(page, {pixelsPerMm, false, QPointF()}, dpi);
        const auto bands = inkBands(image, image.rect());
        QCOMPARE(bands.size(), 1);
        // The ink height of the one character, top row to bottom row inclusive.
        const double inkHeight = bands[0].second - bands[0].first + 1;
        // For example, 10 pt at 4 pixels per mm gives 3.53 × 4 ≈ 14.1 px; the glyph must cover
        // more than 70% and less than 102% of that height.
        const double emPixels = points * 25.4 / 72 * pixelsPerMm;
        QVERIFY2(inkHeight > 0.7 * emPixels && inkHeight < 1.02 * emPixels,
                 qPrintable(QStringLiteral("ink %1 px for an em of %2 px").arg(inkHeight).arg(emPixels)));
    }

    void primitives_data()
    {
        QTest::addColumn<TPrimitive>("item");
        QTest::addColumn<TPaintOptions>("options");
        QTest::addColumn<QByteArray>("background");
        QTest::addColumn<QList<Probe>>("probes");
        // 4 pixels per mm, no background, no offset.
        const TPaintOptions plain {4, false, QPointF()};
        const QColor white = Qt::white, black = Qt::black, red = Qt::red;

        TPrimitive left = fixture::text(QRectF(10, 10, 30, 10), QString());
        // frameSides 1 draws only the left side. Its probe, 9.9 to 10.1 mm, is 39.6 to 40.4 px,
        // which toAlignedRect widens to the two pixels 39 and 40, so half of them must be black.
        left.frameSides = 1;
        left.lineWidth = 0.5;
        QTest::newRow("frame left side only")
                << left << plain << QByteArray()
                << QList<Probe> {{QRectF(9.9, 12, 0.2, 6), black, 0.5}, {QRectF(12, 9.5, 26, 1), white},
                                 {QRectF(39, 12, 2, 6), white}};

        TPrimitive boxed = fixture::text(QRectF(10, 10, 30, 10), QString());
        // 15 sets all four side bits, where 1 alone gave only the left side.
        boxed.frameSides = 15;
        boxed.fill = QColor(Qt::yellow);
        QTest::newRow("fill inside all four sides")
                << boxed << plain << QByteArray()
                << QList<Probe> {{QRectF(12, 12, 26, 6), QColor(Qt::yellow)},
                                 {QRectF(9.9, 12, 0.2, 6), black, 0.5}, {QRectF(39.9, 12, 0.2, 6), black, 0.5},
                                 {QRectF(12, 9.9, 26, 0.2), black, 0.5}, {QRectF(12, 19.9, 26, 0.2), black, 0.5}};

        TPrimitive error = fixture::text(QRectF(10, 10, 40, 10), QStringLiteral("#错误#"), 16);
        // A share of 0 means at least one red pixel anywhere in the box, since the glyph shapes
        // cover only part of it.
        error.isError = true;
        QTest::newRow("error text in red")
                << error << plain << QByteArray()
                << QList<Probe> {{QRectF(10, 10, 40, 10), red, 0}};

        // Eight 16 pt characters are far wider than 10 mm, so everything to the right of 20.1 mm
        // must stay white.
        TPrimitive clipped = fixture::text(QRectF(10, 10, 10, 10), QStringLiteral("国国国国国国国国"), 16);
        QTest::newRow("long text clipped to its box")
                << clipped << plain << QByteArray()
                << QList<Probe> {{QRectF(20.1, 5, 60, 20), white}, {QRectF(10, 10, 10, 10), black, 0}};

        // A horizontal line from (10, 50) to (60, 50), given as a rectangle of zero height.
        TPrimitive line = shape(TPrimitive::Line, QRectF(QPointF(10, 50), QPointF(60, 50)));
        line.lineWidth = 0.5;
        QTest::newRow("line")
                << line << plain << QByteArray()
                << QList<Probe> {{QRectF(11, 49.8, 48, 0.4), black, 0.5}, {QRectF(11, 51, 48, 2), white}};

        // A Rect shape draws its outline itself, with no frameSides set.
        TPrimitive rect = shape(TPrimitive::Rect, QRectF(10, 10, 20, 20));
        QTest::newRow("rectangle outline without chosen sides")
                << rect << plain << QByteArray()
                << QList<Probe> {{QRectF(9.9, 12, 0.2, 16), black, 0.5}, {QRectF(29.9, 12, 0.2, 16), black, 0.5},
                                 {QRectF(12, 12, 16, 16), white}};

        TPrimitive image = shape(TPrimitive::Image, QRectF(10, 10, 40, 40));
        // A 100 by 50 image in a 40 by 40 mm box keeps its 2:1 ratio as 40 by 20 mm, centred from
        // y 20 to 40, so 21 to 39 is red and the bands above and below are white.
        image.image = png(QSize(100, 50), Qt::red);
        QTest::newRow("image keeps its aspect")
                << image << plain << QByteArray()
                << QList<Probe> {{QRectF(12, 21, 36, 18), red}, {QRectF(12, 11, 36, 8), white},
                                 {QRectF(12, 41, 36, 8), white}};
        // Without keepAspect, the same image fills the whole 40 by 40 mm box.
        image.keepAspect = false;
        QTest::newRow("image stretched")
                << image << plain << QByteArray()
                << QList<Probe> {{QRectF(11, 11, 38, 38), red}};

        TPrimitive block = shape(TPrimitive::Rect, QRectF(10, 10, 5, 5));
        block.fill = QColor(Qt::black);
        // The offset (20, -5) mm moves the block from (10, 10) to (30, 5); the probe at (31, 6)
        // falls inside it, and the old place stays white.
        QTest::newRow("calibration offset shifts the page")
                << block << TPaintOptions {4, false, QPointF(20, -5)} << QByteArray()
                << QList<Probe> {{QRectF(31, 6, 3, 3), black}, {QRectF(11, 11, 3, 3), white}};

        // The probe at 40 to 50 mm lies away from the block, where only the background can paint.
        const QByteArray form = png(QSize(20, 20), Qt::blue);
        QTest::newRow("background hidden")
                << block << plain << form << QList<Probe> {{QRectF(40, 40, 10, 10), white}};
        QTest::newRow("background shown on screen")
                << block << TPaintOptions {4, true, QPointF()} << form
                << QList<Probe> {{QRectF(40, 40, 10, 10), QColor(Qt::blue)}};
    }
    // Paints one item on an 80 by 80 mm page and counts, for each probe, the pixels close enough
    // to the probe's colour.
    void primitives()
    {
        QFETCH(TPrimitive, item);
        QFETCH(TPaintOptions, options);
        QFETCH(QByteArray, background);
        QFETCH(QList<Probe>, probes);
        TRenderedPage page;
        page.size = QSizeF(80, 80);
        page.background = background;
        page.items << item;
        const QImage image = render(page, options);
        const double k = options.pixelsPerMm;
        for (const Probe &probe : probes) {
            // The probe's mm rectangle is scaled to pixels, widened outward to whole pixels and
            // cut to the image, so a probe partly off the page only counts the pixels on it.
            const QRect area = QRectF(probe.mm.x() * k, probe.mm.y() * k, probe.mm.width() * k,
                                      probe.mm.height() * k)
                                       .toAlignedRect()
                                       .intersected(image.rect());
            int matching = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // The sum of the channel differences must be under 150 for a pixel to match.
                    // Grey (40, 40, 40) differs from black by 120 and matches, while (60, 60, 60)
                    // differs by 180 and does not; this lets antialiased edges pass.
                    const int distance = std::abs(c.red() - probe.color.red())
                            + std::abs(c.green() - probe.color.green())
                            + std::abs(c.blue() - probe.color.blue());
                    matching += distance < 150;
                }
            const int all = area.width() * area.height();
            QVERIFY2(all > 0, "probe outside the page");
            // A share of 0 still needs one matching pixel; otherwise share × all pixels must
            // match.
            QVERIFY2(matching >= std::max(1.0, probe.share * all),
                     qPrintable(QStringLiteral("%1 of %2 pixels of %3 at (%4,%5 %6x%7) mm")
                                        .arg(matching)
                                        .arg(all)
                                        .arg(probe.color.name())
                                        .arg(probe.mm.x())
                                        .arg(probe.mm.y())
                                        .arg(probe.mm.width())
                                        .arg(probe.mm.height())));
        }
    }

    // Each page at its own exact paper size, its Chinese text extractable on its own page.
    void pdfPages_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::newRow("two A4 pages") << QList<QSizeF> {{210, 297}, {210, 297}};
        QTest::newRow("continuous form 241 x 140") << QList<QSizeF> {{241, 140}, {241, 140}};
        QTest::newRow("form 241 x 93 after A4") << QList<QSizeF> {{210, 297}, {241, 93}};
    }
    void pdfPages()
    {
        QFETCH(QList<QSizeF>, sizes);
        QTemporaryDir dir;
        // A Chinese file name checks that the export handles a non-ASCII path.
        const QString file = dir.filePath(QStringLiteral("发货单.pdf"));
        TRenderedReport report = pages(sizes);
        // A background on the first page must not reach the PDF, which the image count of zero
        // confirms.
        report.pages[0].background = png(QSize(30, 30), Qt::gray); // never printed
        ReportOutput::exportPdf(report, file);

        const QList<QSizeF> got = pdfPageSizes(file);
        QCOMPARE(got.size(), sizes.size());
        for (int i = 0; i < sizes.size(); ++i) {
            // Each page's size in points must be within 0.5 pt of its size in mm converted to
            // points.
            QVERIFY2(std::abs(got[i].width() - sizes[i].width() * kPointsPerMm) < 0.5
                             && std::abs(got[i].height() - sizes[i].height() * kPointsPerMm) < 0.5,
                     qPrintable(QStringLiteral("page %1 is %2 x %3 pt").arg(i + 1).arg(got[i].width()).arg(got[i].height())));
            // pdftotext must find each page's own text, page number included, on that page and no
            // other.
            QCOMPARE(pdfText(file, i + 1).trimmed(), QStringLiteral("澄川销售发货单第%1页").arg(i + 1));
        }
        QCOMPARE(pdfImageCount(file), 0);
    }

    // Text stands where the page puts it, at its size in points.
    void pdfTextPlacement_data()
    {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("points");
        QTest::newRow("10 pt") << QRectF(50, 100, 60, 10) << 10.0;
        QTest::newRow("20 pt near the corner") << QRectF(5, 8, 100, 12) << 20.0;
    }
    void pdfTextPlacement()
    {
        QFETCH(QRectF, box);
        QFETCH(double, points);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.pdf"));
        TRenderedReport report;
        report.pages << TRenderedPage {};
        report.pages[0].items << fixture::text(box, QStringLiteral("客户名称"), points);
        ReportOutput::exportPdf(report, file);
        const QRectF word = pdfWordBox(file, 1, QStringLiteral("客户名称"));
        QVERIFY(!word.isNull());
        // The word starts at the box's left edge plus the 0.5 mm text inset, within 1.5 pt.
        QVERIFY2(std::abs(word.left() - (box.left() + 0.5) * kPointsPerMm) < 1.5,
                 qPrintable(QString::number(word.left())));
        // The word's vertical centre lies within 0.3 em of the box's centre, which is 3 pt for 10
        // pt text.
        QVERIFY2(std::abs(word.center().y() - box.center().y() * kPointsPerMm) < 0.3 * points,
                 qPrintable(QString::number(word.center().y())));
        // The word box reported for the text is between 0.9 and 1.6 times the point size, which
        // rules out scaling by the device resolution.
        QVERIFY2(word.height() > 0.9 * points && word.height() < 1.6 * points,
                 qPrintable(QString::number(word.height())));
    }

    // Printing: the page range, copies, exact paper and the printer's calibration, whose
    // top-of-form correction adds up form after form of a continuous job; the background
    // never reaches the printer.
    void printing_data()
    {
        // from and to set to 0 mean the whole report; copies is the printer's copy count; printed
        // lists, in order, the page number that must appear on each printed sheet.
        QTest::addColumn<bool>("continuous");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("all pages") << false << 0 << 0 << 1
                                   << QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        QTest::newRow("pages 2 to 3") << false << 2 << 3 << 1
                                      << QStringList {QStringLiteral("2"), QStringLiteral("3")};
        QTest::newRow("continuous, all pages") << true << 0 << 0 << 1
                                               << QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        // Two copies of page 2 in a continuous job are two forms, so the second is shifted a
        // further 3 mm.
        QTest::newRow("continuous, page 2 twice") << true << 2 << 2 << 2
                                                  << QStringList {QStringLiteral("2"), QStringLiteral("2")};
    }
    void printing()
    {
        QFETCH(bool, continuous);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, copies);
        QFETCH(QStringList, printed);
        QTemporaryDir dir;
        // Three 241 by 140 mm pages, each with a background that must never be printed.
        TRenderedReport report = pages({{241, 140}, {241, 140}, {241, 140}});
        report.continuous = continuous;
        for (TRenderedPage &page : report.pages)
            page.background = png(QSize(30, 30), Qt::gray);
        const QString reference = dir.filePath(QStringLiteral("reference.pdf"));
        // The PDF export applies no calibration, so it gives the unshifted position used as the
        // baseline below.
        ReportOutput::exportPdf(report, reference);

        QStringList asked;
        // The source records every printer name it is asked for and always answers with an offset
        // of (5, 8) mm and a per-form correction of 3 mm.
        ReportOutput::setCalibrationSource([&asked](const QString &name) {
            asked << name;
            return TPrinterCalibration {QPointF(5, 8), 3};
        });
        // The guard restores the default source even when a QVERIFY below returns early, so other
        // tests are not left with this calibration.
        auto reset = qScopeGuard([] { ReportOutput::setCalibrationSource({}); });
        const QString file = dir.filePath(QStringLiteral("printed.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        // Only a nonzero from sets a page range; otherwise the printer prints every page.
        if (from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, to);
        }
        printer.setCopyCount(copies);
        ReportOutput::printReport(report, printer);

        // The calibration is looked up exactly once per job, for this printer's name.
        QCOMPARE(asked, QStringList {printer.printerName()});
        const QList<QSizeF> sizes = pdfPageSizes(file);
        QCOMPARE(sizes.size(), printed.size());
        // The word on the reference's first page serves as the baseline for every printed sheet,
        // so each page's text must sit at the same place.
        const QRectF original = pdfWordBox(reference, 1, QStringLiteral("澄川销售发货单第1页"));
        for (int i = 0; i < printed.size(); ++i) {
            // Non-continuous sheets all move down 8 mm. In a continuous job, the i-th printed
            // sheet gains 3 mm per earlier sheet; for example, the third sheet moves 8 + 2 × 3 =
            // 14 mm, counted by sheet and not by page number.
            const double dy = (8 + (continuous ? 3 * i : 0)) * kPointsPerMm;
            QVERIFY(std::abs(sizes[i].width() - 241 * kPointsPerMm) < 0.5);
            QVERIFY(std::abs(sizes[i].height() - 140 * kPointsPerMm) < 0.5);
            const QString word = QStringLiteral("澄川销售发货单第%1页").arg(printed[i]);
            const QRectF at = pdfWordBox(file, i + 1, word);
            QVERIFY2(!at.isNull(), qPrintable(word));
            // Every sheet also moves 5 mm to the right.
            QVERIFY2(std::abs(at.left() - original.left() - 5 * kPointsPerMm) < 0.5
                             && std::abs(at.top() - original.top() - dy) < 0.5,
                     qPrintable(QStringLiteral("page %1 at %2,%3; unshifted %4,%5")
                                        .arg(i + 1)
                                        .arg(at.left())
                                        .arg(at.top())
                                        .arg(original.left())
                                        .arg(original.top())));
        }
        // The backgrounds on every page must not reach the printer.
        QCOMPARE(pdfImageCount(file), 0);
    }

    void images_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QStringList>("files");
        // A page number suffix _N goes before the extension; a name without a suffix gets the
        // format's usual one, and only the last dot of a dotted base name starts the suffix.
        QTest::newRow("png") << QByteArray("PNG") << QStringLiteral("单据.png") << 150
                             << QStringList {QStringLiteral("单据_1.png"), QStringLiteral("单据_2.png")};
        QTest::newRow("jpeg without suffix") << QByteArray("JPEG") << QStringLiteral("单据") << 100
                                             << QStringList {QStringLiteral("单据_1.jpg"), QStringLiteral("单据_2.jpg")};
        QTest::newRow("dotted base name") << QByteArray("PNG") << QStringLiteral("2024.05.png") << 72
                                          << QStringList {QStringLiteral("2024.05_1.png"), QStringLiteral("2024.05_2.png")};
    }
    void images()
    {
        QFETCH(QByteArray, format);
        QFETCH(QString, name);
        QFETCH(int, dpi);
        QFETCH(QStringList, files);
        QTemporaryDir dir;
        const QList<QSizeF> sizes {{210, 297}, {241, 140}};
        TRenderedReport report = pages(sizes);
        report.pages[0].background = png(QSize(10, 10), Qt::black);
        const QStringList written =
                ReportOutput::exportImages(report, dir.filePath(name), format.constData(), dpi);
        QStringList expected;
        for (const QString &f : files)
            expected << dir.filePath(f);
        QCOMPARE(written, expected);
        // Only the page files are left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), files.size());
        for (int i = 0; i < files.size(); ++i) {
            QImageReader reader(written[i]);
            // QImageReader::format reports the detected format in lower case, so "jpeg" matches
            // even though the files end in ".jpg".
            QCOMPARE(reader.format(), format.toLower());
            const QImage image = reader.read();
            // Pixel size is mm × dpi / 25.4 rounded; for example, 210 mm at 150 dpi gives
            // qRound(1240.16) = 1240.
            QCOMPARE(image.size(), QSize(qRound(sizes[i].width() * dpi / 25.4),
                                         qRound(sizes[i].height() * dpi / 25.4)));
            // The black background on the first page must not be drawn; the corner pixel stays
            // light.
            QCOMPARE(qGray(image.pixel(2, 2)) > 200, true); // no background
            // Rows from 20 to 30 mm must hold ink, where the report's per-page text is drawn.
            QVERIFY(!inkBands(image, QRect(0, qRound(20 * dpi / 25.4), image.width(),
                                          qRound(10 * dpi / 25.4)))
                             .isEmpty());
        }
    }

    // Each text in the cell of its row and column; wide texts merge the cells they cover;
    // numbers as numbers, codes as text.
    void xlsxCells_data()
    {
        // Each row names one cell and the type and value it must hold; every row rebuilds the same
        // workbook.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::newRow("title") << QStringLiteral("C1") << QStringLiteral("s") << QStringLiteral("销售发货单");
        QTest::newRow("heading 1") << QStringLiteral("A2") << QStringLiteral("s") << QStringLiteral("编号");
        QTest::newRow("heading 2") << QStringLiteral("B2") << QStringLiteral("s") << QStringLiteral("品名");
        QTest::newRow("heading 4") << QStringLiteral("D2") << QStringLiteral("s") << QStringLiteral("金额");
        // A leading zero makes the code text, so it keeps "007" instead of becoming 7.
        QTest::newRow("code keeps its zeros") << QStringLiteral("A3") << QStringLiteral("s") << QStringLiteral("007");
        QTest::newRow("name") << QStringLiteral("B3") << QStringLiteral("s") << QStringLiteral("不锈钢螺栓 M8×40");
        // "1,234.50" with grouping is stored as the number 1234.5.
        QTest::newRow("grouped amount") << QStringLiteral("D3") << QStringLiteral("n") << QStringLiteral("1234.5");
        // A box at (70.3, 38.2) mm is expected in column C and row 3, next to its neighbours
        // rather than in a column or row of its own.
        QTest::newRow("nudged half a mm") << QStringLiteral("C3") << QStringLiteral("n") << QStringLiteral("12");
        // The second page's rows continue below the first page's, so its first row is row 4.
        QTest::newRow("second page below") << QStringLiteral("A4") << QStringLiteral("s") << QStringLiteral("合计");
        QTest::newRow("negative") << QStringLiteral("D4") << QStringLiteral("n") << QStringLiteral("-20.75");
        // An 11-digit phone number stays text rather than a number.
        QTest::newRow("phone stays text") << QStringLiteral("B4") << QStringLiteral("s") << QStringLiteral("13812345678");
    }
    void xlsxCells()
    {
        QFETCH(QString, cell);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QTemporaryDir dir;
        TRenderedReport report;
        TRenderedPage first;
        // Left edges at 10, 40, 70 and 80 mm are expected as columns A to D, and tops at 10, 30
        // and 38 mm as rows 1 to 3. The title starts at 70 mm and is 70 mm wide, so it covers
        // column D too and is merged as C1:D1.
        first.items << fixture::text(QRectF(70, 10, 70, 8), QStringLiteral("销售发货单"))
                    << fixture::text(QRectF(10, 30, 30, 8), QStringLiteral("编号"))
                    << fixture::text(QRectF(40, 30, 30, 8), QStringLiteral("品名"))
                    << fixture::text(QRectF(80, 30, 30, 8), QStringLiteral("金额"))
                    << fixture::text(QRectF(10, 38, 30, 8), QStringLiteral("007"))
                    << fixture::text(QRectF(40, 38, 30, 8), QStringLiteral("不锈钢螺栓 M8×40"))
                    << fixture::text(QRectF(70.3, 38.2, 10, 8), QStringLiteral("12"))
                    << fixture::text(QRectF(80, 38, 30, 8), QStringLiteral("1,234.50"));
        first.items << shape(TPrimitive::Line, QRectF(5, 5, 100, 0)); // not a cell
        TRenderedPage second;
        second.items << fixture::text(QRectF(10, 20, 30, 8), QStringLiteral("合计"))
                     << fixture::text(QRectF(40, 20, 30, 8), QStringLiteral("13812345678"))
                     << fixture::text(QRectF(80, 20, 30, 8), QStringLiteral("-20.75"));
        report.pages << first << second;
        const QString file = dir.filePath(QStringLiteral("发货单.xlsx"));
        ReportOutput::exportXlsx(report, file);

        const Sheet sheet = readSheet(file);
        QVERIFY2(sheet.cells.contains(cell), qPrintable(QStringList(sheet.cells.keys()).join(u' ')));
        QCOMPARE(sheet.cells[cell].type, type);
        QCOMPARE(sheet.cells[cell].value, value);
        // Eight texts on the first page and three on the second make 11 cells; the line adds none.
        QCOMPARE(sheet.cells.size(), 11);
        QCOMPARE(sheet.merges, QStringList {QStringLiteral("C1:D1")});
        // Only the workbook itself is left in the folder, with no other files.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("发货单.xlsx")});
    }

    void htmlEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("markup") << QStringLiteral("<b>粗</b>") << QStringLiteral("&lt;b&gt;粗&lt;/b&gt;");
        QTest::newRow("ampersand and quotes")
                << QStringLiteral("A&B \"甲\" '乙'")
                << QStringLiteral("A&amp;B &quot;甲&quot; &#39;乙&#39;");
        QTest::newRow("script") << QStringLiteral("</div><script>x()</script>")
                                << QStringLiteral("&lt;/div&gt;&lt;script&gt;x()&lt;/script&gt;");
    }
    void htmlEscapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QTemporaryDir dir;
        TRenderedReport report = pages({{210, 297}, {241, 140}});
        report.pages[1].items << fixture::text(QRectF(10, 50, 80, 10), text);
        report.pages[1].items << shape(TPrimitive::Line, QRectF(QPointF(10, 60), QPointF(90, 60)));
        // Angle brackets in the file name must be escaped where the name appears as the page
        // title.
        const QString file = dir.filePath(QStringLiteral("单据<1>.html"));
        ReportOutput::exportHtml(report, file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        QVERIFY(html.contains(QStringLiteral("<title>单据&lt;1&gt;</title>")));
        QVERIFY2(html.contains(written), qPrintable(html));
        // The raw text must not appear unescaped anywhere.
        QVERIFY(!html.contains(text));
        // One page element for each of the two pages.
        QCOMPARE(html.count(QStringLiteral("<div class=\"p\"")), 2);
        // Page sizes are written in mm with two decimals.
        QVERIFY(html.contains(QStringLiteral("width:241.00mm;height:140.00mm")));
        QVERIFY(html.contains(QStringLiteral("澄川销售发货单第2页")));
        // The single line primitive on the second page gives exactly one line element.
        QCOMPARE(html.count(QStringLiteral("<line ")), 1);
    }

    // A file that cannot be written: a Chinese message naming it, and nothing left behind.
    void unwritable_data()
    {
        QTest::addColumn<Export>("kind");
        QTest::addColumn<QString>("where"); // below the temporary folder
        QTest::addColumn<QString>("named"); // the file the message names
        // For images, the name the message reports gets the _1 suffix of the first page.
        const struct
        {
            const char *name;
            Export kind;
            const char *suffix;
        } kinds[] = {{"pdf", Export::Pdf, "pdf"}, {"png", Export::Png, "png"},
                     {"xlsx", Export::Xlsx, "xlsx"}, {"html", Export::Html, "html"}};
        for (const auto &k : kinds) {
            const QString s = QLatin1String(k.suffix);
            const QString first = k.kind == Export::Png ? QStringLiteral("_1.") : QStringLiteral(".");
            QTest::addRow("%s in a missing folder", k.name)
                    << k.kind << QStringLiteral("缺少的文件夹/报表.") + s
                    << QStringLiteral("缺少的文件夹/报表") + first + s;
            QTest::addRow("%s below a file", k.name)
                    << k.kind << QStringLiteral("普通文件/报表.") + s
                    << QStringLiteral("普通文件/报表") + first + s;
            // A folder named after the image file is not in the way, because the image writer adds
            // _1 to the name, so that case is left out for PNG.
            if (k.kind != Export::Png)
                QTest::addRow("%s onto a folder", k.name)
                        << k.kind << QStringLiteral("文件夹.") + s << QStringLiteral("文件夹.") + s;
        }
    }
    void unwritable()
    {
        QFETCH(Export, kind);
        QFETCH(QString, where);
        QFETCH(QString, named);
        QTemporaryDir dir;
        // A plain file, so that a path below it cannot be created.
        QFile plain(dir.filePath(QStringLiteral("普通文件")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("x");
        plain.close();
        // A folder with the same name the onto-a-folder rows write to, which stays empty.
        const QString folder = dir.filePath(QStringLiteral("文件夹.") + QFileInfo(where).suffix());
        QVERIFY(QDir().mkpath(folder));
        // The folder listing before the export, compared afterwards to show that nothing was
        // created.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        const QString file = dir.filePath(where);
        QString message;
        try {
            // If nothing is thrown, the message stays empty and the check below fails.
            exportAs(kind, pages({{210, 297}, {210, 297}}), file);
        } catch (const EReportError &e) {
            message = e.message();
        }
        // The message must name the file it could not write, in the platform's native separators.
        QVERIFY2(message.contains(QStringLiteral("无法写入文件"))
                         && message.contains(QDir::toNativeSeparators(dir.filePath(named))),
                 qPrintable(message));
        // The failed export must leave no file or folder behind in the temporary folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // The folder in the way must not be replaced or filled.
        QVERIFY(QDir(folder).isEmpty());
        QVERIFY(QFileInfo(folder).isDir());
    }

    // A failed export leaves a file of the same name as it was.
    void failureKeepsOlderFile()
    {
        // Writes a valid workbook first, then makes a second export to the same name fail, and
        // checks that the first file is left as it was.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("报表.xlsx"));
        ReportOutput::exportXlsx(pages({{210, 297}}), file);
        auto contents = [&file] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray older = contents();
        QVERIFY(!older.isEmpty());
        TRenderedReport broken = pages({{210, 297}});
        // 40000 characters exceed the xlsx limit of 32767 characters per cell, so the second
        // export must throw.
        broken.pages[0].items[0].text = QString(40000, QChar(0x56FD)); // beyond a cell's limit
        QVERIFY_THROWS_EXCEPTION(EReportError, ReportOutput::exportXlsx(broken, file));
        // The earlier file is unchanged byte for byte.
        QCOMPARE(contents(), older);
        // No temporary or partial file is left next to it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("报表.xlsx")});
    }
};

// QTEST_MAIN supplies main(), which runs every private slot of TestOutput as a test.
QTEST_MAIN(TestOutput)
#include "test_output.moc"
