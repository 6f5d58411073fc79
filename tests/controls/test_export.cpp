// The grid's exports: the HTML page (structure, escaping, UTF-8, the question to open it)
// and the spreadsheet (titles and values as text in display order, the message when no
// program opens it). The spreadsheet is read back by unpacking the workbook here.

#include "TestSupport.h"
#include "controls/qxDBGrids.h"
#include "data/Operators.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <zlib.h>

namespace {

// The entries of a zip file (stored or deflated), by name.
QHash<QString, QByteArray> unzip(const QString &fileName)
{
    QHash<QString, QByteArray> entries;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    const QByteArray zip = file.readAll();
    auto u16 = [&zip](qsizetype at) { return quint16(quint8(zip[at]) | quint8(zip[at + 1]) << 8); };
    auto u32 = [&zip](qsizetype at) {
        return quint32(quint8(zip[at])) | quint32(quint8(zip[at + 1])) << 8
                | quint32(quint8(zip[at + 2])) << 16 | quint32(quint8(zip[at + 3])) << 24;
    };
    qsizetype end = zip.size() - 22;
    while (end >= 0 && u32(end) != 0x06054b50)
        --end;
    if (end < 0)
        return entries;
    const int count = u16(end + 10);
    qsizetype at = u32(end + 16);
    for (int i = 0; i < count && u32(at) == 0x02014b50; ++i) {
        const int method = u16(at + 10);
        const quint32 packed = u32(at + 20);
        const quint32 size = u32(at + 24);
        const int nameLength = u16(at + 28);
        const qsizetype local = u32(at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        QByteArray out(qsizetype(size), Qt::Uninitialized);
        if (method == 0) {
            out = zip.mid(data, size);
        } else {
            z_stream z {};
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef *>(out.data());
            z.avail_out = size;
            inflate(&z, Z_FINISH);
            inflateEnd(&z);
        }
        entries.insert(name, out);
    }
    return entries;
}

// The cells of the first sheet: "A1" -> text.
QHash<QString, QString> sheetCells(const QString &fileName, QString *styles = nullptr)
{
    const auto entries = unzip(fileName);
    if (styles)
        *styles = QString::fromUtf8(entries.value(QStringLiteral("xl/styles.xml")));
    QStringList shared;
    QXmlStreamReader sst(entries.value(QStringLiteral("xl/sharedStrings.xml")));
    while (!sst.atEnd())
        if (sst.readNext() == QXmlStreamReader::StartElement && sst.name() == u"t")
            shared << sst.readElementText();
    QHash<QString, QString> cells;
    QXmlStreamReader xml(entries.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"c") {
            ref = xml.attributes().value(QStringLiteral("r")).toString();
            type = xml.attributes().value(QStringLiteral("t")).toString();
        } else if (xml.name() == u"t" && type == u"inlineStr") {
            cells.insert(ref, xml.readElementText());
        } else if (xml.name() == u"v") {
            const QString v = xml.readElementText();
            cells.insert(ref, type == u"s" ? shared.value(v.toInt()) : v);
        }
    }
    return cells;
}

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
        ds.setRecNo(2);
    }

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
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(unreadable)");
    return QString::fromUtf8(f.readAll());
}

QString lines(const QStringList &list)
{
    return list.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

const QStringList htmlHead
        = {"<html>", "<head>", "<meta charset=\"utf-8\">", "<title></title>", "</head>",
           "<body>", "<table>"};
const QStringList htmlFoot = {"</table>", "</body>", "</html>"};

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        gOperator->Clear();
        gOperator->LoginId = QStringLiteral("sa");
    }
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
    void excelCellsAsText();
    void excelOpening_data();
    void excelOpening();
};

void TestExport::htmlOfClosedDataSet()
{
    Goods g;
    TqxDBGrid grid;
    grid.DataSource()->setDataSet(&g.ds);
    grid.BuildColumns();
    grid.Column(3)->setVisible(false);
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
    grid.Column(3)->setIndex(0); // Note first
    grid.Column(2)->setVisible(false); // Name hidden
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
    TqxDBGrid::SetSaveFileAsker([&](QWidget *) { return chooseFile ? file : QString(); });
    QStringList opened;
    TqxDBGrid::SetFileOpener([&](const QString &name) {
        opened << name;
        return true;
    });
    MessageRecorder messages(answer);
    grid.SaveToHtmlClick();
    QCOMPARE(QFile::exists(file), chooseFile);
    QCOMPARE(messages.texts(),
             chooseFile ? QStringList({"\r\r\n导出成功,是否现在就打开?    "}) : QStringList());
    if (chooseFile)
        QCOMPARE(messages.messages.first().kind, MsgKind::OkCancel);
    QCOMPARE(opened, chooseFile && answer ? QStringList({file}) : QStringList());
}

void TestExport::htmlWriteError()
{
    Goods g;
    TqxDBGrid grid;
    grid.DataSource()->setDataSet(&g.ds);
    grid.BuildColumns();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("missing/folder/page.html"));
    try {
        grid.WriteHtml(file);
        QFAIL("no error");
    } catch (const Exception &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("无法写入文件")), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("page.html")));
    }
    QCOMPARE(g.ds.RecNo(), 2);
}

void TestExport::excelCellsAsText()
{
    Goods g;
    for (int i = 0; i < 6000; ++i) // a grid large enough for the progress bar
        g.add("900", QStringLiteral("批量%1").arg(i), i, QString());
    TqxDBGrid grid;
    grid.DataSource()->setDataSet(&g.ds);
    grid.BuildColumns();
    grid.Column(2)->setIndex(0); // Price first
    grid.Column(3)->setVisible(false); // Note hidden
    grid.Column(2)->setTitleCaption(QStringLiteral("商品|名称"));
    g.ds.setFilter(QStringLiteral("Code <> '900' or Price >= 5998"));
    g.ds.setFiltered(true);
    g.ds.setRecNo(2);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.xlsx"));
    grid.WriteXlsx(file);
    QString styles;
    const auto cells = sheetCells(file, &styles);
    const QHash<QString, QString> expected
            = {{"A1", "单价"}, {"B1", "编号"},      {"C1", "商品|名称"}, {"A2", "1.5"},
               {"B2", "007"},  {"C2", "螺丝 <M6>"}, {"A3", "12"},        {"B3", "010"},
               {"C3", "垫圈"}, {"A4", "0.25"},      {"B4", "003"},       {"C4", "螺母"},
               {"A5", "5998"}, {"B5", "900"},       {"C5", "批量5998"},  {"A6", "5999"},
               {"B6", "900"},  {"C6", "批量5999"}};
    QCOMPARE(cells, expected);
    // Every cell is formatted as text: the built-in text format "@" has the number 49.
    QVERIFY(styles.contains(QStringLiteral("numFmtId=\"49\"")));
    QCOMPARE(g.ds.RecNo(), 2);
    QCOMPARE(g.code->AsString(), QStringLiteral("010"));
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
    grid.setObjectName(QStringLiteral("DBGrid1"));
    grid.DataSource()->setDataSet(&g.ds);
    grid.BuildColumns();
    QStringList opened;
    TqxDBGrid::SetFileOpener([&](const QString &name) {
        opened << name;
        return opens;
    });
    MessageRecorder messages;
    grid.SaveToExcelClick();
    const QString file = TqxDBGrid::LastExcelFile();
    QCOMPARE(opened, QStringList({file}));
    QVERIFY(file.endsWith(QStringLiteral(".xlsx")));
    QVERIFY(QFileInfo(file).fileName().startsWith(QStringLiteral("DBGrid1-")));
    QCOMPARE(sheetCells(file).value(QStringLiteral("B4")), QStringLiteral("螺母"));
    if (opens) {
        QCOMPARE(messages.count(), 0);
    } else {
        QCOMPARE(messages.count(), 1);
        const QString text = messages.texts().first();
        QVERIFY2(text.contains(QStringLiteral("Excel 没有正确安装!")), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(file)), qPrintable(text));
    }
    QFile::remove(file);
}

QTEST_MAIN(TestExport)
#include "test_export.moc"
