// Speed of the receivables on the ten-year synthetic firm (by default 200,000 delivery notes
// with about 1,000,000 lines over ten years, 150,000 receipts, 20,000 other receivables and
// 20,000 expenses, 100,000 goods, 20,000 customers), written by the firm generator into a
// scratch SQLite file. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_ledger [notes] [receipts]
// With PELMAR_BENCH_PG set to a connection string of an empty PostgreSQL database, the firm
// is written there instead and the figures are those of the server.
// Each figure stands beside the bare QtSql loops over the statements it runs, measured in
// turns with it in the same process (see BenchSupport.h).

#include "BenchSupport.h"
#include "common/BenchFirm.h"
#include "data/qxProj.h"
#include "masterdata/Objs.h"
#include "masterdata/SharedSettings.h"
#include "reports/BizlayShldin.h"

#include <QApplication>

using namespace bench;

namespace {

// Times the receivables views of the synthetic firm against hand-written loops over the same SQL.
// The firm is generated first, then the customer with the most delivery notes and a ten-year
// period ending with the firm's last year are chosen. Each block alternates a bare measurement and
// the view's own query once per run, so both figures share one process and cache state. Three
// cases are measured: the customer summary list unfiltered, the same list filtered by a name, and
// one customer's ledger in its per-note and per-line forms.
const int kRuns = 5;

// The statements the receivables run, written out again here for the bare loops.

QString sumsSql(const QDate &day, int client = 0)
{
    return ShldinSumsSql(day, client);
}

// Builds the filter shared by every part of a union: one customer and a date range with both ends
// included, with the dates formatted by the connected engine's SqlDate.
QString condition(const QString &alias, int client, const QDate &begin, const QDate &end)
{
    return QStringLiteral(" and %1.ClientId=%2 and %1.BizDate>=%3 and %1.BizDate<=%4")
            .arg(alias, QString::number(client), gDatabase->SqlDate(begin), gDatabase->SqlDate(end));
}

// Appends the three money parts of a ledger. Other receivables are kind 3, receipts are kind 2
// with Sub 0, and discounts are kind 2 with Sub 1. Receipts and discounts are negated by their
// Sign so they lower the balance. %1 pads each part with extra null columns so its column count
// matches the first select of the union.
QString moneyParts(const QString &extra, int client, const QDate &begin, const QDate &end)
{
    return QStringLiteral(
                   " union all select s.BizDate, '应收 ' || i.Name, s.Sign*s.Fund, 3, s.Id, "
                   "s.BillTime, 0, 0, s.Code, s.Note, null%1 "
                   "from shouldin s left join shouldin_item i on i.Id=s.ItemId where 1=1%2"
                   " union all select r.BizDate, '收款 ', -r.Sign*(coalesce(r.PayFund,0)"
                   "+coalesce(r.OtherFund,0)+coalesce(r.Prefund,0)), 2, r.Id, r.BillTime, 1, 0, "
                   "r.Code, r.Note, null%1 from receipt r where 1=1%3"
                   " union all select r.BizDate, '折扣 ', -r.Sign*r.DisFund, 2, r.Id, r.BillTime, "
                   "1, 1, r.Code, r.Note, null%1 from receipt r where r.DisFund<>0%3")
            .arg(extra, condition(QStringLiteral("s"), client, begin, end),
                 condition(QStringLiteral("r"), client, begin, end));
}

// In a union these names resolve to the aliases of the first select, so each caller's first part
// must name BizDate, BillTime, OrderId, Kind, BillId and Sub.
const QString kOrder = QStringLiteral(" order by BizDate, BillTime, OrderId, Kind, BillId, Sub");

// Per-note ledger with 11 columns. The note total takes its sign from the sale type, and the money
// parts are appended with no padding.
QString statementSql(int client, const QDate &begin, const QDate &end)
{
    return QStringLiteral("select m.BizDate as BizDate, t.Name as Brief, t.Sign*m.TotalFund as "
                          "Fund, 1 as Kind, m.Id as BillId, m.BillTime as BillTime, 0 as "
                          "OrderId, 0 as Sub, m.Code as Code, m.Note as Note, h.Name as "
                          "HouseName from sale m join saletype t on m.TypeId=t.Id "
                          "left join warehouse h on h.Id=m.HouseId where 1=1")
            + condition(QStringLiteral("m"), client, begin, end)
            + moneyParts(QString(), client, begin, end) + kOrder;
}

// Per-line ledger with 16 columns, one row per sale line. The freight and the discount of each
// note follow as separate rows with OrderId 1 and 2, so that within a note they sort after the
// lines. The money parts are padded with five nulls to match the column count.
QString detailSql(int client, const QDate &begin, const QDate &end)
{
    const QString c = condition(QStringLiteral("m"), client, begin, end);
    const QString from = QStringLiteral(" from sale m join saletype t on m.TypeId=t.Id "
                                        "left join warehouse h on h.Id=m.HouseId");
    return QStringLiteral("select m.BizDate as BizDate, t.Name as Brief, t.Sign*d.Fund as Fund, "
                          "1 as Kind, m.Id as BillId, m.BillTime as BillTime, 0 as OrderId, "
                          "d.dlId as Sub, m.Code as Code, m.Note as Note, h.Name as HouseName, "
                          "d.WareId as WareId, d.Qty as Qty, d.Price as Price, d.dlNote as "
                          "dlNote, d.UnitId as UnitId")
            + from + QStringLiteral(" join saledl d on d.MastId=m.Id where 1=1") + c
            + QStringLiteral(" union all select m.BizDate, t.Name || ' 运费', t.Sign*m.Transcosts, "
                             "1, m.Id, m.BillTime, 1, 0, m.Code, m.Note, h.Name, null, null, "
                             "null, null, null")
            + from + QStringLiteral(" where m.Transcosts<>0") + c
            + QStringLiteral(" union all select m.BizDate, t.Name || ' 折让', "
                             "-1*t.Sign*m.DiscountFund, 1, m.Id, m.BillTime, 2, 0, m.Code, "
                             "m.Note, h.Name, null, null, null, null, null")
            + from + QStringLiteral(" where m.DiscountFund<>0") + c
            + moneyParts(QStringLiteral(", null, null, null, null, null"), client, begin, end)
            + kOrder;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    failOnMessages();
    benchgen::FirmSize size;
    size.deliveryNotes = 200000;
    size.years = 10;
    size.receipts = 150000;
    size.otherReceivables = 20000;
    size.expenses = 20000;
    // The optional arguments replace only the note and receipt counts. The other sizes keep the
    // values set above or the FirmSize defaults.
    if (argc > 1)
        size.deliveryNotes = QByteArray(argv[1]).toInt();
    if (argc > 2)
        size.receipts = QByteArray(argv[2]).toInt();

    QTemporaryDir dir;
    const OpenedFirm firm = openFirm(dir, size);
    // Counted from the written firm rather than taken from the size, because the size gives notes,
    // not lines.
    const int saleLines = gDatabase->Scalar(QStringLiteral("select count(*) from saledl")).toInt();
    // The customer with the most delivery notes.
    const int client = gDatabase->Scalar(QStringLiteral(
                                                 "select ClientId from sale group by ClientId "
                                                 "order by count(*) desc, ClientId limit 1"))
                               .toInt();
    // The period covers whole calendar years: with years at 10 it starts on 1 January of lastYear
    // − 9 and ends on 31 December of lastYear.
    const QDate begin(size.lastYear - size.years + 1, 1, 1);
    const QDate end(size.lastYear, 12, 31);
    std::printf("receivables benchmark on %s: %d delivery lines, %d notes, %d receipts, %d "
                "customers, %d runs per figure; firm written in %.1f s\n",
                firm.engine(), saleLines, size.deliveryNotes, size.receipts, size.customers,
                kRuns, firm.writtenSeconds);

    LoadSharedSettings();
    CreateGlobalMasterDataSets();
    BuildDisplayFormats();

    printHeader();
    {
        // The set is built once outside the loop, so each run times only Query, not construction.
        TShldinFundSet set;
        Figure bare, figure;
        qint64 sum = 0;
        for (int i = 0; i < kRuns; ++i) {
            Stopwatch b;
            // The values bareLoop returns are added up and printed as a checksum, so that the bare
            // work is used in the output.
            sum += bareLoop(QStringLiteral("select Id, LookId, Name, Tel from Client order by Id"))
                    + bareLoop(QStringLiteral("select Id, Sign from saletype"))
                    + bareLoop(sumsSql(QDate::currentDate()));
            bare.add(b);
            Stopwatch f;
            // Empty arguments apply no filter, so every customer is listed.
            set.Query({}, {}, {});
            figure.add(f);
        }
        printBare("bare loops, customers + sums", bare);
        print("TShldinFundSet, every customer", figure, bare);
        std::printf("  %d customers listed (checksum %lld)\n", set.DataSet()->RecordCount(), sum);
    }
    {
        TShldinFundSet set;
        Figure bare, figure;
        // The bare loops here repeat the ones in the first block, so the filtered figure is set
        // beside a baseline measured in turns with it.
        for (int i = 0; i < kRuns; ++i) {
            Stopwatch b;
            bareLoop(QStringLiteral("select Id, LookId, Name, Tel from Client order by Id"));
            bareLoop(QStringLiteral("select Id, Sign from saletype"));
            bareLoop(sumsSql(QDate::currentDate()));
            bare.add(b);
            Stopwatch f;
            // Only the name argument is set. The bare baseline still reads every customer, so the
            // ratio printed shows what the filter costs or saves against a full read.
            set.Query({}, QStringLiteral("五金"), {});
            figure.add(f);
        }
        print("TShldinFundSet, name \"五金\"", figure, bare);
        std::printf("  %d customers listed\n", set.DataSet()->RecordCount());
    }
    // The first pass measures the per-note statement and the second the per-line detail, each
    // against its own SQL written out above.
    for (const bool detailed : {false, true}) {
        Figure bare, figure;
        qint64 sum = 0;
        int rows = 0;
        TShldinBook book;
        TShldinBookdl detail;
        for (int i = 0; i < kRuns; ++i) {
            Stopwatch b;
            // The sums for the customer are taken as of the day before the period starts,
            // alongside the ledger rows of the period itself.
            sum += bareLoop(QStringLiteral("select Id, Sign from saletype"))
                    + bareLoop(sumsSql(begin.addDays(-1), client))
                    + bareLoop(detailed ? detailSql(client, begin, end)
                                        : statementSql(client, begin, end));
            bare.add(b);
            Stopwatch f;
            if (detailed) {
                detail.Query(client, begin, end);
                // rows keeps the count from the last run only; every run queries the same customer
                // and period.
                rows = detail.DataSet()->RecordCount();
            } else {
                book.Query(client, begin, end);
                rows = book.DataSet()->RecordCount();
            }
            figure.add(f);
        }
        printBare(detailed ? "bare loops, detailed ledger statements" : "bare loops, statement statements",
                  bare);
        print(detailed ? "TShldinBookdl, one customer, ten years"
                       : "TShldinBook, one customer, ten years",
              figure, bare);
        std::printf("  customer %d: %d rows (checksum %lld)\n", client, rows, sum);
    }
    return 0;
}
