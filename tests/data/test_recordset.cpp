/*
 * Tests the record-set layer against a scratch table t that init creates for each test: three
 * rows, one of them all nulls, and an Extra column no set declares. TItemSet declares fields over
 * t. It writes to the database and then mirrors the change into its open data set, as record sets
 * do. TMoneySet builds rows in memory and reports progress. The tests cover opening with typed
 * fields and nulls, errors raised as one EStatementError, the shared gQuerySet, mirrored rows seen
 * by a grid model, deletes and integrity messages, required-field checks and the sum and join
 * helpers.
 */
#include "TestSupport.h"
#include "data/RecordSet.h"
#include "platform/dataset/DBCtrls.h"
#include "platform/dataset/DataSetModel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {

// A set over the scratch table t, as every record-set class declares its columns.
class TItemSet : public TRecordSet
{
public:
    // Declares five of t's six columns; Extra is left out, so the open set has five fields.
    TItemSet()
    {
        IdFld = AddField<TIntegerField>("Id", {.visible = false, .label = "编号"});
        NameFld = AddField<TWideStringField>("Name", {.size = 20, .label = "名称"});
        QtyFld = AddField<TFloatField>("Qty", {.label = "数量"});
        BizDateFld = AddField<TDateTimeField>("BizDate", {.label = "日期"});
        FlagFld = AddField<TBooleanField>("Flag", {.label = "标记"});
    }
    // Returns the number of rows read, as OpenSql does.
    int Open() { return OpenSql("select * from t order by Id"); }
    // The write-then-mirror pattern of every record set.
    void Add(int id, const QString &name)
    {
        // The row goes to the database first, and the same values are then mirrored into the open
        // set so that it and its grid show the row without reopening. Qty and BizDate stay null.
        gDatabase->Execute("insert into t(Id, Name, Flag) values (:Id, :Name, :Flag)",
                           {{"Id", id}, {"Name", name}, {"Flag", false}});
        MirrorAppend({{IdFld, id}, {NameFld, name}, {FlagFld, false}});
    }
    bool Rename(int id, const QString &name)
    {
        gDatabase->Execute("update t set Name=:Name where Id=:Id", {{"Name", name}, {"Id", id}});
        // Returns false when the open set holds no row with that Id; the database update has run
        // either way.
        return MirrorUpdate(IdFld, id, {{NameFld, name}});
    }
    // Deletes the current row from table t by its Id; a refused delete shows the integrity message
    // and keeps the row.
    void Delete() override { DeleteById("t", IdFld); }
    TIntegerField *IdFld;
    TWideStringField *NameFld;
    TFloatField *QtyFld;
    TDateTimeField *BizDateFld;
    TBooleanField *FlagFld;
};

class TMoneySet : public TQxClientDataSet
{
public:
    TMoneySet() { AmountFld = AddField<TCurrencyField>("Amount", {.label = "金额"}); }
    void Calc(int steps)
    {
        // The set is closed and recreated before each run, so a second Calc replaces the rows;
        // Calc(1) after Calc(3) leaves one row.
        DataSet()->Close();
        CreateDataSet();
        for (int i = 1; i <= steps; ++i) {
            DataSet()->Append();
            // Amounts are 1000.25, 2000.5, and so on.
            AmountFld->setAsFloat(i * 1000.25);
            DataSet()->Post();
            // Reports the step count and the 1-based position to the progress handler after each
            // posted row.
            progress(steps, i);
        }
        setLostTime(5);
    }
    TCurrencyField *AmountFld;
};

} // namespace

class TestRecordSet : public QObject
{
    Q_OBJECT

private:
    // A new database for each test, so that tests start from the same three rows.
    std::unique_ptr<TestDatabase> db;

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        gDatabase->Execute("create table t (Id integer primary key, Name varchar(20), "
                           "Qty double precision, BizDate date, Flag boolean, Extra integer)");
        // Row 1 fills every declared column, row 2 has only its Id, and row 3 has Flag false.
        gDatabase->Execute("insert into t(Id, Name, Qty, BizDate, Flag) values "
                           "(1, '钢板', 2.5, '2005-02-21', :F1), (2, NULL, NULL, NULL, :F2), "
                           "(3, 'pipe', 10, '2006-01-02', :F3)",
                           {{"F1", true}, {"F2", QVariant()}, {"F3", false}});
    }
    void cleanup()
    {
        // The global query set is closed before the database is released, so no open result
        // outlives it.
        gQuerySet->DataSet()->Close();
        db.reset();
    }

    void openReadsTypesAndNulls()
    {
        TItemSet set;
        // The parameter binds :MinId, and all three rows match.
        QCOMPARE(set.OpenSql("select * from t where Id>=:MinId order by Id", {{"MinId", 1}}), 3);
        QCOMPARE(set.SqlText(), QStringLiteral("select * from t where Id>=:MinId order by Id"));
        QCOMPARE(set.DataSet()->FieldCount(), 5); // Extra is not declared
        QCOMPARE(set.NameFld->AsString(), QStringLiteral("钢板"));
        QCOMPARE(set.BizDateFld->AsDateTime(), QDateTime(QDate(2005, 2, 21), QTime(0, 0)));
        QCOMPARE(set.FlagFld->AsVariant(), QVariant(true));
        QCOMPARE(set.QtyFld->AsFloat(), 2.5);
        // Row 2 reads every declared column except Id as null.
        set.DataSet()->Next();
        QVERIFY(set.NameFld->IsNull());
        QVERIFY(set.QtyFld->IsNull());
        QVERIFY(set.BizDateFld->IsNull());
        QVERIFY(set.FlagFld->IsNull());
        set.DataSet()->Next();
        QCOMPARE(set.FlagFld->AsVariant(), QVariant(false));
        QCOMPARE(set.NameFld->DisplayLabel(), QStringLiteral("名称"));
        QCOMPARE(set.NameFld->Size(), 20);
        QVERIFY(!set.IdFld->Visible());
    }

    void openWithoutRows()
    {
        TItemSet set;
        MessageRecorder rec;
        // No rows is not an error: the set is open and empty, and no message is shown.
        QCOMPARE(set.OpenSql("select * from t where Id=:Id", {{"Id", 99}}), 0);
        QVERIFY(set.DataSet()->Active());
        QVERIFY(set.DataSet()->IsEmpty());
        QCOMPARE(rec.count(), 0);
    }

    void openErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("bad statement") << "select * from nosuchtable";
        // The query runs, but declared columns such as Qty are missing from its result.
        QTest::newRow("declared column missing") << "select Id, Name from t";
    }

    void openErrors()
    {
        QFETCH(QString, sql);
        TItemSet set;
        // The set is opened first so the test shows that a failed reopen leaves it closed.
        set.Open();
        MessageRecorder rec;
        // The failure travels to the command's edge as one typed error; nothing is shown on
        // the way, so the user reads one message.
        QString text;
        try {
            set.OpenSql(sql);
            QFAIL("no error");
        } catch (const EStatementError &e) {
            text = e.message();
            QVERIFY(e.expected());
            QCOMPARE(e.statement(), sql);
        }
        QCOMPARE(rec.count(), 0);
        QVERIFY2(text.startsWith("SQL语句错误,原文如下:\r\n" + sql + "\r\n\r\n错误提示:\r\n"),
                 qPrintable(text));
        QVERIFY(!set.DataSet()->Active());
    }

    void querySetTakesColumns()
    {
        // The unnamed count column is reached by position; the name lookup ignores case.
        QCOMPARE(gQuerySet->OpenSql("select max(Id) as MaxId, count(*) from t"), 1);
        TDataSet *ds = gQuerySet->DataSet();
        QCOMPARE(ds->FieldCount(), 2);
        QCOMPARE(ds->FieldByName("maxid")->AsInteger(), 3);
        QCOMPARE(ds->Fields()[1]->AsInteger(), 3);
        // Reopening replaces the columns of the previous statement.
        QCOMPARE(gQuerySet->OpenSql("select Name from t where Id=:Id", {{"Id", 1}}), 1);
        QCOMPARE(ds->FieldCount(), 1);
        QCOMPARE(ds->Fields().first()->AsString(), QStringLiteral("钢板"));
    }

    void gridSeesMirroredRow()
    {
        TItemSet set;
        TItemSet other;
        set.Open();
        other.Open();
        TDataSource src(set.DataSet());
        TDataSetModel model(&src);
        // Fails the test if the model's change signals break the item-model rules.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 3);
        set.Add(4, "新行");
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.data(model.index(3, model.columnOf(set.NameFld))).toString(),
                 QStringLiteral("新行"));
        // Another set over the same table sees the new row only after it reopens.
        QCOMPARE(other.DataSet()->RecordCount(), 3);
        QCOMPARE(other.Open(), 4);
        // Mirrored rows are the set's own: a refresh shows what the database holds.
        set.Refresh();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(set.SqlText(), QStringLiteral("select * from t order by Id"));
    }

    void mirrorUpdateAndDelete()
    {
        TItemSet set;
        set.Open();
        QVERIFY(set.Rename(3, "管子"));
        QCOMPARE(set.IdFld->AsInteger(), 3);
        QCOMPARE(set.NameFld->AsString(), QStringLiteral("管子"));
        QCOMPARE(set.DataSet()->State(), TDataSetState::Browse);
        QVERIFY(!set.Rename(9, "无此行"));
        // A second delete of the same Id finds no row and returns false.
        QVERIFY(set.MirrorDelete(set.IdFld, 1));
        QVERIFY(!set.MirrorDelete(set.IdFld, 1));
        QCOMPARE(set.DataSet()->RecordCount(), 2);
        // A value the field refuses leaves no half-made row behind.
        QVERIFY_THROWS_EXCEPTION(Exception, set.MirrorAppend({{set.IdFld, "x"}}));
        QCOMPARE(set.DataSet()->RecordCount(), 2);
        QCOMPARE(set.DataSet()->State(), TDataSetState::Browse);
    }

    void refusedDeleteKeepsRow()
    {
        gDatabase->Execute("create table tchild (Id integer primary key, TId integer, "
                           "constraint fk_tchild foreign key (TId) references t (Id))");
        gDatabase->Execute("insert into tchild(Id, TId) values (1, 1)");
        TItemSet set;
        set.Open();
        MessageRecorder rec;
        // Row 1 is current and is referenced by tchild, so the database refuses the delete.
        set.Delete(); // row 1 is referenced
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.texts().first().contains("为了数据的完整性,现在不能删除该记录."));
        QCOMPARE(set.DataSet()->RecordCount(), 3);
        QCOMPARE(set.IdFld->AsInteger(), 1);
        set.DataSet()->Next();
        // Row 2 is free, so it is deleted with no further message, both in the set and in the
        // database.
        set.Delete();
        QCOMPARE(rec.count(), 1);
        QCOMPARE(set.DataSet()->RecordCount(), 2);
        QCOMPARE(TItemSet().Open(), 2);
    }

    void refreshKeepsParameters()
    {
        TItemSet set;
        // Refresh reruns the statement with its saved parameters, so after row 3 is deleted, Id>1
        // leaves only row 2.
        set.OpenSql("select * from t where Id>:Id order by Id", {{"Id", 1}});
        gDatabase->Execute("delete from t where Id=3");
        set.Refresh();
        QCOMPARE(set.DataSet()->RecordCount(), 1);
        TItemSet closed;
        closed.Refresh(); // does nothing on a closed set
        QVERIFY(!closed.DataSet()->Active());
    }

    void checkRequired()
    {
        TItemSet set;
        set.Open();
        // Row 2 has a null Name and Qty.
        set.DataSet()->setRecNo(2);
        MessageRecorder rec;
        // CheckRequired returns true only when a listed field is empty; an empty list or a filled
        // Id gives false.
        QVERIFY(!set.CheckRequired({}));
        QVERIFY(!set.CheckRequired({set.IdFld}));
        QWidget window;
        TDataSource src(set.DataSet());
        auto *name = new TDBEdit(&window);
        name->setDataSource(&src);
        name->setDataField("Name");
        auto *qty = new TDBEdit(&window);
        qty->setDataSource(&src);
        qty->setDataField("Qty");
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        qty->setFocus();
        // Only the first empty field, Name, is reported, and focus moves to its control even
        // though Qty's control had it.
        QVERIFY(set.CheckRequired({set.IdFld, set.NameFld, set.QtyFld}));
        QCOMPARE(rec.texts(), QStringList({"\r\n必须填写名称\t"}));
        QVERIFY(name->hasFocus());
    }

    void joinValues()
    {
        TItemSet set;
        // A closed set and an empty set both give an empty string.
        QCOMPARE(set.JoinValues(set.NameFld, ","), QString()); // closed
        set.OpenSql("select * from t where Id=:Id", {{"Id", 0}});
        QCOMPARE(set.JoinValues(set.NameFld, ","), QString()); // empty
        set.OpenSql("select * from t where Id=:Id", {{"Id", 3}});
        QCOMPARE(set.JoinValues(set.NameFld, ","), QStringLiteral("pipe"));
        set.Open();
        QCOMPARE(set.JoinValues(set.IdFld, ", "), QStringLiteral("1, 2, 3"));
        // Joining walks the rows and leaves the cursor at the end.
        QVERIFY(set.DataSet()->Eof());
    }

    void deletes()
    {
        TItemSet set;
        set.OpenSql("select * from t where Id=:Id", {{"Id", 0}});
        set.Delete(); // nothing to delete, no error
        set.DeleteAll();
        set.Open();
        set.DataSet()->setRecNo(2);
        // The base Delete removes only the current row of the open set; the reopen below still
        // finds three rows.
        set.TRecordSet::Delete();
        QCOMPARE(set.DataSet()->RecordCount(), 2);
        QCOMPARE(set.IdFld->AsInteger(), 3);
        set.DeleteAll();
        QVERIFY(set.DataSet()->IsEmpty());
        QCOMPARE(TItemSet().Open(), 3); // local only
    }

    void sumFieldKeepsPosition()
    {
        TItemSet set;
        set.Open();
        set.DataSet()->setRecNo(3);
        TDataSource src(set.DataSet());
        QSignalSpy scrolled(&src, &TDataSource::scrolled);
        // 2.5 plus null plus 10; the null row adds nothing. The cursor returns to row 3 and the
        // data source emits no scroll signal.
        QCOMPARE(set.SumField(set.QtyFld), 12.5);
        QCOMPARE(set.DataSet()->RecNo(), 3);
        QCOMPARE(scrolled.count(), 0); // controls heard nothing while it walked
    }

    void postEditsWritesControls()
    {
        TItemSet set;
        set.Open();
        TDataSource src(set.DataSet());
        TDBEdit edit;
        edit.setDataSource(&src);
        edit.setDataField("Name");
        set.PostEdits(); // browsing: nothing to do
        edit.setText("改名");
        // An edit from the control puts the set into Edit state. PostEdits copies the control's
        // text into the field but does not post, so the state stays Edit.
        Q_EMIT edit.textEdited("改名");
        QCOMPARE(set.DataSet()->State(), TDataSetState::Edit);
        set.PostEdits();
        QCOMPARE(set.NameFld->AsString(), QStringLiteral("改名"));
        QCOMPARE(set.DataSet()->State(), TDataSetState::Edit);
    }

    void currencyAndClientSet()
    {
        TMoneySet money;
        QList<int> positions;
        money.setOnProgress([&](int count, int position) {
            QCOMPARE(count, 3);
            positions << position;
        });
        // True once a handler is set; setCalcProgressEvent({}) clears it before the last run.
        QVERIFY(money.CalcProgressEvent());
        money.Calc(3);
        QCOMPARE(positions, QList<int>({1, 2, 3}));
        QCOMPARE(money.LostTime(), 5);
        money.DataSet()->First();
        money.AmountFld->DataSet()->Edit();
        money.AmountFld->setAsFloat(1234.5);
        // A currency field shows two decimals with thousands separators.
        QCOMPARE(money.AmountFld->DisplayText(), QStringLiteral("1,234.50"));
        QCOMPARE(money.DataSet()->RecordCount(), 3);
        money.setCalcProgressEvent({});
        money.Calc(1);
        QCOMPARE(money.DataSet()->RecordCount(), 1);
    }

    void sharedMessages()
    {
        MessageRecorder rec;
        // The message wraps the database's own text in an explanation of why the record cannot be
        // deleted.
        ShowIntegrityError("FOREIGN KEY constraint failed");
        QVERIFY(rec.texts().first().contains(
                "为了数据的完整性,现在不能删除该记录.\r\n因为至少有一个表已经关联到该记录,"));
        QVERIFY(rec.texts().first().contains(
                "以下是原文描述:\r\n\r\nFOREIGN KEY constraint failed"));
        TItemSet set;
        // A closed set gives false and shows one message; an open set gives true and shows none,
        // so the count stays 2.
        QVERIFY(!CheckDataSetOpen(set.DataSet()));
        QCOMPARE(rec.texts().last(), QStringLiteral("\r\n\r\n系统提示：请先打开数据集再操作.\t"));
        set.Open();
        QVERIFY(CheckDataSetOpen(set.DataSet()));
        QCOMPARE(rec.count(), 2);
    }
};

QTEST_MAIN(TestRecordSet)
#include "test_recordset.moc"
