/*
 * Builds and runs the program's main window: a menu bar filled from the command table, a tool bar,
 * a date panel, and a per-operator desktop of command icons. Every menu action carries "Tag" and
 * "Right" properties; runAction checks the right and then runs a registered command, a shell
 * action kept in m_bound, or Commands::Run, so menu, tool bar, desktop icons and RunCommand share
 * one path. The desktop is stored per login id as name=x,y text; it is saved before a re-login and
 * at close, and rebuilt after each login. Closing runs a fixed sequence and ends with
 * CloseFinished, which RunMainWindowLoop turns into the end of the loop. Hooks and the today
 * override let tests replace the dialogs and the date.
 */
#include "shell/main.h"

#include "data/Database.h"
#include "data/Dialogs.h"
#include "data/Links.h"
#include "data/Operators.h"
#include "data/Paths.h"
#include "data/qxProj.h"
#include "platform/core/Guard.h"
#include "shell/About.h"
#include "shell/Commands.h"
#include "shell/Feedback.h"
#include "shell/Login.h"
#include "shell/Lunar.h"
#include "shell/OperatorList.h"
#include "shell/PickMenu.h"
#include "shell/Startup.h"
#include "shell/Tips.h"
#include "shell/Tools.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor only while it still points at that window.
TmainFrm *mainFrm = nullptr;

// ---------------------------------------------------------------------------------------------
// The desktop view

TDesktopView::TDesktopView(QWidget *parent)
    : QListWidget(parent)
{
    // Same name as the view in the main window, so findChild lookups by "ListView1" reach it.
    setObjectName(QStringLiteral("ListView1"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Free);
    setResizeMode(QListView::Adjust);
    setIconSize(QSize(32, 32));
    setGridSize(QSize(96, 72));
    setWordWrap(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    // Drags stay inside the view; dropEvent repositions the icons instead of letting the view
    // insert copies.
    setDragDropMode(QAbstractItemView::DragDrop);
    // A copy, so that the view never removes the dragged icons after the drop: the drop
    // itself moves them.
    setDefaultDropAction(Qt::CopyAction);
    // The main window answers customContextMenuRequested with its own popup menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
}

// The rectangle is in content coordinates, so the place does not change with scrolling.
QPoint TDesktopView::IconPos(QListWidgetItem *item) const
{
    return rectForIndex(indexFromItem(item)).topLeft();
}

void TDesktopView::SetIconPos(QListWidgetItem *item, const QPoint &pos)
{
    // Storing the place in PlaceRole is what lets doItemsLayout put the icon back after a
    // relayout; setPositionForIndex alone would be lost on the next resize.
    item->setData(PlaceRole, pos);
    setPositionForIndex(pos, indexFromItem(item));
}

// Icons with no PlaceRole keep the place the base layout flowed them to.
void TDesktopView::doItemsLayout()
{
    // The view lays its icons out afresh whenever it changes size; the icons the user (or the
    // stored desktop) placed go back to their places.
    QListWidget::doItemsLayout();
    // A relayout happens on every resize, so without this loop every moved icon would jump back
    // into the grid.
    for (int i = 0; i < count(); ++i) {
        const QVariant place = item(i)->data(PlaceRole);
        if (place.isValid())
            setPositionForIndex(place.toPoint(), indexFromItem(item(i)));
    }
}

void TDesktopView::MoveSelected(const QPoint &offset)
{
    const QList<QListWidgetItem *> items = selectedItems();
    for (QListWidgetItem *item : items)
        SetIconPos(item, IconPos(item) + offset);
    // Repaints at once, because moving positions by hand does not schedule a repaint of the
    // viewport.
    viewport()->update();
}

// Returns false so that the drop event can be ignored; the caller does not insert any data.
bool TDesktopView::DropAt(QObject *source, const QPoint &viewportPos)
{
    // Only a list view as the drag source counts, so drags from other programs or widgets are
    // refused.
    if (!qobject_cast<QListView *>(source))
        return false;
    // The offset is the drop point minus the press point: pressing at (40,30) and dropping at
    // (140,80) moves every selected icon by (100,50).
    MoveSelected(viewportPos - m_dragStart);
    return true;
}

void TDesktopView::mousePressEvent(QMouseEvent *event)
{
    // Recorded on every press, because a drag begins with a press and DropAt measures the move
    // from here.
    m_dragStart = event->position().toPoint();
    QListWidget::mousePressEvent(event);
}

void TDesktopView::dragEnterEvent(QDragEnterEvent *event)
{
    // Both enter and move must be accepted, or the drag never reaches dropEvent; the copy action
    // keeps the view from deleting the dragged items after the drop.
    if (qobject_cast<QListView *>(event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TDesktopView::dragMoveEvent(QDragMoveEvent *event)
{
    if (qobject_cast<QListView *>(event->source())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TDesktopView::dropEvent(QDropEvent *event)
{
    // The icons have already moved inside DropAt, so accepting here only reports success to the
    // drag.
    if (DropAt(event->source(), event->position().toPoint())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// ---------------------------------------------------------------------------------------------
// The shell's own windows

namespace {
namespace ShellWindows {

// Thin wrappers that run the shell's own windows; the main window calls them whenever no test hook
// replaces them.
void EditCompany()
{
    gCompany->Edit(false);
}

void Operators(QWidget *owner)
{
    TOperatorsFrm::Execute(owner);
}

void Tools(QWidget *owner)
{
    TToolsFrm::Execute(owner);
}

void Tips(QWidget *owner)
{
    TTipsFrm::Execute(owner);
}

void About(QWidget *owner)
{
    // A modal box on the stack: it is destroyed as soon as exec returns.
    TaboutFrm box(owner);
    box.exec();
}

void Feedback(QWidget *owner)
{
    TFeedbackFrm frm(owner);
    frm.exec();
}

bool FeedbackPrompt()
{
    return gKeyValues->FeedbackPrompt();
}

bool Login(QWidget *owner, bool atStartup)
{
    return LoginOperator(atStartup, owner);
}

} // namespace ShellWindows
} // namespace

// ---------------------------------------------------------------------------------------------
// The main window

namespace {

// A default QDate is invalid, so Today() uses the clock until a test sets a date.
QDate &todayOverride()
{
    static QDate d;
    return d;
}

// Function-local statics, so the hooks and the override exist before the first use and are shared
// by every TmainFrm.
TmainFrm::Hooks &hooks()
{
    static TmainFrm::Hooks h;
    return h;
}

// Put in Label9 whenever no desktop icon is selected.
const QString DeselectedHint = QStringLiteral("请从桌面或菜单中选择您要的操作。");

// Icons come from the desktop's freedesktop theme; Adwaita stands behind a desktop that names
// none (and behind the bare platforms of scripted runs).
QIcon themeIcon(const QStringList &names, QStyle::StandardPixmap fallback)
{
    // Empty or hicolor means that no real theme is set; Adwaita is then used for this and for
    // every later lookup.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    // Newer themes keep many action icons only in their symbolic form.
    for (const QString &name : names) {
        // Each name is tried plain and then with "-symbolic" before the next name is tried; for
        // example, "help-faq", then "help-faq-symbolic", then "help-browser".
        for (const QString &candidate : {name, name + QStringLiteral("-symbolic")}) {
            const QIcon icon = QIcon::fromTheme(candidate);
            if (!icon.isNull())
                return icon;
        }
    }
    // The style's standard pixmap is used only when no candidate name is found in the theme.
    return QApplication::style()->standardIcon(fallback);
}

} // namespace

TmainFrm::Hooks TmainFrm::SetHooks(Hooks h)
{
    // Returns the hooks it replaces, so a test can put them back afterwards.
    Hooks previous = hooks();
    hooks() = std::move(h);
    return previous;
}

QDate TmainFrm::Today()
{
    // With an override of, for example, 2030-01-01, the date panel shows that day whatever the
    // clock says.
    return todayOverride().isValid() ? todayOverride() : QDate::currentDate();
}

void TmainFrm::SetTodayOverride(const QDate &date)
{
    todayOverride() = date;
}

QIcon TmainFrm::DesktopIcon(int imageIndex)
{
    // Any index other than 1 or 2 gets the system icon; RebuildDesktop maps the out-of-range tags
    // of tool links to 0 first.
    switch (imageIndex) {
    case 1:
        return themeIcon({QStringLiteral("x-office-document"), QStringLiteral("text-x-generic")},
                         QStyle::SP_FileIcon);
    case 2:
        return themeIcon(
                {QStringLiteral("x-office-spreadsheet"), QStringLiteral("office-chart-bar")},
                QStyle::SP_FileDialogDetailedView);
    default:
        return themeIcon(
                {QStringLiteral("applications-system"), QStringLiteral("preferences-system")},
                QStyle::SP_DesktopIcon);
    }
}

TmainFrm::TmainFrm(QWidget *parent)
    : TaFrm(parent)
{
    setObjectName(QStringLiteral("mainFrm"));
    // Set early so that code reached while the window is still being built can already find it.
    mainFrm = this;
    // 1. Caption
    setWindowTitle(QStringLiteral("%1 - %2").arg(gProductName, gEdition));
    setWindowIcon(DesktopIcon(0));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MainMenu1"));
    // Kept inside the window, so that the layout places it above the tool bar on every platform.
    m_menuBar->setNativeMenuBar(false);
    layout->setMenuBar(m_menuBar);
    // The menu must exist before the commands are bound and before the tool bar or desktop look up
    // their captions.
    buildMenu();

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(ToolBar1);
    buildToolBar();

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    layout->addLayout(body, 1);
    // Panel1 is created inside buildPanel, so it can only be added after that call.
    buildPanel();
    body->addWidget(Panel1);

    ListView1 = new TDesktopView(this);
    ListView1->setAutoFillBackground(true);
    ListView1->setBackgroundRole(QPalette::Base);
    body->addWidget(ListView1, 1);
    connect(ListView1, &QListWidget::itemSelectionChanged, this, &TmainFrm::onSelectionChanged);
    // A double click runs the selected icon's command in the same way as the popup's open action.
    connect(ListView1, &QListWidget::itemDoubleClicked, this, [this] { openSelected(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    actOpen = PopupMenu1->addAction(QStringLiteral("打开"), this, [this] { openSelected(); });
    PopupMenu1->addSeparator();
    actPick = PopupMenu1->addAction(QStringLiteral("设置我的桌面"), this,
                                    [this] { RunCommand(QStringLiteral("设置我的个人桌面")); });
    actRemove = PopupMenu1->addAction(QStringLiteral("从我的桌面中删除"), this,
                                      [this] { removeSelected(); });
    PopupMenu1->addSeparator();
    actAlignTop = PopupMenu1->addAction(QStringLiteral("顶对齐"), this,
                                        [this] { alignSelected(true); });
    actAlignLeft = PopupMenu1->addAction(QStringLiteral("左对齐"), this,
                                         [this] { alignSelected(false); });
    PopupMenu1->addSeparator();
    // Guarded runs the two steps together, so the rebuild does not happen unless the save has been
    // attempted.
    actRearrange = PopupMenu1->addAction(QStringLiteral("重新排列我的桌面"), this, [this] {
        // The icons flow anew only once their places are stored.
        Guarded(this, [this] {
            SaveDesktop();
            // False: the new items carry no PlaceRole, so they all flow into the grid again.
            RebuildDesktop(false);
        });
    });
    // Refreshed when the menu shows and again just before it pops up on a right click, so the
    // enabled items always match the selection.
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TmainFrm::UpdatePopupMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        UpdatePopupMenu();
        PopupMenu1->popup(ListView1->viewport()->mapToGlobal(pos));
    });
    // Nothing is selected yet, so open, remove and align start disabled.
    UpdatePopupMenu();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    // 2. and 3. The date lines
    ShowDate(Today());
    // 4. The logo
    const QString logo = Paths::besideExe(QStringLiteral("logo.jpg"));
    if (QFileInfo::exists(logo)) {
        const QPixmap pic(logo, "JPG");
        if (!pic.isNull()) {
            // Panel1 is 200 wide and its margins are 8 each side, so a logo 300 px wide is scaled
            // to 184 px, while one 120 px wide stays at 120, because it is never enlarged.
            Image2->setPixmap(pic.scaledToWidth(qMin(pic.width(), Panel1->width() - 16),
                                                Qt::SmoothTransformation));
            Image2->show();
        }
    }
    // 5. The tools menu
    BuildToolsMenu();
    // 6. The status bar
    auto *source = new QLabel(gDatabase->GetDataSource(), StatusBar1);
    source->setObjectName(QStringLiteral("StatusText1"));
    StatusBar1->addWidget(source, 1);
    // 7. The commands' actions
    bindCommands();
    // 8. Sales plans are not offered: their commands leave the menu, so neither the tool bar
    // nor the desktop can reach them.
    for (const auto &[menu, caption] :
         {std::pair {QStringLiteral("业务(&B)"), QStringLiteral("销售计划")},
          std::pair {QStringLiteral("报表(&R)"), QStringLiteral("计划进度表")}}) {
        // Runs after bindCommands, so any bound entry is removed from m_bound together with the
        // action before the action is deleted.
        if (QMenu *m = TopMenu(menu)) {
            if (QAction *a = ::FindCommand(m, caption)) {
                m->removeAction(a);
                m_bound.remove(a);
                delete a;
            }
        }
    }
    resize(1024, 720);
}

TmainFrm::~TmainFrm()
{
    // Only cleared while it still refers to this window, so a newer main window remains reachable
    // through mainFrm.
    if (mainFrm == this)
        mainFrm = nullptr;
}

void TmainFrm::buildMenu()
{
    // Menus are keyed by their full caption, accelerator included, since the command table names
    // them that way.
    QHash<QString, QMenu *> menus;
    for (const QString &caption : MainMenuCaptions()) {
        QMenu *m = m_menuBar->addMenu(caption);
        m->setToolTipsVisible(true);
        menus.insert(caption, m);
    }
    // Null when no top menu has this caption; BuildToolsMenu then does nothing.
    m_toolsMenu = menus.value(QStringLiteral("工具(&T)"));
    for (const TCommandDef &def : MainCommandTable()) {
        QMenu *m = menus.value(def.Menu);
        // A caption of "-" in the table becomes a separator and never gets an action.
        if (def.Caption == QLatin1String("-")) {
            m->addSeparator();
            continue;
        }
        QAction *a = m->addAction(def.Caption);
        // RebuildDesktop reads Tag to choose the icon, and runAction reads Right to know which
        // right to check; 0 means no check.
        a->setProperty("Tag", def.Tag);
        a->setProperty("Right", def.Right);
        a->setStatusTip(def.Hint);
        // The caption stands in as the tool tip when the table gives no hint.
        a->setToolTip(def.Hint.isEmpty() ? def.Caption : def.Hint);
        connect(a, &QAction::triggered, this, [this, a] { runAction(a); });
    }
}

void TmainFrm::buildToolBar()
{
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    auto add = [this](const QString &caption, const QString &command, const QStringList &icons,
                      QStyle::StandardPixmap fallback) {
        QAction *a = ToolBar1->addAction(themeIcon(icons, fallback), caption);
        a->setToolTip(caption);
        // The button runs a command by its menu caption, so it follows any rebinding and right
        // check of that command and does nothing when the caption is not in the menu.
        connect(a, &QAction::triggered, this, [this, command] { RunCommand(command); });
        // Returns the button Qt created for the action, so that it can be given an object name.
        return qobject_cast<QToolButton *>(ToolBar1->widgetForAction(a));
    };
    add(QStringLiteral("帮助文件"), QStringLiteral("帮助文件"), {QStringLiteral("help-contents")},
        QStyle::SP_DialogHelpButton);
    ToolBar1->addSeparator();
    add(QStringLiteral("重新登陆"), QStringLiteral("重新登陆"),
        {QStringLiteral("system-switch-user"), QStringLiteral("system-users")},
        QStyle::SP_BrowserReload);
    add(QStringLiteral("桌面设置"), QStringLiteral("设置我的个人桌面"),
        {QStringLiteral("user-desktop"), QStringLiteral("preferences-desktop")},
        QStyle::SP_DesktopIcon);
    ToolBar1->addSeparator();
    tbCalc1 = add(QStringLiteral("计算器"), QStringLiteral("计算器"),
                  {QStringLiteral("accessories-calculator")}, QStyle::SP_ComputerIcon);
    tbCalc1->setObjectName(QStringLiteral("tbCalc1"));
    ToolBar1->addSeparator();
    add(QStringLiteral("常见问题"), QStringLiteral("常见问题"),
        {QStringLiteral("help-faq"), QStringLiteral("help-browser")},
        QStyle::SP_MessageBoxQuestion);
    tbWeb1 = add(QStringLiteral("访问网站"), QStringLiteral("澄川官方网站"),
                 {QStringLiteral("web-browser"), QStringLiteral("applications-internet")},
                 QStyle::SP_DriveNetIcon);
    tbWeb1->setObjectName(QStringLiteral("tbWeb1"));
    ToolBar1->addSeparator();
    add(QStringLiteral("退出系统"), QStringLiteral("退出系统"),
        {QStringLiteral("application-exit"), QStringLiteral("system-log-out")},
        QStyle::SP_DialogCloseButton);
}

void TmainFrm::buildPanel()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(200);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *v = new QVBoxLayout(Panel1);
    v->setContentsMargins(8, 8, 8, 8);
    // Draws a sunken horizontal rule across the panel between groups of labels.
    auto line = [this, v] {
        auto *shape = new QFrame(Panel1);
        shape->setFrameShape(QFrame::HLine);
        shape->setFrameShadow(QFrame::Sunken);
        v->addWidget(shape);
    };
    auto label = [this](const QString &name, const QString &text) {
        auto *l = new QLabel(text, Panel1);
        if (!name.isEmpty())
            l->setObjectName(name);
        l->setWordWrap(true);
        return l;
    };
    Image2 = label(QStringLiteral("Image2"), QString());
    Image2->setAlignment(Qt::AlignCenter);
    Image2->hide(); // until there is a logo to show
    v->addWidget(Image2);
    line();
    v->addWidget(label(QString(), QStringLiteral("今天是:")));
    Label2 = label(QStringLiteral("Label2"), QString());
    v->addWidget(Label2);
    // Hidden together with Label3 by ShowDate for days that have no lunar text.
    lblLunarCaption = label(QStringLiteral("lblLunarCaption1"), QStringLiteral("农  历:"));
    v->addWidget(lblLunarCaption);
    Label3 = label(QStringLiteral("Label3"), QString());
    v->addWidget(Label3);
    v->addWidget(label(QString(), QStringLiteral("操作员:")));
    lblLoginId1 = label(QStringLiteral("lblLoginId1"), QString());
    QFont bold = lblLoginId1->font();
    bold.setBold(true);
    lblLoginId1->setFont(bold);
    v->addWidget(lblLoginId1);
    line();
    Label8 = label(QStringLiteral("Label8"), QStringLiteral("双击项目打开该窗体。"));
    v->addWidget(Label8);
    Label9 = label(QStringLiteral("Label9"), QStringLiteral("更多的信息请查阅帮助。"));
    v->addWidget(Label9);
    line();
    // The stretch keeps the labels at the top when the panel is taller than its contents.
    v->addStretch(1);
}

void TmainFrm::ShowDate(const QDate &date)
{
    // dayOfWeek gives 1 for Monday up to 7 for Sunday; % 7 turns Sunday into 0, the first entry
    // here.
    static const char *const weekdays[]
            = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    // Numbers are padded with zeros to a fixed width: 5 March 2024 gives the year 2024, the month
    // 03 and the day 05.
    Label2->setText(QStringLiteral("%1年%2月%3日 %4")
                            .arg(date.year(), 4, 10, QLatin1Char('0'))
                            .arg(date.month(), 2, 10, QLatin1Char('0'))
                            .arg(date.day(), 2, 10, QLatin1Char('0'))
                            .arg(QString::fromUtf8(weekdays[date.dayOfWeek() % 7])));
    // The lunar tables end with 2050: outside them only the Gregorian line is shown.
    const QString lunar = LunarDayText(date);
    // An empty lunar text clears the line as well as hiding it, so no earlier day's text is left
    // behind.
    if (lunar.isEmpty())
        Label3->clear();
    else
        Label3->setText(QStringLiteral("%1 %2").arg(ChineseYearName(date.year()), lunar));
    Label3->setVisible(!lunar.isEmpty());
    lblLunarCaption->setVisible(!lunar.isEmpty());
}

QMenu *TmainFrm::TopMenu(const QString &caption) const
{
    const QList<QAction *> tops = m_menuBar->actions();
    for (QAction *a : tops) {
        // Only actions that open a submenu count, and captions are compared with SameCaption.
        if (a->menu() && SameCaption(a->text(), caption))
            return a->menu();
    }
    return nullptr;
}

QAction *TmainFrm::FindCommand(const QString &caption) const
{
    // The menu bar is searched as the root menu: its direct items are the top-level menus.
    const QList<QAction *> tops = m_menuBar->actions();
    // Top-level items are tried before the deep search, so a top-level caption wins over a command
    // with the same caption inside a menu.
    for (QAction *a : tops) {
        if (SameCaption(a->text(), caption))
            return a;
    }
    for (QAction *a : tops) {
        // Menus are then searched in menu-bar order, and the first match is returned.
        if (QAction *found = ::FindCommand(a->menu(), caption))
            return found;
    }
    return nullptr;
}

void TmainFrm::bind(const QString &caption, std::function<void()> action)
{
    // A caption not in the menu is skipped silently; binding the same action twice keeps only the
    // later function.
    if (QAction *a = FindCommand(caption))
        m_bound.insert(a, std::move(action));
}

void TmainFrm::bindCommands()
{
    bind(QStringLiteral("公司信息"), [] { ShellWindows::EditCompany(); });
    bind(QStringLiteral("操作员及权限"), [this] { ShellWindows::Operators(this); });
    bind(QStringLiteral("重新登陆"), [this] { DoLogin(false); });
    bind(QStringLiteral("更改我的密码"), [] { gOperator->ChangePassword(); });
    bind(QStringLiteral("设置我的个人桌面"), [this] { pickDesktop(); });
    bind(QStringLiteral("退出系统"), [this] { close(); });
    // An empty action: unless a command of this caption is registered, clicking it does nothing
    // rather than falling through to Commands::Run.
    bind(QStringLiteral("更多的分析可以定制..."), [] {});
    bind(QStringLiteral("计事本"), [] { RunSystemTool(QStringLiteral("NotePad.exe")); });
    bind(QStringLiteral("计算器"), [this] { runCalculator(); });
    bind(QStringLiteral("设置工具..."), [this] {
        ShellWindows::Tools(this);
        // The tools menu is rebuilt right after the tools window closes, so any change to the
        // links shows at once.
        BuildToolsMenu();
    });
    bind(QStringLiteral("帮助文件"), [this] { ShowHelp(QString()); });
    bind(QStringLiteral("每日一贴"), [this] { ShellWindows::Tips(this); });
    bind(QStringLiteral("常见问题"), [this] { ShowHelp(QStringLiteral("faq")); });
    bind(QStringLiteral("自述文件"),
         [] { TmainFrm::openFileBeside(QStringLiteral("readme.txt")); });
    bind(QStringLiteral("最新功能"),
         [] { TmainFrm::openFileBeside(QStringLiteral("whatsnew.txt")); });
    bind(QStringLiteral("澄川官方网站"),
         [] { OpenAddress(QUrl::fromUserInput(ReadMakerContacts().Web)); });
    bind(QStringLiteral("给澄川发电子邮件"), [] {
        OpenAddress(MailUrl(ReadMakerContacts().SalesMail,
                            QStringLiteral("%1 购买咨询").arg(gProductName)));
    });
    bind(QStringLiteral("用户反馈表"), [this] {
        // Same choice between hook and window as at close, so tests see one feedback window
        // whichever way it is opened.
        if (hooks().feedback)
            hooks().feedback(this);
        else
            ShellWindows::Feedback(this);
    });
    bind(QStringLiteral("关于..."), [this] { ShellWindows::About(this); });
}

void TmainFrm::runAction(QAction *action)
{
    // Commands also run outside event handlers (the prompts at start-up): their errors reach
    // the application-wide handler either way, and a refused right (shown already) ends the
    // command silently.
    Guarded(this, [this, action] {
        // Right 0 skips the check; for any other value the check comes before every one of the
        // three branches.
        if (const int right = action->property("Right").toInt())
            gOperator->CheckRight(right);
        // A registered action takes the place of the shell's own (tool links excepted: their
        // titles are the user's and may repeat a command's caption).
        const bool link = action->property("Link").toBool();
        const auto bound = m_bound.constFind(action);
        // Tool links bypass registered commands, so a link titled like a registered command still
        // runs its link.
        if (!link && Commands::IsRegistered(action->text())) {
            Commands::Run(action->text(), this);
        } else if (bound != m_bound.constEnd()) {
            // Copied out of the hash before it runs: a bound action such as the tools setup
            // rebuilds the tools menu, which removes and inserts entries of m_bound while it is
            // running.
            const std::function<void()> run = bound.value();
            run();
        } else {
            // Neither registered nor bound: Commands::Run is handed the caption anyway.
            Commands::Run(action->text(), this);
        }
    });
}

bool TmainFrm::RunCommand(const QString &caption)
{
    QAction *a = FindCommand(caption);
    // A caption naming a submenu is refused in the same way as an unknown one.
    if (!a || a->menu())
        return false;
    runAction(a);
    return true;
}

void TmainFrm::runCalculator()
{
    // The calculator places itself where the desktop's window manager puts new windows.
    RunSystemTool(QStringLiteral("calc.exe"));
}

void TmainFrm::openFileBeside(const QString &fileName)
{
    // Says so when the file is missing or nothing can open it.
    OpenFileBesideExe(fileName);
}

bool TmainFrm::DoLogin(bool atStartup)
{
    // The outgoing operator's layout is saved before the login window can switch to another
    // operator; at start-up there is none to save.
    if (!atStartup && !gOperator->LoginId.isEmpty())
        SaveDesktop(); // the icons may have moved since they were loaded
    const bool ok = hooks().login ? hooks().login(atStartup) : ShellWindows::Login(this, atStartup);
    if (!ok)
        return false;
    lblLoginId1->setText(gOperator->LoginId);
    // True: positions stored for the new operator are applied to the rebuilt icons.
    RebuildDesktop(true);
    return true;
}

void TmainFrm::RebuildDesktop(bool withPositions)
{
    ListView1->clear();
    TNameValueList list;
    // With nobody logged in the list stays empty, and so does the desktop.
    if (!gOperator->LoginId.isEmpty())
        list.SetText(ReadDesktopText(gOperator->LoginId));
    QList<QPair<QListWidgetItem *, QString>> added;
    for (int i = 0; i < list.Count(); ++i) {
        QAction *a = FindCommand(list.Name(i));
        // Entries whose caption no longer names a command, for example one removed at start-up,
        // are dropped from the desktop.
        if (!a || a->menu() || list.Name(i).isEmpty())
            continue;
        int tag = a->property("Tag").toInt();
        // Only 0 to 2 are icon indices; a tool link's Tag holds its Id, so a link with Id 7 gets
        // icon 0.
        if (tag < 0 || tag > 2)
            tag = 0; // tool links carry their Id
        auto *item = new QListWidgetItem(DesktopIcon(tag), a->text(), ListView1);
        added.append({item, list.Value(i)});
    }
    // Laid out once first, so icons without a usable stored place already have flowed places;
    // stored places are then set over them.
    if (withPositions) {
        ListView1->doItemsLayout();
        for (const auto &[item, value] : added) {
            QPoint pos;
            // An entry whose value does not parse keeps its flowed place and gets no PlaceRole.
            if (ParseIconPosition(value, &pos))
                ListView1->SetIconPos(item, pos);
        }
    }
    ListView1->viewport()->update();
    UpdatePopupMenu();
}

void TmainFrm::SaveDesktop()
{
    // Without a login id there is no key to store the desktop under.
    if (gOperator->LoginId.isEmpty())
        return;
    TNameValueList list;
    for (int i = 0; i < ListView1->count(); ++i) {
        QListWidgetItem *item = ListView1->item(i);
        const QPoint p = ListView1->IconPos(item);
        // Stored by caption as x,y in content coordinates, for example "96,144" for an icon at
        // (96,144).
        list.SetValue(item->text(), QStringLiteral("%1,%2").arg(p.x()).arg(p.y()));
    }
    WriteDesktopText(gOperator->LoginId, list.Text());
}

void TmainFrm::BuildToolsMenu()
{
    if (!m_toolsMenu)
        return;
    const QList<QAction *> items = m_toolsMenu->actions();
    // The first five actions of the tools menu stay; every later one is taken out of the menu and
    // m_bound and then deleted.
    for (int i = 5; i < items.size(); ++i) {
        m_toolsMenu->removeAction(items.at(i));
        m_bound.remove(items.at(i));
        delete items.at(i);
    }
    // Without a connection the links cannot be read, so the menu keeps only its fixed actions.
    if (!gDatabase->Connected())
        return;
    const TLinkSet links;
    for (const TLink &link : links.Links()) {
        const int id = link.Id;
        QAction *a = m_toolsMenu->addAction(link.Title);
        a->setProperty("Tag", id);
        // The Link property makes runAction prefer the bound function over a registered command of
        // the same caption.
        a->setProperty("Link", true);
        a->setStatusTip(link.Note);
        a->setToolTip(link.Note.isEmpty() ? link.Title : link.Note);
        connect(a, &QAction::triggered, this, [this, a] { runAction(a); });
        // Only the Id is captured, and the link is loaded again on each run, so what runs is
        // whatever is stored at the time of the click.
        m_bound.insert(a, [this, id] {
            TLink link;
            if (link.Load(id))
                link.Run(this);
        });
    }
}

void TmainFrm::onSelectionChanged()
{
    UpdatePopupMenu();
    QListWidgetItem *item = ListView1->currentItem();
    // Falls back to the first selected item when the current item is missing or not selected; an
    // extended selection can leave it that way.
    if (!item || !item->isSelected()) {
        const QList<QListWidgetItem *> selected = ListView1->selectedItems();
        item = selected.isEmpty() ? nullptr : selected.first();
    }
    if (!item) {
        Label9->setText(DeselectedHint);
        return;
    }
    const QAction *a = FindCommand(item->text());
    // The icon's command supplies the hint through its status tip; an icon whose command is gone
    // leaves the label blank.
    Label9->setText(a ? a->statusTip() : QString());
}

void TmainFrm::UpdatePopupMenu()
{
    const qsizetype n = ListView1->selectedItems().size();
    // Open needs exactly one icon, remove at least one, and both aligns at least two, since one
    // icon has nothing to align with.
    actOpen->setEnabled(n == 1);
    actPick->setEnabled(true);
    actRemove->setEnabled(n >= 1);
    actAlignTop->setEnabled(n >= 2);
    actAlignLeft->setEnabled(n >= 2);
    actRearrange->setEnabled(true);
}

void TmainFrm::openSelected()
{
    const QList<QListWidgetItem *> selected = ListView1->selectedItems();
    QListWidgetItem *item = ListView1->currentItem();
    if (!item || !item->isSelected())
        item = selected.isEmpty() ? nullptr : selected.first();
    if (item)
        RunCommand(item->text());
}

void TmainFrm::removeSelected()
{
    const QList<QListWidgetItem *> selected = ListView1->selectedItems();
    // Deleting a QListWidgetItem also removes it from its view.
    for (QListWidgetItem *item : selected)
        delete item;
    // Called directly, so that the hint and the popup's enabled items follow the removal.
    onSelectionChanged();
}

void TmainFrm::alignSelected(bool top)
{
    QListWidgetItem *focused = ListView1->currentItem();
    const QList<QListWidgetItem *> selected = ListView1->selectedItems();
    if (!focused || !focused->isSelected()) {
        if (selected.isEmpty())
            return;
        focused = selected.first();
    }
    // The anchor is the current item when selected, otherwise the first selected: with an anchor
    // at (200,40), top alignment moves an icon at (300,90) to (300,40).
    const QPoint anchor = ListView1->IconPos(focused);
    for (QListWidgetItem *item : selected) {
        QPoint p = ListView1->IconPos(item);
        if (top)
            p.setY(anchor.y());
        else
            p.setX(anchor.x());
        // SetIconPos stores each new place, so the alignment survives later relayouts and gets
        // saved.
        ListView1->SetIconPos(item, p);
    }
    ListView1->viewport()->update();
}

void TmainFrm::pickDesktop()
{
    bool ok = false;
    if (hooks().pickMenu) {
        ok = hooks().pickMenu(this);
    } else {
        // The picker is given the menu bar, whose commands are the choices offered.
        TPickMenuFrm picker(m_menuBar, this);
        ok = picker.exec() == QDialog::Accepted;
    }
    // Rebuilt only on OK, with positions, so icons already on the desktop keep their stored
    // places.
    if (ok)
        RebuildDesktop(true);
}

bool TmainFrm::closeOtherWindows()
{
    // Closing one window may close or delete others: hold them weakly.
    QList<QPointer<QWidget>> windows;
    // A snapshot taken before any close, so windows opened or closed during the loop do not
    // disturb it.
    const QList<QWidget *> all = QApplication::topLevelWidgets();
    for (QWidget *w : all) {
        if (w != this && w->isVisible())
            windows.append(w);
    }
    for (const QPointer<QWidget> &w : windows) {
        // A document window with unsaved changes may ask first; its "cancel" stops the close.
        if (w && w->isVisible() && !w->close())
            return false;
    }
    // Lets the events that the closes posted run before the main window's own close continues.
    QApplication::processEvents();
    return true;
}

void TmainFrm::closeEvent(QCloseEvent *event)
{
    // Once the close handling has run, any later close event is accepted at once, so the sequence
    // never runs twice.
    if (m_closed) {
        event->accept();
        return;
    }
    // 1. Every other window first; document windows may still ask to save, and a window that
    // stays open keeps the main window open with it.
    // 2. The window's own close processing, which hides it.
    const bool agreed = GuardedValue(this, false, [&] {
        // A refusal here leaves the desktop, the operator and the connection untouched.
        if (!closeOtherWindows())
            return false;
        event->accept();
        // The base class may still ignore the event; its answer is what decides.
        TaFrm::closeEvent(event);
        return event->isAccepted();
    });
    if (!agreed) {
        event->ignore();
        return;
    }
    // Hidden first and marked closed before the slow steps, so that a second close during the
    // feedback window or the backup is simply accepted.
    hide();
    m_closed = true;
    // From here on the close goes through to its end: a step that fails is reported and the
    // next one runs, so that the connection is closed and the program ends in any case.
    // Without a logged-in operator (a login cancelled at start) there is nothing to keep.
    const bool keep = GuardedValue(
            this, false, [] { return !gOperator->LoginId.isEmpty() && gDatabase->Connected(); });
    // Each step below has its own Guarded, so a failure in one does not skip the next.
    if (keep) {
        // 3.
        Guarded(this, [this] { SaveDesktop(); });
        // 4.
        Guarded(this, [this] {
            const bool prompt = hooks().feedbackPrompt ? hooks().feedbackPrompt()
                                                       : ShellWindows::FeedbackPrompt();
            if (!prompt)
                return;
            if (hooks().feedback)
                hooks().feedback(this);
            else
                ShellWindows::Feedback(this);
        });
        // 5.
        Guarded(this, [] { RunAutoBackup(); });
    }
    // 6.
    Guarded(this, [] { gDatabase->SetConnected(false); });
    // RunMainWindowLoop has connected this, queued, to quit.
    emit CloseFinished();
}

int RunMainWindowLoop(TmainFrm &main)
{
    // A window that is not shown would never close, so no loop is started.
    if (!main.isVisible())
        return 0;
    // The main window hides before its close handling shows the feedback window and the
    // backup's dialogs; a message box without an owner closing then would otherwise count as
    // the last window and end the loop under them. The program ends when the close handling
    // has finished (queued, so that the close event itself completes first), or with the
    // window should it ever be destroyed without closing.
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    // The scope guard puts the old setting back and drops both connections once exec returns.
    QApplication::setQuitOnLastWindowClosed(false);
    const QMetaObject::Connection finished = QObject::connect(
            &main, &TmainFrm::CloseFinished, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    const QMetaObject::Connection destroyed = QObject::connect(
            &main, &QObject::destroyed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    const auto restore = qScopeGuard([&] {
        QObject::disconnect(finished);
        QObject::disconnect(destroyed);
        QApplication::setQuitOnLastWindowClosed(quitOnLast);
    });
    return QApplication::exec();
}

void ShowConnectedDatabase()
{
    if (!mainFrm)
        return;
    // The label is found by the object name given it in the constructor; it is left alone if it
    // has gone.
    if (auto *source = mainFrm->findChild<QLabel *>(QStringLiteral("StatusText1")))
        source->setText(gDatabase->GetDataSource());
}
