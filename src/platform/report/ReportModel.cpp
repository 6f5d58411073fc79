#include "platform/report/ReportModel.h"

#include "platform/report/ReportEngine.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <functional>

// The template format
// -------------------
//
//   <report version="1" title="销售发货单">
//     <page width="241" height="140" landscape="1" margins="5,5,5,5" continuous="1">
//       <background>base64 of the scanned form</background>
//     </page>
//     <copy label="存根联"/>  <copy label="客户联"/>
//     <pageHeader height="20" firstPageOnly="1"> items </pageHeader>
//     <masterData height="6" dataSet="d1" rowsPerPage="8">
//       <text x="0" y="0" w="30" h="6" frame="ltrb" format="0.00" halign="right"
//             text="[d1.&quot;Qty&quot;]"/>
//       <line x="0" y="6" w="190" h="0" lineWidth="0.5"/>
//       <rect x=".." .../>
//       <image x=".." ...>base64 of PNG or JPEG</image>
//     </masterData>
//     <reportTitle/> <detailFooter dataSet="d1"/> <summary/> <pageFooter lastPageOnly="1"/>
//   </report>
//
// A band is an element named after its kind and an item an element named after its kind; the
// bands keep their order. Lengths are millimetres, colours "#rrggbb" (or "#aarrggbb" when not
// opaque), flags "1". Every attribute is written only when its value differs from the default
// in ReportModel.h, so a plain template stays short and a default changed later reaches the
// templates that never chose otherwise; <page> is left out when nothing of it differs.
//
// Attributes, child elements and text that this version does not know are kept with the
// element they came with, so that a template saved by a newer program loses nothing when an
// older one opens and saves it. An unknown child keeps its place among the known ones: a new
// kind of band between two bands is written back between them. Text is the value only of
// <image> and <background>; inside any other element it is kept like an unknown child. The
// version written is the higher of the one read and this program's.
//
// Bytes (background, images) are base64 text. Malformed text raises EReportError.

namespace {

const QString kRoot = QStringLiteral("report");

const char *const kBandNames[] = {"reportTitle", "pageHeader", "masterData",
                                  "detailFooter", "summary", "pageFooter"};
const char *const kItemNames[] = {"text", "line", "rect", "image"};

[[noreturn]] void formatError(const QString &detail)
{
    throw EReportError(QStringLiteral("报表模板格式不正确: ") + detail);
}

QString number(double v)
{
    return QString::number(v, 'g', 12);
}

QString colorText(const QColor &c)
{
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QString frameSidesText(const TFrame &f)
{
    QString s;
    if (f.left)
        s += QLatin1Char('l');
    if (f.top)
        s += QLatin1Char('t');
    if (f.right)
        s += QLatin1Char('r');
    if (f.bottom)
        s += QLatin1Char('b');
    return s;
}

QString hAlignText(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (a & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

QString vAlignText(Qt::Alignment a)
{
    if (a & Qt::AlignTop)
        return QStringLiteral("top");
    if (a & Qt::AlignBottom)
        return QStringLiteral("bottom");
    return QStringLiteral("center");
}

// ---------------------------------------------------------------------------------- writing

class Writer
{
public:
    explicit Writer(QByteArray *out)
        : w(out)
    {
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(1);
    }

    QXmlStreamWriter w;

    void attr(const char *name, const QString &value) { w.writeAttribute(QLatin1String(name), value); }
    void num(const char *name, double value, double def)
    {
        if (value != def)
            attr(name, number(value));
    }
    void flag(const char *name, bool value, bool def)
    {
        if (value != def)
            attr(name, value ? QStringLiteral("1") : QStringLiteral("0"));
    }
    void text(const char *name, const QString &value)
    {
        if (!value.isEmpty())
            attr(name, value);
    }
    void color(const char *name, const QColor &value, const QColor &def)
    {
        if (value != def)
            attr(name, value.isValid() ? colorText(value) : QString());
    }

    void unknownAttributes(const TUnknownXml &u)
    {
        for (const auto &a : u.attributes)
            w.writeAttribute(a.first, a.second);
    }
    // Copies a kept child token by token, so that it is written as it was read. A run of text
    // is no document of its own: the child is read inside a wrapper that is left out.
    void unknownChild(const QString &xml)
    {
        QXmlStreamReader r(QStringLiteral("<k>") + xml + QStringLiteral("</k>"));
        r.setNamespaceProcessing(false);
        int depth = 0;
        while (!r.atEnd()) {
            r.readNext();
            if (r.hasError())
                return;
            if (r.isStartElement() && depth++ == 0)
                continue;
            if (r.isEndElement() && --depth == 0)
                continue;
            if (r.isStartDocument() || r.isEndDocument())
                continue;
            w.writeCurrentToken(r);
        }
    }
    // The known children, `known` of them written by `writeKnown`, with the kept ones in their
    // places; kept ones placed after more known children than are left go last.
    void children(const TUnknownXml &u, qsizetype known,
                  const std::function<void(qsizetype)> &writeKnown = {})
    {
        for (qsizetype i = 0; i <= known; ++i) {
            for (const TUnknownXml::Child &c : u.children) {
                if (std::min(c.after, known) == i)
                    unknownChild(c.xml);
            }
            if (i < known)
                writeKnown(i);
        }
    }

    void item(const TReportItem &it)
    {
        const TReportItem d;
        w.writeStartElement(QLatin1String(kItemNames[int(it.kind)]));
        text("name", it.name);
        text("text", it.text);
        num("x", it.geometry.x(), 0);
        num("y", it.geometry.y(), 0);
        num("w", it.geometry.width(), 0);
        num("h", it.geometry.height(), 0);
        text("font", it.fontFamily);
        num("size", it.fontSize, d.fontSize);
        flag("bold", it.bold, d.bold);
        flag("italic", it.italic, d.italic);
        flag("underline", it.underline, d.underline);
        if (hAlignText(it.alignment) != hAlignText(d.alignment))
            attr("halign", hAlignText(it.alignment));
        if (vAlignText(it.alignment) != vAlignText(d.alignment))
            attr("valign", vAlignText(it.alignment));
        flag("wrap", it.wordWrap, d.wordWrap);
        text("format", it.displayFormat);
        flag("stretch", it.stretch, d.stretch);
        text("frame", frameSidesText(it.frame));
        num("frameWidth", it.frame.width, d.frame.width);
        color("frameColor", it.frame.color, d.frame.color);
        color("fill", it.fill, d.fill);
        color("color", it.color, d.color);
        num("lineWidth", it.lineWidth, d.lineWidth);
        flag("keepAspect", it.keepAspect, d.keepAspect);
        unknownAttributes(it.unknown);
        if (it.kind == TItemKind::Image && !it.image.isEmpty())
            w.writeCharacters(QString::fromLatin1(it.image.toBase64()));
        children(it.unknown, 0);
        w.writeEndElement();
    }

    void band(const TReportBand &b)
    {
        const TReportBand d;
        w.writeStartElement(QLatin1String(kBandNames[int(b.kind)]));
        text("name", b.name);
        num("height", b.height, d.height);
        text("dataSet", b.dataSet);
        flag("firstPageOnly", b.firstPageOnly, d.firstPageOnly);
        flag("lastPageOnly", b.lastPageOnly, d.lastPageOnly);
        num("rowsPerPage", b.rowsPerPage, d.rowsPerPage);
        unknownAttributes(b.unknown);
        children(b.unknown, b.items.size(), [&](qsizetype i) { item(b.items[i]); });
        w.writeEndElement();
    }
};

QString marginsText(const QMarginsF &m)
{
    return QStringLiteral("%1,%2,%3,%4")
            .arg(number(m.left()), number(m.top()), number(m.right()), number(m.bottom()));
}

// ---------------------------------------------------------------------------------- reading

class Reader
{
public:
    explicit Reader(const QByteArray &xml)
        : r(xml)
    { }

    QXmlStreamReader r;

    [[noreturn]] void fail(const QString &what)
    {
        formatError(QStringLiteral("第%1行第%2列%3").arg(r.lineNumber()).arg(r.columnNumber()).arg(what));
    }

    // Moves to the next start or end element, collecting the text in between.
    QXmlStreamReader::TokenType next(QString *text = nullptr)
    {
        for (;;) {
            const auto t = r.readNext();
            if (r.hasError())
                fail(r.error() == QXmlStreamReader::PrematureEndOfDocumentError
                             ? QStringLiteral("处文本不完整")
                             : QStringLiteral("处不是正确的 XML"));
            if (t == QXmlStreamReader::Characters && text)
                *text += r.text();
            if (t == QXmlStreamReader::StartElement || t == QXmlStreamReader::EndElement
                || t == QXmlStreamReader::EndDocument)
                return t;
        }
    }

    // The current element and everything inside it as XML text, the reader left on its end.
    QString captureElement()
    {
        QString xml;
        QXmlStreamWriter w(&xml);
        int depth = 0;
        for (;;) {
            w.writeCurrentToken(r);
            if (r.isStartElement())
                ++depth;
            else if (r.isEndElement() && --depth == 0)
                return xml;
            r.readNext();
            if (r.hasError())
                fail(QStringLiteral("处不是正确的 XML"));
        }
    }

    // Reads what the current element holds, up to its end. `known` reads a child element it
    // knows to its end and says so; other elements, and text that is more than the layout's
    // blanks, are kept in `unknown`, each placed where `position` (the number of known
    // children so far; none: 0) says. With `value`, the element's text is its value and goes
    // there instead.
    void content(TUnknownXml *unknown, const std::function<bool(QStringView name)> &known,
                 const std::function<qsizetype()> &position = {}, QString *value = nullptr)
    {
        QString text;
        auto keep = [&](const QString &xml) {
            unknown->children.append({xml, position ? position() : 0});
        };
        auto keepText = [&] {
            const QString t = text.trimmed();
            if (!t.isEmpty())
                keep(t.toHtmlEscaped());
            text.clear();
        };
        for (;;) {
            const auto t = next(value ? value : &text);
            keepText();
            if (t != QXmlStreamReader::StartElement)
                return;
            if (!known || !known(r.name()))
                keep(captureElement());
        }
    }

    // Reads the known attributes through `known`; the rest are kept.
    void attributes(TUnknownXml *unknown,
                    const std::function<bool(QStringView name, const QString &value)> &known)
    {
        for (const QXmlStreamAttribute &a : r.attributes()) {
            const QString value = a.value().toString();
            if (!known(a.qualifiedName(), value))
                unknown->attributes.append({a.qualifiedName().toString(), value});
        }
    }

    double toNumber(QStringView name, const QString &value)
    {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("的属性 %1 的值 \"%2\" 不是数字").arg(name, value));
        return v;
    }
    bool toFlag(const QString &value) { return value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0; }
    QColor toColor(QStringView name, const QString &value)
    {
        if (value.isEmpty())
            return {};
        const QColor c = QColor::fromString(value);
        if (!c.isValid())
            fail(QStringLiteral("的属性 %1 的值 \"%2\" 不是颜色").arg(name, value));
        return c;
    }
    QByteArray toBytes(const QString &text)
    {
        auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            fail(QStringLiteral("处的图像数据不是正确的 base64 文本"));
        return *decoded;
    }

    TReportItem item(TItemKind kind)
    {
        TReportItem it;
        it.kind = kind;
        double x = 0, y = 0, w = 0, h = 0;
        Qt::Alignment halign = it.alignment & Qt::AlignHorizontal_Mask;
        Qt::Alignment valign = it.alignment & Qt::AlignVertical_Mask;
        attributes(&it.unknown, [&](QStringView n, const QString &v) {
            if (n == u"name") it.name = v;
            else if (n == u"text") it.text = v;
            else if (n == u"x") x = toNumber(n, v);
            else if (n == u"y") y = toNumber(n, v);
            else if (n == u"w") w = toNumber(n, v);
            else if (n == u"h") h = toNumber(n, v);
            else if (n == u"font") it.fontFamily = v;
            else if (n == u"size") it.fontSize = toNumber(n, v);
            else if (n == u"bold") it.bold = toFlag(v);
            else if (n == u"italic") it.italic = toFlag(v);
            else if (n == u"underline") it.underline = toFlag(v);
            else if (n == u"halign") {
                halign = v == u"right" ? Qt::AlignRight
                        : v == u"center" ? Qt::AlignHCenter
                        : v == u"justify" ? Qt::AlignJustify
                                          : Qt::AlignLeft;
            } else if (n == u"valign") {
                valign = v == u"top" ? Qt::AlignTop
                        : v == u"bottom" ? Qt::AlignBottom
                                         : Qt::AlignVCenter;
            } else if (n == u"wrap") it.wordWrap = toFlag(v);
            else if (n == u"format") it.displayFormat = v;
            else if (n == u"stretch") it.stretch = toFlag(v);
            else if (n == u"frame") {
                it.frame.left = v.contains(QLatin1Char('l'));
                it.frame.top = v.contains(QLatin1Char('t'));
                it.frame.right = v.contains(QLatin1Char('r'));
                it.frame.bottom = v.contains(QLatin1Char('b'));
            } else if (n == u"frameWidth") it.frame.width = toNumber(n, v);
            else if (n == u"frameColor") it.frame.color = toColor(n, v);
            else if (n == u"fill") it.fill = toColor(n, v);
            else if (n == u"color") it.color = toColor(n, v);
            else if (n == u"lineWidth") it.lineWidth = toNumber(n, v);
            else if (n == u"keepAspect") it.keepAspect = toFlag(v);
            else return false;
            return true;
        });
        it.geometry = QRectF(x, y, w, h);
        it.alignment = halign | valign;
        // Only a picture's text is its data; what a newer program writes inside another item
        // is kept as it came.
        QString picture;
        content(&it.unknown, {}, {}, kind == TItemKind::Image ? &picture : nullptr);
        if (!picture.trimmed().isEmpty())
            it.image = toBytes(picture);
        return it;
    }

    TReportBand band(TBandKind kind)
    {
        TReportBand b;
        b.kind = kind;
        attributes(&b.unknown, [&](QStringView n, const QString &v) {
            if (n == u"name") b.name = v;
            else if (n == u"height") b.height = toNumber(n, v);
            else if (n == u"dataSet") b.dataSet = v;
            else if (n == u"firstPageOnly") b.firstPageOnly = toFlag(v);
            else if (n == u"lastPageOnly") b.lastPageOnly = toFlag(v);
            else if (n == u"rowsPerPage") b.rowsPerPage = int(toNumber(n, v));
            else return false;
            return true;
        });
        content(&b.unknown, [&](QStringView name) {
            const int kind = indexOf(kItemNames, name);
            if (kind < 0)
                return false;
            b.items.append(item(TItemKind(kind)));
            return true;
        }, [&] { return b.items.size(); });
        return b;
    }

    void page(TReportPageSetup *p, TUnknownXml *unknown)
    {
        attributes(unknown, [&](QStringView n, const QString &v) {
            if (n == u"width") p->paper.setWidth(toNumber(n, v));
            else if (n == u"height") p->paper.setHeight(toNumber(n, v));
            else if (n == u"landscape") p->landscape = toFlag(v);
            else if (n == u"continuous") p->continuous = toFlag(v);
            else if (n == u"margins") {
                const QStringList parts = v.split(QLatin1Char(','));
                if (parts.size() != 4)
                    fail(QStringLiteral("的页边距 \"%1\" 应为四个数字").arg(v));
                p->margins = QMarginsF(toNumber(n, parts[0]), toNumber(n, parts[1]),
                                       toNumber(n, parts[2]), toNumber(n, parts[3]));
            } else return false;
            return true;
        });
        bool background = false;
        content(unknown, [&](QStringView name) {
            if (name != u"background")
                return false;
            attributes(&p->backgroundUnknown, [](QStringView, const QString &) { return false; });
            QString picture;
            content(&p->backgroundUnknown, {}, {}, &picture);
            if (!picture.trimmed().isEmpty())
                p->background = toBytes(picture);
            background = true;
            return true;
        }, [&] { return qsizetype(background); });
    }

    template<size_t N>
    static int indexOf(const char *const (&names)[N], QStringView name)
    {
        for (size_t i = 0; i < N; ++i)
            if (name == QLatin1String(names[i]))
                return int(i);
        return -1;
    }

    TReportTemplate report()
    {
        TReportTemplate t;
        if (next() != QXmlStreamReader::StartElement)
            fail(QStringLiteral("处没有报表元素"));
        if (r.name() != kRoot)
            fail(QStringLiteral("处的根元素是 <%1>, 不是 <report>").arg(r.name()));
        attributes(&t.unknown, [&](QStringView n, const QString &v) {
            if (n == u"version") {
                // A newer version is read as far as it is known.
                t.readVersion = v;
                return true;
            }
            if (n == u"title") {
                t.title = v;
                return true;
            }
            return false;
        });
        // Unknown children are placed among the bands; the page and the copies are written
        // before the bands anyway.
        content(&t.unknown, [&](QStringView name) {
            const int kind = indexOf(kBandNames, name);
            if (kind >= 0) {
                t.bands.append(band(TBandKind(kind)));
            } else if (name == u"page") {
                page(&t.page, &t.page.unknown);
            } else if (name == u"copy") {
                TUnknownXml copy;
                QString label;
                attributes(&copy, [&](QStringView n, const QString &v) {
                    if (n != u"label")
                        return false;
                    label = v;
                    return true;
                });
                content(&copy, {});
                t.copyLabels.append(label);
                t.copyUnknown.append(copy);
            } else {
                return false;
            }
            return true;
        }, [&] { return t.bands.size(); });
        // Anything after the root element that is not XML is an error too.
        while (!r.atEnd()) {
            r.readNext();
            if (r.hasError())
                fail(QStringLiteral("处不是正确的 XML"));
        }
        return t;
    }
};

} // namespace

TReportTemplate TReportTemplate::fromXml(const QByteArray &xml)
{
    if (xml.trimmed().isEmpty())
        return {};
    Reader reader(xml);
    return reader.report();
}

QByteArray TReportTemplate::toXml() const
{
    QByteArray out;
    Writer x(&out);
    x.w.writeStartDocument();
    x.w.writeStartElement(kRoot);
    // A template of a newer program keeps its number: it still holds what only that one knows.
    bool numeric = false;
    const double read = readVersion.toDouble(&numeric);
    x.attr("version", numeric && read > FormatVersion ? readVersion : QString::number(FormatVersion));
    x.text("title", title);

    x.unknownAttributes(unknown);

    const TReportPageSetup d;
    const bool background = !page.background.isEmpty() || !page.backgroundUnknown.isEmpty();
    if (page.paper != d.paper || page.landscape != d.landscape || page.margins != d.margins
        || page.continuous != d.continuous || background || !page.unknown.isEmpty()) {
        x.w.writeStartElement(QStringLiteral("page"));
        x.num("width", page.paper.width(), d.paper.width());
        x.num("height", page.paper.height(), d.paper.height());
        x.flag("landscape", page.landscape, d.landscape);
        if (page.margins != d.margins)
            x.attr("margins", marginsText(page.margins));
        x.flag("continuous", page.continuous, d.continuous);
        x.unknownAttributes(page.unknown);
        x.children(page.unknown, background ? 1 : 0, [&](qsizetype) {
            x.w.writeStartElement(QStringLiteral("background"));
            x.unknownAttributes(page.backgroundUnknown);
            if (!page.background.isEmpty())
                x.w.writeCharacters(QString::fromLatin1(page.background.toBase64()));
            x.children(page.backgroundUnknown, 0);
            x.w.writeEndElement();
        });
        x.w.writeEndElement();
    }
    for (qsizetype i = 0; i < copyLabels.size(); ++i) {
        const TUnknownXml copy = copyUnknown.value(i);
        x.w.writeStartElement(QStringLiteral("copy"));
        x.attr("label", copyLabels[i]);
        x.unknownAttributes(copy);
        x.children(copy, 0);
        x.w.writeEndElement();
    }
    x.children(unknown, bands.size(), [&](qsizetype i) { x.band(bands[i]); });
    x.w.writeEndElement();
    x.w.writeEndDocument();
    return out;
}
