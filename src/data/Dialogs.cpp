/*
 * Routes every user message through one place. showBox either hands the kind and text to an
 * installed responder, writes the text to standard error when there is no QApplication, or builds
 * a QMessageBox with the icon and buttons of its MsgKind. The public wrappers add line breaks and
 * padding to the text and turn the button chosen into a bool or a YesNoCancel. SetMessageResponder
 * swaps the single static responder that every later call consults first.
 */
#include "data/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <QMessageBox>
#include <QPushButton>

namespace {

MessageResponder &responder()
{
    // Function-local static, built on first use, so a responder can be installed before any box
    // has been shown.
    static MessageResponder r;
    return r;
}

// Whether the affirmative button was chosen. `cancelled`, where given, tells a question left
// without an answer (its cancel button, Escape, or no window to ask in) from a "no".
bool showBox(MsgKind kind, const QString &text, const QString &title = QString(),
             bool *cancelled = nullptr)
{
    // A responder answers alone and never sets `cancelled`, so AskYesNoCancel can then only get
    // Yes or No.
    if (responder())
        return responder()(kind, text);
    // Without windows (a command-line run, a service) there is nobody to click: the text
    // goes to standard error and the answer is the cautious one.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // The text is trimmed, so the "\r" and "\t" padding the wrappers add does not reach the
        // terminal.
        fprintf(stderr, "%s\n", text.trimmed().toLocal8Bit().constData());
        // With nobody to answer, the question counts as left unanswered: AskYesNoCancel returns
        // Cancel rather than No.
        if (cancelled)
            *cancelled = true;
        return false;
    }

    QMessageBox box(QApplication::activeWindow());
    if (!title.isEmpty())
        box.setWindowTitle(title);
    else
        box.setWindowTitle(QApplication::applicationDisplayName().isEmpty()
                                   ? QApplication::applicationName()
                                   : QApplication::applicationDisplayName());
    box.setText(text);
    QAbstractButton *yes = nullptr;
    switch (kind) {
    case MsgKind::Plain:
        // Told as it stands, but it is still information: one icon per kind of message.
        box.setIcon(QMessageBox::Information);
        yes = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        break;
    case MsgKind::Info:
        box.setIcon(QMessageBox::Information);
        yes = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        break;
    case MsgKind::ConfirmDelete:
        box.setIcon(QMessageBox::Warning);
        yes = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.setEscapeButton(box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole));
        break;
    case MsgKind::YesNo:
        box.setIcon(QMessageBox::Question);
        yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        box.setEscapeButton(box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole));
        break;
    case MsgKind::RetryCancel:
        box.setIcon(QMessageBox::Warning);
        yes = box.addButton(QStringLiteral("重试"), QMessageBox::AcceptRole);
        box.setEscapeButton(box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole));
        break;
    case MsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        yes = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        break;
    // This case returns on its own, because unlike the others it must tell the cancel button, or a
    // box closed with no button recorded, from "否".
    case MsgKind::YesNoCancel: {
        box.setIcon(QMessageBox::Question);
        yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        QAbstractButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
        box.setDefaultButton(qobject_cast<QPushButton *>(yes));
        box.exec();
        if (cancelled)
            *cancelled = box.clickedButton() == cancel || !box.clickedButton();
        return box.clickedButton() == yes;
    }
    case MsgKind::OkCancel:
        box.setIcon(QMessageBox::Question);
        yes = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        box.setEscapeButton(box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole));
        break;
    }
    // The affirmative button is the default, so Enter chooses it; for the cases with a cancel
    // button, Escape chooses that one.
    box.setDefaultButton(qobject_cast<QPushButton *>(yes));
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

MessageResponder SetMessageResponder(MessageResponder r)
{
    // The old responder is moved out before the new one is stored, so the caller gets back exactly
    // what was installed, empty if nothing was.
    MessageResponder old = std::move(responder());
    responder() = std::move(r);
    return old;
}

void ShowInfo(const QString &text)
{
    showBox(MsgKind::Info, QStringLiteral("\r\n") + text + QLatin1Char('\t'));
}

void ShowMessage(const QString &text, const QString &title)
{
    showBox(MsgKind::Plain, text, title);
}

bool ConfirmDelete(const QString &what)
{
    // An empty `what` becomes "当前记录", so the question always names something.
    const QString w = what.isEmpty() ? QStringLiteral("当前记录") : what;
    return showBox(MsgKind::ConfirmDelete, QStringLiteral("\r您确定要删除 %1 吗?\t\t").arg(w));
}

bool AskYesNo(const QString &text)
{
    return showBox(MsgKind::YesNo, QStringLiteral("\r") + text);
}

bool AskOkCancel(const QString &text)
{
    return showBox(MsgKind::OkCancel, QStringLiteral("\r") + text);
}

bool AskRetryCancel(const QString &text)
{
    return showBox(MsgKind::RetryCancel, QStringLiteral("\r") + text);
}

void ShowError(const QString &text)
{
    showBox(MsgKind::Error, QStringLiteral("\r\n") + text + QLatin1Char('\t'));
}

YesNoCancel AskYesNoCancel(const QString &text)
{
    bool cancelled = false;
    // Traced: a person clicking "取消" gives false with cancelled true, so Cancel; clicking "否"
    // gives false with cancelled false, so No.
    if (showBox(MsgKind::YesNoCancel, QStringLiteral("\r") + text, QString(), &cancelled))
        return YesNoCancel::Yes;
    return cancelled ? YesNoCancel::Cancel : YesNoCancel::No;
}
