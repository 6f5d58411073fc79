#pragma once

#include <QDialog>
#include <QString>

class QKeyEvent;

// Where a mouse position falls on the frame of a borderless window.
enum class HitArea { Client, Left, Top, Right, Bottom, TopLeft, TopRight, BottomRight, BottomLeft };

// Border hit-testing of a borderless window of w x h pixels for the position (x, y) in client
// coordinates: a 10-pixel square at each corner and a 5-pixel band along each edge resize the
// window; everything else is client area.
HitArea HitTest(int x, int y, int w, int h);

// The window edges that a resize from this area moves (none for the client area).
Qt::Edges HitAreaEdges(HitArea area);

// The help topic of a window: its objectName without the trailing "Frm" ("SaleBillFrm" ->
// "SaleBill", "mainFrm" -> "main"); the last three characters go whatever they are.
QString HelpTopicFor(const QString &objectName);

// The title the window system gets for a window titled `title`. The platform appends the
// program's display name to every title that does not already end with it, so a title that
// names the program elsewhere ("澄川销售管理系统 - 单机版 1.65") would show the name twice.
// There the name moves to the end, where the platform leaves it alone ("单机版 1.65 -
// 澄川销售管理系统"). Other titles pass unchanged.
QString PlatformWindowTitle(const QString &title, const QString &programName);

// The main window, for dialogs that centre on it and windows that belong to it: the top-level
// widget named "mainFrm", or null while there is none.
QWidget *MainForm();

// Base of nearly every window of the program.
//
// A QDialog, so that the modal dialogs among its descendants can exec() and every window shares
// one key and close handling; windows that are not dialogs get the Qt::Window type.
//
// Keys the controls leave unused reach the form: Enter moves the focus to the next control in
// tab order, except in memos (QPlainTextEdit, QTextEdit) and grids (QAbstractItemView), which use
// Enter themselves, and on push buttons, which Enter clicks when they have the focus; Enter never
// presses a default button. F1 shows the window's help. Esc cancels a modal window. The window
// system gets the title through PlatformWindowTitle, so no title shows the program's name twice.
class TaFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TaFrm(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    // Shows the help page of `topic`; an empty topic stands for this window's own topic
    // (HelpTopicFor its objectName).
    virtual void ShowHelp(const QString &topic = QString());

    // Asked before the window closes; returning false keeps it open. Plain windows ask it on
    // every close, dialogs only when they close with OK (a cancelled dialog needs no checks).
    // An error it raises is reported once and keeps the window open too.
    virtual bool CloseQuery() { return true; }

    // A borderless window resizes itself from its edges and corners (see HitTest).
    void SetBorderless(bool on);
    bool IsBorderless() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

    // Whether Esc cancels this window; by default only while it is modal.
    virtual bool EscCancels() const;

    // The Enter and F1 handling; true when the key was used.
    bool HandleFormKey(QKeyEvent *event);

private:
    void updatePlatformTitle();
};
