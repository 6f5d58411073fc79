// Every figure that means the same thing agrees across the reports: a small firm is generated
// with a fixed seed, its balances, ledgers and profit figures are worked out here from the
// generated values alone (no SQL, no report code), and each report is compared with them.

#include "TestSupport.h"
#include "data/Database.h"
#include "data/qxProj.h"
#include "masterdata/Objs.h"
#include "masterdata/SharedSettings.h"
#include "reports/Bizlay.h"
#include "reports/BizlayShldin.h"
#include "reports/BizlaySums.h"

#include <QtTest>
#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace {

// Half away from zero to the cent, on the decimal value (as the program rounds money).
double cents(double v)
{
    // std::round already rounds halves away from zero. The 1e-7 nudge catches halves that binary
    // storage puts just short: 1.005 is stored as 1.00499…, scales to 100.4999…, is nudged past
    // 100.5 and rounds to 101, giving 1.01. Likewise -2.675 gives -2.68.
    const double scaled = v * 100.0;
    const double r = std::round(scaled + (scaled >= 0 ? 1e-7 : -1e-7));
    return r / 100.0;
}

// The period is January 2024, both ends inclusive. setPeriod, grouped and the ledger tests all use
// these two dates.
const QDate kPeriodBegin(2024, 1, 1);
const QDate kPeriodEnd(2024, 1, 31);

struct Line
{
    // Keys into kWareClass and kUnitRate respectively.
    int ware;
    int unit;
    double qty;
    double price;
    double discount;
    double fund; // rounded, as stored
    double innerPrice; // per base unit
    double costPrice; // per base unit
    // A percentage: grouped divides it by 100 when working out commission.
    int profitRate;
};

struct Note
{
    int id;
    QString code;
    QDate date;
    // A note of type 2 counts negatively through sign(); every other type counts positively.
    int client, house, saleman, type;
    // total is cents(sum of line funds + transcosts - allowance), the amount the customer is
    // charged.
    double transcosts, allowance, total;
    std::vector<Line> lines;
    int sign() const { return type == 2 ? -1 : 1; }
};

struct Receipt
{
    int id;
    QDate date;
    // sign is -1 for a refund. A refund then adds back what a receipt would have taken off the
    // receivable.
    int client, sign;
    // pay, other, discount and prepaid all reduce the receivable. prepaid is also totalled by
    // itself in Firm::prepaid.
    double pay, other, discount, prepaid;
};

struct Other
{
    int id;
    QDate date;
    int client, sign;
    // Adds sign × fund to the customer's receivable, like a note.
    double fund;
};

struct Outlay
{
    int id;
    QDate date;
    int client, house, saleman, sign;
    // Expenses only reach the profit groups, never a customer's receivable.
    double fund;
};

// Goods: Id -> class code; units: Id -> rate.
const std::map<int, QString> kWareClass = {{1, "0101"}, {2, "0101"}, {3, "0102"},
                                           {4, "02"},   {5, "02"},   {6, "0102"}};
// Unit 2 holds 10 base units, so 2.5 of unit 2 counts as 25 in base quantities.
const std::map<int, double> kUnitRate = {{1, 1.0}, {2, 10.0}};
// Customers, departments and salesmen are numbered from 1 to these counts.
constexpr int kClients = 5;
constexpr int kHouses = 2;
constexpr int kSalemen = 3;

// generate fills the vectors, write puts them into the database, and the remaining members work
// out the expected figures from the vectors alone.
class Firm
{
public:
    std::vector<Note> notes;
    std::vector<Receipt> receipts;
    std::vector<Other> others;
    std::vector<Outlay> outlays;

    void generate()
    {
        // The fixed seed gives the same firm on every run with the same standard library. mt19937
        // is fully specified, though uniform_int_distribution is not.
        std::mt19937 rnd(20240131);
        // Both ends are inclusive: pick(0, 4) == 0 happens one time in five.
        auto pick = [&rnd](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
        // Dates from the middle of December to the middle of February, with the period's edges
        // (the last day before, the first and last day, the first day after) always present.
        const QDate first(2023, 12, 15);
        // n below 4 selects an edge date. Otherwise the day is 2023-12-15 plus 0 to 60 days, that
        // is, up to 2024-02-13.
        auto day = [&](int n) {
            const QDate edges[] = {QDate(2023, 12, 31), kPeriodBegin, kPeriodEnd,
                                   QDate(2024, 2, 1)};
            if (n < 4)
                return edges[n];
            return first.addDays(pick(0, 60));
        };
        for (int i = 0; i < 48; ++i) {
            Note n;
            n.id = i + 1;
            n.code = QStringLiteral("XS%1").arg(n.id, 4, 10, QLatin1Char('0'));
            // For i = 0, 12, 24 and 36, i/12 runs 0 to 3, so each edge date gets exactly one note.
            n.date = day(i % 12 == 0 ? (i / 12) : 4);
            // Customers rotate 1 to 5, so each gets 48/5 notes or one more.
            n.client = 1 + i % kClients;
            n.house = pick(1, kHouses);
            n.saleman = pick(1, kSalemen);
            n.type = pick(0, 4) == 0 ? 2 : 1;
            // Freight and allowance, now and then negative (a correction typed on the note).
            const int extra = pick(0, 5);
            // extra 1 or 2 sets freight, 3 or 4 sets an allowance, and 0 or 5 sets neither, so no
            // note has both.
            n.transcosts = extra == 1 ? 5.5 : extra == 2 ? -2.25 : 0.0;
            n.allowance = extra == 3 ? 3.35 : extra == 4 ? -1.05 : 0.0;
            // i = 6, 13, 20, 27, 34 and 41 give six notes without lines.
            const int lineCount = i % 7 == 6 ? 0 : pick(1, 3); // a few notes without lines
            double sum = 0;
            for (int l = 0; l < lineCount; ++l) {
                Line ln;
                ln.ware = pick(1, 6);
                ln.unit = pick(1, 2);
                // A whole quantity from 1 to 9, plus a half one time in four, so unit conversion
                // meets fractions.
                ln.qty = pick(1, 9) + (pick(0, 3) == 0 ? 0.5 : 0.0);
                // A box price is ten times a piece price, which keeps the price per base unit in
                // the same range.
                ln.price = pick(100, 9999) / 100.0 * (ln.unit == 2 ? 10 : 1);
                ln.discount = pick(0, 2) == 0 ? 0.95 : 1.0;
                // Rounded per line before summing, as it is stored. The note total rounds again
                // after freight and allowance.
                ln.fund = cents(ln.qty * ln.price * ln.discount);
                ln.innerPrice = pick(50, 4000) / 100.0;
                ln.costPrice = pick(40, 3500) / 100.0;
                ln.profitRate = pick(0, 20);
                sum += ln.fund;
                n.lines.push_back(ln);
            }
            // Example: lines of 10.00 and 4.75, freight 5.5 and no allowance give 20.25.
            n.total = cents(sum + n.transcosts - n.allowance);
            notes.push_back(n);
        }
        for (int i = 0; i < 20; ++i) {
            Receipt r;
            r.id = i + 1;
            // For i = 0, 5, 10 and 15, each edge date gets one receipt.
            r.date = day(i % 5 == 0 ? (i / 5) : 4);
            r.client = 1 + pick(0, kClients - 1);
            r.sign = i == 7 ? -1 : 1; // one refund
            r.pay = pick(0, 30000) / 100.0;
            r.other = i % 6 == 0 ? pick(0, 1000) / 100.0 : 0.0;
            r.discount = i % 4 == 0 ? pick(1, 900) / 100.0 : 0.0;
            r.prepaid = i % 5 == 1 ? pick(1000, 20000) / 100.0 : 0.0;
            receipts.push_back(r);
        }
        // The first four other receivables fall on the edge dates, and the sixth (i = 5) is
        // negative.
        for (int i = 0; i < 8; ++i)
            others.push_back({i + 1, day(i < 4 ? i : 4), 1 + pick(0, kClients - 1),
                              i == 5 ? -1 : 1, pick(100, 50000) / 100.0});
        // The first four expenses fall on the edge dates, and the fourth (i = 3) is negative.
        for (int i = 0; i < 10; ++i)
            outlays.push_back({i + 1, day(i < 4 ? i : 4), pick(1, kClients), pick(1, kHouses),
                               pick(1, kSalemen), i == 3 ? -1 : 1, pick(100, 30000) / 100.0});
    }

    void write() const
    {
        auto exec = [](const QString &sql) { gDatabase->Execute(sql); };
        // Wraps the ISO date in single quotes for the SQL text.
        auto d = [](const QDate &date) { return QLatin1Char('\'') + date.toString(Qt::ISODate) + QLatin1Char('\''); };
        // Four decimals hold every generated value exactly, e.g. 9.5 units, 0.95 discount and
        // two-decimal prices.
        auto num = [](double v) { return QString::number(v, 'f', 4); };
        // Class 01 has children 0101 and 0102, and 02 stands alone. Every code in kWareClass is
        // among these.
        exec("insert into wareclass(Code, Name) values ('01', '五金')");
        exec("insert into wareclass(Code, Name) values ('0101', '螺栓')");
        exec("insert into wareclass(Code, Name) values ('0102', '螺母')");
        exec("insert into wareclass(Code, Name) values ('02', '电料')");
        for (const auto &[id, cls] : kWareClass)
            exec(QStringLiteral("insert into Ware(Id, ClassId, Code, Name) values (%1, '%2', "
                                "'W%1', '货品%1')")
                         .arg(id)
                         .arg(cls));
        // The rates match kUnitRate, so base quantities agree with the report's.
        exec("insert into unit(Id, Name, Rate) values (1, '个', 1)");
        exec("insert into unit(Id, Name, Rate) values (2, '盒', 10)");
        for (int c = 1; c <= kClients; ++c)
            exec(QStringLiteral("insert into Client(Id, Name, LookId, Tel) values (%1, '客户%1', "
                                "'KH%1', '0571-%1')")
                         .arg(c));
        for (int h = 1; h <= kHouses; ++h)
            exec(QStringLiteral("insert into warehouse(Id, Name) values (%1, '部门%1')").arg(h));
        for (int e = 1; e <= kSalemen; ++e)
            exec(QStringLiteral("insert into employee(Id, Name) values (%1, '职员%1')").arg(e));
        exec("insert into fn_bank(Id, Name) values (1, '现金')");
        exec("insert into shouldin_item(Id, Name) values (1, '代垫运费')");
        exec("insert into outlay_item(Id, Name) values (1, '招待费')");
        // Line keys run on across notes, so each saledl row gets a distinct key.
        int dlId = 0;
        for (const Note &n : notes) {
            // Made in the order of their Ids, so that the creation time orders them.
            exec(QStringLiteral("insert into sale(Id, Code, BizDate, BillTime, ClientId, HouseId, "
                                "SalemanId, TypeId, TotalFund, Transcosts, DiscountFund) values "
                                "(%1, '%2', %3, '2024-03-01 08:%4:00', %5, %6, %7, %8, %9, %10, "
                                "%11)")
                         .arg(n.id)
                         .arg(n.code, d(n.date))
                         .arg(n.id % 60, 2, 10, QLatin1Char('0'))
                         .arg(n.client)
                         .arg(n.house)
                         .arg(n.saleman)
                         .arg(n.type)
                         .arg(num(n.total), num(n.transcosts), num(n.allowance)));
            // A note without lines is written as a header only.
            for (const Line &l : n.lines)
                exec(QStringLiteral("insert into saledl(dlId, MastId, WareId, UnitId, Qty, Price, "
                                    "Discount, Fund, InnerPrice, CostPrice, ProfitRate) values "
                                    "(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11)")
                             .arg(++dlId)
                             .arg(n.id)
                             .arg(l.ware)
                             .arg(l.unit)
                             .arg(num(l.qty), num(l.price), num(l.discount), num(l.fund),
                                  num(l.innerPrice), num(l.costPrice))
                             .arg(l.profitRate));
        }
        for (const Receipt &r : receipts)
            exec(QStringLiteral("insert into receipt(Id, Code, BizDate, BillTime, ClientId, Sign, "
                                "PayFund, OtherFund, DisFund, Prefund, BankId) values (%1, "
                                "'SK%1', %2, '2024-03-02 09:00:00', %3, %4, %5, %6, %7, %8, 1)")
                         .arg(r.id)
                         .arg(d(r.date))
                         .arg(r.client)
                         .arg(r.sign)
                         .arg(num(r.pay), num(r.other), num(r.discount), num(r.prepaid)));
        for (const Other &o : others)
            exec(QStringLiteral("insert into shouldin(Id, Code, BizDate, BillTime, ClientId, "
                                "ItemId, Sign, Fund) values (%1, 'YS%1', %2, "
                                "'2024-03-03 10:00:00', %3, 1, %4, %5)")
                         .arg(o.id)
                         .arg(d(o.date))
                         .arg(o.client)
                         .arg(o.sign)
                         .arg(num(o.fund)));
        for (const Outlay &o : outlays)
            exec(QStringLiteral("insert into outlay(Id, Code, BizDate, ItemId, BankId, ClientId, "
                                "HouseId, SalemanId, Sign, Fund) values (%1, 'FY%1', %2, 1, 1, "
                                "%3, %4, %5, %6, %7)")
                         .arg(o.id)
                         .arg(d(o.date))
                         .arg(o.client)
                         .arg(o.house)
                         .arg(o.saleman)
                         .arg(o.sign)
                         .arg(num(o.fund)));
    }

    // What a customer owes from the documents dated in [from, to] (either end may be null).
    double receivable(int client, const QDate &from, const QDate &to, bool withPrepaid = true) const
    {
        // An invalid (null) date leaves that end open, so receivable(c, {}, {}) takes every
        // document.
        auto in = [&](const QDate &date) {
            return (!from.isValid() || date >= from) && (!to.isValid() || date <= to);
        };
        double sum = 0;
        for (const Note &n : notes)
            if (n.client == client && in(n.date))
                sum += n.sign() * n.total;
        for (const Other &o : others)
            if (o.client == client && in(o.date))
                sum += o.sign * o.fund;
        for (const Receipt &r : receipts)
            if (r.client == client && in(r.date))
                sum -= r.sign * (r.pay + r.other + r.discount + (withPrepaid ? r.prepaid : 0.0));
        return sum;
    }
    double prepaid(int client) const
    {
        double sum = 0;
        // Counts every receipt regardless of date, as the balance list does.
        for (const Receipt &r : receipts)
            if (r.client == client)
                sum += r.sign * r.prepaid;
        return sum;
    }
    // The movements a customer's statement lists in the period: one per note, other receivable
    // and receipt, and one more per receipt with a discount.
    int movements(int client, const QDate &from, const QDate &to) const
    {
        int n = 0;
        // Unlike receivable, both ends must be valid here.
        auto in = [&](const QDate &date) { return date >= from && date <= to; };
        for (const Note &note : notes)
            n += note.client == client && in(note.date);
        for (const Other &o : others)
            n += o.client == client && in(o.date);
        for (const Receipt &r : receipts)
            if (r.client == client && in(r.date))
                n += r.discount != 0 ? 2 : 1;
        return n;
    }

    struct Sums
    {
        // qty is in signed base units. sale, inner and cost are unrounded sums, rounded only when
        // compared.
        double qty = 0, sale = 0, inner = 0, cost = 0, commission = 0, outlay = 0;
        // Tells groups with sales lines apart from groups that only have expenses.
        bool hasSales = false;
    };
    // The period's sales and expenses grouped by a key of the note (or of the line).
    template<class SaleKey, class OutlayKey>
    std::map<QString, Sums> grouped(SaleKey saleKey, OutlayKey outlayKey) const
    {
        // Only the period's notes and expenses count. A note without lines adds nothing to any
        // group.
        std::map<QString, Sums> out;
        auto in = [](const QDate &date) { return date >= kPeriodBegin && date <= kPeriodEnd; };
        for (const Note &n : notes) {
            if (!in(n.date))
                continue;
            for (const Line &l : n.lines) {
                // operator[] creates a zeroed group for a key on first use.
                Sums &s = out[saleKey(n, l)];
                // Signed base quantity: a type-2 note with 2.5 of unit 2 gives -25.
                const double base = n.sign() * l.qty * kUnitRate.at(l.unit);
                s.qty += base;
                s.sale += n.sign() * l.fund;
                s.inner += base * l.innerPrice;
                s.cost += base * l.costPrice;
                // (signed fund − base × inner price) × rate / 100. Fund 100, base 5, inner price
                // 12 and rate 10 give (100 − 60) × 0.1 = 4.
                s.commission += (n.sign() * l.fund - base * l.innerPrice) * l.profitRate / 100.0;
                s.hasSales = true;
            }
        }
        for (const Outlay &o : outlays)
            if (in(o.date))
                out[outlayKey(o)].outlay += o.sign * o.fund;
        return out;
    }
};

double num(TDataSet *ds, const char *field)
{
    // Reads the current row's field as a float.
    return ds->FieldByName(QString::fromLatin1(field))->AsFloat();
}

// Both ends are set at midnight, covering January 2024 with both edge days included.
void setPeriod(TSaleWhere &where)
{
    where.BeginDateFld->setAsVariant(QDateTime(kPeriodBegin, QTime()));
    where.EndDateFld->setAsVariant(QDateTime(kPeriodEnd, QTime()));
}

} // namespace

class TestCrossCheck : public QObject
{
    Q_OBJECT

private:
    // A new database is built for each test in init and dropped in cleanup.
    std::unique_ptr<TestDatabase> db;
    // Regenerated for each test from the same seed.
    Firm firm;

    // Compares a profit view's rows with the expected groups, keyed by the row's key text.
    template<class View>
    void compareProfit(const char *keyField, const std::map<QString, Firm::Sums> &expected,
                       bool expensesCount, bool commission, bool everyMasterRow)
    {
        // Every profit view is queried for the same period, so its groups match grouped's.
        TSaleWhere where;
        setPeriod(where);
        View view;
        view.Query(&where);
        TDataSet *ds = view.GetDataSet();
        QVERIFY(ds->Active());
        int withFigures = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString key = ds->FieldByName(QString::fromLatin1(keyField))->AsString();
            const auto it = expected.find(key);
            // A row whose key has no group must show zeros throughout.
            const Firm::Sums e = it == expected.end() ? Firm::Sums{} : it->second;
            // Counts the rows that should appear in a view that lists only keys with figures.
            if (e.hasSales || (expensesCount && e.outlay != 0))
                ++withFigures;
            // qFuzzyCompare cannot compare with zero, so both sides are shifted by 1. The expected
            // values are rounded to the cent as the view stores them.
            QVERIFY2(qFuzzyCompare(1 + num(ds, "SaleFund"), 1 + cents(e.sale)), qPrintable(key));
            QVERIFY2(qFuzzyCompare(1 + num(ds, "CostFund"), 1 + cents(e.cost)), qPrintable(key));
            QVERIFY2(qFuzzyCompare(1 + num(ds, "InnerFund"), 1 + cents(e.inner)), qPrintable(key));
            // Quantities are compared unrounded, within 1e-6.
            QVERIFY2(std::abs(num(ds, "Qty") - e.qty) < 1e-6, qPrintable(key));
            const double outlay = expensesCount ? e.outlay : 0.0;
            // With commission, profit is commission less expenses; otherwise sales less cost less
            // expenses. Expenses count only where expensesCount is set.
            const double profit = commission ? e.commission - outlay : e.sale - e.cost - outlay;
            if (e.hasSales || outlay != 0)
                QVERIFY2(std::abs(num(ds, "ProfitFund") - profit) < 0.0051,
                         qPrintable(QStringLiteral("%1: %2 <> %3")
                                            .arg(key)
                                            .arg(num(ds, "ProfitFund"))
                                            .arg(profit)));
        }
        // A view that lists every master row may also show customers with nothing. Otherwise the
        // row count must equal the rows with figures.
        if (!everyMasterRow)
            QCOMPARE(ds->RecordCount(), withFigures);
    }

private Q_SLOTS:
    void init()
    {
        // The order matters: the database first, then the firm's rows, then the master data sets,
        // which are built only once the tables hold the firm.
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        // Resetting empties the vectors. Without it, generate would append a second copy to the
        // previous test's documents.
        firm = Firm();
        firm.generate();
        firm.write();
        CreateGlobalMasterDataSets();
        GetWareClassSet()->Load();
        BuildDisplayFormats();
    }
    void cleanup()
    {
        // The shared query set is closed before its database goes away.
        gQuerySet->DataSet()->Close();
        db.reset();
    }

    // Statement and detailed ledger of each customer for the period: the carried-forward row,
    // the number of movements and the end balance agree with the documents and with each other.
    void ledgersAgreeWithTheDocuments()
    {
        for (int c = 1; c <= kClients; ++c) {
            // The carried balance is everything up to the day before the period, from the start of
            // the data.
            const double carried = cents(firm.receivable(c, {}, kPeriodBegin.addDays(-1)));
            const double end = cents(carried + firm.receivable(c, kPeriodBegin, kPeriodEnd));
            TShldinBook book;
            book.Query(c, kPeriodBegin, kPeriodEnd);
            TDataSet *ds = book.DataSet();
            ds->First();
            // The first row is the carried-forward row, marked by type -1.
            QCOMPARE(book.TypeIdFld->AsInteger(), -1);
            QCOMPARE(book.BalanceFld->AsFloat(), carried);
            // One carried-forward row plus one row per movement.
            QCOMPARE(ds->RecordCount(), 1 + firm.movements(c, kPeriodBegin, kPeriodEnd));
            ds->Last();
            // The last row's running balance must be the carried balance plus the period's
            // movements.
            QCOMPARE(book.BalanceFld->AsFloat(), end);

            TShldinBookdl detailed;
            detailed.Query(c, kPeriodBegin, kPeriodEnd);
            detailed.DataSet()->First();
            // The detailed ledger must open and close on the same balances as the statement.
            QCOMPARE(detailed.BalanceFld->AsFloat(), carried);
            detailed.DataSet()->Last();
            QCOMPARE(detailed.BalanceFld->AsFloat(), end);
        }
    }

    // The balance list, the calculator and the statements up to today say the same per customer,
    // and the list's total is the sum of the statements' end balances.
    void balancesAgreeWithTheStatements()
    {
        TShldinFundSet set;
        // Empty arguments ask for every customer, hence kClients rows.
        set.Query(QString(), QString(), QString());
        TShldinFundCalc calc;
        calc.Prepare(); // now
        TDataSet *ds = set.DataSet();
        QCOMPARE(ds->RecordCount(), kClients);
        double listTotal = 0;
        double statementTotal = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const int c = set.ClientIdFld->AsInteger();
            // Over all dates and without prepayments, as the list's receivable column stands apart
            // from its prepaid column.
            const double receivable = cents(firm.receivable(c, {}, {}, false));
            const double prepaid = cents(firm.prepaid(c));
            QCOMPARE(set.ShldinFundFld->AsFloat(), receivable);
            QCOMPARE(set.PreoutFundFld->AsFloat(), prepaid);
            // Balance is receivable less prepaid, e.g. 120.00 − 30.00 = 90.00.
            QCOMPARE(set.BalanceFundFld->AsFloat(), cents(receivable - prepaid));
            QCOMPARE(calc.Receivable(c), receivable);
            QCOMPARE(calc.Prepaid(c), prepaid);
            listTotal += set.BalanceFundFld->AsFloat();

            TShldinBook book;
            // From 2023-01-01, before every generated date, to today. Its end balance includes
            // prepayments as reductions, so it equals the list's balance.
            book.Query(c, QDate(2023, 1, 1), QDate::currentDate());
            book.DataSet()->Last();
            QCOMPARE(book.BalanceFld->AsFloat(), set.BalanceFundFld->AsFloat());
            statementTotal += book.BalanceFld->AsFloat();
        }
        // Both totals are rounded before comparing, so summing in a different order cannot split
        // them.
        QCOMPARE(cents(listTotal), cents(statementTotal));
    }

    // Profit by customer, department, salesman, goods and class against the generated lines;
    // every summary adds up to the same sales total.
    void profitAgreesWithTheLines()
    {
        // Each grouping pairs a key for sales lines with a key for expenses. Goods and class use
        // "-" for expenses, a key no view row has, so their expenses never reach a compared row.
        const auto byClient = firm.grouped(
                [](const Note &n, const Line &) { return QString::number(n.client); },
                [](const Outlay &o) { return QString::number(o.client); });
        const auto byHouse = firm.grouped(
                [](const Note &n, const Line &) { return QString::number(n.house); },
                [](const Outlay &o) { return QString::number(o.house); });
        const auto bySaleman = firm.grouped(
                [](const Note &n, const Line &) { return QString::number(n.saleman); },
                [](const Outlay &o) { return QString::number(o.saleman); });
        const auto byWare = firm.grouped(
                [](const Note &, const Line &l) { return QString::number(l.ware); },
                [](const Outlay &) { return QStringLiteral("-"); });
        const auto byClass = firm.grouped(
                [](const Note &, const Line &l) { return kWareClass.at(l.ware); },
                [](const Outlay &) { return QStringLiteral("-"); });
        // Customer and department profit is sales less cost less expenses. Salesman profit is
        // commission less expenses. Goods and class ignore expenses and list only keys with sales.
        compareProfit<TSumByClient>("ClientId", byClient, true, false, true);
        compareProfit<TSumByHouse>("HouseId", byHouse, true, false, true);
        compareProfit<TSumBySaleman>("SalemanId", bySaleman, true, true, true);
        compareProfit<TSumByWare>("WareId", byWare, false, false, false);
        compareProfit<TSumByWareclass>("ClassId", byClass, false, false, false);
    }

    // The delivery views and the profit summaries count the same sales in the period.
    void salesTotalsAgree()
    {
        // The sum of the period's signed line funds, before freight and allowance, rounded once at
        // the end.
        double expected = 0;
        for (const Note &n : firm.notes)
            if (n.date >= kPeriodBegin && n.date <= kPeriodEnd)
                for (const Line &l : n.lines)
                    expected += n.sign() * l.fund;
        expected = cents(expected);
        TSaleWhere where;
        setPeriod(where);
        // Sums one column over all rows, then rounds the total to the cent.
        auto total = [](TDataSet *ds, const char *field) {
            double sum = 0;
            for (ds->First(); !ds->Eof(); ds->Next())
                sum += ds->FieldByName(QString::fromLatin1(field))->AsFloat();
            return cents(sum);
        };
        TSaleDetails details;
        details.Query(&where);
        QCOMPARE(total(details.GetDataSet(), "Fund"), expected);
        TSaleBillSums bills;
        bills.Query(&where);
        QCOMPARE(total(bills.GetDataSet(), "Fund"), expected);
        TSumByWare wares;
        wares.Query(&where);
        QCOMPARE(total(wares.GetDataSet(), "SaleFund"), expected);
        TSumByWareclass classes;
        classes.Query(&where);
        QCOMPARE(total(classes.GetDataSet(), "SaleFund"), expected);
        TSumByClient clients;
        clients.Query(&where);
        QCOMPARE(total(clients.GetDataSet(), "SaleFund"), expected);

        // What the notes of the period are worth, and what is left of them after receipts.
        double notes = 0;
        for (const Note &n : firm.notes)
            if (n.date >= kPeriodBegin && n.date <= kPeriodEnd && !n.lines.empty())
                notes += n.sign() * n.total;
        TSaleGathering gathering;
        gathering.Query(&where);
        QCOMPARE(total(gathering.GetDataSet(), "TotalFund"), cents(notes));
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because a Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestCrossCheck)
#include "test_crosscheck.moc"
