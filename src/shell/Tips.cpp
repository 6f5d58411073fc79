/*
 * Builds the tip-of-the-day dialog: an icon beside a heading, a read-only memo holding one tip, a
 * checkbox for showing the window at start, and two buttons. Tips gather in m_tips through
 * AddTips. ShowTip draws one at random and falls back to DefaultTips when the list is empty; both
 * buttons call it, so "prior" and "next" each just draw another random tip. showEvent fills an
 * empty memo before the window appears, the checkbox writes the start-up setting on every click,
 * and Execute runs a modal instance loaded with the defaults.
 */
#include "shell/Tips.h"

#include "data/qxProj.h"
#include "platform/core/Guard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

TTipsFrm::TTipsFrm(QWidget *parent)
    : TAInfoDlgFrm(parent)
{
    setObjectName(QStringLiteral("TipsFrm"));
    setWindowTitle(QStringLiteral("每日一贴"));

    auto *row = new QHBoxLayout(ClientArea());
    auto *bulb = new QLabel(ClientArea());
    bulb->setObjectName(QStringLiteral("Image1"));
    bulb->setPixmap(QIcon::fromTheme(QStringLiteral("dialog-information")).pixmap(48, 48));
    bulb->setAlignment(Qt::AlignTop);
    row->addWidget(bulb);

    auto *column = new QVBoxLayout;
    auto *heading = new QLabel(QStringLiteral("您知道吗？"), ClientArea());
    heading->setObjectName(QStringLiteral("Label1"));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    column->addWidget(heading);
    Memo1 = new QPlainTextEdit(ClientArea());
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setMinimumSize(340, 140);
    column->addWidget(Memo1, 1);

    auto *bottom = new QHBoxLayout;
    CheckBox1 = new QCheckBox(QStringLiteral("启动时显示每日一贴"), ClientArea());
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    bottom->addWidget(CheckBox1, 1);
    btnPrior1 = new QPushButton(QStringLiteral("前一贴"), ClientArea());
    btnPrior1->setObjectName(QStringLiteral("btnPrior1"));
    btnNext1 = new QPushButton(QStringLiteral("后一贴"), ClientArea());
    btnNext1->setObjectName(QStringLiteral("btnNext1"));
    for (QPushButton *b : {btnPrior1, btnNext1}) {
        // With auto-default off, neither button becomes the default when it has focus, so Enter
        // does not draw a tip.
        b->setAutoDefault(false);
        bottom->addWidget(b);
        connect(b, &QPushButton::clicked, this, &TTipsFrm::ShowTip);
    }
    column->addLayout(bottom);
    row->addLayout(column, 1);

    // The checkbox starts from the stored setting; clicked, unlike toggled, is not emitted by
    // setChecked, so this line does not write the setting back.
    CheckBox1->setChecked(gKeyValues->DailyTipPrompt());
    // Written at every click, so the choice holds even if the window is left some other way.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool checked) {
        Guarded(this, [checked] { gKeyValues->SetDailyTipPrompt(checked); });
    });
}

void TTipsFrm::AddTips(const QStringList &tips)
{
    m_tips += tips;
}

void TTipsFrm::ShowTip()
{
    // Refilling an empty list keeps bounded() from being called with zero.
    if (m_tips.isEmpty())
        m_tips = DefaultTips();
    // bounded(n) gives 0 to n-1; with the eight default tips i is 0 to 7, and two calls in a row
    // may return the same tip.
    const int i = int(QRandomGenerator::global()->bounded(qsizetype(m_tips.size())));
    // The two leading line breaks push the tip down from the memo's top edge.
    Memo1->setPlainText(QStringLiteral("\n\n") + m_tips.at(i));
}

void TTipsFrm::showEvent(QShowEvent *event)
{
    // The window never opens on an empty memo.
    if (Memo1->toPlainText().trimmed().isEmpty())
        ShowTip();
    TAInfoDlgFrm::showEvent(event);
}

QStringList TTipsFrm::DefaultTips()
{
    return {
            QStringLiteral("在所有录入和编辑界面中,敲回车可将焦点移到下一个框内"),
            QStringLiteral("编制单据时,在表格中可以按回车跳入下一个编辑框内,提高录入效率"),
            QStringLiteral("个人桌面上的功能图标可以自由拖动并具有记忆功能"),
            QStringLiteral("在所有窗体上按F1键可打开相应的帮助"),
            QStringLiteral("在所有模式窗体中,按ESC键相当于按“取消”按纽退出该窗体"),
            QStringLiteral("一般的表格都可以隐藏或显示某列,调整各列宽度及前后位置,并可以保存下来"),
            QStringLiteral("所有业务都可以自定义打印，请点开“打印设计”来操作"),
            QStringLiteral("所有表格内的数据都可以导出到Excel、网页等格式文件"),
    };
}

void TTipsFrm::Execute(QWidget *parent)
{
    TTipsFrm frm(parent);
    // The tip is placed before exec, so showEvent finds the memo filled and does not draw a second
    // one.
    frm.AddTips(DefaultTips());
    frm.ShowTip();
    frm.exec();
}
