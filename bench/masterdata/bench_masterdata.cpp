// Speed of the master-data record sets on a synthetic firm (by default 100,000 goods in 500
// classes and 20,000 customers, written by the firm generator into a scratch SQLite file):
// the opens of the goods and customer sets, one typed character of a goods search, the
// choice of a goods class, the load of the class list and the start-up work that opens the
// seven global sets; then the same through the goods list window (opening it, a key in its
// search box, a node of its class tree, until the grid has painted), the class tree's build,
// the work from the connection to the login window, and the real program's start to its login
// window. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_masterdata [goods] [classes] [customers]
// With PELMAR_BENCH_PG set to a connection string of an empty PostgreSQL database, the firm
// is written there instead and the figures are those of the server.
// Every figure is the median of several runs, next to the bare QtSql loop over the same
// statement measured the same way in the same process (see BenchSupport.h).

#include "BenchSupport.h"
#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/DbSetup.h"
#include "data/Operators.h"
#include "data/Schema.h"
#include "data/qxProj.h"
#include "gen/FirmGenerator.h"
#include "masterdata/InfoList.h"
#include "masterdata/Objs.h"
#include "masterdata/Picker.h"
#include "masterdata/SharedSettings.h"
#include "masterdata/Uis.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QProcess>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <unistd.h>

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

// Notices the paints of the goods list's grid, wherever the window comes from: a list window
// made inside ShowWareList cannot be watched before the call returns, so the watch sits on the
// application and picks the grid's viewport by the names of the grid and its window.
class GridPaintWatch : public QObject
{
public:
    GridPaintWatch() { qApp->installEventFilter(this); }
    ~GridPaintWatch() override { qApp->removeEventFilter(this); }

    void reset() { m_painted = false; }
    // Runs the event loop until the grid has painted since the last reset; the loop sleeps
    // between events, so the wait costs no CPU time. False when no paint came in time.
    bool wait(int timeoutMs = 10000)
    {
        if (m_painted)
            return true;
        QEventLoop loop;
        m_loop = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        m_loop = nullptr;
        return m_painted;
    }
    // Lets whatever the last change left to paint be painted, untimed.
    void settle()
    {
        reset();
        wait(200);
        reset();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && isListGrid(watched)) {
            m_painted = true;
            // The loop ends once this paint (and the rest of the window's flush) is done.
            if (m_loop)
                m_loop->quit();
        }
        return false;
    }

private:
    static bool isListGrid(QObject *watched)
    {
        auto *grid = qobject_cast<TqxDBGrid *>(watched->parent());
        return grid && grid->viewport() == watched
               && grid->window()->objectName() == QLatin1String("WareListFrm");
    }

    bool m_painted = false;
    QEventLoop *m_loop = nullptr;
};

// One character as the keyboard gives it: a key press and release carrying the text.
void typeCharacter(QWidget *edit, const QString &ch)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, ch);
    QApplication::sendEvent(edit, &release);
}

// The same character committed by an input method, as a Chinese one arrives from a pinyin box.
void commitCharacter(QWidget *edit, const QString &ch)
{
    QInputMethodEvent commit;
    commit.setCommitString(ch);
    QApplication::sendEvent(edit, &commit);
}

QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &code)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (TWareClassTree::NodeCode(*it) == code)
            return *it;
    }
    fail(QStringLiteral("no node %1 in the class tree").arg(code));
}

// The CPU time of a whole process (every thread) so far, from /proc; -1 when it is gone.
double processCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // After the command name in parentheses: the state, then utime and stime as the 12th and
    // 13th fields.
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (rest.size() < 13)
        return -1;
    return double(rest.at(11).toLongLong() + rest.at(12).toLongLong()) * 1000.0
           / double(sysconf(_SC_CLK_TCK));
}

// Starts the program with its folder `home` (cfg.ini and pelmar.db) under the offscreen
// platform and takes the moment it falls quiet as the moment the login window waits for the
// user: nothing else in a start waits, so the last tick of CPU time before a second without
// any is the login window shown. The figure is that moment and the process's CPU time then,
// to the clock tick (10 ms).
void timeProgramStart(const QString &program, const QString &home, Figure &figure)
{
    const double quietMs = 1000;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PELMAR_HOME"), home);
    env.remove(QStringLiteral("LD_PRELOAD"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted())
        fail(QStringLiteral("%1 does not start").arg(program));
    const qint64 pid = process.processId();
    double lastCpu = 0;
    double lastChange = 0;
    for (;;) {
        if (process.waitForFinished(2))
            fail(QStringLiteral("the program ended before its login window"));
        const double cpu = processCpuMs(pid);
        const double now = double(clock.nsecsElapsed()) / 1e6;
        if (cpu != lastCpu) {
            lastCpu = cpu;
            lastChange = now;
        } else if (now - lastChange > quietMs) {
            break;
        }
    }
    process.kill();
    process.waitForFinished();
    figure.add(lastChange, lastCpu);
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
    // What the start-up figure connects with again.
    const QString connStr = server.isEmpty()
            ? QStringLiteral("Provider=QSQLITE;Data Source=%1;")
                      .arg(dir.filePath(QStringLiteral("bench.db")))
            : server;
    QString error;
    if (server.isEmpty())
        connectScratch(dir);
    else if (!gDatabase->TryConnect(server, &error))
        fail(QStringLiteral("no PostgreSQL connection: ") + error);
    QSqlDatabase db = gDatabase->connection();
    if (!Schema::exists(db) && !Schema::create(db, &error))
        fail(error);
    Stopwatch w;
    QStringList seconds; // the codes of the second-level classes
    {
        benchgen::FirmGenerator generator(db, 1);
        if (!generator.generate(size, &error))
            fail(error);
        seconds = generator.secondLevelCodes();
    }
    std::printf("master-data benchmark on %s: %d goods, %d classes, %d customers, %d runs per "
                "figure; firm written in %.1f s\n",
                server.isEmpty() ? "SQLite" : "PostgreSQL", size.goods, size.wareClasses, size.customers, kRuns, w.wallMs() / 1000);
    // A copy of the firm as the program's own local database, for the real start below.
    QTemporaryDir home;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/pelmar");
    const bool realStart = server.isEmpty() && QFileInfo::exists(program);
    if (realStart) {
        QSqlQuery(db).exec(QStringLiteral("vacuum into '%1'")
                                   .arg(home.filePath(QStringLiteral("pelmar.db"))));
        QFile cfg(home.filePath(QStringLiteral("cfg.ini")));
        if (!cfg.open(QIODevice::WriteOnly))
            fail(QStringLiteral("no cfg.ini"));
        cfg.write("[db]\nproviderIdx=1\ndefaultCon=1\n");
    }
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
    set.setWareName(QString()); // the class figures below are of the class alone
    for (int run = 0; run < kRuns; ++run) {
        w.restart();
        sink += bareLoop(QStringLiteral("select * from Ware where Name like '%钢%' "
                                        "order by ClassId,Name,PartNo,Brand,Package,Unit"));
        bareFirstChar.add(w);
    }

    // A second-level class chosen in the tree: the set keeps that class and its children.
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

    // Windows. The goods list as the main menu opens it, with the global sets open as after
    // start-up and an operator who may do everything. Each run opens a new window, taking turns
    // with the bare loop and the data-level open that the window runs itself.
    gOperator->Clear();
    gOperator->LoginId = QStringLiteral("sa");
    CreateFactory();
    GridPaintWatch watch;
    Figure bareList, openList, showList;
    TWareListFrm *list = nullptr;
    for (int run = 0; run < kRuns; ++run) {
        if (list) {
            list->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        w.restart();
        sink += bareLoop(kWareSql);
        bareList.add(w);
        w.restart();
        gWareSet->Open();
        openList.add(w);
        watch.reset();
        w.restart();
        list = ShowWareList();
        if (!watch.wait())
            fail(QStringLiteral("the goods list was not painted"));
        showList.add(w);
    }
    TDataSet *listData = list->DataSource1->DataSet();
    if (listData->RecordCount() != size.goods || !list->isVisible())
        fail(QStringLiteral("the goods list shows %1 rows").arg(listData->RecordCount()));

    // One character typed into the search box, until the grid shows what it keeps. The box
    // searches the look-up code first; the name search is chosen in the field box, as a user
    // who types Chinese does.
    TqxEdit *search = list->edtSearch1;
    auto timeKey = [&](Figure &figure, const QString &before, const std::function<void()> &key,
                       const QString &after) {
        int kept = 0;
        for (int run = 0; run < kRuns; ++run) {
            search->setText(before);
            watch.settle();
            w.restart();
            key();
            if (!watch.wait())
                fail(QStringLiteral("the grid was not painted after a key"));
            figure.add(w);
            if (search->text() != after)
                fail(QStringLiteral("the search box holds \"%1\"").arg(search->text()));
            kept = listData->RecordCount();
        }
        return kept;
    };
    Figure keyCode, keyFirst, keySecond, keyCommit;
    const int keptCode = timeKey(
            keyCode, QString(), [&] { typeCharacter(search, QStringLiteral("g")); },
            QStringLiteral("g"));
    list->cmbSearchField1->setCurrentIndex(
            list->cmbSearchField1->findData(gWareSet->NameFld->Index()));
    const int keptKeyFirst = timeKey(
            keyFirst, QString(), [&] { typeCharacter(search, QStringLiteral("钢")); },
            QStringLiteral("钢"));
    const int keptKeySecond = timeKey(
            keySecond, QStringLiteral("钢"), [&] { typeCharacter(search, QStringLiteral("螺")); },
            QStringLiteral("钢螺"));
    timeKey(keyCommit, QString(), [&] { commitCharacter(search, QStringLiteral("钢")); },
            QStringLiteral("钢"));
    if (keptKeyFirst != keptFirst || keptKeySecond != keptSecond)
        fail(QStringLiteral("the list's search keeps %1 and %2 rows")
                     .arg(keptKeyFirst)
                     .arg(keptKeySecond));
    search->clear();
    watch.settle();

    // A second-level node chosen in the list's class tree (from the root, and from another
    // second-level node), until the grid shows the class.
    TWareClassTree *listTree = list->WareClassTree1;
    QTreeWidgetItem *node = findNode(listTree, classCode);
    QTreeWidgetItem *otherNode = findNode(listTree, otherCode);
    auto timeNode = [&](Figure &figure, QTreeWidgetItem *from, QTreeWidgetItem *to) {
        for (int run = 0; run < kRuns; ++run) {
            listTree->setCurrentItem(from);
            watch.settle();
            w.restart();
            listTree->setCurrentItem(to);
            if (!watch.wait())
                fail(QStringLiteral("the grid was not painted after a class node"));
            figure.add(w);
        }
        return listData->RecordCount();
    };
    Figure nodeFromRoot, nodeFromOther;
    const int keptNode = timeNode(nodeFromRoot, listTree->RootNode(), node);
    timeNode(nodeFromOther, otherNode, node);
    if (keptNode != keptClass)
        fail(QStringLiteral("the class node keeps %1 rows").arg(keptNode));
    list->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The class tree widget built from the loaded class list.
    Figure buildTree;
    int nodes = 0;
    {
        TWareClassTree tree;
        for (int run = 0; run < kRuns; ++run) {
            w.restart();
            tree.BuildTree();
            buildTree.add(w);
        }
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            ++nodes;
    }

    // Start-up between the connection and the login window: connect, check the database,
    // then the start-up loaders in the order the program runs them, from nothing loaded.
    Figure bareBoot, boot;
    for (int run = 0; run < kRuns; ++run) {
        w.restart();
        for (const QString &sql : kStartupSql)
            sink += bareLoop(sql);
        bareBoot.add(w);
        dropGlobalSets();
        delete gFactory;
        gFactory = nullptr;
        gQuerySet->DataSet()->Close();
        db = QSqlDatabase();
        gDatabase->Shutdown();
        w.restart();
        if (!gDatabase->Connect(connStr))
            fail(QStringLiteral("no connection again"));
        DbSetup::CheckDatabase();
        LoadSharedSettings();
        gCompany->Load();
        CreateFactory();
        InstallPickers();
        openGlobalSets();
        BuildDisplayFormats();
        boot.add(w);
    }

    // The real program, from its start to the login window, on the same firm.
    Figure programStart;
    if (realStart) {
        for (int run = 0; run < kRuns; ++run)
            timeProgramStart(program, home.path(), programStart);
    }

    std::printf("-- windows: the goods list (%d rows), its search box and its class tree\n",
                size.goods);
    printBare("bare loop, goods statement", bareList);
    print("gWareSet->Open (open already)", openList, bareList);
    print("ShowWareList until the grid is painted", showList, bareList);
    std::printf("look-up code \"g\" keeps %d; the name search as above\n", keptCode);
    print("key \"g\" (look-up code) until painted", keyCode, bareList);
    print("key \"钢\" (name) until painted", keyFirst, bareList);
    print("key \"螺\" after \"钢\" until painted", keySecond, bareList);
    print("\"钢\" committed by an input method", keyCommit, bareList);
    print("class node from the root until painted", nodeFromRoot, bareList);
    print("class node from another until painted", nodeFromOther, bareList);
    std::printf("class tree: %d nodes\n", nodes);
    print("TWareClassTree::BuildTree", buildTree, bareClasses);
    printBare("bare loops, the seven start-up statements", bareBoot);
    print("connect, check, start-up loaders", boot, bareBoot);
    if (realStart)
        print("pelmar started until its login window", programStart, bareBoot);
    else
        std::printf("the program's own start is timed on SQLite beside a built pelmar only\n");

    dropGlobalSets();
    gQuerySet->DataSet()->Close();
    db = QSqlDatabase(); // the handle goes before the connection is closed
    gDatabase->Shutdown();
    return sink == -1 ? 1 : 0;
}
