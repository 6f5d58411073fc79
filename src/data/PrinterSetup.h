#pragma once

// "打印机校准": the x/y shift and the per-form feed correction of one printer of this
// workstation, with which the preview prints (see ReadPrinterCalibration).

#include "shell/aDlg.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QDoubleSpinBox;

class TPrinterSetupFrm : public TADlgFrm
{
    Q_OBJECT
public:
    // The printers of the system, the default one chosen.
    explicit TPrinterSetupFrm(QWidget *parent = nullptr);
    // The given printers, `current` chosen. Without any printer the name is typed in, so that a
    // printer that is not connected yet can be calibrated all the same.
    TPrinterSetupFrm(QWidget *parent, const QStringList &printers, const QString &current);

    QComboBox *cbPrinter1;
    QDoubleSpinBox *edtOffsetX1;
    QDoubleSpinBox *edtOffsetY1;
    QDoubleSpinBox *edtTopOfForm1;

    // The printer named in the box.
    QString PrinterName() const;

    // Saves the values for the printer named; refuses without a name or when cfg.ini cannot
    // be written.
    bool CloseQuery() override;

private:
    // The stored values of the printer named, when the name changed since the last load.
    void loadPrinter(bool onlyStored);

    QString m_loaded;
};
