#include "platform/report/ReportModel.h"

// Placeholder bodies until the template format is in.

TReportTemplate TReportTemplate::fromXml(const QByteArray &)
{
    return {};
}

QByteArray TReportTemplate::toXml() const
{
    return {};
}
