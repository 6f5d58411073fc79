/*
 * Builds the employee dialog over the "employee" table: getters read each box as it stands and
 * setters write into it, ClearFields empties every box for the next record, and CheckFields passes
 * only with a name.
 */
#include "masterdata/EmpEditor.h"

#include "controls/qxCtrls.h"

TEmployeeEditorFrm::TEmployeeEditorFrm(QWidget *parent)
    : TMasterEditorFrm(parent, QStringLiteral("employee"))
{
    setObjectName(QStringLiteral("EmployeeEditorFrm"));
    // Only the name box gets true as the last argument of addEdit, and CheckFields also requires
    // it.
    edtName1 = addEdit(QStringLiteral("姓名"), "edtName1", QStringLiteral("Name"), true);
    cmbSex1 = addComboBox(QStringLiteral("性别"), "cmbSex1", QStringLiteral("Sex"));
    cmbSex1->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // Index -1 leaves the sex box showing no choice until the user picks one.
    cmbSex1->setCurrentIndex(-1);
    edtTel1 = addEdit(QStringLiteral("联系电话"), "edtTel1", QStringLiteral("Tel"));
    edtAddr1 = addEdit(QStringLiteral("联系地址"), "edtAddr1", QStringLiteral("Addr"));
    mmNote1 = addMemo(QStringLiteral("备注"), "mmNote1");
    setFocusOnShow(edtName1);
}

QString TEmployeeEditorFrm::EmpName() const { return edtName1->text(); }
void TEmployeeEditorFrm::setEmpName(const QString &value) { edtName1->setText(value); }
QString TEmployeeEditorFrm::Sex() const { return cmbSex1->currentText(); }
void TEmployeeEditorFrm::setSex(const QString &value) { cmbSex1->setEditText(value); }
QString TEmployeeEditorFrm::Tel() const { return edtTel1->text(); }
void TEmployeeEditorFrm::setTel(const QString &value) { edtTel1->setText(value); }
QString TEmployeeEditorFrm::Addr() const { return edtAddr1->text(); }
void TEmployeeEditorFrm::setAddr(const QString &value) { edtAddr1->setText(value); }
QString TEmployeeEditorFrm::Note() const { return mmNote1->toPlainText(); }
void TEmployeeEditorFrm::setNote(const QString &value) { mmNote1->setPlainText(value); }

void TEmployeeEditorFrm::ClearFields()
{
    edtName1->clear();
    // The index is reset and then the edit text, so neither a chosen nor a typed sex stays behind.
    cmbSex1->setCurrentIndex(-1);
    cmbSex1->setEditText(QString());
    edtTel1->clear();
    edtAddr1->clear();
    mmNote1->clear();
}

bool TEmployeeEditorFrm::CheckFields()
{
    // Only an empty name is refused, with its message and the name box; the other boxes may stay
    // empty.
    if (EmpName().isEmpty())
        return refuse(QStringLiteral("姓名不能为空"), edtName1);
    return true;
}
