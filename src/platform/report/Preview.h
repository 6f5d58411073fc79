#pragma once

// The preview window of a laid-out report: page navigation, zoom, printing through the system
// print dialog, and the exports (PDF, PNG/JPEG images, .xlsx, HTML).

#include "platform/report/RenderedPage.h"

#include <QDialog>
#include <QString>
#include <functional>

// Per printer calibration, kept by the program's settings (the preview only applies it).
struct TPrinterCalibration
{
    QPointF offsetMm; // x/y shift of everything printed
    double topOfFormMm = 0; // added to y on each form of a continuous report
};

namespace ReportOutput {

// The calibration of a printer by its name: installed by the data layer, which stores it.
using CalibrationSource = std::function<TPrinterCalibration(const QString &printerName)>;
void setCalibrationSource(CalibrationSource source);
TPrinterCalibration calibrationFor(const QString &printerName);

// The exports; each raises EReportError with a Chinese message when the file cannot be written.
// Images: one file per page, "<base>_1.png", "<base>_2.png" ... (base = file without suffix).
void exportPdf(const TRenderedReport &report, const QString &fileName);
QStringList exportImages(const TRenderedReport &report, const QString &fileName,
                         const char *format, int dpi = 150);
void exportXlsx(const TRenderedReport &report, const QString &fileName);
void exportHtml(const TRenderedReport &report, const QString &fileName);

} // namespace ReportOutput

// Shows the pages modally. The window's objectName is "PreviewFrm".
int ShowPreview(const TRenderedReport &report, const QString &title, QWidget *parent = nullptr);
