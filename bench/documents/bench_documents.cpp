// Speed of the delivery note's document operations on a synthetic firm (by default 200,000
// delivery notes with about 1,000,000 lines), written by the firm generator into a scratch
// SQLite file: saving a note of 200 lines, loading it, and browsing to the next and previous
// note. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_documents [notes]
// With PELMAR_BENCH_PG set to a connection string of an empty PostgreSQL database, the firm
// is written there instead and the figures are those of the server.
// Each figure stands beside the bare QtSql work of the same statements, measured in turns
// with it in the same process (see BenchSupport.h).

#include "BenchSupport.h"
#include "common/BenchFirm.h"
#include "data/Operators.h"
#include "documents/Facade.h"
#include "masterdata/Objs.h"
#include "masterdata/SharedSettings.h"

#include <QApplication>

using namespace bench;

namespace {

const int kRuns = 11;
const int kLines = 200;

// The bare save: one transaction, the next Id, the header insert, the next line id and one
// prepared insert per line, as a hand-written QtSql routine would do it.
void bareSave(int lines)
{
    QSqlDatabase db = gDatabase->connection();
    db.transaction();
    QSqlQuery q(db);
    q.exec(QStringLiteral("select max(Id) from sale"));
    q.next();
    const int id = q.value(0).toInt() + 1;
    q.exec(QStringLiteral("select max(dlId) from saledl"));
    q.next();
    int dlId = q.value(0).toInt();
    q.prepare(QStringLiteral("insert into sale(Id,Code,BizDate,ClientId,HouseId,TypeId,SalemanId,"
                             "TotalFund,Billman) values(?,?,?,1,1,1,1,0,'sa')"));
    q.addBindValue(id);
    q.addBindValue(QStringLiteral("BARE%1").arg(id));
    q.addBindValue(gDatabase->toDbValue(QDate(2024, 6, 1)));
    if (!q.exec())
        fail(q.lastError().text());
    QSqlQuery l(db);
    l.prepare(QStringLiteral("insert into saledl(dlId,MastId,WareId,UnitId,Qty,Price,Discount,"
                             "Fund,dlNote,CostPrice,InnerPrice,ProfitRate) "
                             "values(?,?,?,1,?,2,1,?,'',1,1,1)"));
    for (int i = 0; i < lines; ++i) {
        l.addBindValue(++dlId);
        l.addBindValue(id);
        l.addBindValue(i % 100 + 1);
        l.addBindValue(double(i + 1));
        l.addBindValue(double(2 * (i + 1)));
        if (!l.exec())
            fail(l.lastError().text());
    }
    db.commit();
}

qint64 bareOpen(int id)
{
    return bareLoop(QStringLiteral("select * from sale where Id=%1").arg(id))
            + bareLoop(QStringLiteral("select * from saledl where MastId=%1 order by dlId").arg(id));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    failOnMessages();
    benchgen::FirmSize size;
    size.deliveryNotes = argc > 1 ? QByteArray(argv[1]).toInt() : 200000;

    QTemporaryDir dir;
    const OpenedFirm firm = openFirm(dir, size);
    const int saleLines = gDatabase->Scalar(QStringLiteral("select count(*) from saledl")).toInt();
    std::printf("document benchmark on %s: %d delivery lines, %d runs per figure; firm written in "
                "%.1f s\n",
                firm.engine(), saleLines, kRuns, firm.writtenSeconds);

    LoadSharedSettings();
    CreateGlobalMasterDataSets();
    BuildDisplayFormats();
    gOperator->LoginId = QStringLiteral("sa");

    // The note of 200 lines, saved once before the runs.
    TSaleMgr note;
    note.New();
    note.HouseIdFld->setAsInteger(1);
    note.ClientIdFld->setAsInteger(1);
    note.SalemanIdFld->setAsInteger(1);
    for (int i = 0; i < kLines; ++i) {
        note.Detail->AddWare(i % 100 + 1, QString(), QString(), QString());
        note.Detail->DataSet()->Edit();
        note.Detail->QtyFld->setAsFloat(i + 1);
        note.Detail->DataSet()->Post();
    }
    note.Save();
    if (!note.IsOpen() || note.IsEditing())
        fail(QStringLiteral("the note was not saved"));

    printHeader();
    {
        Figure bare, figure;
        for (int i = 0; i < kRuns; ++i) {
            Stopwatch b;
            bareSave(kLines);
            bare.add(b);
            note.Copy(); // a new note of the same 200 lines
            Stopwatch f;
            note.Save();
            figure.add(f);
            if (note.IsEditing())
                fail(QStringLiteral("a copy was not saved"));
        }
        printBare("bare save, 200 lines in a transaction", bare);
        print("TSaleMgr::Save of a new 200-line note", figure, bare);
    }
    const int id = note.IdFld->AsInteger();
    {
        Figure bare, figure;
        qint64 sum = 0;
        for (int i = 0; i < kRuns; ++i) {
            Stopwatch b;
            sum += bareOpen(id);
            bare.add(b);
            Stopwatch f;
            note.OpenBill(id);
            figure.add(f);
        }
        printBare("bare loops, header and lines of the note", bare);
        print("TSaleMgr::OpenBill, 200 lines", figure, bare);
        std::printf("  %d lines (checksum %lld)\n", note.Detail->DataSet()->RecordCount(), sum);
    }
    {
        // Between two notes of the generated firm (five lines each).
        const int middle = gDatabase->Scalar(QStringLiteral("select Id from sale order by Id limit 1 "
                                                            "offset 1000"))
                                   .toInt();
        note.OpenBill(middle);
        Figure bare, figure;
        qint64 sum = 0;
        for (int i = 0; i < kRuns; ++i) {
            const bool forward = i % 2 == 0;
            const int current = note.IdFld->AsInteger();
            Stopwatch b;
            const int other = gDatabase
                                      ->Scalar(forward ? QStringLiteral("select min(Id) from sale where Id>%1")
                                                                 .arg(current)
                                                       : QStringLiteral("select max(Id) from sale where Id<%1")
                                                                 .arg(current))
                                      .toInt();
            sum += bareOpen(other);
            bare.add(b);
            Stopwatch f;
            forward ? note.Next() : note.Prior();
            figure.add(f);
        }
        printBare("bare neighbour Id and its header and lines", bare);
        print("TSaleMgr::Next / Prior", figure, bare);
        std::printf("  (checksum %lld)\n", sum);
    }
    return 0;
}
