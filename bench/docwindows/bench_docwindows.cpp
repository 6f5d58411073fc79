// Speed of the delivery note window on a synthetic firm (by default 200,000 delivery notes with
// about 1,000,000 lines, 100,000 goods and 20,000 customers), written by the firm generator into
// a scratch SQLite file: opening the window on the latest note, browsing to the previous and
// next note with the window painted, and a scan adding a line. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_docwindows [notes]
// With PELMAR_BENCH_PG set to a connection string of an empty PostgreSQL database, the firm is
// written there instead and the figures are those of the server.
// Each figure stands beside bare QtSql work measured in turns with it in the same process (see
// BenchSupport.h): the statements that load a note, or the look-up of one goods by its barcode.

#include "BenchSupport.h"
#include "common/BenchFirm.h"
#include "data/Operators.h"
#include "docwindows/SaleBill.h"
#include "documents/Facade.h"
#include "masterdata/Objs.h"
#include "masterdata/SharedSettings.h"

#include <QApplication>
#include <QStringList>

using namespace bench;

namespace {

const int kRuns = 11;

qint64 bareOpen(int id)
{
    return bareLoop(QStringLiteral("select * from sale where Id=%1").arg(id))
            + bareLoop(QStringLiteral("select * from saledl where MastId=%1 order by dlId").arg(id));
}

// The window as the user sees it: posted work done and every widget painted.
void paint(QWidget *w)
{
    QCoreApplication::processEvents();
    w->repaint();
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
    std::printf("document window benchmark on %s: %d delivery lines, %d goods, %d customers, %d "
                "runs per figure; firm written in %.1f s\n",
                firm.engine(), saleLines, size.goods, size.customers, kRuns, firm.writtenSeconds);

    LoadSharedSettings();
    CreateGlobalMasterDataSets();
    BuildDisplayFormats();
    gOperator->LoginId = QStringLiteral("sa");
    const int latest = gDatabase->Scalar(QStringLiteral("select max(Id) from sale")).toInt();

    printHeader();
    {
        Figure bare, figure;
        qint64 sum = 0;
        for (int i = 0; i < kRuns; ++i) {
            Stopwatch b;
            sum += bareOpen(latest);
            bare.add(b);
            Stopwatch f;
            auto *w = new TSaleBillFrm;
            w->show();
            paint(w);
            figure.add(f);
            if (w->SaleMgr()->IdFld->AsInteger() != latest)
                fail(QStringLiteral("the window did not open the latest note"));
            delete w;
        }
        printBare("bare loops, header and lines of the latest note", bare);
        print("TSaleBillFrm opened on it, painted", figure, bare);
        std::printf("  (checksum %lld)\n", sum);
    }

    auto *w = new TSaleBillFrm;
    w->show();
    paint(w);
    {
        Figure bare, figure;
        qint64 sum = 0;
        for (int i = 0; i < kRuns; ++i) {
            const bool back = i % 2 == 0;
            const int current = w->SaleMgr()->IdFld->AsInteger();
            Stopwatch b;
            const int other =
                    gDatabase
                            ->Scalar(back ? QStringLiteral("select max(Id) from sale where Id<%1").arg(current)
                                          : QStringLiteral("select min(Id) from sale where Id>%1").arg(current))
                            .toInt();
            sum += bareOpen(other);
            bare.add(b);
            Stopwatch f;
            (back ? w->PriorAction1 : w->NextAction1)->trigger();
            paint(w);
            figure.add(f);
            if (w->SaleMgr()->IdFld->AsInteger() != other)
                fail(QStringLiteral("browsing did not reach the neighbouring note"));
        }
        printBare("bare neighbour Id and its header and lines", bare);
        print("PriorAction1 / NextAction1, window painted", figure, bare);
        std::printf("  (checksum %lld)\n", sum);
    }

    {
        // Scans of different goods into a new note: each adds a line.
        QStringList codes;
        QSqlQuery q(gDatabase->connection());
        q.exec(QStringLiteral("select Barcode from ware where Barcode is not null order by Id "
                              "limit %1")
                       .arg(kRuns + 1));
        while (q.next())
            codes << q.value(0).toString();
        if (codes.size() < kRuns + 1)
            fail(QStringLiteral("the firm has too few goods with a barcode"));
        w->NewAction1->trigger();
        paint(w);

        // The first scan builds the barcode index of the goods.
        Stopwatch first;
        w->ScanCode(codes.takeFirst());
        paint(w);
        Figure firstScan;
        firstScan.add(first);

        Figure bare, figure;
        qint64 sum = 0;
        for (int i = 0; i < kRuns; ++i) {
            Stopwatch b;
            sum += bareLoop(QStringLiteral("select * from ware where Barcode='%1'").arg(codes.at(i)));
            bare.add(b);
            Stopwatch f;
            w->ScanCode(codes.at(i));
            paint(w);
            figure.add(f);
        }
        if (w->SaleMgr()->Detail->DataSet()->RecordCount() != kRuns + 1)
            fail(QStringLiteral("a scan added no line"));
        printBare("bare look-up of one goods by its barcode", bare);
        print("first scan (builds the barcode index)", firstScan, bare);
        print("scan adding a line, window painted", figure, bare);
        std::printf("  (checksum %lld)\n", sum);
    }
    delete w;
    return 0;
}
