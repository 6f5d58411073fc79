// What the views compute: signed sums, settled amounts, delivered quantities, progress, and
// the document a row opens.

#include "ReportFixture.h"
#include "data/BillOpener.h"

#include <QWidget>
#include <functional>

class TestViews : public QObject
{
    Q_OBJECT

private:
    ReportFixture fx;

    static double num(TDataSet *ds, const char *field) { return ds->FieldByName(field)->AsFloat(); }
    static bool isNull(TDataSet *ds, const char *field) { return ds->FieldByName(field)->IsNull(); }

private Q_SLOTS:
    void init() { REPORT_SETUP(fx); }
    void cleanup() { fx.tearDown(); }

    // A return note counts negatively; only the matching lines are summed and counted.
    void saleBillSums_data()
    {
        QTest::addColumn<int>("wareId");
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("fund");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("lines");
        QTest::newRow("two lines") << 0 << "S1" << 11.0 << 300.0 << 300.0 << 2;
        QTest::newRow("return") << 0 << "S2" << -2.0 << -50.0 << -50.0 << 1;
        QTest::newRow("matching line only") << 2 << "S1" << 1.0 << 100.0 << 300.0 << 1;
    }
    void saleBillSums()
    {
        QFETCH(int, wareId);
        QFETCH(QString, code);
        TSaleWhere where;
        if (wareId)
            where.WareIdFld->setAsInteger(wareId);
        TSaleBillSums view;
        view.Query(&where);
        TDataSet *ds = view.GetDataSet();
        QVERIFY(ds->Locate("Code", code));
        QTEST(num(ds, "Qty"), "qty");
        QTEST(num(ds, "Fund"), "fund");
        QTEST(num(ds, "TotalFund"), "total");
        QTEST(ds->FieldByName("DetailCount")->AsInteger(), "lines");
    }

    // The inner amount is counted in base units: a box of 12 at an inner price of 80 is 960.
    void saleDetails_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("wareId");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("fund");
        QTest::addColumn<double>("innerFund");
        QTest::newRow("bottles") << "S1" << 1 << 10.0 << 200.0 << 150.0;
        QTest::newRow("a box") << "S1" << 2 << 1.0 << 100.0 << 960.0;
        QTest::newRow("return") << "S2" << 1 << -2.0 << -50.0 << -30.0;
    }
    void saleDetails()
    {
        QFETCH(QString, code);
        QFETCH(int, wareId);
        TSaleWhere where;
        TSaleDetails view;
        view.Query(&where);
        TDataSet *ds = view.GetDataSet();
        QVERIFY(ds->Locate("Code;WareId", QVariantList{code, wareId}));
        QTEST(num(ds, "Qty"), "qty");
        QTEST(num(ds, "Fund"), "fund");
        QTEST(num(ds, "InnerFund"), "innerFund");
    }

    // The quantity of the lines to the customer from the department of the goods on or after
    // the date, in the lines' own units and signed; the filter stays on the result.
    void sumShipped_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<int>("house");
        QTest::addColumn<int>("ware");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<double>("shipped");
        QTest::addColumn<int>("rows");
        QTest::newRow("whole year") << 1 << 1 << 1 << QDate(2024, 1, 1) << 11.0 << 2;
        QTest::newRow("from the day after") << 1 << 1 << 1 << QDate(2024, 1, 11) << 1.0 << 1;
        QTest::newRow("on the day") << 1 << 1 << 1 << QDate(2024, 1, 25) << 1.0 << 1;
        QTest::newRow("return") << 2 << 2 << 1 << QDate(2024, 1, 1) << -2.0 << 1;
        QTest::newRow("other department") << 1 << 2 << 1 << QDate(2024, 1, 1) << 0.0 << 0;
    }
    void sumShipped()
    {
        QFETCH(int, client);
        QFETCH(int, house);
        QFETCH(int, ware);
        QFETCH(QDate, from);
        TSaleWhere where;
        TSaleDetails view;
        view.Query(&where);
        QTEST(view.SumShipped(client, house, ware, from), "shipped");
        QVERIFY(view.GetDataSet()->Filtered());
        QTEST(view.GetDataSet()->RecordCount(), "rows");
    }

    // Receipts of every date count, refunds (sign -1) subtract, and the balance is what is
    // left; OnlyOpen keeps the notes not fully settled.
    void saleGathering()
    {
        TSaleWhere where;
        TSaleGathering view;
        view.Query(&where);
        TDataSet *ds = view.GetDataSet();
        struct Row
        {
            const char *code;
            double total;
            double paid; // -1: empty
            double discount;
            double balance;
        };
        const Row rows[] = {{"S1", 300, 90, 5, 205},
                            {"S5", 240, -1, -1, 240},
                            {"S2", -50, -1, -1, -50},
                            {"S3", 120, 120, 0, 0}};
        for (const Row &r : rows) {
            QVERIFY2(ds->Locate("Code", QString::fromLatin1(r.code)), r.code);
            QCOMPARE(num(ds, "TotalFund"), r.total);
            if (r.paid < 0) {
                QVERIFY(isNull(ds, "PaymentFund"));
                QVERIFY(isNull(ds, "DiscountFund"));
            } else {
                QCOMPARE(num(ds, "PaymentFund"), r.paid);
                QCOMPARE(num(ds, "DiscountFund"), r.discount);
            }
            QCOMPARE(num(ds, "BalanceFund"), r.balance);
        }
        QVERIFY(ds->Locate("Code", QStringLiteral("S1")));
        QCOMPARE(ds->FieldByName("TotalFund")->DisplayText(), QStringLiteral("300.00"));

        view.OnlyOpen();
        QCOMPARE(ReportFixture::values(ds, "Code"), QStringLiteral("S1,S2,S5"));

        // The period ends before any receipt was made; S1's receipts still count.
        where.EndDateFld->setAsVariant(QStringLiteral("2024-01-31"));
        view.Query(&where);
        QVERIFY(ds->Locate("Code", QStringLiteral("S1")));
        QCOMPARE(num(ds, "PaymentFund"), 90.0);
        QCOMPARE(ReportFixture::values(ds, "Code"), QStringLiteral("S1,S5"));
    }

    // Delivered quantities are counted in the order line's unit through both units' rates,
    // from the order's date on, with returns subtracting; two open orders of one customer and
    // goods both count a later delivery.
    void orderProgress_data()
    {
        QTest::addColumn<bool>("unFinished");
        QTest::addColumn<QString>("lines");
        QTest::newRow("all") << false << "1,2,3,4,5";
        QTest::newRow("unfinished") << true << "1,3,4,5";
    }
    void orderProgress()
    {
        QFETCH(bool, unFinished);
        TOrderWhere where;
        where.UnFinishedFld->setAsBoolean(unFinished);
        TOrderProgress view;
        QList<QPair<int, int>> events;
        view.setOnProgress([&events](int count, int position) { events.append({count, position}); });
        view.Query(&where);
        TDataSet *ds = view.GetDataSet();
        QTEST(ReportFixture::values(ds, "OrderdlId"), "lines");

        struct Line
        {
            int dlId;
            const char *unit;
            double ordered;
            double complete;
            double residual;
            double fund;
        };
        const Line expected[] = {
                {1, "瓶", 30, 22, 8, 540}, // 10 bottles and a box of 12
                {2, "箱", 1, 1, 0, 100},   // the box counts as one box
                {3, "箱", 2, 1, 1, 400},   // from its own date: only the later box
                {4, "瓶", 5, 0, 5, 150},   // nothing delivered to that customer
                {5, "瓶", 3, -2, 5, 75},   // a return of two
        };
        for (const Line &l : expected) {
            if (!ds->Locate("OrderdlId", l.dlId)) {
                QVERIFY(unFinished && l.residual <= 0);
                continue;
            }
            QCOMPARE(ds->FieldByName("UnitName")->AsString(), QString::fromUtf8(l.unit));
            QCOMPARE(num(ds, "OrderQty"), l.ordered);
            QCOMPARE(num(ds, "CompleteQty"), l.complete);
            QCOMPARE(num(ds, "ResidualQty"), l.residual);
            QCOMPARE(num(ds, "Fund"), l.fund);
        }
        QVERIFY(ds->Locate("OrderdlId", 1));
        QCOMPARE(ds->FieldByName("ClientName")->AsString(), QStringLiteral("华强公司"));
        QCOMPARE(ds->FieldByName("WareName")->AsString(), QStringLiteral("马达"));

        // One event per order line, each with the number of lines and the rows kept so far.
        QCOMPARE(events.size(), 5);
        for (const auto &e : events)
            QCOMPARE(e.first, 5);
        QCOMPARE(events.last().second, unFinished ? 4 : 5);
        QCOMPARE(ds->RecNo(), 1);
    }

    // The deliveries follow the order criteria's begin date: an order of 01-20 still sees
    // the box of 01-25, and nothing before the begin date counts.
    void orderProgressFromBeginDate()
    {
        TOrderWhere where;
        where.BeginDateFld->setAsVariant(QStringLiteral("2024-01-26"));
        where.ClientIdFld->setAsInteger(1);
        TOrderProgress view;
        view.Query(&where);
        QCOMPARE(view.GetDataSet()->RecordCount(), 0);
        where.BeginDateFld->setAsVariant(QStringLiteral("2024-01-20"));
        view.Query(&where);
        QVERIFY(view.GetDataSet()->Locate("OrderdlId", 3));
        QCOMPARE(num(view.GetDataSet(), "CompleteQty"), 1.0);
    }

    void saleGatheringProgress()
    {
        TSaleWhere where;
        TSaleGathering view;
        QList<QPair<int, int>> events;
        view.setOnProgress([&events](int count, int position) { events.append({count, position}); });
        view.Query(&where);
        QCOMPARE(events, (QList<QPair<int, int>>{{4, 1}, {4, 2}, {4, 3}, {4, 4}}));
    }

    // A statement the database refuses reaches the caller with the statement; a computed
    // result keeps its rows, a view reading into its own set is left closed.
    void refusedStatement()
    {
        TSaleWhere where;
        TSaleGathering gathering;
        gathering.Query(&where);
        TSaleBillSums sums;
        sums.Query(&where);
        ReportFixture::exec(QStringLiteral("drop table receiptdl"));
        QString message;
        try {
            gathering.Query(&where);
        } catch (const EStatementError &e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith(QStringLiteral("SQL语句错误,原文如下:")), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("receiptdl")));
        QCOMPARE(gathering.GetDataSet()->RecordCount(), 4);

        ReportFixture::exec(QStringLiteral("drop table saledl"));
        QVERIFY_THROWS_EXCEPTION(EStatementError, sums.Query(&where));
        QVERIFY(!sums.GetDataSet()->Active());
    }

    // The drill-down opens the document window of the row's kind on the row's Id, and
    // nothing while the result is not open.
    void openDocument_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("kind");
        QTest::newRow("delivery notes") << "saleBills" << BillKind::Sale;
        QTest::newRow("delivery lines") << "saleDetails" << BillKind::Sale;
        QTest::newRow("settlement") << "gathering" << BillKind::Sale;
        QTest::newRow("orders") << "orderBills" << BillKind::Order;
        QTest::newRow("order lines") << "orderProgress" << BillKind::Order;
        QTest::newRow("quotation lines") << "quotationLines" << BillKind::Quotation;
        QTest::newRow("quotation list") << "quotationList" << BillKind::Quotation;
    }
    void openDocument()
    {
        QFETCH(QString, view);
        QFETCH(int, kind);
        QList<QPair<int, int>> opened;
        QList<QWidget *> windows;
        for (int k : {BillKind::Order, BillKind::Sale, BillKind::Quotation}) {
            BillWindowMaker maker;
            maker.create = [&windows](QWidget *) { return windows.emplace_back(new QWidget); };
            maker.start = [&opened, k](QWidget *, int id) { opened.append({k, id}); };
            RegisterBillWindow(k, maker);
        }
        const auto unregister = qScopeGuard([&] {
            for (int k : {BillKind::Order, BillKind::Sale, BillKind::Quotation})
                RegisterBillWindow(k, {});
            qDeleteAll(windows);
        });

        TSaleWhere saleWhere;
        saleWhere.ClientIdFld->setAsInteger(2);
        TOrderWhere orderWhere;
        orderWhere.ClientIdFld->setAsInteger(2);
        TQuotationWhere quotationWhere;
        quotationWhere.ClientIdFld->setAsInteger(2);
        // Each view: its query, its drill-down, and the Id its one row should open.
        std::function<void()> query;
        std::function<QWidget *()> open;
        std::function<TDataSet *()> data;
        TSaleBillSums saleBills;
        TSaleDetails saleDetails;
        TSaleGathering gathering;
        TOrderBillSums orderBills;
        TOrderProgress orderProgress;
        TQuotationDtlsReport quotationLines;
        TQuotationListReport quotationList;
        int expectedId = 2;
        if (view == "saleBills") {
            query = [&] { saleBills.Query(&saleWhere); };
            open = [&] { return saleBills.OpenDocument(); };
            data = [&] { return saleBills.GetDataSet(); };
        } else if (view == "saleDetails") {
            query = [&] { saleDetails.Query(&saleWhere); };
            open = [&] { return saleDetails.OpenDocument(); };
            data = [&] { return saleDetails.GetDataSet(); };
        } else if (view == "gathering") {
            query = [&] { gathering.Query(&saleWhere); };
            open = [&] { return gathering.OpenDocument(); };
            data = [&] { return gathering.GetDataSet(); };
        } else if (view == "orderBills") {
            query = [&] { orderBills.Query(&orderWhere); };
            open = [&] { return orderBills.OpenDocument(); };
            data = [&] { return orderBills.GetDataSet(); };
            expectedId = 3;
        } else if (view == "orderProgress") {
            orderWhere.WareIdFld->setAsInteger(3);
            query = [&] { orderProgress.Query(&orderWhere); };
            open = [&] { return orderProgress.OpenDocument(); };
            data = [&] { return orderProgress.GetDataSet(); };
            expectedId = 3;
        } else if (view == "quotationLines") {
            query = [&] { quotationLines.Query(&quotationWhere); };
            open = [&] { return quotationLines.OpenDocument(); };
            data = [&] { return quotationLines.DataSet(); };
        } else {
            query = [&] { quotationList.Query(&quotationWhere); };
            open = [&] { return quotationList.OpenDocument(); };
            data = [&] { return quotationList.GetDataSet(); };
        }

        QVERIFY(!open());
        QVERIFY(opened.isEmpty());
        query();
        QCOMPARE(data()->RecordCount(), 1);
        QVERIFY(open());
        QCOMPARE(opened, (QList<QPair<int, int>>{{kind, expectedId}}));
    }
};

QTEST_MAIN(TestViews)
#include "test_views.moc"
