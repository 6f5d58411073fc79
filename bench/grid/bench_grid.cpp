// Speed of the data grid over record sets read from SQLite: opening and showing a small and a
// large set, scrolling, the footer sum, sorting by a title click and the spreadsheet and HTML
// exports. Run by hand:
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_grid [rows]   (default 1000000)
// Every figure is the median of several runs, next to the bare QtSql loop over the statement
// that filled the grid, measured the same way in the same process (see BenchSupport.h).

#include "BenchSupport.h"
#include "controls/qxDBGrids.h"
#include "data/RecordSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <memory>

using namespace bench;

namespace {

const int kRuns = 5;
const int kSortRows = 100000;

// The lines of sales documents, declared the way the program's record sets declare them.
class SalesSet : public TRecordSet
{
public:
    SalesSet()
    {
        AddField<TIntegerField>(QStringLiteral("Id"), {.label = QStringLiteral("编号")});
        AddField<TStringField>(QStringLiteral("Code"),
                               {.size = 20, .label = QStringLiteral("货号")});
        AddField<TWideStringField>(QStringLiteral("Name"),
                                   {.size = 40, .label = QStringLiteral("名称")});
        AddField<TIntegerField>(QStringLiteral("ClientId"), {.label = QStringLiteral("客户")});
        AddField<TDateTimeField>(QStringLiteral("BizDate"), {.label = QStringLiteral("日期")});
        AddField<TFloatField>(QStringLiteral("Qty"), {.label = QStringLiteral("数量")});
        AddField<TCurrencyField>(QStringLiteral("Price"), {.label = QStringLiteral("单价")});
        AmountFld = AddField<TCurrencyField>(QStringLiteral("Amount"),
                                             {.label = QStringLiteral("金额")});
        AddField<TWideStringField>(QStringLiteral("Note"),
                                   {.size = 60, .label = QStringLiteral("备注")});
        AddField<TIntegerField>(QStringLiteral("HouseId"), {.label = QStringLiteral("仓库")});
    }
    TCurrencyField *AmountFld;
};

// A synthetic sales table: ten columns of integers, money, dates and short Chinese texts.
void generate(int rows)
{
    static const QStringList names
            = {QStringLiteral("螺丝钉"), QStringLiteral("六角螺母"), QStringLiteral("平垫圈"),
               QStringLiteral("弹簧垫圈"), QStringLiteral("膨胀螺栓")};
    QSqlQuery q(gDatabase->connection());
    q.exec(QStringLiteral("create table sale_line (Id integer primary key, Code varchar(20),"
                          " Name varchar(40), ClientId integer, BizDate date, Qty double precision,"
                          " Price double precision, Amount double precision, Note varchar(60),"
                          " HouseId integer)"));
    gDatabase->connection().transaction();
    q.prepare(QStringLiteral("insert into sale_line values (?,?,?,?,?,?,?,?,?,?)"));
    for (int row = 0; row < rows; ++row) {
        const quint32 h = quint32(row) * 2654435761u;
        q.addBindValue(row + 1);
        q.addBindValue(QStringLiteral("CG%1").arg(h % 1000000, 6, 10, QLatin1Char('0')));
        q.addBindValue(names[h % 5] + QString::number(h % 97));
        q.addBindValue(int(h % 5000));
        q.addBindValue(QDate(2005, 1, 1).addDays(h % 3000).toString(Qt::ISODate));
        q.addBindValue(double(h % 100));
        q.addBindValue((h % 10000) / 100.0);
        q.addBindValue((h % 1000000) / 100.0);
        q.addBindValue((h % 3) ? QVariant() : QVariant(QStringLiteral("备注%1").arg(h % 13)));
        q.addBindValue(int(h % 7));
        if (!q.exec())
            fail(q.lastError().text());
    }
    gDatabase->connection().commit();
}

QString selectRows(int rows)
{
    return QStringLiteral("select Id, Code, Name, ClientId, BizDate, Qty, Price, Amount, Note,"
                          " HouseId from sale_line where Id <= %1")
            .arg(rows);
}

std::unique_ptr<TqxDBGrid> showGrid(TDataSet *ds)
{
    auto grid = std::make_unique<TqxDBGrid>();
    grid->resize(1000, 700);
    grid->DataSource()->setDataSet(ds);
    grid->BuildColumns();
    grid->show();
    (void)QTest::qWaitForWindowExposed(grid.get());
    grid->viewport()->repaint();
    return grid;
}

struct OpenFigures
{
    Figure bare, open, show;
};

// The bare loop, the record set's open and the grid's show take turns; the last record set
// stays open.
OpenFigures openAndShow(const QString &sql, std::unique_ptr<SalesSet> &rs, qint64 &sink)
{
    OpenFigures f;
    Stopwatch w;
    for (int run = 0; run < kRuns; ++run) {
        w.restart();
        sink += bareLoop(sql);
        f.bare.add(w);
        rs.reset();
        rs = std::make_unique<SalesSet>();
        w.restart();
        rs->OpenSql(sql);
        f.open.add(w);
        w.restart();
        auto grid = showGrid(rs->DataSet());
        f.show.add(w);
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    failOnMessages();
    const int big = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    connectScratch(dir);
    Stopwatch w;
    generate(big);
    std::printf("grid benchmark, %d rows, %d runs per figure; generated in %.1f s\n", big, kRuns,
                w.wallMs() / 1000);
    qint64 sink = bareLoop(selectRows(big)); // warms the file cache for both sides
    printHeader();

    // Showing a small and a large set: what grows with the rows is the open, not the show.
    std::unique_ptr<SalesSet> rs;
    const int few = qMin(big, 1000);
    const OpenFigures small = openAndShow(selectRows(few), rs, sink);
    std::printf("-- %d rows\n", few);
    printBare("bare QtSql loop over the statement", small.bare);
    print("TRecordSet::OpenSql, declared fields", small.open, small.bare);
    print("grid bind, build columns, show, paint", small.show, small.bare);
    const OpenFigures large = openAndShow(selectRows(big), rs, sink);
    std::printf("-- %d rows\n", big);
    printBare("bare QtSql loop over the statement", large.bare);
    print("TRecordSet::OpenSql, declared fields", large.open, large.bare);
    print("grid bind, build columns, show, paint", large.show, large.bare);

    {
        TDataSet *ds = rs->DataSet();
        auto grid = showGrid(ds);
        // Scrolling: 200 jumps through the whole range, each painted; 200 Down keys.
        const int steps = 200;
        Figure jump, key, footer;
        QScrollBar *bar = grid->verticalScrollBar();
        for (int run = 0; run < kRuns; ++run) {
            w.restart();
            for (int i = 0; i <= steps; ++i) {
                bar->setValue(int(qint64(bar->maximum()) * i / steps));
                grid->viewport()->repaint();
            }
            jump.add(w.wallMs() / (steps + 1), w.cpuMs() / (steps + 1));
            bar->setValue(0);
            w.restart();
            for (int i = 0; i < steps; ++i)
                QTest::keyClick(grid.get(), Qt::Key_Down);
            grid->viewport()->repaint();
            key.add(w.wallMs() / steps, w.cpuMs() / steps);
        }
        print("scroll jump and paint (per jump)", jump, large.bare);
        print("Down key and paint (per key)", key, large.bare);

        grid->SetFooterSum(rs->AmountFld);
        double sum = 0;
        for (int run = 0; run < kRuns; ++run) {
            w.restart();
            sum = grid->ColumnSum(grid->FindColumn(rs->AmountFld));
            footer.add(w);
        }
        print("footer sum of Amount over all rows", footer, large.bare);
        sink += qint64(sum);
    }
    rs.reset();

    // Title-click sorting and the exports, 100,000 rows x 10 columns.
    const int sortRows = qMin(big, kSortRows);
    const QString sortSql = selectRows(sortRows);
    Figure sortBare;
    for (int run = 0; run < kRuns; ++run) {
        w.restart();
        sink += bareLoop(sortSql);
        sortBare.add(w);
    }
    std::printf("-- %d rows\n", sortRows);
    printBare("bare QtSql loop over the statement", sortBare);
    SalesSet sales;
    sales.OpenSql(sortSql);
    auto grid = showGrid(sales.DataSet());
    for (const char *name : {"Name", "Amount", "BizDate"}) {
        TColumnEh *c = grid->FindColumn(sales.DataSet()->FieldByName(QString::fromLatin1(name)));
        Figure asc, desc;
        for (int run = 0; run < kRuns; ++run) {
            // Three clicks: ascending, descending, then back to the natural order.
            w.restart();
            Q_EMIT grid->horizontalHeader()->sectionClicked(c->Index());
            grid->viewport()->repaint();
            asc.add(w);
            w.restart();
            Q_EMIT grid->horizontalHeader()->sectionClicked(c->Index());
            grid->viewport()->repaint();
            desc.add(w);
            Q_EMIT grid->horizontalHeader()->sectionClicked(c->Index());
        }
        print(qPrintable(QStringLiteral("title-click sort by %1, ascending").arg(name)), asc,
              sortBare);
        print(qPrintable(QStringLiteral("title-click sort by %1, descending").arg(name)), desc,
              sortBare);
    }

    const QString xlsx = dir.filePath(QStringLiteral("bench.xlsx"));
    const QString html = dir.filePath(QStringLiteral("bench.html"));
    Figure xlsxExport, htmlExport;
    for (int run = 0; run < kRuns; ++run) {
        QFile::remove(xlsx);
        QFile::remove(html);
        w.restart();
        grid->WriteXlsx(xlsx);
        xlsxExport.add(w);
        w.restart();
        grid->WriteHtml(html);
        htmlExport.add(w);
    }
    print(".xlsx export", xlsxExport, sortBare);
    print("HTML export", htmlExport, sortBare);
    std::printf("export sizes: .xlsx %lld bytes, HTML %lld bytes\n", QFile(xlsx).size(),
                QFile(html).size());

    grid.reset();
    sales.DataSet()->Close();
    gDatabase->Shutdown();
    return sink == -1 ? 1 : 0;
}
