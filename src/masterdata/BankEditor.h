/*
 * Declares the bank account dialog: two public edits with text accessors over them, and no
 * CheckFields override of its own.
 */
#pragma once

#include "masterdata/MasterEditor.h"

// The cash and bank account dialog.
class TBankEditorFrm : public TMasterEditorFrm
{
    Q_OBJECT
public:
    explicit TBankEditorFrm(QWidget *parent = nullptr);

    QString BankName() const;
    void setBankName(const QString &value);
    QString Note() const;
    void setNote(const QString &value);

    TqxEdit *edtName1;
    TqxEdit *edtNote1;
};
