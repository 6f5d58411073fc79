/*
 * A QtTest suite for TDataSet. Most slots build a fresh Goods table or a small set of their own,
 * drive it through loading, cursor moves, edits, filters, sorts, bookmarks, notifications and
 * calculated and lookup fields, and compare the visible Ids. Slots ending in _data supply rows to
 * the slot of the same name.
 */
#include "Fixture.h"

#include <QSignalSpy>
#include <QtTest>

// QtTest runs each private slot as one test function. A slot named X_data is run first to fill the
// rows that X fetches.
class TestDataSet : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void loadTakesDeclaredColumns();
    void loadWithoutFieldsMakesThem();
    void loadMissingColumnRaises();
    void cursorAndFlags();
    void closedDataSet();
    void appendPostEventOrder();
    void beforePostThrowingKeepsEdit();
    void cancelInsertReturnsToRecord();
    void insertPlacesBeforeCurrent();
    void deleteMovesToNext();
    void deleteOnEmptyRaises();
    void navigationPostsPendingEdit();
    void editOnEmptyInserts();
    void writeOutsideEditRaises();
    void filter_data();
    void filter();
    void filterMalformed_data();
    void filterMalformed();
    void filterKeepsOldOnError();
    void filterNesting_data();
    void filterNesting();
    void quoteHelpersMatchLiterally();
    void sort_data();
    void sort();
    void sortBadField();
    void sortChineseByPinyin();
    void locate_data();
    void locate();
    void bookmarksSurviveSort();
    void bookmarkOfDeletedRecord();
    void disableControlsNests();
    void updateRecordAsksSources();
    void calcFields();
    void lookupFollowsLookupSet();
    void lookupMultiField();
    void createDataSetAndEmpty();
};

void TestDataSet::loadTakesDeclaredColumns()
{
    Goods g;
    // Columns are matched to declared fields by name without regard to case, so "id" and "CODE"
    // fill Id and Code, and "Extra" is skipped.
    QCOMPARE(g.ds.FieldCount(), 6); // the extra column is ignored
    QCOMPARE(g.ds.RecordCount(), 6);
    QCOMPARE(g.ds.RecNo(), 1);
    QCOMPARE(g.Code->AsString(), QStringLiteral("A01"));
    g.ds.Next();
    QCOMPARE(g.BizDate->AsDateTime(), QDateTime(QDate(2005, 2, 22), QTime(10, 11, 12)));
    QVERIFY(g.Closed->AsBoolean());
    // The 0/1 flag from the reader is stored as a real boolean, not an integer.
    QCOMPARE(g.Closed->AsVariant().typeId(), QMetaType::Bool);
    g.ds.setRecNo(4);
    QVERIFY(g.Qty->IsNull());
    QVERIFY(g.BizDate->IsNull());
    // Null values read as 0.0 and as an empty string rather than raising.
    QCOMPARE(g.Qty->AsFloat(), 0.0);
    QCOMPARE(g.Qty->AsString(), QString());
}

void TestDataSet::loadWithoutFieldsMakesThem()
{
    TDataSet ds;
    // With no declared fields, one field is made per column. The second "Id" cannot keep its name
    // and becomes Column3, after its position, index 2.
    ListReader r({"Id", "Name", "Id"},
                 {TFieldType::Integer, TFieldType::WideString, TFieldType::Integer},
                 {{1, "a", 9}, {2, "b", 8}});
    ds.LoadFrom(r);
    QCOMPARE(ds.FieldCount(), 3);
    QCOMPARE(ds.Fields()[0]->DataType(), TFieldType::Integer);
    QCOMPARE(ds.FieldByName("name")->AsString(), QStringLiteral("a"));
    QCOMPARE(ds.Fields()[2]->FieldName(), QStringLiteral("Column3"));
}

void TestDataSet::loadMissingColumnRaises()
{
    TDataSet ds;
    new TIntegerField(&ds, "Id");
    new TStringField(&ds, "Missing");
    ListReader r({"Id"}, {TFieldType::Integer}, {{1}});
    try {
        ds.LoadFrom(r);
        QFAIL("no error");
    } catch (const Exception &e) {
        QVERIFY(e.message().contains("Missing"));
    }
    // A failed load leaves the set closed, not half filled.
    QVERIFY(!ds.Active());

    // A value the column cannot hold stops the load with the field's message.
    TDataSet ds2;
    new TIntegerField(&ds2, "Id");
    // The second row holds text for an integer column. The whole load is refused even though row 1
    // was valid.
    ListReader bad({"Id"}, {TFieldType::Integer}, {{1}, {"abc"}});
    QVERIFY_THROWS_EXCEPTION(Exception, ds2.LoadFrom(bad));
    QVERIFY(!ds2.Active());
}

void TestDataSet::cursorAndFlags()
{
    Goods g;
    QVERIFY(g.ds.Bof());
    QVERIFY(!g.ds.Eof());
    g.ds.Prior();
    QVERIFY(g.ds.Bof());
    QCOMPARE(g.ds.RecNo(), 1);
    // From record 1, MoveBy(3) lands on 4 and returns the steps taken.
    QCOMPARE(g.ds.MoveBy(3), 3);
    QCOMPARE(g.ds.RecNo(), 4);
    QVERIFY(!g.ds.Bof() && !g.ds.Eof());
    // From record 4 only 2 steps remain before record 6, so MoveBy returns 2 and sets Eof instead
    // of going past the end.
    QCOMPARE(g.ds.MoveBy(10), 2);
    QVERIFY(g.ds.Eof());
    QCOMPARE(g.ds.RecNo(), 6);
    g.ds.Next();
    QVERIFY(g.ds.Eof());
    QCOMPARE(g.ds.RecNo(), 6);
    // From record 6 only 5 steps back are possible, giving -5 and Bof.
    QCOMPARE(g.ds.MoveBy(-10), -5);
    QVERIFY(g.ds.Bof());
    g.ds.Last();
    // Last sets Eof even though the cursor is on a real record.
    QVERIFY(g.ds.Eof());
    QCOMPARE(g.Id->AsInteger(), 6);
    QCOMPARE(g.ids(), QList<int>({1, 2, 3, 4, 5, 6}));
    QCOMPARE(g.ds.RecNo(), 6); // ids() went back to the bookmark
}

void TestDataSet::closedDataSet()
{
    Goods g;
    // Fields cannot be added while the set is open.
    QVERIFY_THROWS_EXCEPTION(Exception, new TIntegerField(&g.ds, "Late"));
    g.ds.Close();
    QVERIFY(!g.ds.Active());
    // A closed set reports empty and its fields read as null, but counting and moving raise.
    QVERIFY(g.ds.IsEmpty());
    QVERIFY(g.Id->IsNull());
    QVERIFY_THROWS_EXCEPTION(Exception, g.ds.RecordCount());
    QVERIFY_THROWS_EXCEPTION(Exception, g.ds.Next());
    QVERIFY_THROWS_EXCEPTION(Exception, g.ds.Append());
}

void TestDataSet::appendPostEventOrder()
{
    Goods g;
    QStringList log;
    // Builds a handler that logs a fixed name. Each event gets its own entry so that the order can
    // be compared.
    auto rec = [&log](const char *name) {
        return [&log, name](TDataSet *) { log << QLatin1String(name); };
    };
    g.ds.BeforeInsert = rec("BeforeInsert");
    g.ds.BeforeScroll = rec("BeforeScroll");
    g.ds.OnNewRecord = [&log](TDataSet *ds) {
        log << "OnNewRecord";
        ds->FieldByName("Qty")->setAsFloat(1);
    };
    g.ds.AfterInsert = rec("AfterInsert");
    g.ds.AfterScroll = rec("AfterScroll");
    g.ds.BeforePost = rec("BeforePost");
    g.ds.AfterPost = rec("AfterPost");
    g.ds.OnStateChange
            = [&log](TDataSet *ds) { log << QStringLiteral("State%1").arg(int(ds->State())); };
    g.ds.BeforeDelete = rec("BeforeDelete");
    g.ds.AfterDelete = rec("AfterDelete");

    g.ds.Append();
    // OnNewRecord runs after the switch to Insert and before AfterInsert. Its write to Qty is
    // already visible below.
    QCOMPARE(log,
             QStringList({"BeforeInsert", "BeforeScroll", "State3", "OnNewRecord", "AfterInsert",
                          "AfterScroll"}));
    QCOMPARE(g.ds.State(), TDataSetState::Insert);
    QCOMPARE(g.ds.RecordCount(), 6); // not counted before it is posted
    QCOMPARE(g.Qty->AsFloat(), 1.0);
    g.Id->setAsInteger(7);
    log.clear();
    g.ds.Post();
    QCOMPARE(log, QStringList({"BeforePost", "State1", "AfterPost"}));
    QCOMPARE(g.ds.RecordCount(), 7);
    // The appended record is posted at the end, so it becomes record 7 of 7.
    QCOMPARE(g.ds.RecNo(), 7);
    QCOMPARE(g.Id->AsInteger(), 7);

    log.clear();
    g.ds.Delete();
    // Delete logs no state change, and the scroll events wrap the delete events.
    QCOMPARE(log, QStringList({"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    QCOMPARE(g.ds.RecordCount(), 6);
}

void TestDataSet::beforePostThrowingKeepsEdit()
{
    Goods g;
    g.ds.BeforePost = [](TDataSet *ds) {
        if (ds->FieldByName("Code")->AsString().isEmpty())
            throw Exception("必须填写货号");
    };
    g.ds.Edit();
    g.Code->Clear();
    // The exception from BeforePost leaves the set in Edit with the cleared Code, so the user can
    // correct it and post again.
    QVERIFY_THROWS_EXCEPTION(Exception, g.ds.Post());
    QCOMPARE(g.ds.State(), TDataSetState::Edit);
    g.Code->setAsString("Z99");
    g.ds.Post();
    QCOMPARE(g.ds.State(), TDataSetState::Browse);
    QCOMPARE(g.Code->AsString(), QStringLiteral("Z99"));

    // BeforeDelete throwing keeps the record.
    g.ds.BeforeDelete = [](TDataSet *) { throw Exception("不能删除"); };
    QVERIFY_THROWS_EXCEPTION(Exception, g.ds.Delete());
    QCOMPARE(g.ds.RecordCount(), 6);
}

void TestDataSet::cancelInsertReturnsToRecord()
{
    Goods g;
    g.ds.setRecNo(3);
    g.ds.Edit();
    g.Name->setAsString("改了");
    g.ds.Cancel();
    // Cancel on an edit restores the stored value.
    QCOMPARE(g.Name->AsString(), QStringLiteral("O'Neil 螺丝"));
    g.ds.Insert();
    g.Id->setAsInteger(99);
    g.ds.Cancel();
    QCOMPARE(g.ds.State(), TDataSetState::Browse);
    QCOMPARE(g.ds.RecordCount(), 6);
    // Cancelling an insert drops the new row and returns to the record that was current before it,
    // record 3.
    QCOMPARE(g.Id->AsInteger(), 3);
    g.ds.Append();
    g.ds.Cancel();
    // Append also returns to record 3 on Cancel, not to the last record.
    QCOMPARE(g.Id->AsInteger(), 3);
    QCOMPARE(g.ids(), QList<int>({1, 2, 3, 4, 5, 6}));
}

void TestDataSet::insertPlacesBeforeCurrent()
{
    Goods g;
    g.ds.setRecNo(2);
    g.ds.Insert();
    g.Id->setAsInteger(10);
    g.ds.Post();
    // Insert puts the new row at the current position. The former record 2 moves down to 3, giving
    // the order 1, 10, 2, ...
    QCOMPARE(g.ds.RecNo(), 2);
    QCOMPARE(g.ids(), QList<int>({1, 10, 2, 3, 4, 5, 6}));
}

void TestDataSet::deleteMovesToNext()
{
    Goods g;
    g.ds.setRecNo(2);
    g.ds.Delete();
    // After a delete the cursor shows the following record.
    QCOMPARE(g.Id->AsInteger(), 3);
    g.ds.Last();
    g.ds.Delete();
    // Deleting the last record moves back to the new last one, record 5, and sets Eof.
    QCOMPARE(g.Id->AsInteger(), 5);
    QVERIFY(g.ds.Eof());
    QCOMPARE(g.ids(), QList<int>({1, 3, 4, 5}));
}

void TestDataSet::deleteOnEmptyRaises()
{
    TDataSet ds;
    new TIntegerField(&ds, "Id");
    ds.CreateDataSet();
    QVERIFY(ds.IsEmpty());
    // An empty open set has RecNo 0 and both Bof and Eof set.
    QCOMPARE(ds.RecNo(), 0);
    QVERIFY(ds.Eof() && ds.Bof());
    QVERIFY_THROWS_EXCEPTION(Exception, ds.Delete());
}

void TestDataSet::navigationPostsPendingEdit()
{
    Goods g;
    g.ds.Edit();
    g.Qty->setAsString("12.5");
    // Moving away posts the pending edit. The text "12.5" is converted by the float field.
    g.ds.Next();
    QCOMPARE(g.ds.State(), TDataSetState::Browse);
    g.ds.First();
    QCOMPARE(g.Qty->AsFloat(), 12.5);

    // An insert nobody touched is dropped rather than posted.
    g.ds.Append();
    g.ds.First();
    QCOMPARE(g.ds.RecordCount(), 6);
}

void TestDataSet::editOnEmptyInserts()
{
    TDataSet ds;
    auto *id = new TIntegerField(&ds, "Id");
    ds.CreateDataSet();
    ds.Edit();
    // Edit on an empty set starts an insert, since there is no record to edit.
    QCOMPARE(ds.State(), TDataSetState::Insert);
    id->setAsInteger(1);
    ds.Post();
    QCOMPARE(ds.RecordCount(), 1);
}

void TestDataSet::writeOutsideEditRaises()
{
    Goods g;
    try {
        // Writing a field in Browse raises, with a message about editing.
        g.Code->setAsString("X");
        QFAIL("no error");
    } catch (const Exception &e) {
        QVERIFY(e.message().contains(QStringLiteral("编辑")));
    }
    // Post raises when nothing is being edited.
    QVERIFY_THROWS_EXCEPTION(Exception, g.ds.Post());
}

void TestDataSet::filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("ids");
    // Text equality ignores case, so both 'b03' and 'B03' select only Code b03.
    QTest::newRow("eq text ignores case") << "code = 'b03'" << QList<int> {3};
    QTest::newRow("eq text upper") << "Code = 'B03'" << QList<int> {3};
    QTest::newRow("ne") << "Id <> 2" << QList<int> {1, 3, 4, 5, 6};
    // Qty values 10, 3, 7.5, null, 5, 6. Only 7.5 and 6 lie strictly between 5 and 10. Record 5
    // with 5.0 fails the strict >.
    QTest::newRow("lt gt") << "Qty > 5 and Qty < 10" << QList<int> {3, 6};
    QTest::newRow("le ge") << "Qty >= 6 and Qty <= 10" << QList<int> {1, 3, 6};
    // Row 4 has a null Qty, which fails every comparison, even < 100.
    QTest::newRow("null never compares") << "Qty < 100" << QList<int> {1, 2, 3, 5, 6};
    QTest::newRow("like contains") << "Name like '%钢%'" << QList<int> {1, 5};
    QTest::newRow("like case") << "Name LIKE '%STEEL%'" << QList<int> {2};
    QTest::newRow("like underscore") << "Code like 'A0_'" << QList<int> {1, 2};
    QTest::newRow("like prefix") << "code like 'c%'" << QList<int> {5, 6};
    QTest::newRow("like suffix") << "Name like '%大'" << QList<int> {5};
    // The _ between % and 大 needs one character there. 钢管_大 supplies it.
    QTest::newRow("like general") << "Name like '钢%_大'" << QList<int> {5};
    // [_] and [%] match the character itself, not the wildcard.
    QTest::newRow("like bracketed wildcard") << "Name like '%[_]%'" << QList<int> {5};
    QTest::newRow("like percent literal") << "Name like '50[%]%'" << QList<int> {4};
    // Row 6 with a null Name is selected by neither like nor not like.
    QTest::newRow("not like") << "Name not like '%钢%'" << QList<int> {2, 3, 4};
    QTest::newRow("quote in string") << "Name = 'O''Neil 螺丝'" << QList<int> {3};
    QTest::newRow("and or parens") << "(Id = 1 or Id = 2) and Closed" << QList<int> {2};
    // and binds tighter than or: Id = 1 or (Id = 2 and Closed) keeps 1 and 2. Grouping as (Id = 1
    // or Id = 2) and Closed would keep only 2, as the row above shows.
    QTest::newRow("precedence") << "Id = 1 or Id = 2 and Closed" << QList<int> {1, 2};
    QTest::newRow("not") << "not (Id > 2)" << QList<int> {1, 2};
    // Row 4 has a null Closed and is still selected by not Closed.
    QTest::newRow("not boolean") << "not Closed" << QList<int> {1, 3, 4, 6};
    QTest::newRow("boolean literal") << "Closed = true" << QList<int> {2, 5};
    QTest::newRow("is null") << "Name is null" << QList<int> {6};
    QTest::newRow("is not null") << "BizDate is not null and Qty is not null"
                                 << QList<int> {1, 2, 3, 5, 6};
    // Row 2 at 10:11:12 on that day passes the comparison with the bare date.
    QTest::newRow("date") << "BizDate >= '2005-02-22'" << QList<int> {2, 3, 5};
    QTest::newRow("date range") << "BizDate >= '2005-01-01' and BizDate < '2005-03-01'"
                                << QList<int> {1, 2};
    // Text compared with a float field is read as a number.
    QTest::newRow("number as text") << "Qty = '7.5'" << QList<int> {3};
    QTest::newRow("negative number") << "Qty > -1 and Id < 3" << QList<int> {1, 2};
    QTest::newRow("bracketed name") << "[Name] like 'Steel%'" << QList<int> {2};
    // A literal may stand on the left. Qty 10, 7.5 and 6 exceed 5, while record 5's 5.0 does not.
    QTest::newRow("literal on the left") << "5 < Qty" << QList<int> {1, 3, 6};
    QTest::newRow("nothing") << "Id > 100" << QList<int> {};
}

void TestDataSet::filter()
{
    QFETCH(QString, filter);
    QFETCH(QList<int>, ids);
    Goods g;
    g.ds.setFilter(filter);
    g.ds.setFiltered(true);
    QCOMPARE(g.ids(), ids);
    // RecordCount counts only the rows that pass the filter.
    QCOMPARE(g.ds.RecordCount(), ids.size());
    g.ds.setFiltered(false);
    QCOMPARE(g.ds.RecordCount(), 6);
}

void TestDataSet::filterMalformed_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("part");
    QTest::newRow("open string") << "Name = 'abc" << QStringLiteral("单引号");
    QTest::newRow("missing paren") << "(Id = 1" << QStringLiteral("右括号");
    QTest::newRow("extra paren") << "Id = 1)" << QStringLiteral("多余");
    QTest::newRow("dangling and") << "Id = 1 and" << QStringLiteral("不完整");
    QTest::newRow("two values") << "Id = 1 2" << QStringLiteral("多余");
    QTest::newRow("bad char") << "Id = #1#" << QStringLiteral("无法识别");
    QTest::newRow("like without pattern") << "Name like Code" << QStringLiteral("like");
    QTest::newRow("is without null") << "Name is 1" << QStringLiteral("null");
    QTest::newRow("keyword as operand") << "Id = and" << QStringLiteral("and");
    QTest::newRow("lonely literal") << "'abc'" << QStringLiteral("比较");
    QTest::newRow("unknown field") << "Nope = 1" << QStringLiteral("Nope");
    QTest::newRow("bad date") << "BizDate > '2005-13-45'" << QStringLiteral("日期");
    QTest::newRow("bad number") << "Qty > 'many'" << QStringLiteral("数值");
    QTest::newRow("open bracket") << "[Name = 1" << QStringLiteral("方括号");
}

void TestDataSet::filterMalformed()
{
    QFETCH(QString, filter);
    QFETCH(QString, part);
    Goods g;
    // With Filtered already on, setFilter itself parses the text and raises.
    g.ds.setFiltered(true);
    try {
        g.ds.setFilter(filter);
        QFAIL("no error");
    } catch (const Exception &e) {
        QVERIFY2(e.message().contains(part), qPrintable(e.message()));
        // Every filter error carries a common prefix in addition to the specific fragment.
        QVERIFY(e.message().contains(QStringLiteral("过滤条件")));
    }
}

void TestDataSet::filterKeepsOldOnError()
{
    Goods g;
    g.ds.setFilter("Id > 4");
    g.ds.setFiltered(true);
    QVERIFY_THROWS_EXCEPTION(Exception, g.ds.setFilter("Id >"));
    // A rejected filter leaves the previous text and its result in place.
    QCOMPARE(g.ds.Filter(), QStringLiteral("Id > 4"));
    QCOMPARE(g.ids(), QList<int>({5, 6}));
    g.ds.setFilter("");
    QCOMPARE(g.ds.RecordCount(), 6);

    // A filter set while closed is checked against the fields when the set opens.
    g.ds.Close();
    // While the set is closed the filter is stored unchecked. The unknown field is reported by
    // Open.
    g.ds.setFilter("Nope = 1");
    QVERIFY_THROWS_EXCEPTION(Exception, g.ds.Open());
    // The failed Open still leaves the set active, with every row hidden.
    QVERIFY(g.ds.Active());
    QCOMPARE(g.ds.RecordCount(), 0);
    g.ds.setFiltered(false);
    g.ds.Append();
    g.Id->setAsInteger(1);
    g.ds.Post();
    QCOMPARE(g.ds.RecordCount(), 1);
}

// Brackets and "not" nest up to a fixed depth; deeper filters are refused with a message
// that says where, instead of overflowing the stack. Long and/or chains do not nest.
void TestDataSet::filterNesting_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QString>("error"); // empty: the filter is accepted

    const auto repeat
            = [](const char *part, int times) { return QString::fromUtf8(part).repeated(times); };
    // Each bracket adds one level, so 50 stays within the limit.
    QTest::newRow("50 brackets") << repeat("(", 50) + "Id = 2" + repeat(")", 50) << QList<int> {2}
                                 << QString();
    // Fifty nots with brackets give 100 levels. An even number of nots selects the closed rows, 2
    // and 5.
    QTest::newRow("50 not-brackets, 100 levels")
            << repeat("not (", 50) + "Closed" + repeat(")", 50) << QList<int> {2, 5} << QString();
    QTest::newRow("100,000 brackets") << repeat("(", 100000) + "Id = 2" + repeat(")", 100000)
                                      << QList<int>() << QStringLiteral("超过 256 层 (位置 257)");
    QTest::newRow("a million not") << repeat("not ", 1000000) + "Closed" << QList<int>()
                                   << QStringLiteral("超过 256 层 (位置 1025)");
    QTest::newRow("a million-term or")
            << repeat("Id = 9 or ", 999999) + "Id = 3" << QList<int> {3} << QString();
    QTest::newRow("a million-term and")
            << repeat("Id > 2 and ", 999999) + "Closed" << QList<int> {5} << QString();
}

void TestDataSet::filterNesting()
{
    QFETCH(QString, filter);
    QFETCH(QList<int>, ids);
    QFETCH(QString, error);
    Goods g;
    // The starting filter shows whether a rejected filter left the earlier one working.
    g.ds.setFilter("Id > 4");
    g.ds.setFiltered(true);
    if (error.isEmpty()) {
        g.ds.setFilter(filter);
        QCOMPARE(g.ids(), ids);
        return;
    }
    try {
        g.ds.setFilter(filter);
        QFAIL("no error");
    } catch (const Exception &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("过滤条件\"")), qPrintable(e.message()));
        QVERIFY2(e.message().endsWith(error), qPrintable(e.message()));
        // Even for a million-character filter, only its start is quoted, so the message stays
        // short.
        QVERIFY2(e.message().size() < 200, "the message quotes the filter's beginning only");
    }
    QCOMPARE(g.ids(), QList<int>({5, 6})); // the old filter stays
}

void TestDataSet::quoteHelpersMatchLiterally()
{
    Goods g;
    // Single quotes are doubled and the whole value is wrapped in quotes.
    QCOMPARE(QuoteFilterString("O'Neil"), QStringLiteral("'O''Neil'"));
    g.ds.setFilter("Name like " + LikeContainsPattern("'Neil"));
    g.ds.setFiltered(true);
    QCOMPARE(g.ids(), QList<int>({3}));
    // LikeContainsPattern escapes the wildcards, so "_" matches only the literal underscore in row
    // 5.
    g.ds.setFilter("Name like " + LikeContainsPattern("_"));
    QCOMPARE(g.ids(), QList<int>({5})); // the underscore is no wildcard here
    g.ds.setFilter("Name like " + LikeContainsPattern("50%"));
    QCOMPARE(g.ids(), QList<int>({4}));
}

void TestDataSet::sort_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QList<int>>("ids");
    // Codes A01, A02, b03, B04, C05, c06 fall in Id order only when case is ignored. Ordinal order
    // would put B04 and C05 before b03.
    QTest::newRow("text asc ignores case") << "Code" << QList<int> {1, 2, 3, 4, 5, 6};
    QTest::newRow("text desc") << "Code DESC" << QList<int> {6, 5, 4, 3, 2, 1};
    // The null Qty of row 4 sorts first, then 3, 5, 6, 7.5, 10.
    QTest::newRow("nulls first") << "Qty asc" << QList<int> {4, 2, 5, 6, 3, 1};
    QTest::newRow("date") << "BizDate" << QList<int> {4, 6, 1, 2, 3, 5};
    // Closed rows 2 and 5 come first by Qty. Open rows follow by Qty 6, 7.5 and 10, and row 4 with
    // a null Closed comes last.
    QTest::newRow("two fields") << "Closed DESC, Qty ASC" << QList<int> {2, 5, 6, 3, 1, 4};
    QTest::newRow("removed") << "" << QList<int> {1, 2, 3, 4, 5, 6};
}

void TestDataSet::sort()
{
    QFETCH(QString, sort);
    QFETCH(QList<int>, ids);
    Goods g;
    // An earlier sort is set first, so every row replaces a sort. The empty text must restore load
    // order.
    g.ds.setSort("Id desc");
    g.ds.setSort(sort);
    QCOMPARE(g.ids(), ids);
    // Sorting a filtered set keeps the filter.
    g.ds.setFilter("Id <> 3");
    g.ds.setFiltered(true);
    ids.removeAll(3);
    QCOMPARE(g.ids(), ids);
}

void TestDataSet::sortBadField()
{
    Goods g;
    QVERIFY_THROWS_EXCEPTION(Exception, g.ds.setSort("Nope"));
    QVERIFY_THROWS_EXCEPTION(Exception, g.ds.setSort("Code upward"));
    // A rejected sort leaves Sort unchanged.
    QCOMPARE(g.ds.Sort(), QString());
}

void TestDataSet::sortChineseByPinyin()
{
    // The old program sorted its GBK texts byte-wise, which puts the common characters in
    // pinyin order; code-point order would put 螺 before 钢 and 阀 last.
    TDataSet ds;
    auto *name = new TWideStringField(&ds, "Name");
    ListReader r({"Name"}, {TFieldType::WideString},
                 {{"轴承"}, {"螺丝"}, {"Banana"}, {"钢板"}, {"阀门"}, {"apple"}, {"钢"}});
    ds.LoadFrom(r);
    ds.setSort("Name");
    QStringList names;
    for (ds.First(); !ds.Eof(); ds.Next())
        names << name->AsString();
    // Latin names come first, ordered without regard to case. 钢 comes before 钢板 because a prefix
    // sorts first.
    QCOMPARE(names, QStringList({"apple", "Banana", "阀门", "钢", "钢板", "螺丝", "轴承"}));
}

void TestDataSet::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("id"); // 0: not found
    QTest::newRow("int") << "Id" << QVariant(5) << 0 << 5;
    QTest::newRow("int as text") << "id" << QVariant("4") << 0 << 4;
    QTest::newRow("text exact") << "Code" << QVariant("b03") << 0 << 3;
    // Locate compares text with case by default, unlike filter equality.
    QTest::newRow("text case differs") << "Code" << QVariant("B03") << 0 << 0;
    QTest::newRow("text ignore case")
            << "Code" << QVariant("B03") << int(TLocateOption::CaseInsensitive) << 3;
    // The search starts from the first record, not the current one, so it finds 钢板 in row 1 rather
    // than later rows.
    QTest::newRow("partial") << "Name" << QVariant("钢") << int(TLocateOption::PartialKey) << 1;
    // Several field names are separated by ';' and matched with a list of values in the same
    // order.
    QTest::newRow("two fields") << "Code;Closed" << QVariant(QVariantList {"C05", true}) << 0 << 5;
    QTest::newRow("two fields miss")
            << "Code;Closed" << QVariant(QVariantList {"C05", false}) << 0 << 0;
    QTest::newRow("null") << "Name" << QVariant() << 0 << 6;
    QTest::newRow("date") << "BizDate" << QVariant("2005-03-01") << 0 << 3;
    // A value the field cannot hold gives a miss, not an exception.
    QTest::newRow("value of wrong type") << "Id" << QVariant("abc") << 0 << 0;
}

void TestDataSet::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(int, options);
    QFETCH(int, id);
    Goods g;
    // Starting on record 2 lets a miss be told apart from a move.
    g.ds.setRecNo(2);
    const bool found = g.ds.Locate(fields, values, TLocateOptions(options));
    QCOMPARE(found, id != 0);
    QCOMPARE(g.Id->AsInteger(), id ? id : 2); // a miss does not move
}

void TestDataSet::bookmarksSurviveSort()
{
    Goods g;
    g.ds.setRecNo(3);
    const TBookmark b = g.ds.GetBookmark();
    g.ds.setSort("Qty desc");
    // The bookmark names a record, not a position, so it survives reordering.
    QCOMPARE(g.Id->AsInteger(), 3); // the sort keeps the current record
    g.ds.First();
    g.ds.GotoBookmark(b);
    QCOMPARE(g.Id->AsInteger(), 3);
    g.ds.setFilter("Id <> 3");
    g.ds.setFiltered(true);
    QVERIFY(!g.ds.BookmarkValid(b));
    // A bookmark for a filtered-out record is invalid and cannot be gone to, but it comes back
    // once the filter is off.
    QVERIFY_THROWS_EXCEPTION(Exception, g.ds.GotoBookmark(b));
    g.ds.setFiltered(false);
    QVERIFY(g.ds.BookmarkValid(b));
    g.ds.Close();
    g.ds.Open();
    QVERIFY(!g.ds.BookmarkValid(b)); // rows of an earlier opening are gone
}

void TestDataSet::bookmarkOfDeletedRecord()
{
    Goods g;
    g.ds.setRecNo(2);
    const TBookmark b = g.ds.GetBookmark();
    g.ds.Delete();
    QVERIFY(!g.ds.BookmarkValid(b));
}

void TestDataSet::disableControlsNests()
{
    Goods g;
    TDataSource src(&g.ds);
    QSignalSpy changed(&src, &TDataSource::dataSetChanged);
    QSignalSpy scrolled(&src, &TDataSource::scrolled);
    g.ds.DisableControls();
    g.ds.DisableControls();
    g.ds.Next();
    g.ds.EnableControls();
    // Two Disable calls need two Enable calls. Scrolling while disabled sends no signals.
    QVERIFY(g.ds.ControlsDisabled());
    QCOMPARE(scrolled.count(), 0);
    QCOMPARE(changed.count(), 0);
    g.ds.EnableControls();
    QVERIFY(!g.ds.ControlsDisabled());
    // The last Enable sends one dataSetChanged covering the changes made while disabled.
    QCOMPARE(changed.count(), 1);
    g.ds.EnableControls(); // one too many does no harm
    QVERIFY(!g.ds.ControlsDisabled());
    g.ds.DisableControls();
    g.ds.EnableControls();
    // An extra Enable does not build credit. A following empty Disable/Enable pair sends nothing.
    QCOMPARE(changed.count(), 1); // nothing happened in between
}

void TestDataSet::updateRecordAsksSources()
{
    Goods g;
    TDataSource src(&g.ds);
    QString pending = "typed";
    // Stands in for a control that pushes its pending text into the field when asked. It clears
    // the text so that later requests write nothing.
    connect(&src, &TDataSource::updateData, &src, [&] {
        if (!pending.isEmpty())
            g.Code->setAsString(pending);
        pending.clear();
    });
    g.ds.Edit();
    g.ds.Post(); // Post asks the controls first
    QCOMPARE(g.Code->AsString(), QStringLiteral("typed"));
    // After Post the set is back in Browse, where UpdateRecord raises.
    QVERIFY_THROWS_EXCEPTION(Exception, g.ds.UpdateRecord());
}

void TestDataSet::calcFields()
{
    TDataSet ds;
    auto *qty = new TFloatField(&ds, "Qty");
    auto *price = new TFloatField(&ds, "Price");
    auto *amount = new TFloatField(&ds, "Amount", TFieldKind::Calculated);
    int calls = 0;
    ds.OnCalcFields = [&](TDataSet *d) {
        ++calls;
        // The handler runs in the CalcFields state, the only state in which a calculated field may
        // be written.
        QCOMPARE(d->State(), TDataSetState::CalcFields);
        amount->setAsFloat(qty->AsFloat() * price->AsFloat());
    };
    ds.CreateDataSet();
    ds.Append();
    qty->setAsFloat(2);
    price->setAsFloat(3.5);
    // The amount is recalculated after edits while appending: 2 × 3.5 = 7.
    QCOMPARE(amount->AsFloat(), 7.0); // follows the edit
    ds.Post();
    ds.Append();
    qty->setAsFloat(1);
    price->setAsFloat(1);
    ds.Post();
    ds.First();
    QCOMPARE(amount->AsFloat(), 7.0);
    const int before = calls;
    QCOMPARE(amount->AsFloat(), 7.0);
    QCOMPARE(calls, before); // the same record is not calculated twice
    // Writing a calculated field outside OnCalcFields raises.
    QVERIFY_THROWS_EXCEPTION(Exception, amount->setAsFloat(1));
    ds.setFilter("Amount > 5");
    ds.setFiltered(true);
    // Filters can use calculated fields. Only the first record's 7 exceeds 5, while the second
    // gives 1 × 1 = 1.
    QCOMPARE(ds.RecordCount(), 1);
    ds.setFiltered(false);
    ds.setSort("Amount");
    ds.First();
    // Sorting by Amount ascending puts the record with amount 1, and Qty 1, first.
    QCOMPARE(qty->AsFloat(), 1.0);

    // A calculation that fails once is tried again at the next read, not cached as empty.
    ds.setSort(QString());
    ds.Last();
    bool fail = true;
    ds.OnCalcFields = [&](TDataSet *) {
        if (fail)
            throw Exception(QStringLiteral("价格表暂时不能读取"));
        amount->setAsFloat(qty->AsFloat() * price->AsFloat());
    };
    // Moving to the last record and back makes the first record be calculated again with the new
    // handler.
    ds.First();
    QVERIFY_THROWS_EXCEPTION(Exception, amount->AsFloat());
    fail = false;
    QCOMPARE(amount->AsFloat(), 7.0);
}

void TestDataSet::lookupFollowsLookupSet()
{
    TDataSet clients;
    auto *cid = new TIntegerField(&clients, "Id");
    auto *cname = new TWideStringField(&clients, "Name");
    clients.CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
        clients.Append();
        cid->setAsInteger(i);
        cname->setAsString(QStringLiteral("客户%1").arg(i));
        clients.Post();
    }
    TDataSet sales;
    auto *clientId = new TIntegerField(&sales, "ClientId");
    auto *clientName = new TWideStringField(&sales, "ClientName", TFieldKind::Lookup);
    clientName->setKeyFields("ClientId");
    clientName->setLookupDataSet(&clients);
    clientName->setLookupKeyFields("Id");
    clientName->setLookupResultField("Name");
    sales.CreateDataSet();
    sales.Append();
    clientId->setAsInteger(2);
    // The lookup resolves while the key is being typed, before Post.
    QCOMPARE(clientName->AsString(), QStringLiteral("客户2"));
    sales.Post();
    sales.Append();
    clientId->setAsInteger(9);
    sales.Post();
    QVERIFY(clientName->IsNull()); // no such client
    sales.Append();
    sales.Post();
    // A missing key and a key with no matching client both give null.
    QVERIFY(clientName->IsNull()); // no key

    clients.Locate("Id", 2);
    clients.Edit();
    cname->setAsString("改名");
    clients.Post();
    sales.First();
    // A renamed client shows up when sales reads the record again.
    QCOMPARE(clientName->AsString(), QStringLiteral("改名"));
    clients.Append();
    cid->setAsInteger(9);
    cname->setAsString("新客户");
    clients.Post();
    sales.Next();
    QCOMPARE(clientName->AsString(), QStringLiteral("新客户"));
    clients.Locate("Id", 2);
    clients.Delete();
    sales.First();
    QVERIFY(clientName->IsNull());
    // Lookup fields cannot be written.
    QVERIFY_THROWS_EXCEPTION(Exception, clientName->setAsString("x"));
    clients.Close();
    // With the lookup set closed, the field reads null instead of raising.
    QVERIFY(clientName->IsNull());
}

void TestDataSet::lookupMultiField()
{
    TDataSet prices;
    ListReader r({"Client", "Ware", "Price"},
                 {TFieldType::Integer, TFieldType::String, TFieldType::Float},
                 {{1, "A", 1.5}, {1, "B", 2.5}, {2, "A", 3.5}});
    prices.LoadFrom(r);
    QCOMPARE(prices.Lookup("Client;Ware", QVariantList {2, "A"}, "Price").toDouble(), 3.5);
    // Several result fields come back as a list in the order named.
    QCOMPARE(prices.Lookup("Ware", "B", "Client;Price"), QVariant(QVariantList {1, 2.5}));
    QVERIFY(prices.Lookup("Client;Ware", QVariantList {3, "A"}, "Price").isNull());
    // Lookup searches without moving the cursor of the lookup set.
    QCOMPARE(prices.RecNo(), 1); // Lookup does not move
}

void TestDataSet::createDataSetAndEmpty()
{
    Goods g;
    // EmptyDataSet keeps the fields and leaves the set open, so Append works at once.
    g.ds.EmptyDataSet();
    QVERIFY(g.ds.IsEmpty());
    QCOMPARE(g.ds.RecordCount(), 0);
    g.ds.Append();
    g.Id->setAsInteger(1);
    g.ds.Post();
    QCOMPARE(g.ds.RecordCount(), 1);
    // CreateDataSet on a set that holds rows starts it over empty.
    g.ds.CreateDataSet();
    QCOMPARE(g.ds.RecordCount(), 0);
}

// Supplies main for this suite. The Q_OBJECT class in this .cpp needs the moc output included just
// below.
QTEST_MAIN(TestDataSet)
#include "test_dataset.moc"
