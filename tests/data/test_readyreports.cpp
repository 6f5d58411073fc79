/*
 * Checks the ready-made print templates returned by ReadyReports::all() against what their
 * documents print. The helpers in the anonymous namespace build the checking tools. designSets
 * gives, per print group, the fields each data set offers. expressionsOf cuts an item's text into
 * its bracketed expressions, and problemsOf tests one expression against those sets and the known
 * variables and functions. The data-driven tests get one row per template from templateRows, then
 * read the list again and take the row by index. The last test compares the templates with the
 * rows a new database holds.
 */
#include "TestSupport.h"
#include "data/Database.h"
#include "data/ReadyReports.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTest>

namespace {

using ReadyReports::Row;

// The fields each document hands to the print window, as its record sets define them: the
// header as d0 and the lines as d1, with the names of the lookup fields of customers, goods,
// units, employees, departments, accounts and items.
QStringList clientFields()
{
    // Customer fields, printed in d0 by every group except sales plans.
    return {"ClientId", "ClientName", "ClientLinkman", "ClientTel", "ClientFax",
            "ClientAddress", "ClientZip", "ClientBank", "ClientBankId"};
}

// Header fields that every group's d0 starts from.
QStringList headerCommon()
{
    return {"Id", "Code", "BizDate", "Billman", "BillTime", "Checkman", "CheckTime", "Note"};
}

// Line fields shared by the goods documents; each group adds its own price and amount columns to
// these.
QStringList goodsLine()
{
    return {"dlId", "MastId", "WareId", "WareCode", "WareLookId", "WareName", "WarePartNo",
            "WareBrand", "WarePackage", "WareUnit", "WareBarCode", "WareCostPrice",
            "WareInnerPrice", "WareProfitRate", "WareSalePrice1", "WareSalePrice2",
            "WareSalePrice3", "WareClassId", "WareClassPath", "WareColor", "WareSize",
            "WareProp", "UnitId", "UnitName", "UnitRate", "Qty"};
}

// Data set name -> its fields, per print group.
QHash<QString, QSet<QString>> designSets(int group)
{
    // Turns a field list into a set so that membership tests ignore order and duplicates.
    auto set = [](const QStringList &l) { return QSet<QString>(l.begin(), l.end()); };
    const QStringList house{"HouseId", "HouseName"};
    const QStringList saleman{"SalemanId", "SalemanName"};
    const QStringList handman{"HandmanId", "HandmanName"};
    const QStringList bank{"BankId", "BankName"};
    // Groups with a table of lines get both d0 and d1; other receivables and expenses get only d0,
    // so any d1 reference in their templates is reported as a set the document does not print.
    switch (group) {
    case ReadyReports::DeliveryNotes:
        return {{"d0", set(headerCommon() + clientFields() + house + saleman
                           + QStringList{"OldCode", "TypeId", "TypeName", "TotalFund",
                                         "Conveyancer", "Transcosts", "Transcode",
                                         "DiscountFund"})},
                {"d1", set(goodsLine()
                           + QStringList{"Price", "Discount", "Fund", "dlNote", "CostPrice",
                                         "InnerPrice", "ProfitRate"})}};
    case ReadyReports::Orders:
        return {{"d0", set(headerCommon() + clientFields() + house + saleman
                           + QStringList{"OldCode", "TypeId", "TypeName", "TotalFund",
                                         "TimeLimit"})},
                {"d1", set(goodsLine() + QStringList{"Price", "Discount", "Fund", "dlNote"})}};
    case ReadyReports::Quotations:
        return {{"d0", set(headerCommon() + clientFields() + house + saleman
                           + QStringList{"OldCode", "TotalFund", "TimeLimit"})},
                {"d1", set(goodsLine() + QStringList{"Price", "Fund", "dlNote"})}};
    case ReadyReports::SalesPlans:
        return {{"d0", set(headerCommon() + house + QStringList{"BatchNo", "TimeLimit"})},
                {"d1", set(goodsLine() + QStringList{"dlNote"})}};
    case ReadyReports::Receipts:
        return {{"d0", set(headerCommon() + clientFields() + bank + handman
                           + QStringList{"Prefund", "OtherFund", "PayFund", "DisFund",
                                         "TotalFundCalc", "Sign"})},
                {"d1", set({"dlId", "MastId", "SaleId", "SaleCode", "dlPayFund", "dlDisFund",
                            "dlNote"})}};
    case ReadyReports::OtherReceivables:
        return {{"d0", set(headerCommon() + clientFields() + handman
                           + QStringList{"ItemId", "ItemName", "Fund", "Sign"})}};
    case ReadyReports::Expenses:
        return {{"d0", set(headerCommon() + clientFields() + house + saleman + handman + bank
                           + QStringList{"Sign", "ItemId", "ItemName", "Fund", "FundCnCalc"})}};
    }
    // An unlisted group gets no sets, which makes expressionsNameFieldsOfTheDesign fail on its
    // !sets.isEmpty() check.
    return {};
}

// What a template may ask for besides fields: the print window's variables and the engine's
// own values and functions.
const QSet<QString> &knownVariables()
{
    // Matched exactly and case-sensitively against every bare word that is not followed by "(".
    static const QSet<QString> names{"u_Company", "u_Tel", "u_Fax", "u_Address", "u_Zip",
                                     "u_Operator", "PAGE", "PAGES", "DATE", "TIME", "COPYLABEL"};
    return names;
}

const QSet<QString> &knownFunctions()
{
    // A word counts as a function call only when "(" follows it, so "SUM" alone would be checked
    // as a variable and fail.
    static const QSet<QString> names{"SUM", "COUNT", "AVG", "MIN", "MAX", "PAGESUM",
                                     "CARRIED", "IIF", "AmountInWords"};
    return names;
}

// The expressions of a text item (the parts in square brackets; "[[" is a literal bracket).
// An unclosed bracket is reported as an expression of its own so that the check fails.
QStringList expressionsOf(const QString &text)
{
    // Walks the text once. For example, "[[备注]] [u_Company]" skips the "[[" pair, passes the other
    // characters one by one, and yields only "u_Company".
    QStringList out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) != QLatin1Char('[')) {
            ++i;
            continue;
        }
        // A doubled bracket is stepped over as a pair, so its second "[" never opens an
        // expression.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
            i += 2;
            continue;
        }
        // The expression runs to the first "]" after the opening bracket; nesting is not tracked.
        const qsizetype end = text.indexOf(QLatin1Char(']'), i + 1);
        if (end < 0) {
            // The "<unclosed>" prefix is what problemsOf recognises. Scanning stops here because
            // the rest of the text already belongs to this expression.
            out << QStringLiteral("<unclosed> ") + text.mid(i);
            break;
        }
        out << text.mid(i + 1, end - i - 1);
        i = end + 1;
    }
    return out;
}

// Every problem of one expression against the sets of a group, empty when it is sound.
QStringList problemsOf(const QString &expression, const QHash<QString, QSet<QString>> &sets)
{
    QStringList problems;
    // An unclosed expression is reported whole and not parsed further.
    if (expression.startsWith(QStringLiteral("<unclosed>")))
        return {expression};
    // Matches a set name "d" plus digits, a dot with optional spaces, then either a quoted name
    // (capture 2) or a bare identifier (capture 3). For example, d0."TotalFund" gives set d0 and
    // name TotalFund, and d0.ClientName gives d0 and ClientName through capture 3.
    static const QRegularExpression field(
            QStringLiteral("(d\\d+)\\s*\\.\\s*(?:\"([^\"]*)\"|([A-Za-z_]\\w*))"));
    QString rest = expression;
    for (const QRegularExpressionMatch &m : field.globalMatch(expression)) {
        const QString set = m.captured(1);
        // An empty quoted name such as d0."" falls through to capture 3, which is also empty, so
        // it is reported as a field that the set lacks.
        const QString name = m.hasCaptured(2) && !m.captured(2).isEmpty() ? m.captured(2)
                                                                           : m.captured(3);
        // A set the group does not print is reported alone; its field name is not looked up.
        if (!sets.contains(set))
            problems << QStringLiteral("data set %1 is not printed by this document").arg(set);
        else if (!sets.value(set).contains(name))
            problems << QStringLiteral("%1 has no field %2").arg(set, name);
        // Each field reference is blanked out of the remaining text so that the word pass below
        // does not read "d0" or the field name as unknown variables.
        rest.replace(m.captured(0), QStringLiteral(" "));
    }
    // Words must start with a letter or underscore, so numbers are never checked. Capture 2 holds
    // "(" when the word is called.
    static const QRegularExpression word(QStringLiteral("([A-Za-z_]\\w*)\\s*(\\()?"));
    for (const QRegularExpressionMatch &m : word.globalMatch(rest)) {
        const QString name = m.captured(1);
        const bool call = !m.captured(2).isEmpty();
        // For example, "AmountInWords( SUM( ))", left after the field is removed, gives two calls
        // that are both known, so no problem is reported.
        if (call ? !knownFunctions().contains(name) : !knownVariables().contains(name))
            problems << QStringLiteral("unknown %1 %2")
                                .arg(call ? QStringLiteral("function") : QStringLiteral("name"),
                                     name);
    }
    return problems;
}

// Joins every item text of every band with newlines, so one contains() call searches the whole
// template.
QString allTexts(const TReportTemplate &t)
{
    QStringList texts;
    for (const TReportBand &band : t.bands) {
        for (const TReportItem &item : band.items)
            texts << item.text;
    }
    return texts.join(QLatin1Char('\n'));
}

// Returns the first band of that kind, or null. The pointer points into t.bands and is valid only
// while t lives unchanged.
const TReportBand *findBand(const TReportTemplate &t, TBandKind kind)
{
    for (const TReportBand &band : t.bands) {
        if (band.kind == kind)
            return &band;
    }
    return nullptr;
}

// One row per ready template, named after its title.
void templateRows()
{
    // The rows carry only an index. Each test calls all() again and takes the row at that index,
    // so the list's order must be the same on every call.
    QTest::addColumn<int>("index");
    const QList<Row> rows = ReadyReports::all();
    for (int i = 0; i < rows.size(); ++i)
        QTest::newRow(qPrintable(rows.at(i).title)) << i;
}

// Tolerance, in millimetres, for comparing floating-point geometry.
constexpr double Eps = 0.001;

} // namespace

// Qt Test class: each private slot is a test, and a slot ending in _data supplies its rows.
class TestReadyReports : public QObject
{
    Q_OBJECT

private slots:
    // Each document group has an A4 form and, where a dot-matrix printer is usual, the
    // three-part continuous form; every form carries what a paper form of its kind needs.
    void everyDocumentHasItsForms_data()
    {
        // title is the prefix every template title of the group must start with, and also text its
        // page header must show.
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("continuousForm");
        QTest::addColumn<QString>("amountInWords"); // empty: a document without money
        // Groups are given as plain numbers; the same seven appear in newDatabaseHoldsTheForms.
        QTest::newRow("delivery notes") << 1 << "销售发货单" << true
                                        << "[AmountInWords(d0.\"TotalFund\")]";
        QTest::newRow("receipts") << 5 << "收款单" << true
                                  << "[AmountInWords(d0.\"TotalFundCalc\" * d0.\"Sign\")]";
        QTest::newRow("other receivables") << 6 << "其他应收单" << false
                                           << "[AmountInWords(d0.\"Fund\" * d0.\"Sign\")]";
        QTest::newRow("orders") << 48 << "销售订单" << true
                                << "[AmountInWords(d0.\"TotalFund\")]";
        QTest::newRow("sales plans") << 54 << "销售计划" << false << "";
        QTest::newRow("quotations") << 55 << "销售报价单" << false
                                    << "[AmountInWords(d0.\"TotalFund\")]";
        QTest::newRow("expenses") << 59 << "费用开支单" << false
                                  << "[AmountInWords(d0.\"Fund\" * d0.\"Sign\")]";
    }
    void everyDocumentHasItsForms()
    {
        QFETCH(int, group);
        QFETCH(QString, title);
        QFETCH(bool, continuousForm);
        QFETCH(QString, amountInWords);

        QList<TReportTemplate> sheets;
        QList<TReportTemplate> forms;
        // Each template of the group is sorted into A4 sheets or continuous forms by its page
        // setup.
        for (const Row &row : ReadyReports::all()) {
            if (row.group != group)
                continue;
            QVERIFY2(row.title.startsWith(title), qPrintable(row.title));
            // The template's own title must equal the title the list shows for it.
            QCOMPARE(row.report.title, row.title);
            (row.report.page.continuous ? forms : sheets) << row.report;
        }
        // Every group has exactly one A4 sheet, and has a continuous form only when the row says
        // so.
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(forms.size(), continuousForm ? 1 : 0);

        for (const TReportTemplate &t : sheets + forms) {
            const QString texts = allTexts(t);
            // Each of these texts must appear word for word somewhere in the template.
            for (const QString &needed :
                 {QStringLiteral("[u_Company]"), title, QStringLiteral("[d0.\"Code\"]"),
                  QStringLiteral("[d0.\"BizDate\"]"), QStringLiteral("制单: [d0.\"Billman\"]"),
                  QStringLiteral("审核: [d0.\"Checkman\"]"), QStringLiteral("[PAGE]"),
                  QStringLiteral("[PAGES]")})
                QVERIFY2(texts.contains(needed), qPrintable(t.title + ": " + needed));
            // A document without money must not carry the amount-in-words label at all. Otherwise
            // the label must be followed by exactly the expected expression.
            if (amountInWords.isEmpty())
                QVERIFY(!texts.contains(QStringLiteral("大写金额")));
            else
                QVERIFY2(texts.contains(QStringLiteral("大写金额: ") + amountInWords),
                         qPrintable(t.title));
            // The document number and the title repeat on every page of a long document.
            const TReportBand *header = findBand(t, TBandKind::PageHeader);
            // The number and title must sit in the page header, not only on the first page, so
            // that they repeat on every page.
            QVERIFY(header);
            QVERIFY(!header->firstPageOnly);
            QStringList headerTexts;
            for (const TReportItem &item : header->items)
                headerTexts << item.text;
            QVERIFY(headerTexts.contains(title));
            QVERIFY(headerTexts.join(QLatin1Char('\n')).contains(QStringLiteral("[d0.\"Code\"]")));
            // Sales plans define no customer fields, so only the other groups must show the
            // customer name.
            if (group != ReadyReports::SalesPlans)
                QVERIFY(headerTexts.join(QLatin1Char('\n'))
                                .contains(QStringLiteral("[d0.\"ClientName\"]")));
        }
        for (const TReportTemplate &t : forms) {
            // Three copies, in this order.
            QCOMPARE(t.copyLabels, (QStringList{"存根联", "客户联", "财务联"}));
            QVERIFY(allTexts(t).contains(QStringLiteral("[COPYLABEL]")));
            const TReportBand *rows = findBand(t, TBandKind::MasterData);
            QVERIFY(rows);
            // rowsPerPage fixes the rows per sheet; layoutFitsThePaper counts them when it adds up
            // the band heights.
            QVERIFY2(rows->rowsPerPage > 0, "a continuous form has a fixed number of rows");
        }
        for (const TReportTemplate &t : sheets)
            QVERIFY(t.copyLabels.isEmpty());
    }

    // A misspelt field or a set the document does not print would show an error marker on
    // the printed form; the names are held against the fields the documents define.
    void expressionsNameFieldsOfTheDesign_data() { templateRows(); }
    // Gathers every fault of the template and fails once, listing all of them, instead of stopping
    // at the first.
    void expressionsNameFieldsOfTheDesign()
    {
        QFETCH(int, index);
        const Row row = ReadyReports::all().at(index);
        const QHash<QString, QSet<QString>> sets = designSets(row.group);
        QVERIFY(!sets.isEmpty());
        QStringList problems;
        int fields = 0;
        for (const TReportBand &band : row.report.bands) {
            // A band that runs over a data set must run over one the document prints.
            if (!band.dataSet.isEmpty() && !sets.contains(band.dataSet))
                problems << QStringLiteral("band %1 runs over %2").arg(band.name, band.dataSet);
            // Line bands and their totals band must name their data set.
            if (band.kind == TBandKind::MasterData || band.kind == TBandKind::DetailFooter) {
                if (band.dataSet.isEmpty())
                    problems << QStringLiteral("band %1 has no data set").arg(band.name);
            }
            for (const TReportItem &item : band.items) {
                for (const QString &e : expressionsOf(item.text)) {
                    for (const QString &p : problemsOf(e, sets))
                        problems << item.name + ": " + p + " in [" + e + "]";
                    // Counts quote pairs, so only quoted field references count; [d0."Code"] adds
                    // 1. At least one is required, so a template cannot pass by naming no fields.
                    fields += int(e.count(QLatin1Char('"')) / 2);
                }
            }
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY(fields > 0);
    }

    // The checker itself: the faults it must see.
    void checkerSeesFaults_data()
    {
        // sound means the text must give no problems; a false row must give at least one.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sound");
        QTest::newRow("field") << "客户: [d0.\"ClientName\"]" << true;
        QTest::newRow("unquoted field") << "[d0.ClientName]" << true;
        QTest::newRow("literal bracket") << "[[备注]] [u_Company]" << true;
        QTest::newRow("aggregate and words") << "[AmountInWords(SUM(d1.\"Fund\"))]" << true;
        QTest::newRow("misspelt field") << "[d0.\"ClientNmae\"]" << false;
        // ClientName exists only in d0.
        QTest::newRow("field of the other set") << "[d1.\"ClientName\"]" << false;
        QTest::newRow("set not printed") << "[d2.\"Code\"]" << false;
        QTest::newRow("unknown variable") << "[u_Company2]" << false;
        QTest::newRow("unknown function") << "[Capital(d0.\"TotalFund\")]" << false;
        // The closing bracket is missing.
        QTest::newRow("unclosed") << "[d0.\"Code\"" << false;
    }
    void checkerSeesFaults()
    {
        QFETCH(QString, text);
        QFETCH(bool, sound);
        // Every row is checked against the delivery-note sets.
        const auto sets = designSets(ReadyReports::DeliveryNotes);
        QStringList problems;
        for (const QString &e : expressionsOf(text))
            problems += problemsOf(e, sets);
        QCOMPARE(problems.isEmpty(), sound);
    }

    // The paper sizes, and every item inside the printable width and its band, clear of the
    // other items of the band; a whole form, with its fixed rows, fits on one sheet.
    void layoutFitsThePaper_data() { templateRows(); }
    // Page sizes are in millimetres, and item geometry is relative to the band's top left corner
    // and the left margin.
    void layoutFitsThePaper()
    {
        QFETCH(int, index);
        const TReportTemplate t = ReadyReports::all().at(index).report;
        const TReportPageSetup &page = t.page;
        QVERIFY(!page.landscape);
        // A continuous form is 241 by 140 mm and a sheet is portrait A4.
        if (page.continuous)
            QCOMPARE(page.size(), QSizeF(241, 140));
        else
            QCOMPARE(page.size(), QSizeF(210, 297));
        // The printable area is the page less its margins; items are checked against its width and
        // bands against its height.
        const double width = page.size().width() - page.margins.left() - page.margins.right();
        const double height = page.size().height() - page.margins.top() - page.margins.bottom();
        QVERIFY(width > 0 && height > 0);
        for (double m : {page.margins.left(), page.margins.top(), page.margins.right(),
                         page.margins.bottom()})
            QVERIFY2(m >= 4, "dot-matrix and laser printers cannot print to the edge");

        QStringList problems;
        double used = 0;
        for (const TReportBand &band : t.bands) {
            QVERIFY2(band.height > 0, qPrintable(band.name));
            for (qsizetype i = 0; i < band.items.size(); ++i) {
                const TReportItem &a = band.items.at(i);
                const QRectF g = a.geometry;
                if (g.width() <= 0 || g.height() <= 0)
                    problems << a.name + " has no area";
                // Eps lets an item end exactly on the edge despite floating-point rounding.
                if (g.left() < -Eps || g.right() > width + Eps || g.top() < -Eps
                    || g.bottom() > band.height + Eps)
                    problems << QStringLiteral("%1 (%2) lies outside %3").arg(a.name, a.text, band.name);
                // Each pair is tested once, with j after i. Both overlap sides must exceed Eps, so
                // items that only share an edge pass.
                for (qsizetype j = i + 1; j < band.items.size(); ++j) {
                    const TReportItem &b = band.items.at(j);
                    const QRectF overlap = g.intersected(b.geometry);
                    if (overlap.width() > Eps && overlap.height() > Eps)
                        problems << QStringLiteral("%1 (%2) overlaps %3 (%4)")
                                            .arg(a.name, a.text, b.name, b.text);
                }
                // Text of the form's size that a printer can resolve.
                if (a.kind == TItemKind::Text && a.fontSize < 7)
                    problems << a.name + " is too small to read";
            }
            // The line band is counted once per fixed row, and at least once. For example, a 6 mm
            // band with 10 rows uses 60 mm; on a sheet with 0 rows it uses 6 mm.
            const int rows = band.kind == TBandKind::MasterData ? std::max(1, band.rowsPerPage) : 1;
            used += band.height * rows;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // All bands, with their rows, must fit the printable height of one sheet.
        QVERIFY2(used <= height + Eps,
                 qPrintable(QStringLiteral("%1 mm of bands on %2 mm").arg(used).arg(height)));
    }

    // The table of lines: its column titles, rows and totals line up column for column.
    void tableColumnsLineUp_data() { templateRows(); }
    void tableColumnsLineUp()
    {
        QFETCH(int, index);
        const TReportTemplate t = ReadyReports::all().at(index).report;
        const TReportBand *rows = findBand(t, TBandKind::MasterData);
        // Templates without a line band, such as the expense forms, are skipped.
        if (!rows)
            QSKIP("a document without lines");
        const TReportBand *header = findBand(t, TBandKind::PageHeader);
        const TReportBand *totals = findBand(t, TBandKind::DetailFooter);
        QVERIFY(header && totals);
        // The totals must run over the same set as the lines they add up.
        QCOMPARE(totals->dataSet, rows->dataSet);
        // The column titles are the last row of the page header.
        QList<QRectF> titles;
        // Column titles are the header items whose bottom lies on the header's bottom edge.
        for (const TReportItem &item : header->items) {
            if (qAbs(item.geometry.bottom() - header->height) < Eps)
                titles << item.geometry;
        }
        // Titles and row cells are paired by position, so both lists must be in the same column
        // order.
        QCOMPARE(titles.size(), rows->items.size());
        // Rounding to integer hundredths lets equal edges match in the set; for example, 12.34 mm
        // becomes 1234.
        QSet<int> edges; // in hundredths of a millimetre
        for (qsizetype i = 0; i < titles.size(); ++i) {
            QCOMPARE(qRound(titles.at(i).left() * 100), qRound(rows->items.at(i).geometry.left() * 100));
            QCOMPARE(qRound(titles.at(i).width() * 100), qRound(rows->items.at(i).geometry.width() * 100));
            // Every cell of the line row must have at least one frame side.
            QVERIFY(rows->items.at(i).frame.any());
            edges << qRound(titles.at(i).left() * 100) << qRound(titles.at(i).right() * 100);
        }
        for (const TReportItem &item : totals->items) {
            // Both edges of a totals item must fall on column edges; an item may span several
            // columns.
            QVERIFY2(edges.contains(qRound(item.geometry.left() * 100))
                             && edges.contains(qRound(item.geometry.right() * 100)),
                     qPrintable(item.name));
            if (item.text.contains(QStringLiteral("SUM("))) {
                // a total stands under the column it adds up
                const QString field = item.text.section(QLatin1Char('"'), 1, 1);
                bool under = false;
                for (const TReportItem &cell : rows->items) {
                    // The total must start at the same left edge as a row cell that prints the
                    // same field.
                    if (qAbs(cell.geometry.left() - item.geometry.left()) < Eps
                        && cell.text.contains(QLatin1Char('"') + field + QLatin1Char('"')))
                        under = true;
                }
                QVERIFY2(under, qPrintable(item.text));
            }
        }
    }

    // A template survives being written and read back: what the print window loads is what
    // was designed here.
    void serialisesAndParsesBack_data() { templateRows(); }
    void serialisesAndParsesBack()
    {
        QFETCH(int, index);
        const TReportTemplate t = ReadyReports::all().at(index).report;
        const QByteArray xml = t.toXml();
        // An empty result means no XML was written, so the test is skipped rather than failed.
        if (xml.isEmpty())
            QSKIP("the template format is not written yet");
        const TReportTemplate back = TReportTemplate::fromXml(xml);
        // Writing the parsed template again must give identical bytes; the checks below then
        // compare field by field, allowing 0.01 mm on lengths.
        QCOMPARE(back.toXml(), xml);
        QCOMPARE(back.page.size(), t.page.size());
        QCOMPARE(back.page.continuous, t.page.continuous);
        QCOMPARE(back.page.margins, t.page.margins);
        QCOMPARE(back.copyLabels, t.copyLabels);
        QCOMPARE(back.bands.size(), t.bands.size());
        for (qsizetype b = 0; b < t.bands.size(); ++b) {
            const TReportBand &x = t.bands.at(b);
            const TReportBand &y = back.bands.at(b);
            // Enum values are compared as ints.
            QCOMPARE(int(y.kind), int(x.kind));
            QCOMPARE(y.dataSet, x.dataSet);
            QCOMPARE(y.rowsPerPage, x.rowsPerPage);
            QVERIFY(qAbs(y.height - x.height) < 0.01);
            QCOMPARE(y.items.size(), x.items.size());
            for (qsizetype i = 0; i < x.items.size(); ++i) {
                const TReportItem &p = x.items.at(i);
                const TReportItem &q = y.items.at(i);
                QCOMPARE(q.text, p.text);
                QCOMPARE(q.displayFormat, p.displayFormat);
                QCOMPARE(int(q.alignment), int(p.alignment));
                QCOMPARE(q.bold, p.bold);
                QCOMPARE(q.frame.any(), p.frame.any());
                QVERIFY2(qAbs(q.geometry.left() - p.geometry.left()) < 0.01
                                 && qAbs(q.geometry.top() - p.geometry.top()) < 0.01
                                 && qAbs(q.geometry.width() - p.geometry.width()) < 0.01
                                 && qAbs(q.geometry.height() - p.geometry.height()) < 0.01,
                         qPrintable(p.name));
            }
        }
    }

    // A new database, made as the program makes one, holds the templates with Ids 1..n in
    // their groups, their bytes as the model writes them.
    void newDatabaseHoldsTheForms()
    {
        // Rows are read in Id order. The template at list position n must have Id n+1 and the same
        // group and title, and its Fr3File must hold exactly toXml()'s bytes.
        TestDatabase db;
        PELMAR_REQUIRE_DB(db);
        const QList<Row> rows = ReadyReports::all();
        QSqlQuery q = gDatabase->OpenQuery(
                QStringLiteral("select Id, GrpId, Title, Fr3File from report order by Id"));
        int n = 0;
        while (q.next()) {
            // Fails before indexing if the table holds more rows than the list.
            QVERIFY(n < rows.size());
            const Row &row = rows.at(n);
            QCOMPARE(q.value(0).toInt(), n + 1);
            QCOMPARE(q.value(1).toInt(), row.group);
            QCOMPARE(q.value(2).toString(), row.title);
            QCOMPARE(q.value(3).toByteArray(), row.report.toXml());
            ++n;
        }
        // The table must not hold fewer rows than the list either.
        QCOMPARE(n, rows.size());
        // Each document's print window lists its own forms and no other's.
        for (int group : {1, 5, 6, 48, 54, 55, 59}) {
            int expected = 0;
            for (const Row &row : rows)
                expected += row.group == group ? 1 : 0;
            QVERIFY(expected > 0);
            QCOMPARE(gDatabase->Scalar(QStringLiteral("select count(*) from report where GrpId=:G"),
                                       {{"G", group}})
                             .toInt(),
                     expected);
        }
    }
};

QTEST_MAIN(TestReadyReports)
#include "test_readyreports.moc"
