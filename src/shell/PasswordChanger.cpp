/*
 * Asks for a new password, typed twice, and for the current one, and stores the new password only
 * after both checks pass. RunPasswordChange shows the login id and runs the dialog; CloseQuery
 * keeps it open until the new passwords match and, when an operator was given, until the current
 * password passes CheckPassword. Only an accepted dialog leads to SetPassword.
 */
#include "shell/PasswordChanger.h"

#include "data/Dialogs.h"
#include "data/Operators.h"
#include "shell/Login.h"

#include <QFormLayout>
#include <QLineEdit>

TPasswordChangerFrm::TPasswordChangerFrm(QWidget *parent, TOperator *op)
    : TADlgFrm(parent)
    , m_op(op)
{
    setObjectName(QStringLiteral("PasswordChangerFrm"));
    setWindowTitle(QStringLiteral("更改密码"));

    auto *form = new QFormLayout(ClientArea());
    auto edit = [this](const char *name, bool masked) {
        auto *e = new QLineEdit(ClientArea());
        e->setObjectName(QLatin1String(name));
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    edtLoginId1 = edit("edtLoginId1", false);
    edtLoginId1->setReadOnly(true);
    // With no focus the read-only id box is skipped by Tab, so the cursor starts in the
    // current-password box.
    edtLoginId1->setFocusPolicy(Qt::NoFocus);
    edtPassword1 = edit("edtPassword1", true);
    edtNewPassword1 = edit("edtNewPassword1", true);
    edtNewPassword2 = edit("edtNewPassword2", true);
    form->addRow(QStringLiteral("当前用户"), edtLoginId1);
    form->addRow(QStringLiteral("当前密码"), edtPassword1);
    form->addRow(QStringLiteral("新密码"), edtNewPassword1);
    form->addRow(QStringLiteral("新密码验证"), edtNewPassword2);
}

bool TPasswordChangerFrm::CloseQuery()
{
    // The new pair is checked first, so when both checks fail the user fixes the new passwords
    // before being told about the current one.
    if (edtNewPassword1->text() != edtNewPassword2->text()) {
        ShowMessage(QStringLiteral("两次输入的新密码不一样,请确认并重新输入."));
        edtNewPassword1->clear();
        edtNewPassword2->clear();
        edtNewPassword1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Checked against the stored hash; the typed text is never compared in the clear.
    if (m_op && !m_op->CheckPassword(edtPassword1->text())) {
        ShowInfo(QStringLiteral("当前密码验证失败,请确认并重新输入."));
        edtPassword1->setFocus(Qt::OtherFocusReason);
        // The wrong current password is selected rather than cleared, so typing replaces it.
        edtPassword1->selectAll();
        return false;
    }
    return true;
}

bool RunPasswordChange(TOperator &op, QWidget *parent)
{
    TPasswordChangerFrm frm(parent, &op);
    frm.edtLoginId1->setText(op.LoginId);
    if (frm.exec() != QDialog::Accepted)
        return false;
    // Reached only through an accepted dialog, which CloseQuery allows only after both checks, so
    // the new text here has been confirmed.
    op.SetPassword(frm.edtNewPassword1->text());
    ShowInfo(QStringLiteral("密码更改成功! 下次登陆时请使用新密码."));
    return true;
}
