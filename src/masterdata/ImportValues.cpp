/*
 * Turns cells read from a workbook into values for master-data fields. ConvertImportValue first
 * treats a missing, null or all-blank cell as empty and returns null. Otherwise it picks a route
 * by the field's data type. Text fields go through ImportText, which writes numbers, booleans and
 * dates as plain text and trims blanks, and turns codes half-width. Float, currency and integer
 * fields go through ImportNumber, which takes native numbers as they are and reads text only after
 * cleaning it. Any other type is left to the field's own convert. ConversionProblem words the
 * message for a cell the field refuses.
 */
#include "masterdata/ImportValues.h"

#include "platform/dataset/DataSet.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// Counts as blank whatever QChar::isSpace accepts, and also the ideographic space U+3000 and the
// no-break space U+00A0.
bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x3000) || c == QChar(0x00A0);
}

// The plain decimal text of a number. Spreadsheets keep every number as a double, so whole
// numbers are written without a fraction; others with as many digits as a double holds, never
// in the exponent form a code or a telephone number must not take.
QString plainNumber(double d)
{
    // Infinity and NaN give an empty text rather than "inf" or "nan".
    if (!std::isfinite(d))
        return QString();
    // Whole values below 1e15 in magnitude are printed through qint64, so 123.0 gives "123" with
    // no fraction. Larger whole values go on to the fixed-point branch.
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    // Counts the digits before the point, at least 1. For 123.45, log10 is about 2.09, whose floor
    // is 2, so there are 3 digits. For 0.5 the floor is -1, and qMax raises the count to 1.
    const int wholeDigits = d == 0 ? 1 : qMax(1, int(std::floor(std::log10(std::fabs(d)))) + 1);
    // The rest of 15 significant digits go after the point, always in fixed notation. For example,
    // 123.45 gets 12 decimals, "123.450000000000", which the loop below cuts to "123.45".
    QString text = QString::number(d, 'f', qMax(0, 15 - wholeDigits));
    // Zeros are stripped only when there is a point, so a large whole number such as
    // "1000000000000000" keeps its zeros. A point left bare at the end is dropped too.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text;
}

} // namespace

// Full-width forms U+FF01..U+FF5E lie exactly 0xFEE0 above ASCII '!'..'~', so a subtraction gives
// the ASCII character: U+FF21 becomes 'A'. U+3000 becomes a plain space, every other character
// stays, and the length never changes.
QString HalfWidth(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QChar(u' ');
    }
    return out;
}

QString TrimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Walks inward from both ends over blanks. An empty or all-blank text ends with first meeting
    // last and gives an empty result.
    while (first < last && isBlank(text.at(first)))
        ++first;
    while (last > first && isBlank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

QString ImportText(const QVariant &value, bool code)
{
    QString text;
    // The text form is chosen by the variant's stored type, not by what it could convert to.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // A code typed as 123 and stored by the spreadsheet as 123.0 comes back as "123".
        text = plainNumber(value.toDouble());
        break;
    case QMetaType::Bool:
        text = value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
        break;
    case QMetaType::QDate:
        text = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        // A date-time at exactly midnight is written as a date alone. Any other time keeps its
        // hours, minutes and seconds.
        text = stamp.time() == QTime(0, 0) ? stamp.date().toString(QStringLiteral("yyyy-MM-dd"))
                                           : stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        break;
    }
    default:
        // Other types, integers and strings among them, use QVariant's own toString. A null
        // variant gives empty text.
        text = value.isNull() ? QString() : value.toString();
        break;
    }
    text = TrimBlanks(text);
    // Code columns are also made half-width, so "ＡＢ１２３" is stored as "AB123". Other text keeps
    // full-width characters.
    return code ? TrimBlanks(HalfWidth(text)) : text;
}

std::optional<double> ImportNumber(const QVariant &value)
{
    // Native numeric types are taken as they are and only strings are parsed. Any other type, such
    // as a date or a bool, gives no number.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return d;
    }
    case QMetaType::QString:
        break;
    default:
        return std::nullopt;
    }
    // Full-width digits and signs become ASCII first, so "１２３" reads as 123.
    QString text = HalfWidth(value.toString());
    // All whitespace is removed, inner whitespace too, so "1 234" reads as 1234.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    text.remove(QChar(0x00A0));
    // A currency sign in front is how a price column is often typed.
    if (text.startsWith(u'$') || text.startsWith(QChar(0x00A5)) || text.startsWith(QChar(0xFFE5)))
        text.remove(0, 1);
    if (text.contains(u',')) {
        // Only separators between groups of three digits; "1,5" is a decimal comma or a typo,
        // and reading it as 15 would import a price ten times too high.
        static const QRegularExpression grouped(
                QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
        if (!grouped.match(text).hasMatch())
            return std::nullopt;
        // Once the pattern matched, "1,234.50" becomes "1234.50".
        text.remove(u',');
    }
    bool ok = false;
    // The C locale takes only a point as the decimal separator, whatever the user's locale is.
    const double d = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

TImportValue ConvertImportValue(const TField *field, const QVariant &value, bool code)
{
    TImportValue result;
    // An empty cell returns null with ok true before any type check, so an empty cell never fails,
    // not even for a number field.
    const bool empty = !value.isValid() || value.isNull()
            || (value.typeId() == QMetaType::QString && TrimBlanks(value.toString()).isEmpty());
    if (empty)
        return result;
    switch (field->DataType()) {
    case TFieldType::String:
    case TFieldType::WideString:
    case TFieldType::Memo: {
        const QString text = ImportText(value, code);
        // A value whose text trims to nothing leaves the result null but ok.
        if (!text.isEmpty())
            result.value = text;
        return result;
    }
    case TFieldType::Float:
    case TFieldType::Currency: {
        const std::optional<double> d = ImportNumber(value);
        if (d)
            result.value = *d;
        else
            result.ok = false;
        return result;
    }
    case TFieldType::Integer: {
        const std::optional<double> d = ImportNumber(value);
        // The number must be whole and no larger in magnitude than int's maximum. So 12.0 gives
        // 12, while 12.5 or 3e9 is refused.
        if (d && *d == std::floor(*d) && std::fabs(*d) <= std::numeric_limits<int>::max())
            result.value = int(*d);
        else
            result.ok = false;
        return result;
    }
    default:
        // Other field types use the field's own convert. Any std::exception it throws marks the
        // cell as refused instead of ending the import.
        try {
            result.value = field->convert(value);
        } catch (const std::exception &) {
            result.ok = false;
        }
        return result;
    }
}

QString ConversionProblem(const TField *field, const QString &cellText)
{
    // Integer fields are named as wanting an integer, every other field as wanting a number.
    const QString what = field->DataType() == TFieldType::Integer ? QStringLiteral("整数")
                                                                  : QStringLiteral("数字");
    // The message joins the field's display label, the raw cell text and the kind of value wanted.
    return QStringLiteral("%1的值'%2'不是有效的%3").arg(field->DisplayLabel(), cellText, what);
}
