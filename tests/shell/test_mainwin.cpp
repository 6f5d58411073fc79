/*
 * Exercises the main window TmainFrm against a fresh test database per test. It covers the layout
 * and date lines, the command table and caption lookup, how commands pass the operator's rights
 * and the Commands registry, and the start-up prompts. It also covers the per-operator desktop of
 * icons with its picker and popup menu, the tools-menu links, how refused database writes are
 * reported, and the steps taken on close. init and cleanup reset the shared globals (gOperator,
 * gKeyValues, Commands, the window hooks and today's date) around each test, and the window is
 * built only after the hooks and date are set. Each operator's desktop is stored as lines of
 * caption=x,y separated by CRLF and read back with ReadDesktopText.
 */
#include "TestSupport.h"
#include "data/Database.h"
#include "data/Links.h"
#include "data/Operators.h"
#include "data/qxProj.h"
#include "platform/core/Guard.h"
#include "shell/Commands.h"
#include "shell/Feedback.h"
#include "shell/PickMenu.h"
#include "shell/Startup.h"
#include "shell/Tips.h"
#include "shell/main.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Inserts an operator whose name equals its login id, with an empty password. rights is the
// comma-framed list of right numbers, and menus is the stored desktop text.
void addOperator(const QString &id, const QString &rights, const QString &menus = QString())
{
    gDatabase->Execute(QStringLiteral("insert into operator(LoginId,Password,Name,Rights,Menus) "
                                      "values(:LoginId,'',:Name,:Rights,:Menus)"),
                       {{QStringLiteral("LoginId"), id},
                        {QStringLiteral("Name"), id},
                        {QStringLiteral("Rights"), rights},
                        {QStringLiteral("Menus"), menus}});
}

// Returns the item texts of a list view in row order.
QStringList captions(const QListWidget *view)
{
    QStringList out;
    for (int i = 0; i < view->count(); ++i)
        out << view->item(i)->text();
    return out;
}

// Returns the first item whose text equals caption exactly, or null when none does.
QListWidgetItem *iconOf(const QListWidget *view, const QString &caption)
{
    const auto found = view->findItems(caption, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Lets the database refuse every write, as a read-only file or a standby server does.
void refuseWrites(bool refuse)
{
    if (TestUsesPostgres())
        gDatabase->Execute(refuse ? QStringLiteral("set session characteristics as transaction "
                                                   "read only")
                                  : QStringLiteral("set session characteristics as transaction "
                                                   "read write"));
    else
        gDatabase->Execute(refuse ? QStringLiteral("pragma query_only = 1")
                                  : QStringLiteral("pragma query_only = 0"));
}

// Collects the texts of every leaf action under menu, descending into submenus and skipping
// separators, so submenu titles themselves are not listed.
QStringList leafCaptions(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions()) {
        if (a->menu())
            out << leafCaptions(a->menu());
        else if (!a->isSeparator())
            out << a->text();
    }
    return out;
}

} // namespace

class TestMainWin : public QObject
{
    Q_OBJECT

private:
    // Owns the database for one test. cleanup resets it last, after the window that uses it.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TmainFrm> frm;
    // Hooks that were in place before init, restored by cleanup.
    TmainFrm::Hooks savedHooks;

    // Logs in as `id` through the login hook, as the login window would.
    void loginAs(const QString &id)
    {
        // The first hook loads the operator by id and reports whether that worked. id is captured
        // by copy because the hook outlives this call. The last hook answers false, and
        // closeHandlingInOrder shows that this hook decides whether feedback is asked for on
        // close.
        TmainFrm::SetHooks(
                {[id](bool) { return gOperator->Load(id); }, {}, {}, [] { return false; }});
        QVERIFY(frm->DoLogin(false));
    }
    QString storedMenus(const QString &id) { return ReadDesktopText(id); }

private Q_SLOTS:
    void init()
    {
        InitProductStrings(QString());
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        gOperator->Clear();
        // The settings store keeps its rows once read: let it read this test's database.
        gKeyValues->DataSet()->Close();
        Commands::Clear();
        // The window starts with no login hook and no feedback prompt. SetHooks hands back the
        // previous set for cleanup.
        savedHooks = TmainFrm::SetHooks({{}, {}, {}, [] { return false; }});
        // A fixed today keeps the date lines predictable. 21 February 2005 is the design example
        // checked in dateLines.
        TmainFrm::SetTodayOverride(QDate(2005, 2, 21));
        // Built last, so it sees the hooks, the date and the cleared global state.
        frm = std::make_unique<TmainFrm>();
    }
    void cleanup()
    {
        // The window is destroyed before the hooks, date and database it was built with are reset.
        frm.reset();
        TmainFrm::SetHooks(savedHooks);
        TmainFrm::SetTodayOverride(QDate());
        Commands::Clear();
        SetAutoBackupHook({});
        gOperator->Clear();
        db.reset();
    }

    void layoutAndCaption()
    {
        QCOMPARE(frm->objectName(), QStringLiteral("mainFrm"));
        QCOMPARE(frm->windowTitle(), QStringLiteral("澄川销售管理系统 - 单机版 1.65"));
        for (const char *name : {"ToolBar1", "tbCalc1", "tbWeb1", "Panel1", "Image2", "Label2",
                                 "Label3", "lblLoginId1", "Label8", "Label9", "ListView1",
                                 "StatusBar1", "MainMenu1", "PopupMenu1"})
            QVERIFY2(frm->findChild<QWidget *>(QString::fromLatin1(name)), name);
        QCOMPARE(frm->findChild<QLabel *>("Label8")->text(),
                 QStringLiteral("双击项目打开该窗体。"));
        QCOMPARE(frm->findChild<QLabel *>("Label9")->text(),
                 QStringLiteral("更多的信息请查阅帮助。"));
        // The status bar names the database.
        QCOMPARE(frm->findChild<QLabel *>("StatusText1")->text(), gDatabase->GetDataSource());

        QStringList tops;
        for (QAction *a : frm->MainMenu1()->actions())
            tops << a->text();
        // The top menu order must match MainMenuCaptions exactly, running from the file menu to
        // the help menu.
        QCOMPARE(tops, MainMenuCaptions());
        QCOMPARE(tops.first(), QStringLiteral("文件(&F)"));
        QCOMPARE(tops.last(), QStringLiteral("帮助(&H)"));
    }

    void dateLines_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("gregorian");
        QTest::addColumn<QString>("lunar");
        QTest::newRow("design example") << QDate(2005, 2, 21) << "2005年02月21日 星期一"
                                        << "乙酉 鸡年 正月十三";
        QTest::newRow("solar term") << QDate(2005, 2, 4) << "2005年02月04日 星期五"
                                    << "乙酉 鸡年 立 春";
        // The year name follows the Gregorian year. 1 January 2023 shows 癸卯 although its lunar
        // date is still in month 12 of the year before.
        QTest::newRow("sunday, new lunar year not yet begun")
                << QDate(2023, 1, 1) << "2023年01月01日 星期日"
                << "癸卯 兔年 十二月初十";
        // Outside the tables the lunar line is empty and Label3 is hidden.
        QTest::newRow("after the tables")
                << QDate(2051, 3, 1) << "2051年03月01日 星期三" << QString();
        QTest::newRow("before the tables")
                << QDate(1900, 12, 31) << "1900年12月31日 星期一" << QString();
    }
    void dateLines()
    {
        QFETCH(QDate, date);
        QFETCH(QString, gregorian);
        QFETCH(QString, lunar);
        // The override must be in place before this window is built, because the labels are
        // compared right after construction.
        TmainFrm::SetTodayOverride(date);
        TmainFrm w;
        QCOMPARE(w.findChild<QLabel *>("Label2")->text(), gregorian);
        auto *label3 = w.findChild<QLabel *>("Label3");
        QCOMPARE(label3->text(), lunar);
        QCOMPARE(label3->isHidden(), lunar.isEmpty());
    }

    void commandTable()
    {
        // Plan commands are gone from the menu; everything else of the table is there.
        QVERIFY(!frm->FindCommand(QStringLiteral("销售计划")));
        QVERIFY(!frm->FindCommand(QStringLiteral("计划进度表")));
        int rows = 0;
        // Every table row except separators and the two plan captions must map to an action
        // carrying the row's Tag. 44 such rows are expected.
        for (const TCommandDef &def : MainCommandTable()) {
            if (def.Caption == QLatin1String("-") || def.Caption == QStringLiteral("销售计划")
                || def.Caption == QStringLiteral("计划进度表"))
                continue;
            ++rows;
            QAction *a = frm->FindCommand(def.Caption);
            QVERIFY2(a, qPrintable(def.Caption));
            QCOMPARE(a->property("Tag").toInt(), def.Tag);
        }
        QCOMPARE(rows, 44);
        QCOMPARE(leafCaptions(frm->TopMenu(QStringLiteral("业务(&B)"))),
                 QStringList({"销售报价", "销售订单", "销售发货单", "销售收款单", "其他应收单",
                              "费用开支"}));
        // Five fixed items in the tools menu, up to the second separator.
        QCOMPARE(frm->TopMenu(QStringLiteral("工具(&T)"))->actions().size(), 5);
    }

    void findCommand_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("found");
        QTest::newRow("plain") << "退出系统"
                               << "退出系统";
        QTest::newRow("ampersand ignored") << "&退出系统"
                                           << "退出系统";
        // Lookup drops the & marker and ignores letter case. It reaches both top-level menus and
        // commands deep in submenus, and finds nothing for unknown or removed captions.
        QTest::newRow("top-level menu, letter case ignored") << "文件(f)"
                                                             << "文件(&F)";
        QTest::newRow("deep in the menu") << "关于..."
                                          << "关于...";
        QTest::newRow("no such command") << "采购订单" << QString();
        QTest::newRow("removed plan command") << "销售计划" << QString();
    }
    void findCommand()
    {
        QFETCH(QString, caption);
        QFETCH(QString, found);
        QAction *a = frm->FindCommand(caption);
        // A hit is compared by the action's own text, so the expected values carry the & of the
        // real caption.
        QCOMPARE(a ? a->text() : QString(), found);
    }

    void commandsRunThroughRightsAndRegistry_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("runs");
        // rights is the operator's right list, messages are the texts ShowInfo shows, and runs is
        // how often the registered handler ran.
        QTest::newRow("registered, right held") << ",53,"
                                                << "订单明细表" << true << QStringList() << 1;
        QTest::newRow("registered, right missing")
                << ",10,"
                << "订单明细表" << true
                << QStringList {"对不起,您没有该功能的操作权限,请与管理员联系(53)."} << 0;
        QTest::newRow("not yet open, right held")
                << ",29,"
                << "应收款对账单" << false << QStringList {"该功能尚未开放."} << 0;
        // With neither the right nor a handler, the rights message for right 8 is shown instead of
        // the not-yet-open one, so rights are checked first.
        QTest::newRow("not yet open, right missing: the right comes first")
                << ""
                << "选项" << false
                << QStringList {"对不起,您没有该功能的操作权限,请与管理员联系(8)."} << 0;
        // These captions run with no rights at all, so the main window leaves their right check to
        // the windows themselves.
        QTest::newRow("window checks its own right") << ""
                                                     << "货品资料" << true << QStringList() << 1;
        QTest::newRow("document window") << ""
                                         << "销售发货单" << true << QStringList() << 1;
    }
    void commandsRunThroughRightsAndRegistry()
    {
        QFETCH(QString, rights);
        QFETCH(QString, caption);
        QFETCH(bool, registered);
        QFETCH(QStringList, messages);
        QFETCH(int, runs);
        addOperator(QStringLiteral("clerk"), rights);
        gOperator->Load(QStringLiteral("clerk"));
        int count = 0;
        QWidget *owner = nullptr;
        if (registered)
            Commands::Register(caption, [&](QWidget *o) {
                ++count;
                owner = o;
            });
        MessageRecorder rec;
        // RunCommand reports true whether the command ran or was refused. The outcome is read from
        // the messages and the handler count instead.
        QVERIFY(frm->RunCommand(caption));
        for (QString &m : messages)
            m = QStringLiteral("\r\n") + m + QLatin1Char('\t'); // as ShowInfo frames it
        QCOMPARE(rec.texts(), messages);
        QCOMPARE(count, runs);
        // The handler receives the main window as its owner.
        if (runs)
            QCOMPARE(owner, frm.get());
    }

    void startupPrompts_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("tips");
        QTest::addColumn<QStringList>("opened");
        const QString every = QStringLiteral("sa");
        QTest::newRow("sa, no profile, tips wanted")
                << every << QString() << true << QStringList {"公司信息", "每日一贴"};
        // Seven ASCII bytes still count as an unfilled company name, while four Chinese characters
        // count as filled. Only sa and holders of right 10000 are asked for the profile.
        QTest::newRow("sa, seven bytes are not filled")
                << every << "ABCDEFG" << false << QStringList {"公司信息"};
        QTest::newRow("sa, four Chinese characters are filled")
                << every << "澄川商贸" << false << QStringList();
        QTest::newRow("without right 10000 never asked for the profile")
                << ",10," << QString() << true << QStringList {"每日一贴"};
        QTest::newRow("right 10000 held")
                << ",10000," << QString() << false << QStringList {"公司信息"};
    }
    void startupPrompts()
    {
        QFETCH(QString, rights);
        QFETCH(QString, company);
        QFETCH(bool, tips);
        QFETCH(QStringList, opened);
        // The sa operator is loaded as stored in the test database rather than inserted by
        // addOperator.
        if (rights == QLatin1String("sa")) {
            gOperator->Load(QStringLiteral("sa"));
        } else {
            addOperator(QStringLiteral("clerk"), rights);
            gOperator->Load(QStringLiteral("clerk"));
        }
        // gCompany outlives the test databases: give every run its row.
        gDatabase->Execute(QStringLiteral("insert into Company(Id,CompanyName) values(0,:N)"),
                           {{QStringLiteral("N"), company.isNull() ? QString("") : company}});
        // tips decides whether the daily tip window opens at start-up.
        gKeyValues->SetDailyTipPrompt(tips);
        gCompany->Load();
        QStringList ran;
        // Both prompts are caught as registered commands, so the test sees which ones ran, and in
        // what order, without opening any window.
        for (const char *caption : {"公司信息", "每日一贴"})
            Commands::Register(QString::fromUtf8(caption),
                               [&ran, caption](QWidget *) { ran << QString::fromUtf8(caption); });
        MessageRecorder rec;
        StartupPrompts(*frm);
        QCOMPARE(ran, opened);
        // No message box appears on any path.
        QCOMPARE(rec.count(), 0);
    }

    void toolBarRunsTheCommandOfItsCaption()
    {
        gOperator->Load(QStringLiteral("sa"));
        int web = 0;
        // The web button opens its page through the shell hook, which is counted here and then
        // restored.
        TShellHooks shell;
        shell.openUrl = [&](const QUrl &) {
            ++web;
            return true;
        };
        const TShellHooks previous = SetShellHooks(shell);
        frm->findChild<QToolButton *>("tbWeb1")->click();
        SetShellHooks(previous);
        QCOMPARE(web, 1);
    }

    void emptyDesktopThenThreePickedCommands()
    {
        gOperator->Load(QStringLiteral("sa"));
        loginAs(QStringLiteral("sa"));
        // A fresh login with no stored menus leaves the desktop empty.
        QCOMPARE(frm->Desktop()->count(), 0);

        // The picker: tick two commands of "资料(&I)" and one of "报表(&R)".
        TPickMenuFrm picker(frm->MainMenu1(), frm.get());
        QCOMPARE(picker.windowTitle(), QStringLiteral("请选择您所常用的功能菜单"));
        // ListBox1 lists the seven top-level menus, and CheckListBox1 lists the commands of the
        // selected one. Row 1 is the data menu and row 3 the reports menu.
        QCOMPARE(picker.ListBox1->count(), 7);
        QCOMPARE(picker.ListBox1->currentRow(), 0);
        picker.ListBox1->setCurrentRow(1);
        QCOMPARE(picker.CheckListBox1->item(0)->text(), QStringLiteral("货品资料"));
        picker.CheckListBox1->item(0)->setCheckState(Qt::Checked);
        iconOf(picker.CheckListBox1, QStringLiteral("客户资料"))->setCheckState(Qt::Checked);
        picker.ListBox1->setCurrentRow(3);
        // The removed plan command is not offered in the picker.
        QVERIFY(!iconOf(picker.CheckListBox1, QStringLiteral("计划进度表")));
        iconOf(picker.CheckListBox1, QStringLiteral("应收款汇总表"))->setCheckState(Qt::Checked);
        // Going back shows the ticks kept.
        picker.ListBox1->setCurrentRow(1);
        QCOMPARE(picker.CheckListBox1->item(0)->checkState(), Qt::Checked);
        // CloseQuery stores each ticked command with the place 0,0, which means not yet placed.
        QVERIFY(picker.CloseQuery());
        QCOMPARE(storedMenus(QStringLiteral("sa")),
                 QStringLiteral("货品资料=0,0\r\n客户资料=0,0\r\n应收款汇总表=0,0\r\n"));

        // Rebuilding from the stored text gives the icons in the order they were picked.
        frm->RebuildDesktop(true);
        QCOMPARE(captions(frm->Desktop()), QStringList({"货品资料", "客户资料", "应收款汇总表"}));
        // The report command wears the reports' image.
        QCOMPARE(frm->Desktop()->item(2)->icon().cacheKey() != 0, true);
        // Closing writes the places the icons actually have.
        frm->show();
        // The icons only get real places once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
        QList<QPoint> places;
        for (int i = 0; i < 3; ++i)
            places << frm->Desktop()->IconPos(frm->Desktop()->item(i));
        QVERIFY(places[0] != places[1] && places[1] != places[2]);
        frm->close();
        QVERIFY(!gDatabase->Connected());
        // Closing saved the places and disconnected the database, so the test reconnects to read
        // them back.
        QVERIFY(gDatabase->Connect(db->connStr()));
        TNameValueList stored;
        stored.SetText(storedMenus(QStringLiteral("sa")));
        QCOMPARE(stored.Count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(stored.Value(i),
                     QStringLiteral("%1,%2").arg(places[i].x()).arg(places[i].y()));
    }

    void pickerKeepsOtherLinesAndRemovesUnticked()
    {
        addOperator(QStringLiteral("clerk"), QString(),
                    QStringLiteral("货品资料=120,40\r\n关于...=300,10\r\n"));
        gOperator->Load(QStringLiteral("clerk"));
        TPickMenuFrm picker(frm->MainMenu1(), frm.get());
        picker.ListBox1->setCurrentRow(1);
        iconOf(picker.CheckListBox1, QStringLiteral("货品资料"))->setCheckState(Qt::Unchecked);
        iconOf(picker.CheckListBox1, QStringLiteral("部门资料"))->setCheckState(Qt::Checked);
        // Lines for commands outside the edited menu, such as the help menu's 关于..., keep their
        // places. The unticked command is dropped, and the newly ticked one is appended at 0,0.
        QVERIFY(picker.CloseQuery());
        QCOMPARE(storedMenus(QStringLiteral("clerk")),
                 QStringLiteral("关于...=300,10\r\n部门资料=0,0\r\n"));
    }

    void storedPositions_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("placed");
        QTest::newRow("position") << "230,140" << true;
        QTest::newRow("no position yet") << "0,0" << false;
        // Only two integers other than 0,0 count as a place. Anything else is laid out
        // automatically.
        QTest::newRow("no comma") << "230" << false;
        QTest::newRow("not numbers") << "x,y" << false;
    }
    void storedPositions()
    {
        QFETCH(QString, value);
        QFETCH(bool, placed);
        addOperator(QStringLiteral("clerk"), QString(),
                    QStringLiteral("客户资料=0,0\r\n货品资料=") + value);
        frm->resize(800, 600);
        loginAs(QStringLiteral("clerk"));
        QListWidgetItem *goods = iconOf(frm->Desktop(), QStringLiteral("货品资料"));
        QVERIFY(goods);
        const QPoint pos = frm->Desktop()->IconPos(goods);
        QCOMPARE(pos == QPoint(230, 140), placed);
        // An unplaced icon gets its own automatic spot, distinct from that of the first icon.
        if (!placed)
            QVERIFY(pos != frm->Desktop()->IconPos(frm->Desktop()->item(0)));
        // Rebuilding without positions lays every icon out afresh.
        frm->RebuildDesktop(false);
        QVERIFY(frm->Desktop()->IconPos(iconOf(frm->Desktop(), QStringLiteral("货品资料")))
                != QPoint(230, 140));
    }

    void unknownAndPlanCommandsAreDropped()
    {
        // At login, unknown captions, the plan commands and lines without = are dropped. Saving
        // then writes only the one surviving command.
        addOperator(QStringLiteral("clerk"), QString(),
                    QStringLiteral("销售计划=10,10\r\n采购订单=0,0\r\n计划进度表=0,0\r\n"
                                   "销售发货单=0,0\r\nbroken line\r\n"));
        loginAs(QStringLiteral("clerk"));
        QCOMPARE(captions(frm->Desktop()), QStringList({"销售发货单"}));
        frm->SaveDesktop();
        QVERIFY(storedMenus(QStringLiteral("clerk")).startsWith(QStringLiteral("销售发货单=")));
        QCOMPARE(storedMenus(QStringLiteral("clerk")).count(QLatin1Char('=')), 1);
    }

    void operatorsHaveTheirOwnDesktops()
    {
        addOperator(QStringLiteral("anna"), QString(), QStringLiteral("货品资料=0,0\r\n"));
        addOperator(QStringLiteral("bert"), QString(),
                    QStringLiteral("销售订单=0,0\r\n关于...=0,0\r\n"));
        loginAs(QStringLiteral("anna"));
        QCOMPARE(frm->findChild<QLabel *>("lblLoginId1")->text(), QStringLiteral("anna"));
        QCOMPARE(captions(frm->Desktop()), QStringList({"货品资料"}));
        frm->Desktop()->item(0)->setSelected(true);
        // Moving the selected icon changes the place that switching operator must save for anna.
        frm->Desktop()->MoveSelected(QPoint(100, 100));
        const QPoint annaPlace = frm->Desktop()->IconPos(frm->Desktop()->item(0));

        // "重新登陆" as bert replaces the icons at once; anna's moved icon is kept for her.
        loginAs(QStringLiteral("bert"));
        QCOMPARE(frm->findChild<QLabel *>("lblLoginId1")->text(), QStringLiteral("bert"));
        QCOMPARE(captions(frm->Desktop()), QStringList({"销售订单", "关于..."}));
        // Switching operator saved anna's desktop with the moved place, while bert's text stays as
        // it was stored.
        QCOMPARE(storedMenus(QStringLiteral("anna")),
                 QStringLiteral("货品资料=%1,%2\r\n").arg(annaPlace.x()).arg(annaPlace.y()));
        QCOMPARE(storedMenus(QStringLiteral("bert")),
                 QStringLiteral("销售订单=0,0\r\n关于...=0,0\r\n"));

        // A failed re-login leaves bert logged in with his desktop.
        TmainFrm::SetHooks({[](bool) { return false; }, {}, {}, [] { return false; }});
        QVERIFY(!frm->DoLogin(false));
        QCOMPARE(frm->findChild<QLabel *>("lblLoginId1")->text(), QStringLiteral("bert"));
        QCOMPARE(frm->Desktop()->count(), 2);
    }

    void popupMenuEnabling_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<QList<bool>>("enabled"); // 打开 设置 删除 顶对齐 左对齐 重新排列
        // Columns follow the menu order given in the trailing comment. Opening needs exactly one
        // selected icon, deleting at least one and aligning at least two. Setting up or
        // rearranging the desktop is always enabled.
        QTest::newRow("none") << 0 << QList<bool> {false, true, false, false, false, true};
        QTest::newRow("one") << 1 << QList<bool> {true, true, true, false, false, true};
        QTest::newRow("two") << 2 << QList<bool> {false, true, true, true, true, true};
        QTest::newRow("three") << 3 << QList<bool> {false, true, true, true, true, true};
    }
    void popupMenuEnabling()
    {
        QFETCH(int, selected);
        QFETCH(QList<bool>, enabled);
        addOperator(QStringLiteral("clerk"), QString(),
                    QStringLiteral("货品资料=0,0\r\n客户资料=0,0\r\n职员资料=0,0\r\n"));
        loginAs(QStringLiteral("clerk"));
        for (int i = 0; i < selected; ++i)
            frm->Desktop()->item(i)->setSelected(true);
        // UpdatePopupMenu sets the enabled states from the current selection, so it must run
        // before they are read.
        frm->UpdatePopupMenu();
        QList<bool> actual;
        QStringList texts;
        for (QAction *a : frm->DesktopMenu()->actions()) {
            if (a->isSeparator())
                continue;
            actual << a->isEnabled();
            texts << a->text();
        }
        QCOMPARE(texts,
                 QStringList({"打开", "设置我的桌面", "从我的桌面中删除", "顶对齐", "左对齐",
                              "重新排列我的桌面"}));
        QCOMPARE(actual, enabled);
    }

    void selectionShowsTheCommandsHint()
    {
        addOperator(QStringLiteral("clerk"), QString(),
                    QStringLiteral("客户资料=0,0\r\n销售订单=0,0\r\n"));
        loginAs(QStringLiteral("clerk"));
        auto *label9 = frm->findChild<QLabel *>("Label9");
        frm->Desktop()->setCurrentRow(0);
        // Label9 shows the hint of the current icon. A command without a hint empties the label,
        // and clearing the selection brings back the general prompt.
        QCOMPARE(label9->text(), QStringLiteral("客户资料添加、修改、删除、打印等"));
        frm->Desktop()->setCurrentRow(1);
        QCOMPARE(label9->text(), QString());
        frm->Desktop()->clearSelection();
        QCOMPARE(label9->text(), QStringLiteral("请从桌面或菜单中选择您要的操作。"));
    }

    void draggingAndAligningSelectedIcons()
    {
        addOperator(QStringLiteral("clerk"), QString(),
                    QStringLiteral("货品资料=10,10\r\n客户资料=200,60\r\n职员资料=400,150\r\n"));
        loginAs(QStringLiteral("clerk"));
        TDesktopView *view = frm->Desktop();
        QListWidgetItem *goods = view->item(0);
        QListWidgetItem *clients = view->item(1);
        QListWidgetItem *staff = view->item(2);
        goods->setSelected(true);
        staff->setSelected(true);

        // A drop from anything but a list view is refused.
        QVERIFY(!view->DropAt(frm.get(), QPoint(50, 50)));
        QCOMPARE(view->IconPos(goods), QPoint(10, 10));

        // A ctrl-click at (1,1) records the drag start. The selection is set again afterwards so
        // that exactly goods and staff are dragged.
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(1, 1));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(1, 1));
        goods->setSelected(true);
        staff->setSelected(true);
        QCOMPARE(view->DragStart(), QPoint(1, 1));
        // Dropping at (31,21) moves by (30,20): goods goes from 10,10 to 40,30 and staff from
        // 400,150 to 430,170. The unselected clients icon stays put.
        QVERIFY(view->DropAt(view, QPoint(31, 21)));
        QCOMPARE(view->IconPos(goods), QPoint(40, 30));
        QCOMPARE(view->IconPos(staff), QPoint(430, 170));
        QCOMPARE(view->IconPos(clients), QPoint(200, 60));

        // Aligning follows the icon with the focus.
        view->setCurrentItem(staff, QItemSelectionModel::Current);
        QAction *top = nullptr;
        QAction *left = nullptr;
        for (QAction *a : frm->DesktopMenu()->actions()) {
            if (a->text() == QStringLiteral("顶对齐"))
                top = a;
            if (a->text() == QStringLiteral("左对齐"))
                left = a;
        }
        // Sets the align actions from the two selected icons before they are triggered.
        frm->UpdatePopupMenu();
        // Top align copies the y of staff, the focused icon, so goods moves to (40,170). Left
        // align with goods focused then copies x 40 to staff.
        top->trigger();
        QCOMPARE(view->IconPos(goods), QPoint(40, 170));
        view->setCurrentItem(goods, QItemSelectionModel::Current);
        left->trigger();
        QCOMPARE(view->IconPos(staff), QPoint(40, 170));
        QCOMPARE(view->IconPos(clients), QPoint(200, 60));
    }

    void removingAndOpeningFromTheDesktop()
    {
        addOperator(QStringLiteral("clerk"), QString(),
                    QStringLiteral("货品资料=0,0\r\n客户资料=0,0\r\n"));
        loginAs(QStringLiteral("clerk"));
        int opened = 0;
        Commands::Register(QStringLiteral("客户资料"), [&](QWidget *) { ++opened; });
        QListWidgetItem *clients = frm->Desktop()->item(1);
        frm->Desktop()->setCurrentItem(clients);
        // A double-click runs the registered command of the icon's caption.
        emit frm->Desktop()->itemDoubleClicked(clients);
        QCOMPARE(opened, 1);

        frm->Desktop()->setCurrentRow(0);
        // Removing acts on the current icon only, which is row 0 here.
        for (QAction *a : frm->DesktopMenu()->actions()) {
            if (a->text() == QStringLiteral("从我的桌面中删除"))
                a->trigger();
        }
        QCOMPARE(captions(frm->Desktop()), QStringList({"客户资料"}));
        // The stored layout follows at the next save.
        QCOMPARE(storedMenus(QStringLiteral("clerk")).count(QLatin1Char('=')), 2);
        frm->SaveDesktop();
        QVERIFY(storedMenus(QStringLiteral("clerk")).startsWith(QStringLiteral("客户资料=")));
        QCOMPARE(storedMenus(QStringLiteral("clerk")).count(QLatin1Char('=')), 1);
    }

    void toolsMenuListsTheLinks()
    {
        // Two links are inserted into group 0 in this order, and they follow the five fixed items
        // of the tools menu.
        for (const char *title : {"记事", "网站"})
            gDatabase->Execute(QStringLiteral("insert into link(GroupId,Title,lpFile,lpParameters,"
                                              "Note) values(0,:Title,'IEXPLORE.EXE',"
                                              "'http://example.org',:Note)"),
                               {{QStringLiteral("Title"), QString::fromUtf8(title)},
                                {QStringLiteral("Note"), QStringLiteral("说明")}});
        frm->BuildToolsMenu();
        frm->BuildToolsMenu(); // rebuilding replaces, never duplicates
        QMenu *tools = frm->TopMenu(QStringLiteral("工具(&T)"));
        const QList<QAction *> items = tools->actions();
        QCOMPARE(items.size(), 7);
        QCOMPARE(items.at(5)->text(), QStringLiteral("记事"));
        QCOMPARE(items.at(6)->text(), QStringLiteral("网站"));
        QCOMPARE(items.at(6)->statusTip(), QStringLiteral("说明"));
        // The links' Tag values rise in insertion order.
        QVERIFY(items.at(5)->property("Tag").toInt() < items.at(6)->property("Tag").toInt());

        QList<QUrl> opened;
        TShellHooks shell;
        shell.openUrl = [&](const QUrl &url) {
            opened << url;
            return true;
        };
        // A link keeps its own action even when its title is also a registered caption.
        bool registeredRan = false;
        Commands::Register(QStringLiteral("网站"), [&](QWidget *) { registeredRan = true; });
        const TShellHooks previous = SetShellHooks(shell);
        // Triggering the link opens its lpParameters address through the shell hook rather than
        // running the handler registered under the same title.
        items.at(6)->trigger();
        SetShellHooks(previous);
        QCOMPARE(opened, QList<QUrl> {QUrl(QStringLiteral("http://example.org"))});
        QVERIFY(!registeredRan);
    }

    void refusedWritesAreReportedOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("desktop rearranged") << "rearrange";
        QTest::newRow("tips at start-up ticked") << "tips";
        QTest::newRow("feedback at close ticked") << "feedback";
    }
    void refusedWritesAreReportedOnce()
    {
        QFETCH(QString, action);
        addOperator(QStringLiteral("clerk"), QString(), QStringLiteral("货品资料=0,0\r\n"));
        loginAs(QStringLiteral("clerk"));
        gKeyValues->SetDailyTipPrompt(false);
        gKeyValues->SetFeedbackPrompt(false);
        TTipsFrm tips(frm.get());
        TFeedbackFrm feedback(frm.get());
        std::function<void()> act;
        std::function<bool()> written;
        if (action == u"rearrange") {
            QAction *rearrange = nullptr;
            for (QAction *a : frm->DesktopMenu()->actions())
                if (a->text() == QStringLiteral("重新排列我的桌面"))
                    rearrange = a;
            QVERIFY(rearrange);
            // The icon was moved: rearranging stores where it is before the icons flow anew.
            frm->Desktop()->SetIconPos(frm->Desktop()->item(0), QPoint(40, 170));
            act = [rearrange] { rearrange->trigger(); };
            written = [this] { return storedMenus(QStringLiteral("clerk")).contains("=40,170"); };
        } else {
            // Unticking first makes click tick the box, which writes true. Both prompts start
            // false, so written only sees true if the write got through.
            const bool tip = action == u"tips";
            QCheckBox *box = tip ? tips.CheckBox1 : feedback.CheckBox1;
            act = [box] {
                box->setChecked(false);
                box->click();
            };
            written = [tip] {
                // Closing the settings data set makes the next read go to the database rather than
                // to the rows it already holds.
                gKeyValues->DataSet()->Close();
                return tip ? gKeyValues->DailyTipPrompt() : gKeyValues->FeedbackPrompt();
            };
        }
        QStringList reported;
        const ErrorReporter previous = SetErrorReporter([&](QObject *, const std::exception &e) {
            reported << QString::fromUtf8(e.what());
        });
        // The guard restores the reporter and allows writes again even when a failed QCOMPARE
        // returns early.
        const auto restore = qScopeGuard([&] {
            SetErrorReporter(previous);
            refuseWrites(false);
        });

        refuseWrites(true);
        act();
        // The refused write is reported exactly once and leaves nothing stored.
        QCOMPARE(reported.size(), 1);
        refuseWrites(false);
        QVERIFY(!written());
        // The windows go on working once the database takes writes again.
        act();
        QCOMPARE(reported.size(), 1);
        QVERIFY(written());
    }

    void closeHandlingInOrder_data()
    {
        QTest::addColumn<bool>("feedbackPrompt");
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("feedback asked for") << true << QStringList {"feedback", "backup"};
        QTest::newRow("no feedback") << false << QStringList {"backup"};
    }
    void closeHandlingInOrder()
    {
        QFETCH(bool, feedbackPrompt);
        QFETCH(QStringList, steps);
        addOperator(QStringLiteral("clerk"), QString(), QStringLiteral("货品资料=0,0\r\n"));
        loginAs(QStringLiteral("clerk"));
        QStringList done;
        // A second top-level window, deleted on close, shows that closing the main window closes
        // other windows too.
        auto *other = new QWidget;
        other->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> otherAlive(other);
        other->show();
        // The third hook stands for the feedback window, and the fourth decides whether it is
        // asked for.
        TmainFrm::SetHooks({{},
                            {},
                            [&](QWidget *) {
                                done << "feedback";
                                // The desktop is stored before the feedback window opens.
                                QVERIFY(!ReadDesktopText("clerk").contains("=0,0"));
                            },
                            [&] { return feedbackPrompt; }});
        // The backup must run while the database is still connected.
        SetAutoBackupHook([&] {
            done << "backup";
            QVERIFY(gDatabase->Connected());
        });
        frm->show();
        QVERIFY(frm->close());
        QVERIFY(frm->isHidden());
        QVERIFY(!otherAlive);
        // The order is: desktop saved, feedback if asked for, backup, and finally disconnect.
        QCOMPARE(done, steps);
        QVERIFY(!gDatabase->Connected());
    }

    void closingWithoutOperatorOnlyDisconnects()
    {
        // With no operator logged in, closing skips the backup and only disconnects.
        bool backedUp = false;
        SetAutoBackupHook([&] { backedUp = true; });
        frm->close();
        QVERIFY(!backedUp);
        QVERIFY(!gDatabase->Connected());
    }
};

QTEST_MAIN(TestMainWin)
#include "test_mainwin.moc"
