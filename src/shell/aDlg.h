#pragma once

#include "shell/a.h"

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QPushButton;

// What the modal dialogs and the information windows share: a client area above a line
// (BgBevel1) and a row of buttons at the bottom right that ends with HelpBtn1 "帮助". Enter
// presses a button only when it has the focus, Esc cancels, and closing from the title bar
// is a cancel too. When first shown, the row goes last in the tab chain and the window is
// centred on centreTarget().
class ButtonRowDialog : public TaFrm
{
    Q_OBJECT
public:
    // The area above the button row where subclasses put their controls (give it a layout).
    QWidget *ClientArea() const { return m_client; }

    QFrame *BgBevel1;
    QPushButton *HelpBtn1;

    void HelpBtn1Click();

protected:
    explicit ButtonRowDialog(QWidget *parent);

    // A button of the bottom row, placed before HelpBtn1.
    QPushButton *addRowButton(const QString &caption, const QString &name);
    // A button of a column beside a list in the client area.
    QPushButton *addSideButton(QBoxLayout *column, const QString &caption, const QString &name);
    // The window to centre on (null: the screen).
    virtual const QWidget *centreTarget() const = 0;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool EscCancels() const override { return true; }

private:
    QWidget *m_client;
    QHBoxLayout *m_row;
    QList<QWidget *> m_rowButtons;
    bool m_placed = false;
};

// Base of the modal dialogs: the buttons OkBtn1 "确定(&O)", CancelBtn1 "取消" and HelpBtn1
// "帮助". CloseQuery is asked when the dialog is about to close with OK; returning false keeps
// it open (subclasses check their input there and say what is wrong). Centred on the window
// of its parent.
class TADlgFrm : public ButtonRowDialog
{
    Q_OBJECT
public:
    explicit TADlgFrm(QWidget *parent = nullptr);

    QPushButton *OkBtn1;
    QPushButton *CancelBtn1;

    void OkBtn1Click();
    void CancelBtn1Click();

    void done(int result) override;

protected:
    const QWidget *centreTarget() const override;
};

namespace DialogPlacement {
// Puts the button row behind every other control in the tab chain and gives the first other
// control the focus unless the dialog chose one itself.
void orderButtonsLast(QWidget *dialog, const QList<QWidget *> &buttons);
// Centres a window on another one (on the screen when `on` is null).
void centreOn(QWidget *window, const QWidget *on);
} // namespace DialogPlacement
