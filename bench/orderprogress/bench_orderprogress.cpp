// Speed of the order execution details with "未完成" ticked and no other criterion, and of the
// settlement of one customer's delivery notes, on a synthetic firm (by default 200,000
// delivery notes with about 1,000,000 lines and 20,000 orders with about 100,000 lines,
// 100,000 goods, 20,000 customers), written by the firm generator into a scratch SQLite file.
// Run by hand:
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_orderprogress [notes] [orders]
// With PELMAR_BENCH_PG set to a connection string of an empty PostgreSQL database, the firm
// is written there instead and the figures are those of the server.
// Each figure stands beside the bare QtSql loops over the statements the view runs, measured
// in turns with it in the same process (see BenchSupport.h).

#include "BenchSupport.h"
#include "common/BenchFirm.h"
#include "data/qxProj.h"
#include "masterdata/Objs.h"
#include "masterdata/SharedSettings.h"
#include "reports/Bizlay.h"

#include <QApplication>

using namespace bench;

namespace {

const int kRuns = 5;

// The two statements of the execution details without criteria: the order lines, and the
// delivery lines that can count against them.
const QString kOrderSql = QStringLiteral(
        "select m.Id, m.Code, m.BizDate, m.HouseId, m.TypeId, m.ClientId, m.SalemanId, "
        "m.TimeLimit, m.Note, d.dlId, d.WareId, d.WareColor, d.WareSize, d.WareProp, d.Qty, "
        "d.Price, d.Discount, d.dlNote, u.Name as UnitName, u.Rate as UnitRate "
        "from orderfrm m, orderfrmdl d, unit u where m.Id=d.MastId and d.UnitId=u.Id ");
const QString kDeliverySql = QStringLiteral(
        "select m.ClientId, m.HouseId, d.WareId, m.BizDate, t.Sign*d.Qty*coalesce(u.Rate,1) as "
        "BaseQty from sale m, saledl d left join unit u on u.Id=d.UnitId, saletype t "
        "where m.Id=d.MastId and m.TypeId=t.Id ");

// The two statements of the settlement for one customer.
QString notesSql(int client)
{
    return QStringLiteral("select distinct m.Id, m.Code, m.BizDate, m.HouseId, m.ClientId, "
                          "m.SalemanId, m.TypeId, t.Sign*m.TotalFund as TotalFund, m.Note "
                          "from sale m, saledl d, saletype t where m.Id=d.MastId and "
                          "m.TypeId=t.Id and ClientId=%1")
            .arg(client);
}

QString receiptsSql(int client)
{
    return QStringLiteral("select d.SaleCode, sum(m.Sign*d.dlPayFund), sum(m.Sign*d.dlDisFund) "
                          "from receiptdl d, receipt m where d.MastId=m.Id and d.SaleCode in "
                          "(select m.Code from sale m, saledl d, saletype t where "
                          "m.Id=d.MastId and m.TypeId=t.Id and ClientId=%1) group by d.SaleCode")
            .arg(client);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    failOnMessages();
    benchgen::FirmSize size;
    size.deliveryNotes = 200000;
    size.orders = 20000;
    if (argc > 1)
        size.deliveryNotes = QByteArray(argv[1]).toInt();
    if (argc > 2)
        size.orders = QByteArray(argv[2]).toInt();

    QTemporaryDir dir;
    const OpenedFirm firm = openFirm(dir, size);
    const int saleLines = gDatabase->Scalar(QStringLiteral("select count(*) from saledl")).toInt();
    const int orderLines =
            gDatabase->Scalar(QStringLiteral("select count(*) from orderfrmdl")).toInt();
    // The customer with the most delivery notes.
    const int client = gDatabase->Scalar(QStringLiteral(
                                                 "select ClientId from sale group by ClientId "
                                                 "order by count(*) desc, ClientId limit 1"))
                               .toInt();
    std::printf("order progress benchmark on %s: %d delivery lines, %d order lines, %d runs per "
                "figure; firm written in %.1f s\n",
                firm.engine(), saleLines, orderLines, kRuns,
                firm.writtenSeconds);

    LoadSharedSettings();
    CreateGlobalMasterDataSets();
    BuildDisplayFormats();

    printHeader();
    {
        TOrderWhere where;
        where.UnFinishedFld->setAsBoolean(true);
        TOrderProgress view;
        Figure bare, figure;
        qint64 sum = 0;
        int rows = 0;
        for (int i = 0; i < kRuns; ++i) {
            Stopwatch b;
            sum += bareLoop(kOrderSql) + bareLoop(kDeliverySql);
            bare.add(b);
            Stopwatch f;
            view.Query(&where);
            figure.add(f);
            rows = view.GetDataSet()->RecordCount();
        }
        printBare("bare loops, order + delivery statements", bare);
        print("TOrderProgress \"未完成\"", figure, bare);
        std::printf("  %d of %d order lines not finished (checksum %lld)\n", rows, orderLines,
                    sum);
    }
    {
        TSaleWhere where;
        where.ClientIdFld->setAsInteger(client);
        TSaleGathering view;
        Figure bare, figure;
        qint64 sum = 0;
        for (int i = 0; i < kRuns; ++i) {
            Stopwatch b;
            sum += bareLoop(notesSql(client)) + bareLoop(receiptsSql(client));
            bare.add(b);
            Stopwatch f;
            view.Query(&where);
            figure.add(f);
        }
        printBare("bare loops, settlement of one customer", bare);
        print("TSaleGathering, one customer", figure, bare);
        std::printf("  customer %d: %d delivery notes (checksum %lld)\n", client,
                    view.GetDataSet()->RecordCount(), sum);
    }
    return 0;
}
