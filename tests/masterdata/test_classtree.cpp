/*
 * Tests the ware-class tree widget against a fresh test database seeded with classes 01, 0101 and
 * 02. It covers how the tree is built from the wareclass table, the popup-menu commands (add
 * sibling, add child, delete, rename, refresh), the right checks on those commands, and the
 * OnChange signal. The helpers render the tree as an indented outline and read the table as
 * "Code-Name" rows, so each test can compare what the widget shows with what the table holds.
 * NameAnswers swaps in a scripted name prompt for one test and puts the old one back.
 * MessageRecorder captures the messages the commands show. init seeds the data and loads the
 * global class set before each test; cleanup deletes that set and the database.
 */
#include "TestSupport.h"
#include "controls/qxCtrls.h"
#include "data/Database.h"
#include "data/Operators.h"
#include "data/RecordSet.h"
#include "masterdata/Objs.h"
#include "masterdata/Uis.h"

#include <QAction>
#include <QtTest>

namespace {

// Runs a statement on the global database and ignores any result. It is used for seeding and for
// renaming the table out of the way.
void exec(const QString &sql)
{
    gDatabase->Execute(sql);
}

// Builds the expected text of an info message as the recorder reports it: a CRLF in front and a
// tab behind. For example, info("x") gives "\r\nx\t".
QString info(const QString &message)
{
    return QStringLiteral("\r\n") + message + u'\t';
}

// Builds the expected refusal text for a missing right. For example, rightRefused(14) fills 14
// into the %1 placeholder.
QString rightRefused(int number)
{
    return info(QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(%1).").arg(number));
}

// The tree as indented captions, one node a line.
void outline(const QTreeWidgetItem *node, int depth, QStringList &lines)
{
    // One leading space per level. The root at depth 0 has none, a top-level class has one ("
    // 01-机电") and a subclass has two.
    lines << QString(depth, u' ') + node->text(0);
    for (int i = 0; i < node->childCount(); ++i)
        outline(node->child(i), depth + 1, lines);
}

QStringList outline(const TWareClassTree &tree)
{
    QStringList lines;
    // A tree without a root gives an empty list instead of dereferencing null.
    if (tree.RootNode())
        outline(tree.RootNode(), 0, lines);
    return lines;
}

QTreeWidgetItem *findNode(const TWareClassTree &tree, const QString &code)
{
    // The "*" wildcard with MatchRecursive matches every item at every depth, so the search does
    // not depend on captions.
    const QList<QTreeWidgetItem *> all
            = tree.findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
    for (QTreeWidgetItem *node : all) {
        // Matches on the stored code, not the caption. The root rows of the data tables pass an
        // empty code, so they rely on the root's NodeCode being empty.
        if (TWareClassTree::NodeCode(node) == code)
            return node;
    }
    return nullptr;
}

QStringList classRows()
{
    QStringList rows;
    TRecordSet q;
    // Ordered by Code so the result can be compared with sorted outline lines. The "Code-Name"
    // form matches the node captions.
    q.OpenSql(QStringLiteral("select Code, Name from wareclass order by Code"));
    for (q.DataSet()->First(); !q.DataSet()->Eof(); q.DataSet()->Next())
        rows << q.DataSet()->FieldByName(QStringLiteral("Code"))->AsString() + u'-'
                        + q.DataSet()->FieldByName(QStringLiteral("Name"))->AsString();
    return rows;
}

void trigger(TWareClassTree &tree, const QString &caption)
{
    // Matches the exact menu caption. The tests check the effects right after this call, so each
    // command must finish inside trigger().
    for (QAction *a : tree.PopupMenu()->actions()) {
        if (a->text() == caption) {
            a->trigger();
            return;
        }
    }
    // A missing caption fails the test with that caption in the message.
    QFAIL(qPrintable(QStringLiteral("no menu item ") + caption));
}

// Answers the name boxes from a list and keeps what they asked.
struct NameAnswers
{
    // One record per name prompt: the title, the prompt text and the preset text the box was
    // opened with.
    struct Ask
    {
        QString title;
        QString prompt;
        QString text;
    };
    QList<Ask> asked;
    // Queued answers, taken from the front. An empty queue answers std::nullopt, which the tree
    // treats as a cancel (see the "cancelled" row of addChild).
    QList<std::optional<QString>> answers;
    // The asker that was installed before, restored by the destructor so later tests do not call
    // into a destroyed object.
    TWareClassTree::NameAsker previous;

    NameAnswers()
    {
        // The lambda captures this, so the object must outlive every prompt. The destructor swaps
        // the old asker back before this object goes away.
        previous = TWareClassTree::SetNameAsker(
                [this](QWidget *, const QString &title, const QString &prompt,
                       const QString &text) -> std::optional<QString> {
                    asked.append({title, prompt, text});
                    return answers.isEmpty() ? std::nullopt : answers.takeFirst();
                });
    }
    ~NameAnswers() { TWareClassTree::SetNameAsker(std::move(previous)); }
};

} // namespace

class TestClassTree : public QObject
{
    Q_OBJECT

private:
    // A fresh database per test, made in init and dropped in cleanup.
    std::unique_ptr<TestDatabase> db;

    void selectCode(TWareClassTree &tree, const QString &code)
    {
        // Fails when no node carries the code. setCurrentItem below also emits OnChange, which
        // onChangeGivesCode relies on.
        QTreeWidgetItem *node = findNode(tree, code);
        QVERIFY2(node, qPrintable(code));
        tree.setCurrentItem(node);
    }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        // Each test starts as the operator sa. rightsMissing switches to another login with
        // explicit rights.
        gOperator->Clear();
        gOperator->LoginId = QStringLiteral("sa");
        // Two top-level classes and one subclass under 01. Every expected outline in the data rows
        // starts from these three.
        exec("insert into wareclass(Code, Name) values ('01', '机电')");
        exec("insert into wareclass(Code, Name) values ('0101', '电机')");
        exec("insert into wareclass(Code, Name) values ('02', '五金')");
        // The global class set is loaded after the inserts so it holds them before any tree is
        // built.
        GetWareClassSet()->Load();
    }
    void cleanup()
    {
        gOperator->Clear();
        // Nulling the pointer after deleting the set leaves no dangling global for the next test's
        // init.
        delete gWareClassSet;
        gWareClassSet = nullptr;
        // Closes the shared query set's dataset before the database it reads from is dropped.
        gQuerySet->DataSet()->Close();
        db.reset();
    }

    // Each class hangs under its parent, whatever the depth and however many classes came
    // between the parent and it.
    void buildsNesting_data()
    {
        // "extra" rows are written as "Code:Name" and inserted on top of the seed.
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("three classes")
                << QStringList() << QStringList({"货品分类", " 01-机电", "  0101-电机", " 02-五金"});
        // 0102 follows the deeper 010101 in code order, so the builder must climb back up two
        // levels. 0201 then has to hang under 02, not under the last node built.
        QTest::newRow("sibling after a deep subtree")
                << QStringList({"010101:微电机", "0102:开关", "0201:螺丝"})
                << QStringList({"货品分类", " 01-机电", "  0101-电机", "   010101-微电机",
                                "  0102-开关", " 02-五金", "  0201-螺丝"});
    }
    void buildsNesting()
    {
        QFETCH(QStringList, extra);
        QFETCH(QStringList, expected);
        for (const QString &row : extra) {
            // parts[0] is the code and parts[1] is the name, bound as parameters.
            const QStringList parts = row.split(u':');
            gDatabase->Execute(QStringLiteral("insert into wareclass(Code, Name) values (:C, :N)"),
                               {{QStringLiteral("C"), parts[0]}, {QStringLiteral("N"), parts[1]}});
        }
        GetWareClassSet()->Load();
        TWareClassTree tree;
        tree.BuildTree();
        QCOMPARE(outline(tree), expected);
        // A new tree shows the root expanded and current. With the root selected, both the code
        // and the path are empty.
        QVERIFY(tree.RootNode()->isExpanded());
        QCOMPARE(tree.currentItem(), tree.RootNode());
        QCOMPARE(tree.SelectedCode(), QString());
        QCOMPARE(tree.SelectedPath(), QString());
        selectCode(tree, "0101");
        QCOMPARE(tree.SelectedCode(), QStringLiteral("0101"));
        // The path is made of names, not codes: two backslashes before the top-level name and one
        // between levels (the C++ literal doubles each backslash).
        QCOMPARE(tree.SelectedPath(), QStringLiteral("\\\\机电\\电机"));
    }

    // A big list: every class still lands under its own parent (the nodes are found by
    // their place in the list, not by a search).
    void buildsManyClasses()
    {
        // One transaction for 500 inserts (25 top-level classes × (1 + 19)).
        TTransaction t;
        for (int top = 3; top <= 27; ++top) {
            // Zero-padded to two digits, so 3 gives "03" and the loop makes 03 through 27.
            const QString code = QStringLiteral("%1").arg(top, 2, 10, QLatin1Char('0'));
            gDatabase->Execute(QStringLiteral("insert into wareclass(Code, Name) values (:C, :N)"),
                               {{QStringLiteral("C"), code}, {QStringLiteral("N"), code}});
            for (int sub = 1; sub <= 19; ++sub) {
                const QString child = code + QStringLiteral("%1").arg(sub, 2, 10, QLatin1Char('0'));
                gDatabase->Execute(
                        QStringLiteral("insert into wareclass(Code, Name) values (:C, :N)"),
                        {{QStringLiteral("C"), child}, {QStringLiteral("N"), child}});
            }
        }
        t.Commit();
        GetWareClassSet()->Load();
        TWareClassTree tree;
        tree.BuildTree();
        // The 2 seeded top-level classes plus 25 new ones give 27.
        QCOMPARE(tree.RootNode()->childCount(), 27);
        int nodes = 0;
        for (int i = 0; i < tree.RootNode()->childCount(); ++i) {
            const QTreeWidgetItem *top = tree.RootNode()->child(i);
            for (int k = 0; k < top->childCount(); ++k) {
                // Each child's code starts with its parent's code, so no child landed under a
                // neighbour.
                QVERIFY(TWareClassTree::NodeCode(top->child(k))
                                .startsWith(TWareClassTree::NodeCode(top)));
                ++nodes;
            }
        }
        // Only the seeded 0101 plus 25 × 19 new subclasses: 476 children.
        QCOMPARE(nodes, 1 + 25 * 19);
    }

    // "添加同类" adds beside the selected class; the root has no siblings.
    void addSibling_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("title");

        // For the root there is only the info message: no prompt, no title and no change.
        QTest::newRow("root") << QString()
                              << QStringList({info("不能添加根类的同级别类,该类别只能添加子类")})
                              << QStringList({"货品分类", " 01-机电", "  0101-电机", " 02-五金"})
                              << QString();
        // The sibling of 01 takes the next free top-level code 03, and the sibling of 0101 takes
        // 0102. The title names the selected caption.
        QTest::newRow("top-level class")
                << "01" << QStringList()
                << QStringList({"货品分类", " 01-机电", "  0101-电机", " 02-五金", " 03-新类"})
                << "添加 01-机电 的同级类";
        QTest::newRow("subclass")
                << "0101" << QStringList()
                << QStringList({"货品分类", " 01-机电", "  0101-电机", "  0102-新类", " 02-五金"})
                << "添加 0101-电机 的同级类";
    }
    void addSibling()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, expected);
        QFETCH(QString, title);
        TWareClassTree tree;
        tree.BuildTree();
        selectCode(tree, selected);
        NameAnswers names;
        // The single answer; the root row never consumes it.
        names.answers << QStringLiteral("新类");
        MessageRecorder recorder;
        trigger(tree, "添加同类");
        QCOMPARE(recorder.texts(), messages);
        QCOMPARE(outline(tree), expected);
        if (title.isEmpty()) {
            QVERIFY(names.asked.isEmpty());
        } else {
            QCOMPARE(names.asked.size(), 1);
            QCOMPARE(names.asked[0].title, title);
            // The prompt text ends in two tabs.
            QCOMPARE(names.asked[0].prompt, QStringLiteral("类别名称\t\t"));
        }
        // The tree shows what the table holds.
        QStringList nodes;
        // Drops the root line and trims the indentation to get "Code-Name", then sorts to match
        // classRows, which is ordered by Code.
        for (const QString &line : expected.mid(1))
            nodes << line.trimmed();
        nodes.sort();
        QCOMPARE(classRows(), nodes);
    }

    // "添加子类" adds below the selected node (the root gives a top-level class); a parent
    // whose suffixes are used up is refused with a message and nothing is added.
    void addChild_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QStringList>("messages");

        // The root gives top-level 03. Class 01, whose child is 0101, gives 0102. Leaf 02, with no
        // child, starts at suffix 00, giving 0200.
        QTest::newRow("root") << QString() << QString() << true << "03-新类" << QStringList();
        QTest::newRow("class with a child")
                << "01" << QString() << true << "0102-新类" << QStringList();
        QTest::newRow("leaf") << "02" << QString() << true << "0200-新类" << QStringList();
        QTest::newRow("cancelled") << "01" << QString() << false << QString() << QStringList();
        // With 0199 present, suffix 99 is used under 01, so the add is refused.
        QTest::newRow("suffixes used up")
                << "01" << "0199" << true << QString()
                << QStringList({info("该类别下的子类别编码已用到99,不能再增加子类别.")});
    }
    void addChild()
    {
        QFETCH(QString, selected);
        QFETCH(QString, extra);
        QFETCH(bool, answered);
        QFETCH(QString, added);
        QFETCH(QStringList, messages);
        // Adds the extra class and reloads the set so the tree built next contains it.
        if (!extra.isEmpty()) {
            gDatabase->Execute(QStringLiteral("insert into wareclass(Code, Name) values (:C, '满')"),
                               {{QStringLiteral("C"), extra}});
            GetWareClassSet()->Load();
        }
        TWareClassTree tree;
        tree.BuildTree();
        selectCode(tree, selected);
        const QStringList before = outline(tree);
        const QStringList rowsBefore = classRows();
        QTreeWidgetItem *parent = tree.currentItem();
        const QString caption = parent->text(0);
        NameAnswers names;
        if (answered)
            names.answers << QStringLiteral("新类");
        MessageRecorder recorder;
        trigger(tree, "添加子类");
        QCOMPARE(recorder.texts(), messages);
        // Every row, the refused and the cancelled ones included, shows the prompt exactly once,
        // so the name is asked before the suffix check.
        QCOMPARE(names.asked.size(), 1);
        QCOMPARE(names.asked[0].title, QStringLiteral("添加 %1 的子类").arg(caption));
        QCOMPARE(names.asked[0].prompt, QStringLiteral("子类名称\t\t"));
        // For a cancel or a refusal, both the tree and the table stay exactly as before.
        if (added.isEmpty()) {
            QCOMPARE(outline(tree), before);
            QCOMPARE(classRows(), rowsBefore);
            return;
        }
        // The new node is appended as the parent's last child. Its caption is "Code-Name" and its
        // code is the part before the '-'.
        QTreeWidgetItem *last = parent->child(parent->childCount() - 1);
        QCOMPARE(last->text(0), added);
        QCOMPARE(TWareClassTree::NodeCode(last), added.section(u'-', 0, 0));
        QVERIFY(parent->isExpanded());
        QVERIFY(classRows().contains(added));
    }

    // Deleting takes the class with its subtree from the table and the tree, and selects
    // the node before it in tree order.
    void deleteClass_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("selectedAfter");

        // Deleting 01 takes 0101 with it. Selection moves to the node before in tree order: the
        // root (empty code) for 01, the deepest node of the previous subtree (0101) for 02, and
        // the parent 01 for 0101.
        QTest::newRow("class with a child")
                << "01" << QStringList({"货品分类", " 02-五金"}) << QString();
        QTest::newRow("class after a subtree")
                << "02" << QStringList({"货品分类", " 01-机电", "  0101-电机"}) << "0101";
        QTest::newRow("only child")
                << "0101" << QStringList({"货品分类", " 01-机电", " 02-五金"}) << "01";
    }
    void deleteClass()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, expected);
        QFETCH(QString, selectedAfter);
        TWareClassTree tree;
        tree.BuildTree();
        selectCode(tree, selected);
        const QString caption = tree.currentItem()->text(0);
        MessageRecorder recorder;
        trigger(tree, "删除(包含子级)");
        // The only message is the delete question, which names the caption. The default recorder
        // lets the deletion go ahead.
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(recorder.messages[0].kind, MsgKind::ConfirmDelete);
        QVERIFY(recorder.messages[0].text.contains(caption));
        QCOMPARE(outline(tree), expected);
        QVERIFY(tree.currentItem());
        QCOMPARE(tree.SelectedCode(), selectedAfter);
        QStringList nodes;
        for (const QString &line : expected.mid(1))
            nodes << line.trimmed();
        nodes.sort();
        QCOMPARE(classRows(), nodes);
    }

    // Declining the question, selecting the root and a refused delete all keep the tree;
    // the refusal is explained in Chinese.
    void deleteKeepsNode_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("breakTable");
        QTest::addColumn<QString>("lastMessage");

        // The question is declined, so it is the single message and nothing changes.
        QTest::newRow("declined") << "01" << false << false << QString();
        // For the root the command ends with an info message and no change.
        QTest::newRow("root") << QString() << true << false
                              << info("不能操作，因为没有选中项目或者项目为根项.");
        // The message joins the explanation and the database's description after a CRLF.
        QTest::newRow("refused")
                << "01" << true << true
                << info("删除类别失败，可能的原因是该类别下已有货品资料，这种情况是不能被删除的.\r\n"
                        "如果是初始使用，请选择“文件”菜单里的初始数据功能来清除. 系统描述如下:\r\n"
                        "数据库拒绝删除该类别.");
    }
    void deleteKeepsNode()
    {
        QFETCH(QString, selected);
        QFETCH(bool, confirm);
        QFETCH(bool, breakTable);
        QFETCH(QString, lastMessage);
        TWareClassTree tree;
        tree.BuildTree();
        selectCode(tree, selected);
        QTreeWidgetItem *node = tree.currentItem();
        const QStringList before = outline(tree);
        const QStringList rowsBefore = classRows();
        // Renaming the table makes the delete statement fail.
        if (breakTable)
            exec("alter table wareclass rename to wareclass_moved");
        // Renames the table back if a failed check leaves the test early.
        const auto restore = qScopeGuard([&] {
            if (breakTable)
                exec("alter table wareclass_moved rename to wareclass");
        });
        MessageRecorder recorder(confirm);
        trigger(tree, "删除(包含子级)");
        // When a message is expected it comes last; the delete question may come before it.
        if (!lastMessage.isEmpty()) {
            QVERIFY(recorder.count() >= 1);
            QCOMPARE(recorder.messages.last().kind, MsgKind::Info);
            QCOMPARE(recorder.messages.last().text, lastMessage);
        } else {
            QCOMPARE(recorder.count(), 1);
        }
        QCOMPARE(outline(tree), before);
        // The same node stays selected.
        QCOMPARE(tree.currentItem(), node);
        // Cleared so the scope guard does not rename the table a second time after this manual
        // restore.
        if (breakTable) {
            // Put the table back to read what it holds.
            exec("alter table wareclass_moved rename to wareclass");
            breakTable = false;
        }
        QCOMPARE(classRows(), rowsBefore);
    }

    // Renaming changes the class and its caption; the root is no class and is refused.
    void rename_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("class") << "01" << true << "01-电气" << QStringList();
        QTest::newRow("subclass") << "0101" << true << "0101-电气" << QStringList();
        QTest::newRow("root")
                << QString() << false << "货品分类"
                << QStringList({info("根项\"货品分类\"不是一个类别,不能修改.请先选中要修改的类别.")});
    }
    void rename()
    {
        QFETCH(QString, selected);
        QFETCH(bool, asked);
        QFETCH(QString, caption);
        QFETCH(QStringList, messages);
        TWareClassTree tree;
        tree.BuildTree();
        selectCode(tree, selected);
        // The name is everything after the first '-'. It is read only for class rows; the root
        // caption has no '-'.
        const QString oldName = tree.currentItem()->text(0).section(u'-', 1);
        const QStringList rowsBefore = classRows();
        NameAnswers names;
        names.answers << QStringLiteral("电气");
        MessageRecorder recorder;
        trigger(tree, "修改");
        QCOMPARE(recorder.texts(), messages);
        // A class caption becomes "Code-电气"; the root keeps its caption.
        QCOMPARE(tree.currentItem()->text(0), caption);
        if (!asked) {
            QVERIFY(names.asked.isEmpty());
            QCOMPARE(classRows(), rowsBefore);
            return;
        }
        QCOMPARE(names.asked.size(), 1);
        QCOMPARE(names.asked[0].title, QStringLiteral("修改"));
        QCOMPARE(names.asked[0].prompt, QStringLiteral("类别名称\t\t"));
        // The prompt opens with the current name filled in.
        QCOMPARE(names.asked[0].text, oldName);
        QVERIFY(classRows().contains(caption));
        // The global class set was updated too, not just the table: its path for the code ends in
        // the new name.
        QCOMPARE(GetWareClassSet()->GetPath(selected).endsWith(QStringLiteral("电气")), true);
    }

    // Without right 14 every changing command says so and changes nothing; "刷新" needs no
    // right.
    void rightsMissing_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("child") << "添加子类";
        QTest::newRow("sibling") << "添加同类";
        QTest::newRow("rename") << "修改";
        QTest::newRow("delete") << "删除(包含子级)";
    }
    void rightsMissing()
    {
        QFETCH(QString, item);
        gOperator->LoginId = QStringLiteral("clerk");
        // Every right listed except 14.
        gOperator->Rights = EncodeRights({10, 11, 12, 13, 15, 16});
        TWareClassTree tree;
        tree.BuildTree();
        selectCode(tree, "01");
        const QStringList before = outline(tree);
        const QStringList rowsBefore = classRows();
        NameAnswers names;
        names.answers << QStringLiteral("新类");
        MessageRecorder recorder;
        trigger(tree, item);
        // Every changing command gives the same single refusal with number 14, shows no prompt and
        // changes nothing.
        QCOMPARE(recorder.texts(), QStringList({rightRefused(14)}));
        QVERIFY(names.asked.isEmpty());
        QCOMPARE(outline(tree), before);
        QCOMPARE(classRows(), rowsBefore);

        // With only right 14 granted, the same command gets past the right check. The answer left
        // unused by the refused attempt is still queued, and only the absence of the refusal text
        // is checked.
        gOperator->Rights = EncodeRights({14});
        recorder.clear();
        trigger(tree, item);
        for (const QString &text : recorder.texts())
            QVERIFY2(!text.contains(QStringLiteral("没有该功能的操作权限")), qPrintable(text));
    }

    // "刷新" shows classes that others added meanwhile.
    void refreshReads()
    {
        TWareClassTree tree;
        tree.BuildTree();
        // Inserted after the tree was built; after the refresh it shows as the last line.
        exec("insert into wareclass(Code, Name) values ('03', '五金')");
        trigger(tree, "刷新");
        QCOMPARE(outline(tree).last(), QStringLiteral(" 03-五金"));

        // A class another workstation added after this program read the list shows in the
        // next tree built, without a refresh (the class picker builds a new tree each time).
        exec("insert into wareclass(Code, Name) values ('04', '电料')");
        // A new tree without a refresh shows 04, which was inserted after init loaded the set.
        // BuildTree must therefore pick up rows the loaded set lacked.
        TWareClassTree next;
        next.BuildTree();
        QCOMPARE(outline(next).last(), QStringLiteral(" 04-电料"));
    }

    // The owner hears the selected class.
    void onChangeGivesCode()
    {
        TWareClassTree tree;
        tree.BuildTree();
        QStringList heard;
        // The tree is the context object, so the connection ends with the tree.
        connect(&tree, &TWareClassTree::OnChange, &tree, [&](const QString &code) { heard << code; });
        selectCode(tree, "0101");
        tree.setCurrentItem(tree.RootNode());
        // One emission per selection change: the class code, then an empty string for the root.
        QCOMPARE(heard, QStringList({"0101", ""}));
    }
};

QTEST_MAIN(TestClassTree)
#include "test_classtree.moc"
