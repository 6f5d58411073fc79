// Opens a synthetic table of N rows x 10 columns (integers, doubles, dates, short Chinese
// texts) into a data set and times it against a bare forward-only QtSql loop over the same
// rows, then times a filter, a two-field sort and a lookup field over a 100,000-row set.
// Figures are printed as ratios to the bare loop measured in the same run.

#include "platform/dataset/DataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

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

class QueryReader : public TRowReader
{
public:
    explicit QueryReader(QSqlQuery &q)
        : m_q(q)
        , m_rec(q.record())
    { }
    int columnCount() const override { return m_rec.count(); }
    QString columnName(int c) const override { return m_rec.fieldName(c); }
    TFieldType columnType(int) const override { return TFieldType::WideString; }
    bool next() override { return m_q.next(); }
    QVariant value(int c) const override { return m_q.value(c); }

private:
    QSqlQuery &m_q;
    QSqlRecord m_rec;
};

const char16_t *kWords[] = {u"钢板", u"螺丝", u"铜管", u"阀门", u"轴承", u"电机",
                            u"齿轮", u"弹簧", u"垫片", u"法兰", u"xx",   u"ab"};

void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int lookupRows = 100000;
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.filePath(QStringLiteral("bench.db")));
    if (!db.open())
        fail(db.lastError().text());

    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    q.exec(QStringLiteral("create table goods(Id integer primary key, Code varchar(20), "
                          "Name varchar(40), Qty double precision, Price double precision, "
                          "BizDate date, ClientId integer, Flag boolean, Amount double precision, "
                          "Note varchar(60))"));
    q.exec(QStringLiteral("create table client(Id integer primary key, Name varchar(40))"));
    db.transaction();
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
        q.addBindValue(rng->bounded(lookupRows) + 1);
        q.addBindValue(rng->bounded(2));
        q.addBindValue(double(rng->bounded(1000000)) / 100);
        q.addBindValue(QStringLiteral("备注%1").arg(i % 1000));
        if (!q.exec())
            fail(q.lastError().text());
    }
    q.prepare(QStringLiteral("insert into client values (?,?)"));
    for (int i = 1; i <= lookupRows; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("客户%1").arg(i));
        q.exec();
    }
    db.commit();
    std::printf("generated %d rows in %.1f s\n", rows, t.elapsed() / 1000.0);
    const QString select = QStringLiteral(
            "select Id, Code, Name, Qty, Price, BizDate, ClientId, Flag, Amount, Note from goods");

    // Warm the file cache so that neither side pays for the first read.
    {
        QSqlQuery w(db);
        w.setForwardOnly(true);
        w.exec(select);
        while (w.next()) { }
    }

    // The reference: a bare forward-only loop reading every value with typed accessors.
    t.restart();
    double sink = 0;
    {
        QSqlQuery b(db);
        b.setForwardOnly(true);
        b.exec(select);
        while (b.next()) {
            sink += b.value(0).toInt();
            sink += b.value(1).toString().size();
            sink += b.value(2).toString().size();
            sink += b.value(3).toDouble();
            sink += b.value(4).toDouble();
            sink += b.value(5).toString().size();
            sink += b.value(6).toInt();
            sink += b.value(7).toInt();
            sink += b.value(8).toDouble();
            sink += b.value(9).toString().size();
        }
    }
    const double bare = double(t.nsecsElapsed()) / 1e6;

    const long rssBefore = statusKb("VmRSS:");
    TDataSet goods;
    new TIntegerField(&goods, QStringLiteral("Id"));
    new TStringField(&goods, QStringLiteral("Code"));
    new TWideStringField(&goods, QStringLiteral("Name"));
    new TFloatField(&goods, QStringLiteral("Qty"));
    new TFloatField(&goods, QStringLiteral("Price"));
    new TDateTimeField(&goods, QStringLiteral("BizDate"));
    auto *clientId = new TIntegerField(&goods, QStringLiteral("ClientId"));
    new TBooleanField(&goods, QStringLiteral("Flag"));
    new TFloatField(&goods, QStringLiteral("Amount"));
    new TWideStringField(&goods, QStringLiteral("Note"));
    auto *clientName
            = new TWideStringField(&goods, QStringLiteral("ClientName"), TFieldKind::Lookup);
    clientName->setKeyFields(QStringLiteral("ClientId"));
    clientName->setLookupKeyFields(QStringLiteral("Id"));
    clientName->setLookupResultField(QStringLiteral("Name"));

    t.restart();
    {
        QSqlQuery l(db);
        l.setForwardOnly(true);
        l.exec(select);
        QueryReader reader(l);
        goods.LoadFrom(reader);
    }
    const double open = double(t.nsecsElapsed()) / 1e6;
    const long rssAfter = statusKb("VmRSS:");

    t.restart();
    goods.setFilter(QStringLiteral("Name like '%xx%' and Qty > 5"));
    goods.setFiltered(true);
    const double filter = double(t.nsecsElapsed()) / 1e6;
    const int filtered = goods.RecordCount();
    goods.setFiltered(false);

    t.restart();
    goods.setSort(QStringLiteral("Name, Qty DESC"));
    const double sort = double(t.nsecsElapsed()) / 1e6;
    goods.setSort(QString());

    // Lookup: the client set, then the name of every row's client.
    TDataSet clients;
    {
        QSqlQuery c(db);
        c.setForwardOnly(true);
        c.exec(QStringLiteral("select Id, Name from client"));
        new TIntegerField(&clients, QStringLiteral("Id"));
        new TWideStringField(&clients, QStringLiteral("Name"));
        QueryReader reader(c);
        clients.LoadFrom(reader);
    }
    clientName->setLookupDataSet(&clients);
    auto lookupPass = [&](int count) {
        QElapsedTimer lt;
        lt.start();
        qint64 chars = 0;
        for (int i = 0; i < count; ++i) {
            TDataSet::ActiveRowScope scope(&goods, goods.viewRow(i));
            chars += clientName->AsString().size();
        }
        sink += double(chars);
        return double(lt.nsecsElapsed()) / count; // ns per row
    };
    t.restart();
    clients.Lookup(QStringLiteral("Id"), 1, QStringLiteral("Name")); // builds the index
    const double indexBuild = double(t.nsecsElapsed()) / 1e6;
    const double perRowSmall = lookupPass(qMin(rows, 10000));
    const double perRowAll = lookupPass(rows);
    // After the lookup set changes the index is rebuilt once, not per row.
    clients.First();
    clients.Edit();
    clients.FieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("改名"));
    clients.Post();
    const double perRowAfterChange = lookupPass(qMin(rows, 10000));
    (void)clientId;

    std::printf("rows: %d (filter kept %d)\n", rows, filtered);
    std::printf("bare QtSql loop:         %8.1f ms  (1.00)\n", bare);
    std::printf("open data set:           %8.1f ms  (%.2f x bare loop)\n", open, open / bare);
    std::printf("filter like+compare:     %8.1f ms  (%.2f x bare loop)\n", filter, filter / bare);
    std::printf("sort Name, Qty DESC:     %8.1f ms  (%.2f x bare loop)\n", sort, sort / bare);
    std::printf("lookup index build:      %8.1f ms  (%d rows)\n", indexBuild, lookupRows);
    std::printf("lookup per row:          %8.0f ns (first 10000), %.0f ns (all rows), "
                "%.0f ns (after a change)\n",
                perRowSmall, perRowAll, perRowAfterChange);
    std::printf("resident growth by open: %8.1f MB, peak resident %.1f MB\n",
                (rssAfter - rssBefore) / 1024.0, statusKb("VmHWM:") / 1024.0);
    return sink == -1 ? 1 : 0;
}
