/*
 * Declares the department dialog on top of TMasterEditorFrm: five text values (name, Mgr, Tel,
 * Addr, Note), each with a getter and setter, five public edit boxes, ClearFields to empty the
 * form, and an override of CheckFields.
 */
#pragma once

#include "masterdata/MasterEditor.h"

// The department dialog.
class THouseEditorFrm : public TMasterEditorFrm
{
    Q_OBJECT
public:
    explicit THouseEditorFrm(QWidget *parent = nullptr);

    QString HouseName() const;
    void setHouseName(const QString &value);
    QString Mgr() const;
    void setMgr(const QString &value);
    QString Tel() const;
    void setTel(const QString &value);
    QString Addr() const;
    void setAddr(const QString &value);
    QString Note() const;
    void setNote(const QString &value);

    void ClearFields();

    TqxEdit *edtName1;
    TqxEdit *edtMgr1;
    TqxEdit *edtTel1;
    TqxEdit *edtAddr1;
    TqxEdit *edtNote1;

protected:
    bool CheckFields() override;
};
