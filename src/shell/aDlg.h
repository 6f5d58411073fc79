#pragma once

#include "shell/a.h"

class QFrame;
class QPushButton;
class QVBoxLayout;

// Base of the modal dialogs: a client area above a line (BgBevel1) and the buttons OkBtn1
// "确定(&O)", CancelBtn1 "取消" and HelpBtn1 "帮助" at the bottom right. Esc cancels, Enter only
// moves between the fields. CloseQuery is asked when the dialog is about to close with OK;
// returning false keeps it open (subclasses check their input there and say what is wrong).
class TADlgFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TADlgFrm(QWidget *parent = nullptr);

    // The area above the button row where subclasses put their controls (give it a layout).
    QWidget *ClientArea() const { return m_client; }

    QFrame *BgBevel1;
    QPushButton *OkBtn1;
    QPushButton *CancelBtn1;
    QPushButton *HelpBtn1;

    void OkBtn1Click();
    void CancelBtn1Click();
    void HelpBtn1Click();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool EscCancels() const override { return true; }

private:
    QWidget *m_client;
    bool m_placed = false;
};

namespace DialogPlacement {
// Puts the button row behind every other control in the tab chain and gives the first other
// control the focus unless the dialog chose one itself.
void orderButtonsLast(QWidget *dialog, const QList<QWidget *> &buttons);
// Centres a window on another one (on the screen when `on` is null).
void centreOn(QWidget *window, const QWidget *on);
} // namespace DialogPlacement
