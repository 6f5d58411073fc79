#pragma once

#include "data/InputLimits.h"
#include "data/Operators.h"
#include "shell/aDlg.h"

#include <functional>

class QLineEdit;
class QListWidget;

// "操作员属性": an operator's login id, name, contact, note, password (typed twice) and rights.
// The rights list shows the rows its owner added, each item carrying its right number. OK runs
// the save action its owner set; a refused save keeps the dialog open with the box at fault
// named and focused.
class TOperatorEditorFrm : public TADlgFrm
{
    Q_OBJECT
public:
    explicit TOperatorEditorFrm(QWidget *parent = nullptr);

    QLineEdit *edtUserId1;
    QLineEdit *edtName1;
    QLineEdit *edtContact1;
    QLineEdit *edtNote1;
    QLineEdit *edtPassword1;
    QLineEdit *edtPassword2;
    QListWidget *CheckListBox1;

    // Appends rights to the list (unticked), in the order given.
    void AddRights(const QList<TRightItem> &rights);

    QString UserId() const;
    void SetUserId(const QString &value);
    // An existing operator's id cannot change: the box is read-only and looks like the window.
    void SetUserIdReadOnly(bool readOnly);
    QString Passwd() const;
    void SetPasswd(const QString &value);
    // The rights text of the ticked items in list order; writing ticks exactly the items whose
    // number the text holds.
    QString Rights() const;
    void SetRights(const QString &value);
    QString EmpName() const;
    void SetEmpName(const QString &value);
    QString EmpTel() const;
    void SetEmpTel(const QString &value);
    QString EmpNote() const;
    void SetEmpNote(const QString &value);

    // The password boxes of an existing operator show a stand-in, never the stored value.
    // While both still hold it the stored password is kept.
    void ShowPasswordPlaceholder();
    bool PasswordChanged() const;

    // Empties every box, unticks every right and makes the id editable.
    void Clear();

    // What OK does once the input is complete; an error it raises is explained and keeps the
    // dialog open. Cleared by Clear.
    void SetSaveAction(std::function<void()> save) { m_save = std::move(save); }

    bool CloseQuery() override;

private:
    TInputLimits m_limits;
    std::function<void()> m_save;
};
