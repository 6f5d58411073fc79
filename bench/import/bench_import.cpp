// The goods import wizard on a large workbook, as a firm's first hour with the program meets
// it: a goods list of `rows` x 16 columns (.xlsx, titled with the importer's own captions so
// that every column maps itself) is written by libxlsxwriter in a child process; then, on a
// scratch SQLite database,
//   - read and preview: a new TWareImporterFrm, shown, taken through its first three steps
//     by its "下一步" button (the workbook opened and its sheet read, the mapping built, the
//     rows copied into the private set's cache and checked) until the events after the last
//     click are handled; beside the bare reader, TWorkbook::open + readSheet of the same file;
//   - import: "完成" on that preview (every row written through TWareSet::Save in one
//     transaction) until the wizard closes; beside a bare QSqlQuery loop inserting the same
//     rows with the same statement, prepared once, in one transaction.
// Each run takes the bare reader, the bare insert, the preview and the import in turn. The
// table is emptied and the file vacuumed (untimed) after every write, so that every insert
// meets the table as a new firm has it. Figures as in bench/README.md; the peak resident size
// is ru_maxrss of the whole process, the writer's child left out.

#include "BenchSupport.h"
#include "data/Schema.h"
#include "masterdata/Importers.h"
#include "masterdata/Objs.h"
#include "platform/sheet/Workbook.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

using namespace bench;

namespace {

const int kRuns = 5;
const int kClasses = 40;

QString classCode(int r)
{
    return QStringLiteral("01%1").arg(10 + r % kClasses, 2, 10, QLatin1Char('0'));
}

// Written in a child process, so that the writer's memory does not count in the peak.
void writeGoods(const QString &fileName, const QStringList &titles, int rows)
{
    const QList<QByteArray> utf8Titles = [&] {
        QList<QByteArray> out;
        for (const QString &t : titles)
            out << t.toUtf8();
        return out;
    }();
    const pid_t child = fork();
    if (child < 0)
        fail(QStringLiteral("fork failed"));
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fail(QStringLiteral("the workbook was not written"));
        return;
    }
    lxw_workbook *book = workbook_new(QFile::encodeName(fileName).constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, "商品资料");
    for (int c = 0; c < utf8Titles.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), utf8Titles.at(c).constData(), nullptr);
    const char *names[] = {"不锈钢螺栓", "六角螺母", "平垫圈", "膨胀螺栓", "自攻螺钉", "铆钉"};
    const char *brands[] = {"澄川", "永固", "华通", "大力"};
    for (int r = 1; r <= rows; ++r) {
        const lxw_row_t row = lxw_row_t(r);
        const double cost = 1 + (r * 37 % 5000) / 100.0;
        auto text = [&](int c, const QString &s) {
            worksheet_write_string(ws, row, lxw_col_t(c), s.toUtf8().constData(), nullptr);
        };
        // The importer's order: look-up code, code, name, part no, brand, packing, bar code,
        // unit, note, five prices, rate, class code.
        text(0, QStringLiteral("LS%1").arg(r % 977));
        text(1, QStringLiteral("A%1").arg(r, 6, 10, QLatin1Char('0')));
        text(2, QStringLiteral("%1 %2号").arg(QString::fromUtf8(names[r % 6])).arg(r));
        text(3, QStringLiteral("M%1×%2").arg(4 + r % 9).arg(10 + r % 90));
        text(4, QString::fromUtf8(brands[r % 4]));
        text(5, QStringLiteral("%1只/盒").arg(50 * (1 + r % 4)));
        // Bar codes as numbers, as a spreadsheet keeps digits typed into a cell.
        worksheet_write_number(ws, row, 6, double(6900000000000LL + r), nullptr);
        text(7, QStringLiteral("盒"));
        if (r % 5 == 0)
            text(8, QStringLiteral("第%1批到货").arg(r % 50));
        for (int c = 9; c < 14; ++c)
            worksheet_write_number(ws, row, lxw_col_t(c), cost * (1 + 0.1 * (c - 9)), nullptr);
        worksheet_write_number(ws, row, 14, r % 6, nullptr);
        text(15, classCode(r));
    }
    _exit(workbook_close(book) == LXW_NO_ERROR ? 0 : 1);
}

long peakMb()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void exec(const QString &sql);

// Back to the table as a new firm has it: no rows, and no free pages left by the rows
// deleted, which the next inserts would have to take from the free list.
void emptyGoods()
{
    exec(QStringLiteral("delete from Ware"));
    exec(QStringLiteral("vacuum"));
}

void exec(const QString &sql)
{
    QSqlQuery q(gDatabase->connection());
    if (!q.exec(sql))
        fail(sql + QStringLiteral(": ") + q.lastError().text());
}

int wareCount()
{
    return gDatabase->Scalar(QStringLiteral("select count(*) from Ware")).toInt();
}

const QString kInsertSql = QStringLiteral(
        "insert into Ware(Id,ClassId,Code,Name,PartNo,Brand,Package,Barcode,LookId,Unit,Note,"
        "CostPrice,InnerPrice,SalePrice1,SalePrice2,SalePrice3,ProfitRate)values(?,?,?,?,?,?,?,?,"
        "?,?,?,?,?,?,?,?,?)");

// The rows as the bare loop binds them: the sheet's values in the statement's order, texts
// as '' when empty, as the goods table keeps them.
QList<QVariantList> bareRows(const TSheetTable &table)
{
    auto text = [](const QVariant &v) -> QVariant {
        if (!v.isValid())
            return QStringLiteral("");
        if (v.typeId() == QMetaType::Double)
            return QString::number(qint64(v.toDouble()));
        return v.toString();
    };
    QList<QVariantList> out;
    out.reserve(table.rows.size());
    for (const QVariantList &c : table.rows) {
        out << QVariantList {c.at(15).toString(), text(c.at(1)), text(c.at(2)), text(c.at(3)),
                             text(c.at(4)),       text(c.at(5)), text(c.at(6)), text(c.at(0)),
                             text(c.at(7)),       text(c.at(8)), c.at(9),       c.at(10),
                             c.at(11),            c.at(12),      c.at(13),      int(c.at(14).toDouble())};
    }
    return out;
}

void bareInsert(const QList<QVariantList> &rows)
{
    QSqlDatabase db = gDatabase->connection();
    if (!db.transaction())
        fail(QStringLiteral("no transaction"));
    QSqlQuery q(db);
    if (!q.prepare(kInsertSql))
        fail(q.lastError().text());
    int id = 0;
    for (const QVariantList &row : rows) {
        q.bindValue(0, ++id);
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i + 1, row.at(i));
        if (!q.exec())
            fail(q.lastError().text());
    }
    if (!db.commit())
        fail(QStringLiteral("no commit"));
}


} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;

    QTemporaryDir dir;
    connectScratch(dir);
    QString error;
    QSqlDatabase db = gDatabase->connection();
    if (!Schema::exists(db) && !Schema::create(db, &error))
        fail(error);
    gWareLabels.Load();
    exec(QStringLiteral("insert into wareclass(Code, Name) values ('01', '五金')"));
    for (int i = 0; i < kClasses; ++i)
        exec(QStringLiteral("insert into wareclass(Code, Name) values ('%1', '类别%2')")
                     .arg(classCode(i))
                     .arg(i));

    // The importer's captions, as its mapping list shows them.
    QStringList titles;
    {
        TWareSet w;
        for (TField *f : {static_cast<TField *>(w.LookIdFld), static_cast<TField *>(w.CodeFld),
                          static_cast<TField *>(w.NameFld), static_cast<TField *>(w.PartNoFld),
                          static_cast<TField *>(w.BrandFld), static_cast<TField *>(w.PackageFld),
                          static_cast<TField *>(w.BarcodeFld), static_cast<TField *>(w.UnitFld),
                          static_cast<TField *>(w.NoteFld), static_cast<TField *>(w.CostPriceFld),
                          static_cast<TField *>(w.InnerPriceFld),
                          static_cast<TField *>(w.SalePrice1Fld),
                          static_cast<TField *>(w.SalePrice2Fld),
                          static_cast<TField *>(w.SalePrice3Fld),
                          static_cast<TField *>(w.ProfitRateFld)})
            titles << f->DisplayLabel();
        titles << w.ClassIdFld->DisplayLabel() + QStringLiteral("(Id号)");
    }
    const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
    writeGoods(file, titles, rows);

    // Only the wizard's closing message may come; anything else is a fault here.
    int successes = 0;
    SetMessageResponder([&](MsgKind, const QString &text) -> bool {
        if (!text.contains(QStringLiteral("导入非常成功")))
            fail(QStringLiteral("unexpected message: ") + text);
        ++successes;
        return true;
    });

    Figure bareRead, preview, bareWrite, import;
    long barePeak = 0;
    for (int run = 0; run < kRuns; ++run) {
        // The bare pair first, its rows let go before the wizard starts, so that the peak
        // after the wizard's runs is the wizard's own.
        Stopwatch w;
        QList<QVariantList> plain;
        {
            const auto book = TWorkbook::open(file);
            const TSheetTable table = book->readSheet(book->sheetNames().first());
            bareRead.add(w);
            if (table.rows.size() != rows)
                fail(QStringLiteral("read %1 rows").arg(table.rows.size()));
            plain = bareRows(table);
        }
        w.restart();
        bareInsert(plain);
        bareWrite.add(w);
        plain.clear();
        if (wareCount() != rows)
            fail(QStringLiteral("bare insert wrote %1 rows").arg(wareCount()));
        emptyGoods();
        if (run == 0)
            barePeak = peakMb();

        w.restart();
        auto frm = std::make_unique<TWareImporterFrm>();
        frm->show();
        frm->edtExcelFile1->setText(file);
        for (int step = 0; step < 3; ++step) {
            frm->NxtBtn1->click();
            if (frm->PageIndex() != step + 1)
                fail(QStringLiteral("the wizard stayed on page %1").arg(step + 1));
        }
        QCoreApplication::processEvents();
        preview.add(w);
        if (frm->ImportableRows() != rows || frm->SkippedRows() != 0)
            fail(QStringLiteral("preview: %1 to import, %2 skipped")
                         .arg(frm->ImportableRows())
                         .arg(frm->SkippedRows()));

        const int messages = successes;
        w.restart();
        frm->NxtBtn1->click();
        QCoreApplication::processEvents();
        import.add(w);
        if (successes != messages + 1 || frm->result() != QDialog::Accepted || wareCount() != rows)
            fail(QStringLiteral("import wrote %1 rows").arg(wareCount()));
        frm.reset();
        emptyGoods();
    }

    std::printf("%d goods x 16 columns; file %lld KB; %d runs per figure\n\n", rows,
                QFileInfo(file).size() / 1024, kRuns);
    printHeader();
    std::printf("Read and preview (target < 5 s)\n");
    printBare("bare: TWorkbook::open + readSheet", bareRead);
    print("wizard: file, sheet, mapping, preview + checks", preview, bareRead);
    std::printf("Import on SQLite, one transaction (target < 10 s)\n");
    printBare("bare: prepared QSqlQuery insert loop", bareWrite);
    print("wizard: finish (TWareSet::Save per row)", import, bareWrite);
    std::printf("\npeak resident size: %ld MB after the first bare pair, %ld MB after the wizard's "
                "runs (ru_maxrss; target < 300 MB)\n",
                barePeak, peakMb());
    return 0;
}
