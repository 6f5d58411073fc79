/*
 * Checks the report designer's field tree and where a dropped field lands in a template. Each tree
 * test builds a fresh Sources fixture with two loaded data sets, two variables and one function,
 * and hands it to a TFieldTree through setSources. It then reaches rows by caption paths through
 * find, and checks the captions, tooltips, inserted text and emitted signals. The MIME tests
 * round-trip a DraggedField through fieldMime and readFieldMime, and ProbeTree's public mimeData
 * stands in for a real drag. The drop tests call ItemsForDroppedField on a small template and
 * compare each returned (band index, item) pair.
 */
#include "../dataset/ListReader.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/designer/ExpressionEditor.h"
#include "platform/report/designer/FieldTree.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// d0: a delivery note's header with its key hidden; d1: its lines, one field name with a quote
// and one caption with a bracket.
struct Sources
{
    // sources stores the addresses of d0 and d1, so a Sources object is used where it was built; a
    // copy would still point at the original's data sets.
    TDataSet d0, d1;
    TDesignSources sources;

    Sources()
    {
        // Column names, their types, then the rows: one header row here.
        ListReader header({"Id", "Code", "ClientName"},
                          {TFieldType::Integer, TFieldType::String, TFieldType::WideString},
                          {{7, "CG05020001", "东方五金"}});
        d0.LoadFrom(header);
        // Hiding the key is what the lists test relies on to see Id left out of the tree.
        d0.FieldByName(QStringLiteral("Id"))->setVisible(false);
        d0.FieldByName(QStringLiteral("Code"))->setDisplayLabel(QStringLiteral("单号"));
        d0.FieldByName(QStringLiteral("ClientName"))->setDisplayLabel(QStringLiteral("客户"));
        // Qty gets no caption below, so the tree must fall back to its name; the quote in Spec"X
        // exercises the doubling of quotes in inserted expressions.
        ListReader lines({"Brand", "Spec\"X", "Qty"},
                         {TFieldType::WideString, TFieldType::WideString, TFieldType::Float},
                         {{"永固", "M8", 3.0}});
        d1.LoadFrom(lines);
        d1.FieldByName(QStringLiteral("Brand"))->setDisplayLabel(QStringLiteral("品牌"));
        d1.FieldByName(QStringLiteral("Spec\"X"))->setDisplayLabel(QStringLiteral("规格[型号]"));
        // The keys d0 and d1 are the rows shown under 数据集 and the prefixes in the expressions the
        // tree inserts.
        sources.dataSets = {{QStringLiteral("d0"), &d0}, {QStringLiteral("d1"), &d1}};
        // u_Fax holds only a space, and the lists table expects its tooltip to read (空).
        sources.variables = {{QStringLiteral("u_Company"), QStringLiteral("澄川贸易")},
                             {QStringLiteral("u_Fax"), QStringLiteral(" ")}};
        sources.functions = {QStringLiteral("AmountInWords")};
    }
};

// Walks the tree one '/'-separated caption at a time: top-level rows first, then the children of
// the row found so far. It takes the first row whose text matches and returns nullptr as soon as a
// step finds none. An empty path still splits into one empty part, so it would need a top-level
// row with empty text; lists therefore handles the empty path itself.
QTreeWidgetItem *find(const QTreeWidget &tree, const QString &path)
{
    QTreeWidgetItem *at = nullptr;
    for (const QString &part : path.split(QLatin1Char('/'))) {
        QTreeWidgetItem *next = nullptr;
        // A null at means the walk is still at the top level.
        const int n = at ? at->childCount() : tree.topLevelItemCount();
        for (int i = 0; i < n && !next; ++i) {
            QTreeWidgetItem *c = at ? at->child(i) : tree.topLevelItem(i);
            if (c->text(0) == part)
                next = c;
        }
        if (!next)
            return nullptr;
        at = next;
    }
    return at;
}

// Makes mimeData callable from the test, so a drag is simulated by asking for the MIME data of a
// list of rows.
class ProbeTree : public TFieldTree
{
public:
    using TFieldTree::mimeData;
};

// One item that ItemsForDroppedField is expected to return: the index of the band it goes into,
// its box in mm, its text and its font.
struct Expected
{
    int band;
    QRectF geometry;
    QString text;
    double fontSize;
    QString fontFamily;
};
using ExpectedItems = QList<Expected>;

TReportItem text(const QString &t, QRectF g, double size, const QString &family)
{
    TReportItem i;
    i.text = t;
    i.geometry = g;
    i.fontSize = size;
    i.fontFamily = family;
    return i;
}

// A4 with 10 mm margins: bands 190 mm wide.
TReportTemplate dropTemplate()
{
    // The band order sets the indexes the drop tests use: 0 page header, 1 d1 data rows, 2 d1
    // detail footer with no items, 3 report title. The title comes last in the list even though it
    // is a title. The data band's Qty cell (0..30 by 0.5..5, 9 pt 宋体) is the neighbour a dropped
    // field copies, and its rule lies at y 5.5 across the full 190 mm.
    TReportTemplate t;
    TReportBand header;
    header.kind = TBandKind::PageHeader;
    header.height = 20;
    header.items = {text(QStringLiteral("[u_Company]"), {10, 2, 40, 8}, 12, QStringLiteral("黑体"))};
    TReportBand rows;
    rows.kind = TBandKind::MasterData;
    rows.dataSet = QStringLiteral("d1");
    rows.height = 6;
    TReportItem rule;
    rule.kind = TItemKind::Line;
    rule.geometry = {0, 5.5, 190, 0};
    rows.items = {rule, text(QStringLiteral("[d1.\"Qty\"]"), {0, 0.5, 30, 4.5}, 9, QStringLiteral("宋体"))};
    TReportBand footer;
    footer.kind = TBandKind::DetailFooter;
    footer.dataSet = QStringLiteral("d1");
    footer.height = 8;
    TReportBand title;
    title.kind = TBandKind::ReportTitle;
    title.height = 15;
    t.bands = {header, rows, footer, title};
    return t;
}

} // namespace

// Needed so QTest::addColumn<ExpectedItems> can store the list in a data row.
Q_DECLARE_METATYPE(ExpectedItems)

class TestFieldTree : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty path stands for the top-level groups; tips holds each row's tooltip in the same
    // order as children.
    void lists_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<QStringList>("tips");

        QTest::newRow("groups") << "" << QStringList {"数据集", "变量", "合计", "函数"} << QStringList {"", "", "", ""};
        QTest::newRow("data sets") << "数据集" << QStringList {"d0", "d1"} << QStringList {"", ""};
        QTest::newRow("visible fields by caption, hidden key left out")
                << "数据集/d0" << QStringList {"单号", "客户"} << QStringList {"Code", "ClientName"};
        QTest::newRow("field without caption, quote in name")
                << "数据集/d1" << QStringList {"品牌", "规格[型号]", "Qty"} << QStringList {"Brand", "Spec\"X", "Qty"};
        QTest::newRow("variables with their values, then built-ins")
                << "变量"
                << QStringList {"u_Company", "u_Fax", "Page", "Pages", "Date", "Time", "CopyLabel", "Line"}
                << QStringList {"澄川贸易", "(空)", "页码", "总页数", "打印日期", "打印时间",
                                "联次名称 (存根联、客户联……)", "行号: 数据区域中的第几行"};
        QTest::newRow("functions") << "函数" << QStringList {"AmountInWords"} << QStringList {""};
    }
    // Collects the texts and tooltips of the children under path, or of the top-level rows when
    // path is empty, and compares both lists in order.
    void lists()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, children);
        QFETCH(QStringList, tips);
        Sources s;
        TFieldTree tree;
        tree.setSources(s.sources);
        tree.setSources(s.sources); // a second time replaces, never adds
        QStringList texts, toolTips;
        if (path.isEmpty()) {
            for (int i = 0; i < tree.topLevelItemCount(); ++i) {
                texts << tree.topLevelItem(i)->text(0);
                toolTips << tree.topLevelItem(i)->toolTip(0);
            }
        } else {
            const QTreeWidgetItem *at = find(tree, path);
            QVERIFY(at);
            for (int i = 0; i < at->childCount(); ++i) {
                texts << at->child(i)->text(0);
                toolTips << at->child(i)->toolTip(0);
            }
        }
        QCOMPARE(texts, children);
        QCOMPARE(toolTips, tips);
    }

    // The 合计 group must list these eight aggregates in this order, and each must carry a tooltip;
    // QVERIFY2 names the row whose tooltip is empty.
    void aggregates()
    {
        Sources s;
        TFieldTree tree;
        tree.setSources(s.sources);
        const QTreeWidgetItem *group = find(tree, QStringLiteral("合计"));
        QVERIFY(group);
        QStringList names;
        for (int i = 0; i < group->childCount(); ++i) {
            names << group->child(i)->text(0);
            QVERIFY2(!group->child(i)->toolTip(0).isEmpty(), qPrintable(group->child(i)->text(0)));
        }
        QCOMPARE(names, (QStringList {"SUM", "COUNT", "AVG", "MIN", "MAX", "PAGESUM", "CARRIED", "IIF"}));
    }

    // What a row puts into an expression; a bracketed one must compile against the same
    // sources, so the field names are written as the engine reads them.
    void insertText_data()
    {
        // Each row pairs a caption path with the text the tree would put into an expression; group
        // rows and data-set rows give an empty string.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        QTest::newRow("field") << "数据集/d1/品牌" << "[d1.\"Brand\"]";
        // Inside the double quotes the quote in Spec"X is written twice: Spec"X becomes "Spec""X".
        QTest::newRow("quote in field name") << "数据集/d1/规格[型号]" << "[d1.\"Spec\"\"X\"]";
        QTest::newRow("variable") << "变量/u_Company" << "[u_Company]";
        QTest::newRow("built-in") << "变量/Pages" << "[Pages]";
        // Aggregates and functions are inserted as the bare name with empty parentheses, ready for
        // an argument.
        QTest::newRow("aggregate") << "合计/SUM" << "SUM()";
        QTest::newRow("function") << "函数/AmountInWords" << "AmountInWords()";
        QTest::newRow("group row") << "数据集" << "";
        QTest::newRow("data set row") << "数据集/d0" << "";
    }
    void insertText()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        Sources s;
        TFieldTree tree;
        tree.setSources(s.sources);
        const QTreeWidgetItem *item = find(tree, path);
        QVERIFY(item);
        // Only bracketed results are a whole expression, so only they are compiled; an empty
        // message from checkText counts as success here.
        QCOMPARE(tree.insertTextAt(item), expected);
        if (expected.startsWith(u'['))
            QCOMPARE(TExpressionEditorDlg::checkText(expected, s.sources), QString());
    }

    void doubleClickAndEnter_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("expected"); // empty: nothing is handed on

        QTest::newRow("double-click a field") << "数据集/d0/客户" << false << "[d0.\"ClientName\"]";
        QTest::newRow("Enter on a variable") << "变量/u_Company" << true << "[u_Company]";
        QTest::newRow("double-click a group") << "函数" << false << "";
        QTest::newRow("Enter on a data set") << "数据集/d1" << true << "";
    }
    // The tree is expanded, sized and shown so each row has a visible rectangle and real key and
    // mouse events reach it. The spy is attached after setSources, so only emissions caused by the
    // event are counted.
    void doubleClickAndEnter()
    {
        QFETCH(QString, path);
        QFETCH(bool, byKey);
        QFETCH(QString, expected);
        Sources s;
        TFieldTree tree;
        tree.setSources(s.sources);
        tree.expandAll();
        tree.resize(300, 600);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        QSignalSpy spy(&tree, &TFieldTree::insertRequested);
        QTreeWidgetItem *item = find(tree, path);
        QVERIFY(item);
        // Return acts on the current row, so the row is made current first; the mouse path clicks
        // the same row anyway.
        tree.setCurrentItem(item);
        if (byKey) {
            QTest::keyClick(&tree, Qt::Key_Return);
        } else {
            const QPoint at = tree.visualItemRect(item).center();
            // The view takes a double-click only on the row it saw pressed.
            QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
        }
        if (expected.isEmpty()) {
            QCOMPARE(spy.count(), 0);
        } else {
            QCOMPARE(spy.count(), 1);
            // The first argument of the single emission is the text handed on, compared as a
            // string.
            QCOMPARE(spy.first().first().toString(), expected);
        }
    }

    // The dragged field carries its expression without brackets; the plain-text part of the MIME
    // data wraps it in brackets, so a target that reads only text still gets an expression. The
    // test takes ownership of what fieldMime returns.
    void mimeRoundTrip()
    {
        const TFieldTree::DraggedField field {QStringLiteral("d1.\"Spec\"\"X\""), QStringLiteral("规格[型号]"),
                                              QStringLiteral("d1")};
        std::unique_ptr<QMimeData> mime(TFieldTree::fieldMime(field));
        QVERIFY(mime->hasFormat(QString::fromLatin1(TFieldTree::mimeFormat())));
        QCOMPARE(mime->text(), QStringLiteral("[d1.\"Spec\"\"X\"]"));
        TFieldTree::DraggedField read;
        QVERIFY(TFieldTree::readFieldMime(mime.get(), &read));
        QCOMPARE(read.expression, field.expression);
        QCOMPARE(read.caption, field.caption);
        QCOMPARE(read.dataSet, field.dataSet);

        // readFieldMime must refuse three inputs: text alone without the custom format, a null
        // pointer, and the custom format holding a single byte that is no valid payload.
        QMimeData plain;
        plain.setText(QStringLiteral("[d1.\"Brand\"]"));
        QVERIFY(!TFieldTree::readFieldMime(&plain, &read));
        QVERIFY(!TFieldTree::readFieldMime(nullptr, &read));
        QMimeData broken;
        broken.setData(QString::fromLatin1(TFieldTree::mimeFormat()), QByteArray("\x01", 1));
        QVERIFY(!TFieldTree::readFieldMime(&broken, &read));
    }

    // A row dragged out of the tree: a field carries itself, the rest their text, a group nothing.
    void dragFromTree()
    {
        // A field row's MIME data decodes as the full field; a variable row's data fails as a
        // field but still carries the bracketed text; a group row cannot be dragged at all.
        Sources s;
        ProbeTree tree;
        tree.setSources(s.sources);
        std::unique_ptr<QMimeData> field(tree.mimeData({find(tree, QStringLiteral("数据集/d1/品牌"))}));
        TFieldTree::DraggedField read;
        QVERIFY(field && TFieldTree::readFieldMime(field.get(), &read));
        QCOMPARE(read.expression, QStringLiteral("d1.\"Brand\""));
        QCOMPARE(read.caption, QStringLiteral("品牌"));
        QCOMPARE(read.dataSet, QStringLiteral("d1"));

        std::unique_ptr<QMimeData> variable(tree.mimeData({find(tree, QStringLiteral("变量/u_Company"))}));
        QVERIFY(variable && !TFieldTree::readFieldMime(variable.get(), &read));
        QCOMPARE(variable->text(), QStringLiteral("[u_Company]"));

        QTreeWidgetItem *group = find(tree, QStringLiteral("数据集"));
        QVERIFY(!(group->flags() & Qt::ItemIsDragEnabled));
    }

    // Worked cases on dropTemplate. A drop on the data band at x 50 copies the Qty cell's y 0.5,
    // size 30 by 4.5 and font. At x 185 the box moves left to 190 - 30 = 160. At y 5.5 it moves up
    // to 6 - 4.5 = 1.5 so it stays inside the band. On the empty footer it keeps the drop point
    // with a 30 by 5 box in 10 pt and no family.
    void droppedField_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<ExpectedItems>("expected");

        const QString brand = QStringLiteral("d1.\"Brand\"");
        const QString bound = QStringLiteral("[d1.\"Brand\"]");
        QTest::newRow("data band: bound item sized and lined up like its neighbour")
                << 1 << QPointF(50, 1) << brand << "品牌" << "d1"
                << ExpectedItems {{1, {50, 0.5, 30, 4.5}, bound, 9, "宋体"}};
        QTest::newRow("data band, near the right edge: kept inside, on the line")
                << 1 << QPointF(185, 4) << brand << "品牌" << "d1"
                << ExpectedItems {{1, {160, 0.5, 30, 4.5}, bound, 9, "宋体"}};
        QTest::newRow("data band, below the line near the bottom: kept inside")
                << 1 << QPointF(185, 5.5) << brand << "品牌" << "d1"
                << ExpectedItems {{1, {160, 1.5, 30, 4.5}, bound, 9, "宋体"}};
        QTest::newRow("footer without items: default box")
                << 2 << QPointF(20, 2) << brand << "品牌" << "d1"
                << ExpectedItems {{2, {20, 2, 30, 5}, bound, 10, ""}};
        // A caption in the 20 mm header: the drop at y 15 would end at 23, so the 8 mm box rises
        // to 20 - 8 = 12. The bound value also goes to band 1, which shows d1, at the same x.
        QTest::newRow("header over a data band of the field: a column")
                << 0 << QPointF(70, 15) << brand << "品牌" << "d1"
                << ExpectedItems {{0, {70, 12, 30, 8}, "品牌", 12, "黑体"}, {1, {70, 0.5, 30, 4.5}, bound, 9, "宋体"}};
        QTest::newRow("report title over a data band, near the right edge")
                << 3 << QPointF(175, 0) << brand << "品牌" << "d1"
                << ExpectedItems {{3, {160, 0, 30, 5}, "品牌", 10, ""}, {1, {160, 0.5, 30, 4.5}, bound, 9, "宋体"}};
        // d0 has no data band, so the value goes beside its caption at 70 + 30 = 100. Near the
        // right edge the value is clamped to 160 and the caption sits at 160 - 30 = 130.
        QTest::newRow("header, no data band of the field: value beside its caption")
                << 0 << QPointF(70, 2) << "d0.\"ClientName\"" << "客户" << "d0"
                << ExpectedItems {{0, {70, 2, 30, 8}, "客户", 12, "黑体"}, {0, {100, 2, 30, 8}, "[d0.\"ClientName\"]", 12, "黑体"}};
        QTest::newRow("header, no data band, near the right edge: both inside")
                << 0 << QPointF(180, 2) << "d0.\"ClientName\"" << "客户" << "d0"
                << ExpectedItems {{0, {130, 2, 30, 8}, "客户", 12, "黑体"}, {0, {160, 2, 30, 8}, "[d0.\"ClientName\"]", 12, "黑体"}};
        // Only the opening bracket of the caption is doubled, so 规格[型号] is printed as written
        // rather than read as an expression.
        QTest::newRow("caption with a bracket stays literal")
                << 0 << QPointF(70, 2) << "d1.\"Spec\"\"X\"" << "规格[型号]" << "d1"
                << ExpectedItems {{0, {70, 2, 30, 8}, "规格[[型号]", 12, "黑体"}, {1, {70, 0.5, 30, 4.5}, "[d1.\"Spec\"\"X\"]", 9, "宋体"}};
        QTest::newRow("no such band") << 7 << QPointF(0, 0) << brand << "品牌" << "d1" << ExpectedItems {};
    }
    void droppedField()
    {
        QFETCH(int, band);
        QFETCH(QPointF, pos);
        QFETCH(QString, expression);
        QFETCH(QString, caption);
        QFETCH(QString, dataSet);
        QFETCH(ExpectedItems, expected);
        // The braces build the DraggedField as expression, caption and data set; the result is a
        // list of pairs of band index and item, each expected to be a text item.
        const auto items = ItemsForDroppedField(dropTemplate(), band, pos, {expression, caption, dataSet});
        QCOMPARE(items.size(), expected.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            const auto &[b, item] = items[i];
            const Expected &e = expected[i];
            QCOMPARE(b, e.band);
            QCOMPARE(item.kind, TItemKind::Text);
            QCOMPARE(item.text, e.text);
            QCOMPARE(item.geometry, e.geometry);
            QCOMPARE(item.fontSize, e.fontSize);
            QCOMPARE(item.fontFamily, e.fontFamily);
        }
    }

    // A column dropped on a table's heading row joins the table: the title and the bound item
    // take the look of the cells beside them and the room between them, not more.
    void droppedFieldJoinsTheTable_data()
    {
        // The heading row has cells at 0-30, 30-60 and 80-100, leaving room at 60-80 and 100-190.
        // A drop at x 65 or 77 fills the whole 20 mm gap. A drop at 120 in the wide room keeps the
        // 30 mm default width at the point. A drop at 185 is pulled back to 160 so it ends at 190.
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<QRectF>("title");
        QTest::addColumn<QRectF>("value");

        // Heading cells 0-30 and 30-60 at y 4, one at 80-100; room 60-80 and 100-190.
        QTest::newRow("into the room of a removed column: fills it")
                << QPointF(65, 5) << QRectF(60, 4, 20, 5) << QRectF(60, 0, 20, 6);
        QTest::newRow("dropped right of the room's left edge: still fills it")
                << QPointF(77, 8) << QRectF(60, 4, 20, 5) << QRectF(60, 0, 20, 6);
        QTest::newRow("a wide room: its own width at the point")
                << QPointF(120, 5) << QRectF(120, 4, 30, 5) << QRectF(120, 0, 30, 6);
        QTest::newRow("near the band's right edge: inside, beside the last cell")
                << QPointF(185, 5) << QRectF(160, 4, 30, 5) << QRectF(160, 0, 30, 6);
    }

    // cell makes a 9 pt cell framed on all sides at 0.3: bold and centred for headings,
    // right-aligned for values. The heading then copies this look and the value copies the data
    // row's.
    void droppedFieldJoinsTheTable()
    {
        QFETCH(QPointF, pos);
        QFETCH(QRectF, title);
        QFETCH(QRectF, value);

        auto cell = [](const QString &text, QRectF g, bool heading) {
            TReportItem i;
            i.text = text;
            i.geometry = g;
            i.fontSize = 9;
            i.bold = heading;
            i.frame = TFrame::all(0.3);
            i.alignment = heading ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter;
            return i;
        };
        TReportTemplate t;
        TReportBand header;
        header.kind = TBandKind::PageHeader;
        // The header holds the full-width address line above a row of three heading cells; the
        // data band below holds the matching value cells.
        header.height = 10;
        // The line above reaches over the whole width, nearer to a point high in the row than
        // the cells left of it.
        header.items = {text(QStringLiteral("地址: [d0.\"Address\"]"), {0, 0, 190, 4}, 11, QString()),
                        cell(QStringLiteral("货号"), {0, 4, 30, 5}, true),
                        cell(QStringLiteral("金额"), {30, 4, 30, 5}, true),
                        cell(QStringLiteral("单位"), {80, 4, 20, 5}, true)};
        TReportBand rows;
        rows.kind = TBandKind::MasterData;
        rows.dataSet = QStringLiteral("d1");
        rows.height = 6;
        rows.items = {cell(QStringLiteral("[d1.\"Code\"]"), {0, 0, 30, 6}, false),
                      cell(QStringLiteral("[d1.\"Fund\"]"), {30, 0, 30, 6}, false),
                      cell(QStringLiteral("[d1.\"Unit\"]"), {80, 0, 20, 6}, false)};
        t.bands = {header, rows};

        // The drop is on band 0, the header; the caption stays there and the bound value goes into
        // band 1, the d1 data band, with the row's y 0 and height 6.
        const auto items = ItemsForDroppedField(t, 0, pos,
                                                {QStringLiteral("d1.\"Brand\""), QStringLiteral("品牌"),
                                                 QStringLiteral("d1")});
        QCOMPARE(items.size(), 2);
        const TReportItem &heading = items[0].second;
        const TReportItem &bound = items[1].second;
        QCOMPARE(items[0].first, 0);
        QCOMPARE(items[1].first, 1);
        QCOMPARE(heading.geometry, title);
        QCOMPARE(bound.geometry, value);
        // The heading looks like the other headings; the value like the other cells, but a
        // text stands at the left whatever the amounts beside it do.
        QVERIFY(heading.bold);
        QVERIFY(heading.frame.left && heading.frame.top && heading.frame.right && heading.frame.bottom);
        QCOMPARE(heading.frame.width, 0.3);
        QCOMPARE(heading.alignment, Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(heading.fontSize, 9.0);
        QVERIFY(!bound.bold);
        QVERIFY(bound.frame.left && bound.frame.top && bound.frame.right && bound.frame.bottom);
        QCOMPARE(bound.alignment, Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
};

QTEST_MAIN(TestFieldTree)
#include "test_fieldtree.moc"
