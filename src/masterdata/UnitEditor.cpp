/*
 * Builds the packaging-unit dialog on the shared master editor from three edit rows and pairs each
 * row with a getter and setter. The rate row takes numbers only, is right-aligned and goes through
 * the shared price helpers, so it is read and written as a variant rather than as text.
 */
#include "masterdata/UnitEditor.h"

#include "controls/qxCtrls.h"

TUnitEditorFrm::TUnitEditorFrm(QWidget *parent)
    : TMasterEditorFrm(parent, QStringLiteral("unit"))
{
    setObjectName(QStringLiteral("UnitEditorFrm"));
    setWindowTitle(QStringLiteral("包装单位"));
    edtName1 = addEdit(QStringLiteral("单位名称"), "edtName1", QStringLiteral("Name"));
    edtRate1 = addEdit(QStringLiteral("基本单位换算率"), "edtRate1", QString());
    edtRate1->setEditType(etNumber);
    edtRate1->setAlignment(taRightJustify);
    edtNote1 = addEdit(QStringLiteral("备注"), "edtNote1", QStringLiteral("NoteX"));
}

QString TUnitEditorFrm::UnitName() const { return edtName1->text(); }
void TUnitEditorFrm::setUnitName(const QString &value) { edtName1->setText(value); }
QVariant TUnitEditorFrm::UnitRate() const { return PriceText(edtRate1); }
void TUnitEditorFrm::setUnitRate(const QVariant &value) { SetPriceText(edtRate1, value); }
QString TUnitEditorFrm::UnitNote() const { return edtNote1->text(); }
void TUnitEditorFrm::setUnitNote(const QString &value) { edtNote1->setText(value); }
