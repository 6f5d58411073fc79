/*
 * Qt Test suite for the master-data list windows (goods, customers, employees, departments,
 * accounts, receivable and expense items, units) and their edit dialogs, run against a database
 * seeded by MasterDataFixture. Each test builds a list through makeList or a Show function and
 * drives it as a user would: typing into the search box, emitting class-tree changes, pressing
 * keys, and answering modal dialogs through ModalScript. It then checks the global data sets or
 * the database. init seeds rows and opens the sets before every test. cleanup removes the
 * installed print and import hooks and tears the fixture down, so no test sees another's filter,
 * rows or callbacks.
 */
#include "MasterDataFixture.h"
#include "data/PrinterSetup.h"
#include "data/Reporter.h"
#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "masterdata/InfoList.h"
#include "masterdata/BankEditor.h"
#include "masterdata/ClientEditor.h"
#include "masterdata/EmpEditor.h"
#include "masterdata/FnItemEditor.h"
#include "masterdata/HouseEditor.h"
#include "masterdata/OptionSetting.h"
#include "masterdata/Picker.h"
#include "masterdata/TreePicker.h"
#include "masterdata/WarePicker.h"
#include "shell/Help.h"
#include "shell/a.h"
#include "masterdata/UnitEditor.h"
#include "masterdata/WareEditor.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QToolBar>
#include <QtTest>

namespace {

// Turns a tool bar's or menu's actions into their captions, writing each separator as "-", so a
// whole expected layout can be compared as one string list.
QStringList captions(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Types into the search box as a user would: every change filters.
void type(QLineEdit *edit, const QString &text)
{
    // Clearing is itself an edit, so a box that held text fires one more filter change, back to
    // unfiltered, before the new characters arrive.
    edit->clear();
    // Each character is a separate key click carrying its text, so the list refilters after every
    // character rather than once for the whole string.
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Walks the set from the first record to Eof and returns one field's values sorted, so comparisons
// don't depend on the set's order; it leaves the set's cursor at Eof.
QStringList names(TDataSet *ds, const QString &field = QStringLiteral("Name"))
{
    QStringList out;
    for (ds->First(); !ds->Eof(); ds->Next())
        out << ds->FieldByName(field)->AsString();
    out.sort();
    return out;
}

// Maps a test row's kind to a new list window; any kind not matched, "units" included, yields the
// units list.
std::unique_ptr<TSrchListFra> makeList(const QString &kind)
{
    if (kind == "goods")
        return std::make_unique<TWareListFrm>();
    if (kind == "customers")
        return std::make_unique<TClientListFrm>();
    if (kind == "employees")
        return std::make_unique<TEmployeeListFrm>();
    if (kind == "departments")
        return std::make_unique<THouseListFrm>();
    if (kind == "accounts")
        return std::make_unique<TBankListFrm>();
    if (kind == "receivable items")
        return std::make_unique<TShldinItemListFrm>();
    if (kind == "expense items")
        return std::make_unique<TOutlayItemListFrm>();
    return std::make_unique<TUnitListFrm>();
}

} // namespace

class TestLists : public QObject
{
    Q_OBJECT

private:
    // Shared fixture, prepared by MASTERDATA_SETUP in init and released by tearDown in cleanup,
    // once per test function and data row.
    MasterDataFixture f;

private Q_SLOTS:
    // Runs before each test and each data row, so every row starts from the same seeded database.
    void init()
    {
        // Seeds two top-level goods classes and one subclass whose code extends its parent's
        // ("0101" under "01"), plus one ware in each class.
        MASTERDATA_SETUP(f);
        f.exec("insert into wareclass(Code, Name) values ('01', '机电')");
        f.exec("insert into wareclass(Code, Name) values ('0101', '电机')");
        f.exec("insert into wareclass(Code, Name) values ('02', '五金')");
        f.exec("insert into Ware(Id, ClassId, Code, Name) values (1, '01', 'A-1', '开关')");
        f.exec("insert into Ware(Id, ClassId, Code, Name) values (2, '0101', 'A-2', '马达')");
        f.exec("insert into Ware(Id, ClassId, Code, Name) values (3, '02', 'B-1', '螺丝')");
        // The customers' look-up codes serve the search cases: two share the prefix "h", one holds
        // a quote (doubled in SQL), one a percent sign, and "501" is one that a wildcard "%" or
        // "_" would also match.
        f.exec("insert into Client(Id, Name, LookId) values (1, '华强', 'hq')");
        f.exec("insert into Client(Id, Name, LookId) values (2, '华新', 'hx')");
        f.exec("insert into Client(Id, Name, LookId) values (3, '欧布', 'O''B')");
        f.exec("insert into Client(Id, Name, LookId) values (4, '百分', '50%')");
        f.exec("insert into Client(Id, Name, LookId) values (5, '五十', '501')");
        // The rate 12 is what unitRateConfirmation expects the dialog to show and a declined
        // change to keep.
        f.exec("insert into unit(Id, Name, Rate) values (1, '箱', 12)");
        // Sets are opened after all inserts, so they hold the seeded rows without a reload.
        f.openSets();
    }
    void cleanup()
    {
        // Tests install lambdas that capture their own locals by reference; left in place, these
        // hooks would refer to destroyed objects in the next test.
        SetListImporter({});
        SetListPrinter({});
        f.tearDown();
    }

    // The tool bar and the grid's menu of each shape of list.
    void toolBarAndMenuOrder_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("bar");
        // Captions shared by every list, in tool-bar order. The goods list puts two class entries
        // in front, and goods and customers add the export and import group that units lack.
        const QStringList tail {"添加", "修改", "删除", "-", "刷新", "排序", "-"};
        const QStringList end {"打印", "设置", "-", " 退出 "};
        QTest::newRow("goods") << "goods"
                               << QStringList {"分类", "-"} + tail
                        + QStringList {"导出", "导入", "-"} + end;
        QTest::newRow("customers") << "customers" << tail + QStringList {"导出", "导入", "-"} + end;
        QTest::newRow("units") << "units" << tail + end;
    }
    void toolBarAndMenuOrder()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, bar);
        auto list = makeList(kind);
        QCOMPARE(captions(list->ToolBar1->actions()), bar);
        const QStringList menu = captions(list->DBGrid1->PopupMenuQx()->actions());
        // Only the first five menu entries are fixed; the grid's menu may carry more after them.
        QCOMPARE(menu.mid(0, 5), QStringList({"添加", "修改", "删除", "-", "排序"}));
    }

    // Every list: caption, print group, layout key, search fields with the first chosen.
    void listsBuilt_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("reportId");
        QTest::addColumn<int>("layoutKey");
        QTest::addColumn<QStringList>("searchFields");
        // Report group and grid layout key are compared as plain numbers, and search fields are
        // listed in combo order.
        QTest::newRow("goods") << "goods" << "货品资料" << 27 << 114
                               << QStringList {"助查码", "品名", "型号", "条码"};
        QTest::newRow("customers") << "customers" << "客户资料" << 28 << 116
                                   << QStringList {"助查码", "客户名称", "联系电话", "联系人"};
        QTest::newRow("employees") << "employees" << "职员资料" << 29 << 99
                                   << QStringList {"姓名", "联系电话", "联系地址", "性别"};
        QTest::newRow("departments") << "departments" << "部门资料" << 30 << 201
                                     << QStringList {"名称", "电话", "负责人"};
        QTest::newRow("accounts") << "accounts" << "现金银行" << 45 << 248
                                  << QStringList {"帐户名称"};
        QTest::newRow("receivable items") << "receivable items" << "应收项目" << 57 << 270
                                          << QStringList {"应收项目"};
        QTest::newRow("units") << "units" << "包装单位设置" << 58 << 280 << QStringList {"名称"};
        QTest::newRow("expense items") << "expense items" << "费用项目" << 60 << 282
                                       << QStringList {"费用名称"};
    }
    void listsBuilt()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(int, reportId);
        QFETCH(int, layoutKey);
        QFETCH(QStringList, searchFields);
        auto list = makeList(kind);
        QCOMPARE(list->windowTitle(), caption);
        QCOMPARE(list->ReportId, reportId);
        // The layout key is read from the grid's Tag.
        QCOMPARE(list->DBGrid1->Tag(), layoutKey);
        QStringList offered;
        for (int i = 0; i < list->cmbSearchField1->count(); ++i)
            offered << list->cmbSearchField1->itemText(i);
        QCOMPARE(offered, searchFields);
        // The first search field is chosen when the list is built, and its data set is already
        // open.
        QCOMPARE(list->cmbSearchField1->currentIndex(), 0);
        QVERIFY(list->DataSource1->DataSet()->Active());
    }

    // The customer list searches the look-up code by default; what is typed matches
    // literally; an empty search shows all.
    void customerSearch_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // Listed in the sorted order that names() returns.
        const QStringList all {"五十", "华强", "华新", "欧布", "百分"};
        // Field 0 is the customers' look-up code (their first search field, see listsBuilt); field
        // 1 is the name.
        QTest::newRow("look-up code") << 0 << "hq" << QStringList {"华强"};
        QTest::newRow("part of the code") << 0 << "h" << QStringList {"华强", "华新"};
        QTest::newRow("empty") << 0 << "" << all;
        // The quote is matched as a character: "O'" finds only the code "O'B".
        QTest::newRow("quote") << 0 << "O'" << QStringList {"欧布"};
        // "%" is literal: "0%" finds "50%" but not "501", which a wildcard would also have shown.
        QTest::newRow("percent") << 0 << "0%" << QStringList {"百分"};
        // "_" is literal too, so "5_" finds nothing; as a one-character wildcard it would have
        // matched both "50%" and "501".
        QTest::newRow("underscore") << 0 << "5_" << QStringList();
        QTest::newRow("name") << 1 << "华" << QStringList {"华强", "华新"};
    }
    void customerSearch()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        {
            TClientListFrm list;
            list.cmbSearchField1->setCurrentIndex(field);
            // Typing "x" first makes every row start from an active filter, so the empty row
            // proves that clearing the box lifts the filter.
            type(list.edtSearch1, "x");
            type(list.edtSearch1, typed);
            // The list filters the global customer set itself, so the result is read from
            // gClientSet.
            QCOMPARE(names(gClientSet->DataSet()), shown);
        }
        // The customers of every other window are all there again.
        QCOMPARE(gClientSet->DataSet()->RecordCount(), 5);
    }

    // A class node shows its goods and its subclasses' goods; the root shows all. The search
    // and the class filter replace each other; closing the list leaves the set unfiltered.
    void goodsClassFilter()
    {
        // Held in a unique_ptr so the list can be destroyed mid-test and the set checked
        // afterwards.
        auto list = std::make_unique<TWareListFrm>();
        TDataSet *ds = gWareSet->DataSet();
        // Class "01" takes in its subclass "0101" by code, so its own ware and the subclass's ware
        // both show.
        emit list->WareClassTree1->OnChange(QStringLiteral("01"));
        QCOMPARE(names(ds), QStringList({"开关", "马达"}));
        // An empty class code is the root and lifts the class filter, so all three wares show.
        emit list->WareClassTree1->OnChange(QString());
        QCOMPARE(names(ds).size(), 3);

        emit list->WareClassTree1->OnChange(QStringLiteral("02"));
        // Searching the name while class "02" is chosen replaces the class filter, so a ware from
        // class "0101" is found.
        list->cmbSearchField1->setCurrentIndex(1);
        type(list->edtSearch1, "马");
        QCOMPARE(names(ds), QStringList({"马达"}));
        // Choosing a class then replaces the search; class "0101" holds only that ware, so the
        // result looks the same,
        emit list->WareClassTree1->OnChange(QStringLiteral("0101"));
        QCOMPARE(names(ds), QStringList({"马达"}));
        // but going back to "02" shows that class's own ware, which proves the search text no
        // longer filters.
        emit list->WareClassTree1->OnChange(QStringLiteral("02"));
        QCOMPARE(names(ds), QStringList({"螺丝"}));

        // Destroying the list must leave the global ware set with an empty filter and all three
        // rows.
        list.reset();
        QCOMPARE(ds->Filter(), QString());
        QCOMPARE(names(ds).size(), 3);
    }

    // A new rate asks first (Cancel comes back to the dialog, saving nothing); a new name
    // alone does not ask.
    void unitRateConfirmation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("shown");
        QTest::addColumn<double>("savedRate");
        // questions counts the messages asked, shown counts how often the dialog opened (script
        // steps run), and savedRate is the database rate afterwards.
        QTest::newRow("rate, confirmed") << "箱" << "24" << true << 1 << 1 << 24.0;
        // Declined: the dialog reopens and the second step cancels it, so neither the new rate nor
        // the name is saved.
        QTest::newRow("rate, declined") << "箱" << "24" << false << 1 << 2 << 12.0;
        // A new name with the rate left at 12 asks nothing and is saved.
        QTest::newRow("name only") << "大箱" << "12" << false << 0 << 1 << 12.0;
    }
    void unitRateConfirmation()
    {
        QFETCH(QString, name);
        QFETCH(QString, rate);
        QFETCH(bool, answer);
        QFETCH(int, questions);
        QFETCH(int, shown);
        QFETCH(double, savedRate);
        TUnitListFrm list;
        // Records message boxes and is constructed with the row's answer.
        MessageRecorder rec(answer);
        QString rateShown;
        QString caption;
        // Steps run in order, one per modal dialog opened: the first fills name and rate and
        // presses OK; the second runs only when the dialog reopens, and presses Cancel.
        ModalScript script {
                [&](QWidget *w) {
                    caption = w->windowTitle();
                    rateShown = text(w, "edtRate1");
                    setText(w, "edtName1", name);
                    setText(w, "edtRate1", rate);
                    pressOk(w);
                },
                [&](QWidget *w) { pressCancel(w); }};
        // Edits the current unit, the seeded one with Id 1.
        list.EditUnit();
        QCOMPARE(caption, QStringLiteral("修改单位"));
        QCOMPARE(rateShown, QStringLiteral("12"));
        QCOMPARE(script.done, shown);
        QCOMPARE(rec.count(), questions);
        if (questions)
            QVERIFY(rec.texts().first().contains("确定要修改换算率吗? "));
        QCOMPARE(f.scalar("select Rate from unit where Id=1").toDouble(), savedRate);
        // One showing means the first OK went through and the name was saved; two mean the second
        // was cancelled and the seeded name remains.
        const bool saved = shown == 1;
        QCOMPARE(f.scalar("select Name from unit where Id=1").toString(),
                 saved ? name : QStringLiteral("箱"));
    }

    // The item lists add to their own sets, once per dialog.
    void itemListAdds()
    {
        TOutlayItemListFrm list;
        QString caption;
        ModalScript script {[&](QWidget *w) {
            caption = w->windowTitle();
            setText(w, "edtName1", "差旅费");
            pressOk(w);
        }};
        // A done count of 1 shows the add dialog was not reopened after OK.
        list.AddItem();
        QCOMPARE(script.done, 1);
        QCOMPARE(caption, QStringLiteral("添加新项目"));
        QCOMPARE(f.scalar("select Name from outlay_item").toString(), QStringLiteral("差旅费"));
        // The new item appears in the list's own item set without reopening it.
        QCOMPARE(list.ItemSet()->DataSet()->RecordCount(), 1);
    }

    // Each list opens only with its right, and names the right it misses.
    void listRights_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("right");
        // Row i pairs the i-th Show function below with its expected right, so both arrays must
        // stay in the same order.
        const int rights[] = {14, 10, 11, 12, 52, 61, 62, 65};
        for (int i = 0; i < 8; ++i)
            QTest::addRow("%d", rights[i]) << i << rights[i];
    }
    void listRights()
    {
        QFETCH(int, which);
        QFETCH(int, right);
        const std::function<QWidget *()> shows[] = {
                [] { return ShowWareList(); },     [] { return ShowClientList(); },
                [] { return ShowEmployeeList(); }, [] { return ShowHouseList(); },
                [] { return ShowBankList(); },     [] { return ShowShldinItemList(); },
                [] { return ShowUnitList(); },     [] { return ShowOutlayItemList(); }};
        gOperator->LoginId = QStringLiteral("clerk");
        // The rights string holds numbers between commas; ",1," holds none of the rights in the
        // table.
        gOperator->Rights = QStringLiteral(",1,");
        MessageRecorder rec;
        // Without its right, a Show function shows one message and aborts with EAbort instead of
        // returning a window.
        QVERIFY_THROWS_EXCEPTION(EAbort, shows[which]());
        QCOMPARE(rec.count(), 1);
        // The message carries the missing right in parentheses, for example "(14)" for the goods
        // list.
        QVERIFY(rec.texts().first().contains(QStringLiteral("(%1)").arg(right)));

        // With just that right, the window comes back already shown and set to delete on close;
        // the test deletes it directly.
        gOperator->Rights = QStringLiteral(",%1,").arg(right);
        QWidget *w = shows[which]();
        QVERIFY(w->isVisible());
        QVERIFY(w->testAttribute(Qt::WA_DeleteOnClose));
        delete w;
    }

    // Keyboard: the search text has the focus, Down goes into the list, Enter on a row
    // changes it.
    void keyboard()
    {
        TClientListFrm list;
        list.show();
        // On show, the search box has the focus, and the field chooser follows it in the tab
        // chain.
        QCOMPARE(list.focusWidget(), list.edtSearch1);
        QCOMPARE(list.edtSearch1->nextInFocusChain(), list.cmbSearchField1);
        QTest::keyClick(list.edtSearch1, Qt::Key_Down);
        QCOMPARE(list.focusWidget(), list.DBGrid1);
        QString caption;
        QString name;
        ModalScript script {[&](QWidget *w) {
            caption = w->windowTitle();
            name = text(w, "edtName1");
            pressCancel(w);
        }};
        // Return on the grid opens the edit dialog for the current customer; the script reads its
        // caption and name, then cancels.
        QTest::keyClick(list.DBGrid1, Qt::Key_Return);
        QCOMPARE(script.done, 1);
        QCOMPARE(caption, QStringLiteral("修改客户信息"));
        // The dialog shows the record that is current in the global customer set.
        QCOMPARE(name, gClientSet->NameFld->AsString());
    }

    // Printing and importing go to what the application installed; until then they say the
    // function is not open.
    void printAndImport()
    {
        TClientListFrm list;
        MessageRecorder rec;
        // With no printer installed, printing only shows a message.
        list.PrintList();
        QCOMPARE(rec.texts(), QStringList({"\r\n该功能尚未开放.\t"}));

        TDataSet *printed = nullptr;
        int group = 0;
        // The installed printer receives the list's data set and report group; 28 is the
        // customers' group from listsBuilt.
        SetListPrinter([&](QWidget *, TDataSet *ds, int reportId) {
            printed = ds;
            group = reportId;
        });
        list.PrintList();
        QCOMPARE(printed, gClientSet->DataSet());
        QCOMPARE(group, 28);

        // Starts from another kind, so the comparison proves the importer was called with the
        // customer kind.
        TListImportKind asked = TListImportKind::Ware;
        SetListImporter([&](QWidget *, TListImportKind kind) {
            asked = kind;
            // The importer inserts a row and returns true; finding that row afterwards in
            // gClientSet shows the set is reloaded after a successful import.
            f.exec("insert into Client(Id, Name) values (9, '新导入')");
            return true;
        });
        // The import action is found by its tool-bar caption.
        QAction *import = nullptr;
        for (QAction *a : list.ToolBar1->actions())
            if (a->text() == QStringLiteral("导入"))
                import = a;
        QVERIFY(import);
        import->trigger();
        QCOMPARE(asked, TListImportKind::Client);
        QVERIFY(gClientSet->DataSet()->Locate("Id", 9));
    }

    // Nothing a user sees in the lists and dialogs is English (the designed export captions
    // aside) or a statement.
    void everythingChinese()
    {
        // Three or more Latin letters in a row count as English; runs of one or two letters pass.
        const QRegularExpression english(QStringLiteral("[A-Za-z]{3,}"));
        // Allowed words are removed from each text before matching, so "Excel" passes but any
        // other English beside it still fails.
        const QStringList allowed {"Excel", "Html"};
        auto check = [&](QWidget *window) {
            QStringList texts {window->windowTitle()};
            for (QLabel *l : window->findChildren<QLabel *>())
                texts << l->text();
            for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
                texts << b->text();
            for (QAction *a : window->findChildren<QAction *>())
                texts << a->text();
            // Only visible grid columns are checked.
            for (TqxDBGrid *g : window->findChildren<TqxDBGrid *>()) {
                for (int c = 0; c < g->columnCount(); ++c)
                    if (g->columnVisible(c))
                        texts << g->columnTitle(c);
            }
            // Each text is taken as a copy, so removing allowed words leaves the collected list as
            // it was.
            for (QString t : texts) {
                for (const QString &a : allowed)
                    t.remove(a);
                QVERIFY2(!english.match(t).hasMatch(),
                         qPrintable(window->objectName() + ": " + t));
            }
        };
        for (const char *kind : {"goods", "customers", "employees", "departments", "accounts",
                                 "receivable items", "expense items", "units"}) {
            auto list = makeList(kind);
            // Lists and dialogs are shown before they are checked.
            list->show();
            check(list.get());
        }
        std::unique_ptr<QWidget> dialogs[] = {
                std::make_unique<TWareEditorFrm>(),     std::make_unique<TClientEditorFrm>(),
                std::make_unique<THouseEditorFrm>(),    std::make_unique<TEmployeeEditorFrm>(),
                std::make_unique<TBankEditorFrm>(),     std::make_unique<TUnitEditorFrm>(),
                std::make_unique<TFnItemEditorFrm>()};
        for (auto &dialog : dialogs) {
            dialog->show();
            check(dialog.get());
        }
    }
    // F1 in every list, dialog, picker and the print windows finds a page: the topic comes from the window's
    // name, so a renamed window or page would leave the user with the empty page.
    void everyWindowHasItsHelpPage()
    {
        // The help folder is resolved from the test binary's directory; if it is absent, the test
        // is skipped rather than failed.
        const QDir help(QDir(QCoreApplication::applicationDirPath())
                                .absoluteFilePath(QStringLiteral("../../bin/help")));
        if (!help.exists())
            QSKIP("the help pages have not been copied beside the program (build target all)");
        std::vector<std::unique_ptr<QWidget>> windows;
        for (const char *kind : {"goods", "customers", "employees", "departments", "accounts",
                                 "receivable items", "expense items", "units"})
            windows.push_back(makeList(kind));
        windows.push_back(std::make_unique<TWareEditorFrm>());
        windows.push_back(std::make_unique<TClientEditorFrm>());
        windows.push_back(std::make_unique<THouseEditorFrm>());
        windows.push_back(std::make_unique<TEmployeeEditorFrm>());
        windows.push_back(std::make_unique<TBankEditorFrm>());
        windows.push_back(std::make_unique<TUnitEditorFrm>());
        windows.push_back(std::make_unique<TFnItemEditorFrm>());
        windows.push_back(std::make_unique<TOptionSettingFrm>());
        windows.push_back(std::make_unique<TClientPickerFrm>());
        windows.push_back(std::make_unique<TWarePicker2Frm>());
        windows.push_back(std::make_unique<TWareClassPickerFrm>());
        windows.push_back(std::make_unique<TWarePickerFrm>());
        windows.push_back(std::make_unique<TReporterFrm>());
        windows.push_back(std::make_unique<TPrinterSetupFrm>());
        // Each window's object name goes through HelpTopicFor, and topic.htm must exist; the
        // failure message names both the window and the topic.
        for (const auto &window : windows) {
            const QString topic = HelpTopicFor(window->objectName());
            QVERIFY2(help.exists(topic + QStringLiteral(".htm")),
                     qPrintable(window->objectName() + QStringLiteral(" -> ") + topic));
        }
    }
};

// QTEST_MAIN supplies main; the moc include is needed because a Q_OBJECT class is declared in this
// .cpp.
QTEST_MAIN(TestLists)
#include "test_lists.moc"
