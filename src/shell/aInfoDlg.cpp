#include "shell/aInfoDlg.h"

#include "shell/aDlg.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TAInfoDlgFrm::TAInfoDlgFrm(QWidget *parent)
    : TaFrm(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("AInfoDlgFrm"));

    auto *outer = new QVBoxLayout(this);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea1"));
    outer->addWidget(m_client, 1);

    BgBevel1 = new QFrame(this);
    BgBevel1->setObjectName(QStringLiteral("BgBevel1"));
    BgBevel1->setFrameShape(QFrame::HLine);
    BgBevel1->setFrameShadow(QFrame::Sunken);
    outer->addWidget(BgBevel1);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    CloseBtn1 = new QPushButton(QStringLiteral("关闭"), this);
    CloseBtn1->setObjectName(QStringLiteral("CloseBtn1"));
    HelpBtn1 = new QPushButton(QStringLiteral("帮助"), this);
    HelpBtn1->setObjectName(QStringLiteral("HelpBtn1"));
    for (QPushButton *b : {CloseBtn1, HelpBtn1}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        row->addWidget(b);
    }
    outer->addLayout(row);

    connect(CloseBtn1, &QPushButton::clicked, this, &TAInfoDlgFrm::CloseBtn1Click);
    connect(HelpBtn1, &QPushButton::clicked, this, &TAInfoDlgFrm::HelpBtn1Click);
}

void TAInfoDlgFrm::CloseBtn1Click()
{
    reject();
}

void TAInfoDlgFrm::HelpBtn1Click()
{
    ShowHelp(QString());
}

void TAInfoDlgFrm::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        DialogPlacement::orderButtonsLast(this, {CloseBtn1, HelpBtn1});
        DialogPlacement::centreOn(this, MainForm());
    }
}

void TAInfoDlgFrm::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
}
