#pragma once

#include "shell/aDlg.h"

class QLineEdit;
class TOperator;

// "更改密码": the current user, the current password and the new one typed twice. It refuses
// to close with OK while the two new passwords differ, and, when it knows the operator, while
// the current password is wrong: the focus then goes back to the box at fault.
class TPasswordChangerFrm : public TADlgFrm
{
    Q_OBJECT
public:
    // Without an operator only the two new passwords are compared.
    explicit TPasswordChangerFrm(QWidget *parent = nullptr, TOperator *op = nullptr);

    QLineEdit *edtLoginId1; // read-only
    QLineEdit *edtPassword1; // current password
    QLineEdit *edtNewPassword1;
    QLineEdit *edtNewPassword2;

    bool CloseQuery() override;

private:
    TOperator *m_op;
};

// The password change of an operator: shows the dialog until it is cancelled or the typed
// current password is right, then stores the new one. Returns whether it was changed.
bool RunPasswordChange(TOperator &op, QWidget *parent = nullptr);
