// Speed of the data grid: showing and scrolling a large data set, sorting by a title click,
// footer sums and the spreadsheet export. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/<dir>/bin/bench_grid [rows]
// Times are wall-clock milliseconds of one run each (best of three where noted).

#include "controls/qxDBGrids.h"
#include "data/Database.h"
#include "data/Dialogs.h"
#include "data/RecordSet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

// A synthetic sales table: ten columns of integers, money, dates and short Chinese texts.
class SyntheticRows : public TRowReader
{
public:
    explicit SyntheticRows(int rows)
        : m_rows(rows)
    { }
    int columnCount() const override { return 10; }
    QString columnName(int c) const override
    {
        static const char *names[] = {"Id",  "Code",  "Name",   "ClientId", "BizDate",
                                      "Qty", "Price", "Amount", "Note",     "HouseId"};
        return QString::fromLatin1(names[c]);
    }
    TFieldType columnType(int c) const override
    {
        switch (c) {
        case 0:
        case 3:
        case 9:
            return TFieldType::Integer;
        case 1:
        case 2:
        case 8:
            return TFieldType::WideString;
        case 4:
            return TFieldType::DateTime;
        default:
            return TFieldType::Float;
        }
    }
    bool next() override { return ++m_row < m_rows; }
    QVariant value(int c) const override
    {
        static const QStringList names
                = {QStringLiteral("螺丝钉"), QStringLiteral("六角螺母"), QStringLiteral("平垫圈"),
                   QStringLiteral("弹簧垫圈"), QStringLiteral("膨胀螺栓")};
        const quint32 h = quint32(m_row) * 2654435761u;
        switch (c) {
        case 0:
            return m_row + 1;
        case 1:
            return QStringLiteral("CG%1").arg(h % 1000000, 6, 10, QLatin1Char('0'));
        case 2:
            return names[h % 5] + QString::number(h % 97);
        case 3:
            return int(h % 5000);
        case 4:
            return QDate(2005, 1, 1).addDays(h % 3000);
        case 5:
            return double(h % 100);
        case 6:
            return (h % 10000) / 100.0;
        case 7:
            return (h % 1000000) / 100.0;
        case 8:
            return (h % 3) ? QString() : QStringLiteral("备注%1").arg(h % 13);
        default:
            return int(h % 7);
        }
    }

private:
    int m_rows;
    int m_row = -1;
};

double ms(QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

void fill(TDataSet &ds, int rows)
{
    SyntheticRows reader(rows);
    ds.LoadFrom(reader);
}

// Opens the data set and shows it in a grid; returns {open ms, show ms}.
QPair<double, double> openAndShow(int rows)
{
    TDataSet ds;
    QElapsedTimer t;
    t.start();
    fill(ds, rows);
    const double open = ms(t);
    t.restart();
    TqxDBGrid grid;
    grid.resize(1000, 700);
    grid.DataSource()->setDataSet(&ds);
    grid.BuildColumns();
    grid.show();
    (void)QTest::qWaitForWindowExposed(&grid);
    grid.viewport()->repaint();
    const double show = ms(t);
    return {open, show};
}

// A grid bound to a record set read from SQLite: the bare QtSql loop over the same rows, the
// record set's open and the grid's show.
void recordSetFigures(int rows)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    QFile(file).open(QIODevice::WriteOnly); // an empty file is an empty database
    QString error;
    if (!gDatabase->TryConnect(QStringLiteral("Provider=QSQLITE;Data Source=%1;").arg(file),
                               &error)) {
        std::printf("no SQLite connection: %s\n", qPrintable(error));
        return;
    }
    QSqlDatabase db = gDatabase->connection();
    QSqlQuery q(db);
    q.exec(QStringLiteral("create table t (Id integer, Code text, Name text, ClientId integer,"
                          " BizDate text, Qty real, Price real, Amount real, Note text,"
                          " HouseId integer)"));
    db.transaction();
    q.prepare(QStringLiteral("insert into t values (?,?,?,?,?,?,?,?,?,?)"));
    SyntheticRows source(rows);
    while (source.next()) {
        for (int c = 0; c < 10; ++c) {
            QVariant v = source.value(c);
            if (c == 4)
                v = v.toDate().toString(Qt::ISODate);
            q.bindValue(c, v);
        }
        q.exec();
    }
    db.commit();

    const QString sql = QStringLiteral("select * from t");
    QElapsedTimer t;
    t.start();
    {
        QSqlQuery bare(db);
        bare.setForwardOnly(true);
        bare.exec(sql);
        qint64 ints = 0;
        double reals = 0;
        qsizetype chars = 0;
        while (bare.next()) {
            ints += bare.value(0).toLongLong() + bare.value(3).toLongLong()
                    + bare.value(9).toLongLong();
            reals += bare.value(5).toDouble() + bare.value(6).toDouble() + bare.value(7).toDouble();
            chars += bare.value(1).toString().size() + bare.value(2).toString().size()
                    + bare.value(4).toString().size() + bare.value(8).toString().size();
        }
        Q_UNUSED(ints);
        Q_UNUSED(reals);
        Q_UNUSED(chars);
    }
    const double bare = ms(t);
    TRecordSet rs;
    t.restart();
    rs.OpenSql(sql);
    const double open = ms(t);
    t.restart();
    TqxDBGrid grid;
    grid.resize(1000, 700);
    grid.DataSource()->setDataSet(rs.DataSet());
    grid.BuildColumns();
    grid.show();
    (void)QTest::qWaitForWindowExposed(&grid);
    grid.viewport()->repaint();
    const double show = ms(t);
    std::printf("SQLite, %d rows: bare QtSql loop %.1f ms; record set open %.1f ms (%.2fx the"
                " loop); grid bind, build columns, show and paint %.1f ms (%.3fx the loop)\n",
                rows, bare, open, open / bare, show, show / bare);
    q = QSqlQuery();
    db = QSqlDatabase();
    gDatabase->Shutdown();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SetMessageResponder([](MsgKind, const QString &) { return true; });
    const int big = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000000;

    std::printf("grid benchmark, %d rows\n", big);
    // Showing: a small and a large data set; the difference of the show times is the part
    // of showing that grows with the rows.
    for (int rows : {1000, big}) {
        double bestOpen = 1e12, bestShow = 1e12;
        for (int run = 0; run < 3; ++run) {
            const auto r = openAndShow(rows);
            bestOpen = std::min(bestOpen, r.first);
            bestShow = std::min(bestShow, r.second);
        }
        std::printf("open %8d rows: %8.1f ms   bind, build columns, show and paint: %6.1f ms"
                    " (%.3f of the open)\n",
                    rows, bestOpen, bestShow, bestShow / bestOpen);
    }

    recordSetFigures(big);

    TDataSet ds;
    fill(ds, big);
    TqxDBGrid grid;
    grid.resize(1000, 700);
    grid.DataSource()->setDataSet(&ds);
    grid.BuildColumns();
    grid.show();
    (void)QTest::qWaitForWindowExposed(&grid);

    // Scrolling: page steps through the whole range, painting each.
    {
        QScrollBar *bar = grid.verticalScrollBar();
        QElapsedTimer t;
        t.start();
        const int steps = 200;
        for (int i = 0; i <= steps; ++i) {
            bar->setValue(int(qint64(bar->maximum()) * i / steps));
            grid.viewport()->repaint();
        }
        std::printf("scroll and paint, %d jumps over %d rows: %.2f ms per jump\n", steps, big,
                    ms(t) / (steps + 1));
        t.restart();
        for (int i = 0; i < 200; ++i)
            QTest::keyClick(&grid, Qt::Key_Down);
        grid.viewport()->repaint();
        std::printf("200 Down keys: %.2f ms per key\n", ms(t) / 200);
    }

    // Footer sum over every row.
    {
        grid.SetFooterSum(ds.FieldByName(QStringLiteral("Amount")));
        QElapsedTimer t;
        double best = 1e12;
        double sum = 0;
        for (int run = 0; run < 3; ++run) {
            t.restart();
            sum = grid.ColumnSum(grid.FindColumn(ds.FieldByName(QStringLiteral("Amount"))));
            best = std::min(best, ms(t));
        }
        std::printf("footer sum over %d rows: %.1f ms (sum %.2f)\n", big, best, sum);
    }

    // Title-click sort of 100,000 rows.
    {
        TDataSet small;
        fill(small, 100000);
        TqxDBGrid g;
        g.resize(1000, 700);
        g.DataSource()->setDataSet(&small);
        g.BuildColumns();
        g.show();
        (void)QTest::qWaitForWindowExposed(&g);
        for (const char *name : {"Name", "Amount", "BizDate"}) {
            TColumnEh *c = g.FindColumn(small.FieldByName(QString::fromLatin1(name)));
            QElapsedTimer t;
            t.start();
            Q_EMIT g.horizontalHeader()->sectionClicked(c->Index());
            g.viewport()->repaint();
            const double asc = ms(t);
            t.restart();
            Q_EMIT g.horizontalHeader()->sectionClicked(c->Index());
            g.viewport()->repaint();
            const double desc = ms(t);
            Q_EMIT g.horizontalHeader()->sectionClicked(c->Index());
            std::printf("title-click sort of 100000 rows by %-8s: %.1f ms ascending, %.1f ms"
                        " descending\n",
                        name, asc, desc);
        }

        // Spreadsheet export, 100,000 rows x 10 columns.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bench.xlsx"));
        QElapsedTimer t;
        t.start();
        g.WriteXlsx(file);
        std::printf("xlsx export of 100000 x 10: %.1f ms (%lld bytes)\n", ms(t),
                    QFile(file).size());
        t.restart();
        g.WriteHtml(dir.filePath(QStringLiteral("bench.html")));
        std::printf("html export of 100000 x 10: %.1f ms\n", ms(t));
    }
    return 0;
}
