// Speed of the goods-class tree: reading the class list and building the tree from it, for
// 500 classes and for a larger list, so that a build which grows faster than the list shows.
// Run by hand:
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_classtree [classes]   (default 5000)
// Every figure is the median of several runs, next to the bare QtSql loop over the class
// list (see BenchSupport.h).

#include "BenchSupport.h"
#include "masterdata/Objs.h"
#include "masterdata/Uis.h"

#include <QApplication>

using namespace bench;

namespace {

const int kRuns = 5;

// `count` classes in code order: ten top-level classes, each with up to 99 children, each
// of those with children of their own while there are classes left to make.
void generate(int count)
{
    QSqlQuery q(gDatabase->connection());
    q.exec(QStringLiteral("delete from wareclass"));
    gDatabase->connection().transaction();
    q.prepare(QStringLiteral("insert into wareclass(Code, Name) values (?, ?)"));
    auto code2 = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    int made = 0;
    auto add = [&](const QString &code) {
        q.addBindValue(code);
        q.addBindValue(QStringLiteral("类别") + code);
        if (!q.exec())
            fail(q.lastError().text());
        ++made;
    };
    const int perTop = count / 10;
    for (int top = 1; top <= 10 && made < count; ++top) {
        const QString t = code2(top);
        add(t);
        int underTop = 1;
        for (int mid = 1; mid <= 99 && underTop < perTop && made < count; ++mid) {
            const QString m = t + code2(mid);
            add(m);
            ++underTop;
            for (int leaf = 1; leaf <= 9 && underTop < perTop && made < count; ++leaf) {
                add(m + code2(leaf));
                ++underTop;
            }
        }
    }
    gDatabase->connection().commit();
}

void measure(int classes)
{
    generate(classes);
    const QString sql = QStringLiteral("select Code, Name, Note from wareclass order by Code");
    qint64 sink = bareLoop(sql);
    Figure bare, load, build;
    TWareClassTree tree;
    for (int run = 0; run < kRuns; ++run) {
        Stopwatch w;
        sink += bareLoop(sql);
        bare.add(w);
        w.restart();
        GetWareClassSet()->Load();
        load.add(w);
        w.restart();
        tree.BuildTree();
        build.add(w);
    }
    int nodes = 0;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        ++nodes;
    std::printf("-- %d classes (%d nodes, checksum %lld)\n", classes, nodes, sink);
    printBare("bare QtSql loop over the class list", bare);
    print("TWareClassSet::Load (with parent places)", load, bare);
    print("TWareClassTree::BuildTree", build, bare);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    failOnMessages();
    const int big = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5000;
    QTemporaryDir dir;
    connectScratch(dir);
    QSqlQuery(gDatabase->connection())
            .exec(QStringLiteral("create table wareclass (Code varchar(50) primary key, "
                                 "Name varchar(30), Note varchar(50))"));
    printHeader();
    measure(500);
    measure(big);
    return 0;
}
