#pragma once

// A laid-out page: a list of primitives at absolute positions in millimetres from the page's
// top-left corner. One painter path draws it on the preview, a printer, PDF and images; the
// exports read the primitives directly.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

struct TPrimitive
{
    enum Kind { Text, Line, Rect, Image };
    Kind kind = Text;
    QRectF rect; // mm; a line runs from rect.topLeft() to rect.bottomRight()
    QString text;
    QString fontFamily;
    double fontSize = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int alignment = 0x0001 | 0x0080; // Qt::AlignLeft | Qt::AlignVCenter
    bool wordWrap = false;
    QColor color = Qt::black;
    QColor fill; // invalid: none
    // Frame sides of a text or rectangle (bit 0 left, 1 top, 2 right, 3 bottom).
    int frameSides = 0;
    double lineWidth = 0.2; // mm
    QColor frameColor = Qt::black;
    QByteArray image;
    bool keepAspect = true;
    bool isError = false; // a text that stands for an expression that failed
};

struct TRenderedPage
{
    QSizeF size {210, 297}; // mm
    QList<TPrimitive> items;
    QByteArray background; // shown on screen, never printed
    QString copyLabel;
};

struct TRenderedReport
{
    QList<TRenderedPage> pages;
    bool continuous = false; // a continuous form: no feed between pages
};

struct TPaintOptions
{
    double pixelsPerMm = 1; // the device's resolution
    bool showBackground = false; // preview and designer only
    QPointF offsetMm; // printer calibration: shifts everything on the page
};

// The font families of a text: the one it asks for, then the Chinese families behind it, so
// that a template's "宋体" or "Arial" still shows Chinese with a Chinese glyph variant.
QStringList ReportFontFamilies(const QString &family);

// Draws a page at the painter's origin.
void PaintPage(QPainter &painter, const TRenderedPage &page, const TPaintOptions &options);
