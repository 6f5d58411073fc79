#pragma once

// Pages built by hand for the painter, the exports and the preview, and small readers of what
// they write (poppler-utils for PDF, unzip for the spreadsheet).

#include "platform/report/RenderedPage.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace fixture {

inline TPrimitive text(const QRectF &mm, const QString &value, double size = 10)
{
    TPrimitive p;
    p.kind = TPrimitive::Text;
    p.rect = mm;
    p.text = value;
    p.fontSize = size;
    return p;
}

inline TPrimitive shape(TPrimitive::Kind kind, const QRectF &mm)
{
    TPrimitive p;
    p.kind = kind;
    p.rect = mm;
    return p;
}

inline QByteArray png(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One page per size, each with a line of Chinese text naming its page.
inline TRenderedReport pages(const QList<QSizeF> &sizes)
{
    TRenderedReport report;
    for (int i = 0; i < sizes.size(); ++i) {
        TRenderedPage page;
        page.size = sizes[i];
        page.items << text(QRectF(20, 20, 120, 10), QStringLiteral("澄川销售发货单第%1页").arg(i + 1));
        report.pages << page;
    }
    return report;
}

// Runs a tool of poppler-utils or unzip and returns its standard output; empty when it failed.
inline QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) {
        // A tool the tests read exports back with is missing: say which, so the failure is not
        // taken for a fault of the export.
        qWarning("%s could not be started; scripts/install-deps --test installs it",
                 qPrintable(program));
        return {};
    }
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

inline QString pdfText(const QString &file, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << file << QStringLiteral("-");
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), args));
}

// The page sizes in points, in page order.
inline QList<QSizeF> pdfPageSizes(const QString &file)
{
    const QString info = QString::fromUtf8(run(
            QStringLiteral("pdfinfo"),
            {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9999"),
             file}));
    static const QRegularExpression size(
            QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    QList<QSizeF> sizes;
    for (auto it = size.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

// Where a word of a page stands: pdftotext's bounding boxes, in points from the top left.
inline QRectF pdfWordBox(const QString &file, int page, const QString &word)
{
    const QString html = QString::fromUtf8(run(
            QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), file, QStringLiteral("-")}));
    static const QRegularExpression box(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"
            "([^<]*)</word>"));
    for (auto it = box.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(5) == word)
            return QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return {};
}

inline int pdfImageCount(const QString &file)
{
    const QString list =
            QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}));
    // Two header lines, then one line per image.
    return std::max(0, int(list.split(u'\n', Qt::SkipEmptyParts).size()) - 2);
}

constexpr double kPointsPerMm = 72 / 25.4;

} // namespace fixture
