// The input controls: number filters, numeric reading and writing, Enter as Tab, alignment,
// the focus colours of every control kind, the combo box without completion and the menu
// function.

#include "TestSupport.h"
#include "controls/qxCtrls.h"
#include "controls/qxDBCtrls.h"
#include "platform/core/Exception.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DataSet.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <stdexcept>

Q_DECLARE_METATYPE(TEditType)

namespace {

// Types one character as the keyboard would deliver it (works for Chinese as well).
void typeChar(QWidget *w, QChar ch)
{
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Each colour helper passes a VCL-style colour constant through VclColor, so the expected values
// are in the same form as the colours the controls report.
QColor aqua()
{
    return VclColor(clAqua);
}
QColor yellow()
{
    return VclColor(clYellow);
}
QColor white()
{
    return VclColor(clWhite);
}

// A window holding the control under test and a plain edit to move the focus to.
struct FocusBench
{
    // The window is the parent of the layout, the plain edit and every control a test adds, so all
    // of them are destroyed with the bench.
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    QLineEdit *other = new QLineEdit(&window);

    // The plain edit is added here first. Controls inserted at index 0 and 1 therefore sit above
    // it, and controls added later sit below it.
    FocusBench() { layout->addWidget(other); }
    // Returns false when the window cannot be made active. Callers then skip the test, because
    // focus-in and focus-out events need an active window.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
    void enter(QWidget *w)
    {
        // TabFocusReason makes the focus look as if it came from tabbing. processEvents lets the
        // focus-in handlers run before the caller reads the colour.
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    void leave()
    {
        // Moves the focus to the plain edit and processes the events, so the control under test
        // has run its focus-out handling before the caller checks it.
        other->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
};

// A small data set with a writable and a read-only field of each kind the data-aware
// controls bind to, and a list set for the lookup combo box.
struct BoundData
{
    // A one-row list keyed by Id, used only as the list source of the lookup combo box.
    TDataSet list;
    TDataSet data;
    // All data-aware controls bind to this source, which points at the data set.
    TDataSource source {&data};

    BoundData()
    {
        // Fields are created with the data set as parent, and all of them come before
        // CreateDataSet, which builds the set from the declared fields.
        new TIntegerField(&list, QStringLiteral("Id"));
        new TStringField(&list, QStringLiteral("Name"));
        list.CreateDataSet();
        list.Append();
        list.FieldByName(QStringLiteral("Id"))->setAsInteger(1);
        list.FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("甲"));
        list.Post();

        new TStringField(&data, QStringLiteral("Text"));
        new TFloatField(&data, QStringLiteral("Qty"));
        new TDateTimeField(&data, QStringLiteral("BizDate"));
        new TIntegerField(&data, QStringLiteral("ListId"));
        auto *locked = new TStringField(&data, QStringLiteral("Locked"));
        // These field-level read-only flags back the rows of focusColours_data that expect yellow.
        locked->setReadOnly(true);
        auto *lockedQty = new TFloatField(&data, QStringLiteral("LockedQty"));
        lockedQty->setReadOnly(true);
        auto *lockedDate = new TDateTimeField(&data, QStringLiteral("LockedDate"));
        lockedDate->setReadOnly(true);
        data.CreateDataSet();
        // One posted row gives the bound controls a current record to show.
        data.Append();
        data.FieldByName(QStringLiteral("Text"))->setAsString(QStringLiteral("x"));
        data.Post();
    }
};

} // namespace

// Each private slot is one test. A slot ending in _data supplies the rows for the slot of the same
// name without that ending.
class TestInputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyFilter_data();
    void keyFilter();
    void backspaceAndEnterAlwaysPass_data();
    void backspaceAndEnterAlwaysPass();
    void committedTextIsFiltered();
    void pastingIsNotPrevented();
    void readNumbers_data();
    void readNumbers();
    void writeNumbers_data();
    void writeNumbers();
    void tabOnEnter();
    void alignmentAtOnce();
    void editColourComesBack();
    void focusColours_data();
    void focusColours();
    void comboBoxDoesNotComplete();
    void addMenuItem();
    void menuItemErrorsReportedOnce_data();
    void menuItemErrorsReportedOnce();
};

void TestInputs::keyFilter_data()
{
    QTest::addColumn<TEditType>("type");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");

    // Rules for etNumber as these rows expect them. A point is refused in an empty box and when a
    // point is already present. A minus is always refused, as are letters, commas, blanks and
    // non-ASCII digits. A zero typed after a lone "0" is dropped, but "0" + "1" gives "01" and
    // "10" + "0" gives "100".
    QTest::newRow("number: point into empty box") << etNumber << ""
                                                  << "."
                                                  << "";
    QTest::newRow("number: second point") << etNumber << "1.5"
                                          << "."
                                          << "1.5";
    QTest::newRow("number: first point") << etNumber << "12"
                                         << "."
                                         << "12.";
    QTest::newRow("number: zero after leading zero") << etNumber << "0"
                                                     << "0"
                                                     << "0";
    QTest::newRow("number: zero after 0.") << etNumber << "0."
                                           << "0"
                                           << "0.0";
    QTest::newRow("number: zero into empty box") << etNumber << ""
                                                 << "0"
                                                 << "0";
    QTest::newRow("number: zero after other digit") << etNumber << "10"
                                                    << "0"
                                                    << "100";
    QTest::newRow("number: digit after leading zero") << etNumber << "0"
                                                      << "1"
                                                      << "01";
    QTest::newRow("number: digits") << etNumber << ""
                                    << "1234567890"
                                    << "1234567890";
    QTest::newRow("number: minus") << etNumber << ""
                                   << "-"
                                   << "";
    QTest::newRow("number: minus after digits") << etNumber << "5"
                                                << "-"
                                                << "5";
    QTest::newRow("number: letters") << etNumber << "1"
                                     << "abcE"
                                     << "1";
    QTest::newRow("number: comma and blank") << etNumber << "1"
                                             << ", "
                                             << "1";
    QTest::newRow("number: Chinese") << etNumber << ""
                                     << "五"
                                     << "";
    QTest::newRow("number: full-width digit") << etNumber << ""
                                              << "５"
                                              << "";
    QTest::newRow("number: commission rate") << etNumber << ""
                                             << "12.5"
                                             << "12.5";
    // etInteger accepts ASCII digits only, leading zeros included, and refuses points, minus signs
    // and letters. etFree passes every character.
    QTest::newRow("integer: digits") << etInteger << ""
                                     << "0120"
                                     << "0120";
    QTest::newRow("integer: point") << etInteger << "12"
                                    << "."
                                    << "12";
    QTest::newRow("integer: minus") << etInteger << ""
                                    << "-"
                                    << "";
    QTest::newRow("integer: letters") << etInteger << ""
                                      << "x五"
                                      << "";
    QTest::newRow("free: anything") << etFree << ""
                                    << "-a.五."
                                    << "-a.五.";
}

void TestInputs::keyFilter()
{
    QFETCH(TEditType, type);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);

    TqxEdit edit;
    edit.setEditType(type);
    // setText puts the cursor at the end, so each typed character is appended after the starting
    // text.
    edit.setText(before);
    for (QChar ch : typed)
        typeChar(&edit, ch);
    QCOMPARE(edit.text(), after);
}

void TestInputs::backspaceAndEnterAlwaysPass_data()
{
    QTest::addColumn<TEditType>("type");
    QTest::newRow("number") << etNumber;
    QTest::newRow("integer") << etInteger;
    QTest::newRow("free") << etFree;
}

void TestInputs::backspaceAndEnterAlwaysPass()
{
    QFETCH(TEditType, type);
    TqxEdit edit;
    edit.setEditType(type);
    edit.setText(QStringLiteral("12"));
    // Backspace and Return are not filtered for any edit type. Backspace edits the text, and
    // Return emits returnPressed without changing the text.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("1"));

    QSignalSpy returned(&edit, &QLineEdit::returnPressed);
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(returned.count(), 1);
    QCOMPARE(edit.text(), QStringLiteral("1"));
}

void TestInputs::committedTextIsFiltered()
{
    // An input method commits whole strings; each character is judged as if typed.
    TqxEdit edit;
    edit.setEditType(etNumber);
    // Trace of the commit: "." is refused in the empty box, "1" is kept, "a" is refused, "." is
    // kept to give "1.", the next "." is refused, "5" gives "1.5", and the Chinese character is
    // refused.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral(".1a..5五"));
    QApplication::sendEvent(&edit, &commit);
    QCOMPARE(edit.text(), QStringLiteral("1.5"));

    // With no edit type set, a committed Chinese string passes through unchanged.
    TqxEdit free;
    QInputMethodEvent chinese;
    chinese.setCommitString(QStringLiteral("钢材"));
    QApplication::sendEvent(&free, &chinese);
    QCOMPARE(free.text(), QStringLiteral("钢材"));
}

void TestInputs::pastingIsNotPrevented()
{
    TqxEdit edit;
    edit.setEditType(etNumber);
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    // Pasting goes around the key filter, so letters can reach a number box. If the clipboard gave
    // nothing, insert puts in the same text so the rest of the test still runs.
    edit.paste();
    if (edit.text().isEmpty())
        edit.insert(QStringLiteral("abc")); // a platform without a clipboard
    QCOMPARE(edit.text(), QStringLiteral("abc"));
    try {
        // Reading the letters as a number must throw Exception with the not-a-number message
        // quoting the text, and the text must stay as it was.
        edit.AsDouble();
        QFAIL("no error for pasted letters");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), QStringLiteral("\"abc\" 不是有效的数字."));
    }
    QCOMPARE(edit.text(), QStringLiteral("abc"));
}

void TestInputs::readNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asInteger");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("error");

    // Message templates with the offending text quoted in place of %1.
    const QString notNumber = QStringLiteral("\"%1\" 不是有效的数字.");
    const QString notInteger = QStringLiteral("\"%1\" 不是有效的整数.");
    // For AsDouble: an empty box reads as 0 with no error, but a single blank is an error. An
    // exponent is accepted ("1.5E3" reads as 1500), while a thousands comma or a second point is
    // refused.
    QTest::newRow("double: empty") << "" << false << 0.0 << "";
    QTest::newRow("double: decimal") << "12.5" << false << 12.5 << "";
    QTest::newRow("double: negative") << "-3.25" << false << -3.25 << "";
    QTest::newRow("double: exponent") << "1.5E3" << false << 1500.0 << "";
    QTest::newRow("double: letters") << "abc" << false << 0.0 << notNumber.arg("abc");
    QTest::newRow("double: thousands") << "1,000" << false << 0.0 << notNumber.arg("1,000");
    QTest::newRow("double: two points") << "1.2.3" << false << 0.0 << notNumber.arg("1.2.3");
    QTest::newRow("double: blank") << " " << false << 0.0 << notNumber.arg(" ");
    QTest::newRow("integer: empty") << "" << true << 0.0 << "";
    QTest::newRow("integer: digits") << "42" << true << 42.0 << "";
    QTest::newRow("integer: leading zero") << "007" << true << 7.0 << "";
    QTest::newRow("integer: negative") << "-7" << true << -7.0 << "";
    // 2147483647 is the largest 32-bit int and reads fine. One more, a decimal, or trailing
    // letters raise the not-an-integer message.
    QTest::newRow("integer: largest") << "2147483647" << true << 2147483647.0 << "";
    QTest::newRow("integer: commission rate") << "12.5" << true << 0.0 << notInteger.arg("12.5");
    QTest::newRow("integer: too large")
            << "2147483648" << true << 0.0 << notInteger.arg("2147483648");
    QTest::newRow("integer: letters") << "1a" << true << 0.0 << notInteger.arg("1a");
}

void TestInputs::readNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, asInteger);
    QFETCH(double, value);
    QFETCH(QString, error);

    TqxEdit edit;
    edit.setText(text);
    try {
        // AsInteger is widened to double so that one value column serves both reads. If a row
        // expects an error and none is thrown, QVERIFY2 fails.
        const double read = asInteger ? double(edit.AsInteger()) : edit.AsDouble();
        QVERIFY2(error.isEmpty(), "no error raised");
        QCOMPARE(read, value);
    } catch (const Exception &e) {
        // Reached only when a read throws. An expected error of "" then fails this comparison
        // unless the message is also empty.
        QCOMPARE(e.message(), error);
    }
    // Reading never rewrites the box, whether it succeeds or fails.
    QCOMPARE(edit.text(), text);
}

void TestInputs::writeNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("asInteger");
    QTest::addColumn<QString>("text");

    // Writing 0 empties the box. Other values appear in their shortest form within 15 significant
    // digits, so 0.1 + 0.2 shows as "0.3". Very small or very large values switch to an upper-case
    // E with no plus sign or padding ("1.5E-7", "1E20"), while 0.0001 stays plain.
    QTest::newRow("double: zero empties") << 0.0 << false << "";
    QTest::newRow("double: 12.5") << 12.5 << false << "12.5";
    QTest::newRow("double: whole") << 10.0 << false << "10";
    QTest::newRow("double: negative") << -2.5 << false << "-2.5";
    QTest::newRow("double: 15 digits") << 0.1 + 0.2 << false << "0.3";
    QTest::newRow("double: many places") << 123456.789 << false << "123456.789";
    QTest::newRow("double: small") << 0.0001 << false << "0.0001";
    QTest::newRow("double: very small") << 1.5e-7 << false << "1.5E-7";
    QTest::newRow("double: very large") << 1e20 << false << "1E20";
    QTest::newRow("double: 15 whole digits") << 123456789012345.0 << false << "123456789012345";
    QTest::newRow("integer: zero empties") << 0.0 << true << "";
    QTest::newRow("integer: digits") << 42.0 << true << "42";
    QTest::newRow("integer: negative") << -3.0 << true << "-3";
}

void TestInputs::writeNumbers()
{
    QFETCH(double, value);
    QFETCH(bool, asInteger);
    QFETCH(QString, text);

    TqxEdit edit;
    // Starting from "old" shows that the setter replaces earlier text, including when it writes an
    // empty box for zero.
    edit.setText(QStringLiteral("old"));
    if (asInteger)
        edit.setAsInteger(int(value));
    else
        edit.setAsDouble(value);
    QCOMPARE(edit.text(), text);
}

void TestInputs::tabOnEnter()
{
    FocusBench bench;
    auto *first = new TqxEdit(&bench.window);
    auto *second = new TqxEdit(&bench.window);
    // Both edits go above the plain edit, and the tab order runs from first to second.
    bench.layout->insertWidget(0, first);
    bench.layout->insertWidget(1, second);
    QWidget::setTabOrder(first, second);
    if (!bench.show())
        QSKIP("the window could not be activated here");

    // Off (the program's setting): Enter stays in the box and reaches the form.
    bench.enter(first);
    QSignalSpy returned(first, &QLineEdit::returnPressed);
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(returned.count(), 1);

    // With tab-on-enter set, Return moves the focus to the next control in the tab order and is
    // consumed, so returnPressed stays at 1. The number filter leaves the text "1" untouched.
    first->setTabOnEnter(true);
    first->setEditType(etNumber);
    first->setText(QStringLiteral("1"));
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), second);
    QCOMPARE(returned.count(), 1); // the Enter was used up
    QCOMPARE(first->text(), QStringLiteral("1"));

    second->setTabOnEnter(true);
    // Shift+Return moves the focus backwards along the tab order.
    QTest::keyClick(second, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), first);
}

void TestInputs::alignmentAtOnce()
{
    TqxEdit edit;
    // One setAlignment call must update both the VCL-style Alignment value and the Qt alignment
    // flags.
    QCOMPARE(edit.Alignment(), taLeftJustify);
    QVERIFY(edit.alignment() & Qt::AlignLeft);
    edit.setAlignment(taRightJustify);
    QCOMPARE(edit.Alignment(), taRightJustify);
    QVERIFY(edit.alignment() & Qt::AlignRight);
    edit.setAlignment(taCenter);
    QVERIFY(edit.alignment() & Qt::AlignHCenter);
}

void TestInputs::editColourComesBack()
{
    FocusBench bench;
    auto *edit = new TqxEdit(&bench.window);
    bench.layout->addWidget(edit);
    if (!bench.show())
        QSKIP("the window could not be activated here");
    const QColor cream = VclColor(clCream);
    // Cream is the control's own colour. Focus shows aqua by default, and leaving must restore
    // cream. setColorOnEnter replaces the focus colour, and the own colour still comes back on
    // leave.
    edit->setColor(cream);

    bench.enter(edit);
    QCOMPARE(edit->Color(), aqua());
    bench.leave();
    QCOMPARE(edit->Color(), cream);

    edit->setColorOnEnter(Qt::green);
    bench.enter(edit);
    QCOMPARE(edit->Color(), QColor(Qt::green));
    bench.leave();
    QCOMPARE(edit->Color(), cream);
}

using Maker = std::function<QWidget *(BoundData &, QWidget *parent)>;
// A Maker builds one control under the bench window from the shared data. It is registered so that
// a row can carry it as a column value.
Q_DECLARE_METATYPE(Maker)

void TestInputs::focusColours_data()
{
    QTest::addColumn<Maker>("make");
    QTest::addColumn<QColor>("focused");

    // A generic lambda, so it works on any data-aware control with setDataSource and setDataField.
    // It returns the same typed pointer so a row can keep configuring the control.
    auto bound = [](auto *w, BoundData &d, const char *field) {
        w->setDataSource(&d.source);
        w->setDataField(QString::fromLatin1(field));
        return w;
    };
    // The focused column holds aqua for editable controls and yellow when the control or its field
    // is read-only. The TDBComboBox row bound to a read-only field expects aqua.
    QTest::newRow("TqxComboBox") << Maker([](BoundData &, QWidget *p) {
        return new TqxComboBox(p);
    }) << aqua();
    QTest::newRow("TqxMemo") << Maker([](BoundData &, QWidget *p) { return new TqxMemo(p); })
                             << aqua();
    QTest::newRow("TqxMemo read-only") << Maker([](BoundData &, QWidget *p) {
        auto *m = new TqxMemo(p);
        m->setReadOnly(true);
        return m;
    }) << yellow();
    QTest::newRow("TDBEdit") << Maker([bound](BoundData &d, QWidget *p) {
        return bound(new qxDBCtrls::TDBEdit(p), d, "Text");
    }) << aqua();
    QTest::newRow("TDBEdit read-only field") << Maker([bound](BoundData &d, QWidget *p) {
        return bound(new qxDBCtrls::TDBEdit(p), d, "Locked");
    }) << yellow();
    QTest::newRow("TDBEdit read-only switch") << Maker([bound](BoundData &d, QWidget *p) {
        auto *e = bound(new qxDBCtrls::TDBEdit(p), d, "Text");
        e->setReadOnlyFlag(true);
        return e;
    }) << yellow();
    QTest::newRow("TDBNumberEditEh") << Maker([bound](BoundData &d, QWidget *p) {
        return bound(new qxDBCtrls::TDBNumberEditEh(p), d, "Qty");
    }) << aqua();
    QTest::newRow("TDBNumberEditEh read-only") << Maker([bound](BoundData &d, QWidget *p) {
        return bound(new qxDBCtrls::TDBNumberEditEh(p), d, "LockedQty");
    }) << yellow();
    QTest::newRow("TDBDateTimeEditEh") << Maker([bound](BoundData &d, QWidget *p) {
        return bound(new qxDBCtrls::TDBDateTimeEditEh(p), d, "BizDate");
    }) << aqua();
    QTest::newRow("TDBDateTimeEditEh read-only") << Maker([bound](BoundData &d, QWidget *p) {
        return bound(new qxDBCtrls::TDBDateTimeEditEh(p), d, "LockedDate");
    }) << yellow();
    QTest::newRow("TDBComboBox") << Maker([bound](BoundData &d, QWidget *p) {
        return bound(new qxDBCtrls::TDBComboBox(p), d, "Text");
    }) << aqua();
    QTest::newRow("TDBComboBox read-only field") << Maker([bound](BoundData &d, QWidget *p) {
        return bound(new qxDBCtrls::TDBComboBox(p), d, "Locked");
    }) << aqua();
    QTest::newRow("TDBLookupComboBoxEh") << Maker([bound](BoundData &d, QWidget *p) {
        // The lookup combo box also needs its list source, key field and shown field before it can
        // display the bound ListId.
        auto *c = bound(new qxDBCtrls::TDBLookupComboBoxEh(p), d, "ListId");
        c->setListSource(&d.list);
        c->setKeyField(QStringLiteral("Id"));
        c->setListField(QStringLiteral("Name"));
        return c;
    }) << aqua();
}

void TestInputs::focusColours()
{
    QFETCH(Maker, make);
    QFETCH(QColor, focused);

    // The data is declared before the bench, so the bench and its bound controls are destroyed
    // first while the data source still exists.
    BoundData data;
    FocusBench bench;
    QWidget *w = make(data, &bench.window);
    bench.layout->addWidget(w);
    if (!bench.show())
        QSKIP("the window could not be activated here");
    // Cream is set first. The check after leaving expects white, so the colour on leave does not
    // depend on what was set before.
    SetControlColor(w, VclColor(clCream));

    bench.enter(w);
    QVERIFY(w->hasFocus());
    QCOMPARE(ControlColor(w), focused);
    bench.leave();
    QCOMPARE(ControlColor(w), white()); // whatever the colour was before
}

void TestInputs::comboBoxDoesNotComplete()
{
    TqxComboBox combo;
    combo.addItems({QStringLiteral("apple"), QStringLiteral("banana")});
    // With no selection and an empty edit text, a typed "a" would complete to "apple" if a
    // completer were attached. Without one, the text stays "a".
    combo.setCurrentIndex(-1);
    combo.setEditText(QString());
    QVERIFY(combo.isEditable());
    QVERIFY(!combo.completer());
    typeChar(combo.lineEdit(), u'a');
    QCOMPARE(combo.currentText(), QStringLiteral("a"));
}

void TestInputs::addMenuItem()
{
    TqxPopupMenu menu;
    int sorted = 0;
    // Trace of the calls: the first item is appended, "-" adds a separator, and passing true puts
    // the third item at the top. The resulting order is own, first item, separator. The handler is
    // optional.
    AddMenuItem(&menu, QStringLiteral("排序"), false, [&] { ++sorted; });
    AddMenuItem(&menu, QStringLiteral("-"), false);
    QAction *own = AddMenuItem(&menu, QStringLiteral("查看单据"), true);
    own->setData(1);

    const QList<QAction *> actions = menu.actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions[0], own);
    QCOMPARE(actions[1]->text(), QStringLiteral("排序"));
    QVERIFY(actions[2]->isSeparator());
    // Triggering the item runs its handler exactly once.
    actions[1]->trigger();
    QCOMPARE(sorted, 1);
    own->trigger(); // an item without a handler does nothing
    QCOMPARE(sorted, 1);
}

void TestInputs::menuItemErrorsReportedOnce_data()
{
    // raised picks which exception the handler throws. reported lists what the reporter must
    // receive: the message of an Exception, nothing for EAbort, and what() for any other
    // std::exception.
    QTest::addColumn<QString>("raised");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("error") << "error" << QStringList {"单据已被删除"};
    QTest::newRow("silent abort") << "abort" << QStringList();
    QTest::newRow("error of another kind") << "foreign" << QStringList {"vector::at"};
}

void TestInputs::menuItemErrorsReportedOnce()
{
    QFETCH(QString, raised);
    QFETCH(QStringList, reported);
    QStringList shown;
    // SetErrorReporter returns the reporter it replaces. The scope guard restores that reporter
    // even when a failed QCOMPARE returns early. The message is read from what() as UTF-8, so an
    // Exception's what() must carry its message in UTF-8 for the first row to match.
    const ErrorReporter previous = SetErrorReporter(
            [&](QObject *, const std::exception &e) { shown << QString::fromUtf8(e.what()); });
    const auto restore = qScopeGuard([&] { SetErrorReporter(previous); });

    QWidget window;
    auto *menu = new TqxPopupMenu(&window);
    // failing is cleared after the first trigger, so the second run succeeds. runs and an
    // unchanged shown together prove that each choice runs the handler once and reports an error
    // only once.
    bool failing = true;
    int runs = 0;
    QAction *item = AddMenuItem(menu, QStringLiteral("查看单据"), false, [&] {
        ++runs;
        if (!failing)
            return;
        if (raised == u"abort")
            throw EAbort();
        if (raised == u"foreign")
            throw std::out_of_range("vector::at");
        throw Exception(QStringLiteral("单据已被删除"));
    });
    window.show();
    item->trigger();
    QCOMPARE(runs, 1);
    QCOMPARE(shown, reported);

    // The window goes on working: the next choice of the item runs as usual.
    failing = false;
    item->trigger();
    QCOMPARE(runs, 2);
    QCOMPARE(shown, reported);
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestInputs)
#include "test_inputs.moc"
