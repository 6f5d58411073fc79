// Speed of the record-set layer on a synthetic SQLite table of N rows x 10 columns (integers,
// doubles, dates, short Chinese texts): TRecordSet::OpenSql over gDatabase into a record set
// that declares its fields as the program's record sets do, then a filter, a two-field sort
// and a lookup field over a 100,000-row client set. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_dataset [rows]   (default 1000000)
// Every figure is the median of several runs, next to the bare QtSql loop over the same
// statement measured the same way in the same process (see BenchSupport.h).

#include "BenchSupport.h"
#include "data/RecordSet.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <memory>

using namespace bench;

namespace {

long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    return -1;
}

const char16_t *kWords[] = {u"钢板", u"螺丝", u"铜管", u"阀门", u"轴承", u"电机",
                            u"齿轮", u"弹簧", u"垫片", u"法兰", u"xx",   u"ab"};

const int kRuns = 5;
const int kLookupRows = 100000;

// The goods of a sales document list, declared the way the program's record sets declare
// their columns, with the client's name as a lookup field.
class GoodsSet : public TRecordSet
{
public:
    GoodsSet()
    {
        AddField<TIntegerField>(QStringLiteral("Id"),
                                {.visible = false, .label = QStringLiteral("编号")});
        AddField<TStringField>(QStringLiteral("Code"),
                               {.size = 20, .label = QStringLiteral("货号")});
        AddField<TWideStringField>(QStringLiteral("Name"),
                                   {.size = 40, .label = QStringLiteral("名称")});
        AddField<TFloatField>(QStringLiteral("Qty"), {.label = QStringLiteral("数量")});
        AddField<TCurrencyField>(QStringLiteral("Price"), {.label = QStringLiteral("单价")});
        AddField<TDateTimeField>(QStringLiteral("BizDate"), {.label = QStringLiteral("日期")});
        AddField<TIntegerField>(QStringLiteral("ClientId"), {.visible = false});
        AddField<TBooleanField>(QStringLiteral("Flag"), {.label = QStringLiteral("标记")});
        AddField<TCurrencyField>(QStringLiteral("Amount"), {.label = QStringLiteral("金额")});
        AddField<TWideStringField>(QStringLiteral("Note"),
                                   {.size = 60, .label = QStringLiteral("备注")});
        ClientNameFld
                = new TWideStringField(DataSet(), QStringLiteral("ClientName"), TFieldKind::Lookup);
        ClientNameFld->setDisplayLabel(QStringLiteral("客户"));
        ClientNameFld->setKeyFields(QStringLiteral("ClientId"));
        ClientNameFld->setLookupKeyFields(QStringLiteral("Id"));
        ClientNameFld->setLookupResultField(QStringLiteral("Name"));
    }
    TWideStringField *ClientNameFld;
};

class ClientSet : public TRecordSet
{
public:
    ClientSet()
    {
        AddField<TIntegerField>(QStringLiteral("Id"),
                                {.visible = false, .label = QStringLiteral("编号")});
        NameFld = AddField<TWideStringField>(QStringLiteral("Name"),
                                             {.size = 40, .label = QStringLiteral("名称")});
    }
    TWideStringField *NameFld;
};

void generate(int rows)
{
    QSqlQuery q(gDatabase->connection());
    q.exec(QStringLiteral("create table goods(Id integer primary key, Code varchar(20), "
                          "Name varchar(40), Qty double precision, Price double precision, "
                          "BizDate date, ClientId integer, Flag boolean, Amount double precision, "
                          "Note varchar(60))"));
    q.exec(QStringLiteral("create table client(Id integer primary key, Name varchar(40))"));
    gDatabase->connection().transaction();
    q.prepare(QStringLiteral("insert into goods values (?,?,?,?,?,?,?,?,?,?)"));
    auto *rng = QRandomGenerator::global();
    const QDate base(2003, 1, 1);
    for (int i = 1; i <= rows; ++i) {
        const QString name = QString::fromUtf16(kWords[rng->bounded(12)])
                + QString::fromUtf16(kWords[rng->bounded(12)]) + QString::number(rng->bounded(100));
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("G%1").arg(rng->bounded(100000), 6, 10, QChar(u'0')));
        q.addBindValue(name);
        q.addBindValue(double(rng->bounded(1000)) / 10);
        q.addBindValue(double(rng->bounded(100000)) / 100);
        q.addBindValue(base.addDays(rng->bounded(3000)).toString(Qt::ISODate));
        q.addBindValue(rng->bounded(kLookupRows) + 1);
        q.addBindValue(rng->bounded(2));
        q.addBindValue(double(rng->bounded(1000000)) / 100);
        q.addBindValue(QStringLiteral("备注%1").arg(i % 1000));
        if (!q.exec())
            fail(q.lastError().text());
    }
    q.prepare(QStringLiteral("insert into client values (?,?)"));
    for (int i = 1; i <= kLookupRows; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("客户%1").arg(i));
        q.exec();
    }
    gDatabase->connection().commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    failOnMessages();
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    connectScratch(dir);

    Stopwatch w;
    generate(rows);
    std::printf("dataset benchmark, %d rows, %d runs per figure; generated in %.1f s\n", rows,
                kRuns, w.wallMs() / 1000);
    const QString select = QStringLiteral(
            "select Id, Code, Name, Qty, Price, BizDate, ClientId, Flag, Amount, Note from goods");
    qint64 sink = bareLoop(select); // warms the file cache for both sides

    // The bare loop and the open take turns, so that a stretch of load on the machine falls
    // on both alike. Each open goes into a new record set, as a window opening does; the last
    // one stays open for the figures after it.
    Figure bare, open;
    std::unique_ptr<GoodsSet> goods;
    long rssBefore = 0, rssAfter = 0;
    for (int run = 0; run < kRuns; ++run) {
        w.restart();
        sink += bareLoop(select);
        bare.add(w);
        goods.reset();
        goods = std::make_unique<GoodsSet>();
        if (run == 0)
            rssBefore = statusKb("VmRSS:");
        w.restart();
        goods->OpenSql(select);
        open.add(w);
        if (run == 0)
            rssAfter = statusKb("VmRSS:");
    }
    TDataSet *ds = goods->DataSet();
    if (ds->RecordCount() != rows)
        fail(QStringLiteral("the record set holds %1 rows").arg(ds->RecordCount()));

    Figure filter, sort;
    int kept = 0;
    for (int run = 0; run < kRuns; ++run) {
        w.restart();
        ds->setFilter(QStringLiteral("Name like '%xx%' and Qty > 5"));
        ds->setFiltered(true);
        filter.add(w);
        kept = ds->RecordCount();
        ds->setFiltered(false);
        ds->setFilter(QString());
    }
    for (int run = 0; run < kRuns; ++run) {
        w.restart();
        ds->setSort(QStringLiteral("Name, Qty DESC"));
        sort.add(w);
        ds->setSort(QString());
    }

    // Lookup: the client set, then the name of every row's client.
    ClientSet clients;
    clients.OpenSql(QStringLiteral("select Id, Name from client"));
    goods->ClientNameFld->setLookupDataSet(clients.DataSet());
    auto lookupPass = [&](int count) {
        qint64 chars = 0;
        for (int i = 0; i < count; ++i) {
            TDataSet::ActiveRowScope scope(ds, ds->viewRow(i));
            chars += goods->ClientNameFld->AsString().size();
        }
        sink += chars;
    };
    // A change of the client set makes the next lookup rebuild the index once.
    auto changeClients = [&](int run) {
        TDataSet *c = clients.DataSet();
        c->First();
        c->Edit();
        clients.NameFld->setAsString(QStringLiteral("改名%1").arg(run));
        c->Post();
    };
    const int few = qMin(rows, 10000);
    Figure indexBuild, perRowFew, perRowAll, perRowAfterChange;
    for (int run = 0; run < kRuns; ++run) {
        changeClients(run);
        w.restart();
        clients.DataSet()->Lookup(QStringLiteral("Id"), 1, QStringLiteral("Name"));
        indexBuild.add(w);
    }
    for (int run = 0; run < kRuns; ++run) {
        w.restart();
        lookupPass(few);
        perRowFew.add(w);
    }
    for (int run = 0; run < kRuns; ++run) {
        w.restart();
        lookupPass(rows);
        perRowAll.add(w);
    }
    for (int run = 0; run < kRuns; ++run) {
        changeClients(run + kRuns);
        w.restart();
        lookupPass(few);
        perRowAfterChange.add(w);
    }

    printHeader();
    printBare("bare QtSql loop over the statement", bare);
    print("TRecordSet::OpenSql, declared fields", open, bare);
    std::printf("filter kept %d of %d rows\n", kept, rows);
    print("filter \"Name like '%xx%' and Qty > 5\"", filter, bare);
    print("sort \"Name, Qty DESC\"", sort, bare);
    print("lookup index build, 100000 clients", indexBuild, bare);
    // Per row: a lookup against reading one row in the bare loop.
    const double perRow = 1e6 / rows;
    print("lookup per row, first 10000 rows", perRowFew, bare, "ns", 1e6 / few, perRow);
    print("lookup per row, all rows", perRowAll, bare, "ns", perRow, perRow);
    print("lookup per row, 10000 rows after a change", perRowAfterChange, bare, "ns", 1e6 / few,
          perRow);
    std::printf("resident growth by the first open: %.1f MB; peak resident %.1f MB\n",
                (rssAfter - rssBefore) / 1024.0, statusKb("VmHWM:") / 1024.0);

    goods.reset();
    clients.DataSet()->Close();
    gDatabase->Shutdown();
    return sink == -1 ? 1 : 0;
}
