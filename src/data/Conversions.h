#pragma once

#include <QDate>
#include <QString>

// Number of bytes the text takes in the GBK code page (one per ASCII character, two per
// Chinese character). Rules written for the old 8-bit texts count this way.
int GbkByteLength(const QString &text);

// The reversible scrambling of secrets in cfg.ini. Positions are counted in GBK bytes;
// applying it twice gives the input back for every text.
QString Scramble(const QString &text);

// "yyyy-mm-dd" whatever the system settings.
QString DateToText(const QDate &date);

// Rounds a value to a number of decimal places as its decimal text reads: halves go away
// from zero (2.675 to two places gives 2.68, -0.125 gives -0.13), although the binary value
// of such a number may lie a hair below the half. A result of zero is never negative.
double RoundDecimal(double value, int places);

// Capital-money text of an amount ("壹佰贰拾叁元肆角伍分"), taken to the nearest fen.
// Every digit is written with its unit, zeros included. The fen are
// taken with RoundDecimal, so 1.005 reads 壹元零角壹分. Negative amounts are prefixed
// with "负"; amounts up to 999,999,999,999.99 are written (units beyond 亿 continue with
// 拾, 佰, 仟 so "壹拾贰亿..." reads as it should); beyond that, or for a non-number, the
// text is empty rather than a wrong amount.
QString AmountInWords(double amount);
