// The grid's exports: the HTML page (structure, escaping, UTF-8, the question to open it)
// and the workbook (values in display order, typed cells and their formats, the used range,
// the message when no program opens it), and what a failed export leaves behind. Workbooks
// are read back with minizip, as a spreadsheet program reads them.

#include "TestSupport.h"
#include "controls/GridExport.h"
#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/Operators.h"
#include "platform/core/Guard.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QXmlStreamReader>
#include <unzip.h>

namespace {

// One entry of a zip file; empty when the file or the entry is missing.
QByteArray zipEntry(const QString &fileName, const char *entry)
{
    // minizip takes a narrow path, so the name is converted with the platform's file-name encoding
    // rather than with toUtf8.
    const QByteArray path = QFile::encodeName(fileName);
    unzFile zip = unzOpen64(path.constData());
    if (!zip)
        return {};
    // The guard closes the archive on every return below, including the early return for a missing
    // entry.
    const auto close = qScopeGuard([zip] { unzClose(zip); });
    if (unzLocateFile(zip, entry, 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return {};
    QByteArray out;
    char buffer[16384];
    int n;
    // The entry is read in chunks until unzReadCurrentFile returns zero at its end or a negative
    // error code. Either way the loop stops, so a read error gives back whatever was read so far.
    while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    unzCloseCurrentFile(zip);
    return out;
}

// The first sheet of a workbook as a spreadsheet program reads it.
struct Sheet
{
    // One c element of the sheet: its type, the text of its v or inline t child, and the index of
    // its cell style.
    struct Cell
    {
        QString type; // the cell's t attribute: empty for a number
        QString value;
        // Zero when the cell has no s attribute, because toInt on an empty attribute gives 0.
        int style = 0;
    };
    // The ref of the sheet's dimension element, for example "A1:C6".
    QString dimension;
    // Keyed by cell reference such as "B2". A cell the sheet leaves out has no entry at all.
    QHash<QString, Cell> cells;
    QStringList styleFormats; // number format code per cell style: "" general, "@" text

    // A reference with no cell gives a default Cell of style 0. A style index past the list gives
    // an empty string, the same as the general format.
    QString format(const QString &ref) const
    {
        return styleFormats.value(cells.value(ref).style);
    }
    // Reduces the cells to reference and text, so a whole sheet can be compared against one
    // literal hash.
    QHash<QString, QString> values() const
    {
        QHash<QString, QString> out;
        for (auto it = cells.cbegin(); it != cells.cend(); ++it)
            out.insert(it.key(), it->value);
        return out;
    }
};

// Reads the archive three times: styles first, to map style indexes to format codes, then shared
// strings, then the first worksheet. The worksheet pass needs both tables already built.
Sheet readSheet(const QString &fileName)
{
    Sheet sheet;
    // Seeds the built-in format ids the export relies on: 0, the general format, as "", and 49,
    // the text format, as "@". Every numFmt element of the workbook adds or replaces a code.
    QHash<int, QString> codes {{0, QString()}, {49, QStringLiteral("@")}};
    QXmlStreamReader styles(zipEntry(fileName, "xl/styles.xml"));
    // Only xf elements inside cellXfs are cell styles. Their position there is the number a cell's
    // s attribute refers to, so an xf elsewhere must not be counted.
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        const auto token = styles.readNext();
        // Checked before the StartElement filter below, which would otherwise skip the closing
        // tag.
        if (token == QXmlStreamReader::EndElement && styles.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = styles.attributes();
        if (styles.name() == u"numFmt")
            codes.insert(attributes.value(QStringLiteral("numFmtId")).toInt(),
                         attributes.value(QStringLiteral("formatCode")).toString());
        else if (styles.name() == u"cellXfs")
            inCellXfs = true;
        else if (inCellXfs && styles.name() == u"xf")
            sheet.styleFormats
                    << codes.value(attributes.value(QStringLiteral("numFmtId")).toInt(),
                                   QStringLiteral("(built-in)"));
    }
    // Every t element of the shared-string table, in document order. A cell of type s stores its
    // position in this list.
    QStringList shared;
    QXmlStreamReader sst(zipEntry(fileName, "xl/sharedStrings.xml"));
    while (!sst.atEnd())
        if (sst.readNext() == QXmlStreamReader::StartElement && sst.name() == u"t")
            shared << sst.readElementText();
    QXmlStreamReader xml(zipEntry(fileName, "xl/worksheets/sheet1.xml"));
    // The reference of the most recent c element, so the t and v children that follow are stored
    // on that cell.
    QString ref;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == u"dimension") {
            sheet.dimension = attributes.value(QStringLiteral("ref")).toString();
        } else if (xml.name() == u"c") {
            ref = attributes.value(QStringLiteral("r")).toString();
            // operator[] creates the entry, so a cell without a value still appears in cells with
            // its type and style.
            sheet.cells[ref].type = attributes.value(QStringLiteral("t")).toString();
            sheet.cells[ref].style = attributes.value(QStringLiteral("s")).toInt();
        } else if (xml.name() == u"t" && sheet.cells[ref].type == u"inlineStr") {
            sheet.cells[ref].value = xml.readElementText();
        } else if (xml.name() == u"v") {
            const QString v = xml.readElementText();
            // For type s the value is an index into the shared strings: for example v "2" reads
            // the third string. Numbers and other types keep the raw text.
            sheet.cells[ref].value = sheet.cells[ref].type == u"s" ? shared.value(v.toInt()) : v;
        }
    }
    return sheet;
}

// The day number a spreadsheet stores for a date (days since 1899-12-30).
double serial(const QDateTime &at)
{
    // Whole days from the spreadsheet's epoch plus the time as a fraction of a day. For example,
    // 2024-03-05 14:30:15 gives 45356 + 52215000 / 86400000, about 45356.6043. The date and time
    // are taken as they stand, without a time zone.
    return double(QDate(1899, 12, 30).daysTo(at.date())) + at.time().msecsSinceStartOfDay() / 86400000.0;
}

// Every file in a folder.
QStringList filesIn(const QString &dir)
{
    // Hidden files are listed too, so a leftover temporary or partial file still shows up. Sorting
    // by name keeps the list comparable.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Three goods whose labels and notes hold <, >, & and quotes to exercise escaping. Prices use the
// 0.00 display format, and the third note stays null.
struct Goods
{
    TDataSet ds;
    TField *code, *name, *price, *note;

    Goods()
    {
        code = new TStringField(&ds, QStringLiteral("Code"));
        code->setDisplayLabel(QStringLiteral("编号"));
        name = new TWideStringField(&ds, QStringLiteral("Name"));
        name->setDisplayLabel(QStringLiteral("名称<规格>"));
        price = new TFloatField(&ds, QStringLiteral("Price"));
        price->setDisplayLabel(QStringLiteral("单价"));
        price->setDisplayFormat(QStringLiteral("0.00"));
        note = new TWideStringField(&ds, QStringLiteral("Note"));
        note->setDisplayLabel(QStringLiteral("备注"));
        ds.CreateDataSet();
        add("007", QStringLiteral("螺丝 <M6>"), 1.5, QStringLiteral("A&B \"好\""));
        add("010", QStringLiteral("垫圈"), 12, QString());
        add("003", QStringLiteral("螺母"), 0.25, QStringLiteral("库存<10"));
        // The second record (code 010) is current, so each export can be checked for putting the
        // data set back where it was.
        ds.setRecNo(2);
    }

    // Appends and posts one record. The code is a Latin-1 literal, the other texts arrive as
    // QString.
    void add(const char *c, const QString &n, double p, const QString &text)
    {
        ds.Append();
        code->setAsString(QString::fromLatin1(c));
        name->setAsString(n);
        price->setAsFloat(p);
        note->setAsString(text);
        ds.Post();
    }
};

QString readText(const QString &fileName)
{
    QFile f(fileName);
    // A readable marker instead of an empty string makes a failed read stand out in a QCOMPARE.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(unreadable)");
    return QString::fromUtf8(f.readAll());
}

QString lines(const QStringList &list)
{
    // Every line ends in CRLF, the last one too, as the HTML writer puts them.
    return list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The page opening the HTML export writes before the first row: a UTF-8 meta tag and an empty
// title.
const QStringList htmlHead
        = {"<html>", "<head>", "<meta charset=\"utf-8\">", "<title></title>", "</head>",
           "<body>", "<table>"};
const QStringList htmlFoot = {"</table>", "</body>", "</html>"};

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test starts with a cleared operator logged in as sa.
    void init()
    {
        gOperator->Clear();
        gOperator->LoginId = QStringLiteral("sa");
    }
    // Empty callbacks bring back the default opener and save-file question. Otherwise a lambda
    // capturing a finished test's locals would stay installed.
    void cleanup()
    {
        TqxDBGrid::SetFileOpener({});
        TqxDBGrid::SetSaveFileAsker({});
    }

    void htmlOfClosedDataSet();
    void htmlValuesEscapedAndUtf8();
    void htmlAsksBeforeOpening_data();
    void htmlAsksBeforeOpening();
    void htmlWriteError();
    void excelValuesInDisplayOrder();
    void excelCellTypes();
    void excelFormats_data();
    void excelFormats();
    void failedExportLeavesNoFile_data();
    void failedExportLeavesNoFile();
    void failedExcelCommand();
    void excelOpening_data();
    void excelOpening();
};

// A closed data set still yields a page with the title row of the visible columns and no data
// rows. Note is hidden, so three cells, and the label 名称<规格> comes out escaped.
void TestExport::htmlOfClosedDataSet()
{
    Goods g;
    TqxDBGrid grid;
    grid.DataSource()->setDataSet(&g.ds);
    grid.BuildColumns();
    grid.Column(3)->setVisible(false);
    // Closed only after BuildColumns, so the columns exist while the data set has no rows.
    g.ds.Close();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("closed.html"));
    grid.WriteHtml(file);
    QCOMPARE(readText(file),
             lines(htmlHead
                   + QStringList {"<tr>", "<td nowrap>编号&nbsp;</td>",
                                  "<td nowrap>名称&lt;规格&gt;&nbsp;</td>",
                                  "<td nowrap>单价&nbsp;</td>", "</tr>"}
                   + htmlFoot));
}

void TestExport::htmlValuesEscapedAndUtf8()
{
    Goods g;
    TqxDBGrid grid;
    grid.DataSource()->setDataSet(&g.ds);
    grid.BuildColumns();
    // After this move the order is Note, Code, Name, Price, so index 2 below is Name.
    grid.Column(3)->setIndex(0); // Note first
    grid.Column(2)->setVisible(false); // Name hidden
    // Sorted by code the rows are 003, 007, 010, and record 3 is 010.
    g.ds.setSort(QStringLiteral("Code"));
    g.ds.setRecNo(3);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.html"));
    grid.WriteHtml(file);
    auto row = [](const QString &note, const QString &code, const QString &price) {
        return QStringList {"<tr>", "<td nowrap>" + note + "&nbsp;</td>",
                            "<td nowrap>" + code + "&nbsp;</td>",
                            "<td nowrap>" + price + "&nbsp;</td>", "</tr>"};
    };
    // Rows follow the sort. The null note of 010 gives an empty cell that still ends in &nbsp;.
    // The prices appear as 0.25, 1.5 and 12, not in the field's 0.00 display format.
    const QString expected = lines(htmlHead + row("备注", "编号", "单价")
                                   + row(QStringLiteral("库存&lt;10"), "003", "0.25")
                                   + row(QStringLiteral("A&amp;B &quot;好&quot;"), "007", "1.5")
                                   + row("", "010", "12") + htmlFoot);
    QCOMPARE(readText(file), expected);
    // The grid's current row stays where it was.
    QCOMPARE(g.ds.RecNo(), 3);
    QCOMPARE(g.code->AsString(), QStringLiteral("010"));
}

void TestExport::htmlAsksBeforeOpening_data()
{
    // chooseFile false stands for a cancelled save dialog; answer is the reply to the question
    // whether to open the file.
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<bool>("answer");
    QTest::newRow("open it") << true << true;
    QTest::newRow("do not open it") << true << false;
    QTest::newRow("save dialog cancelled") << false << true;
}

void TestExport::htmlAsksBeforeOpening()
{
    QFETCH(bool, chooseFile);
    QFETCH(bool, answer);
    Goods g;
    TqxDBGrid grid;
    grid.DataSource()->setDataSet(&g.ds);
    grid.BuildColumns();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.html"));
    // An empty name is what a cancelled dialog returns.
    TqxDBGrid::SetSaveFileAsker([&](QWidget *) { return chooseFile ? file : QString(); });
    QStringList opened;
    // Records the names it is asked to open and reports success, so no real program starts.
    TqxDBGrid::SetFileOpener([&](const QString &name) {
        opened << name;
        return true;
    });
    // The recorder is given the answer, which the last check ties to whether the file gets opened.
    MessageRecorder messages(answer);
    grid.SaveToHtmlClick();
    QCOMPARE(QFile::exists(file), chooseFile);
    // The question's text is compared exactly, leading CRLF characters and trailing spaces
    // included, and it is shown only when a file was written.
    QCOMPARE(messages.texts(),
             chooseFile ? QStringList({"\r\r\n导出成功,是否现在就打开?    "}) : QStringList());
    if (chooseFile)
        QCOMPARE(messages.messages.first().kind, MsgKind::OkCancel);
    // The page is opened only when a file was chosen and the answer was yes.
    QCOMPARE(opened, chooseFile && answer ? QStringList({file}) : QStringList());
}

void TestExport::htmlWriteError()
{
    Goods g;
    TqxDBGrid grid;
    grid.DataSource()->setDataSet(&g.ds);
    grid.BuildColumns();
    QTemporaryDir dir;
    // The folders in this path do not exist, so the file cannot be created.
    const QString file = dir.filePath(QStringLiteral("missing/folder/page.html"));
    try {
        grid.WriteHtml(file);
        QFAIL("no error");
    } catch (const Exception &e) {
        // The error message starts with the write-failure text and names the file.
        QVERIFY2(e.message().startsWith(QStringLiteral("无法写入文件")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("page.html")));
    }
    // Even after the failure the current record is still the second one.
    QCOMPARE(g.ds.RecNo(), 2);
}

void TestExport::excelValuesInDisplayOrder()
{
    Goods g;
    // The added rows all have code 900 and prices 0 to 5999.
    for (int i = 0; i < 6000; ++i) // a grid large enough for the progress bar
        g.add("900", QStringLiteral("批量%1").arg(i), i, QString());
    TqxDBGrid grid;
    grid.DataSource()->setDataSet(&g.ds);
    grid.BuildColumns();
    // With Price moved to the front the order is Price, Code, Name, Note, so index 3 is Note and
    // index 2 below is Name.
    grid.Column(2)->setIndex(0); // Price first
    grid.Column(3)->setVisible(false); // Note hidden
    // A caption with a bar, which the grid draws as two title levels, is written as a single title
    // cell with its text unchanged.
    grid.Column(2)->setTitleCaption(QStringLiteral("商品|名称"));
    // Keeps the three original goods and only the two batch rows priced 5998 and 5999. That makes
    // five data rows under the title row.
    g.ds.setFilter(QStringLiteral("Code <> '900' or Price >= 5998"));
    g.ds.setFiltered(true);
    // Record 2 of the filtered view is still 010.
    g.ds.setRecNo(2);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
    grid.WriteXlsx(file);
    const Sheet sheet = readSheet(file);
    // Values appear in display order, left to right by column index and top to bottom by record.
    // Prices are stored as plain numbers such as 1.5, not as the 1.50 the grid shows.
    const QHash<QString, QString> expected
            = {{"A1", "单价"}, {"B1", "编号"},      {"C1", "商品|名称"}, {"A2", "1.5"},
               {"B2", "007"},  {"C2", "螺丝 <M6>"}, {"A3", "12"},        {"B3", "010"},
               {"C3", "垫圈"}, {"A4", "0.25"},      {"B4", "003"},       {"C4", "螺母"},
               {"A5", "5998"}, {"B5", "900"},       {"C5", "批量5998"},  {"A6", "5999"},
               {"B6", "900"},  {"C6", "批量5999"}};
    QCOMPARE(sheet.values(), expected);
    // The used range ends with the columns written.
    QCOMPARE(sheet.dimension, QStringLiteral("A1:C6"));
    // Prices are numbers in the field's format; codes and names are text, so that 007
    // keeps its zeros.
    for (int row = 2; row <= 6; ++row) {
        // Data rows run from 2 to 6 because row 1 holds the titles.
        const QString n = QString::number(row);
        QCOMPARE(sheet.cells.value(u'A' + n).type, QString());
        QCOMPARE(sheet.format(u'A' + n), QStringLiteral("0.00"));
        QCOMPARE(sheet.cells.value(u'B' + n).type, QStringLiteral("inlineStr"));
        QCOMPARE(sheet.format(u'B' + n), QStringLiteral("@"));
    }
    // The export walks all filtered rows but leaves the current record on 010.
    QCOMPARE(g.ds.RecNo(), 2);
    QCOMPARE(g.code->AsString(), QStringLiteral("010"));
}

// One record field of each kind, in the seven columns A to G. Qty has a thousands format, and
// Price is a currency field with no format set.
void TestExport::excelCellTypes()
{
    TDataSet ds;
    auto *id = new TIntegerField(&ds, QStringLiteral("Id"));
    auto *qty = new TFloatField(&ds, QStringLiteral("Qty"));
    qty->setDisplayFormat(QStringLiteral(",0.00"));
    auto *price = new TCurrencyFieldBase(&ds, QStringLiteral("Price"));
    auto *day = new TDateTimeField(&ds, QStringLiteral("BillDate"));
    auto *stamp = new TDateTimeField(&ds, QStringLiteral("Stamp"));
    auto *paid = new TBooleanField(&ds, QStringLiteral("Paid"));
    auto *note = new TWideStringField(&ds, QStringLiteral("Note"));
    ds.CreateDataSet();
    const QDateTime march(QDate(2024, 3, 5), QTime(0, 0));
    const QDateTime afternoon(QDate(2024, 3, 5), QTime(14, 30, 15));
    ds.Append();
    // 123456789012 does not fit in 32 bits, so the integer cell must carry the full value.
    id->setAsInteger(123456789012);
    qty->setAsFloat(1234.5);
    price->setAsFloat(99.9);
    day->setAsDateTime(march);
    stamp->setAsDateTime(afternoon);
    paid->setAsBoolean(true);
    note->setAsString(QStringLiteral("007"));
    ds.Post();
    // Leaving Qty and Note null on the second record checks that null values write no cell at all.
    ds.Append(); // Qty and Note stay null
    id->setAsInteger(2);
    price->setAsFloat(-3);
    day->setAsDateTime(march.addDays(300));
    stamp->setAsDateTime(march.addDays(1));
    paid->setAsBoolean(false);
    ds.Post();

    TqxDBGrid grid;
    grid.DataSource()->setDataSet(&ds);
    grid.BuildColumns();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("types.xlsx"));
    grid.WriteXlsx(file);
    const Sheet sheet = readSheet(file);

    // A title row plus two data rows over seven columns.
    QCOMPARE(sheet.dimension, QStringLiteral("A1:G3"));
    for (const char *title : {"A1", "B1", "G1"})
        QCOMPARE(sheet.cells.value(title).type, QStringLiteral("inlineStr"));
    // With no display label the title is the field name.
    QCOMPARE(sheet.cells.value(QStringLiteral("G1")).value, QStringLiteral("Note"));
    // Numbers, in the formats the grid shows them with.
    struct Number
    {
        const char *ref;
        double value;
        QString format;
    };
    // Integers get format 0 and the thousands format becomes #,##0.00. The currency field gets a ¥
    // prefix with thousands. A date-time at midnight (D2, D3, E3) gets the date format; one with a
    // time of day (E2) also shows hh:mm:ss, so the format is chosen per cell.
    const QList<Number> numbers = {
            {"A2", 123456789012.0, QStringLiteral("0")},
            {"A3", 2, QStringLiteral("0")},
            {"B2", 1234.5, QStringLiteral("#,##0.00")},
            {"C2", 99.9, QStringLiteral("\"¥\"#,##0.00")},
            {"C3", -3, QStringLiteral("\"¥\"#,##0.00")},
            {"D2", serial(march), QStringLiteral("yyyy-mm-dd")},
            {"D3", serial(march.addDays(300)), QStringLiteral("yyyy-mm-dd")},
            {"E2", serial(afternoon), QStringLiteral("yyyy-mm-dd hh:mm:ss")},
            {"E3", serial(march.addDays(1)), QStringLiteral("yyyy-mm-dd")},
    };
    for (const Number &n : numbers) {
        const Sheet::Cell cell = sheet.cells.value(QString::fromLatin1(n.ref));
        QVERIFY2(cell.type.isEmpty(), n.ref);
        bool ok = false;
        // The text must parse as a number and lie within 1e-6 of the expected value. On failure
        // the message shows the reference and the raw text.
        QVERIFY2(qAbs(cell.value.toDouble(&ok) - n.value) < 1e-6 && ok,
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(n.ref), cell.value)));
        QCOMPARE(sheet.format(QString::fromLatin1(n.ref)), n.format);
    }
    // Yes/no and texts are text; null values leave their cells out.
    const QHash<QString, QString> texts = {{"F2", "True"}, {"F3", "False"}, {"G2", "007"}};
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        QCOMPARE(sheet.cells.value(it.key()).type, QStringLiteral("inlineStr"));
        QCOMPARE(sheet.cells.value(it.key()).value, it.value());
    }
    // The text format on G2 is what keeps 007 from being read back as the number 7.
    QCOMPARE(sheet.format(QStringLiteral("G2")), QStringLiteral("@"));
    QVERIFY(!sheet.cells.contains(QStringLiteral("B3")));
    QVERIFY(!sheet.cells.contains(QStringLiteral("G3")));
}

void TestExport::excelFormats_data()
{
    // Each row gives a grid display format, and the spreadsheet format excelDateFormat or
    // excelNumberFormat must turn it into. date picks between the two.
    QTest::addColumn<bool>("date");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("excel");
    QTest::newRow("none") << false << QString() << QString();
    // A leading comma in a grid format asks for thousands separators, which the spreadsheet spells
    // #,##0.
    QTest::newRow("thousands") << false << ",0.00" << "#,##0.00";
    QTest::newRow("thousands, no decimals") << false << ",0" << "#,##0";
    QTest::newRow("spreadsheet form kept") << false << "#,##0.00" << "#,##0.00";
    QTest::newRow("three decimals") << false << "0.000" << "0.000";
    QTest::newRow("optional integer digit") << false << "#.00" << "#.00";
    // A trailing dot with no digits after it is dropped.
    QTest::newRow("dot without decimals") << false << "0." << "0";
    // Literal text after the number is wrapped in double quotes.
    QTest::newRow("text after the number") << false << "0.00元" << "0.00\"元\"";
    // Single-quoted literal text becomes double-quoted.
    QTest::newRow("quoted text before") << false << "'￥',0.00" << "\"￥\"#,##0.00";
    QTest::newRow("negative section") << false << ",0.00;(,0.00)" << "#,##0.00;(#,##0.00)";
    // An empty section means "as the first" to the grid and "nothing" to a spreadsheet.
    QTest::newRow("empty negative section") << false << "0.00;" << "0.00";
    // The empty negative section is filled with the first section with a minus in front. The zero
    // section '-' becomes -, giving three sections.
    QTest::newRow("zero section only") << false << ",0.00;;'-'" << "#,##0.00;-#,##0.00;-";
    QTest::newRow("date") << true << "yyyy-mm-dd" << "yyyy-mm-dd";
    // The grid writes minutes as nn; the spreadsheet uses mm.
    QTest::newRow("minutes") << true << "yyyy-mm-dd hh:nn" << "yyyy-mm-dd hh:mm";
    // The slash date separator comes out as a dash.
    QTest::newRow("date separator") << true << "yyyy/m/d" << "yyyy-m-d";
    // Chinese unit characters are literal text, so each one is quoted.
    QTest::newRow("Chinese date") << true << "yyyy年mm月dd日" << "yyyy\"年\"mm\"月\"dd\"日\"";
}

void TestExport::excelFormats()
{
    QFETCH(bool, date);
    QFETCH(QString, display);
    QFETCH(QString, excel);
    QCOMPARE(date ? excelDateFormat(display) : excelNumberFormat(display), excel);
}

namespace {

// Ten lines whose calculated amount cannot be worked out for the seventh once `failing`
// is set.
struct FailingLines
{
    // Ten records coded L1 to L10 whose calculated Amount is the number after the L times 10, so
    // L7 gives 70.
    TDataSet ds;
    TField *code, *amount;
    // Starts false, so the calculations run during CreateDataSet and the appends without throwing.
    bool failing = false;

    FailingLines()
    {
        code = new TStringField(&ds, QStringLiteral("Code"));
        amount = new TFloatField(&ds, QStringLiteral("Amount"), TFieldKind::Calculated);
        ds.OnCalcFields = [this](TDataSet *) {
            // Once failing is set, only the record coded L7 throws. The export therefore fails
            // partway, after six rows.
            if (failing && code->AsString() == u"L7")
                throw Exception(QStringLiteral("第7行的金额无法计算"));
            amount->setAsFloat(code->AsString().mid(1).toDouble() * 10);
        };
        ds.CreateDataSet();
        for (int i = 1; i <= 10; ++i) {
            ds.Append();
            code->setAsString(QStringLiteral("L%1").arg(i));
            ds.Post();
        }
        // The first record is current, which the failure test expects to find again afterwards.
        ds.First();
    }
};

} // namespace

void TestExport::failedExportLeavesNoFile_data()
{
    QTest::addColumn<bool>("excel");
    QTest::addColumn<bool>("olderFile");
    // Each format once into an empty folder and once over an existing file with other content.
    QTest::newRow("workbook") << true << false;
    QTest::newRow("workbook over an older one") << true << true;
    QTest::newRow("web page") << false << false;
    QTest::newRow("web page over an older one") << false << true;
}

void TestExport::failedExportLeavesNoFile()
{
    QFETCH(bool, excel);
    QFETCH(bool, olderFile);
    FailingLines lines;
    TqxDBGrid grid;
    grid.DataSource()->setDataSet(&lines.ds);
    grid.BuildColumns();
    QTemporaryDir dir;
    const QString name = excel ? QStringLiteral("lines.xlsx") : QStringLiteral("lines.html");
    const QString file = dir.filePath(name);
    // The older file holds the bytes "older", so the check below can tell whether it was touched.
    if (olderFile) {
        QFile older(file);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    // Set only now, after the data set is filled, so that only the export meets the error.
    lines.failing = true;
    QString error;
    try {
        if (excel)
            grid.WriteXlsx(file);
        else
            grid.WriteHtml(file);
    } catch (const Exception &e) {
        error = e.message();
    }
    // The calculation's exception reaches the caller with its message unchanged.
    QCOMPARE(error, QStringLiteral("第7行的金额无法计算"));
    // A failed export leaves no new or temporary file in the folder, and an existing file keeps
    // its old content.
    QCOMPARE(filesIn(dir.path()), olderFile ? QStringList({name}) : QStringList());
    if (olderFile) {
        QFile older(file);
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older"));
    }
    // The walk over the rows ends back on the first record even though it stopped at the seventh.
    QCOMPARE(lines.ds.RecNo(), 1);

    // Once the values can be read the same export goes through.
    lines.failing = false;
    if (excel) {
        grid.WriteXlsx(file);
        // Row 8 is L7, because row 1 holds the titles. Column B is the calculated Amount, 7 × 10.
        QCOMPARE(readSheet(file).cells.value(QStringLiteral("B8")).value, QStringLiteral("70"));
    } else {
        grid.WriteHtml(file);
    }
    // Only the exported file remains, with no temporary leftovers.
    QCOMPARE(filesIn(dir.path()), QStringList({name}));
}

void TestExport::failedExcelCommand()
{
    // The command writes into the temporary folder; a failure leaves nothing there and is
    // told once, through the application's error report.
    QTemporaryDir temp;
    // On Unix QDir::tempPath follows TMPDIR. Pointing it at a scratch folder lets the check below
    // see what the command leaves there, and the comparison that follows confirms the redirect
    // took effect.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto restoreTemp = qScopeGuard([&oldTemp] {
        // An unset variable is unset again rather than set to an empty value.
        if (oldTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTemp);
    });
    QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(temp.path()).canonicalPath());
    // Turns each exception caught by the application into one information box, so the recorder
    // sees exactly what a user would.
    const ErrorReporter previous = SetErrorReporter([](QObject *, const std::exception &e) {
        const auto *own = dynamic_cast<const Exception *>(&e);
        ShowInfo(own ? own->message() : QString::fromUtf8(e.what()));
    });
    // The previous reporter is restored even if a check fails.
    const auto restoreReporter = qScopeGuard([&previous] { SetErrorReporter(previous); });
    FailingLines lines;
    TqxDBGrid grid;
    grid.DataSource()->setDataSet(&lines.ds);
    grid.BuildColumns();
    lines.failing = true;
    int opened = 0;
    // The opener only counts. After a failed export it must never be reached.
    TqxDBGrid::SetFileOpener([&](const QString &) { return ++opened, true; });
    MessageRecorder messages;
    QAction *command = nullptr;
    // The command is looked up by its caption in the grid's menu.
    for (QAction *a : grid.PopupMenuQx()->actions())
        if (a->text() == u"导出到Excel文档")
            command = a;
    QVERIFY(command);
    // Triggering the action, rather than calling the writer, sends the error through the
    // application's error reporting instead of up to this method.
    command->trigger();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().first().contains(QStringLiteral("第7行的金额无法计算")),
             qPrintable(messages.texts().first()));
    QCOMPARE(opened, 0);
    // The temporary folder holds no partial workbook.
    QCOMPARE(filesIn(temp.path()), QStringList());
}

void TestExport::excelOpening_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("a program opens it") << true;
    QTest::newRow("nothing opens it") << false;
}

void TestExport::excelOpening()
{
    QFETCH(bool, opens);
    Goods g;
    TqxDBGrid grid;
    // The object name becomes the start of the workbook's file name.
    grid.setObjectName(QStringLiteral("DBGrid1"));
    grid.DataSource()->setDataSet(&g.ds);
    grid.BuildColumns();
    QStringList opened;
    TqxDBGrid::SetFileOpener([&](const QString &name) {
        opened << name;
        return opens;
    });
    MessageRecorder messages;
    // The menu command writes a workbook under a generated name, recorded in LastExcelFile, and
    // hands it to the opener.
    grid.SaveToExcelClick();
    const QString file = TqxDBGrid::LastExcelFile();
    QCOMPARE(opened, QStringList({file}));
    QVERIFY(file.endsWith(QStringLiteral(".xlsx")));
    QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("DBGrid1-")));
    // Row 4 is the third good and column B its name.
    QCOMPARE(readSheet(file).cells.value(QStringLiteral("B4")).value, QStringLiteral("螺母"));
    if (opens) {
        QCOMPARE(messages.count(), 0);
    } else {
        QCOMPARE(messages.count(), 1);
        const QString text = messages.texts().first();
        QVERIFY2(text.contains(QStringLiteral("Excel 没有正确安装!")), qPrintable(text));
        // When nothing opens the file, the message names the workbook's path with native
        // separators.
        QVERIFY2(text.contains(QDir::toNativeSeparators(file)), qPrintable(text));
    }
    // The generated file is not inside a QTemporaryDir, so it is removed here.
    QFile::remove(file);
}

QTEST_MAIN(TestExport)
#include "test_export.moc"
