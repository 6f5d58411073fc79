// The grid dialogs: sort, column chooser, filter and locate, batch update.

#include "TestSupport.h"
#include "controls/BatchUpdate.h"
#include "controls/Filter.h"
#include "controls/Sort.h"
#include "controls/qxCtrls.h"
#include "controls/xVisible.h"
#include "platform/core/Exception.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DataSet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>

namespace {

// Goods lines with a field of every kind the dialogs treat differently.
struct Goods
{
    // Lookup source for the ClientName field, holding Ids 1 and 2 with a name each.
    TDataSet clients;
    // The goods lines the dialogs work on. Field order here is the order in which the sort and
    // filter dialogs list the fields.
    TDataSet ds;

    Goods()
    {
        // Fields must exist before CreateDataSet, which builds the record layout from them.
        new TIntegerField(&clients, QStringLiteral("Id"));
        new TStringField(&clients, QStringLiteral("Name"));
        clients.CreateDataSet();
        for (const auto &[id, name] : {std::pair {1, "甲公司"}, std::pair {2, "乙公司"}}) {
            clients.Append();
            clients.FieldByName(QStringLiteral("Id"))->setAsInteger(id);
            clients.FieldByName(QStringLiteral("Name"))->setAsString(QString::fromUtf8(name));
            clients.Post();
        }

        // Display labels are what the dialogs show and what the tests pick fields by; for example,
        // choose(dlg, "数量") finds Qty.
        add(new TStringField(&ds, QStringLiteral("Code")), "代码");
        add(new TStringField(&ds, QStringLiteral("Name")), "名称");
        add(new TFloatField(&ds, QStringLiteral("Qty")), "数量");
        add(new TCurrencyFieldBase(&ds, QStringLiteral("Price")), "单价");
        add(new TDateTimeField(&ds, QStringLiteral("BizDate")), "日期");
        // The display format supplies the true and false words that the filter's radio group
        // offers and turns into 1 and 0.
        add(new TBooleanField(&ds, QStringLiteral("Closed")), "结案")->setDisplayFormat("是;否");
        add(new TIntegerField(&ds, QStringLiteral("ClientId")), "客户编号");
        add(new TMemoField(&ds, QStringLiteral("Note")), "备注");
        add(new TBlobField(&ds, QStringLiteral("Pic")), "图片");
        // Hidden is invisible, so the sort dialog lists it only when asked for all fields.
        add(new TIntegerField(&ds, QStringLiteral("Hidden")), "隐藏")->setVisible(false);
        // Calculated and lookup fields are left out by the sort dialog but offered by the filter
        // dialog.
        add(new TIntegerField(&ds, QStringLiteral("Twice"), TFieldKind::Calculated), "两倍");
        TField *client = add(
                new TStringField(&ds, QStringLiteral("ClientName"), TFieldKind::Lookup), "客户");
        client->setKeyFields(QStringLiteral("ClientId"));
        client->setLookupDataSet(&clients);
        client->setLookupKeyFields(QStringLiteral("Id"));
        client->setLookupResultField(QStringLiteral("Name"));
        // A field name with a blank, which the filter text has to write in brackets.
        add(new TWideStringField(&ds, QStringLiteral("Spec No")), "规格");
        // Twice is recalculated for each record as Qty times 2, so A01 with Qty 3 shows 6.
        ds.OnCalcFields = [](TDataSet *d) {
            d->FieldByName(QStringLiteral("Twice"))
                    ->setAsFloat(d->FieldByName(QStringLiteral("Qty"))->AsFloat() * 2);
        };
        ds.CreateDataSet();
        // Four records chosen so each filter case has its own answer: a quote in O'Neil, a percent
        // sign in 50% off, upper and lower case A in the names, dates on both sides of a year end,
        // and both clients.
        row("A01", "钢管A", 3, "2007-01-04", false, 1);
        row("A02", "O'Neil", 8, "2007-01-05", true, 2);
        row("A03", "50% off", 10, "2007-02-01", false, 1);
        row("B01", "Alpha", 6, "2006-12-31", true, 2);
        ds.First();
    }

    // Returns the field so that setVisible or setDisplayFormat can follow on the same line.
    TField *add(TField *f, const char *label)
    {
        f->setDisplayLabel(QString::fromUtf8(label));
        return f;
    }

    // Appends and posts one record. Only A01 gets a Spec No, so the bracketed-name filter matches
    // exactly one record.
    void row(const char *code, const char *name, double qty, const char *date, bool closed,
             int client)
    {
        ds.Append();
        ds.FieldByName(QStringLiteral("Code"))->setAsString(QString::fromUtf8(code));
        ds.FieldByName(QStringLiteral("Name"))->setAsString(QString::fromUtf8(name));
        ds.FieldByName(QStringLiteral("Qty"))->setAsFloat(qty);
        // The ISO date is stored at midnight, which is what lets the filter's BizDate =
        // '2006-12-31' match B01.
        ds.FieldByName(QStringLiteral("BizDate"))
                ->setAsDateTime(QDateTime(QDate::fromString(QString::fromLatin1(date), Qt::ISODate),
                                          QTime(0, 0)));
        ds.FieldByName(QStringLiteral("Closed"))->setAsBoolean(closed);
        ds.FieldByName(QStringLiteral("ClientId"))->setAsInteger(client);
        if (qstrcmp(code, "A01") == 0)
            ds.FieldByName(QStringLiteral("Spec No"))->setAsString(QStringLiteral("X 1"));
        ds.Post();
    }

    // The codes of the records the data set shows, in order.
    QStringList codes()
    {
        QStringList list;
        // Walks every record the data set shows and leaves the cursor at Eof; with a filter on,
        // only matching records are visited.
        for (ds.First(); !ds.Eof(); ds.Next())
            list.append(ds.FieldByName(QStringLiteral("Code"))->AsString());
        return list;
    }

    QString currentCode() const { return ds.FieldByName(QStringLiteral("Code"))->AsString(); }
};

// The text of a message as ShowInfo shows it.
QString info(const QString &text)
{
    // ShowInfo puts a CR LF before the text and a tab after it. Expected texts are built the same
    // way so they compare equal to what MessageRecorder logged.
    return QStringLiteral("\r\n") + text + u'\t';
}

QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// Chooses a field and an operator in the filter dialog as the user would.
void choose(TFilterFrm &dlg, const QString &label, const QString &op = QString())
{
    // setCurrentIndex does not emit activated, so the change handler is called directly to rebuild
    // the operator list and the value control.
    const int field = dlg.FldComboBox->findText(label);
    QVERIFY2(field >= 0, qPrintable(label));
    dlg.FldComboBox->setCurrentIndex(field);
    dlg.FldComboBoxChange();
    if (!op.isEmpty()) {
        // The operator is found by caption after the field change has refilled the operator list.
        const int o = dlg.oprtComboBox->findText(op);
        QVERIFY2(o >= 0, qPrintable(op));
        dlg.oprtComboBox->setCurrentIndex(o);
    }
}

// Puts a value into whatever value control the chosen field has.
void enterValue(TFilterFrm &dlg, const QString &value)
{
    // The value control is rebuilt for each field kind, so the helper dispatches on its class. The
    // radio group takes the index of the item text; for example, "是" is index 1 of {"否", "是"}.
    QWidget *w = dlg.valueControl();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(value);
    else if (auto *combo = qobject_cast<QComboBox *>(w))
        combo->setEditText(value);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
        memo->setPlainText(value);
    else if (auto *date = qobject_cast<QDateEdit *>(w))
        date->setDate(QDate::fromString(value, Qt::ISODate));
    else if (auto *radio = qobject_cast<TqxRadioGroup *>(w))
        radio->click(radio->Items().indexOf(value));
    else
        QFAIL("no value control");
}

// Button1 adds the instruction to the list. A value the dialog cannot use makes it show a message
// instead, as filterRefusesWhatItCannotFilter checks.
void addInstruction(TFilterFrm &dlg, const QString &label, const QString &op, const QString &value)
{
    choose(dlg, label, op);
    enterValue(dlg, value);
    dlg.Button1->click();
}

// Records whose own work fails on demand: moving between them (AfterScroll) and the
// calculated client titles that their lookup field shows.
struct FailingRecords
{
    // Set by a test: "abort" throws EAbort, any other non-empty text throws an Exception, and
    // empty lets the work succeed.
    QString failure; // "error" or "abort" while the work fails
    TDataSet clients;
    TDataSet ds;

    FailingRecords()
    {
        new TIntegerField(&clients, QStringLiteral("Id"));
        new TStringField(&clients, QStringLiteral("Title"), TFieldKind::Calculated);
        // fail() runs before Title is set. Any read of Title, such as the lookup in ds, therefore
        // throws while failure is set.
        clients.OnCalcFields = [this](TDataSet *d) {
            fail();
            d->FieldByName(QStringLiteral("Title"))
                    ->setAsString(QStringLiteral("客户%1").arg(
                            d->FieldByName(QStringLiteral("Id"))->AsInteger()));
        };
        clients.CreateDataSet();
        for (int id : {1, 2}) {
            clients.Append();
            clients.FieldByName(QStringLiteral("Id"))->setAsInteger(id);
            clients.Post();
        }

        new TStringField(&ds, QStringLiteral("Code"));
        ds.FieldByName(QStringLiteral("Code"))->setDisplayLabel(QStringLiteral("代码"));
        new TIntegerField(&ds, QStringLiteral("ClientId"));
        TField *client = new TStringField(&ds, QStringLiteral("Client"), TFieldKind::Lookup);
        client->setDisplayLabel(QStringLiteral("客户"));
        client->setKeyFields(QStringLiteral("ClientId"));
        client->setLookupDataSet(&clients);
        client->setLookupKeyFields(QStringLiteral("Id"));
        client->setLookupResultField(QStringLiteral("Title"));
        ds.CreateDataSet();
        for (const auto &[code, id] : {std::pair {"A01", 1}, std::pair {"A02", 2}}) {
            ds.Append();
            ds.FieldByName(QStringLiteral("Code"))->setAsString(QString::fromLatin1(code));
            ds.FieldByName(QStringLiteral("ClientId"))->setAsInteger(id);
            ds.Post();
        }
        ds.First();
        // AfterScroll is attached after First(), so building the records never fails; only later
        // moves can.
        ds.AfterScroll = [this](TDataSet *) { fail(); };
    }

    void fail() const
    {
        if (failure == u"abort")
            throw EAbort();
        if (!failure.isEmpty())
            throw Exception(QStringLiteral("读取数据失败"));
    }

    QString currentCode() const { return ds.FieldByName(QStringLiteral("Code"))->AsString(); }
};

// A grid as the column chooser sees it.
class FakeGrid : public IGridColumns
{
public:
    // Parallel lists: column c has the title titles[c] and the flag visible[c]. The chooser writes
    // back through setColumnVisible only when OK is pressed.
    QStringList titles;
    QList<bool> visible;
    int columnCount() const override { return int(titles.size()); }
    QString columnTitle(int c) const override { return titles[c]; }
    bool columnVisible(int c) const override { return visible[c]; }
    void setColumnVisible(int c, bool v) override { visible[c] = v; }
};

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitCommaText_data();
    void splitCommaText();
    void sortListsSortableFields();
    void sortString_data();
    void sortString();
    void sortDoubleClickCycles();
    void sortMovesRows();

    void columnChooser();

    void filterFieldKinds_data();
    void filterFieldKinds();
    void filterTwoInstructions();
    void filterConditions_data();
    void filterConditions();
    void filterBracketsRelationsAndClear();
    void filterRefusesWhatItCannotFilter();
    void filterOkChecksTheText();
    void locate();
    void filterDialogReportsDataErrors_data();
    void filterDialogReportsDataErrors();

    void batchUpdate();
};

// ------------------------------------------------------------------------------------------
// Sort dialog

void TestDialogs::splitCommaText_data()
{
    // Items are separated by commas or blanks, and blanks around a comma add no items. Two
    // adjacent commas, or a trailing comma, give an empty item. Quotes keep blanks and commas
    // inside one item, a doubled quote inside them stands for one quote, and empty text gives no
    // items.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("commas") << "Code ASC,Name DESC" << QStringList {"Code", "ASC", "Name", "DESC"};
    QTest::newRow("blanks around comma")
            << " Qty DESC , Code" << QStringList {"Qty", "DESC", "Code"};
    QTest::newRow("empty") << "" << QStringList {};
    QTest::newRow("empty item") << "a,,b" << QStringList {"a", "", "b"};
    QTest::newRow("trailing comma") << "a," << QStringList {"a", ""};
    QTest::newRow("quoted") << "\"like x%\",\"a \"\"b\"\"\",c"
                            << QStringList {"like x%", "a \"b\"", "c"};
}

void TestDialogs::splitCommaText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(SplitCommaText(text), items);
}

void TestDialogs::sortListsSortableFields()
{
    Goods g;
    TSortFrm dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("排序"));
    // false lists only visible fields; the second column holds each row's direction word.
    dlg.Init(&g.ds, false);
    // No memo, blob, calculated or lookup field; hidden fields only when all are asked for.
    const QStringList visible
            = {"Code", "Name", "Qty", "Price", "BizDate", "Closed", "ClientId", "Spec No"};
    QCOMPARE(dlg.fieldNames(), visible);
    QCOMPARE(dlg.StringGrid1->item(1, 0)->text(), QStringLiteral("名称"));
    // Every row starts with no direction, so the sort text stays empty until one is set.
    QCOMPARE(dlg.directions(), QStringList(visible.size(), QString()));
    QCOMPARE(dlg.SortString(), QString());

    dlg.Init(&g.ds, true);
    // Asked for all fields, the dialog puts Hidden in data-set order, after ClientId and before
    // Spec No.
    QCOMPARE(dlg.fieldNames(), (visible.mid(0, 7) + QStringList {"Hidden", "Spec No"}));
}

void TestDialogs::sortString_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QStringList>("topRows");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("labels");

    // Each row gives the text passed to setSortString, the fields expected in the top rows, their
    // direction words, the text read back and the same text in display labels.
    QTest::newRow("design example") << "Code ASC,Name DESC" << QStringList {"Code", "Name"}
                                    << QStringList {"升序", "降序"} << "Code ASC,Name DESC"
                                    << "代码 升序,名称 降序";
    QTest::newRow("order of the text") << "Qty DESC,Code ASC" << QStringList {"Qty", "Code"}
                                       << QStringList {"降序", "升序"} << "Qty DESC,Code ASC"
                                       << "数量 降序,代码 升序";
    // The grid's title clicks write "Qty DESC , Code": a bare name sorts ascending.
    QTest::newRow("title-click text") << "Qty DESC , Code" << QStringList {"Qty", "Code"}
                                      << QStringList {"降序", "升序"} << "Qty DESC,Code ASC"
                                      << "数量 降序,代码 升序";
    // Note is a memo and is not listed, so its part is dropped and only Name DESC survives.
    QTest::newRow("field not listed")
            << "Note ASC,Name DESC" << QStringList {"Name"} << QStringList {"降序"} << "Name DESC"
            << "名称 降序";
    // Hidden is not listed when only visible fields are asked for, so nothing survives and both
    // texts are empty.
    QTest::newRow("hidden field") << "Hidden DESC" << QStringList {} << QStringList {} << ""
                                  << "";
    QTest::newRow("empty") << "" << QStringList {} << QStringList {} << ""
                           << "";
}

void TestDialogs::sortString()
{
    QFETCH(QString, written);
    QFETCH(QStringList, topRows);
    QFETCH(QStringList, words);
    QFETCH(QString, read);
    QFETCH(QString, labels);

    Goods g;
    TSortFrm dlg;
    dlg.Init(&g.ds, false);
    dlg.setSortString(written);
    // Named fields move to the top rows in the order the text gives them.
    QCOMPARE(dlg.fieldNames().mid(0, topRows.size()), topRows);
    for (int i = 0; i < words.size(); ++i)
        QCOMPARE(dlg.StringGrid1->item(i, 1)->text(), words[i]);
    QCOMPARE(dlg.SortString(), read);
    QCOMPARE(dlg.SortLabels(), labels);
    // Rows not named keep their place after the named ones.
    QCOMPARE(dlg.rowCount(), 8);
    QCOMPARE(dlg.fieldNames().size(), 8);

    // What the dialog gives back is a sort text the data set takes.
    g.ds.setSort(dlg.SortString());
    // Round trip: the data set keeps the dialog's text exactly as given.
    QCOMPARE(g.ds.Sort(), read);
}

void TestDialogs::sortDoubleClickCycles()
{
    Goods g;
    TSortFrm dlg;
    dlg.Init(&g.ds, false);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Mouse events go to the viewport, where the table actually receives them.
    QWidget *viewport = dlg.StringGrid1->viewport();
    const QPoint name = dlg.StringGrid1->visualItemRect(dlg.StringGrid1->item(1, 0)).center();

    // Each double click on the Name row moves its direction from ascending to descending to none.
    // The press and release before it select the cell first, as a real click would.
    const QStringList words = {"升序", "降序", ""};
    const QStringList texts = {"Name ASC", "Name DESC", ""};
    for (int i = 0; i < 3; ++i) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, name);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, name);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, name);
        QCOMPARE(dlg.StringGrid1->item(1, 1)->text(), words[i]);
        QCOMPARE(dlg.SortString(), texts[i]);
    }
}

void TestDialogs::sortMovesRows()
{
    Goods g;
    TSortFrm dlg;
    dlg.Init(&g.ds, false);
    // The first row is current, so up is disabled and down enabled.
    QCOMPARE(dlg.currentRow(), 0);
    QVERIFY(!dlg.upBtn1->isEnabled());
    QVERIFY(dlg.downBtn1->isEnabled());

    // Code and Name become the two named rows; moving Name up swaps whole rows, directions
    // included.
    dlg.setSortString(QStringLiteral("Code ASC,Name DESC"));
    dlg.setCurrentRow(1);
    dlg.upBtn1->click();
    QCOMPARE(dlg.currentRow(), 0);
    QCOMPARE(dlg.fieldNames().mid(0, 2), (QStringList {"Name", "Code"}));
    QCOMPARE(dlg.directions().mid(0, 2), (QStringList {"DESC", "ASC"}));
    QCOMPARE(dlg.StringGrid1->item(0, 0)->text(), QStringLiteral("名称"));
    QCOMPARE(dlg.StringGrid1->item(0, 1)->text(), QStringLiteral("降序"));
    QCOMPARE(dlg.SortString(), QStringLiteral("Name DESC,Code ASC"));
    QVERIFY(!dlg.upBtn1->isEnabled());

    // Down to the last row; the button then goes grey.
    for (int i = 0; i < 7; ++i)
        dlg.downBtn1->click();
    // Seven clicks take Name from row 0 to row 7, the last of the eight, which brings Code back to
    // the top. The sort text follows row order, so Code comes first again.
    QCOMPARE(dlg.currentRow(), 7);
    QCOMPARE(dlg.fieldNames().last(), QStringLiteral("Name"));
    QVERIFY(!dlg.downBtn1->isEnabled());
    QVERIFY(dlg.upBtn1->isEnabled());
    QCOMPARE(dlg.SortString(), QStringLiteral("Code ASC,Name DESC"));

    // Dragging a row by its header moves the row with its direction.
    dlg.StringGrid1->verticalHeader()->moveSection(7, 0);
    QCOMPARE(dlg.fieldNames().first(), QStringLiteral("Name"));
    QCOMPARE(dlg.StringGrid1->item(0, 1)->text(), QStringLiteral("降序"));
    // After the drag the dialog rebuilds its rows so visual and logical order agree again; visual
    // row 0 is logical row 0.
    QCOMPARE(dlg.StringGrid1->verticalHeader()->logicalIndex(0), 0);
    QCOMPARE(dlg.SortString(), QStringLiteral("Name DESC,Code ASC"));
}

// ------------------------------------------------------------------------------------------
// Column chooser

void TestDialogs::columnChooser()
{
    // Column 1 starts hidden; the other two are visible.
    FakeGrid grid;
    grid.titles = {"代码", "名称", "数量"};
    grid.visible = {true, false, true};

    {
        std::unique_ptr<TehVisibleFrm> dlg(TehVisibleFrm::CreateForGrid(&grid));
        QCOMPARE(dlg->rowCount(), 3);
        QCOMPARE(dlg->StringGrid1->item(1, 0)->text(), QStringLiteral("名称"));
        // A tick shows a visible column, and a hidden one has an empty cell.
        QCOMPARE(dlg->StringGrid1->item(0, 1)->text(), QStringLiteral("√"));
        QCOMPARE(dlg->StringGrid1->item(1, 1)->text(), QString());

        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        const QRect r = dlg->StringGrid1->visualItemRect(dlg->StringGrid1->item(0, 0));
        // A click on the title cell toggles the row too: column 0 goes from ticked to unticked.
        QTest::mouseClick(dlg->StringGrid1->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(!dlg->isTicked(0));
        // Toggling column 2 twice leaves it ticked. Nothing reaches the grid before OK.
        dlg->toggle(1);
        dlg->toggle(2);
        dlg->toggle(2);
        // Cancel leaves the grid as it was.
        dlg->Button4->click();
        QCOMPARE(grid.visible, (QList<bool> {true, false, true}));
    }
    {
        // This time the dialog is built directly on the grid; OK (Button3) writes every row's tick
        // back.
        TehVisibleFrm dlg(&grid);
        dlg.toggle(0);
        dlg.toggle(1);
        dlg.Button3->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Column 0 is now hidden, column 1 shown, and column 2 unchanged.
        QCOMPARE(grid.visible, (QList<bool> {false, true, true}));
    }
}

// ------------------------------------------------------------------------------------------
// Filter dialog

void TestDialogs::filterFieldKinds_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("captions");
    QTest::addColumn<QString>("operators");
    QTest::addColumn<QString>("control");

    // The twelve text operators and their filter forms, in the order the dialog lists them.
    // Numbers and dates get only the first six comparisons.
    const QString text = "等于,不等于,大于,小于,大于等于,小于等于,包含,不包含,以...开头,"
                         "不以...开头,以...结尾,不以...结尾";
    const QString textOps = "=,<>,>,<,>=,<=,like,not like,like x%,not like x%,like %x,"
                            "not like %x";
    const QString compare = "等于,不等于,大于,小于,大于等于,小于等于";
    const QString compareOps = "=,<>,>,<,>=,<=";
    QTest::newRow("text") << "名称" << text << textOps << "QLineEdit";
    QTest::newRow("wide text") << "规格" << text << textOps << "QLineEdit";
    QTest::newRow("float") << "数量" << compare << compareOps << "QLineEdit";
    QTest::newRow("money") << "单价" << compare << compareOps << "QLineEdit";
    QTest::newRow("integer") << "客户编号" << compare << compareOps << "QLineEdit";
    QTest::newRow("date") << "日期" << compare << compareOps << "QDateEdit";
    QTest::newRow("yes/no") << "结案"
                            << "等于,不等于"
                            << "=,<>"
                            << "TqxRadioGroup";
    QTest::newRow("memo") << "备注" << text << textOps << "QPlainTextEdit";
    // A lookup field offers the text operators together with a combo box of the lookup names.
    QTest::newRow("lookup") << "客户" << text << textOps << "QComboBox";
    // A blob has no value control and leaves the operators of the field before (money).
    QTest::newRow("blob") << "图片" << compare << compareOps << "";
}

void TestDialogs::filterFieldKinds()
{
    QFETCH(QString, label);
    QFETCH(QString, captions);
    QFETCH(QString, operators);
    QFETCH(QString, control);

    Goods g;
    TFilterFrm dlg;
    dlg.InitFrm(&g.ds, false);
    // Every field is offered, including hidden, calculated, lookup, memo and blob ones.
    QCOMPARE(comboItems(dlg.FldComboBox).size(), g.ds.FieldCount());
    // Money is chosen first so the blob row can show that a blob leaves the previous operators in
    // place.
    choose(dlg, QStringLiteral("单价"));
    choose(dlg, label);
    QCOMPARE(comboItems(dlg.oprtComboBox).join(u','), captions);
    QCOMPARE(dlg.filterOperators().join(u','), operators);
    // Every field change resets the operator to the first entry.
    QCOMPARE(dlg.oprtComboBox->currentIndex(), 0);
    QWidget *w = dlg.valueControl();
    QCOMPARE(w ? QString::fromLatin1(w->metaObject()->className()) : QString(), control);
    if (!w)
        return;
    // Value controls are placed inside ValGroupBox. One-line controls and the radio group get
    // different geometry.
    QCOMPARE(w->parentWidget(), dlg.ValGroupBox);
    if (control == u"QLineEdit" || control == u"QDateEdit" || control == u"QComboBox")
        QCOMPARE(w->geometry(), QRect(5, 17, 190, 25));
    if (control == u"TqxRadioGroup") {
        QCOMPARE(w->geometry(), QRect(5, 5, 190, 35));
        // The radio group takes its words from the field's display format, listing false first so
        // the index equals the stored value.
        QCOMPARE(static_cast<TqxRadioGroup *>(w)->Items(), (QStringList {"否", "是"}));
    }
    if (control == u"QDateEdit")
        QCOMPARE(static_cast<QDateEdit *>(w)->date(), QDate::currentDate());
    if (control == u"QComboBox")
        QCOMPARE(comboItems(static_cast<QComboBox *>(w)), (QStringList {"甲公司", "乙公司"}));
}

void TestDialogs::filterTwoInstructions()
{
    Goods g;
    TFilterFrm dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("过滤/筛选"));
    dlg.InitFrm(&g.ds, false);
    // In filter mode OK is shown and the locate buttons are hidden.
    QVERIFY(dlg.fOkBtn->isVisibleTo(&dlg));
    QVERIFY(!dlg.BeginFindBtn->isVisibleTo(&dlg));

    addInstruction(dlg, QStringLiteral("数量"), QStringLiteral("大于"), QStringLiteral("5"));
    // The relation belongs to the selected first instruction and joins it to the one that follows.
    dlg.ListBox1->setCurrentRow(0);
    dlg.RadioGroup2->click(0); // 并且
    addInstruction(dlg, QStringLiteral("名称"), QStringLiteral("包含"), QStringLiteral("A"));

    // Each condition is written after one blank, which gives the leading blank.
    QCOMPARE(dlg.GetFilterStr(), QStringLiteral(" Qty > 5 and Name like '%A%'"));
    QCOMPARE(dlg.ListBox1->count(), 2);
    // Each list line shows label, operator caption and quoted value, followed by the relation
    // word.
    QCOMPARE(dlg.ListBox1->item(0)->text(), QStringLiteral("数量大于\"5\" 并且"));
    QCOMPARE(dlg.ListBox1->item(1)->text(), QStringLiteral("名称包含\"A\""));

    // The grid's use of it: the text becomes the data set's filter.
    g.ds.setFilter(dlg.GetFilterStr());
    g.ds.setFiltered(true);
    // Qty > 5 keeps A02, A03 and B01, and of these only Alpha contains an A.
    QCOMPARE(g.codes(), QStringList {"B01"});
}

void TestDialogs::filterConditions_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("matches");

    // Each row gives the field label, the operator caption, the typed value, the expected
    // condition, the list line and the codes the data set keeps with that condition as its filter.
    QTest::newRow("text =") << "代码"
                            << "等于"
                            << "A02"
                            << "Code = 'A02'"
                            << "代码等于\"A02\"" << QStringList {"A02"};
    QTest::newRow("text <>") << "代码"
                             << "不等于"
                             << "A02"
                             << "Code <> 'A02'"
                             << "代码不等于\"A02\"" << QStringList {"A01", "A03", "B01"};
    // Text compares by characters, so B01 sorts after A02.
    QTest::newRow("text >") << "代码"
                            << "大于"
                            << "A02"
                            << "Code > 'A02'"
                            << "代码大于\"A02\"" << QStringList {"A03", "B01"};
    QTest::newRow("text <=") << "代码"
                             << "小于等于"
                             << "A02"
                             << "Code <= 'A02'"
                             << "代码小于等于\"A02\"" << QStringList {"A01", "A02"};
    // Matching ignores case: "a" finds the capital A of 钢管A as well as Alpha.
    QTest::newRow("contains") << "名称"
                              << "包含"
                              << "a"
                              << "Name like '%a%'"
                              << "名称包含\"a\"" << QStringList {"A01", "B01"};
    QTest::newRow("does not contain") << "名称"
                                      << "不包含"
                                      << "a"
                                      << "Name not like '%a%'"
                                      << "名称不包含\"a\"" << QStringList {"A02", "A03"};
    QTest::newRow("starts with") << "代码"
                                 << "以...开头"
                                 << "A"
                                 << "Code like 'A%'"
                                 << "代码以\"A\"开头" << QStringList {"A01", "A02", "A03"};
    QTest::newRow("does not start with") << "代码"
                                         << "不以...开头"
                                         << "A"
                                         << "Code not like 'A%'"
                                         << "代码不以\"A\"开头" << QStringList {"B01"};
    // '%A' needs a name ending in A or a: 钢管A ends in A and Alpha in a.
    QTest::newRow("ends with") << "名称"
                               << "以...结尾"
                               << "A"
                               << "Name like '%A'"
                               << "名称以\"A\"结尾" << QStringList {"A01", "B01"};
    QTest::newRow("does not end with") << "名称"
                                       << "不以...结尾"
                                       << "A"
                                       << "Name not like '%A'"
                                       << "名称不以\"A\"结尾" << QStringList {"A02", "A03"};
    QTest::newRow("Chinese text") << "名称"
                                  << "包含"
                                  << "钢管"
                                  << "Name like '%钢管%'"
                                  << "名称包含\"钢管\"" << QStringList {"A01"};
    // A quote or a wildcard in the value is part of the value.
    QTest::newRow("quote") << "名称"
                           << "等于"
                           << "O'Neil"
                           << "Name = 'O''Neil'"
                           << "名称等于\"O'Neil\"" << QStringList {"A02"};
    // The quote is doubled before the % of starts-with is added.
    QTest::newRow("quote in like") << "名称"
                                   << "以...开头"
                                   << "O'"
                                   << "Name like 'O''%'"
                                   << "名称以\"O'\"开头" << QStringList {"A02"};
    // A literal % is wrapped in brackets so it is not a wildcard, and "0%" then matches only 50%
    // off.
    QTest::newRow("percent") << "名称"
                             << "包含"
                             << "0%"
                             << "Name like '%0[%]%'"
                             << "名称包含\"0%\"" << QStringList {"A03"};
    // The bracketed _ matches only a real underscore, and no name holds one, so nothing matches.
    QTest::newRow("underscore") << "名称"
                                << "包含"
                                << "_"
                                << "Name like '%[_]%'"
                                << "名称包含\"_\"" << QStringList {};
    // A name the filter language would misread goes in brackets.
    QTest::newRow("name with a blank") << "规格"
                                       << "等于"
                                       << "X 1"
                                       << "[Spec No] = 'X 1'"
                                       << "规格等于\"X 1\"" << QStringList {"A01"};
    // Blanks around a number are dropped in the condition but kept in the list line.
    QTest::newRow("number") << "数量"
                            << "大于等于"
                            << " 8 "
                            << "Qty >= 8"
                            << "数量大于等于\" 8 \"" << QStringList {"A02", "A03"};
    QTest::newRow("negative number")
            << "数量"
            << "大于"
            << "-1.5"
            << "Qty > -1.5"
            << "数量大于\"-1.5\"" << QStringList {"A01", "A02", "A03", "B01"};
    // Dates go in as quoted ISO text; >= 2007-01-05 keeps A02 and A03.
    QTest::newRow("design date") << "日期"
                                 << "大于等于"
                                 << "2007-01-05"
                                 << "BizDate >= '2007-01-05'"
                                 << "日期大于等于\"2007-01-05\"" << QStringList {"A02", "A03"};
    QTest::newRow("date =") << "日期"
                            << "等于"
                            << "2006-12-31"
                            << "BizDate = '2006-12-31'"
                            << "日期等于\"2006-12-31\"" << QStringList {"B01"};
    // A yes/no field compares with 1 or 0, read from the radio group's words.
    QTest::newRow("yes") << "结案"
                         << "等于"
                         << "是"
                         << "Closed = 1"
                         << "结案等于\"是\"" << QStringList {"A02", "B01"};
    QTest::newRow("not no") << "结案"
                            << "不等于"
                            << "否"
                            << "Closed <> 0"
                            << "结案不等于\"否\"" << QStringList {"A02", "B01"};
    // A lookup field is filtered by its shown name, not by ClientId.
    QTest::newRow("lookup") << "客户"
                            << "等于"
                            << "甲公司"
                            << "ClientName = '甲公司'"
                            << "客户等于\"甲公司\"" << QStringList {"A01", "A03"};
    QTest::newRow("lookup contains") << "客户"
                                     << "包含"
                                     << "乙"
                                     << "ClientName like '%乙%'"
                                     << "客户包含\"乙\"" << QStringList {"A02", "B01"};
}

void TestDialogs::filterConditions()
{
    QFETCH(QString, label);
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QString, condition);
    QFETCH(QString, shown);
    QFETCH(QStringList, matches);

    Goods g;
    TFilterFrm dlg;
    dlg.InitFrm(&g.ds, false);
    addInstruction(dlg, label, op, value);
    QCOMPARE(dlg.instructions().size(), 1);
    QCOMPARE(dlg.instructions()[0].condition, condition);
    QCOMPARE(dlg.instructions()[0].shown, shown);
    // With one instruction and no relation, the whole text is the condition after one blank.
    QCOMPARE(dlg.GetFilterStr(), u' ' + condition);

    g.ds.setFilter(dlg.GetFilterStr());
    g.ds.setFiltered(true);
    QCOMPARE(g.codes(), matches);
}

void TestDialogs::filterBracketsRelationsAndClear()
{
    Goods g;
    TFilterFrm dlg;
    dlg.InitFrm(&g.ds, false);
    addInstruction(dlg, QStringLiteral("数量"), QStringLiteral("小于"), QStringLiteral("5"));
    addInstruction(dlg, QStringLiteral("数量"), QStringLiteral("大于"), QStringLiteral("9"));
    addInstruction(dlg, QStringLiteral("代码"), QStringLiteral("以...开头"), QStringLiteral("A"));

    dlg.ListBox1->setCurrentRow(0);
    // Panel1 shows the condition of the selected instruction.
    QCOMPARE(dlg.Panel1->text(), QStringLiteral("Qty < 5"));
    QCOMPARE(dlg.RadioGroup1->ItemIndex(), 2); // 无括号
    QCOMPARE(dlg.RadioGroup2->ItemIndex(), 2); // 无关系
    // For the selected instruction, bracket item 0 opens a bracket before it and relation item 1
    // is "or"; both apply at once.
    dlg.RadioGroup1->click(0);
    dlg.RadioGroup2->click(1);
    QCOMPARE(dlg.ListBox1->currentRow(), 0); // stays selected
    dlg.ListBox1->setCurrentRow(1);
    QCOMPARE(dlg.Panel1->text(), QStringLiteral("Qty > 9"));
    // Bracket item 1 closes a bracket after this instruction, and relation item 0 is "and".
    dlg.RadioGroup1->click(1);
    dlg.RadioGroup2->click(0);

    QCOMPARE(dlg.GetFilterStr(), QStringLiteral(" (Qty < 5 or Qty > 9) and Code like 'A%'"));
    QCOMPARE(dlg.ListBox1->item(0)->text(), QStringLiteral("(数量小于\"5\" 或者"));
    QCOMPARE(dlg.ListBox1->item(1)->text(), QStringLiteral("数量大于\"9\") 并且"));
    g.ds.setFilter(dlg.GetFilterStr());
    g.ds.setFiltered(true);
    // Qty < 5 or Qty > 9 keeps A01 (3) and A03 (10), and both also start with A.
    QCOMPARE(g.codes(), (QStringList {"A01", "A03"}));

    // Selecting an instruction shows its bracket and relation.
    dlg.ListBox1->setCurrentRow(0);
    QCOMPARE(dlg.RadioGroup1->ItemIndex(), 0);
    QCOMPARE(dlg.RadioGroup2->ItemIndex(), 1);

    // Clearing the selected instruction: the rest stays, the first is selected.
    dlg.ListBox1->setCurrentRow(1);
    // Button2 clears the selected instruction. The first keeps its opening bracket and its "or",
    // which now join it to the former third instruction.
    dlg.Button2->click();
    QCOMPARE(dlg.instructions().size(), 2);
    QCOMPARE(dlg.Panel1->text(), QString());
    QCOMPARE(dlg.ListBox1->currentRow(), 0);
    QCOMPARE(dlg.GetFilterStr(), QStringLiteral(" (Qty < 5 or Code like 'A%'"));
    // Each click clears the newly selected first instruction. With none left the text is empty and
    // no row is selected.
    dlg.Button2->click();
    dlg.Button2->click();
    QCOMPARE(dlg.instructions().size(), 0);
    QCOMPARE(dlg.GetFilterStr(), QString());
    QCOMPARE(dlg.ListBox1->currentRow(), -1);
}

void TestDialogs::filterRefusesWhatItCannotFilter()
{
    Goods g;
    TFilterFrm dlg;
    dlg.InitFrm(&g.ds, false);
    // The recorder answers every box, so none waits for a click.
    MessageRecorder messages;

    // Both "abc" and an empty value are refused as not numbers, each with its own message.
    addInstruction(dlg, QStringLiteral("数量"), QStringLiteral("大于"), QStringLiteral("abc"));
    addInstruction(dlg, QStringLiteral("数量"), QStringLiteral("大于"), QString());
    // The radio group starts with no item chosen, so adding asks for a value first.
    choose(dlg, QStringLiteral("结案")); // no item chosen yet
    dlg.Button1->click();
    // A blob has no value control, so adding is refused with a message naming the field.
    choose(dlg, QStringLiteral("图片"));
    dlg.Button1->click();

    // Every attempt was refused, each with one message, in the order tried.
    QCOMPARE(dlg.instructions().size(), 0);
    QCOMPARE(messages.texts(),
             (QStringList {info("\"abc\" 不是有效的数字."), info("\"\" 不是有效的数字."),
                           info("请先选择值."),
                           info("不能按\"图片\"过滤: 该类型的字段没有可比较的值.")}));
}

void TestDialogs::filterOkChecksTheText()
{
    Goods g;
    TFilterFrm dlg;
    dlg.InitFrm(&g.ds, false);
    addInstruction(dlg, QStringLiteral("数量"), QStringLiteral("大于"), QStringLiteral("5"));
    addInstruction(dlg, QStringLiteral("名称"), QStringLiteral("包含"), QStringLiteral("A"));
    // Shown so that a refused OK can be seen to leave the dialog open.
    dlg.show();
    MessageRecorder messages;

    // No relation between the two: the data set would refuse the text, so OK does too.
    dlg.fOkBtn->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(messages.count(), 1);

    dlg.ListBox1->setCurrentRow(0);
    // Relation item 1 is "or"; the text is now accepted and the dialog closes as Accepted without
    // a further message.
    dlg.RadioGroup2->click(1);
    dlg.fOkBtn->click();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(dlg.GetFilterStr(), QStringLiteral(" Qty > 5 or Name like '%A%'"));
}

void TestDialogs::locate()
{
    Goods g;
    // The grid's own filter hides A01 before the dialog opens.
    g.ds.setFilter(QStringLiteral("Code <> 'A01'"));
    g.ds.setFiltered(true);
    QPointer<TFilterFrm> dlg = new TFilterFrm;
    // true opens the dialog for locating, which changes the title, the buttons and the stay-on-top
    // flag.
    dlg->InitFrm(&g.ds, true);
    QCOMPARE(dlg->windowTitle(), QStringLiteral("定位"));
    QVERIFY(!dlg->fOkBtn->isVisibleTo(dlg));
    QVERIFY(!dlg->fCancelBtn->isVisibleTo(dlg));
    QVERIFY(dlg->BeginFindBtn->isVisibleTo(dlg));
    QVERIFY(!dlg->FindNextBtn->isEnabled());
    // Direction 0 is forward, the starting choice.
    QCOMPARE(dlg->RadioGroup3->ItemIndex(), 0);
    QVERIFY(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
    dlg->show();
    MessageRecorder messages;

    // Nothing matches: the data set stays where it was.
    addInstruction(*dlg, QStringLiteral("数量"), QStringLiteral("大于"), QStringLiteral("100"));
    dlg->BeginFindBtn->click();
    QCOMPARE(messages.texts(), QStringList {info("没有找到相匹配的记录.     ")});
    QVERIFY(!dlg->FindNextBtn->isEnabled());
    dlg->ListBox1->setCurrentRow(0);
    dlg->Button2->click();

    // Qty > 5 matches A02, A03 and B01; the search runs over every record, unfiltered.
    addInstruction(*dlg, QStringLiteral("数量"), QStringLiteral("大于"), QStringLiteral("5"));
    // Starting from the last record shows that the first match is searched from the start, not
    // from the cursor.
    g.ds.Last();
    dlg->BeginFindBtn->click();
    // The search replaces the grid's filter. The data set is left unfiltered with the search text
    // as its Filter, so all four records, A01 included, are searched.
    QVERIFY(!g.ds.Filtered());
    QCOMPARE(g.ds.Filter(), QStringLiteral(" Qty > 5"));
    QCOMPARE(g.ds.RecordCount(), 4);
    QCOMPARE(g.currentCode(), QStringLiteral("A02"));
    QVERIFY(dlg->FindNextBtn->isEnabled());

    messages.clear();
    dlg->FindNextBtn->click(); // 向前
    QCOMPARE(g.currentCode(), QStringLiteral("A03"));
    dlg->FindNextBtn->click();
    QCOMPARE(g.currentCode(), QStringLiteral("B01"));
    // At the last match a forward search stays on B01 and shows one message.
    dlg->FindNextBtn->click();
    QCOMPARE(g.currentCode(), QStringLiteral("B01"));
    QCOMPARE(messages.texts(), QStringList {info("没有找到相匹配的下一条记录.    ")});

    // Backward from B01 reaches A03, first jumps to A02, backward from there finds nothing and
    // adds the second message, and last jumps to B01.
    dlg->RadioGroup3->click(1); // 向后
    dlg->FindNextBtn->click();
    QCOMPARE(g.currentCode(), QStringLiteral("A03"));
    dlg->RadioGroup3->click(2); // 首条
    dlg->FindNextBtn->click();
    QCOMPARE(g.currentCode(), QStringLiteral("A02"));
    dlg->RadioGroup3->click(1);
    dlg->FindNextBtn->click();
    QCOMPARE(messages.count(), 2);
    dlg->RadioGroup3->click(3); // 尾条
    dlg->FindNextBtn->click();
    QCOMPARE(g.currentCode(), QStringLiteral("B01"));

    // A change of direction enables "查找下一个" again in a fresh dialog state.
    dlg->FindNextBtn->setEnabled(false);
    dlg->RadioGroup3->click(0);
    QVERIFY(dlg->FindNextBtn->isEnabled());

    // "取消" closes the dialog, which frees itself.
    dlg->Button5->click();
    // The dialog frees itself with deleteLater, so deferred deletes are processed before checking
    // that the QPointer became null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dlg.isNull());
}

void TestDialogs::filterDialogReportsDataErrors_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("reports");
    // Each step runs once with an exception, which must reach the error reporter once, and once
    // with EAbort, which must stay silent.
    for (const char *step : {"choose field", "begin find", "find next"}) {
        QTest::addRow("%s, error", step) << step << "error" << 1;
        QTest::addRow("%s, silent abort", step) << step << "abort" << 0;
    }
}

void TestDialogs::filterDialogReportsDataErrors()
{
    QFETCH(QString, step);
    QFETCH(QString, failure);
    QFETCH(int, reports);
    FailingRecords r;
    int reported = 0;
    // The reporter is swapped for a counter. The guard puts the old one back even when a failed
    // check returns early.
    const ErrorReporter previous
            = SetErrorReporter([&](QObject *, const std::exception &) { ++reported; });
    const auto restore = qScopeGuard([&] { SetErrorReporter(previous); });

    QPointer<TFilterFrm> dlg = new TFilterFrm;
    // Deleting through the QPointer does nothing if the dialog has already freed itself.
    const auto close = qScopeGuard([&] { delete dlg; });
    dlg->InitFrm(&r.ds, true);
    addInstruction(*dlg, QStringLiteral("代码"), QStringLiteral("等于"), QStringLiteral("A02"));
    if (step == u"begin find") {
        // Leaving the grid's filter for the search moves the records, which fails.
        r.ds.setFilter(QStringLiteral("Code <> 'B01'"));
        r.ds.setFiltered(true);
    } else if (step == u"find next") {
        r.ds.setFilter(QStringLiteral("Code = 'A02'"));
        // Choosing a direction enables find next, as the locate test shows, so the click searches
        // without a begin find first.
        dlg->RadioGroup3->click(2); // 首条
    }
    dlg->show();
    // Any hint the dialog showed would be caught here; the checks expect none.
    MessageRecorder messages;
    const auto run = [&] {
        if (step == u"choose field") {
            const int client = dlg->FldComboBox->findText(QStringLiteral("客户"));
            dlg->FldComboBox->setCurrentIndex(client);
            // activated is emitted by hand because setCurrentIndex does not emit it. Choosing the
            // lookup field reads the clients' Titles, which fails while failure is set.
            emit dlg->FldComboBox->activated(client);
        } else if (step == u"begin find")
            dlg->BeginFindBtn->click();
        else
            dlg->FindNextBtn->click();
    };

    // Failure starts only here, after the instruction and the filter were set up without
    // triggering the failing work.
    r.failure = failure;
    run();
    QCOMPARE(reported, reports);
    QCOMPARE(messages.texts(), QStringList()); // the error is reported, not told as a hint
    QVERIFY(dlg->isVisible());
    if (step == u"choose field") {
        // The field list shows the field whose value control is still there.
        QCOMPARE(dlg->FldComboBox->currentText(), QStringLiteral("代码"));
        // The old value control stays, and no combo box is left behind in the group.
        QVERIFY(qobject_cast<QLineEdit *>(dlg->valueControl()));
        QCOMPARE(dlg->ValGroupBox->findChildren<QComboBox *>(), QList<QComboBox *>());
    }

    // The dialog goes on working once the records do.
    r.failure.clear();
    // Run again without failure, the same action succeeds and reports nothing more.
    run();
    QCOMPARE(reported, reports);
    QCOMPARE(messages.texts(), QStringList());
    if (step == u"choose field") {
        const auto *titles = qobject_cast<QComboBox *>(dlg->valueControl());
        QVERIFY(titles);
        QCOMPARE(titles->count(), 2);
        QCOMPARE(dlg->FldComboBox->currentText(), QStringLiteral("客户"));
    } else
        QCOMPARE(r.currentCode(), QStringLiteral("A02"));
}

// ------------------------------------------------------------------------------------------
// Batch update dialog

void TestDialogs::batchUpdate()
{
    TBatchUpdateFrm dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("修改"));
    QCOMPARE(dlg.Value(), QString());
    dlg.addItem(QStringLiteral("数量"), QStringLiteral("Qty"));
    dlg.addItem(QStringLiteral("单价"), QStringLiteral("Price"));
    QCOMPARE(dlg.Items(), (QStringList {"数量", "单价"}));
    // No field is chosen at first: the index is -1 and the field name empty.
    QCOMPARE(dlg.ItemIndex(), -1);
    QCOMPARE(dlg.FieldName(), QString());

    dlg.show();
    MessageRecorder messages;
    dlg.Button1->click(); // no field chosen: refused without a word
    QVERIFY(dlg.isVisible());
    QCOMPARE(messages.count(), 0);

    // Index 1 is the second addItem, so FieldName becomes Price.
    dlg.ComboBox1->setCurrentIndex(1);
    dlg.setValue(QStringLiteral("12.5"));
    dlg.Button1->click();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.ItemIndex(), 1);
    QCOMPARE(dlg.FieldName(), QStringLiteral("Price"));
    QCOMPARE(dlg.Value(), QStringLiteral("12.5"));

    // Cancel always closes.
    TBatchUpdateFrm other;
    other.show();
    other.Button2->click();
    QVERIFY(!other.isVisible());
    QCOMPARE(other.result(), int(QDialog::Rejected));
}

// QTEST_MAIN builds the QApplication the widgets need, then runs every private slot in order.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
