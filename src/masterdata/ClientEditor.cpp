/*
 * Builds the customer dialog on the shared master editor, passing it "Client", as a column of
 * labelled edits plus a memo for the note. Each accessor reads or writes one control's text.
 * ClearFields empties every control, and CheckFields is the base class's hook that refuses a
 * customer without a name.
 */
#include "masterdata/ClientEditor.h"

#include "controls/qxCtrls.h"

TClientEditorFrm::TClientEditorFrm(QWidget *parent)
    : TMasterEditorFrm(parent, QStringLiteral("Client"))
{
    setObjectName(QStringLiteral("ClientEditorFrm"));
    // Only the name edit passes the fourth argument true to addEdit; every other edit leaves it at
    // its default.
    edtName1 = addEdit(QStringLiteral("单位名称"), "edtName1", QStringLiteral("Name"), true);
    edtLookId1 = addEdit(QStringLiteral("助查码"), "edtLookId1", QStringLiteral("LookId"));
    edtLinkman1 = addEdit(QStringLiteral("联系人"), "edtLinkman1", QStringLiteral("Linkman"));
    edtTel1 = addEdit(QStringLiteral("联系电话"), "edtTel1", QStringLiteral("Tel"));
    edtFax1 = addEdit(QStringLiteral("传真号码"), "edtFax1", QStringLiteral("Fax"));
    edtAddr1 = addEdit(QStringLiteral("联系地址"), "edtAddr1", QStringLiteral("Addr"));
    edtZip1 = addEdit(QStringLiteral("邮编"), "edtZip1", QStringLiteral("Zip"));
    edtBank1 = addEdit(QStringLiteral("开户银行"), "edtBank1", QStringLiteral("Bank"));
    edtBankId1 = addEdit(QStringLiteral("银行帐号"), "edtBankId1", QStringLiteral("BankId"));
    edtUrl1 = addEdit(QStringLiteral("网址"), "edtUrl1", QStringLiteral("Url"));
    edtEmail1 = addEdit(QStringLiteral("电子邮件"), "edtEmail1", QStringLiteral("Email"));
    // The note is a memo rather than an edit, so Note and setNote go through its plain text, and
    // ClearFields clears it outside the loop over the edits.
    edtNote1 = addMemo(QStringLiteral("备注"), "edtNote1");
    // The cursor starts in the name, the one field CheckFields insists on.
    setFocusOnShow(edtName1);
}

QString TClientEditorFrm::CompanyName() const { return edtName1->text(); }
void TClientEditorFrm::setCompanyName(const QString &value) { edtName1->setText(value); }
QString TClientEditorFrm::LookId() const { return edtLookId1->text(); }
void TClientEditorFrm::setLookId(const QString &value) { edtLookId1->setText(value); }
QString TClientEditorFrm::Linkman() const { return edtLinkman1->text(); }
void TClientEditorFrm::setLinkman(const QString &value) { edtLinkman1->setText(value); }
QString TClientEditorFrm::Tel() const { return edtTel1->text(); }
void TClientEditorFrm::setTel(const QString &value) { edtTel1->setText(value); }
QString TClientEditorFrm::Fax() const { return edtFax1->text(); }
void TClientEditorFrm::setFax(const QString &value) { edtFax1->setText(value); }
QString TClientEditorFrm::Addr() const { return edtAddr1->text(); }
void TClientEditorFrm::setAddr(const QString &value) { edtAddr1->setText(value); }
QString TClientEditorFrm::Zip() const { return edtZip1->text(); }
void TClientEditorFrm::setZip(const QString &value) { edtZip1->setText(value); }
QString TClientEditorFrm::Bank() const { return edtBank1->text(); }
void TClientEditorFrm::setBank(const QString &value) { edtBank1->setText(value); }
QString TClientEditorFrm::BankId() const { return edtBankId1->text(); }
void TClientEditorFrm::setBankId(const QString &value) { edtBankId1->setText(value); }
QString TClientEditorFrm::Url() const { return edtUrl1->text(); }
void TClientEditorFrm::setUrl(const QString &value) { edtUrl1->setText(value); }
QString TClientEditorFrm::Email() const { return edtEmail1->text(); }
void TClientEditorFrm::setEmail(const QString &value) { edtEmail1->setText(value); }
QString TClientEditorFrm::Note() const { return edtNote1->toPlainText(); }
void TClientEditorFrm::setNote(const QString &value) { edtNote1->setPlainText(value); }

// The eleven edits share one type and are cleared in one loop; the memo has another type and is
// cleared on its own.
void TClientEditorFrm::ClearFields()
{
    for (TqxEdit *edit : {edtName1, edtLookId1, edtLinkman1, edtTel1, edtFax1, edtAddr1, edtZip1,
                          edtBank1, edtBankId1, edtUrl1, edtEmail1})
        edit->clear();
    edtNote1->clear();
}

// Only an empty name is refused. The text is not trimmed, so a name made of blanks passes. The
// result is whatever refuse returns, with edtName1 as the control it is given.
bool TClientEditorFrm::CheckFields()
{
    if (CompanyName().isEmpty())
        return refuse(QStringLiteral("名称不能为空"), edtName1);
    return true;
}
