#include "platform/report/RenderedPage.h"

#include "platform/report/Layout.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>

namespace {

// Room between a text and the frame lines on its left and right: the room the layout measured
// the text for.
constexpr double kTextPaddingMm = ReportText::PaddingMm;

QRectF scaled(const QRectF &mm, double k)
{
    return {mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k};
}

// The fonts of one page, built once per distinct look. A text's size is given in points on
// paper; Qt sizes a font by the device's resolution, so the size handed to Qt is chosen to
// give pt/72 inch at the scale the page is drawn with (the preview's zoom, the printer's dpi).
class FontCache
{
public:
    FontCache(const QPaintDevice *device, double pixelsPerMm)
        : m_pointFactor(25.4 * pixelsPerMm / (device && device->logicalDpiY() > 0
                                                      ? device->logicalDpiY()
                                                      : 96))
    { }

    const QFont &font(const TPrimitive &p)
    {
        const QString key = p.fontFamily + QLatin1Char('\x1f') + QString::number(p.fontSize)
                + QLatin1Char(p.bold ? 'b' : '-') + QLatin1Char(p.italic ? 'i' : '-')
                + QLatin1Char(p.underline ? 'u' : '-');
        auto it = m_fonts.find(key);
        if (it == m_fonts.end()) {
            QFont f;
            f.setFamilies(ReportFontFamilies(p.fontFamily));
            f.setPointSizeF(std::max(0.01, p.fontSize * m_pointFactor));
            f.setBold(p.bold);
            f.setItalic(p.italic);
            f.setUnderline(p.underline);
            // The same line breaks on screen at any zoom as on paper: advances are not
            // rounded to the pixels of the device.
            f.setHintingPreference(QFont::PreferNoHinting);
            it = m_fonts.insert(key, f);
        }
        return *it;
    }

private:
    double m_pointFactor;
    QHash<QString, QFont> m_fonts;
};

// A line never thinner than a pixel of the device: a 0.2 mm frame at a small zoom still shows.
QPen linePen(const QColor &color, double width, Qt::PenCapStyle cap)
{
    QPen pen(color, std::max(width, 1.0));
    pen.setCapStyle(cap);
    return pen;
}

// Upright lines are drawn on whole pixels: blurred into two grey pixels, the ruling of a form
// looks faint on screen. Printers and PDF are not affected, having no pixels to speak of.
class SharpLines
{
public:
    explicit SharpLines(QPainter &painter)
        : m_painter(painter)
        , m_was(painter.testRenderHint(QPainter::Antialiasing))
    {
        m_painter.setRenderHint(QPainter::Antialiasing, false);
    }
    ~SharpLines() { m_painter.setRenderHint(QPainter::Antialiasing, m_was); }

private:
    QPainter &m_painter;
    bool m_was;
};

void drawSides(QPainter &painter, const QRectF &r, int sides, const QColor &color, double width)
{
    if (!sides)
        return;
    const SharpLines sharp(painter);
    painter.setPen(linePen(color, width, Qt::SquareCap)); // corners meet without a notch
    painter.setBrush(Qt::NoBrush);
    if (sides & 1)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (sides & 2)
        painter.drawLine(r.topLeft(), r.topRight());
    if (sides & 4)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (sides & 8)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawText(QPainter &painter, const TPrimitive &p, const QRectF &box, const QFont &font,
              double k)
{
    QString text = p.text;
    if (text.isEmpty())
        return;
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);

    const Qt::Alignment alignment = Qt::Alignment(p.alignment);
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    // Latin words stay whole where they can; Chinese breaks between any two characters.
    option.setWrapMode(p.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);

    const QRectF inner = box.adjusted(kTextPaddingMm * k, 0, -kTextPaddingMm * k, 0);
    QTextLayout layout(text, font, painter.device());
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(inner.width(), 0.0));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();

    double y = inner.top();
    if (alignment & Qt::AlignBottom)
        y = inner.bottom() - height;
    else if (alignment & Qt::AlignVCenter)
        y = inner.top() + (inner.height() - height) / 2;

    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setPen(p.isError ? QColor(Qt::red) : p.color);
    layout.draw(&painter, QPointF(inner.left(), y));
    painter.restore();
}

void drawImage(QPainter &painter, const TPrimitive &p, const QRectF &box)
{
    QImage image;
    if (p.image.isEmpty() || !image.loadFromData(p.image) || box.isEmpty())
        return;
    QRectF target = box;
    if (p.keepAspect) {
        const QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        target = QRectF(QPointF(), fitted);
        target.moveCenter(box.center());
    }
    painter.drawImage(target, image);
}

} // namespace

QStringList ReportFontFamilies(const QString &family)
{
    static const QStringList chinese {QStringLiteral("WenQuanYi Micro Hei"),
                                      QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Source Han Sans SC")};
    if (family.isEmpty() || chinese.contains(family, Qt::CaseInsensitive))
        return chinese;
    return QStringList {family} + chinese;
}

void PaintPage(QPainter &painter, const TRenderedPage &page, const TPaintOptions &options)
{
    const double k = options.pixelsPerMm;
    if (k <= 0)
        return;
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);

    if (options.showBackground && !page.background.isEmpty()) {
        QImage background;
        if (background.loadFromData(page.background))
            painter.drawImage(QRectF(0, 0, page.size.width() * k, page.size.height() * k),
                              background);
    }
    painter.translate(options.offsetMm * k);

    FontCache fonts(painter.device(), k);
    for (const TPrimitive &p : page.items) {
        const QRectF box = scaled(p.rect, k);
        switch (p.kind) {
        case TPrimitive::Text:
            if (p.fill.isValid())
                painter.fillRect(box, p.fill);
            drawText(painter, p, box, fonts.font(p), k);
            drawSides(painter, box, p.frameSides, p.frameColor, p.lineWidth * k);
            break;
        case TPrimitive::Line: {
            painter.setPen(linePen(p.color, p.lineWidth * k, Qt::FlatCap));
            if (box.width() == 0 || box.height() == 0) {
                const SharpLines sharp(painter);
                painter.drawLine(box.topLeft(), box.bottomRight());
            } else {
                painter.drawLine(box.topLeft(), box.bottomRight());
            }
            break;
        }
        case TPrimitive::Rect:
            if (p.fill.isValid())
                painter.fillRect(box, p.fill);
            // A rectangle with chosen sides draws those; otherwise its whole outline.
            if (p.frameSides)
                drawSides(painter, box, p.frameSides, p.frameColor, p.lineWidth * k);
            else
                drawSides(painter, box, 15, p.color, p.lineWidth * k);
            break;
        case TPrimitive::Image:
            drawImage(painter, p, box);
            drawSides(painter, box, p.frameSides, p.frameColor, p.lineWidth * k);
            break;
        }
    }
    painter.restore();
}
