// Speed of the seven summaries over the whole history of a synthetic firm, and of the goods
// summary over its last year. The firm has by default 200,000 delivery notes with about
// 1,000,000 lines, 20,000 orders with about 100,000 lines, 100,000 goods and 20,000 customers,
// written by the firm generator into a scratch SQLite file. Run by
// hand:
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_sums [notes] [orders]
// With PELMAR_BENCH_PG set to a connection string of an empty PostgreSQL database, the firm
// is written there instead and the figures are those of the server.
//
// The generator writes no quotations, plans or expenses; this program adds some by copying
// rows the firm has (quotations and plans from the orders, an expense for one delivery note in
// forty), so that every statement of the summaries has rows to group.
//
// Each figure stands beside the bare QtSql loops over the statements the summary runs (see
// BenchSupport.h), measured in turns with it in the same process.

#include "BenchSupport.h"
#include "common/BenchFirm.h"
#include "data/qxProj.h"
#include "masterdata/Objs.h"
#include "masterdata/SharedSettings.h"
#include "reports/BizlaySums.h"

#include <QApplication>
#include <functional>

using namespace bench;

namespace {

// Runs per figure, for both the bare loops and the view.
const int kRuns = 5;

// The statements of the summaries without criteria, as the views send them.
const QString kLines = QStringLiteral(
        "from sale m, saledl d left join unit u on u.Id=d.UnitId, saletype t "
        "where m.Id=d.MastId and m.TypeId=t.Id ");
// Every sum is multiplied by the sale type's Sign and the unit rate, which defaults to 1 when the
// line has no unit or the rate is null. Sign -1, Qty 2 and Rate 12 give -24 in Qty.
const QString kSums = QStringLiteral(
        "sum(t.Sign*d.Qty*coalesce(u.Rate,1)) as Qty, sum(t.Sign*d.Fund) as SaleFund, "
        "sum(t.Sign*d.InnerPrice*d.Qty*coalesce(u.Rate,1)) as InnerFund, "
        "sum(t.Sign*d.CostPrice*d.Qty*coalesce(u.Rate,1)) as CostFund");
// Per-goods totals over all lines, grouped by the expression d.WareId+0.
const QString kByGoods = QStringLiteral("select d.WareId+0 as WareId, ") + kSums + QLatin1Char(' ')
        + kLines + QStringLiteral(" group by d.WareId+0");

// Returns three statements: expenses summed by `key`, line sums grouped by the master's `key`, and
// the `master` list of parties. `commission` adds a ProfitFund sum, as for key SalemanId.
QStringList partyStatements(const QString &key, const QString &master, bool commission)
{
    QString sums = kSums;
    if (commission)
        sums += QStringLiteral(", sum((t.Sign*d.Fund-t.Sign*d.InnerPrice*d.Qty*coalesce(u.Rate,1))"
                               "*d.ProfitRate/100) as ProfitFund");
    // The expense statement has no criteria beyond 1=1 and groups by the key alone.
    return {QStringLiteral("select %1, sum(Sign*Fund) from outlay where 1=1  group by %1").arg(key),
            QStringLiteral("select m.%1, %2 ").arg(key, sums) + kLines
                    + QStringLiteral(" group by m.%1").arg(key),
            master};
}

// One summary to measure: its bare statements, a factory for its view, and a call that runs the
// view's query.
struct Summary
{
    const char *name;
    QStringList statements;
    std::function<TViewBase *()> make;
    std::function<void(TViewBase *)> query;
};

// Runs the sale view with a TSaleWhere whose fields are not set here, so no criteria are given.
std::function<void(TViewBase *)> saleQuery()
{
    return [](TViewBase *v) {
        TSaleWhere where;
        static_cast<TSaleView *>(v)->Query(&where);
    };
}

// Quotations and plans copied from the orders, and expenses for some delivery notes, unless
// the firm has them already.
void addMissingDocuments()
{
    // True when the table has no rows. Each block below fills its table only then, so a firm that
    // already has such documents keeps them.
    auto empty = [](const char *table) {
        return gDatabase->Scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)))
                       .toLongLong()
                == 0;
    };
    if (empty("quotationfrm")) {
        // Quotations reuse the orders' Ids, so the copied lines' MastId values point at the
        // matching quotations.
        gDatabase->Execute(QStringLiteral(
                "insert into quotationfrm(Id, Code, BizDate, ClientId, HouseId, SalemanId, "
                "TotalFund) select Id, Code, BizDate, ClientId, HouseId, SalemanId, TotalFund "
                "from orderfrm"));
        gDatabase->Execute(QStringLiteral(
                "insert into quotationfrmdl(dlId, MastId, WareId, UnitId, Qty, Price, Fund) "
                "select dlId, MastId, WareId, UnitId, Qty, Price, Fund from orderfrmdl"));
    }
    if (empty("planfrm")) {
        // Plans come from every tenth order by Id. Each gets the code 'PL' plus characters 3 to 10
        // of the order code, and keeps the order code as BatchNo.
        gDatabase->Execute(QStringLiteral(
                "insert into planfrm(Id, Code, BizDate, HouseId, BatchNo) "
                "select Id, 'PL' || substr(Code, 3, 8), BizDate, HouseId, Code from orderfrm "
                "where Id % 10 = 0"));
        // Lines are taken from the same tenth of orders by MastId, which matches the plans' Ids,
        // with ten times the quantity.
        gDatabase->Execute(QStringLiteral(
                "insert into planfrmdl(MastId, WareId, Qty) select MastId, WareId, Qty * 10 "
                "from orderfrmdl where MastId % 10 = 0"));
    }
    if (empty("outlay")) {
        // One expense for each delivery note whose Id is a multiple of 40, with fund 100 and sign
        // 1. It takes the lowest expense item and bank Ids and the salesman as handler.
        gDatabase->Execute(QStringLiteral(
                "insert into outlay(Id, Code, BizDate, ItemId, BankId, Fund, HandmanId, ClientId, "
                "Sign, HouseId, SalemanId) select Id, 'FY' || substr(Code, 3, 8), BizDate, "
                "(select min(Id) from outlay_item), (select min(Id) from fn_bank), 100, "
                "SalemanId, ClientId, 1, HouseId, SalemanId from sale where Id % 40 = 0"));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    failOnMessages();
    benchgen::FirmSize size;
    size.deliveryNotes = 200000;
    size.orders = 20000;
    // toInt gives 0 for text that is not a number.
    if (argc > 1)
        size.deliveryNotes = QByteArray(argv[1]).toInt();
    if (argc > 2)
        size.orders = QByteArray(argv[2]).toInt();

    QTemporaryDir dir;
    const OpenedFirm firm = openFirm(dir, size);
    // Runs right after the firm is opened, so the counts printed below include the added rows.
    addMissingDocuments();
    auto count = [](const char *table) {
        return gDatabase->Scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)))
                .toLongLong();
    };
    std::printf("summaries benchmark on %s: %lld delivery lines, %lld order lines, %lld "
                "quotation lines, %lld plan lines, %lld expenses, %lld goods, %lld customers; "
                "%d runs per figure; firm written in %.1f s\n",
                firm.engine(), count("saledl"), count("orderfrmdl"), count("quotationfrmdl"),
                count("planfrmdl"), count("outlay"), count("Ware"), count("Client"), kRuns,
                firm.writtenSeconds);

    // Run once, before the loop creates any view.
    LoadSharedSettings();
    CreateGlobalMasterDataSets();
    BuildDisplayFormats();

    // Order totals per goods weigh quantity and price by Discount; the delivery statement does the
    // same with the sale type's Sign added.
    const QString orderSql = QStringLiteral(
            "select d.WareId+0 as WareId, sum(d.Qty*coalesce(u.Rate,1)) as Qty, "
            "sum(d.Qty*d.Price*d.Discount) as Fund from orderfrm m, orderfrmdl d "
            "left join unit u on u.Id=d.UnitId where m.Id=d.MastId  group by d.WareId+0");
    const QString deliverySql =
            QStringLiteral("select d.WareId+0 as WareId, sum(t.Sign*d.Qty*coalesce(u.Rate,1)) as Qty, "
                           "sum(t.Sign*d.Qty*d.Price*d.Discount) as Fund ")
            + kLines + QStringLiteral(" group by d.WareId+0");
    // Copied out so that the last-year lambda captures an int rather than `size`.
    const int lastYear = size.lastYear;
    // Each entry pairs a view with the statements its bare loops run. TSumByWare appears twice,
    // over the whole history and over lastYear, and TSumByWareclass wraps kByGoods as a subquery
    // joined to ware.
    const std::vector<Summary> summaries = {
            {"TSumBySaleman",
             partyStatements(QStringLiteral("SalemanId"),
                             QStringLiteral("select Id from employee order by Name, Id"), true),
             [] { return new TSumBySaleman; }, saleQuery()},
            {"TSumByHouse",
             partyStatements(QStringLiteral("HouseId"),
                             QStringLiteral("select Id from warehouse order by Id"), false),
             [] { return new TSumByHouse; }, saleQuery()},
            {"TSumByClient",
             partyStatements(QStringLiteral("ClientId"),
                             QStringLiteral("select Id from Client order by Id"), false),
             [] { return new TSumByClient; }, saleQuery()},
            {"TSumByWare",
             {kByGoods},
             [] { return new TSumByWare; }, saleQuery()},
            {"TSumByWare, the last year",
             {QStringLiteral("select d.WareId+0 as WareId, ") + kSums + QLatin1Char(' ') + kLines
              + QStringLiteral(" and BizDate>=%1 and BizDate<=%2 group by d.WareId+0")
                        .arg(gDatabase->SqlDate(QDate(lastYear, 1, 1)),
                             gDatabase->SqlDate(QDate(lastYear, 12, 31)))},
             [] { return new TSumByWare; },
             [lastYear](TViewBase *v) {
                 // The view gets the whole of lastYear, 1 January to 31 December, the same bounds
                 // the bare statement writes through SqlDate.
                 TSaleWhere where;
                 where.BeginDateFld->setAsDateTime(QDateTime(QDate(lastYear, 1, 1), QTime()));
                 where.EndDateFld->setAsDateTime(QDateTime(QDate(lastYear, 12, 31), QTime()));
                 static_cast<TSaleView *>(v)->Query(&where);
             }},
            {"TSumByWareclass",
             {QStringLiteral("select w.ClassId, sum(g.Qty) as Qty, sum(g.SaleFund) as SaleFund, "
                             "sum(g.InnerFund) as InnerFund, sum(g.CostFund) as CostFund from (")
              + kByGoods
              + QStringLiteral(") g, ware w where g.WareId=w.Id group by w.ClassId "
                               "order by w.ClassId")},
             [] { return new TSumByWareclass; }, saleQuery()},
            {"TOrderWareSums", {orderSql, deliverySql}, [] { return new TOrderWareSums; },
             [](TViewBase *v) {
                 // Runs the order view with a TOrderWhere whose fields are not set here.
                 TOrderWhere where;
                 static_cast<TOrderView *>(v)->Query(&where);
             }},
            {"TPlanProgress",
             {QStringLiteral("select d.WareId+0, sum(d.Qty) from planfrmdl d, planfrm m "
                             "where d.MastId=m.Id  group by d.WareId+0"),
              QStringLiteral("select d.WareId+0, count(*) from quotationfrmdl d, quotationfrm m "
                             "where d.MastId=m.Id  group by d.WareId+0"),
              QStringLiteral("select d.WareId+0, sum(d.Qty*coalesce(u.Rate,1)) from orderfrm m, "
                             "orderfrmdl d left join unit u on u.Id=d.UnitId "
                             "where d.MastId=m.Id  group by d.WareId+0"),
              QStringLiteral("select d.WareId+0, sum(t.Sign*d.Qty*coalesce(u.Rate,1)) ") + kLines
                      + QStringLiteral(" group by d.WareId+0")},
             [] { return new TPlanProgress; },
             [](TViewBase *v) {
                 // Runs the plan view with a TPlanWhere whose fields are not set here.
                 TPlanWhere where;
                 static_cast<TPlanView *>(v)->Query(&where);
             }},
    };

    printHeader();
    for (const Summary &s : summaries) {
        // One view per summary, made before the runs and queried again in each run.
        std::unique_ptr<TViewBase> view(s.make());
        Figure bare, figure;
        qint64 sum = 0;
        // Within each run, the bare loops go first and the view's query right after, so both meet
        // the same machine load.
        for (int i = 0; i < kRuns; ++i) {
            Stopwatch b;
            for (const QString &sql : s.statements)
                sum += bareLoop(sql);
            bare.add(b);
            Stopwatch f;
            s.query(view.get());
            figure.add(f);
        }
        // Adds "s" only when the summary has more than one statement.
        const QString bareName = QStringLiteral("bare loops, its %1 statement%2")
                                         .arg(s.statements.size())
                                         .arg(s.statements.size() > 1 ? "s" : "");
        printBare(qPrintable(bareName), bare);
        print(s.name, figure, bare);
        // The row count is that of the view's data set after the last run's query.
        std::printf("  %d rows (checksum %lld)\n", view->GetDataSet()->RecordCount(), sum);
    }
    return 0;
}
