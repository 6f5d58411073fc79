#pragma once

// The settings every document and report reads, kept in memory: where the price of a new
// order line and of a new delivery line comes from, and the formats that round quantities,
// unit prices and amounts. Loaded at start-up and refreshed by the option settings window.

#include <QString>

// The price option of a new order line (settings key 19) and of a new delivery-note line
// (key 20): 0 takes the goods' suggested sales price, 1 the customer's last quoted price.
extern int gOrderPriceOption;
extern int gSalePriceOption;

// "0." followed by one "0" per decimal place: quantities (key 6), unit prices (key 7) and
// amounts (always two places).
extern QString gQtyFormat;
extern QString gPriceFormat;
extern QString gMoneyFormat;

// The most decimal places a quantity or a price may keep. A double holds about 15 significant
// digits, so more places would only show noise; the option window refuses more.
constexpr int MaxDecimalPlaces = 8;

// Keeps a stored count of decimal places within 0..MaxDecimalPlaces.
int ClampDecimalPlaces(int places);

// The format for a number of decimal places ("0." for none, "0.000" for three); a count
// outside 0..MaxDecimalPlaces is clamped first.
QString DecimalFormat(int places);

// The decimal places a format asks for: the zeros after its point (none without a point).
int FormatPlaces(const QString &format);

// Rounds a value to the places of a format as its decimal text reads: halves go away from
// zero (2.675 with "0.00" gives 2.68, -0.125 gives -0.13), although the binary value of such
// a number may lie a hair below the half. A result of zero is never negative.
double RoundByFormat(double value, const QString &format);

// The value rounded with the format, as text with exactly the format's places ("1.500").
QString FormatByFormat(double value, const QString &format);

// The goods captions (keys 10 to 18) into gWareLabels and the two price options (keys 19 and
// 20). The company profile is read by the start-up sequence right after this.
void LoadSharedSettings();

// gQtyFormat and gPriceFormat from keys 6 and 7, gMoneyFormat "0.00".
void BuildDisplayFormats();
