// What the summaries compute: sales, costs, expenses and profit by salesman, department,
// customer, goods and goods class; ordered against delivered by goods; and plan progress.

#include "ReportFixture.h"
#include "reports/BizlaySums.h"

#include <functional>
#include <memory>

namespace {

using Row = QMap<QString, QVariant>; // expected values by field; an invalid value: empty

// The report firm, with costs, commission rates and expenses added: lines 1-5 as below, a
// salesman with expenses and no sales (王五) and one with neither (赵六).
//   line  note  goods  base qty  amount  inner  cost  commission
//   1     S1    1      10        200     150    120   5     (salesman 1, department 1, customer 1)
//   2     S1    2      12        100     84     72    0.8
//   3     S5    1      12        240     192    168   4.8
//   4     S2    1      -2        -50     -30    -24   -2    (return; salesman 2, department 2,
//                                                            customer 2)
//   5     S3    3      4         120     80     100   8
// Expenses: 30 and -5 (salesman 1, department 1, customer 1) in 2024, 100 of salesman 1 in
// 2023, 20 of 王五 for department 2 without a customer.
void addCostsAndExpenses()
{
    // Each entry sets the inner price, cost price and commission rate of one delivery line,
    // matched by dlId. The update only changes lines that REPORT_SETUP has already created, so
    // this must run after the fixture is set up.
    const struct
    {
        int line;
        double inner, cost;
        int rate;
    } lines[] = {{1, 15, 12, 10}, {2, 7, 6, 5}, {3, 16, 14, 10}, {4, 15, 12, 10}, {5, 20, 25, 20}};
    for (const auto &l : lines) {
        ReportFixture::exec(QStringLiteral("update saledl set InnerPrice=%1, CostPrice=%2, "
                                           "ProfitRate=%3 where dlId=%4")
                                    .arg(l.inner)
                                    .arg(l.cost)
                                    .arg(l.rate)
                                    .arg(l.line));
    }
    // Employees 3 and 4 have no delivery notes. Only 王五 gets an outlay below, so the salesman
    // summary has one row with expenses only and one with nothing at all.
    ReportFixture::exec("insert into employee(Id, Name) values (3, '王五')");
    ReportFixture::exec("insert into employee(Id, Name) values (4, '赵六')");
    ReportFixture::exec("insert into outlay_item(Id, Name) values (1, '差旅费')");
    // client is pasted into the statement as SQL text, so "null" leaves the outlay of 王五 without a
    // customer. A sign of -1 turns the 5 of outlay 3 into -5, so salesman 1 has 30 - 5 = 25 in
    // 2024 and 125 once the 100 of 2023 is added.
    const struct
    {
        int id;
        const char *date;
        int saleman, house;
        const char *client;
        double fund;
        int sign;
    } outlays[] = {{1, "2024-01-15", 1, 1, "1", 30, 1},
                   {2, "2024-02-10", 3, 2, "null", 20, 1},
                   {3, "2024-02-11", 1, 1, "1", 5, -1},
                   {4, "2023-12-01", 1, 1, "1", 100, 1}};
    for (const auto &o : outlays) {
        // %4 is used twice, so the handling employee of each outlay is also its salesman. Every
        // outlay uses item 1 and bank 1.
        ReportFixture::exec(QStringLiteral("insert into outlay(Id, Code, BizDate, ItemId, BankId, "
                                           "Fund, HandmanId, ClientId, Sign, HouseId, SalemanId) "
                                           "values (%1, 'FY%1', '%2', 1, 1, %3, %4, %5, %6, %7, %4)")
                                    .arg(o.id)
                                    .arg(QLatin1String(o.date))
                                    .arg(o.fund)
                                    .arg(o.saleman)
                                    .arg(QLatin1String(o.client))
                                    .arg(o.sign)
                                    .arg(o.house));
    }
}

// A delivery note with one line, for the cases a test adds to the firm.
void addNote(int id, const char *date, int type, int ware, const QString &unit, double qty,
             double fund)
{
    // The note is always written for customer 1, department 1 and salesman 1, so any goods it
    // carries also shows up in their party sums. The type argument tells a sale (1) from a return
    // (2) in the tests below.
    ReportFixture::exec(QStringLiteral("insert into sale(Id, Code, BizDate, ClientId, HouseId, "
                                       "SalemanId, TypeId, TotalFund) "
                                       "values (%1, 'S%1', '%2', 1, 1, 1, %3, %4)")
                                .arg(id)
                                .arg(QLatin1String(date))
                                .arg(type)
                                .arg(fund, 0, 'f', 6));
    // unit is pasted as SQL text, so passing "null" stores a line with no packaging unit. Inner
    // and cost price are both 1, so the cost of a line equals its base quantity: 12 units of goods
    // 2 cost 12.
    ReportFixture::exec(QStringLiteral("insert into saledl(dlId, MastId, WareId, UnitId, Qty, "
                                       "Price, Discount, Fund, InnerPrice, CostPrice, ProfitRate) "
                                       "values (%1, %1, %2, %3, %4, 0, 1, %5, 1, 1, 0)")
                                .arg(id)
                                .arg(ware)
                                .arg(unit)
                                .arg(qty)
                                .arg(fund, 0, 'f', 6));
}

// Compares the row of the key with the expected values; an invalid expected value asks for
// an empty field.
void checkRow(TDataSet *ds, const QString &keyField, const QVariant &key, const Row &expected)
{
    // Locate makes the found row current, so the FieldByName reads below come from the row of key.
    // If the key is missing, the check fails with the key as its message.
    QVERIFY2(ds->Locate(keyField, key), qPrintable(key.toString()));
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        TField *f = ds->FieldByName(it.key());
        const QString where = it.key() + QLatin1Char('@') + key.toString();
        // A default-constructed QVariant, such as the file-wide empty, is invalid, so it stands
        // for a field that must be null rather than zero.
        if (!it.value().isValid()) {
            QVERIFY2(f->IsNull(), qPrintable(where + " = " + f->AsString()));
        } else {
            QVERIFY2(!f->IsNull(), qPrintable(where + " is empty"));
            // qFuzzyCompare is relative and never matches 0, so both sides get 1e9 added. This
            // turns it into an absolute tolerance of about 0.001: an expected 0 becomes 1e9
            // against 1e9, and 63.93 against 63.9301 still passes.
            QVERIFY2(qFuzzyCompare(f->AsFloat() + 1e9, it.value().toDouble() + 1e9),
                     qPrintable(where + " = " + f->AsString()));
        }
    }
}

// Walks the whole data set from its first row and collects one integer key per row, in data set
// order. Callers sort the list before comparing it.
QList<int> keysOf(TDataSet *ds, const QString &field)
{
    QList<int> keys;
    for (ds->First(); !ds->Eof(); ds->Next())
        keys << ds->FieldByName(field)->AsInteger();
    return keys;
}

using SaleViewMaker = std::function<TSumBy *()>;

// Returns a factory, not a view, so each caller creates a fresh summary and owns it through a
// unique_ptr. Any kind other than the four named ones, such as "class", gives the goods class
// summary.
SaleViewMaker makerOf(const QString &kind)
{
    if (kind == u"saleman")
        return [] { return new TSumBySaleman; };
    if (kind == u"house")
        return [] { return new TSumByHouse; };
    if (kind == u"client")
        return [] { return new TSumByClient; };
    if (kind == u"ware")
        return [] { return new TSumByWare; };
    return [] { return new TSumByWareclass; };
}

// An invalid QVariant; checkRow reads it as a field that must be empty.
const QVariant empty;

} // namespace

Q_DECLARE_METATYPE(Row)

class TestSums : public QObject
{
    Q_OBJECT

private:
    // The fixture is rebuilt for every test function by init and cleanup, so edits a test makes to
    // the firm never leak into the next one.
    ReportFixture fx;

private Q_SLOTS:
    void init()
    {
        // Each test starts from the same firm, with the costs and expenses of addCostsAndExpenses
        // layered on top of the fixture data.
        REPORT_SETUP(fx);
        addCostsAndExpenses();
    }
    void cleanup() { fx.tearDown(); }

    // Salesman: commission less expenses. Department and customer: sales less cost less
    // expenses. A return lowers quantity and amounts; expenses count in their period only.
    void partySums_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("year2024");
        QTest::addColumn<int>("key");
        QTest::addColumn<Row>("expected");
        const Row salemanOne = {{"Qty", 38},        {"SaleFund", 660},      {"InnerFund", 506},
                                {"CostFund", 460},  {"SalePercent", 108.2}, {"OutlayFund", 125},
                                {"ProfitFund", -106.4}};
        QTest::newRow("salesman, every date") << "saleman" << false << 1 << salemanOne;
        Row inYear = salemanOne;
        // Limited to 2024, the 100 of 2023 drops out: expenses are 30 - 5 = 25 and profit is 18.6
        // - 25 = -6.4.
        inYear["OutlayFund"] = 25;
        inYear["ProfitFund"] = -6.4;
        QTest::newRow("salesman, expenses of the year") << "saleman" << true << 1 << inYear;
        QTest::newRow("salesman with a return")
                << "saleman" << false << 2
                << Row{{"Qty", -2},        {"SaleFund", -50},     {"SalePercent", -8.2},
                       {"InnerFund", -30}, {"CostFund", -24},     {"OutlayFund", empty},
                       {"ProfitFund", -2}};
        QTest::newRow("expenses and no sales")
                << "saleman" << false << 3
                << Row{{"Qty", empty}, {"SaleFund", empty}, {"SalePercent", empty},
                       {"OutlayFund", 20}, {"ProfitFund", -20}};
        QTest::newRow("neither sales nor expenses")
                << "saleman" << false << 4
                << Row{{"Qty", empty}, {"SaleFund", empty}, {"OutlayFund", empty},
                       {"ProfitFund", empty}};
        // The department profit is sales less cost less expenses: 660 - 460 - 125 = 75. The share
        // is the same 108.2% as salesman 1, because department 1 holds the same lines.
        QTest::newRow("department")
                << "house" << false << 1
                << Row{{"Qty", 38},       {"SaleFund", 660},   {"CostFund", 460},
                       {"OutlayFund", 125}, {"ProfitFund", 75}, {"SalePercent", 108.2}};
        // With only the 25 of 2024 as expenses, 660 - 460 - 25 = 175.
        QTest::newRow("department, expenses of the year")
                << "house" << true << 1 << Row{{"OutlayFund", 25}, {"ProfitFund", 175}};
        // Department 2 gets the return and the 20 of 王五, which has no customer: -50 + 24 - 20 =
        // -46.
        QTest::newRow("department with a return and expenses")
                << "house" << false << 2
                << Row{{"SaleFund", -50}, {"CostFund", -24}, {"OutlayFund", 20},
                       {"ProfitFund", -46}};
        QTest::newRow("customer")
                << "client" << false << 1
                << Row{{"SaleFund", 660}, {"CostFund", 460}, {"OutlayFund", 125},
                       {"ProfitFund", 75}};
        // The outlay of 王五 has no customer, so customer 2 keeps only its return: -50 + 24 = -26,
        // with an empty expense field.
        QTest::newRow("customer without expenses")
                << "client" << false << 2
                << Row{{"SaleFund", -50}, {"CostFund", -24}, {"OutlayFund", empty},
                       {"ProfitFund", -26}};
    }
    void partySums()
    {
        QFETCH(QString, kind);
        QFETCH(bool, year2024);
        QFETCH(int, key);
        QFETCH(Row, expected);
        // A default TSaleWhere sets no dates, which the test treats as every date. Only the 2024
        // rows set both ends of the year.
        TSaleWhere where;
        if (year2024) {
            where.BeginDateFld->setAsDateTime(QDateTime(QDate(2024, 1, 1), QTime()));
            where.EndDateFld->setAsDateTime(QDateTime(QDate(2024, 12, 31), QTime()));
        }
        std::unique_ptr<TSumBy> view(makerOf(kind)());
        view->Query(&where);
        // The key field name comes from the view itself, so the same check serves salesman,
        // department and customer summaries.
        checkRow(view->GetDataSet(), view->KeyField()->FieldName(), key, expected);
    }

    // Every employee, department and customer is listed, also in a period without any
    // business.
    void everyMasterRowListed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("salesmen") << "saleman" << "SalemanId" << QList<int>{1, 2, 3, 4};
        QTest::newRow("departments") << "house" << "HouseId" << QList<int>{1, 2};
        QTest::newRow("customers") << "client" << "ClientId" << QList<int>{1, 2};
    }
    void everyMasterRowListed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, keyField);
        QFETCH(QList<int>, keys);
        TSaleWhere where;
        where.BeginDateFld->setAsDateTime(QDateTime(QDate(2030, 1, 1), QTime()));
        std::unique_ptr<TSumBy> view(makerOf(kind)());
        view->Query(&where);
        QList<int> listed = keysOf(view->GetDataSet(), keyField);
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, keys);
        // The listed row of key 1 must have empty quantity, share and profit, not zeros.
        QVERIFY(view->GetDataSet()->Locate(keyField, 1));
        QVERIFY(view->QtyFld->IsNull());
        QVERIFY(view->SalePercentFld->IsNull());
        QVERIFY(view->ProfitFundFld->IsNull());
    }

    // Goods and classes: only those with sales, profit being sales less cost; the criteria of
    // the delivery lines apply, a class with its descendants.
    void goodsSums_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("classId");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Row>("expected");
        QTest::newRow("goods with a return")
                << "ware" << "" << QStringList{"1", "2", "3"} << "1"
                << Row{{"Qty", 20},          {"SaleFund", 390},   {"InnerFund", 312},
                       {"CostFund", 264},    {"ProfitFund", 126}, {"SalePercent", 63.93},
                       {"OutlayFund", empty}};
        QTest::newRow("goods in boxes")
                << "ware" << "" << QStringList{"1", "2", "3"} << "2"
                << Row{{"Qty", 12}, {"SaleFund", 100}, {"InnerFund", 84}, {"CostFund", 72},
                       {"ProfitFund", 28}, {"SalePercent", 16.39}};
        // With class 01 chosen, goods 3 drops out and the share is taken against the filtered
        // total: 100 / (390 + 100) = 20.41%.
        QTest::newRow("goods of a class and its descendants")
                << "ware" << "01" << QStringList{"1", "2"} << "2"
                << Row{{"SaleFund", 100}, {"SalePercent", 20.41}};
        QTest::newRow("classes")
                << "class" << "" << QStringList{"0105", "010503", "02"} << "02"
                << Row{{"Qty", 4}, {"SaleFund", 120}, {"CostFund", 100}, {"ProfitFund", 20},
                       {"SalePercent", 19.67}, {"OutlayFund", empty}};
        // Within class 01 the total is 490, so class 0105 with the 390 of goods 1 has 390/490 =
        // 79.59%.
        QTest::newRow("a class and its descendants")
                << "class" << "01" << QStringList{"0105", "010503"} << "0105"
                << Row{{"Qty", 20}, {"SaleFund", 390}, {"SalePercent", 79.59}};
    }
    void goodsSums()
    {
        QFETCH(QString, kind);
        QFETCH(QString, classId);
        QFETCH(QStringList, keys);
        QFETCH(QString, key);
        QFETCH(Row, expected);
        TSaleWhere where;
        if (!classId.isEmpty())
            where.WareClassIdFld->setAsString(classId);
        std::unique_ptr<TSumBy> view(makerOf(kind)());
        view->Query(&where);
        TDataSet *ds = view->GetDataSet();
        const QString keyField = view->KeyField()->FieldName();
        QStringList listed;
        for (ds->First(); !ds->Eof(); ds->Next())
            listed << view->KeyField()->AsString();
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, keys);
        // The goods summary is keyed by an integer WareId and the class summary by a string, so
        // the key is converted to match before Locate.
        checkRow(ds, keyField, kind == u"ware" ? QVariant(key.toInt()) : QVariant(key), expected);
    }

    // Amounts round half away from zero to the cent; a line without a packaging unit counts
    // as it stands; when sales and returns cancel out there is no share to show.
    void goodsEdgeCases_data()
    {
        QTest::addColumn<QString>("notes");
        QTest::addColumn<int>("ware");
        QTest::addColumn<Row>("expected");
        // Each note is dated in 2025 and the query starts on 2025-01-01, so goods 3 holds only the
        // added line and its share is of that line alone.
        QTest::newRow("half a cent up")
                << "sale 2.675" << 3 << Row{{"SaleFund", 2.68}, {"SalePercent", 100}};
        QTest::newRow("half a cent of a return")
                << "return 2.675" << 3 << Row{{"SaleFund", -2.68}, {"SalePercent", 100}};
        QTest::newRow("just below half a cent")
                << "sale 2.67499" << 3 << Row{{"SaleFund", 2.67}};
        QTest::newRow("just above half a cent")
                << "sale 2.67501" << 3 << Row{{"SaleFund", 2.68}};
        QTest::newRow("half a cent of a large sum")
                << "sale 1234567.125" << 3 << Row{{"SaleFund", 1234567.13}};
        // Three units with no unit row count as 3 base units; at cost price 1 that gives a
        // CostFund of 3.
        QTest::newRow("line without a unit")
                << "no unit" << 3 << Row{{"Qty", 3}, {"SaleFund", 90}, {"CostFund", 3}};
        // The sale of 100 for goods 2 and the return of 100 for goods 3 total 0, so there is no
        // share to show. Profit is still 100 less the 12 base units at cost 1, which is 88.
        QTest::newRow("sales and returns cancel out")
                << "cancel" << 2
                << Row{{"SaleFund", 100}, {"SalePercent", empty}, {"ProfitFund", 88}};
    }
    void goodsEdgeCases()
    {
        QFETCH(QString, notes);
        QFETCH(int, ware);
        QFETCH(Row, expected);
        // Every case adds one note with id 10 as its only 2025 business. "sale " cases take the
        // amount from the text after the prefix, and the final branch adds a second note, id 11.
        if (notes.startsWith(u"sale "))
            addNote(10, "2025-01-02", 1, 3, QStringLiteral("1"), 1, notes.mid(5).toDouble());
        else if (notes == u"return 2.675")
            addNote(10, "2025-01-02", 2, 3, QStringLiteral("1"), 1, 2.675);
        else if (notes == u"no unit")
            addNote(10, "2025-01-02", 1, 3, QStringLiteral("null"), 3, 90);
        else {
            addNote(10, "2025-01-02", 1, 2, QStringLiteral("1"), 12, 100);
            addNote(11, "2025-01-03", 2, 3, QStringLiteral("1"), 1, 100);
        }
        TSaleWhere where;
        where.BeginDateFld->setAsDateTime(QDateTime(QDate(2025, 1, 1), QTime()));
        TSumByWare view;
        view.Query(&where);
        checkRow(view.GetDataSet(), QStringLiteral("WareId"), ware, expected);
    }

    // The goods summary reads the goods again only when it meets goods the program has not
    // read yet; a goods window keeps its place otherwise.
    void goodsReadAgainOnlyForNewGoods()
    {
        // The goods data set is shared by the program. The test moves it to its last record to see
        // whether the summary reloads it, which would move the current position.
        TDataSet *goods = gWareSet->DataSet();
        goods->Last();
        const int place = goods->RecNo();
        QVERIFY(place > 1);
        TSaleWhere where;
        TSumByWare view;
        view.Query(&where);
        QCOMPARE(goods->RecNo(), place);

        // Goods 4 is new to the database, so the next query must read the goods again to show its
        // name.
        ReportFixture::exec("insert into Ware(Id, ClassId, Code, Name) values (4, '02', 'D-04', '垫圈')");
        addNote(10, "2025-01-02", 1, 4, QStringLiteral("1"), 2, 20);
        view.Query(&where);
        QVERIFY(view.GetDataSet()->Locate(QStringLiteral("WareId"), 4));
        QCOMPARE(view.WareIdFld->NameFld->AsString(), QStringLiteral("垫圈"));
    }

    // A period without sales: no rows, whatever the summary.
    void noSalesNoRows()
    {
        TSaleWhere where;
        where.BeginDateFld->setAsDateTime(QDateTime(QDate(2030, 1, 1), QTime()));
        // Both summaries are built up front. Each is handed to a unique_ptr as the loop reaches
        // it, so it is deleted at the end of its iteration.
        for (TSumBy *view : std::initializer_list<TSumBy *>{new TSumByWare, new TSumByWareclass}) {
            std::unique_ptr<TSumBy> owned(view);
            view->Query(&where);
            // An empty result must still be an open data set with zero rows, not a closed one.
            QVERIFY(view->GetDataSet()->Active());
            QCOMPARE(view->GetDataSet()->RecordCount(), 0);
        }
    }

    // Ordered against delivered in base units: a return delivers less; goods never delivered
    // keep their whole order as residue.
    void orderWareSums_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<bool>("unFinished");
        QTest::addColumn<QList<int>>("wares");
        QTest::addColumn<int>("ware");
        QTest::addColumn<Row>("expected");
        QTest::newRow("boxes and a return")
                << 0 << false << QList<int>{1, 2, 3} << 1
                << Row{{"OrderQty", 57}, {"SaleQty", 20}, {"ResidualQty", 37},
                       {"OrderFund", 1015}, {"SaleFund", 390}};
        QTest::newRow("delivered in full") << 0 << false << QList<int>{1, 2, 3} << 2
                                           << Row{{"OrderQty", 12}, {"SaleQty", 12},
                                                  {"ResidualQty", 0}, {"OrderFund", 100}};
        QTest::newRow("unfinished only") << 0 << true << QList<int>{1, 3} << 3
                                         << Row{{"OrderQty", 5}, {"SaleQty", 4},
                                                {"ResidualQty", 1}};
        // For customer 2 the only delivery is the return of 2, so the residue grows above the
        // order: 3 - (-2) = 5.
        QTest::newRow("one customer, returned")
                << 2 << false << QList<int>{1, 3} << 1
                << Row{{"OrderQty", 3}, {"SaleQty", -2}, {"ResidualQty", 5}, {"SaleFund", -50}};
        // Goods 3 was never delivered to customer 2, so both sale fields are empty and the whole
        // order of 5 stays as residue.
        QTest::newRow("one customer, never delivered")
                << 2 << true << QList<int>{1, 3} << 3
                << Row{{"OrderQty", 5}, {"SaleQty", empty}, {"SaleFund", empty},
                       {"ResidualQty", 5}, {"OrderFund", 150}};
    }
    void orderWareSums()
    {
        QFETCH(int, client);
        QFETCH(bool, unFinished);
        QFETCH(QList<int>, wares);
        QFETCH(int, ware);
        QFETCH(Row, expected);
        TOrderWhere where;
        if (client)
            where.ClientIdFld->setAsInteger(client);
        where.UnFinishedFld->setAsBoolean(unFinished);
        TOrderWareSums view;
        view.Query(&where);
        QList<int> listed = keysOf(view.GetDataSet(), QStringLiteral("WareId"));
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, wares);
        checkRow(view.GetDataSet(), QStringLiteral("WareId"), ware, expected);
    }

    // "未完成" judges the residue in whole units, halves to even.
    void orderWareSumsUnfinished_data()
    {
        // Goods 3 has 4 units delivered, so the residue is the ordered quantity less 4, such as
        // 4.3 - 4 = 0.3.
        QTest::addColumn<double>("ordered");
        QTest::addColumn<double>("residual");
        QTest::addColumn<bool>("kept");
        QTest::newRow("0.3 left") << 4.3 << 0.3 << false;
        // Half to even sends 0.5 to 0, so the goods counts as finished, while 1.5 goes to 2 and
        // stays.
        QTest::newRow("half a unit left") << 4.5 << 0.5 << false;
        QTest::newRow("one and a half left") << 5.5 << 1.5 << true;
        QTest::newRow("0.6 left") << 4.6 << 0.6 << true;
        QTest::newRow("nothing left") << 4.0 << 0.0 << false;
        // A negative residue counts as finished.
        QTest::newRow("more delivered than ordered") << 3.0 << -1.0 << false;
    }
    void orderWareSumsUnfinished()
    {
        QFETCH(double, ordered);
        QFETCH(double, residual);
        QFETCH(bool, kept);
        ReportFixture::exec(QStringLiteral("update orderfrmdl set Qty=%1 where dlId=4").arg(ordered));
        TOrderWhere where;
        TOrderWareSums view;
        view.Query(&where);
        // The same view is queried twice: first unfiltered to check the residue, then with
        // UnFinished set to see whether goods 3 remains.
        checkRow(view.GetDataSet(), QStringLiteral("WareId"), 3, Row{{"ResidualQty", residual}});
        where.UnFinishedFld->setAsBoolean(true);
        view.Query(&where);
        QCOMPARE(view.GetDataSet()->Locate(QStringLiteral("WareId"), 3), kept);
    }

    // A goods ordered and never delivered shows its whole order as residue and stays unfinished.
    void orderedNeverDelivered()
    {
        ReportFixture::exec("insert into Ware(Id, ClassId, Code, Name) values (4, '02', 'D-04', '垫圈')");
        ReportFixture::exec("insert into orderfrmdl(dlId, MastId, WareId, UnitId, Qty, Price, "
                            "Discount, Fund) values (6, 1, 4, 2, 2, 10, 1, 20)");
        TOrderWhere where;
        where.UnFinishedFld->setAsBoolean(true);
        TOrderWareSums view;
        view.Query(&where);
        checkRow(view.GetDataSet(), QStringLiteral("WareId"), 4,
                 Row{{"OrderQty", 24}, {"SaleQty", empty}, {"ResidualQty", 24}, {"OrderFund", 20}});
    }

    // Each planned goods with its quotations, orders and deliveries (base units, a return
    // delivering less) from the plan's begin date in its department.
    void planProgress_data()
    {
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<int>("house");
        QTest::addColumn<QString>("classId");
        QTest::addColumn<QList<int>>("wares");
        QTest::addColumn<int>("ware");
        QTest::addColumn<Row>("expected");
        // QDate() is invalid, so no begin date is set and every plan counts.
        QTest::newRow("every plan") << QDate() << 0 << "" << QList<int>{1, 3} << 1
                                    << Row{{"PlanQty", 100}, {"Quotations", 1},
                                           {"OrderQty", 57}, {"ArriveQty", 20}};
        QTest::newRow("every plan, other goods") << QDate() << 0 << "" << QList<int>{1, 3} << 3
                                                 << Row{{"PlanQty", 50}, {"Quotations", 1},
                                                        {"OrderQty", 5}, {"ArriveQty", 4}};
        // From 2024-02-01 in department 2, goods 3 is still planned and ordered, but no delivery
        // in that department falls in the period.
        QTest::newRow("from a date in a department")
                << QDate(2024, 2, 1) << 2 << "" << QList<int>{3} << 3
                << Row{{"PlanQty", 50}, {"Quotations", 1}, {"OrderQty", 5}, {"ArriveQty", empty}};
        // Class 01 keeps goods 1 and drops goods 3.
        QTest::newRow("a class and its descendants")
                << QDate() << 0 << "01" << QList<int>{1} << 1 << Row{{"PlanQty", 100}};
    }
    void planProgress()
    {
        QFETCH(QDate, begin);
        QFETCH(int, house);
        QFETCH(QString, classId);
        QFETCH(QList<int>, wares);
        QFETCH(int, ware);
        QFETCH(Row, expected);
        TPlanWhere where;
        if (begin.isValid())
            where.BeginDateFld->setAsDateTime(QDateTime(begin, QTime()));
        // Zero house and an empty class mean no filter on that field.
        if (house)
            where.HouseIdFld->setAsInteger(house);
        if (!classId.isEmpty())
            where.WareClassIdFld->setAsString(classId);
        TPlanProgress view;
        view.Query(&where);
        QList<int> listed = keysOf(view.GetDataSet(), QStringLiteral("WareId"));
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, wares);
        checkRow(view.GetDataSet(), QStringLiteral("WareId"), ware, expected);
    }

    // Every summary reports its progress and ends it (equal count and position), which hides
    // the window's progress bar; a summary that skips statements ends it too.
    void progressEnds_data()
    {
        QTest::addColumn<QString>("kind");
        // "no plans" runs the plan summary after all plan lines are deleted, so it must still end
        // its progress.
        for (const char *kind : {"saleman", "house", "client", "ware", "class", "orders",
                                 "plans", "no plans"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void progressEnds()
    {
        QFETCH(QString, kind);
        QList<QPair<int, int>> events;
        // Records each progress call as (count, position) in call order.
        auto record = [&events](int count, int position) { events << qMakePair(count, position); };
        if (kind == u"orders") {
            TOrderWhere where;
            TOrderWareSums view;
            view.setOnProgress(record);
            view.Query(&where);
        } else if (kind.endsWith(u"plans")) {
            if (kind == u"no plans")
                ReportFixture::exec("delete from planfrmdl");
            TPlanWhere where;
            TPlanProgress view;
            view.setOnProgress(record);
            view.Query(&where);
        } else {
            TSaleWhere where;
            std::unique_ptr<TSumBy> view(makerOf(kind)());
            view->setOnProgress(record);
            view->Query(&where);
        }
        QVERIFY(!events.isEmpty());
        // The first report must not already be a finished one. The last must have position equal
        // to count, which is the end that hides the bar. No report may have a position past its
        // count.
        QVERIFY(events.first().first != events.first().second);
        QCOMPARE(events.last().first, events.last().second);
        for (const auto &e : std::as_const(events))
            QVERIFY(e.second <= e.first);
    }
};

QTEST_MAIN(TestSums)
#include "test_sums.moc"
