/*
 * textItem sets only the text and the geometry and leaves every other property at its TReportItem
 * default. compareItems runs one QCOMPARE per property in a fixed order, so the first differing
 * field ends the comparison and is the one reported.
 */
#pragma once

// Template items for the tests, and their field-by-field comparison, so that a failing round
// trip names the property it lost.

#include "platform/report/ReportModel.h"

#include <QTest>

inline TReportItem textItem(const QString &text, QRectF geometry)
{
    TReportItem item;
    item.text = text;
    item.geometry = geometry;
    return item;
}

// A failing QCOMPARE returns from this function, not from the calling test, so callers go on
// running unless they check QTest::currentTestFailed.
inline void compareItems(const TReportItem &a, const TReportItem &b)
{
    QCOMPARE(a.kind, b.kind);
    QCOMPARE(a.name, b.name);
    QCOMPARE(a.geometry, b.geometry);
    QCOMPARE(a.text, b.text);
    QCOMPARE(a.fontFamily, b.fontFamily);
    QCOMPARE(a.fontSize, b.fontSize);
    QCOMPARE(a.bold, b.bold);
    QCOMPARE(a.italic, b.italic);
    QCOMPARE(a.underline, b.underline);
    QCOMPARE(int(a.alignment), int(b.alignment));
    QCOMPARE(a.wordWrap, b.wordWrap);
    QCOMPARE(a.displayFormat, b.displayFormat);
    QCOMPARE(a.stretch, b.stretch);
    // The frame is compared edge by edge and then width and colour, so a failure names the exact
    // frame part that changed.
    QCOMPARE(a.frame.left, b.frame.left);
    QCOMPARE(a.frame.top, b.frame.top);
    QCOMPARE(a.frame.right, b.frame.right);
    QCOMPARE(a.frame.bottom, b.frame.bottom);
    QCOMPARE(a.frame.width, b.frame.width);
    QCOMPARE(a.frame.color, b.frame.color);
    QCOMPARE(a.fill, b.fill);
    QCOMPARE(a.color, b.color);
    QCOMPARE(a.lineWidth, b.lineWidth);
    QCOMPARE(a.image, b.image);
    QCOMPARE(a.keepAspect, b.keepAspect);
}
