// Speed of the master-data record sets on a synthetic firm (by default 100,000 goods in 500
// classes and 20,000 customers, written by the firm generator into a scratch SQLite file):
// the opens of the goods and customer sets, one typed character of a goods search, the
// choice of a goods class, the load of the class list and the start-up work that opens the
// seven global sets. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_masterdata [goods] [classes] [customers]
// With PELMAR_BENCH_PG set to a connection string of an empty PostgreSQL database, the firm
// is written there instead and the figures are those of the server.
// Every figure is the median of several runs, next to the bare QtSql loop over the same
// statement measured the same way in the same process (see BenchSupport.h).

#include "BenchSupport.h"
#include "data/Schema.h"
#include "data/qxProj.h"
#include "gen/FirmGenerator.h"
#include "masterdata/Objs.h"

#include <QApplication>

using namespace bench;

namespace {

const int kRuns = 5;

const QString kWareSql =
        QStringLiteral("select * from Ware order by ClassId,Name,PartNo,Brand,Package,Unit");
const QString kClientSql = QStringLiteral("select * from Client");
const QString kClassSql = QStringLiteral(
        "select Code, Name, Note, (select count(code) from wareclass where "
        "code<=substr(a.code,1,length(a.code)-2)) as FatherIdx from wareclass a order by a.code");
// The statements of the seven start-up sets, in their order.
const QStringList kStartupSql = {
        kClientSql,
        QStringLiteral("select * from employee order by Name"),
        QStringLiteral("select * from warehouse"),
        kWareSql,
        QStringLiteral("select * from saletype"),
        QStringLiteral("select * from orderfrmtype"),
        QStringLiteral("select * from unit"),
};

template<class Set>
void drop(Set *&set)
{
    delete set;
    set = nullptr;
}

// As before the first start-up: no global set exists, the goods classes are not loaded.
void dropGlobalSets()
{
    drop(gClientSet);
    drop(gEmployeeSet);
    drop(gHouseSet);
    drop(gWareSet); // before the classes its class fields look up
    drop(gSaleTypeSet);
    drop(gOrderTypeSet);
    drop(gUnitSet);
    drop(gWareClassSet);
}

void openGlobalSets()
{
    OpenGlobalSet(gClientSet);
    OpenGlobalSet(gEmployeeSet);
    OpenGlobalSet(gHouseSet);
    OpenGlobalSet(gWareSet);
    OpenGlobalSet(gSaleTypeSet);
    OpenGlobalSet(gOrderTypeSet);
    OpenGlobalSet(gUnitSet);
}

// Times one change of a goods filter until the number of rows it keeps is known; `reset`
// (not timed) brings back the state before the change. Returns the rows kept.
template<class Change, class Reset>
int timeFilter(Figure &figure, TWareSet &set, Change change, Reset reset)
{
    int kept = 0;
    for (int run = 0; run < kRuns; ++run) {
        reset();
        Stopwatch w;
        change();
        kept = set.DataSet()->RecordCount();
        figure.add(w);
    }
    reset();
    return kept;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    failOnMessages();
    benchgen::FirmSize size;
    if (argc > 1)
        size.goods = QByteArray(argv[1]).toInt();
    if (argc > 2)
        size.wareClasses = QByteArray(argv[2]).toInt();
    if (argc > 3)
        size.customers = QByteArray(argv[3]).toInt();

    QTemporaryDir dir;
    const QString server = qEnvironmentVariable("PELMAR_BENCH_PG");
    QString error;
    if (server.isEmpty())
        connectScratch(dir);
    else if (!gDatabase->TryConnect(server, &error))
        fail(QStringLiteral("no PostgreSQL connection: ") + error);
    QSqlDatabase db = gDatabase->connection();
    if (!Schema::exists(db) && !Schema::create(db, &error))
        fail(error);
    Stopwatch w;
    benchgen::FirmGenerator generator(db, 1);
    if (!generator.generate(size, &error))
        fail(error);
    std::printf("master-data benchmark on %s: %d goods, %d classes, %d customers, %d runs per "
                "figure; firm written in %.1f s\n",
                server.isEmpty() ? "SQLite" : "PostgreSQL", size.goods, size.wareClasses, size.customers, kRuns, w.wallMs() / 1000);
    gWareLabels.Load();
    qint64 sink = bareLoop(kWareSql) + bareLoop(kClientSql); // warms the file cache

    // Opens of the goods and customer sets, each into a new set as a list window does,
    // taking turns with the bare loop.
    Figure bareWare, bareUnordered, openWare, bareClient, openClient;
    GetWareClassSet(); // loaded once, as at start-up; its own figure is below
    std::unique_ptr<TWareSet> wares;
    std::unique_ptr<TClientSet> clients;
    for (int run = 0; run < kRuns; ++run) {
        w.restart();
        sink += bareLoop(kWareSql);
        bareWare.add(w);
        wares = std::make_unique<TWareSet>();
        w.restart();
        wares->Open();
        openWare.add(w);
        // The share of the engine's sort on six columns in the goods statement.
        w.restart();
        sink += bareLoop(QStringLiteral("select * from Ware"));
        bareUnordered.add(w);

        w.restart();
        sink += bareLoop(kClientSql);
        bareClient.add(w);
        clients = std::make_unique<TClientSet>();
        w.restart();
        clients->Open();
        openClient.add(w);
    }
    if (wares->DataSet()->RecordCount() != size.goods
        || clients->DataSet()->RecordCount() != size.customers)
        fail(QStringLiteral("the sets hold %1 goods and %2 customers")
                     .arg(wares->DataSet()->RecordCount())
                     .arg(clients->DataSet()->RecordCount()));

    // One typed character in the search box: the name filter goes from nothing to "钢"
    // (a material in many names), then from "钢" to "钢螺" (the second character narrows).
    // The same search as a statement, for comparison with asking the database again.
    TWareSet &set = *wares;
    Figure firstChar, secondChar, clearChar, bareFirstChar;
    const int keptFirst = timeFilter(
            firstChar, set, [&] { set.setWareName(QStringLiteral("钢")); },
            [&] { set.setWareName(QString()); });
    const int keptSecond = timeFilter(
            secondChar, set, [&] { set.setWareName(QStringLiteral("钢螺")); },
            [&] { set.setWareName(QStringLiteral("钢")); });
    timeFilter(
            clearChar, set, [&] { set.setWareName(QString()); },
            [&] { set.setWareName(QStringLiteral("钢")); });
    for (int run = 0; run < kRuns; ++run) {
        w.restart();
        sink += bareLoop(QStringLiteral("select * from Ware where Name like '%钢%' "
                                        "order by ClassId,Name,PartNo,Brand,Package,Unit"));
        bareFirstChar.add(w);
    }

    // A second-level class chosen in the tree: the set keeps that class and its children.
    const QStringList seconds = generator.secondLevelCodes();
    const QString classCode = seconds.isEmpty() ? QString() : seconds.at(seconds.size() / 2);
    Figure classNode, otherClassNode;
    const int keptClass = timeFilter(
            classNode, set, [&] { set.setClassId(classCode); }, [&] { set.setClassId(QString()); });
    const QString otherCode = seconds.isEmpty() ? QString() : seconds.first();
    timeFilter(
            otherClassNode, set, [&] { set.setClassId(otherCode); },
            [&] { set.setClassId(classCode); });
    set.setClassId(QString());

    // The class list.
    Figure bareClasses, loadClasses;
    for (int run = 0; run < kRuns; ++run) {
        w.restart();
        sink += bareLoop(kClassSql);
        bareClasses.add(w);
        w.restart();
        GetWareClassSet()->Load();
        loadClasses.add(w);
    }

    // Start-up with these sets: the seven opens in a row, from no set at all (so the goods
    // set's class fields load the classes once, as at a real start). The bare reference
    // runs the seven statements in a row.
    wares.reset();
    clients.reset();
    Figure bareStartup, startup;
    for (int run = 0; run < kRuns; ++run) {
        w.restart();
        for (const QString &sql : kStartupSql)
            sink += bareLoop(sql);
        bareStartup.add(w);
        dropGlobalSets();
        w.restart();
        openGlobalSets();
        startup.add(w);
    }

    printHeader();
    printBare("bare loop, goods statement", bareWare);
    print("TWareSet::Open", openWare, bareWare);
    print("bare loop, goods statement without order", bareUnordered, bareWare);
    printBare("bare loop, customer statement", bareClient);
    print("TClientSet::Open", openClient, bareClient);
    std::printf("goods name search: \"钢\" keeps %d, \"钢螺\" keeps %d of %d rows "
                "(ratios to the goods bare loop)\n",
                keptFirst, keptSecond, size.goods);
    print("type \"钢\" (name filter, row count)", firstChar, bareWare);
    print("type \"螺\" after \"钢\"", secondChar, bareWare);
    print("delete \"钢\" (filter off)", clearChar, bareWare);
    print("the search as a statement, bare loop", bareFirstChar, bareWare);
    std::printf("class %s keeps %d of %d rows\n", qPrintable(classCode), keptClass, size.goods);
    print("choose a second-level class", classNode, bareWare);
    print("choose another second-level class", otherClassNode, bareWare);
    printBare("bare loop, class statement", bareClasses);
    print("GetWareClassSet()->Load()", loadClasses, bareClasses);
    printBare("bare loops, the seven start-up statements", bareStartup);
    print("the seven OpenGlobalSet calls", startup, bareStartup);

    // Windows: the goods list window opening, one typed character in its search box,
    // choosing a class node in its tree, and building the class tree widget belong here,
    // each beside the data-level figure above that it contains.

    dropGlobalSets();
    gQuerySet->DataSet()->Close();
    db = QSqlDatabase(); // the handle goes before the connection is closed
    gDatabase->Shutdown();
    return sink == -1 ? 1 : 0;
}
