#pragma once

// Band layout: where each band of a report lands on which page, and how tall a text gets when
// it wraps. Both are plain classes without data, so that tests drive them with tables.

#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

// Text is measured at one fixed resolution, whatever the output device, so that a report
// breaks into the same lines and pages on screen, on paper and in PDF. Painters draw a text
// inset by ReportTextPaddingMm on each side, as the measure assumes.
namespace ReportText {

constexpr double PaddingMm = 0.5;

QFont font(const QString &family, double pointSize, bool bold, bool italic);
// Lines of the text wrapped to the width (mm, padding included): Chinese text breaks at any
// character, other text at spaces where it can, a word longer than the line anywhere. Line
// breaks in the text are kept; no character is lost.
QStringList wrap(const QString &text, const QFont &font, double widthMm);
double lineHeightMm(const QFont &font);
// The height the wrapped lines need (mm, padding included).
double heightMm(int lines, const QFont &font);

} // namespace ReportText

// Places bands one below the other down the pages. Page headers and footers are not placed
// here one by one: each page reserves their room (the first page's header after the report
// title), and the engine draws them into it once every page is known.
class TPageBreaker
{
public:
    struct Setup
    {
        double bodyHeight = 277; // the page less its top and bottom margins
        double firstHeader = 0; // page headers on the first page
        double otherHeader = 0; // on every later page
        double everyFooter = 0; // page footers printed on every page
        double lastFooter = 0; // page footers printed on the last page only
    };
    struct Placement
    {
        int page = 0; // from 0
        double y = 0; // from the top of the body
        double height = 0; // less than asked when the band had to be cut at the page end
    };
    struct PageFrame
    {
        double headerY = -1; // -1: no header room on this page
        double footerY = 0; // top of the footers
    };

    explicit TPageBreaker(const Setup &setup);

    // Reserves the first page's header at the current position (after the report title).
    void beginBody();
    // Places a band: on this page when it fits, else at the top of the next one; a band that
    // does not fit even on a page of its own is cut there.
    Placement place(double height);
    // Starts a new page unless the current one is still empty.
    void newPage();
    // Closes the report: the last-page footers need their room on the last page, or one page
    // more.
    void finish();

    int page() const { return m_page; }
    int pageCount() const { return m_page + 1; }
    double y() const { return m_y; }
    double remaining() const { return bottom() - m_y; }
    bool pageHasBody() const { return m_hasBody; }
    PageFrame frame(int page) const;

private:
    double bottom() const;
    void startPage();

    Setup m_setup;
    int m_page = 0;
    double m_y = 0;
    bool m_hasBody = false;
    bool m_bodyBegun = false;
    bool m_finished = false;
    std::vector<double> m_headerY;
};
