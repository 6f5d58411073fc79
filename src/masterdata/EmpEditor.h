/*
 * Declares the employee dialog: paired getters and setters for the name, sex, phone, address and
 * note boxes, ClearFields to empty them, and an override of the base dialog's CheckFields.
 */
#pragma once

#include "masterdata/MasterEditor.h"

// The employee dialog.
class TEmployeeEditorFrm : public TMasterEditorFrm
{
    Q_OBJECT
public:
    explicit TEmployeeEditorFrm(QWidget *parent = nullptr);

    QString EmpName() const;
    void setEmpName(const QString &value);
    QString Sex() const;
    void setSex(const QString &value);
    QString Tel() const;
    void setTel(const QString &value);
    QString Addr() const;
    void setAddr(const QString &value);
    QString Note() const;
    void setNote(const QString &value);

    void ClearFields();

    TqxEdit *edtName1;
    TqxComboBox *cmbSex1;
    TqxEdit *edtTel1;
    TqxEdit *edtAddr1;
    TqxMemo *mmNote1;

protected:
    bool CheckFields() override;
};
