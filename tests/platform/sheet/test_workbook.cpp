/*
 * Tests the sheet reader and the .xls writer end to end. Files come from libxlsxwriter, from
 * hand-built archives made with the fixture helpers, and from LibreOffice conversions made once in
 * initTestCase. Each file is opened with TWorkbook::open and read sheet by sheet with readSheet.
 * The resulting columns and rows are compared with expected values that carry their types.
 * buildTable, isDateFormat and the compound-file reader and writer are also driven directly, and
 * bad inputs are judged by the message of the ESheetError they raise. Tests that need LibreOffice
 * skip when initTestCase left loDir empty.
 */
#include "SheetFixtures.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetParts.h"
#include "platform/sheet/Workbook.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

using namespace fixtures;

using Rows = QList<QVariantList>;

namespace {

// Shows the type name beside the value, e.g. "double(12)" against "QString(12)", so a mismatch
// report tells the two apart.
QString describe(const QVariant &v)
{
    if (!v.isValid())
        return QStringLiteral("<empty>");
    return QStringLiteral("%1(%2)").arg(QString::fromLatin1(v.typeName()), v.toString());
}

// Values compare with their types: a date must not come back as a number, nor 12 as "12".
bool sameRows(const Rows &actual, const Rows &expected, QString *why)
{
    // Stops at the first difference and writes a description of it into *why, which must therefore
    // not be null.
    if (actual.size() != expected.size()) {
        *why = QStringLiteral("%1 rows, expected %2").arg(actual.size()).arg(expected.size());
        return false;
    }
    for (qsizetype r = 0; r < actual.size(); ++r) {
        if (actual[r].size() != expected[r].size()) {
            *why = QStringLiteral("row %1 has %2 cells, expected %3")
                           .arg(r)
                           .arg(actual[r].size())
                           .arg(expected[r].size());
            return false;
        }
        for (qsizetype c = 0; c < actual[r].size(); ++c) {
            const QVariant &a = actual[r][c];
            const QVariant &e = expected[r][c];
            // Types must always match. For an invalid expected value, the type check alone
            // decides, since the actual value must then be invalid too. Expected 12.0 against an
            // actual "12" fails here even though QVariant could convert between them.
            if (a.typeId() != e.typeId() || (e.isValid() && a != e)) {
                *why = QStringLiteral("row %1 column %2: %3, expected %4")
                               .arg(r)
                               .arg(c)
                               .arg(describe(a), describe(e));
                return false;
            }
        }
    }
    return true;
}

// The do/while wrapper makes the macro a single statement, safe after an if. The failure message
// carries the first difference sameRows found.
#define COMPARE_ROWS(actual, expected)                                                             \
    do {                                                                                           \
        QString why;                                                                               \
        QVERIFY2(sameRows(actual, expected, &why), qPrintable(why));                               \
    } while (false)

// The message a file gives, or an empty string when it opens and every sheet reads.
QString failureOf(const QString &path)
{
    // Every sheet is read, not only opened, because some damage shows only when a sheet's data is
    // parsed. Exceptions other than ESheetError are not caught and fail the test.
    try {
        const auto book = TWorkbook::open(path);
        for (const QString &name : book->sheetNames())
            book->readSheet(name);
        return {};
    } catch (const ESheetError &e) {
        return e.message();
    }
}

// Shorthands for expected values: d gives a QDate variant, and dt gives a QDateTime whose seconds
// default to 0.
QVariant d(int y, int m, int day)
{
    return QDate(y, m, day);
}
QVariant dt(int y, int m, int day, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, day), QTime(h, min, s));
}

// Seconds are always 0, and hour and minute default to midnight, which gives a date-only value.
lxw_datetime lxwDate(int y, int m, int day, int h = 0, int min = 0)
{
    return lxw_datetime{y, m, day, h, min, 0};
}

// A goods list as firms keep it: a title merged over the columns, Chinese titles, a repeated
// title, an untitled column with values, every kind of value, an empty row and a hidden sheet.
bool writeMixedWorkbook(const QString &path, bool constantMemory)
{
    lxw_workbook_options options{};
    // constant_memory makes libxlsxwriter write strings inline row by row instead of through a
    // shared-strings part; the libxlsxwriter test runs both ways.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *book = workbook_new_opt(file.constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(book, "商品资料");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_format *stamp = workbook_add_format(book);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm");
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00\"元\";[Red]-#,##0.00\"元\"");
    lxw_format *title = workbook_add_format(book);
    format_set_bold(title);

    // Row 0 holds a merged title over columns A to G. mixedColumns shows that the header must come
    // from row 1 instead.
    worksheet_merge_range(ws, 0, 0, 0, 6, "澄川贸易 商品目录", title);
    const char *titles[] = {"货号", "品名", "单价", "入库日期", "在售", "", "单价"};
    // Column 5 has no title but gets a value below it, and column 6 repeats "单价". These become
    // "F6" and "单价7".
    for (int c = 0; c < 7; ++c)
        if (*titles[c])
            worksheet_write_string(ws, 1, lxw_col_t(c), titles[c], nullptr);
    worksheet_write_string(ws, 2, 0, "A001", nullptr);
    worksheet_write_string(ws, 2, 1, "不锈钢螺栓 M8×40", nullptr);
    worksheet_write_number(ws, 2, 2, 12.5, money);
    lxw_datetime day = lxwDate(2024, 3, 5);
    worksheet_write_datetime(ws, 2, 3, &day, date);
    worksheet_write_boolean(ws, 2, 4, 1, nullptr);
    worksheet_write_number(ws, 2, 5, 7, nullptr);
    worksheet_write_number(ws, 2, 6, 13, nullptr);
    // row 3 stays empty
    worksheet_write_string(ws, 4, 0, "0012", nullptr);
    worksheet_write_number(ws, 4, 2, -3, nullptr);
    lxw_datetime when = lxwDate(2023, 12, 31, 18, 30);
    worksheet_write_datetime(ws, 4, 3, &when, stamp);
    worksheet_write_boolean(ws, 4, 4, 0, nullptr);
    // a formatted cell far to the right holds nothing
    worksheet_write_blank(ws, 4, 12, money);

    // This sheet is hidden, so it must not appear in sheetNames; the expected list is "商品资料" then
    // "Sheet3".
    lxw_worksheet *hidden = workbook_add_worksheet(book, "隐藏");
    worksheet_write_string(hidden, 0, 0, "x", nullptr);
    worksheet_hide(hidden);
    lxw_worksheet *second = workbook_add_worksheet(book, "Sheet3");
    worksheet_write_string(second, 0, 0, "姓名", nullptr);
    worksheet_write_string(second, 1, 0, "张三", nullptr);
    // libxlsxwriter writes the file when the workbook is closed, so a failed close is the failure
    // reported here.
    return workbook_close(book) == LXW_NO_ERROR;
}

// Position-numbered names stand in for the untitled column and the repeated one.
const QStringList mixedColumns{"货号", "品名", "单价", "入库日期", "在售", "F6", "单价7"};
Rows mixedRows()
{
    // The empty row 3 and the title row are not data rows. Numbers come back as double (7.0,
    // 13.0). The date-only cell comes back as a QDate and the date-time cell as a QDateTime.
    return {{"A001", "不锈钢螺栓 M8×40", 12.5, d(2024, 3, 5), true, 7.0, 13.0},
            {"0012", QVariant(), -3.0, dt(2023, 12, 31, 18, 30), false, QVariant(), QVariant()}};
}

// The quoted field holds a comma and must stay one cell. The last line leaves the date empty.
const char goodsCsv[] = "货号,品名,规格,单位,入库成本价,销售建议价1,启用日期\n"
                        "A001,不锈钢螺栓,M8×40,盒,12.5,18,2024-03-05\n"
                        "A002,\"平垫圈, 镀锌\",M8,包,0.35,0.6,2023-11-20\n"
                        "B100,六角螺母,M10,个,1,1.5,\n";
const QStringList goodsColumns{"货号", "品名", "规格", "单位", "入库成本价", "销售建议价1", "启用日期"};
Rows goodsRows()
{
    // Dates parse to QDate, the missing date to an empty variant, prices to double, and codes and
    // units stay text.
    return {{"A001", "不锈钢螺栓", "M8×40", "盒", 12.5, 18.0, d(2024, 3, 5)},
            {"A002", "平垫圈, 镀锌", "M8", "包", 0.35, 0.6, d(2023, 11, 20)},
            {"B100", "六角螺母", "M10", "个", 1.0, 1.5, QVariant()}};
}

} // namespace

class TestWorkbook : public QObject
{
    Q_OBJECT

private:
    // Every test writes its files under this temporary directory, which is removed with the test
    // object.
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // LibreOffice's conversions are made once for the whole run (it starts slowly).
    QString loDir;
    // Paths of the converted files; they stay empty until initTestCase fills them.
    QString loMixedXls, loGoodsXls, loGoodsXlsx;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Without LibreOffice, loDir stays empty, and the tests that need conversions check it and
        // skip.
        if (soffice().isEmpty())
            return;
        loDir = path(QStringLiteral("lo"));
        QDir().mkpath(loDir);
        const QString profile = path(QStringLiteral("lo-profile"));
        const QString csv = path(QStringLiteral("goods.csv"));
        writeFile(csv, goodsCsv);
        const QString mixed = path(QStringLiteral("mixed.xlsx"));
        QVERIFY(writeMixedWorkbook(mixed, false));
        // The CSV is converted twice and the mixed workbook once, all sharing one profile
        // directory.
        loGoodsXls = convertWithLibreOffice(csv, QStringLiteral("xls"), loDir, profile);
        loGoodsXlsx = convertWithLibreOffice(csv, QStringLiteral("xlsx"), loDir, profile);
        loMixedXls = convertWithLibreOffice(mixed, QStringLiteral("xls"), loDir, profile);
        QVERIFY2(!loGoodsXls.isEmpty() && !loGoodsXlsx.isEmpty() && !loMixedXls.isEmpty(),
                 "LibreOffice did not convert the test files");
        // Regenerates the files kept under data/ (see data/README.md).
        const QString keep = qEnvironmentVariable("PELMAR_SHEET_FIXTURES");
        // When the environment variable names a directory, the fresh conversions are copied there.
        // QFile::copy leaves an existing target file untouched.
        if (!keep.isEmpty()) {
            QFile::copy(loGoodsXls, QDir(keep).filePath(QStringLiteral("goods-lo.xls")));
            QFile::copy(loGoodsXlsx, QDir(keep).filePath(QStringLiteral("goods-lo.xlsx")));
            QFile::copy(loMixedXls, QDir(keep).filePath(QStringLiteral("mixed-lo.xls")));
        }
    }

    // libxlsxwriter's two ways of writing: shared strings, and inline strings row by row.
    void libxlsxwriterFile_data()
    {
        QTest::addColumn<bool>("constantMemory");
        QTest::newRow("shared strings") << false;
        QTest::newRow("constant memory, inline strings") << true;
    }
    void libxlsxwriterFile()
    {
        QFETCH(bool, constantMemory);
        // One file per data row, so the two writing modes never share a path.
        const QString file = path(QStringLiteral("mixed-%1.xlsx").arg(constantMemory));
        QVERIFY(writeMixedWorkbook(file, constantMemory));
        const auto book = TWorkbook::open(file);
        // The hidden sheet is left out of the list.
        QCOMPARE(book->sheetNames(), QStringList({"商品资料", "Sheet3"}));
        const TSheetTable table = book->readSheet(QStringLiteral("商品资料"));
        QCOMPARE(table.name, QStringLiteral("商品资料"));
        QCOMPARE(table.columns, mixedColumns);
        COMPARE_ROWS(table.rows, mixedRows());
        const TSheetTable second = book->readSheet(QStringLiteral("Sheet3"));
        QCOMPARE(second.columns, QStringList{"姓名"});
        COMPARE_ROWS(second.rows, Rows{{"张三"}});
    }

    // Files saved by LibreOffice: converted in this run when it is installed, and the copies kept
    // under data/ that were made the same way, so that its output is read on every machine.
    void libreOfficeFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("mixed");
        // SHEET_TEST_DATA is a build-time path to the kept copies. Rows prefixed "lo:" are
        // resolved only at run time, because loDir is known only after initTestCase.
        const QString data = QStringLiteral(SHEET_TEST_DATA);
        QTest::newRow("kept goods .xls") << data + "/goods-lo.xls" << false;
        QTest::newRow("kept goods .xlsx") << data + "/goods-lo.xlsx" << false;
        QTest::newRow("kept mixed .xls") << data + "/mixed-lo.xls" << true;
        QTest::newRow("converted goods .xls") << QStringLiteral("lo:goods.xls") << false;
        QTest::newRow("converted goods .xlsx") << QStringLiteral("lo:goods.xlsx") << false;
        QTest::newRow("converted mixed .xls") << QStringLiteral("lo:mixed.xls") << true;
    }
    void libreOfficeFile()
    {
        QFETCH(QString, file);
        QFETCH(bool, mixed);
        if (file.startsWith(QLatin1String("lo:"))) {
            if (loDir.isEmpty())
                QSKIP("soffice is not installed (scripts/install-deps --test installs "
                      "libreoffice-calc-nogui); the kept copies are read instead");
            // mid(3) strips "lo:", so "lo:goods.xls" becomes loDir/goods.xls, the name
            // convertWithLibreOffice gave the CSV's conversion.
            file = QDir(loDir).filePath(file.mid(3));
        }
        const auto book = TWorkbook::open(file);
        // The goods files come from a one-sheet CSV. Exactly one sheet is expected, and it is read
        // under whatever name LibreOffice gave it.
        if (!mixed) {
            QCOMPARE(book->sheetNames().size(), 1);
            const TSheetTable table = book->readSheet(book->sheetNames().first());
            QCOMPARE(table.columns, goodsColumns);
            COMPARE_ROWS(table.rows, goodsRows());
            return;
        }
        // LibreOffice keeps the merged title, the hidden sheet and the value kinds.
        QCOMPARE(book->sheetNames(), QStringList({"商品资料", "Sheet3"}));
        const TSheetTable table = book->readSheet(QStringLiteral("商品资料"));
        QCOMPARE(table.columns, mixedColumns);
        COMPARE_ROWS(table.rows, mixedRows());
    }

    // The example workbooks beside the executable: their titles are the importers' captions,
    // prices are numbers and codes stay text, in both formats.
    void exampleBooks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("columns");
        // Columns before numberColumn must be text or empty, and that column itself must be a
        // double; with -1, every column must be text or empty.
        QTest::addColumn<int>("numberColumn"); // -1: none
        const QStringList ware{"助查码", "货号", "品名", "规格", "品牌", "封装", "条码", "单位",
                               "备注", "入库成本价", "对内结算价", "销售建议价1", "销售建议价2",
                               "销售建议价3", "销售提成率", "ClassId(Id号)"};
        const QStringList client{"助查码", "客户名称", "联系人", "联系电话", "传真号码", "联系地址",
                                 "邮编", "开户银行", "银行帐号", "网址", "电子信箱", "备注"};
        const QStringList employee{"姓名", "联系电话", "性别", "联系地址", "备注"};
        for (const char *ext : {"xls", "xlsx"}) {
            // Each name is used once per format, so six rows check the three books as both .xls
            // and .xlsx.
            QTest::newRow(qPrintable(QStringLiteral("ware.") + ext)) << QStringLiteral("ware.") + ext << ware << 9;
            QTest::newRow(qPrintable(QStringLiteral("client.") + ext)) << QStringLiteral("client.") + ext << client << -1;
            QTest::newRow(qPrintable(QStringLiteral("employee.") + ext)) << QStringLiteral("employee.") + ext << employee << -1;
        }
    }
    void exampleBooks()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, columns);
        QFETCH(int, numberColumn);
        // EXAMPLE_BOOKS_DIR is a build-time path to the example workbooks.
        const auto book = TWorkbook::open(QDir(QStringLiteral(EXAMPLE_BOOKS_DIR)).filePath(file));
        QCOMPARE(book->sheetNames().size(), 1);
        const TSheetTable table = book->readSheet(book->sheetNames().first());
        QCOMPARE(table.columns, columns);
        // Between five and ten data rows, inclusive.
        QVERIFY(table.rows.size() >= 5 && table.rows.size() <= 10);
        for (const QVariantList &row : table.rows) {
            // Codes, phones and post codes are text, so that a leading zero survives.
            for (int c = 0; c < row.size(); ++c)
                if (c < numberColumn || numberColumn < 0)
                    QVERIFY(!row[c].isValid() || row[c].typeId() == QMetaType::QString);
            // For ware, column 9 is "入库成本价" and must read as a double. Columns after it are not
            // checked.
            if (numberColumn >= 0)
                QCOMPARE(row[numberColumn].typeId(), QMetaType::Double);
        }
    }

    // What producers other than Excel write, each in a small hand-made archive.
    void handMadeXlsx_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QByteArray>("sharedStrings"); // empty: no shared-strings part
        QTest::addColumn<QByteArray>("styles");
        QTest::addColumn<QByteArray>("workbookPr");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<Rows>("rows");

        // The first row gives the header. " A1" keeps its leading space, since trimming applies to
        // titles. The two rich runs join into "螺栓", and an empty <t/> reads as an empty value.
        QTest::newRow("no shared strings, inline strings, no r attributes")
                << QByteArray("<row><c t=\"inlineStr\"><is><t>货号</t></is></c><c t=\"inlineStr\"><is><t>品名</t></is></c></row>"
                              "<row><c t=\"inlineStr\"><is><t> A1</t></is></c><c t=\"inlineStr\"><is><r><t>螺</t></r><r><t>栓</t></r></is></c></row>"
                              "<row><c><v>5</v></c><c t=\"inlineStr\"><is><t/></is></c></row>")
                << QByteArray() << QByteArray() << QByteArray() << QStringList{"货号", "品名"}
                << Rows{{" A1", "螺栓"}, {5.0, QVariant()}};
        // Row 2 is the first present row, so it is the header. C2 puts "c" in the third column and
        // leaves the gap titled "F2". The row without r follows row 5 and counts as row 6, and D6
        // lands in a fourth column named "F4".
        QTest::newRow("sparse rows and cells, rows without r after one with r")
                << QByteArray("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a</t></is></c><c r=\"C2\" t=\"inlineStr\"><is><t>c</t></is></c></row>"
                              "<row r=\"5\"><c r=\"B5\"><v>1</v></c></row>"
                              "<row><c r=\"D6\"><v>2</v></c></row>")
                << QByteArray() << QByteArray() << QByteArray()
                << QStringList{"a", "F2", "c", "F4"}
                << Rows{{QVariant(), 1.0, QVariant(), QVariant()},
                        {QVariant(), QVariant(), QVariant(), 2.0}};
        // Shared string 4 "0012" keeps its leading zeros as text. The formula cell yields its
        // cached value 2, and the error cell reads as empty. The t="str" formula gives text "007",
        // and "1.5E3" parses to 1500.
        QTest::newRow("numbers stored as text, formulas, errors, booleans")
                << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>"
                              "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>4</v></c><c r=\"B2\"><f>1+1</f><v>2</v></c><c r=\"C2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"D2\" t=\"b\"><v>1</v></c></row>"
                              "<row r=\"3\"><c r=\"A3\" t=\"str\"><f>\"00\"&amp;7</f><v>007</v></c><c r=\"B3\" t=\"n\"><v>1.5E3</v></c><c r=\"D3\" t=\"b\"><v>0</v></c></row>")
                << sharedStringsXml("<si><t>代码</t></si><si><t>数量</t></si><si><t>结果</t></si><si><t>在售</t></si><si><t>0012</t></si>")
                << QByteArray() << QByteArray() << QStringList{"代码", "数量", "结果", "在售"}
                << Rows{{"0012", 2.0, QVariant(), true}, {"007", 1500.0, QVariant(), false}};
        // The phonetic reading is dropped and the rich runs are joined, keeping the preserved
        // trailing space. The _x000A_ escape decodes to a newline.
        QTest::newRow("rich text joined, phonetic reading and escapes")
                << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\" t=\"s\"><v>2</v></c></row>")
                << sharedStringsXml("<si><t>备注</t></si>"
                                    "<si><r><rPr><b/></rPr><t xml:space=\"preserve\">加急 </t></r><r><t>发货</t></r><rPh sb=\"0\" eb=\"1\"><t>かきゅう</t></rPh></si>"
                                    "<si><t>第一行_x000A_第二行</t></si>")
                << QByteArray() << QByteArray() << QStringList{"备注"}
                << Rows{{"加急 发货"}, {"第一行\n第二行"}};
        // s indexes the list passed to stylesXml: s="4" selects format 20, and 0.5 reads as
        // QTime(12, 0). Formats with only quoted text or colours, and 167 here, leave numbers as
        // numbers. Serials 59 and 61 lie either side of serial 60, the nonexistent 29 February
        // 1900 of the 1900 system, and give 28 February and 1 March. 1.25 under [h]:mm:ss reads as
        // 1900-01-01 06:00.
        QTest::newRow("dates by built-in and custom formats, 1900 system")
                << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>d</t></is></c></row>"
                              "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>45356</v></c></row>"
                              "<row r=\"3\"><c r=\"A3\" s=\"2\"><v>45356.75</v></c></row>"
                              "<row r=\"4\"><c r=\"A4\" s=\"3\"><v>45356</v></c></row>"
                              "<row r=\"5\"><c r=\"A5\" s=\"4\"><v>0.5</v></c></row>"
                              "<row r=\"6\"><c r=\"A6\" s=\"5\"><v>45356</v></c></row>"
                              "<row r=\"7\"><c r=\"A7\" s=\"6\"><v>45356</v></c></row>"
                              "<row r=\"8\"><c r=\"A8\" s=\"7\"><v>45356</v></c></row>"
                              "<row r=\"9\"><c r=\"A9\" s=\"1\"><v>59</v></c></row>"
                              "<row r=\"10\"><c r=\"A10\" s=\"1\"><v>61</v></c></row>"
                              "<row r=\"11\"><c r=\"A11\" s=\"1\"><v>1</v></c></row>"
                              "<row r=\"12\"><c r=\"A12\" s=\"8\"><v>45356</v></c></row>"
                              "<row r=\"13\"><c r=\"A13\" s=\"9\"><v>1.25</v></c></row>")
                << QByteArray()
                << stylesXml("<numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;\"/>"
                             "<numFmt numFmtId=\"165\" formatCode=\"#,##0.00&quot;元 days&quot;\"/>"
                             "<numFmt numFmtId=\"166\" formatCode=\"[Red]0.00;[Blue]-0.00\"/>"
                             "<numFmt numFmtId=\"167\" formatCode=\"[$-804]aaaa\\y\"/>"
                             "<numFmt numFmtId=\"168\" formatCode=\"[h]:mm:ss\"/>",
                             {0, 14, 22, 164, 20, 165, 166, 31, 167, 168})
                << QByteArray() << QStringList{"d"}
                << Rows{{d(2024, 3, 5)}, {dt(2024, 3, 5, 18, 0)}, {d(2024, 3, 5)},
                        {QTime(12, 0)}, {45356.0}, {45356.0}, {d(2024, 3, 5)},
                        {d(1900, 2, 28)}, {d(1900, 3, 1)}, {d(1900, 1, 1)}, {45356.0},
                        {dt(1900, 1, 1, 6, 0)}};
        // With date1904 set, serial 0 is 1 January 1904 and 43894 is 2024-03-05. That is 1462 less
        // than the same day's serial 45356 in the 1900 system.
        QTest::newRow("1904 date system")
                << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>d</t></is></c></row>"
                              "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>43894</v></c></row>"
                              "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>0</v></c></row>")
                << QByteArray() << stylesXml("", {0, 14}) << QByteArray("<workbookPr date1904=\"1\"/>")
                << QStringList{"d"} << Rows{{d(2024, 3, 5)}, {d(1904, 1, 1)}};
        // Neither the A1 title, merged over two rows, nor the lone "2024年" of row 3 may become the
        // header; row 4 must. The merge B5:C5 must not add a third column.
        QTest::newRow("merged title over two rows, then header with a merged cell of its own")
                << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>某某公司客户名单</t></is></c></row>"
                              "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>2024年</t></is></c></row>"
                              "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>客户名称</t></is></c><c r=\"B4\" t=\"inlineStr\"><is><t>联系电话</t></is></c></row>"
                              "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>澄川五金</t></is></c><c r=\"B5\" t=\"inlineStr\"><is><t>0571-1234567</t></is></c></row>"
                              // the merge list follows the cells: close the cell data early
                              "</sheetData><mergeCells count=\"3\"><mergeCell ref=\"A1:C2\"/><mergeCell ref=\"A3:B3\"/><mergeCell ref=\"B5:C5\"/></mergeCells><sheetData>")
                << QByteArray() << QByteArray() << QByteArray()
                << QStringList{"客户名称", "联系电话"} << Rows{{"澄川五金", "0571-1234567"}};
        // The prefix x is declared on each row element and bound to the main spreadsheet
        // namespace, so element names must be matched by namespace rather than by literal tag.
        const QByteArray x = "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
        QTest::newRow("namespace prefixes, as some exporters write")
                << QByteArray("<x:row " + x + "><x:c t=\"inlineStr\"><x:is><x:t>名称</x:t></x:is></x:c></x:row>"
                              "<x:row " + x + "><x:c t=\"inlineStr\"><x:is><x:t>甲</x:t></x:is></x:c></x:row>")
                << QByteArray() << QByteArray() << QByteArray() << QStringList{"名称"}
                << Rows{{"甲"}};
    }
    void handMadeXlsx()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QByteArray, sharedStrings);
        QFETCH(QByteArray, styles);
        QFETCH(QByteArray, workbookPr);
        QFETCH(QStringList, columns);
        QFETCH(Rows, rows);
        QMap<QString, QByteArray> extra;
        // Parts are added only when the row supplies them; otherwise the package lacks them
        // although its relationships name them.
        if (!sharedStrings.isEmpty())
            extra.insert("xl/sharedStrings.xml", sharedStrings);
        if (!styles.isEmpty())
            extra.insert("xl/styles.xml", styles);
        const QString file = path(QStringLiteral("hand.xlsx"));
        // Removed first so each data row builds a fresh archive at the shared path.
        QFile::remove(file);
        QVERIFY(writeZip(file, xlsxParts(sheet, extra, workbookPr)));
        const auto book = TWorkbook::open(file);
        // The sheet name comes from the default workbook part.
        QCOMPARE(book->sheetNames(), QStringList{"数据"});
        const TSheetTable table = book->readSheet(QStringLiteral("数据"));
        QCOMPARE(table.columns, columns);
        COMPARE_ROWS(table.rows, rows);
    }

    // The sheet list: hidden sheets, chart sheets and targets written from the archive's root.
    void xlsxSheetList()
    {
        const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        // The replaced workbook lists a chart sheet, two sheets marked hidden and veryHidden that
        // share rId5, a sheet at an absolute target, and one whose target goes through ".." and
        // differs in case from the stored part xl/worksheets/sheet2.xml.
        QMap<QString, QByteArray> extra{
                {"xl/workbook.xml",
                 "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                 "<sheet name=\"图表\" sheetId=\"1\" r:id=\"rId4\"/><sheet name=\"客户\" sheetId=\"2\" r:id=\"rId1\"/><sheet name=\"旧\" sheetId=\"3\" state=\"hidden\" r:id=\"rId5\"/><sheet name=\"隐\" sheetId=\"4\" state=\"veryHidden\" r:id=\"rId5\"/><sheet name=\"员工\" sheetId=\"5\" r:id=\"rId6\"/></sheets></workbook>"},
                {"xl/_rels/workbook.xml.rels",
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"" + rel + "worksheet\" Target=\"/xl/worksheets/sheet1.xml\"/>"
                 "<Relationship Id=\"rId4\" Type=\"" + rel + "chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
                 "<Relationship Id=\"rId5\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                 "<Relationship Id=\"rId6\" Type=\"" + rel + "worksheet\" Target=\"worksheets/../worksheets/SHEET2.xml\"/>"
                 "</Relationships>"},
                {"xl/worksheets/sheet2.xml",
                 "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row><c t=\"inlineStr\"><is><t>姓名</t></is></c></row></sheetData></worksheet>"},
        };
        const QString file = path(QStringLiteral("list.xlsx"));
        QVERIFY(writeZip(file, xlsxParts("<row><c t=\"inlineStr\"><is><t>名称</t></is></c></row>", extra)));
        const auto book = TWorkbook::open(file);
        // Only the two visible worksheets remain, in workbook order; the chart sheet and both
        // hidden sheets are dropped.
        QCOMPARE(book->sheetNames(), QStringList({"客户", "员工"}));
        // "worksheets/../worksheets/SHEET2.xml" must find the part stored as sheet2.xml, so the
        // target is normalised and matched without regard to case.
        QCOMPARE(book->readSheet(QStringLiteral("员工")).columns, QStringList{"姓名"});
        const TSheetTable empty = book->readSheet(QStringLiteral("客户"));
        // The absolute target "/xl/worksheets/sheet1.xml" leads to the default sheet, which has
        // only a title row and therefore no data rows.
        QCOMPARE(empty.columns, QStringList{"名称"});
        QVERIFY(empty.rows.isEmpty());
        // A hidden sheet cannot be read by name either, and the error must name that sheet.
        try {
            book->readSheet(QStringLiteral("旧"));
            QFAIL("a hidden sheet was read");
        } catch (const ESheetError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("旧")), qPrintable(e.message()));
        }
    }

    // Titles make names a user can pick from a list: each unique, the empty ones by position.
    void columnNames_data()
    {
        QTest::addColumn<Rows>("cells");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("rowCount");
        // A repeat gets its 1-based position appended: the third column's "单价" becomes "单价3" and
        // the fourth's "单价4", while the first keeps its name.
        QTest::newRow("repeated titles get their position")
                << Rows{{"单价", "品名", "单价", "单价"}, {1, 2, 3, 4}}
                << QStringList{"单价", "品名", "单价3", "单价4"} << 1;
        // Uniqueness ignores case, so "code" at position 2 becomes "code2" and "CODE" at 3 becomes
        // "CODE3".
        QTest::newRow("titles differing only in case")
                << Rows{{"Code", "code", "CODE"}, {1, 2, 3}}
                << QStringList{"Code", "code2", "CODE3"} << 1;
        // An untitled, empty column between titled ones stays as "F2". The untitled, empty columns
        // at the right end are dropped.
        QTest::newRow("untitled columns: kept with values, dropped at the right when empty")
                << Rows{{"a", QVariant(), "c", QVariant(), QVariant()}, {1, QVariant(), 3, QVariant(), QVariant()}}
                << QStringList{"a", "F2", "c"} << 1;
        // The value at position 3 widens the table to three columns, and the gap is named "F2".
        QTest::newRow("a value beyond the titles adds a column")
                << Rows{{"a"}, {1, QVariant(), 9}} << QStringList{"a", "F2", "F3"} << 1;
        // Titles are trimmed, and non-text titles become text: 2024 gives "2024", the date its ISO
        // form, and 1.5 gives "1.5".
        QTest::newRow("titles trimmed, numbers and dates as text")
                << Rows{{" 货号 ", 2024, QDate(2024, 1, 2), 1.5}, {1, 2, 3, 4}}
                << QStringList{"货号", "2024", "2024-01-02", "1.5"} << 1;
        // The untitled first column is named "F1", so the later title "F1" collides and takes its
        // position, becoming "F12".
        QTest::newRow("a title that names an earlier untitled one")
                << Rows{{QVariant(), "F1"}, {1, 2}} << QStringList{"F1", "F12"} << 1;
        // {QVariant(), ""} and {} count as empty and vanish. {"", 2} stays with its blank text
        // turned into an empty value, which leaves one row.
        QTest::newRow("empty rows and blank texts left out")
                << Rows{{"a", "b"}, {QVariant(), ""}, {"", 2}, {}}
                << QStringList{"a", "b"} << 1;
        QTest::newRow("nothing but titles") << Rows{{"a"}} << QStringList{"a"} << 0;
        QTest::newRow("an empty sheet") << Rows{} << QStringList{} << 0;
    }
    void columnNames()
    {
        QFETCH(Rows, cells);
        QFETCH(QStringList, columns);
        QFETCH(int, rowCount);
        sheet::TRawSheet raw;
        for (int r = 0; r < cells.size(); ++r)
            raw.rows.append({r, cells[r]});
        const TSheetTable table = sheet::buildTable(QStringLiteral("s"), raw);
        QCOMPARE(table.columns, columns);
        QCOMPARE(table.rows.size(), rowCount);
        for (const QVariantList &row : table.rows) {
            // Every row must be exactly as wide as the column list, and no empty string may
            // survive as a value.
            QCOMPARE(row.size(), columns.size());
            for (const QVariant &v : row)
                QVERIFY(!(v.typeId() == QMetaType::QString && v.toString().isEmpty()));
        }
    }

    void dateFormats_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("timeOnly");
        QTest::newRow("general") << "General" << false << false;
        QTest::newRow("money with a quoted unit") << "#,##0.00\"元/天\"" << false << false;
        QTest::newRow("colour and locale in brackets") << "[Red][$-804]0.00" << false << false;
        QTest::newRow("escaped letters") << "0.0\\d\\a\\y" << false << false;
        QTest::newRow("scientific") << "0.00E+00" << false << false;
        QTest::newRow("padding and fill") << "_-* #,##0_-;_-@_-" << false << false;
        QTest::newRow("iso date") << "yyyy-mm-dd" << true << false;
        QTest::newRow("chinese date") << "yyyy\"年\"m\"月\"d\"日\"" << true << false;
        QTest::newRow("locale then date") << "[$-F800]dddd, mmmm dd, yyyy" << true << false;
        QTest::newRow("date and time") << "yyyy/m/d h:mm" << true << false;
        QTest::newRow("time") << "h:mm:ss AM/PM" << true << true;
        QTest::newRow("elapsed hours") << "[h]:mm" << true << true;
        QTest::newRow("minutes and seconds") << "mm:ss" << true << true;
        QTest::newRow("month alone") << "mmm" << true << false;
    }
    void dateFormats()
    {
        QFETCH(QString, code);
        QFETCH(bool, date);
        QFETCH(bool, timeOnly);
        // Starts opposite to the expected value, so the comparison below proves that isDateFormat
        // wrote it.
        bool time = !timeOnly;
        // Per the rows: quoted text, bracketed colour or locale, escaped letters and padding do
        // not make a date. "mmm" alone is a date but not time-only, and "mm:ss" is time-only.
        QCOMPARE(sheet::isDateFormat(code, &time), date);
        if (date)
            QCOMPARE(time, timeOnly);
    }

    // Files that are no workbook, damaged or protected: a Chinese message naming the file.
    void badFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Messages are matched as substrings of whatever ESheetError reports.
        const QString notWorkbook = QStringLiteral("不是Excel工作簿");
        const QString damaged = QStringLiteral("已损坏");
        const QString encrypted = QStringLiteral("已加密");
        // 4000 bytes drawn from the fixed seed 7, so every run sees the same bytes.
        QByteArray random(4000, '\0');
        QRandomGenerator gen(7);
        for (char &c : random)
            c = char(gen.bounded(256));
        QTest::newRow("empty file") << "empty.xls" << QByteArray() << notWorkbook;
        QTest::newRow("random bytes") << "random.xlsx" << random << notWorkbook;
        QTest::newRow("csv named .xls") << "csv.xls" << QByteArray("货号,品名\nA1,螺栓\n") << notWorkbook;
        QTest::newRow("html named .xls")
                << "html.xls" << QByteArray("<html><body><table><tr><td>1</td></tr></table></body></html>")
                << notWorkbook;
        // A known signature followed by garbage must be reported as damaged rather than as "not a
        // workbook".
        QTest::newRow("zip header then garbage") << "pk.xlsx" << QByteArray("PK\x03\x04") + random << damaged;
        QTest::newRow("compound signature then garbage")
                << "cf.xls" << QByteArray::fromHex("d0cf11e0a1b11ae1") + random << damaged;
        // A valid compound file without a workbook stream is not a workbook.
        QByteArray word = sheet::writeCompoundFile({{QStringLiteral("WordDocument"), random}});
        QTest::newRow("word document named .xls") << "doc.xls" << word << notWorkbook;
        // The two streams EncryptionInfo and EncryptedPackage are how Office stores a
        // password-protected package, and they must give the encrypted message.
        QByteArray protectedXlsx = sheet::writeCompoundFile(
                {{QStringLiteral("EncryptionInfo"), QByteArray(200, 'i')},
                 {QStringLiteral("EncryptedPackage"), random}});
        QTest::newRow("password-protected .xlsx") << "secret.xlsx" << protectedXlsx << encrypted;
        // BOF, then FILEPASS as Excel writes it ahead of everything encrypted.
        const QByteArray biff = QByteArray::fromHex(
                "0908" "1000" "0006" "0500" "000000000000000000000000"
                "2f00" "0600" "010001000100"
                "0a00" "0000");
        QTest::newRow("password-protected .xls")
                << "secret.xls" << sheet::writeCompoundFile({{QStringLiteral("Workbook"), biff}})
                << encrypted;
    }
    void badFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        const QString file = path(name);
        writeFile(file, content);
        const QString failure = failureOf(file);
        QVERIFY2(failure.contains(message), qPrintable(failure));
        // The message must also name the file, written with the platform's native separators.
        QVERIFY2(failure.contains(QDir::toNativeSeparators(file)), qPrintable(failure));
    }

    void specialZips_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QString>("message");
        // Content is ignored: only the part names decide, naming .xlsb for a binary workbook and
        // .ods for OpenDocument.
        QTest::newRow("a zip of other files") << QStringList{"readme.txt"} << "不是Excel工作簿";
        QTest::newRow("binary workbook") << QStringList{"xl/workbook.bin"} << ".xlsb";
        QTest::newRow("OpenDocument") << QStringList{"mimetype", "content.xml"} << ".ods";
    }
    void specialZips()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, message);
        QMap<QString, QByteArray> files;
        // Every part holds "x"; the reader must decide from the names alone.
        for (const QString &p : parts)
            files.insert(p, "x");
        const QString file = path(QStringLiteral("special.xlsx"));
        QFile::remove(file);
        QVERIFY(writeZip(file, files));
        const QString failure = failureOf(file);
        QVERIFY2(failure.contains(message), qPrintable(failure));
    }

    void missingFileAndUnknownSheet()
    {
        // A path never written gives the "不存在" message.
        QVERIFY(failureOf(path(QStringLiteral("nothing.xls"))).contains(QStringLiteral("不存在")));
        const QString file = path(QStringLiteral("one.xls"));
        // One sheet "甲" holding one row with one cell.
        WriteXlsWorkbook(file, {{QStringLiteral("甲"), {{"a"}}}});
        const auto book = TWorkbook::open(file);
        // Asking for a sheet the book does not have throws.
        QVERIFY_THROWS_EXCEPTION(ESheetError, book->readSheet(QStringLiteral("乙")));
    }

    // Cut short or with bytes overwritten, a real file of either format gives a table or the
    // message, never a crash.
    void truncatedAndCorrupted_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("xls") << "xls";
    }
    void truncatedAndCorrupted()
    {
        QFETCH(QString, format);
        const QString source = path(QStringLiteral("whole.") + format);
        if (format == QLatin1String("xlsx")) {
            QVERIFY(writeMixedWorkbook(source, false));
        } else {
            // 300 data rows, with dates stepping a day from 2024-01-01, so that most cuts fall
            // inside cell data.
            QList<QVariantList> rows{{"货号", "品名", "日期"}};
            for (int i = 0; i < 300; ++i)
                rows.append({QStringLiteral("A%1").arg(i), QStringLiteral("螺栓%1").arg(i), QDate(2024, 1, 1).addDays(i)});
            WriteXlsWorkbook(source, {{QStringLiteral("商品"), rows}});
        }
        const QByteArray whole = readFile(source);
        const QString file = path(QStringLiteral("damaged.") + format);
        // The fixed seed 11 makes the overwritten positions and bytes the same on every run.
        QRandomGenerator gen(11);
        for (int step = 1; step < 40; ++step) {
            // Cuts fall at fortieths of the file: a 40000-byte file gives 1000, 2000 … 39000
            // bytes.
            QByteArray cut = whole.left(whole.size() * step / 40);
            writeFile(file, cut);
            const QString failure = failureOf(file);
            // A successful read or a message mentioning "文件" both pass; any other exception or a
            // crash fails the test.
            QVERIFY2(failure.isEmpty() || failure.contains(QStringLiteral("文件")), qPrintable(failure));
            QByteArray flipped = whole;
            // Eight random positions of the whole file are overwritten at each step, independently
            // of the cut.
            for (int i = 0; i < 8; ++i)
                flipped[gen.bounded(int(flipped.size()))] = char(gen.bounded(256));
            writeFile(file, flipped);
            const QString again = failureOf(file);
            QVERIFY2(again.isEmpty() || again.contains(QStringLiteral("文件")), qPrintable(again));
        }
        // Cut in its middle, the archive has lost its directory.
        writeFile(file, whole.left(whole.size() / 2));
        // Half the file must always be rejected, not read as a shorter table.
        QVERIFY(!failureOf(file).isEmpty());
    }

    // The .xls writer: every value kind comes back through FreeXL as it went in.
    void xlsRoundTrip()
    {
        // A single text of 600 characters.
        const QString longText = QString(600, QChar(u'长'));
        const QList<TXlsSheet> sheets{
                {QStringLiteral("商品资料"),
                 {{"货号", "品名", "单价", "数量", "入库日期", "时间", "备注", "在售"},
                  {"A001", "不锈钢螺栓 M8×40", 12.5, 3, QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(18, 30, 15)), longText, true},
                  {"0012", QVariant(), -0.125, qint64(1) << 40, QDate(1900, 3, 1), QVariant(), "  前后空格 ", false},
                  {QVariant(), QVariant(), QVariant()},
                  {"B/2", "引号\"与,逗号", 0, 1e-7, QDate(2099, 12, 31), QDateTime(QDate(2000, 2, 29), QTime(0, 0, 1)), "第一行\n第二行"}}},
                {QStringLiteral("客户:名单?"), {{"客户名称"}, {"澄川五金"}}},
        };
        const QString file = path(QStringLiteral("written.xls"));
        WriteXlsWorkbook(file, sheets);
        const auto book = TWorkbook::open(file);
        // ':' and '?' in a sheet name come back as '_'.
        QCOMPARE(book->sheetNames(), QStringList({"商品资料", "客户_名单_"}));
        const TSheetTable table = book->readSheet(QStringLiteral("商品资料"));
        QCOMPARE(table.columns, QStringList({"货号", "品名", "单价", "数量", "入库日期", "时间", "备注", "在售"}));
        // The all-empty row is left out. Integers come back as doubles (3 gives 3.0, 2^40 gives
        // 1099511627776.0). The last row, one cell short, is padded with an empty value, and
        // spaces around text are kept.
        COMPARE_ROWS(table.rows,
                     (Rows{{"A001", "不锈钢螺栓 M8×40", 12.5, 3.0, d(2024, 3, 5), dt(2024, 3, 5, 18, 30, 15), longText, true},
                           {"0012", QVariant(), -0.125, double(qint64(1) << 40), d(1900, 3, 1), QVariant(), "  前后空格 ", false},
                           {"B/2", "引号\"与,逗号", 0.0, 1e-7, d(2099, 12, 31), dt(2000, 2, 29, 0, 0, 1), "第一行\n第二行", QVariant()}}));
        COMPARE_ROWS(book->readSheet(QStringLiteral("客户_名单_")).rows, Rows{{"澄川五金"}});
    }

    // A sheet whose sector table takes several sectors, hidden sheets in the sheet list, and what
    // LibreOffice makes of the writer's file.
    void xlsWriterLargeAndHidden()
    {
        QList<QVariantList> rows{{"序号", "名称", "金额"}};
        // 20000 data rows; the last holds 20000 × 1.25 = 25000.
        for (int i = 1; i <= 20000; ++i)
            rows.append({double(i), QStringLiteral("商品%1").arg(i), i * 1.25});
        const QString file = path(QStringLiteral("large.xls"));
        WriteXlsWorkbook(file, {{QStringLiteral("大表"), rows}, {QStringLiteral("藏"), {{"x"}}}});
        QByteArray bytes = readFile(file);
        // 4 × 128 × 512 = 262144 bytes.
        QVERIFY(bytes.size() > 4 * 128 * 512); // several sectors of the sector table
        const auto book = TWorkbook::open(file);
        const TSheetTable table = book->readSheet(QStringLiteral("大表"));
        QCOMPARE(table.rows.size(), 20000);
        COMPARE_ROWS(Rows{table.rows.last()}, (Rows{{20000.0, "商品20000", 25000.0}}));

        // Marks the second sheet hidden in its BOUNDSHEET record: the byte four before its name.
        const QByteArray name(reinterpret_cast<const char *>(u"藏"), 2);
        const qsizetype at = bytes.indexOf(QByteArray("\x01\x01", 2) + name);
        QVERIFY(at > 4);
        // The flag goes into the file's bytes, which are then written back and reopened.
        bytes[at - 2] = 1;
        writeFile(file, bytes);
        // After the change, only "大表" is listed.
        QCOMPARE(TWorkbook::open(file)->sheetNames(), QStringList{"大表"});
    }

    void compoundFileWithManySectors()
    {
        // 8 MB needs more sector-table sectors than the header lists: the rest are chained.
        QByteArray big(8 * 1024 * 1024 + 123, '\0');
        for (qsizetype i = 0; i < big.size(); ++i)
            big[i] = char(i * 31 % 251);
        const QByteArray small("abc");
        const QByteArray file = sheet::writeCompoundFile(
                {{QStringLiteral("Workbook"), big}, {QStringLiteral("Book"), small}});
        sheet::TCompoundFile cf;
        QVERIFY(cf.load(file));
        QByteArray back;
        // Looking up "WORKBOOK" finds the stream stored as "Workbook", so stream names match
        // regardless of case.
        QVERIFY(cf.stream(QStringLiteral("WORKBOOK"), &back));
        // Only the written length is compared, since the stream read back may be longer.
        QCOMPARE(back.left(big.size()), big);
        QVERIFY(cf.stream(QStringLiteral("Book"), &back));
        QVERIFY(back.startsWith(small));
    }

    void libreOfficeReadsWrittenXls()
    {
        // Skips when initTestCase found no LibreOffice.
        if (loDir.isEmpty())
            QSKIP("soffice is not installed (scripts/install-deps --test installs libreoffice-calc-nogui)");
        const QString file = path(QStringLiteral("forlo.xls"));
        WriteXlsWorkbook(file, {{QStringLiteral("商品"),
                                 {{"货号", "品名", "日期", "单价"},
                                  {"A1", "螺栓", QDate(2024, 3, 5), 12.5}}}});
        // Reuses the profile directory made in initTestCase, with a separate output directory.
        const QString back = convertWithLibreOffice(file, QStringLiteral("xlsx"),
                                                    path(QStringLiteral("lo-back")),
                                                    path(QStringLiteral("lo-profile")));
        QVERIFY2(!back.isEmpty(), "LibreOffice did not open the written .xls");
        const auto book = TWorkbook::open(back);
        QCOMPARE(book->sheetNames(), QStringList{"商品"});
        const TSheetTable table = book->readSheet(QStringLiteral("商品"));
        QCOMPARE(table.columns, QStringList({"货号", "品名", "日期", "单价"}));
        // After a round trip through LibreOffice, the date must still be a date and the price a
        // number.
        COMPARE_ROWS(table.rows, (Rows{{"A1", "螺栓", d(2024, 3, 5), 12.5}}));
    }
};

// Runs the tests without a GUI application. The moc output is included here because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_workbook.moc"
