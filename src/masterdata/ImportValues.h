#pragma once

// How a value read from a workbook becomes the value of a master-data field. Workbooks keep
// what a clerk typed the way the spreadsheet program understood it: a goods code 123 typed
// into a cell comes back as the number 123.0, a price typed with a thousands separator or in
// full-width digits comes back as text. These routines undo that so that the row reads as the
// clerk meant it.

#include <QString>
#include <QVariant>
#include <optional>

class TField;

// Full-width ASCII letters, digits and signs (and the ideographic space) as their ordinary
// half-width characters: "ＡＢ－１２３" -> "AB-123".
QString HalfWidth(const QString &text);

// Blanks at both ends removed, the ideographic and the no-break space counted as blanks.
QString TrimBlanks(const QString &text);

// A cell as text: numbers in their plain decimal form without a trailing ".0" or an exponent
// (123.0 -> "123", 123456789012.0 -> "123456789012", 0.5 -> "0.5"), dates as yyyy-MM-dd, an
// empty cell as an empty text; blanks trimmed. A code is also turned half-width.
QString ImportText(const QVariant &value, bool code);

// A cell as a number: numbers as they are; text in full-width digits, with blanks, a currency
// sign or thousands separators ("1,234.50", "１２３") read as the number it shows. Nothing for
// a text that is no number; an empty cell is 0 only to the caller that wants it so.
std::optional<double> ImportNumber(const QVariant &value);

// The cell converted for the field: text fields through ImportText, number fields through
// ImportNumber (integers must be whole). `ok` is false when the cell holds something the field
// cannot take; `value` is then null. An empty cell gives a null value and ok.
struct TImportValue
{
    QVariant value;
    bool ok = true;
};
TImportValue ConvertImportValue(const TField *field, const QVariant &value, bool code);

// The reason a field refuses a cell, as the preview shows it: "入库成本价的值'abc'不是有效的数字".
QString ConversionProblem(const TField *field, const QString &cellText);
