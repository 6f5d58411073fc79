/*
 * Declares the customer dialog: public edits for the name, contacts, address, bank and web
 * details, a memo for the note, and one getter and setter pair per control, plus ClearFields and
 * the CheckFields override.
 */
#pragma once

#include "masterdata/MasterEditor.h"

// The customer dialog: the customer's name, contacts and bank, and a note. The tax number and
// the legal representative are not offered here.
class TClientEditorFrm : public TMasterEditorFrm
{
    Q_OBJECT
public:
    explicit TClientEditorFrm(QWidget *parent = nullptr);

    QString CompanyName() const;
    void setCompanyName(const QString &value);
    QString LookId() const;
    void setLookId(const QString &value);
    QString Linkman() const;
    void setLinkman(const QString &value);
    QString Tel() const;
    void setTel(const QString &value);
    QString Fax() const;
    void setFax(const QString &value);
    QString Addr() const;
    void setAddr(const QString &value);
    QString Zip() const;
    void setZip(const QString &value);
    QString Bank() const;
    void setBank(const QString &value);
    QString BankId() const;
    void setBankId(const QString &value);
    QString Url() const;
    void setUrl(const QString &value);
    QString Email() const;
    void setEmail(const QString &value);
    QString Note() const;
    void setNote(const QString &value);

    // Empties every control, the memo included.
    void ClearFields();

    TqxEdit *edtName1;
    TqxEdit *edtLookId1;
    TqxEdit *edtLinkman1;
    TqxEdit *edtTel1;
    TqxEdit *edtFax1;
    TqxEdit *edtAddr1;
    TqxEdit *edtZip1;
    TqxEdit *edtBank1;
    TqxEdit *edtBankId1;
    TqxEdit *edtUrl1;
    TqxEdit *edtEmail1;
    // A memo rather than an edit, so the note can span several lines.
    TqxMemo *edtNote1;

protected:
    // Refuses an empty company name; every other field is optional.
    bool CheckFields() override;
};
