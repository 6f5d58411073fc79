#pragma once

#include "shell/PickMenu.h"
#include "shell/a.h"

#include <QDate>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QListWidget>
#include <QPair>
#include <QPoint>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QToolButton;
class QFrame;

// The personal desktop: free-placed large icons, several selected at once and dragged together.
class TDesktopView : public QListWidget
{
    Q_OBJECT
public:
    explicit TDesktopView(QWidget *parent = nullptr);

    // The icon's place in the view's content (unscrolled) coordinates. A place set here is
    // kept when the view lays its icons out again; the others flow as the width allows.
    QPoint IconPos(QListWidgetItem *item) const;
    void SetIconPos(QListWidgetItem *item, const QPoint &pos);

    void doItemsLayout() override;
    // Moves every selected icon by the offset.
    void MoveSelected(const QPoint &offset);

    // Where the last mouse press on the view was (viewport coordinates).
    QPoint DragStart() const { return m_dragStart; }
    // The drop of a drag that started at DragStart(): only list views are accepted as sources.
    bool DropAt(QObject *source, const QPoint &viewportPos);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    static constexpr int PlaceRole = Qt::UserRole + 1;
    QPoint m_dragStart;
};

// The main window: menu, tool bar, date and lunar panel, personal desktop, status bar.
class TmainFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TmainFrm(QWidget *parent = nullptr);
    ~TmainFrm() override;

    // Logs an operator in (the command line's three parameters at start-up, otherwise the
    // login window). On success shows the login id and rebuilds the desktop with its stored
    // positions; after a failed re-login the previous operator stays logged in.
    bool DoLogin(bool atStartup = false);

    void RebuildDesktop(bool withPositions);
    void SaveDesktop();
    void BuildToolsMenu();

    // Runs the main-menu command of that caption as a click on it would (right check first).
    // False when there is no such command.
    bool RunCommand(const QString &caption);

    // The date lines for a day; the constructor fills them for Today().
    void ShowDate(const QDate &date);

    // "Today" for the date panel; tests fix it.
    static QDate Today();
    static void SetTodayOverride(const QDate &date);

    QMenuBar *MainMenu1() const { return m_menuBar; }
    QMenu *TopMenu(const QString &caption) const;
    QAction *FindCommand(const QString &caption) const;
    TDesktopView *Desktop() const { return ListView1; }
    QMenu *DesktopMenu() const { return PopupMenu1; }
    // Enables the popup menu's items for the current selection (also done before it shows).
    void UpdatePopupMenu();

    // The icons of the desktop image list: 0 others, 1 business, 2 reports.
    static QIcon DesktopIcon(int imageIndex);

    // Actions the shell windows of this program run. Tests replace them.
    struct Hooks
    {
        std::function<bool(bool atStartup)> login; // steps 1 and 2 of the login
        std::function<bool(QWidget *owner)> pickMenu; // the desktop picker; true for OK
        std::function<void(QWidget *owner)> feedback; // the feedback window
        std::function<bool()> feedbackPrompt; // FeedbackPrompt of the settings store
    };
    static Hooks SetHooks(Hooks hooks);

Q_SIGNALS:
    // The close handling has run to its end and the connection is closed: the program may end.
    void CloseFinished();

protected:
    // The close handling: every other window first (one that refuses keeps the main window
    // open, with the desktop and the connection untouched), then the desktop, the feedback
    // window when asked for, the automatic backup, and the connection.
    void closeEvent(QCloseEvent *event) override;

private:
    // Closes every other visible window; false as soon as one refuses.
    bool closeOtherWindows();
    void buildMenu();
    void buildToolBar();
    void buildPanel();
    void bindCommands();
    void bind(const QString &caption, std::function<void()> action);
    void runAction(QAction *action);
    void onSelectionChanged();
    void openSelected();
    void removeSelected();
    void alignSelected(bool top);
    void pickDesktop();
    void runCalculator();
    static void openFileBeside(const QString &fileName);

    QMenuBar *m_menuBar;
    QToolBar *ToolBar1;
    QToolButton *tbCalc1;
    QToolButton *tbWeb1;
    QFrame *Panel1;
    QLabel *Image2;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *lblLunarCaption;
    QLabel *lblLoginId1;
    QLabel *Label8;
    QLabel *Label9;
    TDesktopView *ListView1;
    QMenu *PopupMenu1;
    QAction *actOpen;
    QAction *actPick;
    QAction *actRemove;
    QAction *actAlignTop;
    QAction *actAlignLeft;
    QAction *actRearrange;
    QStatusBar *StatusBar1;
    QMenu *m_toolsMenu = nullptr;
    QHash<QAction *, std::function<void()>> m_bound;
    bool m_closed = false;
};

// The application's main window while it exists.
extern TmainFrm *mainFrm;

// Runs the application's message loop while the main window is shown and returns its result
// (0 at once when the window is not shown). The loop ends when the main window's close
// handling has finished, not when the window hides: the feedback window and the backup's
// dialogs of that handling run in this loop, and closing one of them while the main window is
// hidden does not end the program either.
int RunMainWindowLoop(TmainFrm &main);

// Names the database now connected in the main window's status line (after a move switched
// the program to another one). Does nothing while there is no main window.
void ShowConnectedDatabase();
