/*
 * Builds the cash and bank account dialog on the shared master editor, passing it "fn_bank", with
 * one edit for the account name and one for the note. The accessors read and write those two edits
 * directly.
 */
#include "masterdata/BankEditor.h"

#include "controls/qxCtrls.h"

TBankEditorFrm::TBankEditorFrm(QWidget *parent)
    : TMasterEditorFrm(parent, QStringLiteral("fn_bank"))
{
    setObjectName(QStringLiteral("BankEditorFrm"));
    edtName1 = addEdit(QStringLiteral("帐户名称"), "edtName1", QStringLiteral("Name"));
    edtNote1 = addEdit(QStringLiteral("备注"), "edtNote1", QStringLiteral("Note"));
    // Both edits are emptied once built, so the dialog opens blank whatever addEdit put in them.
    edtName1->clear();
    edtNote1->clear();
}

QString TBankEditorFrm::BankName() const { return edtName1->text(); }
void TBankEditorFrm::setBankName(const QString &value) { edtName1->setText(value); }
QString TBankEditorFrm::Note() const { return edtNote1->text(); }
void TBankEditorFrm::setNote(const QString &value) { edtNote1->setText(value); }
