/*
 * Tests the header objects of every document kind against a real database. A few free helpers
 * drive each kind through one shared path: `makeHeader` picks the class for a table name, `sample`
 * makes a value for each written column, `saveMaster` hides whether a kind returns its new Id or
 * writes it into IdFld, and `compareStored` reads the record back against `sample`. The slots then
 * check the insert, update and delete round trip, null references, navigation by Id, refused
 * deletes, approval, calculated fields and the date bounds of the three finders.
 */
#include "DocumentsFixture.h"

#include "data/Conversions.h"

namespace {

// Any table not named here, including "outlay", gets the expense header, so a misspelt table shows
// up as a failed TableName check in roundTrip rather than as a null pointer.
std::unique_ptr<TBillMaster> makeHeader(const QString &table)
{
    if (table == "sale")
        return std::make_unique<TSaleMaster>();
    if (table == "orderfrm")
        return std::make_unique<TOrderMaster>();
    if (table == "quotationfrm")
        return std::make_unique<TQuotationMaster>();
    if (table == "planfrm")
        return std::make_unique<TPlanMaster>();
    if (table == "receipt")
        return std::make_unique<TReceiptMaster>();
    if (table == "shouldin")
        return std::make_unique<TShldinSet>();
    return std::make_unique<TOutlaySet>();
}

// SaveMaster as each header has it: the goods documents return the Id and leave IdFld to
// the document, the money documents and plans write it into IdFld.
int saveMaster(TBillMaster *header, bool &wroteIdField)
{
    // IdFld is read before the save so that any change the save makes to it can be seen
    // afterwards.
    const int before = header->IdFld->AsInteger();
    int id = 0;
    // The dispatch goes by dynamic type because the goods documents return the new Id while plans,
    // receipts, other receivables and expenses return nothing.
    if (auto *h = dynamic_cast<TSaleMaster *>(header))
        id = h->SaveMaster();
    else if (auto *h = dynamic_cast<TOrderMaster *>(header))
        id = h->SaveMaster();
    else if (auto *h = dynamic_cast<TQuotationMaster *>(header))
        id = h->SaveMaster();
    else if (auto *h = dynamic_cast<TPlanMaster *>(header))
        h->SaveMaster();
    else if (auto *h = dynamic_cast<TReceiptMaster *>(header))
        h->SaveMaster();
    else if (auto *h = dynamic_cast<TShldinSet *>(header))
        h->SaveMaster();
    else if (auto *h = dynamic_cast<TOutlaySet *>(header))
        h->SaveMaster();
    // Only a change counts as a write, so an update that leaves the Id as it was reports false for
    // every kind.
    wroteIdField = header->IdFld->AsInteger() != before;
    // The goods documents return a nonzero Id, and the others leave it in IdFld. An update returns
    // the same Id as the insert in both cases.
    return id ? id : header->IdFld->AsInteger();
}

// Id and Code are assigned by the save itself, so the test never sets them and compareStored skips
// them. Only Data fields count, which leaves out calculated and lookup fields.
bool isWritten(const TField *f)
{
    // Approval is written by its own statement, never by the header write.
    static const QStringList notWritten = {"Id", "Code", "Checkman", "CheckTime"};
    return f->FieldKind() == TFieldKind::Data && !notWritten.contains(f->FieldName());
}

// These two columns get a midnight time in `sample`, so their round trip compares whole days.
bool isBusinessDate(const TField *f)
{
    return f->FieldName() == "BizDate" || f->FieldName() == "TimeLimit";
}

// A value for every written column; round 2 differs from round 1 in each.
QVariant sample(const TField *f, int round)
{
    // Each type has two distinct values for rounds 1 and 2, so every written column must change in
    // an update for compareStored to pass.
    switch (f->DataType()) {
    case TFieldType::Integer:
        // References name the master rows 1 and 2; Sign and rates take -1 and 1.
        if (f->FieldName().endsWith("Id"))
            return round;
        // For example, Sign is -1 in round 1 and 1 in round 2.
        return round == 1 ? -1 : 1;
    case TFieldType::Float:
    case TFieldType::Currency:
        // Both values have exact binary forms, though compareStored still uses a fuzzy compare.
        return round == 1 ? 12.5 : 7.25;
    case TFieldType::DateTime:
        if (isBusinessDate(f))
            return QDateTime(QDate(2024, 3, round * 5), QTime(0, 0));
        // The time parts differ between rounds, so an update that drops the time of day would
        // fail. Round 1 gives 5 March at 10:10:11, and round 2 gives 6 March at 11:10:11.
        return QDateTime(QDate(2024, 3, 4 + round), QTime(9 + round, 10, 11));
    default:
        // Texts carry the round and the first six letters of the column name, so two text columns
        // never hold the same value.
        return QStringLiteral("值%1%2").arg(round).arg(f->FieldName().left(6));
    }
}

void compareStored(TBillMaster *header, int round)
{
    // This walks the fields of the record that OpenById just loaded, so each check reads what the
    // database stored and not what was typed.
    for (TField *f : header->DataSet()->Fields()) {
        if (!isWritten(f))
            continue;
        const QVariant want = sample(f, round);
        // The failure message names the table and column, because the rows share one loop.
        const QByteArray where = (header->TableName() + "." + f->FieldName()).toUtf8();
        switch (f->DataType()) {
        case TFieldType::Integer:
            QVERIFY2(f->AsInteger() == want.toInt(), where);
            break;
        case TFieldType::Float:
        case TFieldType::Currency:
            QVERIFY2(qFuzzyCompare(f->AsFloat(), want.toDouble()), where);
            break;
        case TFieldType::DateTime:
            QVERIFY2(f->AsDateTime() == want.toDateTime(),
                     where + " " + f->AsDateTime().toString().toUtf8());
            break;
        default:
            QVERIFY2(f->AsString() == want.toString(), where + " " + f->AsString().toUtf8());
        }
    }
}

} // namespace

class TestHeaders : public QObject
{
    Q_OBJECT

private:
    DocumentsFixture f;

    // This walks the whole set from First to Eof and leaves the cursor at the end.
    QStringList ids(TDataSet *ds)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName("Id")->AsString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        DOCUMENTS_SETUP(f);
        // Round 2 gives TypeId the value 2, so this row is the one the order's type reference
        // names in that round.
        f.exec("insert into orderfrmtype(Id, Name) values (2, '加急')");
    }
    void cleanup() { f.tearDown(); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("returnsId");
        QTest::newRow("delivery note") << "sale" << "CG" << true;
        QTest::newRow("order") << "orderfrm" << "CD" << true;
        QTest::newRow("quotation") << "quotationfrm" << "CD" << true;
        QTest::newRow("plan") << "planfrm" << "PL" << false;
        QTest::newRow("receipt") << "receipt" << "FK" << false;
        QTest::newRow("other receivable") << "shouldin" << "YF" << false;
        QTest::newRow("expense") << "outlay" << "FY" << false;
    }
    // Every written column goes in with the insert, changes with the update and the row goes
    // with the delete.
    void roundTrip()
    {
        QFETCH(QString, table);
        QFETCH(QString, prefix);
        QFETCH(bool, returnsId);
        // The row that is already there makes the new Id max+1 = 5. The code still expects the
        // number 0001, because 'X1' lacks the document prefix.
        f.exec(QStringLiteral("insert into %1(Id, Code) values (4, 'X1')").arg(table));

        auto header = makeHeader(table);
        QCOMPARE(header->TableName(), table);
        // OpenById(-1) finds no row but must still leave an active, empty set that Append can use.
        QVERIFY(!header->OpenById(-1));
        QVERIFY(header->DataSet()->Active());
        header->DataSet()->Append();
        for (TField *field : header->DataSet()->Fields())
            if (isWritten(field))
                field->setAsVariant(sample(field, 1));
        bool wroteIdField = false;
        const int id = saveMaster(header.get(), wroteIdField);
        // The same Id comes back for every kind, whether it was returned or written into IdFld.
        QCOMPARE(id, 5);
        QCOMPARE(wroteIdField, !returnsId);
        const QString code = header->CodeFld->AsString();
        QVERIFY2(code.startsWith(prefix) && code.endsWith("0001"), qPrintable(code));
        // The save writes to the database only, so Post ends the local insert before the record is
        // reopened.
        header->DataSet()->Post();

        QVERIFY(header->OpenById(id));
        QCOMPARE(header->CodeFld->AsString(), code);
        compareStored(header.get(), 1);

        header->DataSet()->Edit();
        for (TField *field : header->DataSet()->Fields())
            if (isWritten(field))
                field->setAsVariant(sample(field, 2));
        // Saving an edited record must update the row in place: the Id is returned unchanged and
        // IdFld is not touched.
        QCOMPARE(saveMaster(header.get(), wroteIdField), id);
        QVERIFY(!wroteIdField);
        header->DataSet()->Post();
        QVERIFY(header->OpenById(id));
        QCOMPARE(header->CodeFld->AsString(), code);
        compareStored(header.get(), 2);
        // Two rows remain, the seeded Id 4 and the saved Id 5, so the update added no row.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 2);

        // The delete removes both the local record and its row, and only the seeded row is left.
        header->Delete();
        QVERIFY(header->DataSet()->IsEmpty());
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt(), 1);
    }

    // A document that names no customer, department, salesman or type refers to no row; the
    // database would refuse a reference to a row 0.
    void emptyReferencesAreSaved()
    {
        // BizDate, ItemId, Fund and HandmanId are set, and every reference the test leaves unset
        // must be stored as NULL.
        TOutlaySet outlay;
        outlay.OpenById(-1);
        outlay.DataSet()->Append();
        outlay.BizDateFld->setAsDateTime(QDateTime(QDate(2024, 1, 2), QTime()));
        outlay.ItemIdFld->setAsInteger(1);
        outlay.FundFld->setAsFloat(30);
        outlay.HandmanIdFld->setAsInteger(1);
        outlay.SaveMaster();
        QCOMPARE(f.scalar("select count(*) from outlay where ClientId is null and HouseId is null "
                          "and SalemanId is null and BankId is null")
                         .toInt(),
                 1);

        TOrderMaster order;
        order.OpenById(-1);
        order.DataSet()->Append();
        // A zero type Id is the empty choice, and it is stored as NULL, as the next checks show.
        order.TypeIdFld->setAsInteger(0);
        order.BizDateFld->setAsDateTime(QDateTime(QDate(2024, 1, 2), QTime()));
        QCOMPARE(order.SaveMaster(), 1);
        QVERIFY(f.scalar("select TypeId from orderfrm where Id=1").isNull());
        // Integer columns that are not references are bound as 0, texts as empty texts.
        QCOMPARE(f.scalar("select count(*) from orderfrm where OldCode=''").toInt(), 1);
    }

    // Prior and next stop at the ends on the current document; a closed set starts from the
    // last one.
    void navigation()
    {
        TSaleMaster sale;
        // With no rows in the table, the last, prior and next Ids are all 0.
        QCOMPARE(sale.LastId(), 0);
        QCOMPARE(sale.PriorId(), 0);
        for (int id : {3, 5, 9})
            f.exec(QStringLiteral("insert into sale(Id, Code) values (%1, 'C%1')").arg(id));
        QCOMPARE(sale.LastId(), 9);
        // No document is open yet, so both prior and next start from the last Id, 9.
        QCOMPARE(sale.PriorId(), 9);
        QCOMPARE(sale.NextId(), 9);

        struct Step
        {
            int at, prior, next;
        };
        // Each step holds an open Id with its expected prior and next. At 3 the prior stays 3, and
        // at 9 the next stays 9, because the Ids stop at the ends rather than wrapping. The gap at
        // 4 and 6 to 8 is skipped.
        for (const Step &s : {Step{3, 3, 5}, Step{5, 3, 9}, Step{9, 5, 9}}) {
            QVERIFY(sale.OpenById(s.at));
            QCOMPARE(sale.PriorId(), s.prior);
            QCOMPARE(sale.NextId(), s.next);
        }
        // Opening an Id with no row fails and leaves no current document, so PriorId starts from
        // the last Id again.
        QVERIFY(!sale.OpenById(4));
        QCOMPARE(sale.PriorId(), 9);
    }

    // A delete the database refuses passes on and keeps the local record, so that the
    // document can roll back and say why.
    void refusedDeletePassesOn()
    {
        f.exec("insert into sale(Id, Code) values (1, 'CG24010001')");
        f.exec("insert into receipt(Id, Code) values (1, 'FK24010001')");
        // This settlement line refers to sale 1, so the database refuses to delete that delivery
        // note.
        f.exec("insert into receiptdl(MastId, SaleId, SaleCode, dlPayFund) "
               "values (1, 1, 'CG24010001', 10)");
        TSaleMaster sale;
        QVERIFY(sale.OpenById(1));
        // The exception must pass through Delete rather than be caught inside it, and the local
        // record count shows the record was not dropped first.
        QVERIFY_THROWS_EXCEPTION(EIntegrityError, sale.Delete());
        QCOMPARE(sale.DataSet()->RecordCount(), 1);
        QCOMPARE(f.scalar("select count(*) from sale").toInt(), 1);
    }

    void approval()
    {
        f.exec("insert into quotationfrm(Id, Code) values (2, 'CD24010001')");
        TQuotationMaster quotation;
        QVERIFY(quotation.OpenById(2));
        const QDateTime at(QDate(2024, 2, 3), QTime(8, 9, 10));
        // Approval writes only Checkman and CheckTime. Reopening the record shows what was stored,
        // not what is in memory.
        quotation.Approve("sa", at);
        QVERIFY(quotation.OpenById(2));
        QCOMPARE(quotation.CheckmanFld->AsString(), "sa");
        QCOMPARE(quotation.CheckTimeFld->AsDateTime(), at);
        // Withdrawing approval must store NULL in both columns, not an empty text or a zero time.
        quotation.WithdrawApproval();
        QVERIFY(quotation.OpenById(2));
        QVERIFY(quotation.CheckmanFld->IsNull());
        QVERIFY(quotation.CheckTimeFld->IsNull());
    }

    // What the money documents compute and never store.
    void calculatedFields()
    {
        TReceiptMaster receipt;
        receipt.OpenById(-1);
        receipt.DataSet()->Append();
        receipt.PayFundFld->setAsFloat(500.5);
        receipt.PrefundFld->setAsFloat(100);
        receipt.DisFundFld->setAsFloat(30);
        receipt.DataSet()->Post();
        // The total is 500.5 + 100 = 600.5. The discount of 30 is not part of it, and the set must
        // be posted before the calculated field shows the sum.
        QCOMPARE(receipt.TotalFundCalcFld->AsFloat(), 600.5);

        TOutlaySet outlay;
        outlay.OpenById(-1);
        outlay.DataSet()->Append();
        outlay.FundFld->setAsFloat(1234.5);
        // The amount in words is worked out by the same AmountInWords the program uses elsewhere,
        // so the test checks the wiring and not the wording.
        QCOMPARE(outlay.FundCnCalcFld->AsString(), AmountInWords(1234.5));
        QCOMPARE(outlay.FundCnCalcFld->DisplayLabel(), "金额(大写)");
        QVERIFY(!outlay.FundCnCalcFld->Visible());
    }

    void finderBounds_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("found");
        // The four rows have the BizDates 1 January, 15 January, 31 January and 1 February. An
        // invalid date turns its bound off.
        QTest::newRow("no bounds") << QDate() << QDate() << QStringList{"1", "2", "3", "4"};
        QTest::newRow("from, inclusive") << QDate(2024, 1, 15) << QDate()
                                         << QStringList{"2", "3", "4"};
        QTest::newRow("to, inclusive") << QDate() << QDate(2024, 1, 31)
                                       << QStringList{"1", "2", "3"};
        // From 2 January to 31 January takes rows 2 and 3 but not row 1 of 1 January.
        QTest::newRow("both") << QDate(2024, 1, 2) << QDate(2024, 1, 31)
                              << QStringList{"2", "3"};
        QTest::newRow("nothing between") << QDate(2024, 1, 16) << QDate(2024, 1, 30)
                                         << QStringList();
    }
    // The three finders search their own table between the bounds that are used.
    void finderBounds()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, found);
        // The same four Ids and dates go into each finder's table, so one expected list serves all
        // three finders.
        const QDate dates[] = {{2024, 1, 1}, {2024, 1, 15}, {2024, 1, 31}, {2024, 2, 1}};
        for (const char *table : {"receipt", "shouldin", "outlay"})
            for (int i = 0; i < 4; ++i)
                f.exec(QStringLiteral("insert into %1(Id, Code, BizDate) values (:Id, :Code, :BizDate)")
                               .arg(table),
                       {{"Id", i + 1}, {"Code", QString::number(i)}, {"BizDate", dates[i]}});
        // The upper bound takes the whole day, whatever time the picker holds.
        const TDateBound lower{QDateTime(from, QTime(0, 0)), from.isValid()};
        // The second member of each bound says whether the bound is used, and it follows whether
        // the date is valid. The upper bound's time of 18:30 must not cut off rows later on the
        // same day.
        const TDateBound upper{QDateTime(to, QTime(18, 30)), to.isValid()};
        TReceiptFinder receipts;
        TShldinFinder others;
        TOutlayFinder expenses;
        // Each finder must read its own table. If one finder searched another's table, it would
        // still give the same Ids, because every table holds the same rows.
        for (IBillFinder *finder : std::initializer_list<IBillFinder *>{&receipts, &others, &expenses}) {
            finder->Find(lower, upper);
            QCOMPARE(ids(finder->FoundSet()), found);
        }
    }
};

// QTEST_MAIN builds a QApplication main that runs every private slot, with init and cleanup around
// each one.
QTEST_MAIN(TestHeaders)
#include "test_headers.moc"
