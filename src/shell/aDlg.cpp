#include "shell/aDlg.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace DialogPlacement {

void orderButtonsLast(QWidget *dialog, const QList<QWidget *> &buttons)
{
    // The buttons are made before any control of a subclass, so the tab chain would start with
    // them; the fields come first in a dialog, the buttons last.
    QList<QWidget *> others;
    for (QWidget *w = dialog->nextInFocusChain(); w != dialog; w = w->nextInFocusChain()) {
        if (!buttons.contains(w) && dialog->isAncestorOf(w))
            others.append(w);
    }
    QWidget *prev = nullptr;
    for (QWidget *w : others) {
        if (w->focusPolicy() & Qt::TabFocus)
            prev = w;
    }
    for (QWidget *b : buttons) {
        if (prev)
            QWidget::setTabOrder(prev, b);
        prev = b;
    }

    QWidget *focus = dialog->focusWidget();
    if (focus && !buttons.contains(focus))
        return;
    for (QWidget *w : others) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(dialog) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void centreOn(QWidget *window, const QWidget *on)
{
    QRect area;
    if (on && on->isVisible())
        area = on->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    QRect r = window->frameGeometry();
    r.moveCenter(area.center());
    window->move(r.topLeft());
}

} // namespace DialogPlacement

TADlgFrm::TADlgFrm(QWidget *parent)
    : TaFrm(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("ADlgFrm"));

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
    OkBtn1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    OkBtn1->setObjectName(QStringLiteral("OkBtn1"));
    CancelBtn1 = new QPushButton(QStringLiteral("取消"), this);
    CancelBtn1->setObjectName(QStringLiteral("CancelBtn1"));
    HelpBtn1 = new QPushButton(QStringLiteral("帮助"), this);
    HelpBtn1->setObjectName(QStringLiteral("HelpBtn1"));
    // Enter moves between the fields; no button is pressed by it unless it has the focus.
    for (QPushButton *b : {OkBtn1, CancelBtn1, HelpBtn1}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        row->addWidget(b);
    }
    outer->addLayout(row);

    connect(OkBtn1, &QPushButton::clicked, this, &TADlgFrm::OkBtn1Click);
    connect(CancelBtn1, &QPushButton::clicked, this, &TADlgFrm::CancelBtn1Click);
    connect(HelpBtn1, &QPushButton::clicked, this, &TADlgFrm::HelpBtn1Click);
}

void TADlgFrm::OkBtn1Click()
{
    accept();
}

void TADlgFrm::CancelBtn1Click()
{
    reject();
}

void TADlgFrm::HelpBtn1Click()
{
    ShowHelp(QString());
}

void TADlgFrm::done(int result)
{
    if (result == Accepted && !CloseQuery())
        return;
    TaFrm::done(result);
}

void TADlgFrm::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        DialogPlacement::orderButtonsLast(this, {OkBtn1, CancelBtn1, HelpBtn1});
        DialogPlacement::centreOn(this, parentWidget() ? parentWidget()->window() : nullptr);
    }
}

void TADlgFrm::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar is a cancel: nothing to check.
    QDialog::closeEvent(event);
}
