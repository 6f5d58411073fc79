// Reading a goods workbook of `rows` x 16 columns (.xlsx, written here by libxlsxwriter with
// shared strings, as Excel writes them) through TWorkbook, beside the bare reference: minizip
// inflating the same sheet part without parsing it. Figures as in bench/README.md.

#include "BenchSupport.h"
#include "platform/sheet/Workbook.h"

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <minizip/unzip.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

namespace {

// Written in a child process, so that the writer's memory does not count in the reader's peak.
void writeGoods(const QString &fileName, int rows)
{
    // The parent waits, then fails unless the child exited normally with status 0. The child
    // writes the file and leaves by _exit.
    const pid_t child = fork();
    if (child < 0)
        bench::fail(QStringLiteral("fork failed"));
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            bench::fail(QStringLiteral("the workbook was not written"));
        return;
    }
    // From here on, only the child runs.
    const QByteArray file = QFile::encodeName(fileName);
    lxw_workbook *book = workbook_new(file.constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, "商品资料");
    const char *titles[] = {"助查码", "货号", "品名", "规格", "品牌", "封装", "条码", "单位",
                            "备注", "入库成本价", "对内结算价", "销售建议价1", "销售建议价2",
                            "销售建议价3", "销售提成率", "ClassId(Id号)"};
    // Row 0 holds the 16 titles and data fills rows 1..rows. Main's check of exactly `rows` rows
    // and 16 columns holds only if this row is read as the header.
    for (int c = 0; c < 16; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
    const char *names[] = {"不锈钢螺栓", "六角螺母", "平垫圈", "膨胀螺栓", "自攻螺钉", "铆钉"};
    const char *brands[] = {"澄川", "永固", "华通", "大力"};
    for (int r = 1; r <= rows; ++r) {
        const lxw_row_t row = lxw_row_t(r);
        // r × 37 mod 5000, divided by 100, plus 1 spreads cost over 1.00..50.99; r = 1 gives 1.37.
        const double cost = 1 + (r * 37 % 5000) / 100.0;
        auto text = [&](int c, const QString &s) {
            worksheet_write_string(ws, row, lxw_col_t(c), s.toUtf8().constData(), nullptr);
        };
        text(0, QStringLiteral("LS%1").arg(r % 977));
        text(1, QStringLiteral("A%1").arg(r, 6, 10, QLatin1Char('0')));
        text(2, QStringLiteral("%1 %2号").arg(QString::fromUtf8(names[r % 6])).arg(r));
        text(3, QStringLiteral("M%1×%2").arg(4 + r % 9).arg(10 + r % 90));
        text(4, QString::fromUtf8(brands[r % 4]));
        text(5, QStringLiteral("%1只/盒").arg(50 * (1 + r % 4)));
        text(6, QStringLiteral("69%1").arg(qint64(10000000000LL) + r));
        text(7, QStringLiteral("盒"));
        // Column 8 is written only every fifth row, so the other rows have a blank note cell.
        if (r % 5 == 0)
            text(8, QStringLiteral("第%1批到货").arg(r % 50));
        // Columns 9..13 get cost × 1.0, 1.1, 1.2, 1.3 and 1.4; for r = 1 that is 1.37, 1.507 and
        // so on.
        for (int c = 9; c < 14; ++c)
            worksheet_write_number(ws, row, lxw_col_t(c), cost * (1 + 0.1 * (c - 9)), nullptr);
        worksheet_write_number(ws, row, 14, r % 6, nullptr);
        text(15, QStringLiteral("%1").arg(10 + r % 40, 4, 10, QLatin1Char('0')));
    }
    // _exit skips destructors, so the child's copy of the QTemporaryDir is not destroyed and the
    // directory the parent still uses stays on disk.
    _exit(workbook_close(book) == LXW_NO_ERROR ? 0 : 1);
}

// The bare reference: the sheet part inflated into a buffer and thrown away.
qint64 inflateSheet(const QString &fileName)
{
    unzFile zip = unzOpen64(QFile::encodeName(fileName).constData());
    if (!zip || unzLocateFile(zip, "xl/worksheets/sheet1.xml", 0) != UNZ_OK
        || unzOpenCurrentFile(zip) != UNZ_OK)
        bench::fail(QStringLiteral("no sheet part"));
    // One 256 KiB buffer is refilled on each read; only the byte count is kept.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    // Stops at 0, the end of the part, or at a negative error code.
    for (int n; (n = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()))) > 0;)
        total += n;
    unzCloseCurrentFile(zip);
    unzClose(zip);
    return total;
}

// ru_maxrss is taken as kilobytes, as Linux reports it; main divides by 1024 to print megabytes.
long peakKb()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
    writeGoods(file, rows);
    // Taken after the child has written the file, so only the parent's own use so far is in it.
    const long before = peakKb();

    bench::Figure bare;
    bench::Figure read;
    qint64 sheetBytes = 0;
    for (int run = 0; run < 5; ++run) {
        bench::Stopwatch w;
        sheetBytes = inflateSheet(file);
        bare.add(w);
        w.restart();
        // Both open and readSheet fall inside the timed span.
        const auto book = TWorkbook::open(file);
        const TSheetTable table = book->readSheet(book->sheetNames().first());
        read.add(w);
        // Every run's table is checked, not only the last one.
        if (table.rows.size() != rows || table.columns.size() != 16)
            bench::fail(QStringLiteral("read %1 rows x %2 columns").arg(table.rows.size()).arg(table.columns.size()));
    }
    std::printf("%d rows x 16 columns; file %lld KB, sheet part %lld KB inflated\n\n", rows,
                QFileInfo(file).size() / 1024, sheetBytes / 1024);
    bench::printHeader();
    bench::printBare("bare: minizip inflating the sheet part", bare);
    bench::print("TWorkbook::open + readSheet", read, bare);
    std::printf("\npeak resident size: %ld MB before reading, %ld MB after (ru_maxrss)\n",
                before / 1024, peakKb() / 1024);
    return 0;
}
