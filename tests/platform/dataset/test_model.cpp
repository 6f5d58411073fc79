/*
 * Checks TDataSetModel, which exposes a data set to Qt item views through a TDataSource, and the
 * data-aware widgets bound to a field by a data source and a field name. Most tests wrap the Goods
 * fixture in a TDataSource. They then either drive the data set and check what the model or widget
 * shows, or drive the widget the way a user would and check the data set's state and fields.
 * Typing starts the data set's edit state, and in the text widgets the value reaches the field
 * only when the record is posted. Errors raised inside Qt-called overrides or signal handlers are
 * expected in ReportedErrors rather than thrown. In every such case the data set stays on its
 * record in its edit state.
 */
#include "Fixture.h"
#include "platform/dataset/DBCtrls.h"
#include "platform/dataset/DataSetModel.h"

#include <QAbstractItemModelTester>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

class TestModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void testerOverChanges();
    void columnsAndCells();
    void editingCells();
    void cellErrorsStopAtTheModel_data();
    void cellErrorsStopAtTheModel();
    void viewFollowsCursor();
    void lookupColumnFollowsLookupSet();
    void disabledControlsResetOnce();
    void lineEditWritesOnPost();
    void typingStopsAtFieldSize_data();
    void typingStopsAtFieldSize();
    void numberEditFormatsOutsideFocus();
    void dateEditCanBeEmpty();
    void dateTypedIntoEmptyBox_data();
    void dateTypedIntoEmptyBox();
    void comboAndCheckAndRadio();
    void lookupComboWritesKey();
    void readOnlyWidgets();
    void focusHook();
    void widgetErrorsStopAtTheWidget_data();
    void widgetErrorsStopAtTheWidget();
};

void TestModel::testerOverChanges()
{
    Goods g;
    TDataSource src(&g.ds);
    TDataSetModel model(&src);
    // The tester checks every signal the model emits while the data set below is filtered, sorted,
    // edited and reopened, and fails the test on any inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 6);
    g.ds.setFilter("Qty > 4");
    g.ds.setFiltered(true);
    // The filter leaves 4 of the fixture's 6 records, and the model's row count follows without a
    // reset being requested.
    QCOMPARE(model.rowCount(), 4);
    // Sorting reorders the rows in place; the record now first in Qty order has Id 1.
    g.ds.setSort("Qty desc");
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));
    g.ds.Append();
    QCOMPARE(model.rowCount(), 5);
    g.Id->setAsInteger(7);
    g.Qty->setAsFloat(1); // does not pass the filter; stays until the view is rebuilt
    g.ds.Post();
    QCOMPARE(model.rowCount(), 5);
    g.ds.Insert();
    g.ds.Cancel();
    // An Insert followed by Cancel must remove the row it added for a moment, bringing the count
    // back to 5.
    QCOMPARE(model.rowCount(), 5);
    g.ds.First();
    g.ds.Delete();
    QCOMPARE(model.rowCount(), 4);
    g.ds.setFiltered(false);
    QCOMPARE(model.rowCount(), 6);
    // Emptying the set, closing it and reopening it all leave the model with zero rows.
    g.ds.EmptyDataSet();
    QCOMPARE(model.rowCount(), 0);
    g.ds.Close();
    QCOMPARE(model.rowCount(), 0);
    g.ds.Open();
    QCOMPARE(model.rowCount(), 0);
}

void TestModel::columnsAndCells()
{
    Goods g;
    g.Code->setVisible(false);
    g.Name->setDisplayLabel("名称");
    g.Qty->setDisplayFormat("0.00");
    TDataSource src(&g.ds);
    TDataSetModel model(&src);
    // The six fields minus the hidden Code give 5 columns, so Name moves to column 1 and Code has
    // no column.
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.fieldAt(1), g.Name);
    QCOMPARE(model.columnOf(g.Code), -1);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("名称"));
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("10.00"));
    // Float fields default to right alignment, and the model reports it through TextAlignmentRole.
    QCOMPARE(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
             int(Qt::AlignRight));
    QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("2005-02-21"));
    // Boolean fields appear as a check state rather than text.
    QCOMPARE(model.data(model.index(1, 4), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Record 4's Qty is null, and a null shows as an empty string, not "0.00".
    QCOMPARE(model.data(model.index(3, 2)).toString(), QString()); // null
    QCOMPARE(g.ds.RecNo(), 1); // reading cells does not move the cursor
}

void TestModel::editingCells()
{
    Goods g;
    g.Id->setReadOnly(true);
    TDataSource src(&g.ds);
    TDataSetModel model(&src);
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    // The column of a read-only field is not editable, and setData on it returns false.
    QVERIFY(!model.setData(model.index(0, 0), 5));
    QVERIFY(model.flags(model.index(2, 3)) & Qt::ItemIsEditable);
    // Editing a cell on row 2 moves the cursor to record 3 (RecNo counts from 1) and puts it in
    // edit state.
    QVERIFY(model.setData(model.index(2, 3), 8.25));
    QCOMPARE(g.ds.State(), TDataSetState::Edit);
    QCOMPARE(g.ds.RecNo(), 3);
    QCOMPARE(model.data(model.index(2, 3)).toString(), QStringLiteral("8.25"));
    // Moving to another row posts, as a grid does.
    QVERIFY(model.setData(model.index(0, 5), Qt::Checked, Qt::CheckStateRole));
    // The cursor moved to record 1, so record 3's pending edit was posted; the check below
    // confirms Qty 8.25 was kept.
    QCOMPARE(g.ds.RecNo(), 1);
    g.ds.Post();
    QVERIFY(g.Closed->AsBoolean());
    g.ds.setRecNo(3);
    QCOMPARE(g.Qty->AsFloat(), 8.25);
}

// Errors inside the model's overrides are reported once and stop there (the caller is
// Qt's view or delegate); the data set stays where it was, in its edit state, and the view
// agrees with it.
void TestModel::cellErrorsStopAtTheModel_data()
{
    QTest::addColumn<QString>("how"); // setData on a cell, or the user moving the view
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("beforePost"); // "", "error" or "abort"
    QTest::addColumn<QStringList>("reported");

    // Row 0 is the record already being edited, so only the field's own conversion fails.
    QTest::newRow("value the field refuses") << "setData" << 0 << "abc"
                                             << "" << QStringList {"'abc'不是有效的浮点数值"};
    // Row 2 is another record, so the model must post record 1 first, and BeforePost refuses.
    QTest::newRow("post fails on leaving the row") << "setData" << 2 << "7"
                                                   << "error" << QStringList {"数量太大"};
    // EAbort stops the post silently: nothing is reported, but the cursor still stays on record 1.
    QTest::newRow("post aborted on leaving the row") << "setData" << 2 << "7"
                                                     << "abort" << QStringList();
    QTest::newRow("view moves, post fails") << "view" << 2 << ""
                                            << "error" << QStringList {"数量太大"};
    QTest::newRow("view moves, post aborted") << "view" << 2 << ""
                                              << "abort" << QStringList();
}

void TestModel::cellErrorsStopAtTheModel()
{
    QFETCH(QString, how);
    QFETCH(int, row);
    QFETCH(QString, value);
    QFETCH(QString, beforePost);
    QFETCH(QStringList, reported);

    Goods g;
    // The lambda holds beforePost by reference, so clearing it later lets the same record post.
    g.ds.BeforePost = [&beforePost](TDataSet *) {
        if (beforePost == u"error")
            throw Exception(QStringLiteral("数量太大"));
        if (beforePost == u"abort")
            throw EAbort();
    };
    TDataSource src(&g.ds);
    TDataSetModel model(&src);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QTableView view;
    view.setModel(&model);
    // attachView ties the view's current index to the data set's cursor in both directions.
    model.attachView(&view);
    const int qty = model.columnOf(g.Qty);
    // Sets the state each case starts from: record 1 in edit with Qty 5.
    QVERIFY(model.setData(model.index(0, qty), 5)); // the first record is being edited

    ReportedErrors errors;
    // setData must return false when the write or the post it triggers fails.
    if (how == u"setData")
        QVERIFY(!model.setData(model.index(row, qty), value));
    else
        view.setCurrentIndex(model.index(row, qty));

    // The refusal is expected to be reported exactly once, and EAbort is not reported.
    QCOMPARE(errors.texts, reported);
    QCOMPARE(g.ds.State(), TDataSetState::Edit);
    QCOMPARE(g.ds.RecNo(), 1);
    QCOMPARE(g.Qty->AsFloat(), 5.0);
    QCOMPARE(model.rowCount(), g.ds.RecordCount());
    // The view's current row is 0-based, while RecNo counts from 1.
    QCOMPARE(view.currentIndex().row(), g.ds.RecNo() - 1);
    // The user can go on: the same record posts once the rule is met.
    beforePost.clear();
    g.ds.Post();
    QCOMPARE(g.ds.State(), TDataSetState::Browse);
    // Qty has no display format here, so 5 shows as "5".
    QCOMPARE(model.data(model.index(0, qty)).toString(), QStringLiteral("5"));
}

void TestModel::viewFollowsCursor()
{
    Goods g;
    TDataSource src(&g.ds);
    TDataSetModel model(&src);
    QTableView view;
    view.setModel(&model);
    model.attachView(&view);
    // On attach, the view's current row matches the cursor: RecNo 1 is row 0.
    QCOMPARE(view.currentIndex().row(), 0);
    g.ds.setRecNo(4);
    QCOMPARE(view.currentIndex().row(), 3);
    // Changing the view's current index moves the cursor: row 1 is RecNo 2.
    view.setCurrentIndex(model.index(1, 2));
    QCOMPARE(g.ds.RecNo(), 2);
    g.ds.Append();
    // Append adds a seventh row at index 6, and the view follows the new record.
    QCOMPARE(view.currentIndex().row(), 6);
    g.ds.Cancel();
    // Cancel drops the appended record and returns to the record it was on, RecNo 2 at row 1.
    QCOMPARE(view.currentIndex().row(), 1);
    g.ds.setSort("Id desc");
    QCOMPARE(g.Id->AsInteger(), 2);
    // After the Id-descending sort the cursor stays on the record with Id 2, now at row 4, and the
    // view follows it.
    QCOMPARE(view.currentIndex().row(), 4);
}

void TestModel::lookupColumnFollowsLookupSet()
{
    TDataSet units;
    ListReader r({"Id", "Name"}, {TFieldType::Integer, TFieldType::WideString},
                 {{1, "个"}, {2, "箱"}});
    units.LoadFrom(r);
    TDataSet lines;
    new TIntegerField(&lines, "UnitId");
    auto *unitName = new TWideStringField(&lines, "UnitName", TFieldKind::Lookup);
    // UnitId in this set is matched against Id in units, and the lookup field shows that record's
    // Name.
    unitName->setKeyFields("UnitId");
    unitName->setLookupDataSet(&units);
    unitName->setLookupKeyFields("Id");
    unitName->setLookupResultField("Name");
    ListReader lr({"UnitId"}, {TFieldType::Integer}, {{2}, {1}});
    lines.LoadFrom(lr);
    TDataSource src(&lines);
    TDataSetModel model(&src);
    // A lookup column is derived from another set, so the model does not let it be edited.
    QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));
    // Row 0 has UnitId 2, which maps to the second unit's name.
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("箱"));
    QSignalSpy spy(&model, &QAbstractItemModel::dataChanged);
    units.Locate("Id", 2);
    units.Edit();
    units.FieldByName("Name")->setAsString("盒");
    // Posting a change to the lookup set must make the model emit dataChanged and show the new
    // name.
    units.Post();
    QVERIFY(spy.count() > 0);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("盒"));
}

void TestModel::disabledControlsResetOnce()
{
    Goods g;
    TDataSource src(&g.ds);
    TDataSetModel model(&src);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    // While controls are disabled, the model is expected to hear nothing of the three appends and
    // the delete.
    g.ds.DisableControls();
    for (int i = 0; i < 3; ++i) {
        g.ds.Append();
        g.Id->setAsInteger(100 + i);
        g.ds.Post();
    }
    g.ds.First();
    g.ds.Delete();
    QCOMPARE(model.rowCount(), 6); // nothing heard yet
    g.ds.EnableControls();
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(resets.count(), 1);
    // 6 records plus 3 appended minus 1 deleted gives 8, announced by one reset with no row-insert
    // signals.
    QCOMPARE(model.rowCount(), 8);
}

void TestModel::lineEditWritesOnPost()
{
    Goods g;
    TDataSource src(&g.ds);
    TDBEdit edit;
    edit.setDataSource(&src);
    edit.setDataField("Code");
    QCOMPARE(edit.text(), QStringLiteral("A01"));
    // The edit's maximum length follows the bound field's size, 20 here.
    QCOMPARE(edit.maxLength(), 20);
    edit.setFocus();
    edit.selectAll();
    // The selection is replaced, so the widget holds "Z9".
    QTest::keyClicks(&edit, "Z9");
    QCOMPARE(g.ds.State(), TDataSetState::Edit); // the user's change started the edit
    QCOMPARE(g.Code->AsString(), QStringLiteral("A01")); // not written yet
    // Post takes the widget's pending text and writes it to the field.
    g.ds.Post();
    QCOMPARE(g.Code->AsString(), QStringLiteral("Z9"));
    g.ds.Next();
    // Moving to the next record reloads the widget from that record.
    QCOMPARE(edit.text(), QStringLiteral("A02"));
    // A value the field refuses stops the post with the field's message.
    TDBEdit qty;
    qty.setDataSource(&src);
    qty.setDataField("Qty");
    // Typing appends to the existing text, so the text no longer reads as a number, and posting it
    // must throw.
    QTest::keyClicks(&qty, "x");
    QVERIFY_THROWS_EXCEPTION(Exception, g.ds.Post());
    QCOMPARE(g.ds.State(), TDataSetState::Edit);
    g.ds.Cancel();
    // Cancel drops the edit and puts the record's stored Qty back into the widget.
    QCOMPARE(qty.text(), QStringLiteral("3"));
}

// Text longer than the field never reaches it: the widgets take no more characters than the
// field's size, typed key by key or committed at once by an input method.
void TestModel::typingStopsAtFieldSize_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<bool>("inputMethod");
    QTest::addColumn<QString>("typed");

    // A string mixing Chinese characters and Latin letters, longer than the 10-character field,
    // shows that the cut counts characters.
    const QString chinese = QStringLiteral("澄川销售管理系统abcd");
    const QString digits = QStringLiteral("123456789012");
    for (const bool im : {false, true}) {
        const char *how = im ? "input method" : "keys";
        QTest::addRow("line edit, %s", how) << "edit" << im << chinese;
        QTest::addRow("memo, %s", how) << "memo" << im << chinese;
        QTest::addRow("combo box, %s", how) << "combo" << im << chinese;
        // The number edit gets 12 digits, again more than the field's size.
        QTest::addRow("number edit, %s", how) << "number" << im << digits;
    }
}

void TestModel::typingStopsAtFieldSize()
{
    QFETCH(QString, widget);
    QFETCH(bool, inputMethod);
    QFETCH(QString, typed);

    TDataSet ds;
    auto *note = new TWideStringField(&ds, "Note");
    note->setSize(10);
    ds.Open();
    ds.Append();
    // One posted record gives the widgets a current record to edit.
    ds.Post();
    TDataSource src(&ds);
    std::unique_ptr<QWidget> control;
    QWidget *target = nullptr;
    if (widget == u"edit") {
        auto *edit = new TDBEdit;
        edit->setDataSource(&src);
        edit->setDataField("Note");
        control.reset(target = edit);
    } else if (widget == u"memo") {
        auto *memo = new TDBMemo;
        memo->setDataSource(&src);
        memo->setDataField("Note");
        control.reset(target = memo);
    } else if (widget == u"combo") {
        auto *combo = new TDBComboBox;
        combo->setDataSource(&src);
        combo->setDataField("Note");
        control.reset(combo);
        // Keys for an editable combo box go to its inner line edit.
        target = combo->lineEdit();
    } else {
        auto *number = new TDBNumberEditEh;
        number->setDataSource(&src);
        number->setDataField("Note");
        control.reset(target = number);
    }

    if (inputMethod) {
        // An input method commits the whole string in one event, which must be cut just as typed
        // keys are.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QCoreApplication::sendEvent(target, &commit);
    } else {
        for (const QChar ch : typed)
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    QCOMPARE(ds.State(), TDataSetState::Edit);
    ds.Post();
    // Only the first 10 characters reach the field, whichever widget or input path was used.
    QCOMPARE(note->AsString(), typed.left(10));
}

void TestModel::numberEditFormatsOutsideFocus()
{
    Goods g;
    g.Qty->setDisplayFormat(",0.00");
    g.ds.Edit();
    g.Qty->setAsFloat(1234.5);
    TDataSource src(&g.ds);
    TDBNumberEditEh edit;
    edit.setDataSource(&src);
    edit.setDataField("Qty");
    // Without focus, the number edit shows the field's display format.
    QCOMPARE(edit.text(), QStringLiteral("1,234.50"));
    edit.clear();
    QTest::keyClicks(&edit, "77.5");
    g.ds.Post();
    QCOMPARE(g.Qty->AsFloat(), 77.5);
    // After the post, the widget shows the stored 77.5 through the format again.
    QCOMPARE(edit.text(), QStringLiteral("77.50"));
}

void TestModel::dateEditCanBeEmpty()
{
    Goods g;
    TDataSource src(&g.ds);
    TDBDateTimeEditEh edit;
    edit.setDataSource(&src);
    edit.setDataField("BizDate");
    // Record 1's date is shown as a date.
    QCOMPARE(edit.date(), QDate(2005, 2, 21));
    g.ds.setRecNo(4);
    // Record 4 has no date, and the widget shows an empty box, not a default date.
    QVERIFY(edit.isEmpty());
    QCOMPARE(edit.text().trimmed(), QString());
    edit.setDate(QDate(2007, 5, 6)); // as the user would
    QCOMPARE(g.ds.State(), TDataSetState::Edit);
    g.ds.Post();
    QCOMPARE(g.BizDate->AsDateTime(), QDateTime(QDate(2007, 5, 6), QTime(0, 0)));
    // Clearing the box and posting makes the field null.
    edit.clearDate();
    g.ds.Post();
    QVERIFY(g.BizDate->IsNull());
}

// A date typed into an empty box lands whole, with or without separators, and the calendar of
// an empty box opens on the current month.
void TestModel::dateTypedIntoEmptyBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("dashes") << "2024-02-05";
    QTest::newRow("slashes") << "2024/02/05";
    QTest::newRow("digits only") << "20240205";
}

void TestModel::dateTypedIntoEmptyBox()
{
    QFETCH(QString, typed);
    Goods g;
    TDataSource src(&g.ds);
    g.ds.setRecNo(4); // a row without a date
    TDBDateTimeEditEh edit;
    edit.setDataSource(&src);
    edit.setDataField("BizDate");
    edit.show();
    // The widget must be on screen before the mouse click and the calendar popup can work.
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QVERIFY(edit.isEmpty());
    const QDate today = QDate::currentDate();
    // Clicks near the right edge, where the drop-down button is, to open the calendar.
    QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(edit.width() - 6, edit.height() / 2));
    QTRY_VERIFY(edit.calendarWidget()->isVisible());
    QCOMPARE(edit.calendarWidget()->yearShown(), today.year());
    // An empty box opens its calendar on the current year and month.
    QCOMPARE(edit.calendarWidget()->monthShown(), today.month());
    // Closes the popup so the keys typed next go to the edit itself.
    edit.calendarWidget()->window()->hide();
    edit.setFocus();
    QTest::keyClicks(&edit, typed);
    // Whatever separators are typed, the whole date lands as 5 February 2024.
    QCOMPARE(edit.date(), QDate(2024, 2, 5));
    g.ds.Post();
    QCOMPARE(g.BizDate->AsDateTime().date(), QDate(2024, 2, 5));

    // A whole date selected is replaced by the one typed.
    edit.setCurrentSection(QDateTimeEdit::DaySection);
    edit.findChild<QLineEdit *>()->selectAll();
    // The same input, with the year changed to 2023, is typed over the selection.
    QTest::keyClicks(&edit, QString(typed).replace(QLatin1String("2024"), QLatin1String("2023")));
    QCOMPARE(edit.date(), QDate(2023, 2, 5));
}

void TestModel::comboAndCheckAndRadio()
{
    Goods g;
    TDataSource src(&g.ds);
    TDBComboBox combo;
    combo.setItems({"A01", "甲", "乙"});
    combo.setDataSource(&src);
    combo.setDataField("Code");
    QCOMPARE(combo.currentText(), QStringLiteral("A01"));
    combo.setEditText("乙");
    // setEditText alone writes nothing; the activation signal, as a user's pick sends, writes the
    // field at once and starts the edit.
    Q_EMIT combo.textActivated("乙");
    QCOMPARE(g.ds.State(), TDataSetState::Edit);
    QCOMPARE(g.Code->AsString(), QStringLiteral("乙"));
    g.ds.Post();

    TDBCheckBox check;
    check.setDataSource(&src);
    check.setDataField("Closed");
    QVERIFY(!check.isChecked());
    // A click writes the field at once, without waiting for Post.
    check.click();
    QVERIFY(g.Closed->AsBoolean());
    g.ds.Cancel();
    // Cancel restores the stored value, and the check box follows it.
    QVERIFY(!check.isChecked());

    TDBRadioGroup radio;
    radio.setItems({"一", "二", "三"});
    // Values match items by position, so choosing index 2 writes "3" to Id.
    radio.setValues({"1", "2", "3"});
    radio.setDataSource(&src);
    radio.setDataField("Id");
    QCOMPARE(radio.ItemIndex(), 0);
    radio.setItemIndex(2);
    QCOMPARE(g.Id->AsInteger(), 3);
    g.ds.Post();
    g.ds.Next();
    // The next record has Id 2, which is the value at index 1.
    QCOMPARE(radio.ItemIndex(), 1);
    g.ds.setRecNo(4);
    QCOMPARE(radio.ItemIndex(), -1); // Id 4 is none of the values: nothing checked
}

void TestModel::lookupComboWritesKey()
{
    TDataSet units;
    ListReader r({"Id", "Name"}, {TFieldType::Integer, TFieldType::WideString},
                 {{1, "个"}, {2, "箱"}});
    units.LoadFrom(r);
    TDataSet lines;
    auto *unitId = new TIntegerField(&lines, "UnitId");
    auto *unitName = new TWideStringField(&lines, "UnitName", TFieldKind::Lookup);
    unitName->setKeyFields("UnitId");
    unitName->setLookupDataSet(&units);
    unitName->setLookupKeyFields("Id");
    unitName->setLookupResultField("Name");
    ListReader lr({"UnitId"}, {TFieldType::Integer}, {{2}});
    lines.LoadFrom(lr);
    TDataSource src(&lines);
    TDBLookupComboBoxEh combo;
    combo.setDataSource(&src);
    combo.setDataField("UnitName");
    // The list has one entry for each record in the lookup set.
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.currentText(), QStringLiteral("箱"));
    combo.setCurrentIndex(0);
    // Choosing an entry writes its key into UnitId, and the lookup field then reads that unit's
    // name.
    Q_EMIT combo.activated(0);
    QCOMPARE(lines.State(), TDataSetState::Edit);
    QCOMPARE(unitId->AsInteger(), 1);
    QCOMPARE(unitName->AsString(), QStringLiteral("个"));
    lines.Post();
    // The list follows the lookup set.
    units.Append();
    units.FieldByName("Id")->setAsInteger(3);
    units.FieldByName("Name")->setAsString("桶");
    units.Post();
    lines.Edit();
    unitId->setAsInteger(3);
    // A record appended to the lookup set joins the list, and changing UnitId updates the combo's
    // text.
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.currentText(), QStringLiteral("桶"));
}

void TestModel::readOnlyWidgets()
{
    Goods g;
    g.Code->setReadOnly(true);
    TDataSource src(&g.ds);
    TDBEdit edit;
    edit.setDataSource(&src);
    edit.setDataField("Code");
    // A widget bound to a read-only field becomes read-only.
    QVERIFY(edit.isReadOnly());
    TDBText text;
    text.setDataSource(&src);
    text.setDataField("Qty");
    // The format is set after binding and must still apply when the next record is shown.
    g.Qty->setDisplayFormat("0.00");
    // A box that only shows a number (a document's total) shows it formatted.
    TDBEdit total;
    // Set before binding, this flag makes the edit show formatted text, as TDBText does.
    total.setReadOnlyFlag(true);
    total.setDataSource(&src);
    total.setDataField("Qty");
    g.ds.Next();
    QCOMPARE(text.text(), QStringLiteral("3.00"));
    // Record 2's Qty of 3 shows as "3.00" in both widgets.
    QCOMPARE(total.text(), QStringLiteral("3.00"));
    TDBEdit name;
    name.setDataSource(&src);
    name.setDataField("Name");
    QVERIFY(!name.isReadOnly());
    g.ds.Close();
    // Closing the data set makes a bound edit read-only and empty.
    QVERIFY(name.isReadOnly());
    QCOMPARE(name.text(), QString());
}

void TestModel::focusHook()
{
    Goods g;
    TDataSource src(&g.ds);
    QStringList log; // outlives the widgets, whose hooks write into it
    QWidget window;
    auto *a = new TDBEdit(&window);
    auto *b = new TDBMemo(&window);
    a->setDataSource(&src);
    a->setDataField("Code");
    b->setDataSource(&src);
    b->setDataField("Name");
    // The default hook applies to every data-aware widget that has no hook of its own.
    SetDefaultFocusHook([&log](QWidget *w, bool in) {
        log << QStringLiteral("%1:%2").arg(w->metaObject()->className()).arg(in);
    });
    // The memo's own hook replaces the default, so no "TDBMemo" line is expected in the log.
    b->setFocusHook([&log](QWidget *, bool in) { log << QStringLiteral("memo:%1").arg(in); });
    window.show();
    // Focus events arrive only once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    a->setFocus();
    b->setFocus();
    QCOMPARE(log, QStringList({"TDBEdit:1", "TDBEdit:0", "memo:1"}));
    // Clears the global hook, which would otherwise keep a reference to log after this test ends.
    SetDefaultFocusHook({});
}

// The widgets hear the data set through Qt signals: an error in what they do then is
// reported once and ends there, and the data set's own call goes on.
void TestModel::widgetErrorsStopAtTheWidget_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("abort");
    QTest::addColumn<QStringList>("reported");

    QTest::newRow("calculation fails on scrolling")
            << "scroll" << false << QStringList {"单价无法计算"};
    QTest::newRow("calculation aborted on scrolling") << "scroll" << true << QStringList();
    QTest::newRow("typed value refused on Enter")
            << "enter" << false << QStringList {"'x'不是有效的浮点数值"};
}

void TestModel::widgetErrorsStopAtTheWidget()
{
    QFETCH(QString, action);
    QFETCH(bool, abort);
    QFETCH(QStringList, reported);

    TDataSet ds;
    auto *id = new TIntegerField(&ds, "Id");
    new TFloatField(&ds, "Qty");
    // A calculated field holds no stored value; OnCalcFields fills it for each record.
    auto *price = new TStringField(&ds, "Price", TFieldKind::Calculated);
    ds.OnCalcFields = [&](TDataSet *) {
        // Record 3 fails the calculation, either with an error to report or with a silent EAbort.
        if (id->AsInteger() == 3) {
            if (abort)
                throw EAbort();
            throw Exception(QStringLiteral("单价无法计算"));
        }
        price->setAsString(QStringLiteral("价%1").arg(id->AsInteger()));
    };
    ListReader r({"Id", "Qty"}, {TFieldType::Integer, TFieldType::Float},
                 {{1, 1.0}, {2, 2.0}, {3, 3.0}});
    ds.LoadFrom(r);
    TDataSource src(&ds);
    TDBEdit priceEdit;
    priceEdit.setDataSource(&src);
    priceEdit.setDataField("Price");
    TDBEdit qtyEdit;
    qtyEdit.setDataSource(&src);
    qtyEdit.setDataField("Qty");
    QCOMPARE(priceEdit.text(), QStringLiteral("价1"));

    ReportedErrors errors;
    if (action == u"scroll") {
        // The move to record 3 still completes even though the calculation fails while the widgets
        // refresh.
        ds.setRecNo(3);
        QCOMPARE(ds.RecNo(), 3);
        QCOMPARE(ds.State(), TDataSetState::Browse);
        QCOMPARE(priceEdit.text(), QString()); // not the value of the record before
        QCOMPARE(qtyEdit.text(), QStringLiteral("3"));
        QCOMPARE(errors.texts, reported);
        ds.First();
        // Back on record 1, the calculation succeeds again and the widget shows its price.
        QCOMPARE(priceEdit.text(), QStringLiteral("价1"));
    } else {
        qtyEdit.selectAll();
        QTest::keyClicks(&qtyEdit, "x");
        // Enter commits the typed text to the field; the refusal is reported here and not thrown
        // out of the key handler.
        QTest::keyClick(&qtyEdit, Qt::Key_Return);
        QCOMPARE(errors.texts, reported);
        QCOMPARE(ds.State(), TDataSetState::Edit);
        QCOMPARE(qtyEdit.text(), QStringLiteral("x")); // kept for the user to put right
        // A post by code hears the refusal itself.
        QVERIFY_THROWS_EXCEPTION(Exception, ds.Post());
        // The exception from Post goes to the caller, so it is not reported a second time.
        QCOMPARE(errors.texts, reported);
        qtyEdit.selectAll();
        QTest::keyClicks(&qtyEdit, "4");
        // Once the text is a valid number, the same record posts normally.
        ds.Post();
        QCOMPARE(ds.FieldByName("Qty")->AsFloat(), 4.0);
    }
}

QTEST_MAIN(TestModel)
#include "test_model.moc"
