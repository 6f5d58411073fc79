#pragma once

// The report template: a page and its bands, each band holding positioned items. A template is
// stored as XML (see ReportModel.cpp for the format): the root carries a version attribute,
// only values that differ from their defaults are written, and elements and attributes this
// program does not know are kept and written back, so that a template made by a newer program
// survives being opened and saved by an older one.
//
// All lengths are millimetres, positions relative to the band's top-left corner.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Attributes and content of an element that this program does not know, kept verbatim.
struct TUnknownXml
{
    // A child element, or a run of text, as XML text. `after` counts the children this program
    // knows (the bands of a report, the items of a band) that came before it, so that it is
    // written back in its place among them.
    struct Child
    {
        QString xml;
        qsizetype after = 0;
    };
    QList<QPair<QString, QString>> attributes;
    QList<Child> children;
    bool isEmpty() const { return attributes.isEmpty() && children.isEmpty(); }
};

enum class TItemKind { Text, Line, Rect, Image };

// Which sides of a text or rectangle item carry a frame line.
struct TFrame
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2; // mm
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
    static TFrame all(double width = 0.2)
    {
        return {true, true, true, true, width, Qt::black};
    }
};

struct TReportItem
{
    TItemKind kind = TItemKind::Text;
    QString name;
    QRectF geometry; // mm within the band; a line runs from topLeft to bottomRight
    // Text items: literal text with expressions in square brackets ("合计: [SUM(d1."Fund")]").
    QString text;
    QString fontFamily; // empty: the program's Chinese default font
    double fontSize = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = false;
    // Applied to a numeric or date result of an expression: "0.00", "#,##0.00", "yyyy-MM-dd".
    QString displayFormat;
    // A text item grows downward when its wrapped text needs more room (the band grows with it).
    bool stretch = false;
    TFrame frame;
    QColor fill; // invalid: no fill
    QColor color = Qt::black; // text or line colour
    double lineWidth = 0.2; // lines and rectangles, mm
    QByteArray image; // image items: PNG or JPEG bytes
    bool keepAspect = true;
    TUnknownXml unknown;
};

enum class TBandKind {
    ReportTitle, // once, at the start
    PageHeader, // at the top of every page (or the first only)
    MasterData, // once per row of its data set
    DetailFooter, // after the last row of its master band's data set (totals)
    Summary, // once, after everything else
    PageFooter, // at the bottom of every page (or the last only)
};

struct TReportBand
{
    TBandKind kind = TBandKind::MasterData;
    QString name;
    double height = 10; // mm
    // Master data bands: the name of the data set it repeats over ("d1"); a detail footer names
    // the master band's data set too.
    QString dataSet;
    bool firstPageOnly = false; // page headers
    bool lastPageOnly = false; // page footers
    // Master data bands: a fixed number of rows per page, the last page filled up with blank
    // rows (0: as many as fit).
    int rowsPerPage = 0;
    QList<TReportItem> items;
    TUnknownXml unknown;
};

struct TReportPageSetup
{
    QSizeF paper {210, 297}; // mm, portrait width x height; custom sizes allowed (241 x 140)
    bool landscape = false;
    QMarginsF margins {10, 10, 10, 10}; // mm
    // A continuous form (dot-matrix): pages follow without any extra feed between them.
    bool continuous = false;
    // The scanned pre-printed form: shown in preview and designer, never printed.
    QByteArray background;
    TUnknownXml backgroundUnknown; // what <background> holds besides the picture
    TUnknownXml unknown;
    QSizeF size() const { return landscape ? paper.transposed() : paper; }
};

class TReportTemplate
{
public:
    static constexpr int FormatVersion = 1;

    TReportPageSetup page;
    QList<TReportBand> bands;
    // Multi-part forms: one copy per label ("存根联", "客户联", "财务联"), each printed with the
    // variable "CopyLabel" set; empty: one copy without a label.
    QStringList copyLabels;
    // What each copy's element holds besides its label, by the copy's position.
    QList<TUnknownXml> copyUnknown;
    QString title;
    // The version the template was read with: a newer one is written back as it was, so that
    // saving here never labels a newer template older. Empty: this program's own.
    QString readVersion;
    TUnknownXml unknown;

    bool isEmpty() const { return bands.isEmpty(); }

    // Reads a template; an empty input gives an empty template. Raises EReportError (Chinese
    // message) on text that is not a template.
    static TReportTemplate fromXml(const QByteArray &xml);
    QByteArray toXml() const;
};
