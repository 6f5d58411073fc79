/*
 * Builds the shared dialog frame. ButtonRowDialog lays out a client area, a separator line and a
 * button row ending with HelpBtn1, and records the row's buttons in m_rowButtons. Subclasses add
 * buttons before HelpBtn1 with addRowButton, and TADlgFrm adds OK and Cancel that way. On the
 * first show only, the row moves to the end of the tab chain and the window is centred on
 * centreTarget(). TADlgFrm routes accept through done(), where CloseQuery decides whether the
 * dialog closes.
 */
#include "shell/aDlg.h"

#include "platform/core/Guard.h"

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
    // The focus chain is a ring, so walking from the dialog's successor back to the dialog visits
    // each widget once; widgets outside the dialog are skipped.
    for (QWidget *w = dialog->nextInFocusChain(); w != dialog; w = w->nextInFocusChain()) {
        if (!buttons.contains(w) && dialog->isAncestorOf(w))
            others.append(w);
    }
    // prev ends as the last tab-focusable control, and the buttons are chained after it in row
    // order. With no such control, the buttons are only chained to one another.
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

    // A focus that the dialog gave a field itself is kept. Focus on a row button, or no focus at
    // all, moves to the first visible, enabled, tab-focusable field.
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
    // The geometry of an invisible target is not used; the primary screen's free area is used
    // instead.
    if (on && on->isVisible())
        area = on->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither a visible target nor a screen, the window stays where it is.
    if (area.isEmpty())
        return;
    QRect r = window->frameGeometry();
    // Frame geometry includes the title bar, so the whole window is centred, not just its
    // contents.
    r.moveCenter(area.center());
    window->move(r.topLeft());
}

} // namespace DialogPlacement

namespace {

// Enter moves between the fields; a button is pressed by it only when it has the focus.
QPushButton *makeButton(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Neither flag is set, so QDialog never picks these buttons for Enter.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

ButtonRowDialog::ButtonRowDialog(QWidget *parent)
    : TaFrm(parent, Qt::Dialog)
{
    auto *outer = new QVBoxLayout(this);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("ClientArea1"));
    outer->addWidget(m_client, 1);

    BgBevel1 = new QFrame(this);
    BgBevel1->setObjectName(QStringLiteral("BgBevel1"));
    BgBevel1->setFrameShape(QFrame::HLine);
    BgBevel1->setFrameShadow(QFrame::Sunken);
    outer->addWidget(BgBevel1);

    m_row = new QHBoxLayout;
    m_row->addStretch(1);
    HelpBtn1 = makeButton(this, QStringLiteral("帮助"), QStringLiteral("HelpBtn1"));
    m_row->addWidget(HelpBtn1);
    m_rowButtons.append(HelpBtn1);
    outer->addLayout(m_row);

    connect(HelpBtn1, &QPushButton::clicked, this, &ButtonRowDialog::HelpBtn1Click);
}

QPushButton *ButtonRowDialog::addRowButton(const QString &caption, const QString &name)
{
    QPushButton *b = makeButton(this, caption, name);
    // Inserting at HelpBtn1's index keeps Help last: OK and then Cancel give the row stretch, OK,
    // Cancel, Help.
    m_row->insertWidget(m_row->indexOf(HelpBtn1), b);
    // The list mirrors the layout order, which orderButtonsLast uses as the tab order.
    m_rowButtons.insert(m_rowButtons.indexOf(HelpBtn1), b);
    return b;
}

QPushButton *ButtonRowDialog::addSideButton(QBoxLayout *column, const QString &caption,
                                            const QString &name)
{
    // Side buttons belong to the client area and are not added to m_rowButtons.
    QPushButton *b = makeButton(m_client, caption, name);
    column->addWidget(b);
    return b;
}

void ButtonRowDialog::HelpBtn1Click()
{
    ShowHelp(QString());
}

void ButtonRowDialog::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    // The flag keeps a dialog that is shown again from being re-centred or losing the focus the
    // user left.
    if (!m_placed) {
        m_placed = true;
        DialogPlacement::orderButtonsLast(this, m_rowButtons);
        DialogPlacement::centreOn(this, centreTarget());
    }
}

void ButtonRowDialog::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar is a cancel: nothing to check.
    QDialog::closeEvent(event);
}

// ------------------------------------------------------------------------------------------
// TADlgFrm

TADlgFrm::TADlgFrm(QWidget *parent)
    : ButtonRowDialog(parent)
{
    setObjectName(QStringLiteral("ADlgFrm"));
    OkBtn1 = addRowButton(QStringLiteral("确定(&O)"), QStringLiteral("OkBtn1"));
    CancelBtn1 = addRowButton(QStringLiteral("取消"), QStringLiteral("CancelBtn1"));
    connect(OkBtn1, &QPushButton::clicked, this, &TADlgFrm::OkBtn1Click);
    connect(CancelBtn1, &QPushButton::clicked, this, &TADlgFrm::CancelBtn1Click);
}

void TADlgFrm::OkBtn1Click()
{
    accept();
}

void TADlgFrm::CancelBtn1Click()
{
    reject();
}

void TADlgFrm::done(int result)
{
    // A check that fails (a save the database refused) keeps the dialog open, as a refusal
    // does: nothing was accepted.
    if (result == Accepted && !GuardedValue(this, false, [this] { return CloseQuery(); }))
        return;
    // Rejections, and acceptances that pass CloseQuery, reach QDialog's done, which ends exec()
    // with that result.
    TaFrm::done(result);
}

const QWidget *TADlgFrm::centreTarget() const
{
    // The top-level window containing the parent, so a dialog opened from a child widget centres
    // on that whole window.
    return parentWidget() ? parentWidget()->window() : nullptr;
}
