/*
 * A dialog that edits one printer's calibration: horizontal and vertical offsets and a per-page
 * feed correction, all in millimetres. The printer box lists the given printers. Choosing one, or
 * finishing a typed name, calls loadPrinter, which fills the three boxes from
 * ReadPrinterCalibration. m_loaded holds the name last loaded, so the values are reloaded only
 * when the name actually changes, and edits survive leaving the box. CloseQuery writes the boxes
 * back with WritePrinterCalibration and keeps the dialog open when there is no name or the write
 * fails.
 */
#include "data/PrinterSetup.h"

#include "data/Dialogs.h"
#include "data/qxRep.h"
#include "platform/core/Guard.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>

namespace {

// Beyond a few centimetres it is the form or the driver that is wrong, not the alignment.
constexpr double LimitMm = 50;

// Every box allows −50 to 50 mm in 0.1 mm steps with two decimals; for example, one step up from
// 0.25 gives 0.35.
QDoubleSpinBox *millimetres(QWidget *parent, const char *name)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(-LimitMm, LimitMm);
    box->setSingleStep(0.1);
    box->setDecimals(2);
    box->setAlignment(Qt::AlignRight);
    return box;
}

} // namespace

TPrinterSetupFrm::TPrinterSetupFrm(QWidget *parent)
    : TPrinterSetupFrm(parent, QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName())
{ }

TPrinterSetupFrm::TPrinterSetupFrm(QWidget *parent, const QStringList &printers, const QString &current)
    : TADlgFrm(parent)
{
    setObjectName(QStringLiteral("PrinterSetupFrm"));
    setWindowTitle(QStringLiteral("打印机校准"));

    auto *form = new QFormLayout(ClientArea());
    cbPrinter1 = new QComboBox(ClientArea());
    cbPrinter1->setObjectName(QStringLiteral("cbPrinter1"));
    cbPrinter1->addItems(printers);
    // A non-empty list cannot be typed over. With no printers the box is editable, and that is the
    // only case in which lineEdit() exists below.
    cbPrinter1->setEditable(printers.isEmpty());
    cbPrinter1->setMinimumContentsLength(24);
    // A current printer that is not in the list is ignored, and the box stays on its first entry.
    if (printers.contains(current))
        cbPrinter1->setCurrentText(current);
    edtOffsetX1 = millimetres(ClientArea(), "edtOffsetX1");
    edtOffsetY1 = millimetres(ClientArea(), "edtOffsetY1");
    edtTopOfForm1 = millimetres(ClientArea(), "edtTopOfForm1");
    form->addRow(QStringLiteral("打印机"), cbPrinter1);
    form->addRow(QStringLiteral("水平偏移(毫米)"), edtOffsetX1);
    form->addRow(QStringLiteral("垂直偏移(毫米)"), edtOffsetY1);
    form->addRow(QStringLiteral("每页走纸校正(毫米)"), edtTopOfForm1);
    auto *note = new QLabel(QStringLiteral("正数向右、向下移动; 每页走纸校正只用于连续纸, 逐页累加."),
                            ClientArea());
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    form->addRow(note);

    connect(cbPrinter1, &QComboBox::currentIndexChanged, this,
            [this] { Guarded(this, [this] { loadPrinter(false); }); });
    // A typed name brings its stored values when it has some; otherwise what was typed below
    // it stays, so that typing the values first and the name last loses nothing.
    if (QLineEdit *edit = cbPrinter1->lineEdit()) {
        connect(edit, &QLineEdit::editingFinished, this,
                [this] { Guarded(this, [this] { loadPrinter(true); }); });
    }
    // m_loaded starts empty. With no printers the name is empty too, so this call returns at once
    // and the boxes keep their starting value of 0.
    loadPrinter(false);
}

QString TPrinterSetupFrm::PrinterName() const
{
    // Trimmed, so "LQ " typed with a trailing space is stored and looked up as "LQ".
    return cbPrinter1->currentText().trimmed();
}

void TPrinterSetupFrm::loadPrinter(bool onlyStored)
{
    // Leaving the name box without changing the name keeps what was typed below it.
    const QString name = PrinterName();
    if (name == m_loaded)
        return;
    m_loaded = name;
    // m_loaded is set even when nothing is stored, so a second editingFinished with the same name
    // does not touch the typed values either.
    if (onlyStored && !HasPrinterCalibration(name))
        return;
    // An empty name is never looked up and gets the default calibration.
    const TPrinterCalibration c = name.isEmpty() ? TPrinterCalibration() : ReadPrinterCalibration(name);
    // setValue clamps to the ±50 mm range, so a stored 60 appears, and is saved back, as 50.
    edtOffsetX1->setValue(c.offsetMm.x());
    edtOffsetY1->setValue(c.offsetMm.y());
    edtTopOfForm1->setValue(c.topOfFormMm);
}

bool TPrinterSetupFrm::CloseQuery()
{
    const QString name = PrinterName();
    // Returning false keeps the dialog open, and the focus moves to the box that needs the name.
    if (name.isEmpty()) {
        ShowInfo(QStringLiteral("请选择或输入要校准的打印机."));
        cbPrinter1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    TPrinterCalibration c;
    c.offsetMm = QPointF(edtOffsetX1->value(), edtOffsetY1->value());
    c.topOfFormMm = edtTopOfForm1->value();
    // On a failed write the dialog stays open, so the entered values are not lost.
    if (!WritePrinterCalibration(name, c)) {
        ShowInfo(QStringLiteral("无法保存打印机校准, 请检查程序目录下的cfg.ini是否可以写入."));
        return false;
    }
    return true;
}
