/*
 * Builds the dialog for one item table, which is passed straight to the base dialog, with a name
 * box and a note box whose getters and setters read and write their text directly.
 */
#include "masterdata/FnItemEditor.h"

#include "controls/qxCtrls.h"

TFnItemEditorFrm::TFnItemEditorFrm(QWidget *parent, const QString &table)
    : TMasterEditorFrm(parent, table)
{
    setObjectName(QStringLiteral("FnItemEditorFrm"));
    setWindowTitle(QStringLiteral("其他应收项目"));
    // Neither box here gets the fourth argument of addEdit.
    edtName1 = addEdit(QStringLiteral("名称"), "edtName1", QStringLiteral("Name"));
    edtNote1 = addEdit(QStringLiteral("备注"), "edtNote1", QStringLiteral("Note"));
}

QString TFnItemEditorFrm::ItemName() const { return edtName1->text(); }
void TFnItemEditorFrm::setItemName(const QString &value) { edtName1->setText(value); }
QString TFnItemEditorFrm::ItemNote() const { return edtNote1->text(); }
void TFnItemEditorFrm::setItemNote(const QString &value) { edtNote1->setText(value); }
