/*
 * Builds the warehouse dialog over the "warehouse" table with five one-line boxes; getters and
 * setters read and write the box text directly, ClearFields empties all five, and CheckFields
 * passes only with a name.
 */
#include "masterdata/HouseEditor.h"

#include "controls/qxCtrls.h"

THouseEditorFrm::THouseEditorFrm(QWidget *parent)
    : TMasterEditorFrm(parent, QStringLiteral("warehouse"))
{
    setObjectName(QStringLiteral("HouseEditorFrm"));
    // The name box alone gets true as the last argument of addEdit, matching the one field
    // CheckFields requires.
    edtName1 = addEdit(QStringLiteral("名称"), "edtName1", QStringLiteral("Name"), true);
    edtMgr1 = addEdit(QStringLiteral("负责人"), "edtMgr1", QStringLiteral("Mgr"));
    edtTel1 = addEdit(QStringLiteral("电话"), "edtTel1", QStringLiteral("Tel"));
    edtAddr1 = addEdit(QStringLiteral("地址"), "edtAddr1", QStringLiteral("Addr"));
    edtNote1 = addEdit(QStringLiteral("备注"), "edtNote1", QStringLiteral("Note"));
    setFocusOnShow(edtName1);
}

QString THouseEditorFrm::HouseName() const { return edtName1->text(); }
void THouseEditorFrm::setHouseName(const QString &value) { edtName1->setText(value); }
QString THouseEditorFrm::Mgr() const { return edtMgr1->text(); }
void THouseEditorFrm::setMgr(const QString &value) { edtMgr1->setText(value); }
QString THouseEditorFrm::Tel() const { return edtTel1->text(); }
void THouseEditorFrm::setTel(const QString &value) { edtTel1->setText(value); }
QString THouseEditorFrm::Addr() const { return edtAddr1->text(); }
void THouseEditorFrm::setAddr(const QString &value) { edtAddr1->setText(value); }
QString THouseEditorFrm::Note() const { return edtNote1->text(); }
void THouseEditorFrm::setNote(const QString &value) { edtNote1->setText(value); }

void THouseEditorFrm::ClearFields()
{
    // A box added to the dialog must also join this list, or it keeps its text into the next
    // record.
    for (TqxEdit *edit : {edtName1, edtMgr1, edtTel1, edtAddr1, edtNote1})
        edit->clear();
}

bool THouseEditorFrm::CheckFields()
{
    // Only an empty name is refused; the manager, phone, address and note boxes may be left empty.
    if (HouseName().isEmpty())
        return refuse(QStringLiteral("名称不能为空"), edtName1);
    return true;
}
