#include "masterdata/SharedSettings.h"

#include "data/qxProj.h"
#include "masterdata/Objs.h"

#include <QtGlobal>
#include <cmath>

int gOrderPriceOption = 0;
int gSalePriceOption = 0;
// What a database without the keys gives, so that code running before the start-up load
// (or without it, in a tool) still rounds sensibly.
QString gQtyFormat = QStringLiteral("0.");
QString gPriceFormat = QStringLiteral("0.");
QString gMoneyFormat = QStringLiteral("0.00");

int ClampDecimalPlaces(int places)
{
    // An older program allowed up to 100 places, and a damaged row may hold anything; a
    // format with hundreds of zeros would only print noise, a negative one nothing useful.
    return qBound(0, places, MaxDecimalPlaces);
}

QString DecimalFormat(int places)
{
    return QStringLiteral("0.") + QString(ClampDecimalPlaces(places), QLatin1Char('0'));
}

int FormatPlaces(const QString &format)
{
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int places = 0;
    for (qsizetype i = point + 1; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            ++places;
        else
            break;
    }
    return places;
}

double RoundByFormat(double value, const QString &format)
{
    if (!std::isfinite(value) || value == 0)
        return value == 0 ? 0.0 : value;
    const int places = FormatPlaces(format);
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

QString FormatByFormat(double value, const QString &format)
{
    return QString::number(RoundByFormat(value, format), 'f', FormatPlaces(format));
}

void LoadSharedSettings()
{
    gWareLabels.Load();
    gOrderPriceOption = gKeyValues->GetInt(SettingKey::OrderPriceOption);
    gSalePriceOption = gKeyValues->GetInt(SettingKey::SalePriceOption);
}

void BuildDisplayFormats()
{
    gQtyFormat = DecimalFormat(gKeyValues->GetInt(SettingKey::QtyDecimals));
    gPriceFormat = DecimalFormat(gKeyValues->GetInt(SettingKey::PriceDecimals));
    gMoneyFormat = QStringLiteral("0.00");
}
