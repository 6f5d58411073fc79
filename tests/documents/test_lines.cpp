/*
 * Tests the line sets of the documents: how a line's quantity, price, discount and amount are
 * derived from one another when it is posted, how lines are added or changed from goods or orders,
 * and how SaveLines writes them. For lines keyed by the program, the ids come from one read of the
 * maximum, edits update in place, and deletions are kept in DeletedIds until a save succeeds. Plan
 * lines are replaced as a whole instead. The helpers `apply` and `value` turn the text rows of the
 * data tables into field edits and two-decimal readings, and `lineIds` reads back the stored line
 * ids of one document.
 */
#include "DocumentsFixture.h"

namespace {

std::unique_ptr<TWareDetail> makeLines(const QString &kind)
{
    // Any kind not named here gets quotation lines.
    if (kind == "sale")
        return std::make_unique<TSaleDetail>();
    if (kind == "order")
        return std::make_unique<TOrderDetail>();
    return std::make_unique<TQuotationDetail>();
}

// "Qty=2" -> the field set to 2; "Fund=" -> the field emptied.
void apply(TDataSet *ds, const QString &assignment)
{
    // The text is split at '=', so an assignment without one would fail at parts[1]. Every row in
    // this file has exactly one '='.
    const QStringList parts = assignment.split('=');
    TField *field = ds->FieldByName(parts[0]);
    // Clear makes the field NULL, which is how a row empties the amount to have it computed again.
    if (parts[1].isEmpty())
        field->Clear();
    else
        field->setAsFloat(parts[1].toDouble());
}

QString value(TDataSet *ds, const char *name)
{
    TField *field = ds->FindField(QString::fromLatin1(name));
    // A NULL field, and a field the line set lacks (such as Discount on quotations), both read as
    // an empty text, so the expected value "" covers both.
    return !field || field->IsNull() ? QString() : QString::number(field->AsFloat(), 'f', 2);
}

void insertSale(int id)
{
    // The code is padded to four digits, so id 1 gives "CG24010001", the same number other tests
    // insert by hand.
    gDatabase->Execute("insert into sale(Id, Code) values (:Id, :Code)",
                       {{"Id", id}, {"Code", QStringLiteral("CG2401%1").arg(id, 4, 10, QLatin1Char('0'))}});
}

} // namespace

class TestLines : public QObject
{
    Q_OBJECT

private:
    DocumentsFixture f;

    static QStringList lineIds(const QString &table, int mastId)
    {
        // The rows come in ascending dlId order, so comparisons check the ids as well as how many
        // there are.
        return DocumentsFixture::column(
                QStringLiteral("select dlId from %1 where MastId=%2 order by dlId").arg(table).arg(mastId));
    }

private Q_SLOTS:
    void init() { DOCUMENTS_SETUP(f); }
    void cleanup() { f.tearDown(); }

    void calcLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("priceDecimals");
        // The entered assignments are applied to one new line before its first post, and the
        // changed ones in a single later Edit.
        QTest::addColumn<QStringList>("entered"); // the new line
        QTest::addColumn<QStringList>("changed"); // then edited, in this order
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("fund");
        const QStringList none;
        QTest::newRow("amount from quantity, price and discount")
                << "sale" << 2 << QStringList{"Qty=2", "Price=3.5", "Discount=0.9"} << none << "2.00"
                << "3.50" << "6.30";
        QTest::newRow("price from the amount")
                << "sale" << 2 << QStringList{"Fund=100", "Qty=8", "Discount=1"} << none << "8.00"
                << "12.50" << "100.00";
        QTest::newRow("half a cent rounds up as it reads")
                << "order" << 2 << QStringList{"Qty=2.5", "Price=1.07", "Discount=1"} << none
                << "2.50" << "1.07" << "2.68";
        QTest::newRow("a price of three places")
                << "sale" << 3 << QStringList{"Qty=1", "Price=2.675", "Discount=1"} << none
                << "1.00" << "2.675" << "2.68";
        QTest::newRow("negative halves go away from zero")
                << "sale" << 3 << QStringList{"Qty=-1", "Price=2.675", "Discount=1"} << none
                << "-1.00" << "2.675" << "-2.68";
        QTest::newRow("quantity and price rounded to their places")
                << "sale" << 2 << QStringList{"Qty=1.005", "Price=3.335", "Discount=1"} << none
                << "1.01" << "3.34" << "3.37";
        QTest::newRow("an amount entered is rounded to the cent")
                << "order" << 2 << QStringList{"Qty=3", "Fund=10.005"} << none << "3.00" << "3.34"
                << "10.01";
        QTest::newRow("quotation without discount")
                << "quotation" << 2 << QStringList{"Qty=3", "Price=19.99"} << none << "3.00"
                << "19.99" << "59.97";
        QTest::newRow("an empty discount is no discount")
                << "order" << 2 << QStringList{"Qty=2", "Price=5"} << none << "2.00" << "5.00"
                << "10.00";
        // Without a price or an amount there is nothing to derive, and both stay NULL rather than
        // becoming zero.
        QTest::newRow("no price and no amount")
                << "sale" << 2 << QStringList{"Qty=2"} << none << "2.00" << "" << "";
        QTest::newRow("changed quantity recomputes the amount")
                << "sale" << 2 << QStringList{"Qty=2", "Price=3.5", "Discount=1"}
                << QStringList{"Qty=4"} << "4.00" << "3.50" << "14.00";
        QTest::newRow("changed price recomputes the amount")
                << "order" << 2 << QStringList{"Qty=2", "Price=3.5", "Discount=1"}
                << QStringList{"Price=4"} << "2.00" << "4.00" << "8.00";
        QTest::newRow("changed discount recomputes the amount")
                << "sale" << 2 << QStringList{"Qty=2", "Price=5", "Discount=1"}
                << QStringList{"Discount=0.8"} << "2.00" << "5.00" << "8.00";
        QTest::newRow("changed amount recomputes the price")
                << "sale" << 2 << QStringList{"Qty=2", "Price=3.5", "Discount=1"}
                << QStringList{"Fund=9"} << "2.00" << "4.50" << "9.00";
        QTest::newRow("quotation: changed amount recomputes the price")
                << "quotation" << 2 << QStringList{"Qty=4", "Price=2"} << QStringList{"Fund=10"}
                << "4.00" << "2.50" << "10.00";
        QTest::newRow("emptied amount is computed again")
                << "order" << 2 << QStringList{"Qty=2", "Price=3"}
                << QStringList{"Price=4", "Fund="} << "2.00" << "4.00" << "8.00";
        QTest::newRow("a new line typed amount last")
                << "sale" << 2 << QStringList{"Qty=2", "Price=3", "Fund=7"} << none << "2.00"
                << "3.50" << "7.00";
        QTest::newRow("the field changed last leads: amount")
                << "sale" << 2 << QStringList{"Qty=2", "Price=3", "Discount=1"}
                << QStringList{"Qty=4", "Fund=10"} << "4.00" << "2.50" << "10.00";
        QTest::newRow("the field changed last leads: quantity")
                << "sale" << 2 << QStringList{"Qty=2", "Price=3", "Discount=1"}
                << QStringList{"Fund=10", "Qty=4"} << "4.00" << "3.00" << "12.00";
    }
    void calcLine()
    {
        QFETCH(QString, kind);
        QFETCH(int, priceDecimals);
        QFETCH(QStringList, entered);
        QFETCH(QStringList, changed);
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, fund);
        // gPriceFormat is a global, so each row sets the price places it expects. Rows with 3
        // places would otherwise leak into the next row.
        gPriceFormat = DecimalFormat(priceDecimals);
        auto priceText = [&](TDataSet *ds) {
            TField *p = ds->FieldByName("Price");
            return p->IsNull() ? QString() : QString::number(p->AsFloat(), 'f', priceDecimals);
        };

        // Edited with listening controls, and with quiet ones (as a loop over the lines
        // runs): a single change gives the same line either way.
        const bool quietToo = changed.size() <= 1;
        // Each pass builds fresh lines, so the listening pass leaves nothing behind for the quiet
        // one.
        for (bool quiet : {false, true}) {
            // With several changes, the order the field events arrive in only matters while
            // controls listen, so those rows run in the listening pass alone.
            if (quiet && !quietToo)
                continue;
            auto lines = makeLines(kind);
            // ClearLines is called before Append so that the set is open and empty.
            lines->ClearLines();
            TDataSet *ds = lines->DataSet();
            ds->Append();
            // A ware is set on each line before the entries, since the derivations run on a line
            // that names its goods.
            lines->WareIdFld->setAsInteger(1);
            for (const QString &a : entered)
                apply(ds, a);
            ds->Post();
            if (!changed.isEmpty()) {
                // DisableControls is balanced by EnableControls below. If a QCOMPARE failed
                // between them, the line set would be discarded with the test anyway.
                if (quiet)
                    ds->DisableControls();
                ds->Edit();
                for (const QString &a : changed)
                    apply(ds, a);
                ds->Post();
                if (quiet)
                    ds->EnableControls();
            }
            QCOMPARE(value(ds, "Qty"), qty);
            QCOMPARE(priceText(ds), price);
            QCOMPARE(value(ds, "Fund"), fund);
        }
    }

    void priceFromAmountNeedsQuantityAndDiscount_data()
    {
        QTest::addColumn<QStringList>("entered");
        QTest::addColumn<QString>("message");
        QTest::newRow("no quantity") << QStringList{"Qty=0", "Fund=10", "Discount=1"}
                                     << "数量为零,不能由金额算出单价.";
        QTest::newRow("no discount") << QStringList{"Qty=2", "Fund=10", "Discount=0"}
                                     << "折率为零,不能由金额算出单价.";
    }
    // The line is not posted and the user reads why.
    void priceFromAmountNeedsQuantityAndDiscount()
    {
        QFETCH(QStringList, entered);
        QFETCH(QString, message);
        TSaleDetail lines;
        lines.ClearLines();
        lines.DataSet()->Append();
        lines.WareIdFld->setAsInteger(1);
        for (const QString &a : entered)
            apply(lines.DataSet(), a);
        try {
            // The post must throw before the record is written, so reaching the next line is a
            // failure.
            lines.DataSet()->Post();
            QFAIL("posted");
        } catch (const EDocumentError &e) {
            QCOMPARE(e.message(), message);
        }
        // After the refused post the line is still in Insert state, so the user can correct it and
        // post again.
        QCOMPARE(lines.DataSet()->State(), TDataSetState::Insert);
    }

    // A delivery line records the goods' costs when it is posted and keeps them.
    void saleLineKeepsItsCosts()
    {
        insertSale(1);
        TSaleDetail lines;
        lines.ClearLines();
        lines.AddWare(1, "红", "铁", "A1");
        // The costs of ware 1 as seeded by the fixture are copied onto the line when AddWare posts
        // it.
        QCOMPARE(lines.CostPriceFld->AsFloat(), 5.5);
        QCOMPARE(lines.InnerPriceFld->AsFloat(), 6.5);
        QCOMPARE(lines.ProfitRateFld->AsInteger(), 10);
        lines.SaveLines(1);
        // The cost is changed behind the program's back. OpenGlobalSet reloads the goods set, so
        // only a new post can pick up the new cost.
        f.exec("update Ware set CostPrice=9 where Id=1");
        OpenGlobalSet(gWareSet);
        lines.OpenLines(1);
        // Reopening the saved line reads the cost stored with it, 5.5, not the goods' current 9.
        QCOMPARE(lines.CostPriceFld->AsFloat(), 5.5);
        // Posted again, it takes the costs of now.
        lines.DataSet()->Edit();
        lines.QtyFld->setAsFloat(3);
        lines.DataSet()->Post();
        QCOMPARE(lines.CostPriceFld->AsFloat(), 9.0);
    }

    // A line left without a discount is stored with 1, so that reading it back, editing it, and
    // the reports that multiply by the discount all see the amount the line showed.
    void emptyDiscountIsStoredAsNone()
    {
        gDatabase->Execute("insert into orderfrm(Id, Code) values (1, 'CD24010001')");
        TOrderDetail lines;
        lines.ClearLines();
        TDataSet *ds = lines.DataSet();
        ds->Append();
        lines.WareIdFld->setAsInteger(1);
        apply(ds, "Qty=2");
        apply(ds, "Price=5");
        apply(ds, "Discount=");
        ds->Post();
        lines.SaveLines(1);
        // The line was posted without a discount but is stored as 1, so the reports see 2 × 5 × 1
        // = 10.
        QCOMPARE(DocumentsFixture::column("select Discount from orderfrmdl where MastId=1"),
                 QStringList{"1"});
        lines.OpenLines(1);
        ds->Edit();
        apply(ds, "Qty=3");
        ds->Post();
        // Read back and edited, the line gets 3 × 5 × 1 = 15.00. A stored NULL or 0 discount would
        // have broken this.
        QCOMPARE(value(ds, "Fund"), QStringLiteral("15.00"));
    }

    // Lines keyed by the program: one reading of the maximum, updates in place, deletes by
    // the list, and nothing of another document touched.
    void savedInPlace()
    {
        insertSale(1);
        insertSale(2);
        f.exec("insert into saledl(dlId, MastId, WareId, Qty) values (10, 2, 1, 1)");
        TSaleDetail lines;
        int changes = 0;
        // OnChange must pass the line set itself, and the counter shows how many times it fires.
        lines.OnChange = [&](TDetail *d) {
            QCOMPARE(d, &lines);
            ++changes;
        };
        lines.ClearLines();
        for (int i = 0; i < 3; ++i) {
            lines.AddWare(1, "", "", "");
            lines.DataSet()->Edit();
            lines.QtyFld->setAsFloat(i + 1);
            lines.DataSet()->Post();
        }
        // Each of the three rounds fires twice, once for AddWare's post and once for the edit's
        // post.
        QCOMPARE(changes, 6);
        // A line never saved leaves no id to delete.
        lines.Delete();
        QCOMPARE(changes, 7);
        // A deleted line that was never saved had dlId 0, so nothing is added to DeletedIds.
        QCOMPARE(lines.DeletedIds, QString());
        lines.AddWare(2, "", "", "");
        lines.SaveLines(1);
        QCOMPARE(lineIds("saledl", 1), (QStringList{"11", "12", "13"}));
        QCOMPARE(f.scalar("select UnitId from saledl where dlId=13").toInt(), 1);
        QCOMPARE(f.scalar("select WareId from saledl where dlId=13").toInt(), 2);

        lines.OpenLines(1);
        QCOMPARE(lines.DataSet()->RecordCount(), 3);
        QVERIFY(lines.DataSet()->Locate("dlId", 12));
        lines.DataSet()->Edit();
        lines.QtyFld->setAsFloat(7);
        lines.PriceFld->setAsFloat(8);
        lines.DataSet()->Post();
        for (int id : {11, 13}) {
            QVERIFY(lines.DataSet()->Locate("dlId", id));
            lines.Delete();
        }
        // Deleted ids are joined with ", " in the order they were deleted, and SaveLines uses this
        // text to delete the rows.
        QCOMPARE(lines.DeletedIds, "11, 13");
        lines.AddWare(1, "", "", "");
        lines.SaveLines(1);
        // The deletes go first, so the new line counts on from what is left.
        QCOMPARE(lineIds("saledl", 1), (QStringList{"12", "13"}));
        QCOMPARE(f.scalar("select WareId from saledl where dlId=13").toInt(), 1);
        QCOMPARE(f.scalar("select Qty from saledl where dlId=12").toDouble(), 7.0);
        // The edited line is updated in place, with an amount of 7 × 8 = 56.
        QCOMPARE(f.scalar("select Fund from saledl where dlId=12").toDouble(), 56.0);
        // The line of document 2 is untouched, even though its id is below every id of document 1.
        QCOMPARE(lineIds("saledl", 2), QStringList{"10"});
        lines.OpenLines(1);
        // Reopening the lines starts a fresh list of deletions.
        QCOMPARE(lines.DeletedIds, QString());
    }

    // A save whose transaction rolled back deletes the lines again at the next attempt.
    void deletionsSurviveARolledBackSave()
    {
        insertSale(1);
        TSaleDetail lines;
        lines.ClearLines();
        lines.AddWare(1, "", "", "");
        lines.AddWare(2, "", "", "");
        lines.SaveLines(1);
        lines.OpenLines(1);
        lines.DataSet()->First();
        lines.Delete();
        {
            // The transaction is destroyed without Commit at the closing brace, and the database
            // rolls the delete back.
            TTransaction t;
            lines.SaveLines(1);
            QCOMPARE(lineIds("saledl", 1), QStringList{"2"});
        }
        QCOMPARE(lineIds("saledl", 1), (QStringList{"1", "2"}));
        QCOMPARE(lines.DeletedIds, "1");
        TTransaction t;
        lines.SaveLines(1);
        // Only a committed save is kept, and the delete holds once the transaction is committed.
        t.Commit();
        QCOMPARE(lineIds("saledl", 1), QStringList{"2"});
    }

    // A copy's lines are all new, and no id of the source document is deleted with them.
    void resetLineIdsInsertsEveryLine()
    {
        TOrderDetail order;
        f.exec("insert into orderfrm(Id, Code) values (1, 'CD24010001')");
        f.exec("insert into orderfrm(Id, Code) values (2, 'CD24010002')");
        order.ClearLines();
        for (int ware : {1, 2, 1})
            order.AddWare(ware, "", "", "");
        order.SaveLines(1);
        order.OpenLines(1);
        order.DataSet()->First();
        order.Delete();
        QCOMPARE(order.DeletedIds, "1");
        // The copy resets every line to dlId 0 and empties DeletedIds. The cursor is left on the
        // first record.
        order.ResetLineIds();
        QCOMPARE(order.DeletedIds, QString());
        QCOMPARE(order.DataSet()->RecNo(), 1);
        for (order.DataSet()->First(); !order.DataSet()->Eof(); order.DataSet()->Next())
            QCOMPARE(order.dlIdFld->AsInteger(), 0);
        // Listed ids of another document are never deleted under this one.
        order.DeletedIds = "2";
        order.SaveLines(2);
        // Document 1 keeps all three lines. The id 2 was deleted only where MastId is 2, and no
        // such line existed.
        QCOMPARE(lineIds("orderfrmdl", 1), (QStringList{"1", "2", "3"}));
        // The two remaining lines are inserted as new under document 2, numbered after the table's
        // maximum of 3.
        QCOMPARE(lineIds("orderfrmdl", 2), (QStringList{"4", "5"}));
    }

    // Lines keyed by the database are replaced as a whole; plans store no unit.
    void replacedAsAWhole()
    {
        f.exec("insert into planfrm(Id, Code) values (1, 'PL24010001')");
        TPlanDetail plan;
        plan.ClearLines();
        plan.AddWare(1, "红", "", "");
        // The line in memory still gets the first unit, but the next check shows it is not stored.
        QCOMPARE(plan.UnitIdFld->AsInteger(), 1);
        QCOMPARE(plan.dlNoteFld->AsString(), QString());
        plan.AddWare(2, "", "", "");
        plan.SaveLines(1);
        const QStringList first = lineIds("planfrmdl", 1);
        QCOMPARE(first.size(), 2);
        plan.OpenLines(1);
        // UnitId is NULL after reopening, so plan lines never write a unit.
        QVERIFY(plan.UnitIdFld->IsNull());
        plan.DataSet()->First();
        plan.Delete();
        plan.AddWare(1, "", "", "");
        plan.SaveLines(1);
        const QStringList second = lineIds("planfrmdl", 1);
        QCOMPARE(second.size(), 2);
        // The second save deleted the old lines and inserted new ones, and the database gave them
        // ids above the first save's.
        QVERIFY(second.first().toInt() > first.last().toInt());
        QCOMPARE(DocumentsFixture::column("select WareId from planfrmdl where MastId=1 order by dlId"),
                 (QStringList{"2", "1"}));
    }

    // Settlement lines come back in the order they were added.
    void receiptLines()
    {
        insertSale(1);
        insertSale(2);
        f.exec("insert into receipt(Id, Code) values (1, 'FK24010001')");
        TReceiptDetail lines;
        int changes = 0;
        lines.OnChange = [&](TDetail *) { ++changes; };
        lines.ClearLines();
        // The sales are added in the order 2, then 1. The check after reopening expects that
        // order, not the order of the sale ids.
        lines.AddSale(2, "CG24010002", 300);
        lines.AddSale(1, "CG24010001", 200.5);
        QCOMPARE(changes, 2);
        // The discount of a new settlement line stays NULL in memory, yet the line is stored with
        // 0, as the last check shows.
        QVERIFY(lines.dlDisFundFld->IsNull());
        lines.SaveLines(1);
        lines.OpenLines(1);
        QCOMPARE(lines.JoinValues(lines.SaleCodeFld, ","), "CG24010002,CG24010001");
        // SumField adds 300 + 200.5 = 500.5 across all lines of the reopened set.
        QCOMPARE(lines.SumField(lines.dlPayFundFld), 500.5);
        QCOMPARE(f.scalar("select dlDisFund from receiptdl where SaleId=1").toDouble(), 0.0);
    }

    // AddWare: the first unit, the document's price before the post, the focus; missing
    // goods leave no line.
    void addWare()
    {
        TOrderDetail lines;
        lines.ClearLines();
        int fired = 0;
        // AfterAppend runs while the new line is still being inserted, so the handler can fill the
        // document's price before AddWare posts it.
        lines.AfterAppend = [&](TWareDetail *d) {
            ++fired;
            QCOMPARE(d->DataSet()->State(), TDataSetState::Insert);
            lines.DiscountFld->setAsFloat(1);
            lines.PriceFld->setAsFloat(lines.WareIdFld->SalePrice1Fld->AsFloat());
        };
        lines.AddWare(1, "红", "铁", "A1");
        QCOMPARE(fired, 1);
        QCOMPARE(lines.DataSet()->State(), TDataSetState::Browse);
        QCOMPARE(lines.UnitIdFld->AsInteger(), 1);
        // The price 8 comes from the handler, from ware 1's first sale price in the fixture. The
        // amount stays NULL until a quantity is entered.
        QCOMPARE(lines.PriceFld->AsFloat(), 8.0);
        QVERIFY(lines.FundFld->IsNull());
        QCOMPARE(lines.WareSizeFld->AsString(), "铁");
        lines.DataSet()->Edit();
        lines.QtyFld->setAsFloat(3);
        lines.DataSet()->Post();
        // Once a quantity is entered, the post gives 3 × 8 × 1 = 24.
        QCOMPARE(lines.FundFld->AsFloat(), 24.0);

        try {
            lines.AddWare(99, "", "", "");
            QFAIL("added");
        } catch (const EDocumentError &e) {
            QCOMPARE(e.message(), "找不到该货品资料.");
            // The error is marked as expected, and the failed AddWare leaves one line in Browse
            // state with no half-made record.
            QVERIFY(e.expected());
        }
        QCOMPARE(lines.DataSet()->RecordCount(), 1);
        QCOMPARE(lines.DataSet()->State(), TDataSetState::Browse);

        // Goods another workstation added since the goods were read.
        f.exec("insert into Ware(Id, Name, SalePrice1) values (99, '新货', 4)");
        // Ware 99 is not in the goods read earlier. It is found anyway, because AddWare reaches
        // the Ware table for it.
        lines.AddWare(99, "", "", "");
        QCOMPARE(lines.DataSet()->RecordCount(), 2);
        QCOMPARE(lines.PriceFld->AsFloat(), 4.0);
    }

    void changeWare()
    {
        TSaleDetail lines;
        lines.ClearLines();
        // On an empty line set, ChangeWare returns true and adds no line.
        QVERIFY(lines.ChangeWare(2));
        QVERIFY(lines.DataSet()->IsEmpty());
        lines.AddWare(1, "", "", "");
        // An unknown ware throws and leaves the current line on ware 1, in Browse state.
        QVERIFY_THROWS_EXCEPTION(EDocumentError, lines.ChangeWare(98));
        QCOMPARE(lines.DataSet()->State(), TDataSetState::Browse);
        QCOMPARE(lines.WareIdFld->AsInteger(), 1);
        // Changing to an existing ware returns false, and the line takes the new ware with its
        // cost of 1.25.
        QVERIFY(!lines.ChangeWare(2));
        QCOMPARE(lines.WareIdFld->AsInteger(), 2);
        QCOMPARE(lines.CostPriceFld->AsFloat(), 1.25);
    }

    // Lines taken from an order: the unit given, or the first one.
    void addLine()
    {
        TSaleDetail lines;
        lines.ClearLines();
        int fired = 0;
        lines.AfterAppend = [&](TWareDetail *) { ++fired; };
        // The arguments after the three texts are the quantity, price, discount and note, so the
        // amount is 2 × 3.5 × 0.9 = 6.3. With no unit given, the goods' first unit is used.
        lines.AddLine(1, "红", "铁", "A1", 2, 3.5, 0.9, "急");
        QCOMPARE(lines.UnitIdFld->AsInteger(), 1);
        QCOMPARE(lines.FundFld->AsFloat(), 6.3);
        QCOMPARE(lines.dlNoteFld->AsString(), "急");
        // The trailing 2 is the unit, and it is used as given.
        lines.AddLine(2, "", "", "", 1, 2, 1, "", 2);
        QCOMPARE(lines.UnitIdFld->AsInteger(), 2);
        // AddLine never fires AfterAppend, because the order supplies the price itself.
        QCOMPARE(fired, 0);
        // Unknown goods throw without adding a line, so the count stays at 2.
        QVERIFY_THROWS_EXCEPTION(EDocumentError, lines.AddLine(77, "", "", "", 1, 1, 1, ""));
        QCOMPARE(lines.DataSet()->RecordCount(), 2);
    }

    // The latest quotation of the customer decides; on one day the later line.
    void lastQuotedPrice()
    {
        // The first argument is the customer and the second the goods. The check at the end only
        // makes sense this way round.
        QVERIFY(LastQuotedPrice(1, 1).isNull());
        auto quote = [](int id, int client, const QDate &day) {
            gDatabase->Execute("insert into quotationfrm(Id, Code, ClientId, BizDate) "
                               "values (:Id, :Code, :ClientId, :BizDate)",
                               {{"Id", id}, {"Code", QString::number(id)}, {"ClientId", client}, {"BizDate", day}});
        };
        auto line = [](int dlId, int mastId, double price) {
            gDatabase->Execute("insert into quotationfrmdl(dlId, MastId, WareId, Price) "
                               "values (:dlId, :MastId, 1, :Price)",
                               {{"dlId", dlId}, {"MastId", mastId}, {"Price", price}});
        };
        // Quotations 1 and 2 of customer 1 share the latest day. Quotation 3 of customer 1 is
        // older, and quotation 4, the newest of all, belongs to customer 2.
        quote(1, 1, QDate(2024, 1, 5));
        quote(2, 1, QDate(2024, 1, 5));
        quote(3, 1, QDate(2024, 1, 1));
        quote(4, 2, QDate(2024, 2, 1));
        line(5, 2, 7.5);
        line(6, 1, 7.75);
        line(9, 3, 6);
        line(10, 4, 1);
        QCOMPARE(LastQuotedPrice(1, 1).toDouble(), 7.75);
        // Customer 1 has no quotation line for goods 2, so the result is NULL rather than 0.
        QVERIFY(LastQuotedPrice(1, 2).isNull());
    }
};

// QTEST_MAIN gives this test its own executable, and the .moc include supplies the Q_OBJECT code
// for a class declared in a .cpp file.
QTEST_MAIN(TestLines)
#include "test_lines.moc"
