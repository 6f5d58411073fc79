#include "platform/report/Preview.h"

// Placeholder bodies until the preview and the exports are in.

namespace ReportOutput {

namespace {
CalibrationSource &source()
{
    static CalibrationSource s;
    return s;
}
} // namespace

void setCalibrationSource(CalibrationSource s)
{
    source() = std::move(s);
}

TPrinterCalibration calibrationFor(const QString &printerName)
{
    return source() ? source()(printerName) : TPrinterCalibration {};
}

void exportPdf(const TRenderedReport &, const QString &) { }
QStringList exportImages(const TRenderedReport &, const QString &, const char *, int)
{
    return {};
}
void exportXlsx(const TRenderedReport &, const QString &) { }
void exportHtml(const TRenderedReport &, const QString &) { }

} // namespace ReportOutput

int ShowPreview(const TRenderedReport &, const QString &, QWidget *)
{
    return 0;
}
