#include "data/Conversions.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>

namespace {

// GB18030 is GBK for every character GBK has and covers the rest of Unicode, so no
// character is lost on the way to bytes.
QByteArray toGbk(QStringView text)
{
    QStringEncoder enc("GB18030");
    return enc.encode(text);
}

} // namespace

int GbkByteLength(const QString &text)
{
    return int(toGbk(text).size());
}

QString Scramble(const QString &text)
{
    static const char key[] = "brodilumpa";
    QStringEncoder enc("GB18030");
    QStringDecoder dec("GB18030", QStringDecoder::Flag::Stateless);
    QString out;
    out.reserve(text.size());
    qsizetype pos = 0; // byte position in the GBK text
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QStringView ch = QStringView(text).mid(i, len);
        const QByteArray bytes = enc.encode(ch);
        QByteArray mixed = bytes;
        for (qsizetype b = 0; b < mixed.size(); ++b)
            mixed[b] = char(uchar(mixed[b]) ^ (uchar(key[(pos + b + 1) % 10]) % 10));
        // A multi-byte character is changed only when the changed bytes are again one
        // valid character; the test is symmetric, so the routine stays its own inverse.
        QString candidate = dec.decode(mixed);
        if (dec.hasError() || candidate.isEmpty() || toGbk(candidate) != mixed
            || (bytes.size() > 1 && candidate.size() != ch.size())) {
            dec.resetState();
            candidate = ch.toString();
        }
        out += candidate;
        pos += bytes.size();
        i += len;
    }
    return out;
}

QString DateToText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy'-'MM'-'dd"));
}

double RoundDecimal(double value, int places)
{
    if (!std::isfinite(value) || value == 0)
        return value == 0 ? 0.0 : value;
    // The value's decimal digits as a person reads them: 15 significant digits, which every
    // double carries faithfully. Rounding these digits (not the binary value) makes 2.675
    // round up as it reads, where the binary 2.67499999... would round down.
    constexpr int digits = 15;
    const QString text = QString::number(std::fabs(value), 'e', digits - 1); // d.ddd...e+XX
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    const int exponent = text.mid(e + 1).toInt();
    QString mantissa = text.left(e);
    mantissa.remove(QLatin1Char('.'));
    // The digits that stand before the rounding place.
    const int keep = exponent + 1 + places;
    if (keep >= digits)
        return value; // finer than the value's own precision: nothing to round
    qint64 kept = 0;
    for (int i = 0; i < keep; ++i)
        kept = kept * 10 + mantissa.at(i).digitValue();
    // The first dropped digit decides; below the leading digit it is an implied zero.
    const int next = keep >= 0 ? mantissa.at(keep).digitValue() : 0;
    if (next >= 5)
        ++kept;
    if (kept == 0)
        return 0.0;
    // An exact integer divided by an exact power of ten gives the double nearest to the
    // rounded decimal, the same double as reading its text.
    const double rounded = double(kept) / std::pow(10.0, places);
    return value < 0 ? -rounded : rounded;
}

QString AmountInWords(double amount)
{
    if (!std::isfinite(amount))
        return QString();
    const bool negative = amount < 0;
    // The fen as the amount reads on paper: 1.005 is one yuan and one fen.
    const double fen = std::round(RoundDecimal(std::fabs(amount), 2) * 100.0);
    if (fen >= 1e14)
        return QString();
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // Units of digit positions 1.. counted from the right.
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟");
    const QString number = QString::number(qint64(fen));
    QString out;
    if (negative && fen > 0)
        out += QStringLiteral("负");
    const qsizetype len = number.size();
    for (qsizetype i = 0; i < len; ++i) {
        const int d = number.at(i).digitValue();
        out += digits.at(d);
        out += units.at(len - i - 1);
    }
    return out;
}
