#pragma once

#include "shell/aDlg.h"

// Base of the information windows (about box, tips ...): the buttons CloseBtn1 "关闭" and
// HelpBtn1 "帮助". Closing, Esc included, is a cancel. Centred on the main window.
class TAInfoDlgFrm : public ButtonRowDialog
{
    Q_OBJECT
public:
    explicit TAInfoDlgFrm(QWidget *parent = nullptr);

    QPushButton *CloseBtn1;

    void CloseBtn1Click();

protected:
    const QWidget *centreTarget() const override;
};
