#pragma once

#include "shell/a.h"

class QFrame;
class QPushButton;

// Base of the information windows (about box, tips ...): a client area above a line
// (BgBevel1) and the buttons CloseBtn1 "关闭" and HelpBtn1 "帮助". Closing, Esc included, is a
// cancel. Centred on the main window.
class TAInfoDlgFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TAInfoDlgFrm(QWidget *parent = nullptr);

    QWidget *ClientArea() const { return m_client; }

    QFrame *BgBevel1;
    QPushButton *CloseBtn1;
    QPushButton *HelpBtn1;

    void CloseBtn1Click();
    void HelpBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool EscCancels() const override { return true; }

private:
    QWidget *m_client;
    bool m_placed = false;
};
