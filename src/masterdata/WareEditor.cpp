/*
 * Builds the goods dialog on the shared master editor: a read-only class row with a "..." button,
 * text rows whose captions partly come from the goods labels, a unit combo filled from option list
 * 0, five price rows and a whole-number rate row. The class is held as a code in m_classId and
 * only mirrored into the class row as its path by setClassId, so the row's text is never read
 * back. Button3Click hands a copy of the code to the class picker and writes it back only on
 * success. ClearFields empties every row and the class for a fresh record, and CheckFields refuses
 * a save whose name is empty.
 */
#include "masterdata/WareEditor.h"

#include "controls/qxCtrls.h"
#include "data/qxProj.h"
#include "masterdata/Objs.h"
#include "masterdata/TreePicker.h"
#include "platform/core/Guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

TWareEditorFrm::TWareEditorFrm(QWidget *parent)
    : TMasterEditorFrm(parent, QStringLiteral("Ware"))
{
    setObjectName(QStringLiteral("WareEditorFrm"));
    // The labels are read once here, so the captions are the ones in force when the dialog is
    // built.
    const TWareLabels labels = gWareLabels.Shown();

    edtClassName1 = addEdit(QStringLiteral("类别"), "edtClassName1", QString());
    // The class can only be chosen through "...": the row takes no typing, and with click-only
    // focus Tab passes over it.
    edtClassName1->setReadOnly(true);
    edtClassName1->setFocusPolicy(Qt::ClickFocus);
    // The "..." button sits at the right end of the class row.
    Button3 = new QPushButton(QStringLiteral("..."), edtClassName1);
    Button3->setObjectName(QStringLiteral("Button3"));
    // Keeps the button from becoming the default button that Enter would press.
    Button3->setAutoDefault(false);
    // The button sits inside a line edit, whose I-beam cursor it would otherwise show.
    Button3->setCursor(Qt::ArrowCursor);
    auto *inner = new QHBoxLayout(edtClassName1);
    inner->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the button to the right end of the row.
    inner->addStretch();
    inner->addWidget(Button3);
    // The width is the text's advance plus 16 pixels of padding, e.g. a 12-pixel "..." gives a
    // 28-pixel button; it must be set before the next line reads width().
    Button3->setFixedWidth(Button3->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    // A right text margin as wide as the button keeps a long class path from running under it.
    edtClassName1->setTextMargins(0, 0, Button3->width(), 0);

    edtCode1 = addEdit(QStringLiteral("货号"), "edtCode1", QStringLiteral("Code"));
    edtName1 = addEdit(labels.Name, "edtName1", QStringLiteral("Name"));
    edtLookId1 = addEdit(QStringLiteral("助查码"), "edtLookId1", QStringLiteral("LookId"));
    edtPartNo1 = addEdit(labels.PartNo, "edtPartNo1", QStringLiteral("PartNo"));
    edtBrand1 = addEdit(labels.Brand, "edtBrand1", QStringLiteral("Brand"));
    edtPackage1 = addEdit(labels.Package, "edtPackage1", QStringLiteral("Package"));
    edtBarCode1 = addEdit(labels.Barcode, "edtBarCode1", QStringLiteral("Barcode"));
    cmbUnit1 = addComboBox(labels.Unit, "cmbUnit1", QStringLiteral("Unit"));
    edtNote1 = addEdit(QStringLiteral("备注"), "edtNote1", QStringLiteral("Note"));
    edtCostPrice1 = addEdit(QStringLiteral("入库成本价"), "edtCostPrice1", QString());
    edtInnerPrice1 = addEdit(QStringLiteral("内部结算价"), "edtInnerPrice1", QString());
    edtSalePrice1 = addEdit(QStringLiteral("建议销售价1"), "edtSalePrice1", QString());
    edtSalePrice2 = addEdit(QStringLiteral("建议销售价2"), "edtSalePrice2", QString());
    edtSalePrice3 = addEdit(QStringLiteral("建议销售价3"), "edtSalePrice3", QString());
    // The five price rows take numbers only.
    for (TqxEdit *price :
         {edtCostPrice1, edtInnerPrice1, edtSalePrice1, edtSalePrice2, edtSalePrice3})
        price->setEditType(etNumber);
    edtProfitRate1 = addEdit(QStringLiteral("销售提成率(1-100%)"), "edtProfitRate1", QString());
    // The rate is read as a whole number: the box takes nothing else, so no typed decimal
    // point can make the save fail.
    edtProfitRate1->setEditType(etInteger);

    // Option list 0: the units the firm uses, one per line. A database whose option lists
    // were never set up simply offers none.
    if (gPickListSet->Count() > 0) {
        // Compiled once for every dialog; runs of CR and LF count as one break, and SkipEmptyParts
        // drops blank lines, so "A\r\n\r\nB" gives the two items A and B.
        static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
        cmbUnit1->addItems(gPickListSet->GetList(0).split(lineBreaks, Qt::SkipEmptyParts));
    }
    // No item is preselected, so a new record's unit starts empty rather than taking the first
    // option.
    cmbUnit1->setCurrentIndex(-1);

    connect(Button3, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Button3Click(); }); });
    setFocusOnShow(edtCode1);
}

// An empty code clears the row without asking the class set for a path.
void TWareEditorFrm::setClassId(const QString &value)
{
    m_classId = value;
    edtClassName1->setText(value.isEmpty() ? QString() : GetWareClassSet()->GetPath(value));
}

QString TWareEditorFrm::WareCode() const { return edtCode1->text(); }
void TWareEditorFrm::setWareCode(const QString &value) { edtCode1->setText(value); }
QString TWareEditorFrm::WareName() const { return edtName1->text(); }
void TWareEditorFrm::setWareName(const QString &value) { edtName1->setText(value); }
QString TWareEditorFrm::WareLookId() const { return edtLookId1->text(); }
void TWareEditorFrm::setWareLookId(const QString &value) { edtLookId1->setText(value); }
QString TWareEditorFrm::WarePartNo() const { return edtPartNo1->text(); }
void TWareEditorFrm::setWarePartNo(const QString &value) { edtPartNo1->setText(value); }
QString TWareEditorFrm::WareBrand() const { return edtBrand1->text(); }
void TWareEditorFrm::setWareBrand(const QString &value) { edtBrand1->setText(value); }
QString TWareEditorFrm::WarePackage() const { return edtPackage1->text(); }
void TWareEditorFrm::setWarePackage(const QString &value) { edtPackage1->setText(value); }
QString TWareEditorFrm::WareBarcode() const { return edtBarCode1->text(); }
void TWareEditorFrm::setWareBarcode(const QString &value) { edtBarCode1->setText(value); }
QString TWareEditorFrm::WareUnit() const { return cmbUnit1->currentText(); }
// Writes the combo's edit text instead of selecting an item by index.
void TWareEditorFrm::setWareUnit(const QString &value) { cmbUnit1->setEditText(value); }
QString TWareEditorFrm::WareNote() const { return edtNote1->text(); }
void TWareEditorFrm::setWareNote(const QString &value) { edtNote1->setText(value); }
QVariant TWareEditorFrm::WareCostPrice() const { return PriceText(edtCostPrice1); }
void TWareEditorFrm::setWareCostPrice(const QVariant &value) { SetPriceText(edtCostPrice1, value); }
QVariant TWareEditorFrm::WareInnerPrice() const { return PriceText(edtInnerPrice1); }
void TWareEditorFrm::setWareInnerPrice(const QVariant &value) { SetPriceText(edtInnerPrice1, value); }
QVariant TWareEditorFrm::WareSalePrice1() const { return PriceText(edtSalePrice1); }
void TWareEditorFrm::setWareSalePrice1(const QVariant &value) { SetPriceText(edtSalePrice1, value); }
QVariant TWareEditorFrm::WareSalePrice2() const { return PriceText(edtSalePrice2); }
void TWareEditorFrm::setWareSalePrice2(const QVariant &value) { SetPriceText(edtSalePrice2, value); }
QVariant TWareEditorFrm::WareSalePrice3() const { return PriceText(edtSalePrice3); }
void TWareEditorFrm::setWareSalePrice3(const QVariant &value) { SetPriceText(edtSalePrice3, value); }
int TWareEditorFrm::WareProfitRate() const { return edtProfitRate1->AsInteger(); }
void TWareEditorFrm::setWareProfitRate(int value)
{
    // A rate of 0 is shown as an empty box, which reads back as 0.
    edtProfitRate1->setAsInteger(value);
}

// Clearing the class through setClassId empties both the stored code and the shown path.
void TWareEditorFrm::ClearFields()
{
    setClassId(QString());
    for (TqxEdit *edit : {edtCode1, edtName1, edtLookId1, edtPartNo1, edtBrand1, edtPackage1,
                          edtBarCode1, edtNote1, edtCostPrice1, edtInnerPrice1, edtSalePrice1,
                          edtSalePrice2, edtSalePrice3, edtProfitRate1})
        edit->clear();
    // Both steps are needed: index -1 drops the selected item, and the edit text is emptied
    // separately.
    cmbUnit1->setCurrentIndex(-1);
    cmbUnit1->setEditText(QString());
}

// The picker gets a copy of the code and may change it; only when it returns true is the copy
// written back, which also refreshes the path. A cancelled pick leaves the class as it was.
void TWareEditorFrm::Button3Click()
{
    QString code = m_classId;
    if (PickWareClass(code))
        setClassId(code);
}

// The name is the only field checked; the message uses the label currently shown for the name, and
// refuse is given the name row along with it.
bool TWareEditorFrm::CheckFields()
{
    if (WareName().isEmpty())
        return refuse(QStringLiteral("%1必须填写\t").arg(gWareLabels.Shown().Name), edtName1);
    return true;
}
