#include "platform/report/Layout.h"

#include "platform/report/RenderedPage.h"

#include <QFontMetricsF>
#include <algorithm>

namespace {

// Fine enough that a tenth of a point is a whole pixel; text is measured here and nowhere else.
constexpr double kDpi = 720;
constexpr double kMmPerPx = 25.4 / kDpi;
// Measured lines keep a little room, so that a device whose glyphs come out a hair wider
// still fits each line in the box.
constexpr double kWidthReserve = 0.99;
// Tolerance for lengths that add up to a page exactly.
constexpr double kEpsilon = 1e-6;

bool isCjk(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF)
            || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
            || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation that never begins a line.
bool closesLine(char32_t c)
{
    static const QString closing = QStringLiteral("，。、；：？！）》」』】〕”’…%,.;:?!)]}");
    return c < 0x10000 && closing.contains(QChar(char16_t(c)));
}

// Splits a paragraph into units (a character, or a surrogate pair) with their advances.
struct Unit
{
    qsizetype pos;
    qsizetype len;
    char32_t code;
    double advance;
};

} // namespace

namespace ReportText {

QFont font(const QString &family, double pointSize, bool bold, bool italic)
{
    QFont f;
    // The painter's family list, so that a text is measured in the font it is drawn in.
    f.setFamilies(ReportFontFamilies(family));
    f.setPixelSize(std::max(1, qRound(pointSize * kDpi / 72)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

double lineHeightMm(const QFont &font)
{
    return QFontMetricsF(font).lineSpacing() * kMmPerPx;
}

double heightMm(int lines, const QFont &font)
{
    return std::max(1, lines) * lineHeightMm(font) + 2 * PaddingMm;
}

QStringList wrap(const QString &text, const QFont &font, double widthMm)
{
    const QFontMetricsF fm(font);
    const double avail = std::max(0.0, (widthMm - 2 * PaddingMm) / kMmPerPx * kWidthReserve);
    QStringList lines;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    std::vector<Unit> units;
    for (const QString &para : paragraphs) {
        units.clear();
        for (qsizetype i = 0; i < para.size();) {
            const qsizetype len = para[i].isHighSurrogate() && i + 1 < para.size() ? 2 : 1;
            const QString s = para.mid(i, len);
            const char32_t code = len == 2 ? QChar::surrogateToUcs4(para[i], para[i + 1]) : para[i].unicode();
            units.push_back({i, len, code, fm.horizontalAdvance(s)});
            i += len;
        }
        size_t start = 0;
        while (start < units.size()) {
            double width = 0;
            size_t end = start;
            size_t lastBreak = start; // a break is allowed before units[lastBreak]
            while (end < units.size() && width + units[end].advance <= avail) {
                width += units[end].advance;
                ++end;
                if (end < units.size()) {
                    const char32_t prev = units[end - 1].code, next = units[end].code;
                    if ((prev == U' ' || isCjk(prev) || isCjk(next)) && !closesLine(next) && next != U' ')
                        lastBreak = end;
                }
            }
            if (end >= units.size()) {
                lines.append(para.mid(units[start].pos));
                break;
            }
            size_t cut = units[end].code == U' ' ? end : lastBreak > start ? lastBreak : end;
            if (cut == start)
                cut = start + 1; // one character wider than the box still goes on a line
            const qsizetype from = units[start].pos;
            const qsizetype to = units[cut - 1].pos + units[cut - 1].len;
            QString line = para.mid(from, to - from);
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            lines.append(line);
            start = cut;
            while (start < units.size() && units[start].code == U' ')
                ++start;
        }
        if (units.empty())
            lines.append(QString());
    }
    return lines;
}

} // namespace ReportText

TPageBreaker::TPageBreaker(const Setup &setup)
    : m_setup(setup)
{
    m_headerY.push_back(-1);
}

double TPageBreaker::bottom() const
{
    return m_setup.bodyHeight - m_setup.everyFooter;
}

void TPageBreaker::beginBody()
{
    if (m_bodyBegun)
        return;
    m_bodyBegun = true;
    if (m_page > 0 || m_setup.firstHeader <= 0)
        return;
    if (m_hasBody && m_setup.firstHeader > remaining() + kEpsilon) {
        newPage();
        return;
    }
    m_headerY[0] = m_y;
    m_y += m_setup.firstHeader;
}

void TPageBreaker::startPage()
{
    ++m_page;
    m_y = 0;
    m_hasBody = false;
    if (m_setup.otherHeader > 0) {
        m_headerY.push_back(0);
        m_y = m_setup.otherHeader;
    } else {
        m_headerY.push_back(-1);
    }
}

void TPageBreaker::newPage()
{
    if (m_hasBody)
        startPage();
}

TPageBreaker::Placement TPageBreaker::place(double height)
{
    height = std::max(0.0, height);
    if (m_hasBody && height > remaining() + kEpsilon)
        startPage();
    Placement p;
    p.page = m_page;
    p.y = m_y;
    p.height = std::min(height, std::max(0.0, remaining()));
    m_y += p.height;
    m_hasBody = true;
    return p;
}

void TPageBreaker::finish()
{
    if (m_finished)
        return;
    if (m_setup.lastFooter > 0 && m_hasBody && m_setup.lastFooter > remaining() + kEpsilon)
        startPage();
    m_finished = true;
}

TPageBreaker::PageFrame TPageBreaker::frame(int page) const
{
    PageFrame f;
    f.headerY = page < int(m_headerY.size()) ? m_headerY[size_t(page)] : -1;
    f.footerY = m_setup.bodyHeight - m_setup.everyFooter - (page == m_page ? m_setup.lastFooter : 0);
    return f;
}
