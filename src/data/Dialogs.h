#pragma once

#include <QString>
#include <functional>

// The four message boxes through which nearly every message reaches the user.
enum class MsgKind { Info, ConfirmDelete, YesNo, OkCancel, Plain, RetryCancel, Error, YesNoCancel };

// Answers a message instead of a person (tests, scripted runs). Returns true for the
// affirmative button (OK or Yes). The text is the full text the box would show.
using MessageResponder = std::function<bool(MsgKind kind, const QString &text)>;

// Installs a responder and returns the previous one; an empty responder restores the
// real message boxes.
MessageResponder SetMessageResponder(MessageResponder responder);

void ShowInfo(const QString &text);
// A plain box with an OK button and the text as it stands (no added line breaks),
// titled with the program's name unless a title is given.
void ShowMessage(const QString &text, const QString &title = QString());
bool ConfirmDelete(const QString &what = QString());
bool AskYesNo(const QString &text);
bool AskOkCancel(const QString &text);
// A question with "是", "否" and "取消" (Escape). A responder answers true for Yes and false
// for No; only a person can cancel.
enum class YesNoCancel { Yes, No, Cancel };
YesNoCancel AskYesNoCancel(const QString &text);
// A warning with "重试" and "取消"; true for retry.
bool AskRetryCancel(const QString &text);
// An error the user must read (the database cannot be used): error icon, OK.
void ShowError(const QString &text);

// What a command says while the window it opens is not part of the program yet; every layer
// that has such commands (the main menu, the lists' import, the report designer) says the same.
inline const QString CommandNotOpenText = QStringLiteral("该功能尚未开放.");
