/*
 * Qt Test checks for the master-data pickers: the goods-class tree picker, the client picker and
 * the two goods pickers, covering choosing, search filtering, menus, keyboard paths, window
 * placement, stored settings and the pickers installed on key fields. Each test starts from a new
 * test database seeded with three classes, four clients and four goods whose names hold a quote, a
 * percent sign or shared digits, then builds the global master-data sets over it. Tests drive the
 * pickers through their widgets, synthetic keys and mouse clicks, or through a ModalScript
 * callback for windows opened modally, and then check the data sets, dialog results and settings.
 * Cleanup clears every installed hook and frees the global sets, so no test sees what the one
 * before it left behind.
 */
#include "TestSupport.h"
#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/Operators.h"
#include "data/RecordSet.h"
#include "data/qxProj.h"
#include "masterdata/Lkps.h"
#include "masterdata/Objs.h"
#include "masterdata/Picker.h"
#include "masterdata/TreePicker.h"
#include "masterdata/Uis.h"
#include "masterdata/WarePicker.h"

#include <algorithm>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

namespace {

// Runs one SQL statement on the global database that init set up; the seed rows and
// installedPickers' table are made with it.
void exec(const QString &sql)
{
    gDatabase->Execute(sql);
}

// Takes the global pointer by reference so it can reset it: the set is deleted and the global left
// null, not dangling.
template<class Set>
void dropGlobal(Set *&set)
{
    delete set;
    set = nullptr;
}

// The names of the records a data set shows, in its order.
QStringList shownNames(TDataSet *ds)
{
    QStringList names;
    // The walk leaves the cursor past the last record, so its place is saved first and restored
    // only if the bookmark still points at a record.
    const TBookmark where = ds->GetBookmark();
    for (ds->First(); !ds->Eof(); ds->Next())
        names << ds->FieldByName(QStringLiteral("Name"))->AsString();
    if (ds->BookmarkValid(where))
        ds->GotoBookmark(where);
    return names;
}

// Gives the first count captions, with each separator written as "-"; mid clamps, so a menu with
// fewer items gives a shorter list and fails the caller's comparison.
QStringList menuCaptions(const QMenu *menu, int count)
{
    QStringList captions;
    for (const QAction *a : menu->actions().mid(0, count))
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return captions;
}

// Exact caption match on the first action that has it; null when none does.
QAction *menuItem(const QMenu *menu, const QString &caption)
{
    for (QAction *a : menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

// The wildcard "*" with MatchRecursive lists items at every depth, so subclasses are found as well
// as top-level classes; an empty code finds the node whose code is empty, which the root rows use.
QTreeWidgetItem *findNode(TWareClassTree *tree, const QString &code)
{
    for (QTreeWidgetItem *node :
         tree->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
        if (TWareClassTree::NodeCode(node) == code)
            return node;
    return nullptr;
}

// Document lines as the goods picker sees them.
struct LinesSpy : IWareLineTarget
{
    QList<int> added;
    void AddWare(int wareId, const QString &color, const QString &size,
                 const QString &prop) override
    {
        // QVERIFY in a void function fails the test and returns, so a line with a colour, size or
        // property is reported and its id is not recorded.
        QVERIFY(color.isEmpty() && size.isEmpty() && prop.isEmpty());
        added << wareId;
    }
};

// One picker of each kind, by name.
std::unique_ptr<QWidget> makePicker(const QString &kind)
{
    // "client" and "ware2" give the modal pickers; any other kind, "ware" in the rows, gives the
    // goods picker TWarePickerFrm.
    if (kind == u"client")
        return std::make_unique<TClientPickerFrm>();
    if (kind == u"ware2")
        return std::make_unique<TWarePicker2Frm>();
    return std::make_unique<TWarePickerFrm>();
}

TDataSet *pickerData(QWidget *picker)
{
    // The client and ware2 pickers derive from TPickerFrm and show their records through
    // DataSource1; any other widget is taken to be the goods picker and read through its own
    // WareSet.
    if (auto *p = qobject_cast<TPickerFrm *>(picker))
        return p->DataSource1->DataSet();
    return static_cast<TWarePickerFrm *>(picker)->WareSet()->DataSet();
}

} // namespace

// Qt Test calls init before and cleanup after each test function, and again for each row of a
// data-driven one.
class TestPickers : public QObject
{
    Q_OBJECT

private:
    // Owned per test: made in init and reset last in cleanup, after the global sets built on it
    // are gone.
    std::unique_ptr<TestDatabase> db;

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        // Stops the test when no test database can be had, before anything is written to it.
        PELMAR_REQUIRE_DB(*db);
        gOperator->Clear();
        gOperator->LoginId = QStringLiteral("sa");
        // Closed so the key-value settings are read again from the new database, not kept from an
        // earlier test.
        gKeyValues->DataSet()->Close();
        // '0101' is the child of '01' in the tree, so '01' is a class with children while '0101'
        // and '02' are leaves.
        exec("insert into wareclass(Code, Name) values ('01', '机电')");
        exec("insert into wareclass(Code, Name) values ('0101', '电机')");
        exec("insert into wareclass(Code, Name) values ('02', '五金')");
        // The doubled quote in 'O''Neil' is SQL escaping and stores one quote; with '50%' and the
        // shared '50' prefix these names test literal search.
        exec("insert into Client(Id, Name, LookId, Tel) values (1, '华强公司', 'HQ', '0755')");
        exec("insert into Client(Id, Name, LookId) values (2, '50%折扣店', 'ZK')");
        exec("insert into Client(Id, Name, LookId) values (3, 'O''Neil贸易', 'ON')");
        exec("insert into Client(Id, Name, LookId) values (4, '50元店', 'WY')");
        exec("insert into Ware(Id, ClassId, Code, Name, LookId) values (1, '0101', 'A-01', '马达', 'MD')");
        exec("insert into Ware(Id, ClassId, Code, Name, LookId) values (2, '02', 'B-01', '螺丝', 'LS')");
        exec("insert into Ware(Id, ClassId, Code, Name, LookId) values (3, '02', 'B-02', '50%螺母', 'LM')");
        exec("insert into Ware(Id, ClassId, Code, Name, LookId) values (4, '01', 'A-02', 'O''Ring', 'OR')");
        // The global sets are built only after the seed rows exist, and the class set is loaded so
        // the class trees have nodes.
        CreateGlobalMasterDataSets();
        GetWareClassSet()->Load();
    }
    void cleanup()
    {
        // The picker hooks are reset first: infoNeedsHook installs a lambda that captures its
        // locals, and it must not outlive that test.
        TClientIdFld::setPicker({});
        TWareIdFld::setPicker({});
        TWareClassIdFld::setPicker({});
        TWarePickerFrm::SetWareInfoHook({});
        gOperator->Clear();
        dropGlobal(gClientSet);
        dropGlobal(gEmployeeSet);
        dropGlobal(gHouseSet);
        dropGlobal(gWareSet);
        dropGlobal(gSaleTypeSet);
        dropGlobal(gOrderTypeSet);
        dropGlobal(gUnitSet);
        dropGlobal(gWareClassSet);
        // Shared sets are closed, not freed, since they outlive a single test; everything on the
        // database goes before db.reset().
        gQuerySet->DataSet()->Close();
        gKeyValues->DataSet()->Close();
        db.reset();
    }

    // A leaf chosen with a double click closes the class picker with OK; a double click on
    // a node with children only opens or closes it.
    void classPickerDoubleClick_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("closes");

        QTest::newRow("leaf subclass") << "0101" << true;
        QTest::newRow("leaf top-level") << "02" << true;
        QTest::newRow("class with children") << "01" << false;
        QTest::newRow("root") << QString() << false;
    }
    void classPickerDoubleClick()
    {
        QFETCH(QString, code);
        QFETCH(bool, closes);
        TWareClassPickerFrm picker;
        QCOMPARE(picker.windowTitle(), QStringLiteral("选择 货品类别"));
        // Expanding everything makes each node visible, so visualItemRect gives a real point to
        // click.
        picker.Tree->expandAll();
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QTreeWidgetItem *node = findNode(picker.Tree, code);
        QVERIFY(node);
        // Read before the clicks, since a double click on a node with children toggles this state.
        const bool expanded = node->isExpanded();
        const QPoint at = picker.Tree->visualItemRect(node).center();
        // The single click makes the node current before the double click acts on it.
        QTest::mouseClick(picker.Tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(picker.Tree->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(picker.isVisible(), !closes);
        if (closes) {
            QCOMPARE(picker.result(), int(QDialog::Accepted));
            QCOMPARE(picker.GetSelectedCode(), code);
        } else {
            // A class with children or the root stays open and only flips between expanded and
            // collapsed.
            QCOMPARE(node->isExpanded(), !expanded);
        }
    }

    // PickWareClass starts at the given class and gives the chosen one; the root gives the
    // empty code, Cancel keeps the code.
    void pickWareClass_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("code");

        QTest::newRow("ok at start") << "0101" << "ok" << true << "0101";
        QTest::newRow("enter at start") << "02" << "enter" << true << "02";
        QTest::newRow("root chosen") << "0101" << "root" << true << QString();
        QTest::newRow("cancel") << "0101" << "cancel" << false << "0101";
        QTest::newRow("escape") << "0101" << "escape" << false << "0101";
        QTest::newRow("unknown start") << "99" << "ok" << true << QString();
    }
    void pickWareClass()
    {
        QFETCH(QString, start);
        QFETCH(QString, action);
        QFETCH(bool, result);
        QFETCH(QString, code);
        // "none" marks that the script never ran; a picker that opens sets it to its preselected
        // code.
        QString seen = QStringLiteral("none");
        ModalScript script {[&](QWidget *w) {
            auto *picker = qobject_cast<TWareClassPickerFrm *>(w);
            // Any other modal window that appears is rejected, so the script never blocks on it.
            if (!picker) {
                static_cast<QDialog *>(w)->reject();
                return;
            }
            seen = picker->GetSelectedCode();
            if (action == u"ok")
                picker->Button1->click();
            else if (action == u"enter")
                QTest::keyClick(picker->Tree, Qt::Key_Return);
            else if (action == u"root") {
                // Choosing the root and pressing OK is how the empty code is picked.
                picker->Tree->setCurrentItem(picker->Tree->RootNode());
                picker->Button1->click();
            } else if (action == u"escape")
                QTest::keyClick(picker->Tree, Qt::Key_Escape);
            else
                picker->Button2->click();
        }};
        QString value = start;
        QCOMPARE(PickWareClass(value), result);
        QCOMPARE(value, code);
        // The picker opens on the given class; for "99", which no class has, it opens with the
        // empty code, and OK then gives "" with result true.
        QCOMPARE(seen, start == u"99" ? QString() : start);
    }

    // Writing the Id moves the grid to that record; an unknown Id leaves it where it was,
    // and OK gives the Id of the record the grid is on.
    void writtenIdPositions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("written");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("name");

        // With an unknown Id the grid keeps its place: 99 first leaves it on the first record (Id
        // 1), and 99 after 2 leaves it on 2.
        QTest::newRow("client known") << "client" << QList<int>({3}) << 3 << "O'Neil贸易";
        QTest::newRow("client unknown first")
                << "client" << QList<int>({99}) << 1 << "华强公司";
        QTest::newRow("client unknown after known")
                << "client" << QList<int>({2, 99}) << 2 << "50%折扣店";
        // The goods names are compared with three trailing spaces, as WareName gives them; Id 0
        // after 4 leaves the grid on 4.
        QTest::newRow("goods known") << "ware2" << QList<int>({2}) << 2 << "螺丝   ";
        QTest::newRow("goods unknown after known")
                << "ware2" << QList<int>({4, 0}) << 4 << "O'Ring   ";
    }
    void writtenIdPositions()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, written);
        QFETCH(int, chosen);
        QFETCH(QString, name);
        if (kind == u"client") {
            TClientPickerFrm picker;
            for (int id : written)
                picker.setClientNo(id);
            // The name read before OK shows where the grid is after the writes.
            QCOMPARE(picker.ClientName(), name);
            picker.Button1->click();
            QCOMPARE(picker.result(), int(QDialog::Accepted));
            QCOMPARE(picker.ClientNo(), chosen);
        } else {
            TWarePicker2Frm picker;
            for (int id : written)
                picker.setWareId(id);
            QCOMPARE(picker.WareName(), name);
            picker.Button1->click();
            QCOMPARE(picker.WareId(), chosen);
        }
    }

    // A cancelled picker chooses nothing.
    void cancelChoosesNothing()
    {
        TClientPickerFrm picker;
        picker.setClientNo(3);
        picker.Button2->click();
        QCOMPARE(picker.result(), int(QDialog::Rejected));
        // The grid was on Id 3, yet a rejected picker reports 0.
        QCOMPARE(picker.ClientNo(), 0);
    }

    // Typed text matches itself: a quote, % or _ is no filter syntax; the first search
    // field is preselected and letters match without regard to case.
    void searchMatchesLiterally_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");

        // Field 1 is the client name and field 0 its look-up code; "hq" finds LookId 'HQ', so case
        // is ignored.
        QTest::newRow("client percent") << "client" << 1 << "%" << QStringList({"50%折扣店"});
        QTest::newRow("client quote") << "client" << 1 << "'" << QStringList({"O'Neil贸易"});
        // "5_" matches no name; were "_" a wildcard it would match "50%折扣店" and "50元店".
        QTest::newRow("client underscore") << "client" << 1 << "5_" << QStringList();
        QTest::newRow("client plain")
                << "client" << 1 << "50" << QStringList({"50%折扣店", "50元店"});
        QTest::newRow("client look-up code")
                << "client" << 0 << "hq" << QStringList({"华强公司"});
        // Clearing the text after "x" shows all four clients again.
        QTest::newRow("client cleared")
                << "client" << 1 << ""
                << QStringList({"华强公司", "50%折扣店", "O'Neil贸易", "50元店"});
        QTest::newRow("goods percent") << "ware2" << 2 << "%" << QStringList({"50%螺母"});
        QTest::newRow("goods bracket") << "ware2" << 2 << "[" << QStringList();
        // For the goods picker field 0 is preselected; "l" matches the look-up codes 'LS' and
        // 'LM', and no code or name holds an "l".
        QTest::newRow("goods picker quote") << "ware" << 1 << "'" << QStringList({"O'Ring"});
        QTest::newRow("goods picker percent") << "ware" << 1 << "%" << QStringList({"50%螺母"});
        QTest::newRow("goods picker code default") << "ware" << 0 << "l" << QStringList({"螺丝", "50%螺母"});
    }
    void searchMatchesLiterally()
    {
        QFETCH(QString, kind);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        auto picker = makePicker(kind);
        // The goods picker names its search combo cmbItem1, the other pickers SrchCombo1; both use
        // edtValue1 for the text.
        auto *combo = picker->findChild<QComboBox *>(kind == u"ware" ? "cmbItem1" : "SrchCombo1");
        auto *edit = picker->findChild<QLineEdit *>("edtValue1");
        QVERIFY(combo && edit);
        // The first search field is the one preselected on opening.
        QCOMPARE(combo->currentIndex(), 0);
        combo->setCurrentIndex(field);
        // Writing "x" first makes the typed text a change even when it is empty, so setText always
        // emits and the filter is redone.
        edit->setText(QStringLiteral("x"));
        edit->setText(typed);
        QStringList shown = shownNames(pickerData(picker.get()));
        // Both lists are sorted, so only which records show is checked, not their order.
        shown.sort();
        names.sort();
        QCOMPARE(shown, names);
    }

    // The global set serves other windows: a freed picker leaves it unfiltered.
    void freedPickerUnfilters_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("nameField");
        QTest::newRow("client") << "client" << 1;
        QTest::newRow("goods") << "ware2" << 2;
    }
    void freedPickerUnfilters()
    {
        QFETCH(QString, kind);
        QFETCH(int, nameField);
        // The client and ware2 pickers filter the global set itself, which other windows also
        // read.
        TDataSet *ds = kind == u"client" ? gClientSet->DataSet() : gWareSet->DataSet();
        {
            auto picker = makePicker(kind);
            picker->findChild<QComboBox *>("SrchCombo1")->setCurrentIndex(nameField);
            picker->findChild<QLineEdit *>("edtValue1")->setText(QStringLiteral("%"));
            // Within the scope "%" narrows the global set to one record; the destructor must undo
            // that.
            QCOMPARE(ds->RecordCount(), 1);
        }
        QVERIFY(!ds->Filtered());
        QCOMPARE(ds->RecordCount(), 4);
    }

    // In the goods picker the class filter and the search each replace the other.
    void classAndSearchReplaceEachOther()
    {
        TWarePickerFrm picker;
        TDataSet *ds = picker.WareSet()->DataSet();
        auto names = [&] {
            QStringList n = shownNames(ds);
            n.sort();
            return n;
        };
        // Class "01" takes in its subclass: the goods of '01' and of '0101' both show.
        picker.WareClassTree1->setCurrentItem(findNode(picker.WareClassTree1, "01"));
        QCOMPARE(names(), QStringList({"O'Ring", "马达"}));
        picker.cmbItem1->setCurrentIndex(1);
        // The search replaces the class filter: both goods with "螺" are in class '02', not '01'.
        picker.edtValue1->setText(QStringLiteral("螺"));
        QCOMPARE(names(), QStringList({"50%螺母", "螺丝"}));
        // Choosing a class drops the search; were the search kept, 马达 would not show, since its
        // name has no "螺".
        picker.WareClassTree1->setCurrentItem(findNode(picker.WareClassTree1, "0101"));
        QCOMPARE(names(), QStringList({"马达"}));
        // The root shows all four goods, with no class filter.
        picker.WareClassTree1->setCurrentItem(picker.WareClassTree1->RootNode());
        QCOMPARE(names().size(), 4);
        // The picker's goods are its own: the global set stays as it was.
        QVERIFY(!gWareSet->DataSet()->Filtered());
        QCOMPARE(gWareSet->DataSet()->RecordCount(), 4);
    }

    // The grid's menu starts with the picker's own items.
    void menuStarts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("captions");

        QTest::newRow("client") << "client" << QStringList({"增加", "修改", "-", "排序"});
        QTest::newRow("goods") << "ware2" << QStringList({"增加", "修改", "-", "排序"});
        QTest::newRow("goods picker")
                << "ware"
                << QStringList({"刷新", "信息参考", "-", "新增", "修改", "-", "排序"});
    }
    void menuStarts()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, captions);
        auto picker = makePicker(kind);
        auto *grid = picker->findChild<TqxDBGrid *>("DBGrid1");
        QVERIFY(grid);
        // Only the first captions.size() items are compared, so items after the picker's own may
        // follow.
        QCOMPARE(menuCaptions(grid->PopupMenuQx(), int(captions.size())), captions);
        // Every column a user sees is titled in Chinese (the number column's "ID" aside).
        for (int i = 0; i < int(grid->Columns().size()); ++i) {
            const TColumnEh *column = grid->Column(i);
            const QString title = column->TitleCaption();
            if (!column->Visible() || title == QLatin1String("ID"))
                continue;
            // A title counts as Chinese when any character lies above ASCII; hidden columns and
            // the "ID" title are skipped.
            const bool chinese = std::any_of(title.begin(), title.end(),
                                             [](QChar c) { return c.unicode() > 0x7f; });
            QVERIFY2(chinese, qPrintable(title));
        }
    }

    // "信息参考" waits for the goods information window; once it is there, the item shows
    // the current goods.
    void infoNeedsHook()
    {
        TWarePickerFrm picker;
        QMenu *menu = picker.DBGrid1->PopupMenuQx();
        // Without a hook, the information label starts disabled.
        QVERIFY(!picker.Label3->isEnabled());
        QList<int> shown;
        TWarePickerFrm::SetWareInfoHook([&](TWarePickerFrm *p, int id) {
            QCOMPARE(p, &picker);
            shown << id;
        });
        // Emitting aboutToShow stands for opening the menu; the label is enabled only when a hook
        // is installed.
        emit menu->aboutToShow();
        QVERIFY(picker.Label3->isEnabled());
        // The item reports the grid's current record, here moved to Id 3.
        picker.WareSet()->DataSet()->Locate(QStringLiteral("Id"), 3);
        menuItem(menu, QStringLiteral("信息参考"))->trigger();
        // The hook also gets the picker itself, checked inside the lambda.
        QCOMPARE(shown, QList<int>({3}));
    }

    // "选入" (Enter in the grid, a double click) adds the current goods to the document's
    // lines; without lines it closes with OK; an empty list does nothing.
    void chooseGoods_data()
    {
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QList<int>>("added");
        QTest::addColumn<bool>("closed");

        QTest::newRow("enter with lines") << true << "" << "enter" << QList<int>({2}) << false;
        QTest::newRow("button with lines") << true << "" << "button" << QList<int>({2}) << false;
        QTest::newRow("enter alone") << false << "" << "enter" << QList<int>() << true;
        // "没有" matches no name, so the list is empty and choosing adds nothing.
        QTest::newRow("empty list") << true << "没有" << "button" << QList<int>() << false;
    }
    void chooseGoods()
    {
        QFETCH(bool, withLines);
        QFETCH(QString, search);
        QFETCH(QString, how);
        QFETCH(QList<int>, added);
        QFETCH(bool, closed);
        TWarePickerFrm picker;
        LinesSpy lines;
        if (withLines)
            picker.setDetail(&lines);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // The cursor is put on Id 2 before the search; an empty search leaves it there, and that
        // record is the one chosen.
        picker.WareSet()->DataSet()->Locate(QStringLiteral("Id"), 2);
        picker.cmbItem1->setCurrentIndex(1);
        picker.edtValue1->setText(search);
        if (how == u"enter") {
            // The grid must hold focus for Return to reach it rather than the edit.
            picker.DBGrid1->setFocus();
            QTest::keyClick(picker.DBGrid1, Qt::Key_Return);
        } else {
            picker.Button1->click();
        }
        QCOMPARE(lines.added, added);
        QCOMPARE(picker.isVisible(), !closed);
        if (closed) {
            QCOMPARE(picker.result(), int(QDialog::Accepted));
            // Without lines the picker closes with OK and reports the record the grid was on.
            QCOMPARE(picker.SelectedWareId(), 2);
        }
    }

    // The goods picker by keyboard: the search edit first, Down into the grid, a character
    // typed in the grid starts a new search, F3 goes back to the edit, Enter in the edit
    // selects what was typed.
    void goodsPickerKeyboard()
    {
        TWarePickerFrm picker;
        picker.show();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        // Focus arrives through the event loop after the window is shown, so the check retries
        // until it does.
        QTRY_COMPARE(QApplication::focusWidget(), picker.edtValue1);

        QTest::keyClick(picker.edtValue1, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), picker.DBGrid1);

        // A letter typed in the grid goes to the edit as a new search, with the cursor after it
        // and no selection.
        QTest::keyClick(picker.DBGrid1, Qt::Key_M);
        QCOMPARE(QApplication::focusWidget(), picker.edtValue1);
        QCOMPARE(picker.edtValue1->text(), QStringLiteral("m"));
        QCOMPARE(picker.edtValue1->cursorPosition(), 1);
        QVERIFY(!picker.edtValue1->hasSelectedText());
        // Not sorted, so the order the set gives is part of the check; "m" matches the look-up
        // codes 'MD' and 'LM' in the preselected first field.
        QCOMPARE(shownNames(picker.WareSet()->DataSet()), QStringList({"马达", "50%螺母"}));

        QTest::keyClick(picker.edtValue1, Qt::Key_Return);
        // Enter selects the typed text and keeps the picker open.
        QCOMPARE(picker.edtValue1->selectedText(), QStringLiteral("m"));
        QVERIFY(picker.isVisible());

        QTest::keyClick(picker.edtValue1, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), picker.DBGrid1);
        QTest::keyClick(picker.DBGrid1, Qt::Key_F3);
        QCOMPARE(QApplication::focusWidget(), picker.edtValue1);
        // F3 returns to the edit with its text still selected, ready to be overtyped.
        QCOMPARE(picker.edtValue1->selectedText(), QStringLiteral("m"));

        // Down with nothing in the list stays in the edit.
        picker.edtValue1->setText(QStringLiteral("没有"));
        QTest::keyClick(picker.edtValue1, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), picker.edtValue1);

        // Esc hides the picker beside a document too.
        QTest::keyClick(picker.edtValue1, Qt::Key_Escape);
        QVERIFY(!picker.isVisible());
    }

    // Beside a document the goods picker stands low on its screen, 30 pixels above the
    // screen's bottom, so that the document's lines stay in sight; alone it stays where it
    // was put. Its left edge stays either way.
    void goodsPickerPlace_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::newRow("beside a document") << true;
        QTest::newRow("alone") << false;
    }
    void goodsPickerPlace()
    {
        QFETCH(bool, beside);
        // A line target that ignores its goods; only its presence as detail matters for placement.
        struct Lines : IWareLineTarget {
            void AddWare(int, const QString &, const QString &, const QString &) override {}
        } lines;
        TWarePickerFrm picker;
        if (beside)
            picker.setDetail(&lines);
        // Moved before showing, so the start place is known.
        picker.move(20, 20);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        const QRect frame = picker.frameGeometry();
        // The left edge stays at 20 in both cases.
        QCOMPARE(frame.left(), 20);
        if (beside)
            QCOMPARE(frame.bottom(), picker.screen()->geometry().bottom() - 30);
        else
            QCOMPARE(frame.top(), 20);
    }

    // The modal pickers by keyboard: search, Down into the grid, move, Enter chooses.
    void modalPickerKeyboard_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("found");

        // Each row's text leaves two records, so Down in the grid has a second one to reach.
        QTest::newRow("client") << "client" << "50" << 2;
        QTest::newRow("goods") << "ware2" << "b" << 2;
    }
    void modalPickerKeyboard()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(int, found);
        auto owned = makePicker(kind);
        // Both kinds here derive from TPickerFrm, so the shared widgets are reached through it.
        auto *picker = static_cast<TPickerFrm *>(owned.get());
        // Field 1 is searched; for clients that is the name, and "50" matches the two names that
        // start with it.
        picker->SrchCombo1->setCurrentIndex(1);
        picker->show();
        QVERIFY(QTest::qWaitForWindowActive(picker));
        QTRY_COMPARE(QApplication::focusWidget(), picker->edtValue1);
        QTest::keyClicks(picker->edtValue1, typed);
        TDataSet *ds = picker->DataSource1->DataSet();
        QCOMPARE(ds->RecordCount(), found);
        // The record below the one the grid starts on.
        ds->First();
        ds->Next();
        const int below = ds->FieldByName(QStringLiteral("Id"))->AsInteger();
        // Back to the first record, so the grid starts there and one Down lands on below.
        ds->First();
        QTest::keyClick(picker->edtValue1, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), picker->DBGrid1);
        QTest::keyClick(picker->DBGrid1, Qt::Key_Down);
        QTest::keyClick(picker->DBGrid1, Qt::Key_Return);
        QVERIFY(!picker->isVisible());
        QCOMPARE(picker->result(), int(QDialog::Accepted));
        const int id = kind == u"client" ? static_cast<TClientPickerFrm *>(picker)->ClientNo()
                                         : static_cast<TWarePicker2Frm *>(picker)->WareId();
        // Enter in the grid accepts the dialog and reports the record the grid was moved to.
        QCOMPARE(id, below);
    }

    // The class tree's and the reference panel's states and the search field are kept for
    // the next goods picker.
    void settingsKept()
    {
        {
            TWarePickerFrm picker;
            // By default the class tree and the reference panel are hidden and their boxes
            // unchecked.
            QVERIFY(!picker.CheckBox1->isChecked());
            QVERIFY(!picker.WareClassTree1->isVisibleTo(&picker));
            QVERIFY(!picker.RightPanel1->isVisibleTo(&picker));
            picker.CheckBox1->click();
            QVERIFY(picker.WareClassTree1->isVisibleTo(&picker));
            picker.CheckBox2->click();
            QVERIFY(picker.RightPanel1->isVisibleTo(&picker));
            picker.cmbItem1->setCurrentIndex(2);
            // setCurrentIndex does not emit activated, so the test emits it to stand for the
            // user's choice of field.
            emit picker.cmbItem1->activated(2);
        }
        // Read back only after the picker is gone and the set closed, so the values come from what
        // was stored.
        gKeyValues->DataSet()->Close();
        QVERIFY(gKeyValues->GetBool(SettingKey::WarePickerCheck1));
        QVERIFY(gKeyValues->GetBool(SettingKey::WarePickerCheck2));
        QCOMPARE(gKeyValues->GetInt(SettingKey::WarePickerSearchField), 2);
        {
            TWarePickerFrm picker;
            QVERIFY(picker.CheckBox1->isChecked());
            QVERIFY(picker.WareClassTree1->isVisibleTo(&picker));
            QVERIFY(picker.RightPanel1->isVisibleTo(&picker));
            // The next picker opens with the stored states and field.
            QCOMPARE(picker.cmbItem1->currentIndex(), 2);
            picker.CheckBox1->click();
        }
        gKeyValues->DataSet()->Close();
        // Unchecking in the second picker is stored as well, replacing the earlier true.
        QVERIFY(!gKeyValues->GetBool(SettingKey::WarePickerCheck1));
    }

    // The installed pickers open from the key fields and give their choice to the field.
    void installedPickers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("value");

        QTest::newRow("customer") << "ClientId" << "ClientPickerFrm" << "3";
        QTest::newRow("goods") << "WareId" << "WarePicker2Frm" << "4";
        QTest::newRow("class") << "ClassId" << "WareClassPickerFrm" << "0101";
    }
    void installedPickers()
    {
        QFETCH(QString, field);
        QFETCH(QString, window);
        QFETCH(QString, value);
        // The table lives in the test database and goes with it in cleanup.
        exec("create table pk_doc (Id integer primary key, ClientId integer, WareId integer, "
             "ClassId varchar(50))");
        exec("insert into pk_doc values (1, 1, 1, '02')");
        // One key field a host: the goods key brings a class lookup of its own.
        TRecordSet host;
        host.AddField<TIntegerField>(QStringLiteral("Id"));
        TClientIdFld *client = nullptr;
        TWareIdFld *ware = nullptr;
        TWareClassIdFld *wareClass = nullptr;
        // Only the key field for this row is made, on the host's data set, before the set is
        // opened.
        if (field == u"ClientId")
            client = new TClientIdFld(host.DataSet());
        else if (field == u"WareId")
            ware = new TWareIdFld(host.DataSet());
        else
            wareClass = new TWareClassIdFld(host.DataSet());
        // The host selects Id and the row's column, so the single key field has data to work on.
        host.OpenSql(QStringLiteral("select Id, %1 from pk_doc").arg(field));
        // Puts the pickers on the key-field classes; cleanup takes them away again.
        InstallPickers();
        QString seen;
        ModalScript script {[&](QWidget *w) {
            // The window's object name is recorded, to check which picker the field opened.
            seen = w->objectName();
            if (auto *p = qobject_cast<TClientPickerFrm *>(w))
                p->setClientNo(value.toInt());
            else if (auto *p = qobject_cast<TWarePicker2Frm *>(w))
                p->setWareId(value.toInt());
            else if (auto *p = qobject_cast<TWareClassPickerFrm *>(w))
                p->SelectCode(value);
            // Whatever window opens is accepted after its value is set.
            static_cast<QDialog *>(w)->accept();
        }};
        bool taken = false;
        if (client)
            taken = client->Pick();
        else if (ware)
            taken = ware->Pick();
        else
            taken = wareClass->Pick();
        QVERIFY(taken);
        QCOMPARE(seen, window);
        // The accepted choice is written to the host field, as "3", "4" or "0101".
        QCOMPARE(host.DataSet()->FieldByName(field)->AsString(), value);
    }
};

// Builds the application object and runs every slot of TestPickers; the moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPickers)
#include "test_pickers.moc"
