/*
 * Information window whose row adds only Close, which rejects, so CloseQuery never runs; it
 * centres on the main window.
 */
#include "shell/aInfoDlg.h"

#include <QPushButton>

TAInfoDlgFrm::TAInfoDlgFrm(QWidget *parent)
    : ButtonRowDialog(parent)
{
    setObjectName(QStringLiteral("AInfoDlgFrm"));
    CloseBtn1 = addRowButton(QStringLiteral("关闭"), QStringLiteral("CloseBtn1"));
    connect(CloseBtn1, &QPushButton::clicked, this, &TAInfoDlgFrm::CloseBtn1Click);
}

void TAInfoDlgFrm::CloseBtn1Click()
{
    reject();
}

const QWidget *TAInfoDlgFrm::centreTarget() const
{
    return MainForm();
}
