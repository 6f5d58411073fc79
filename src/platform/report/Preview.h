#pragma once

// The preview window of a laid-out report: page navigation, zoom, printing through the system
// print dialog, and the exports (PDF, PNG/JPEG images, .xlsx, HTML).

#include "platform/report/RenderedPage.h"

#include <QDialog>
#include <QString>
#include <functional>

class QPrinter;

// Per printer calibration, kept by the program's settings (the preview only applies it).
struct TPrinterCalibration
{
    QPointF offsetMm; // x/y shift of everything printed
    // The feed's drift per form of a continuous report, corrected cumulatively: the n-th form
    // of a print job (0-based, copies counted on) goes down by offsetMm.y() + n x topOfFormMm.
    // Cut sheets take the offset only.
    double topOfFormMm = 0;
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

// Prints the pages the printer asks for (its page range, 1-based; all when none) in as many
// copies as it asks for, each page at its own paper size and shifted by the printer's
// calibration. The background image is never printed. Raises EReportError when the printer
// cannot start.
void printReport(const TRenderedReport &report, QPrinter &printer);

// Messages of the preview and the exports: the data layer routes them to its message boxes;
// without a sink they show in a plain message box. Each setter returns the one it replaces.
using MessageSink = std::function<void(const QString &text)>;
MessageSink setMessageSink(MessageSink sink);
void showMessage(const QString &text, QWidget *parent = nullptr);

// The file dialog of the exports and the print dialog, replaceable so that scripts and tests
// can answer them. The file asker returns the chosen name, or nothing to cancel; the printer
// asker sets up the printer (name, page range, copies) and returns false to cancel.
using SaveFileAsker = std::function<QString(QWidget *parent, const QString &caption,
                                            const QString &fileName, const QString &filter)>;
SaveFileAsker setSaveFileAsker(SaveFileAsker asker);
using PrinterAsker = std::function<bool(QPrinter &printer, int pageCount, QWidget *parent)>;
PrinterAsker setPrinterAsker(PrinterAsker asker);

} // namespace ReportOutput

// Shows the pages modally. The window's objectName is "PreviewFrm".
int ShowPreview(const TRenderedReport &report, const QString &title, QWidget *parent = nullptr);
