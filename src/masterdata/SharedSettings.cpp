#include "masterdata/SharedSettings.h"

#include "data/Conversions.h"
#include "data/qxProj.h"
#include "masterdata/Objs.h"

#include <QtGlobal>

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
    return RoundDecimal(value, FormatPlaces(format));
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
