#pragma once

#include "shell/aDlg.h"

#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>

class QAction;
class QListWidget;
class QMenu;
class QMenuBar;

// An ordered name=value list, as the desktop text is kept: one "caption=x,y" line per icon.
// A line without "=" has an empty name and never matches a command.
class TNameValueList
{
public:
    void SetText(const QString &text);
    QString Text() const;
    int Count() const { return int(m_lines.size()); }
    int IndexOfName(const QString &name) const;
    QString Name(int i) const { return m_lines.at(i).first; }
    QString Value(int i) const { return m_lines.at(i).second; }
    QString Value(const QString &name) const;
    // Replaces the value of the name, or appends the line.
    void SetValue(const QString &name, const QString &value);
    void Remove(const QString &name);
    void Clear() { m_lines.clear(); }

private:
    QList<QPair<QString, QString>> m_lines;
};

// The operator's desktop text in operator.Menus.
QString ReadDesktopText(const QString &loginId);
void WriteDesktopText(const QString &loginId, const QString &text);

// Parses a stored icon position: "x,y" gives the point, while "0,0" and a text without a comma
// give none (the icon keeps the place the view gives it).
bool ParseIconPosition(const QString &value, QPoint *pos);

// Captions compared as the menu does: "&" ignored, letters without regard to case.
bool SameCaption(const QString &a, const QString &b);

// A menu caption as the menu shows it: the accelerator marks go ("文件(&F)" -> "文件(F)"),
// a doubled "&&" stays as one "&".
QString ShownCaption(const QString &caption);

// Depth-first search below a menu: first its direct items, then, in menu order, the items with
// a submenu. Null when no item has the caption.
QAction *FindCommand(QMenu *menu, const QString &caption);

// The desktop picker: the main menu's commands by top-level menu, ticked when they are on the
// operator's desktop. Every command is offered whatever the operator's rights; the right is
// checked when the command runs. OK writes the choice to the operator's desktop text. The
// lists show the captions as the menu does; each item carries its action's own text, which is
// what the desktop text keeps.
class TPickMenuFrm : public TADlgFrm
{
    Q_OBJECT
public:
    TPickMenuFrm(QMenuBar *mainMenu, QWidget *parent = nullptr);

    QListWidget *ListBox1;
    QListWidget *CheckListBox1;

    // Shows the commands of the top-level menu in the row (after keeping the ticks of the page
    // shown so far).
    void ListBox1Click();
    // Takes the ticks of the page shown into the desktop list.
    void CollectTicks();
    // The desktop text as it stands now.
    QString MenusText() const { return m_menus.Text(); }

    bool CloseQuery() override;

private:
    QMenuBar *m_mainMenu;
    TNameValueList m_menus;
};
