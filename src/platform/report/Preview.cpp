/*
 * Holds the output hooks in function-local statics: the calibration source, the message sink, the
 * file asker and the printer asker. Each setter swaps in a new hook. Each ask or show call uses
 * the installed hook when there is one, and otherwise falls back to a plain Qt dialog. ShowPreview
 * runs the preview window modally.
 */
#include "platform/report/Preview.h"

#include "platform/core/Guard.h"
#include "platform/report/PreviewWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace ReportOutput {

namespace {

// Function-local statics are built on first use, so a setter can install its hook before anything
// else has touched it.
CalibrationSource &source()
{
    static CalibrationSource s;
    return s;
}

MessageSink &sink()
{
    static MessageSink s;
    return s;
}

SaveFileAsker &fileAsker()
{
    static SaveFileAsker a;
    return a;
}

PrinterAsker &printerAsker()
{
    static PrinterAsker a;
    return a;
}

} // namespace

void setCalibrationSource(CalibrationSource s)
{
    source() = std::move(s);
}

TPrinterCalibration calibrationFor(const QString &printerName)
{
    // With no source installed, every printer gets a default-constructed calibration: a zero
    // offset and a zero top-of-form drift.
    return source() ? source()(printerName) : TPrinterCalibration {};
}

MessageSink setMessageSink(MessageSink s)
{
    // std::exchange puts the new sink in place and hands back the old one. A caller can therefore
    // restore it afterwards, and an empty function brings back the message box.
    return std::exchange(sink(), std::move(s));
}

void showMessage(const QString &text, QWidget *parent)
{
    if (sink()) {
        sink()(text);
        return;
    }
    // With no parent given, the box attaches to the active window so that it still appears over
    // the current dialog.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationDisplayName().isEmpty()
                               ? QStringLiteral("提示")
                               : QApplication::applicationDisplayName());
    box.setIcon(QMessageBox::Warning);
    box.setText(text);
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.exec();
}

SaveFileAsker setSaveFileAsker(SaveFileAsker asker)
{
    return std::exchange(fileAsker(), std::move(asker));
}

PrinterAsker setPrinterAsker(PrinterAsker asker)
{
    return std::exchange(printerAsker(), std::move(asker));
}

QString askSaveFileName(QWidget *parent, const QString &caption, const QString &fileName,
                        const QString &filter)
{
    if (fileAsker())
        return fileAsker()(parent, caption, fileName, filter);
    return QFileDialog::getSaveFileName(parent, caption, fileName, filter);
}

bool askPrinter(QPrinter &printer, int pageCount, QWidget *parent)
{
    if (printerAsker())
        return printerAsker()(printer, pageCount, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintToFile);
    // The range is at least 1..1, so a report with no pages still gives the dialog a valid range.
    dialog.setMinMax(1, std::max(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ReportOutput

int ShowPreview(const TRenderedReport &report, const QString &title, QWidget *parent)
{
    TPreviewWindow window(report, title, parent);
    return window.exec();
}
