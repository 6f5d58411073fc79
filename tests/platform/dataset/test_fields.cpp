/*
 * Checks how data-set fields take, check, format and convert values. Most tests build an AllTypes
 * record set and look up one field by name. They write a value through a setter and read it back
 * through a getter or DisplayText. setAsString is table-driven: each row gives either the value
 * that should be stored or the exact message of the exception expected, and a refused write must
 * leave the earlier value in place. readingConvertsText instead loads rows from a ListReader whose
 * column types differ from the field types, and checks the conversion made on load.
 */
#include "Fixture.h"

#include <QtTest>

class TestFields : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void setAsString_data();
    void setAsString();
    void displayFormat_data();
    void displayFormat();
    void currencyFieldShowsMoney();
    void defaultsByType();
    void readingConvertsText();
};

// One record set with a field of every type, in edit state.
struct AllTypes
{
    // Each field below is created with this data set as its first argument, and the test keeps no
    // pointer to it; later code reaches fields only through FieldByName.
    TDataSet ds;
    AllTypes()
    {
        new TIntegerField(&ds, "Int");
        new TStringField(&ds, "Str");
        new TWideStringField(&ds, "WStr");
        new TMemoField(&ds, "Memo");
        new TFloatField(&ds, "Float");
        new TBooleanField(&ds, "Bool");
        new TDateTimeField(&ds, "Date");
        new TCurrencyFieldBase(&ds, "Money");
        new TBlobField(&ds, "Blob");
        // The fields are declared before CreateDataSet, and Append then opens a new record, so
        // every test can call setters without first calling Edit.
        ds.CreateDataSet();
        ds.Append();
    }
};

void TestFields::setAsString_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QVariant>("stored"); // invalid: the error below
    QTest::addColumn<QString>("error");
    // The surrounding spaces are expected to be ignored for an integer field, and the value comes
    // back as a qint64.
    QTest::newRow("int") << "Int"
                         << " 42 " << QVariant(qint64(42)) << "";
    QTest::newRow("int negative") << "Int"
                                  << "-7" << QVariant(qint64(-7)) << "";
    QTest::newRow("int bad") << "Int"
                             << "abc" << QVariant() << "'abc'不是有效的整数值";
    QTest::newRow("int decimal") << "Int"
                                 << "1.5" << QVariant() << "'1.5'不是有效的整数值";
    // Empty text is expected to make the field null rather than zero; the nullptr marker makes
    // setAsString test IsNull instead of comparing variants.
    QTest::newRow("int empty is null") << "Int"
                                       << "" << QVariant::fromValue(nullptr) << "";
    // A thousands separator is accepted: "1,234.5" should be stored as 1234.5.
    QTest::newRow("float") << "Float"
                           << "1,234.5" << QVariant(1234.5) << "";
    QTest::newRow("float bad") << "Float"
                               << "1.2.3" << QVariant() << "'1.2.3'不是有效的浮点数值";
    QTest::newRow("money") << "Money"
                           << "0.1" << QVariant(0.1) << "";
    QTest::newRow("bool true") << "Bool"
                               << "True" << QVariant(true) << "";
    QTest::newRow("bool 0") << "Bool"
                            << "0" << QVariant(false) << "";
    // Besides True/False and 0/1, the Chinese word for yes is expected to be read as true.
    QTest::newRow("bool chinese") << "Bool"
                                  << "是" << QVariant(true) << "";
    QTest::newRow("bool bad") << "Bool"
                              << "maybe" << QVariant() << "'maybe'不是有效的布尔值";
    QTest::newRow("date") << "Date"
                          << "2005-02-21" << QVariant(QDateTime(QDate(2005, 2, 21), QTime(0, 0)))
                          << "";
    QTest::newRow("date time") << "Date"
                               << "2005-02-21 10:11:12"
                               << QVariant(QDateTime(QDate(2005, 2, 21), QTime(10, 11, 12))) << "";
    // Single-digit month and day are accepted, so "2005-2-1" means 1 February 2005.
    QTest::newRow("date short") << "Date"
                                << "2005-2-1" << QVariant(QDateTime(QDate(2005, 2, 1), QTime(0, 0)))
                                << "";
    // The text has the right shape but names a day that does not exist, so it must be refused.
    QTest::newRow("date bad") << "Date"
                              << "2005-02-30" << QVariant() << "'2005-02-30'不是有效的日期时间值";
    // Unlike the integer case, string fields keep leading and trailing spaces.
    QTest::newRow("string keeps spaces") << "Str"
                                         << " a " << QVariant(" a ") << "";
    QTest::newRow("memo") << "Memo"
                          << "a\r\nb" << QVariant("a\r\nb") << "";
}

void TestFields::setAsString()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QVariant, stored);
    QFETCH(QString, error);
    AllTypes t;
    TField *f = t.ds.FieldByName(field);
    // something to be kept or replaced
    f->setAsString(f->DataType() == TFieldType::DateTime ? QStringLiteral("2001-01-01")
                                                         : QStringLiteral("1"));
    // Taken after the seed value is written, so the catch branch can prove that a refused write
    // left the field unchanged.
    const QVariant before = f->AsVariant();
    try {
        f->setAsString(input);
        // Reaching this line means no exception was thrown, which is only correct when no error
        // was expected.
        QVERIFY2(error.isEmpty(), "no error raised");
    } catch (const Exception &e) {
        QCOMPARE(e.message(), error);
        QCOMPARE(f->AsVariant(), before); // a failed write changes nothing
        return;
    }
    // The nullptr marker stands for "should be null", because a null field's variant need not
    // compare equal to it.
    if (stored.typeId() == QMetaType::Nullptr)
        QVERIFY(f->IsNull());
    else
        QCOMPARE(f->AsVariant(), stored);
}

void TestFields::displayFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("thousands") << ",0.00" << 1234567.5 << "1,234,567.50";
    QTest::newRow("thousands small") << ",0.00" << 5.0 << "5.00";
    QTest::newRow("thousands negative") << ",0.00" << -1234.5 << "-1,234.50";
    // The double closest to 2.005 lies slightly below it, so it rounds to 2.00 and not 2.01.
    QTest::newRow("two decimals") << "0.00" << 2.005 << "2.00";
    QTest::newRow("rounds") << "0.00" << 2.346 << "2.35";
    // A '#' in the integer part drops the leading zero, so 0.5 shows as ".50".
    QTest::newRow("no leading zero") << "#.00" << 0.5 << ".50";
    QTest::newRow("hash integer part") << "#.00" << 12.0 << "12.00";
    // A format with no decimal places rounds to a whole number: 12.6 becomes 13.
    QTest::newRow("zero decimals") << "0." << 12.6 << "13";
    QTest::newRow("three decimals") << "0.000" << 1.0 << "1.000";
    QTest::newRow("four decimals") << "0.0000" << 3.14159 << "3.1416";
    // '#' decimals are optional, so 1.5 shows one decimal with no trailing zero.
    QTest::newRow("optional decimals") << "0.##" << 1.5 << "1.5";
    // -0.001 rounds to zero, and the minus sign is expected to be dropped.
    QTest::newRow("negative zero") << "0.00" << -0.001 << "0.00";
    QTest::newRow("full pattern") << "#,##0.00" << 1000.0 << "1,000.00";
    // With three ';' sections, a negative value uses the second section and takes no minus sign of
    // its own.
    QTest::newRow("sections") << "0.00;(0.00);-" << -2.0 << "(2.00)";
    QTest::newRow("zero section") << "0.00;(0.00);-" << 0.0 << "-";
}

void TestFields::displayFormat()
{
    QFETCH(QString, format);
    QFETCH(double, value);
    QFETCH(QString, text);
    AllTypes t;
    TField *f = t.ds.FieldByName("Float");
    f->setDisplayFormat(format);
    f->setAsFloat(value);
    QCOMPARE(f->DisplayText(), text);
}

void TestFields::currencyFieldShowsMoney()
{
    AllTypes t;
    TField *money = t.ds.FieldByName("Money");
    money->setAsFloat(1234.5);
    // With no display format set, the money field shows a yen sign, thousands separators and two
    // decimals.
    QCOMPARE(money->DisplayText(), QStringLiteral("¥1,234.50"));
    money->setCurrency(false);
    money->setDisplayFormat(",0.00");
    QCOMPARE(money->DisplayText(), QStringLiteral("1,234.50"));
    // Changing how the value is displayed leaves the stored amount unchanged.
    QCOMPARE(money->AsCurrency(), 1234.5);

    TField *date = t.ds.FieldByName("Date");
    date->setAsString("2005-02-21 10:11:12");
    QCOMPARE(date->DisplayText(), QStringLiteral("2005-02-21 10:11:12"));
    // "mm" right after the year is read as the month here.
    date->setDisplayFormat("yyyy-mm-dd");
    QCOMPARE(date->DisplayText(), QStringLiteral("2005-02-21"));
    // The format's '/' still comes out as '-', and "nn" gives the minutes.
    date->setDisplayFormat("yyyy/mm/dd hh:nn");
    QCOMPARE(date->DisplayText(), QStringLiteral("2005-02-21 10:11"));
    // "mm" after "hh" is read as minutes, so the result is 10:11 and not the month.
    date->setDisplayFormat("hh:mm");
    QCOMPARE(date->DisplayText(), QStringLiteral("10:11"));
}

void TestFields::defaultsByType()
{
    AllTypes t;
    QCOMPARE(t.ds.FieldByName("Float")->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(t.ds.FieldByName("Str")->Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // The lowercase name still finds "Str", so the tests expect field lookup to ignore case.
    TField *s = t.ds.FieldByName("str");
    s->setSize(30);
    // Once a size is set, the display width is expected to follow it until a width is set
    // explicitly.
    QCOMPARE(s->DisplayWidth(), 30);
    s->setDisplayWidth(8);
    QCOMPARE(s->DisplayWidth(), 8);
    QCOMPARE(s->DisplayLabel(), QStringLiteral("Str"));
    s->setDisplayLabel("名称");
    QCOMPARE(s->DisplayLabel(), QStringLiteral("名称"));
    // FieldByName throws for an unknown name, while FindField returns null; callers choose the one
    // that fits.
    QVERIFY_THROWS_EXCEPTION(Exception, t.ds.FieldByName("Nope"));
    QVERIFY(!t.ds.FindField("Nope"));

    TField *b = t.ds.FieldByName("Bool");
    QVERIFY(!b->AsBoolean()); // null reads as false
    b->setAsBoolean(true);
    QCOMPARE(b->AsString(), QStringLiteral("True"));
    TField *i = t.ds.FieldByName("Int");
    i->setAsFloat(2.6);
    // Writing a float to an integer field rounds it, so 2.6 reads back as 3.
    QCOMPARE(i->AsInteger(), 3);
    i->setAsVariant(QVariant(true));
    QCOMPARE(i->AsInteger(), 1);
    TField *str = t.ds.FieldByName("WStr");
    str->setAsString("12");
    QCOMPARE(str->AsInteger(), 12);
    str->setAsString("x");
    // Reading text that is not a number as an integer throws, rather than returning 0.
    QVERIFY_THROWS_EXCEPTION(Exception, str->AsInteger());
    TField *blob = t.ds.FieldByName("Blob");
    blob->setAsBytes(QByteArray("\x00\x01", 2));
    QCOMPARE(blob->AsBytes().size(), 2);
}

void TestFields::readingConvertsText()
{
    // What SQLite hands out: dates as text, flags and money as numbers.
    TDataSet ds;
    auto *date = new TDateTimeField(&ds, "D");
    auto *flag = new TBooleanField(&ds, "B");
    auto *money = new TFloatField(&ds, "M");
    auto *id = new TIntegerField(&ds, "I");
    // The column types follow what the reader reports (text dates, integer flags), not the field
    // types. Row 2 mixes a real 1.25 and an invalid variant, and row 3 passes a QDate, a bool and
    // a null.
    ListReader r({"D", "B", "M", "I"},
                 {TFieldType::String, TFieldType::Integer, TFieldType::Integer, TFieldType::String},
                 {{"2005-02-21", qint64(1), qint64(12), "7"},
                  {"2005-02-21 10:11:12", qint64(0), 1.25, QVariant()},
                  {QDate(2006, 1, 2), true, QVariant(), 8}});
    // The tests expect LoadFrom to leave the cursor on the first loaded record.
    ds.LoadFrom(r);
    // A date-only text value is expected to load as midnight of that day.
    QCOMPARE(date->AsDateTime(), QDateTime(QDate(2005, 2, 21), QTime(0, 0)));
    QVERIFY(flag->AsBoolean());
    QCOMPARE(money->AsFloat(), 12.0);
    // The text "7" in a String column is expected to load into the integer field as 7.
    QCOMPARE(id->AsInteger(), 7);
    ds.Next();
    QCOMPARE(date->AsDateTime(), QDateTime(QDate(2005, 2, 21), QTime(10, 11, 12)));
    QVERIFY(!flag->AsBoolean());
    // An integer 0 gives false, not null.
    QVERIFY(!flag->IsNull());
    // An invalid QVariant from the reader loads as a null field.
    QVERIFY(id->IsNull());
    ds.Next();
    // A QDate value in a column declared as String is still expected to be read as that date.
    QCOMPARE(date->AsDateTime().date(), QDate(2006, 1, 2));
    QVERIFY(money->IsNull());
}

QTEST_MAIN(TestFields)
#include "test_fields.moc"
