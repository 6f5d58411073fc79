// Receivables: the sums per customer, the statement, the detailed ledger and the balance
// list, on a hand-worked firm and on a generated one whose figures are worked out again here
// from the tables by a plain path.

#include "TestSupport.h"
#include "data/Database.h"
#include "data/qxProj.h"
#include "masterdata/Objs.h"
#include "masterdata/SharedSettings.h"
#include "reports/BizlayPrivate.h"
#include "reports/BizlayShldin.h"

#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <memory>

namespace {

// Every fixture statement goes through the global database's Execute.
void exec(const QString &sql)
{
    gDatabase->Execute(sql);
}

// Rounds to two places with the program's RoundByFormat. The expected rows assume half a cent goes
// away from zero: 3 x 1.115 = 3.345 gives 3.35, and -2.675 gives -2.68.
double cents(double v)
{
    return RoundByFormat(v, QStringLiteral("0.00"));
}

// Makes an SQL string literal by wrapping the text in single quotes and doubling every quote
// inside it, so O'Neil becomes 'O''Neil'.
QString q(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''"))
            + QLatin1Char('\'');
}

// One delivery-note line as the builders write it: goods id, unit id, quantity, unit price and
// discount factor.
struct Line
{
    int ware;
    int unit;
    double qty;
    double price;
    double discount;
    double fund = -1; // the amount as stored; -1: Qty x Price x Discount to the cent

    // Without a stored amount the line is Qty x Price x Discount rounded to the cent; 7 x 3.335 x
    // 1 gives 23.35. S5's second line stores 100 although 3 x 33.33 would be 99.99.
    double amount() const { return fund >= 0 ? fund : cents(qty * price * discount); }
};

// A delivery note as the program writes it: each line's amount rounded to the cent, the total
// the lines plus freight less allowance.
void sale(int id, const QString &code, const QString &date, const QString &time, int client,
          int type, const QList<Line> &lines, double freight = 0, double allowance = 0)
{
    // Line ids count every call across the whole firm. S1's single line takes id 1, so S2's first
    // line is 2, and detailedLines expects its remark "行2".
    static int dlId = 0;
    // Every firm builder writes sale id 1 first, so a new firm starts its line ids at 1 again.
    if (id == 1)
        dlId = 0;
    double total = 0;
    for (const Line &l : lines)
        total += l.amount();
    // For S2: 216.90 + 23.35 + 0.50 = 240.75, plus 15 freight, less 5.25 allowance, gives
    // TotalFund 250.50. A negative allowance raises the total.
    total = cents(total + freight - allowance);
    exec(QStringLiteral("insert into sale(Id, Code, BizDate, BillTime, ClientId, HouseId, "
                        "SalemanId, TypeId, TotalFund, Transcosts, DiscountFund, Note) "
                        "values (%1, %2, %3, %4, %5, 1, 1, %6, %7, %8, %9, %10)")
                 .arg(id)
                 .arg(q(code), q(date), q(date + QLatin1Char(' ') + time))
                 .arg(client)
                 .arg(type)
                 .arg(total)
                 .arg(freight)
                 .arg(allowance)
                 .arg(q(QStringLiteral("备注") + code)));
    // The stored Fund is the same rounded amount that was added into TotalFund, so the lines of a
    // note sum to its goods total.
    for (const Line &l : lines) {
        const int lineId = ++dlId;
        exec(QStringLiteral("insert into saledl(dlId, MastId, WareId, UnitId, Qty, Price, "
                            "Discount, Fund, dlNote) values (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                     .arg(lineId)
                     .arg(id)
                     .arg(l.ware)
                     .arg(l.unit)
                     .arg(l.qty)
                     .arg(l.price)
                     .arg(l.discount)
                     .arg(l.amount())
                     .arg(q(QStringLiteral("行%1").arg(lineId))));
    }
}

// Writes one receipt on bank 1. The ledger moves the balance by Sign x (PayFund + OtherFund +
// Prefund), with DisFund as a second movement of the same sign.
void receipt(int id, const QString &code, const QString &date, const QString &time, int client,
             int sign, double pay, double dis, double pre = 0, double other = 0)
{
    exec(QStringLiteral("insert into receipt(Id, Code, BizDate, BillTime, ClientId, Sign, "
                        "PayFund, DisFund, Prefund, OtherFund, BankId) "
                        "values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, 1)")
                 .arg(id)
                 .arg(q(code), q(date), q(date + QLatin1Char(' ') + time))
                 .arg(client)
                 .arg(sign)
                 .arg(pay)
                 .arg(dis)
                 .arg(pre)
                 .arg(other));
}

// Writes one other receivable on item 1 ("包装费"). Its signed amount, Sign x Fund, goes straight
// into the balance.
void shouldin(int id, const QString &code, const QString &date, const QString &time, int client,
              int sign, double fund)
{
    exec(QStringLiteral("insert into shouldin(Id, Code, BizDate, BillTime, ClientId, ItemId, "
                        "Sign, Fund) values (%1, %2, %3, %4, %5, 1, %6, %7)")
                 .arg(id)
                 .arg(q(code), q(date), q(date + QLatin1Char(' ') + time))
                 .arg(client)
                 .arg(sign)
                 .arg(fund));
}

// One goods id and one unit id beyond those the builders use, plus the single warehouse, employee,
// bank and receivable item. The builders hard-code HouseId, SalemanId, BankId and ItemId as 1.
void masterData()
{
    exec("insert into Ware(Id, Code, Name) values (1, 'A-01', '马达')");
    exec("insert into Ware(Id, Code, Name) values (2, 'B-02', '螺丝')");
    exec("insert into unit(Id, Name, Rate) values (1, '瓶', 1)");
    exec("insert into unit(Id, Name, Rate) values (2, '箱', 12)");
    exec("insert into warehouse(Id, Name) values (1, '一部')");
    exec("insert into employee(Id, Name) values (1, '张三')");
    exec("insert into fn_bank(Id, Name) values (1, '现金')");
    exec("insert into shouldin_item(Id, Name) values (1, '包装费')");
}

// The firm worked by hand (see the expected rows below).
void handFirm()
{
    // The expected figures in the data tables below are worked from these documents by hand.
    masterData();
    exec("insert into Client(Id, Name, LookId, Tel) values (1, '华强公司', 'HQ', '0512-1234')");
    exec("insert into Client(Id, Name, LookId, Tel) values (2, '远大商行', 'YD', '021-5555')");
    // The quote, the percent sign and the underscore are there for the balance-list search tests,
    // which must match them literally.
    exec("insert into Client(Id, Name, LookId, Tel) "
         "values (3, 'O''Neil 50%贸易', 'ON_1', '138')");
    // Its telephone is null, so a telephone search never lists it.
    exec("insert into Client(Id, Name, LookId, Tel) values (4, '空白客户', 'KB', null)");
    exec("insert into Client(Id, Name, LookId, Tel) values (5, '预付客户', 'YF', '021-7777')");
    exec("insert into Client(Id, Name, LookId, Tel) values (6, '新客户', 'XK', '139')");
    exec("insert into Client(Id, Name, LookId, Tel) values (7, '尾数客户', 'WS', '137')");

    // Customer 1: one note before March, everything of March, one note after it.
    sale(1, "S1", "2024-02-10", "09:00:00", 1, 1, {{2, 1, 3, 1.115, 1}});
    sale(2, "S2", "2024-03-01", "09:00:00", 1, 1,
         {{1, 2, 2, 120.5, 0.9}, {2, 1, 7, 3.335, 1}, {2, 1, 1, 0.5, 1}}, 15, 5.25);
    receipt(1, "R1", "2024-03-05", "10:00:00", 1, 1, 100, 2.5);
    shouldin(1, "Y1", "2024-03-10", "10:00:00", 1, 1, 12.34);
    shouldin(2, "Y2", "2024-03-12", "10:00:00", 1, -1, 2.34);
    // A return whose freight was refunded: the freight is negative.
    sale(3, "S3", "2024-03-15", "09:00:00", 1, 2, {{1, 1, 2, 10, 1}}, -3, 0);
    // Pay 50, prepaid 30 and other 10 make one 90.00 row. The 30 also shows as customer 1's
    // prepaid part.
    receipt(2, "R2", "2024-03-20", "10:00:00", 1, 1, 50, 0, 30, 10);
    // A negative allowance (a surcharge) and a negative receipt discount; a line whose amount
    // was agreed at 100 for three at 33.33.
    sale(5, "S5", "2024-03-25", "09:00:00", 1, 1, {{2, 1, 10, 1, 1}, {1, 1, 3, 33.33, 1, 100}},
         0, -1.5);
    // Pay 0 still gives a 0.00 row. The discount of -1 goes the other way and raises the balance
    // by 1.00.
    receipt(4, "R4", "2024-03-26", "10:00:00", 1, 1, 0, -1);
    // Sign -1 reverses the payment, so 5.00 is added to the balance.
    receipt(3, "R3", "2024-03-31", "10:00:00", 1, -1, 5, 0);
    sale(4, "S4", "2024-04-01", "09:00:00", 1, 1, {{2, 1, 99, 1, 1}});

    // Customer 2: a prepayment larger than what was delivered.
    sale(6, "S6", "2024-03-02", "09:00:00", 2, 1, {{1, 1, 1, 100, 1}});
    receipt(5, "R5", "2024-03-03", "10:00:00", 2, 1, 0, 0, 500);
    // Customer 3: one note in January.
    sale(7, "S7", "2024-01-05", "09:00:00", 3, 1, {{1, 1, 2, 100, 1}});
    // Customer 5: a prepayment only.
    receipt(6, "R6", "2024-02-01", "10:00:00", 5, 1, 0, 0, 80);
    // Customer 6: the example of a new customer.
    sale(8, "S8", "2024-03-01", "09:00:00", 6, 1, {{1, 1, 1, 100, 1}});
    receipt(7, "R7", "2024-03-02", "10:00:00", 6, 1, 30, 0);
    // Customer 7: an amount of half a cent, to be rounded away from zero.
    shouldin(3, "Y3", "2024-03-04", "10:00:00", 7, -1, 2.675);
}

// Owns the per-test database. cleanup() tears it down after every test function.
struct Fixture
{
    std::unique_ptr<TestDatabase> db;

    // Returns false when the database cannot be used. The firm is written before the global
    // master-data sets are built, so those sets see its customers and goods; tests that insert
    // afterwards check the late-read paths.
    bool setUp(const std::function<void()> &firm)
    {
        db = std::make_unique<TestDatabase>();
        // A Postgres run without PELMAR_TEST_PG set is not set up at all.
        if (TestUsesPostgres() && qEnvironmentVariableIsEmpty("PELMAR_TEST_PG"))
            return false;
        if (!db->ok())
            return false;
        firm();
        CreateGlobalMasterDataSets();
        BuildDisplayFormats();
        return true;
    }

    void tearDown()
    {
        // The global query set's data set is closed while the database still exists; only then is
        // the database released.
        gQuerySet->DataSet()->Close();
        db.reset();
    }
};

// When setup fails, the decision is left to PELMAR_REQUIRE_DB with the fixture's database.
#define SETUP(firm)                                                                                \
    do {                                                                                           \
        if (!fx.setUp(firm))                                                                       \
            PELMAR_REQUIRE_DB(*fx.db);                                                             \
    } while (false)

// A ledger row as the tests compare it: money as text with two places, empty for none.
struct Row
{
    QString date;
    QString brief;
    QString in;
    QString out;
    QString balance;
    // Holds the ledger's TypeId. In the expected tables it is -1 for the carried row, 1 for a
    // note, 2 for a receipt and 3 for another receivable.
    int kind;
    QString code;

    bool operator==(const Row &) const = default;
};

} // namespace

// Needed so QList<Row> can be a QTest data column.
Q_DECLARE_METATYPE(Row)

namespace {

// A null field becomes empty text, so "no amount" differs from a zero amount: R4's payment shows
// "0.00".
QString moneyText(TField *f)
{
    return f->IsNull() ? QString() : QString::number(f->AsFloat(), 'f', 2);
}

// Reads from the first record to the end, so the cursor is left past the last row.
QList<Row> rowsOf(TDataSet *ds)
{
    QList<Row> rows;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        rows.append({ds->FieldByName("BizDate")->AsDateTime().date().toString(Qt::ISODate),
                     ds->FieldByName("Brief")->AsString(), moneyText(ds->FieldByName("InFund")),
                     moneyText(ds->FieldByName("OutFund")),
                     moneyText(ds->FieldByName("BalanceFund")),
                     ds->FieldByName("TypeId")->AsInteger(), ds->FieldByName("BillCode")->AsString()});
    }
    return rows;
}

// One line per row, cells joined by "|", for readable failure messages.
QString dump(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out << QStringList {r.date, r.brief, r.in, r.out, r.balance, QString::number(r.kind), r.code}
                        .join(QLatin1Char('|'));
    return out.join(QLatin1Char('\n'));
}

// Each argument is evaluated once into a local. On a difference the test fails with both tables
// dumped.
#define COMPARE_ROWS(actual, expected)                                                             \
    do {                                                                                           \
        const QList<Row> a_ = (actual);                                                            \
        const QList<Row> e_ = (expected);                                                          \
        if (a_ != e_)                                                                              \
            QFAIL(qPrintable(QStringLiteral("rows differ\nactual:\n%1\nexpected:\n%2")            \
                                     .arg(dump(a_), dump(e_))));                                   \
    } while (false)

// Moves the cursor to the last record as a side effect.
double lastBalance(TDataSet *ds)
{
    ds->Last();
    return ds->FieldByName("BalanceFund")->AsFloat();
}

// ---------------------------------------------------------------------------------------------
// The plain path for the generated firm: each table read by itself, the movements put in order
// and added up here.

struct Movement
{
    QDate date;
    QString time;
    // Tie-breaker within one date and time: 0 for goods lines, whole notes and other receivables;
    // 1 for freight and receipts; 2 for allowances.
    int order;
    int id;
    // The saledl line id for a goods line and 1 for a receipt's discount, so lines keep their id
    // order and a discount follows its payment.
    int sub;
    QString brief;
    double amount;
    // Same coding as Row::kind: 1 note, 2 receipt, 3 other receivable.
    int kind;
    QString code;
};

// Brings BillTime to "yyyy-MM-dd HH:mm:ss" whether the driver returns a QDateTime or text, so
// times sort as plain strings on every backend.
QString timeText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString().left(19).replace(QLatin1Char('T'), QLatin1Char(' '));
}

// Reads each table separately, keeps the documents dated from begin to end, and sorts them by
// date, time, order, kind, id and sub. With detailed set, a note becomes its signed lines, then
// its freight, then its allowance.
QList<Movement> movementsOf(int client, const QDate &begin, const QDate &end, bool detailed)
{
    QList<Movement> list;
    const auto inPeriod = [&](const QVariant &v) {
        const QDate d = bizlay::dateOf(v);
        return d >= begin && d <= end;
    };
    // The inner join with saletype drops a note whose TypeId matches no type, the rule
    // noteWithoutTypeCountsNowhere checks. The type's Sign turns returns negative.
    QSqlQuery s = gDatabase->OpenQuery(QStringLiteral(
            "select m.Id, m.Code, m.BizDate, m.BillTime, t.Name, t.Sign, m.TotalFund, "
            "m.Transcosts, m.DiscountFund from sale m, saletype t where m.TypeId=t.Id and "
            "m.ClientId=%1").arg(client));
    struct Note
    {
        Movement m;
        int sign;
        double freight, allowance;
    };
    QList<Note> notes;
    while (s.next()) {
        if (!inPeriod(s.value(2)))
            continue;
        // The whole-note movement: sign x TotalFund. For return S3 that is -1 x 17 = -17.
        notes.append({{bizlay::dateOf(s.value(2)), timeText(s.value(3)), 0, s.value(0).toInt(), 0,
                       s.value(4).toString(), s.value(5).toInt() * s.value(6).toDouble(), 1,
                       s.value(1).toString()},
                      s.value(5).toInt(),
                      s.value(7).toDouble(),
                      s.value(8).toDouble()});
    }
    for (const Note &n : notes) {
        if (!detailed) {
            list << n.m;
            continue;
        }
        // No ORDER BY is needed here; the final sort orders the lines by sub, which is dlId.
        QSqlQuery d = gDatabase->OpenQuery(
                QStringLiteral("select dlId, Fund from saledl where MastId=%1").arg(n.m.id));
        while (d.next()) {
            Movement m = n.m;
            m.sub = d.value(0).toInt();
            m.amount = n.sign * d.value(1).toDouble();
            list << m;
        }
        // A zero freight or allowance gives no row; a negative one does. For S3 the freight is -1
        // x -3, listed as 3.00 in.
        if (n.freight != 0) {
            Movement m = n.m;
            m.order = 1;
            m.brief += QStringLiteral(" 运费");
            m.amount = n.sign * n.freight;
            list << m;
        }
        if (n.allowance != 0) {
            Movement m = n.m;
            m.order = 2;
            m.brief += QStringLiteral(" 折让");
            // An allowance lowers a sale. S5's -1.5 therefore becomes +1.50, listed under "折让" as
            // money in.
            m.amount = -n.sign * n.allowance;
            list << m;
        }
    }
    // The brief is "应收 " followed by the item name, matching the ledger's "应收 包装费".
    QSqlQuery o = gDatabase->OpenQuery(QStringLiteral(
            "select s.Id, s.Code, s.BizDate, s.BillTime, i.Name, s.Sign, s.Fund "
            "from shouldin s, shouldin_item i where s.ItemId=i.Id and s.ClientId=%1").arg(client));
    while (o.next()) {
        if (inPeriod(o.value(2)))
            list << Movement {bizlay::dateOf(o.value(2)), timeText(o.value(3)), 0,
                              o.value(0).toInt(), 0, QStringLiteral("应收 ") + o.value(4).toString(),
                              o.value(5).toInt() * o.value(6).toDouble(), 3, o.value(1).toString()};
    }
    QSqlQuery r = gDatabase->OpenQuery(QStringLiteral(
            "select Id, Code, BizDate, BillTime, Sign, PayFund, OtherFund, Prefund, DisFund "
            "from receipt where ClientId=%1").arg(client));
    while (r.next()) {
        if (!inPeriod(r.value(2)))
            continue;
        const int sign = r.value(4).toInt();
        // Prepaid money is part of the receipt row, so a prepayment lowers the balance on the day
        // it is received.
        Movement m {bizlay::dateOf(r.value(2)), timeText(r.value(3)), 1, r.value(0).toInt(), 0,
                    QStringLiteral("收款 "),
                    -sign * (r.value(5).toDouble() + r.value(6).toDouble() + r.value(7).toDouble()),
                    2, r.value(1).toString()};
        list << m;
        // A nonzero discount gets its own row with the same date, time and code; R4's -1 gives
        // +1.00.
        if (r.value(8).toDouble() != 0) {
            m.sub = 1;
            m.brief = QStringLiteral("折扣 ");
            m.amount = -sign * r.value(8).toDouble();
            list << m;
        }
    }
    // std::tie compares member by member, so same-day documents fall back to time, then order,
    // kind, id and sub. This makes the expected order fully determined.
    std::sort(list.begin(), list.end(), [](const Movement &a, const Movement &b) {
        return std::tie(a.date, a.time, a.order, a.kind, a.id, a.sub)
                < std::tie(b.date, b.time, b.order, b.kind, b.id, b.sub);
    });
    return list;
}

// What a customer owes up to a date, each document read by itself: receivable and prepaid.
QPair<double, double> owedUpTo(int client, const QDate &day)
{
    // Receivable is every movement up to the day with prepayments added back; prepaid is the
    // signed sum of Prefund. For customer 1 at 31 March: 171.85 + 30 = 201.85 and 30.
    double receivable = 0;
    double prepaid = 0;
    // The summary path is enough, since the detailed rows of a note add up to its total.
    const QList<Movement> all = movementsOf(client, QDate(1900, 1, 1), day, false);
    for (const Movement &m : all)
        receivable += m.amount;
    QSqlQuery r = gDatabase->OpenQuery(
            QStringLiteral("select BizDate, Sign, Prefund from receipt where ClientId=%1").arg(client));
    while (r.next()) {
        if (bizlay::dateOf(r.value(0)) <= day) {
            const double pre = r.value(1).toInt() * r.value(2).toDouble();
            prepaid += pre;
            receivable += pre; // the ledger took it off with the receipt
        }
    }
    // Each part is rounded once, after summing at full precision.
    return {cents(receivable), cents(prepaid)};
}

// The ledger the report should produce: a carried row dated the day before begin, then one row per
// movement with a running balance rounded at each step.
QList<Row> expectedLedger(int client, const QDate &begin, const QDate &end, bool detailed)
{
    // The carried balance is receivable less prepaid up to the day before, which equals the plain
    // sum of all earlier movements.
    const auto [receivable, prepaid] = owedUpTo(client, begin.addDays(-1));
    double running = cents(receivable - prepaid);

    // The carried row has no amounts, kind -1 and no code.
    QList<Row> rows {{begin.addDays(-1).toString(Qt::ISODate), QStringLiteral("结存"), QString(),
                      QString(), QString::number(running, 'f', 2), -1, QString()}};
    for (const Movement &m : movementsOf(client, begin, end, detailed)) {
        // A positive amount is money in. Zero or negative is money out, so a zero payment shows
        // "0.00" out, as R4 does.
        const double a = cents(m.amount);
        running = cents(running + a);
        rows.append({m.date.toString(Qt::ISODate), m.brief,
                     a > 0 ? QString::number(a, 'f', 2) : QString(),
                     a > 0 ? QString() : QString::number(-a, 'f', 2),
                     QString::number(running, 'f', 2), m.kind, m.code});
    }
    return rows;
}

// A small firm drawn at random: customers with notes in two units, returns, freight and
// allowances of either sign, partial receipts, prepayments, refunds, discounts and other
// receivables, many of them on the edges of March 2024.
void generatedFirm()
{
    masterData();
    // A fixed seed gives the same firm on every run, so a failure can be repeated.
    QRandomGenerator rng(20240301);
    // bounded(n) yields 0 to n-1.
    const auto pick = [&](int n) { return int(rng.bounded(n)); };
    for (int c = 1; c <= 6; ++c)
        exec(QStringLiteral("insert into Client(Id, Name, LookId) values (%1, '客户%1', 'K%1')").arg(c));
    // 29 February, 1 March, 31 March and 1 April sit on the period edges. The repeated March days
    // make several documents share a day.
    const QStringList dates = {"2024-01-15", "2024-02-29", "2024-03-01", "2024-03-01",
                               "2024-03-16", "2024-03-31", "2024-03-31", "2024-04-01"};
    // The repeated 09:30 makes documents share a time, so the sort's later keys decide the order.
    const QStringList times = {"08:00:00", "09:30:00", "09:30:00", "14:00:00"};
    int saleId = 0;
    int receiptId = 0;
    int otherId = 0;
    for (int i = 0; i < 40; ++i) {
        const int client = 1 + pick(6);
        const QString date = dates.at(pick(int(dates.size())));
        const QString time = times.at(pick(int(times.size())));
        switch (pick(4)) {
        case 0:
        case 1: {
            QList<Line> lines;
            for (int l = 0, n = 1 + pick(3); l < n; ++l)
                lines.append({1 + pick(2), 1 + pick(2), double(1 + pick(20)),
                              (1 + pick(5000)) / 1000.0, pick(3) ? 1.0 : 0.95});
            // Freight is -3.75 to 7.50 in steps of 1.25, nonzero in about a third of notes. The
            // allowance is -2.25 to 4.50 in steps of 0.75.
            const double freight = pick(3) ? 0 : (pick(10) - 3) * 1.25;
            const double allowance = pick(3) ? 0 : (pick(10) - 3) * 0.75;
            ++saleId;
            // Prices of three decimals and the 0.95 factor force cent rounding per line. About one
            // note in five is type 2, a return.
            sale(saleId, QStringLiteral("S%1").arg(saleId), date, time, client, pick(5) ? 1 : 2,
                 lines, freight, allowance);
            break;
        }
        case 2: {
            ++receiptId;
            // About one receipt in six is a refund (Sign -1). Amounts are pay 0, 12.5 or 25; a
            // discount in half-units; a prepayment of 0 to 60; and sometimes 3.3 other.
            receipt(receiptId, QStringLiteral("R%1").arg(receiptId), date, time, client,
                    pick(6) ? 1 : -1, pick(3) * 12.5, pick(3) ? 0 : pick(5) * 0.5,
                    pick(3) ? 0 : pick(4) * 20.0, pick(4) ? 0 : 3.3);
            break;
        }
        default:
            ++otherId;
            // Other receivables are 0.01 to 9.99, about a third of them negative.
            shouldin(otherId, QStringLiteral("Y%1").arg(otherId), date, time, client,
                     pick(3) ? 1 : -1, (1 + pick(999)) / 100.0);
        }
    }
}

} // namespace

class TestShldin : public QObject
{
    Q_OBJECT

private:
    Fixture fx;
    // March 2024 is the statement period of most rows.
    const QDate march1 {2024, 3, 1};
    const QDate march31 {2024, 3, 31};

private Q_SLOTS:
    // Runs after every test function, so each one starts from a fresh database.
    void cleanup() { fx.tearDown(); }

    // The sums up to a date: the receivable part and the prepaid part, each to the cent.
    void fundCalc_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("receivable");
        QTest::addColumn<double>("prepaid");
        QTest::newRow("before any document") << 1 << QDate(2024, 2, 9) << 0.0 << 0.0;
        QTest::newRow("a note's date counts") << 1 << QDate(2024, 2, 10) << 3.35 << 0.0;
        // 171.85 from the March statement plus the 30 prepaid taken off with R2 gives 201.85. S4
        // on 1 April adds 99, giving 300.85 for the null date.
        QTest::newRow("end of March") << 1 << QDate(2024, 3, 31) << 201.85 << 30.0;
        QTest::newRow("today") << 1 << QDate() << 300.85 << 30.0;
        QTest::newRow("prepayment larger than sales") << 2 << QDate() << 100.0 << 500.0;
        QTest::newRow("prepayment only") << 5 << QDate() << 0.0 << 80.0;
        QTest::newRow("no documents") << 4 << QDate() << 0.0 << 0.0;
        QTest::newRow("unknown customer") << 99 << QDate() << 0.0 << 0.0;
        // -2.675 rounds to -2.68.
        QTest::newRow("half a cent away from zero") << 7 << QDate() << -2.68 << 0.0;
    }
    // The loop prepares once for all customers (0) and once for the one customer. Both must give
    // the same figures.
    void fundCalc()
    {
        SETUP(handFirm);
        QFETCH(int, client);
        QFETCH(QDate, date);
        for (int only : {0, client}) {
            TShldinFundCalc calc;
            calc.Prepare(date, only);
            QTEST(calc.Receivable(client), "receivable");
            QTEST(calc.Prepaid(client), "prepaid");
        }
    }

    // A note whose delivery type is missing counts nowhere: the statement does not list it,
    // so the balance must not hold it either.
    void noteWithoutTypeCountsNowhere()
    {
        SETUP(handFirm);
        // The figure before the note is added is the reference.
        TShldinFundCalc before;
        before.Prepare(QDate(), 1);
        // TypeId is null and TotalFund is 999. The receivable must not move, and no ledger row may
        // carry NT1.
        exec(QStringLiteral("insert into sale(Id, Code, BizDate, BillTime, ClientId, HouseId, "
                            "SalemanId, TypeId, TotalFund) values (900, 'NT1', '2024-03-05', "
                            "'2024-03-05 08:00:00', 1, 1, 1, null, 999)"));
        TShldinFundCalc calc;
        calc.Prepare(QDate(), 1);
        QCOMPARE(calc.Receivable(1), before.Receivable(1));
        TShldinBook book;
        book.Query(1, QDate(2024, 1, 1), QDate::currentDate());
        TDataSet *ds = book.DataSet();
        QVERIFY(!ds->Locate(QStringLiteral("BillCode"), QStringLiteral("NT1")));
        ds->Last();
        // The statement's last balance must equal the calculator's balance, so the two cannot
        // drift apart over such a note.
        QCOMPARE(book.BalanceFld->AsFloat(), calc.Balance(1));
    }

    void statement_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("detailed");
        QTest::addColumn<QList<Row>>("rows");
        const QString sale = QStringLiteral("销售");
        const QString ret = QStringLiteral("退货");
        const QString take = QStringLiteral("收款 ");
        const QString dis = QStringLiteral("折扣 ");
        const QString other = QStringLiteral("应收 包装费");
        // S1 alone, 3 x 1.115 = 3.35, lies before March. S4 on 1 April is after the period and is
        // not listed.
        const Row carried {"2024-02-29", "结存", "", "", "3.35", -1, ""};
        // Documents before the period only make the carried balance; those after it are not
        // listed. A receipt and its discount are two rows; a return and a refund go the other
        // way; a prepayment reduces the balance when it is received.
        QTest::newRow("statement") << 1 << march1 << march31 << false
                                   << QList<Row> {carried,
                                                  {"2024-03-01", sale, "250.50", "", "253.85", 1, "S2"},
                                                  {"2024-03-05", take, "", "100.00", "153.85", 2, "R1"},
                                                  {"2024-03-05", dis, "", "2.50", "151.35", 2, "R1"},
                                                  {"2024-03-10", other, "12.34", "", "163.69", 3, "Y1"},
                                                  {"2024-03-12", other, "", "2.34", "161.35", 3, "Y2"},
                                                  {"2024-03-15", ret, "", "17.00", "144.35", 1, "S3"},
                                                  {"2024-03-20", take, "", "90.00", "54.35", 2, "R2"},
                                                  {"2024-03-25", sale, "111.50", "", "165.85", 1, "S5"},
                                                  {"2024-03-26", take, "", "0.00", "165.85", 2, "R4"},
                                                  {"2024-03-26", dis, "1.00", "", "166.85", 2, "R4"},
                                                  {"2024-03-31", take, "5.00", "", "171.85", 2, "R3"}};
        // Goods lines at their stored amounts, then the freight, then the allowance; a negative
        // freight or allowance is listed as well.
        QTest::newRow("detailed ledger")
                << 1 << march1 << march31 << true
                << QList<Row> {carried,
                               {"2024-03-01", sale, "216.90", "", "220.25", 1, "S2"},
                               {"2024-03-01", sale, "23.35", "", "243.60", 1, "S2"},
                               {"2024-03-01", sale, "0.50", "", "244.10", 1, "S2"},
                               {"2024-03-01", sale + " 运费", "15.00", "", "259.10", 1, "S2"},
                               {"2024-03-01", sale + " 折让", "", "5.25", "253.85", 1, "S2"},
                               {"2024-03-05", take, "", "100.00", "153.85", 2, "R1"},
                               {"2024-03-05", dis, "", "2.50", "151.35", 2, "R1"},
                               {"2024-03-10", other, "12.34", "", "163.69", 3, "Y1"},
                               {"2024-03-12", other, "", "2.34", "161.35", 3, "Y2"},
                               {"2024-03-15", ret, "", "20.00", "141.35", 1, "S3"},
                               {"2024-03-15", ret + " 运费", "3.00", "", "144.35", 1, "S3"},
                               {"2024-03-20", take, "", "90.00", "54.35", 2, "R2"},
                               {"2024-03-25", sale, "10.00", "", "64.35", 1, "S5"},
                               {"2024-03-25", sale, "100.00", "", "164.35", 1, "S5"},
                               {"2024-03-25", sale + " 折让", "1.50", "", "165.85", 1, "S5"},
                               {"2024-03-26", take, "", "0.00", "165.85", 2, "R4"},
                               {"2024-03-26", dis, "1.00", "", "166.85", 2, "R4"},
                               {"2024-03-31", take, "5.00", "", "171.85", 2, "R3"}};
        // The detailed form equals the plain one, since S8 has one line and no freight or
        // allowance.
        const QList<Row> newClient {{"2024-02-29", "结存", "", "", "0.00", -1, ""},
                                    {"2024-03-01", sale, "100.00", "", "100.00", 1, "S8"},
                                    {"2024-03-02", take, "", "30.00", "70.00", 2, "R7"}};
        QTest::newRow("new customer") << 6 << march1 << march31 << false << newClient;
        QTest::newRow("new customer, detailed") << 6 << march1 << march31 << true << newClient;
        const QList<Row> nobody {{"2024-02-29", "结存", "", "", "0.00", -1, ""}};
        // Customer 0 lists only a zero carried row.
        QTest::newRow("no customer chosen") << 0 << march1 << march31 << false << nobody;
        QTest::newRow("no customer chosen, detailed") << 0 << march1 << march31 << true << nobody;
        // S7 (2 x 100) is in January, so February carries 200.00 with no movements.
        QTest::newRow("a period without movements")
                << 3 << QDate(2024, 2, 1) << QDate(2024, 2, 28) << false
                << QList<Row> {{"2024-01-31", "结存", "", "", "200.00", -1, ""}};
        // One negative receivable of 2.675 shows as 2.68 out.
        QTest::newRow("half a cent away from zero")
                << 7 << march1 << march31 << false
                << QList<Row> {{"2024-02-29", "结存", "", "", "0.00", -1, ""},
                               {"2024-03-04", "应收 包装费", "", "2.68", "-2.68", 3, "Y3"}};
    }
    void statement()
    {
        SETUP(handFirm);
        QFETCH(int, client);
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        QFETCH(bool, detailed);
        QFETCH(QList<Row>, rows);
        // Held through the common TLedgerTable base. Ownership is taken before Query runs.
        std::unique_ptr<TLedgerTable> ledger;
        if (detailed) {
            auto *book = new TShldinBookdl;
            ledger.reset(book);
            book->Query(client, begin, end);
        } else {
            auto *book = new TShldinBook;
            ledger.reset(book);
            book->Query(client, begin, end);
        }
        COMPARE_ROWS(rowsOf(ledger->DataSet()), rows);
        QVERIFY(ledger->LostTime() >= 0);
        // The first row is current after a query, and the carried row opens no document.
        ledger->DataSet()->Last();
        ledger->DataSet()->First();
        QCOMPARE(ledger->DataSet()->FieldByName("TypeId")->AsInteger(), LedgerKind::CarriedForward);
        QVERIFY(ledger->DataSet()->FieldByName("BillId")->IsNull());
    }

    // The detailed ledger's goods lines carry their goods, unit, quantity, price and remark,
    // with the goods' names looked up.
    void detailedLines()
    {
        SETUP(handFirm);
        TShldinBookdl book;
        book.Query(1, march1, march31);
        TDataSet *ds = book.DataSet();
        // The first record is the carried row; the next is S2's first goods line.
        ds->First();
        ds->Next();
        // Goods 1 in unit 2 at quantity 2 and price 120.5. The names come through the fields'
        // linked NameFld.
        QCOMPARE(book.WareIdFld->AsInteger(), 1);
        QCOMPARE(book.WareIdFld->NameFld->AsString(), QStringLiteral("马达"));
        QCOMPARE(book.UnitIdFld->NameFld->AsString(), QStringLiteral("箱"));
        QCOMPARE(book.QtyFld->AsFloat(), 2.0);
        QCOMPARE(book.PriceFld->AsFloat(), 120.5);
        QCOMPARE(book.dlNoteFld->AsString(), QStringLiteral("行2"));
        QCOMPARE(book.HouseNameFld->AsString(), QStringLiteral("一部"));
        QCOMPARE(book.BillNoteFld->AsString(), QStringLiteral("备注S2"));
        ds->MoveBy(3); // the freight row
        // MoveBy(3) passes S2's two further goods lines and lands on its freight row. That row has
        // goods id 0 and no quantity but still names bill 2.
        QCOMPARE(book.WareIdFld->AsInteger(), 0);
        QVERIFY(book.QtyFld->IsNull());
        QCOMPARE(book.BillIdFld->AsInteger(), 2);
    }

    // A goods made after the global goods were read still shows its name.
    void detailedLedgerReadsNewGoods()
    {
        SETUP(handFirm);
        // Goods 3 is written after the global goods were read.
        exec("insert into Ware(Id, Code, Name) values (3, 'C-03', '新货')");
        // Customer 4 has no other documents, so this note's line is the ledger's last row.
        sale(9, "S9", "2024-03-30", "09:00:00", 4, 1, {{3, 1, 1, 5, 1}});
        TShldinBookdl book;
        book.Query(4, march1, march31);
        book.DataSet()->Last();
        QCOMPARE(book.WareIdFld->NameFld->AsString(), QStringLiteral("新货"));
    }

    // The balance list: "结余" is "应收款" less "预收款"; the search texts match literally and
    // without regard to case.
    void balances_data()
    {
        QTest::addColumn<QString>("lookId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<QList<int>>("clients");
        // The expected order is by ascending client id.
        const QList<int> everyone {1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("every customer") << "" << "" << "" << everyone;
        // "hq" finds LookId "HQ".
        QTest::newRow("search code, case ignored") << "hq" << "" << "" << QList<int> {1};
        QTest::newRow("name part") << "" << "客户" << "" << QList<int> {4, 5, 6, 7};
        QTest::newRow("telephone") << "" << "" << "021" << QList<int> {2, 5};
        // "Y" also matches YF (customer 5), but 预付客户 lacks "商". Only customer 2 meets all three.
        QTest::newRow("all three") << "Y" << "商" << "021" << QList<int> {2};
        QTest::newRow("quote mark") << "" << "O'Neil" << "" << QList<int> {3};
        QTest::newRow("percent sign literally") << "" << "50%" << "" << QList<int> {3};
        // A lone "%" matches only the name that contains a percent sign.
        QTest::newRow("percent sign alone") << "" << "%" << "" << QList<int> {3};
        QTest::newRow("underscore literally") << "_" << "" << "" << QList<int> {3};
        // The quote-bearing text is matched as text and finds nobody.
        QTest::newRow("no match") << "" << "' or 1=1 --" << "" << QList<int> {};
        QTest::newRow("a telephone nobody has") << "" << "" << "999" << QList<int> {};
    }
    void balances()
    {
        SETUP(handFirm);
        QFETCH(QString, lookId);
        QFETCH(QString, name);
        QFETCH(QString, tel);
        QFETCH(QList<int>, clients);
        TShldinFundSet set;
        QList<QPair<int, int>> progress;
        // Records each (count, position) report. Every count must equal the number listed, and the
        // last report must be (count, count).
        set.setOnProgress([&](int count, int position) { progress.append({count, position}); });
        const int ms = set.Query(lookId, name, tel);
        QCOMPARE(ms, set.LostTime());
        TDataSet *ds = set.DataSet();
        QList<int> listed;
        for (ds->First(); !ds->Eof(); ds->Next())
            listed << set.ClientIdFld->AsInteger();
        QCOMPARE(listed, clients);
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), qMakePair(int(clients.size()), int(clients.size())));
        for (const auto &p : progress)
            QCOMPARE(p.first, int(clients.size()));
    }

    void balanceFigures_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("prepaid");
        QTest::addColumn<double>("receivable");
        QTest::addColumn<double>("balance");
        // 300.85 receivable less 30 prepaid gives 270.85.
        QTest::newRow("everything") << 1 << "华强公司" << 30.0 << 300.85 << 270.85;
        // S6 of 100 against a prepayment of 500 gives -400.
        QTest::newRow("prepaid more than delivered") << 2 << "远大商行" << 500.0 << 100.0 << -400.0;
        QTest::newRow("prepayment only") << 5 << "预付客户" << 80.0 << 0.0 << -80.0;
        QTest::newRow("no documents") << 4 << "空白客户" << 0.0 << 0.0 << 0.0;
        QTest::newRow("half a cent") << 7 << "尾数客户" << 0.0 << -2.68 << -2.68;
    }
    void balanceFigures()
    {
        SETUP(handFirm);
        QFETCH(int, client);
        TShldinFundSet set;
        // Empty search texts list every customer.
        set.Query({}, {}, {});
        TDataSet *ds = set.DataSet();
        QVERIFY(ds->Locate("ClientId", client));
        QTEST(set.ClientIdFld->NameFld->AsString(), "name");
        QTEST(set.PreoutFundFld->AsFloat(), "prepaid");
        QTEST(set.ShldinFundFld->AsFloat(), "receivable");
        QTEST(set.BalanceFundFld->AsFloat(), "balance");
    }

    // A customer made at another workstation after the global customers were read is listed
    // with its name.
    void balancesReadNewCustomers()
    {
        SETUP(handFirm);
        // Customer 8 is written after the global customers were read.
        exec("insert into Client(Id, Name, LookId) values (8, '后来客户', 'HL')");
        TShldinFundSet set;
        set.Query(QStringLiteral("HL"), {}, {});
        QCOMPARE(set.DataSet()->RecordCount(), 1);
        QCOMPARE(set.ClientIdFld->NameFld->AsString(), QStringLiteral("后来客户"));
    }

    // A cancel raised by the progress handler leaves an empty list, not the earlier rows.
    void balancesStopped()
    {
        SETUP(handFirm);
        TShldinFundSet set;
        // The first, uninterrupted query lists all 7 customers.
        set.Query({}, {}, {});
        QCOMPARE(set.DataSet()->RecordCount(), 7);
        // The handler throws at position 2, in the middle of the second query.
        set.setOnProgress([](int, int position) {
            if (position == 2)
                throw EAbort();
        });
        QVERIFY_THROWS_EXCEPTION(EAbort, set.Query({}, {}, {}));
        QVERIFY(set.DataSet()->Active());
        // The data set stays open but holds no rows, not the 7 of the first query.
        QCOMPARE(set.DataSet()->RecordCount(), 0);
    }

    // The generated firm: every ledger and every balance, cell by cell, against the plain path;
    // the statement and the detailed ledger end on the same balance, and so does the balance
    // list, whose sum is the sum of the statements' end balances.
    void generatedFirmAgrees()
    {
        SETUP(generatedFirm);
        TShldinFundSet set;
        set.Query({}, {}, {});
        TDataSet *balances = set.DataSet();
        // Every one of the 6 generated customers is listed, even one without documents.
        QCOMPARE(balances->RecordCount(), 6);
        double listSum = 0;
        double statementSum = 0;
        const QDate today = QDate::currentDate();
        for (int client = 1; client <= 6; ++client) {
            // Three ranges: all of March; from 2 March, so 1 March documents go into the carried
            // row; and from 1 January to today. Only the last one ends where the balance list
            // does.
            for (const auto &[begin, end] : {std::pair {march1, march31},
                                             std::pair {QDate(2024, 3, 2), QDate(2024, 3, 31)},
                                             std::pair {QDate(2024, 1, 1), today}}) {
                TShldinBook book;
                book.Query(client, begin, end);
                TShldinBookdl detail;
                detail.Query(client, begin, end);
                // Names the customer and range in any failure message. The expected table is built
                // again only when a difference is found.
                const QString where = QStringLiteral("customer %1 from %2").arg(client).arg(begin.toString(Qt::ISODate));
                if (rowsOf(book.DataSet()) != expectedLedger(client, begin, end, false))
                    QFAIL(qPrintable(where + "\nactual:\n" + dump(rowsOf(book.DataSet()))
                                     + "\nexpected:\n"
                                     + dump(expectedLedger(client, begin, end, false))));
                if (rowsOf(detail.DataSet()) != expectedLedger(client, begin, end, true))
                    QFAIL(qPrintable(where + "\nactual:\n" + dump(rowsOf(detail.DataSet()))
                                     + "\nexpected:\n"
                                     + dump(expectedLedger(client, begin, end, true))));
                // The summary and detailed ledgers must end on the same balance.
                QCOMPARE(lastBalance(detail.DataSet()), lastBalance(book.DataSet()));
                // Only the range ending today is compared with the balance list and added to the
                // two sums.
                if (end == today) {
                    QVERIFY(balances->Locate("ClientId", client));
                    QCOMPARE(set.BalanceFundFld->AsFloat(), lastBalance(book.DataSet()));
                    listSum += set.BalanceFundFld->AsFloat();
                    statementSum += lastBalance(book.DataSet());
                }
            }
            // The list's two parts must equal those worked from the tables up to today.
            const auto [receivable, prepaid] = owedUpTo(client, today);
            QVERIFY(balances->Locate("ClientId", client));
            QCOMPARE(set.PreoutFundFld->AsFloat(), prepaid);
            QCOMPARE(set.ShldinFundFld->AsFloat(), receivable);
            TShldinFundCalc calc;
            // A calculator prepared for one customer at 31 March must agree with the plain path at
            // that date.
            calc.Prepare(march31, client);
            const auto [r31, p31] = owedUpTo(client, march31);
            QCOMPARE(calc.Prepaid(client), p31);
            QCOMPARE(calc.Receivable(client), r31);
        }
        // Both sums are rounded to the cent before comparing, since adding per-customer balances
        // can leave binary fractions.
        QCOMPARE(cents(listSum), cents(statementSum));
    }
};

QTEST_MAIN(TestShldin)
#include "test_shldin.moc"
