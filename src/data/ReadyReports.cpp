/*
 * Builds the ready-made print templates for the sales documents and writes them into the report
 * table. Each document is described once as a Form: title, header lines of cells, table columns,
 * framed summary lines and signatures. A Form is paired with a Paper, either A4 or the 241×140 mm
 * three-part continuous form. build turns the pair into millimetre-measured bands: page header,
 * then lines and totals when there are columns, then summary and page footer. It numbers the items
 * Text1, Text2 and onward. all() lists the ten templates in a fixed order, insertInto stores them
 * with ids from 1, and outline draws any template as a character grid with a list of its items.
 * Field references are bracket expressions on data set d0 for header fields and d1 for the lines.
 */
#include "data/ReadyReports.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace ReadyReports {

namespace {

// Two decimals with thousands groups: 1234.5 shows as "1,234.50".
const QString MoneyFormat = QStringLiteral("#,##0.00");
// Unit prices show cents like every amount, and the finer digits of a price that has them.
const QString PriceFormat = QStringLiteral("#,##0.00##");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
constexpr Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment Center = Qt::AlignHCenter | Qt::AlignVCenter;

// head("Code") gives [d0."Code"]; line("Qty") below gives [d1."Qty"], the same form on the lines
// data set.
QString head(const char *field)
{
    return QStringLiteral("[d0.\"%1\"]").arg(QLatin1String(field));
}

QString line(const char *field)
{
    return QStringLiteral("[d1.\"%1\"]").arg(QLatin1String(field));
}

// One labelled value in a line of the form; share is its part of the line's width.
struct Cell
{
    QString text;
    // Shares are relative: addCells divides each by the sum of its line, so they need not add up
    // to 1.
    double share = 1;
    QString format;
    Qt::Alignment align = Left;
};

Cell cell(const QString &text, double share, const QString &format = QString(),
          Qt::Alignment align = Left)
{
    return Cell{text, share, format, align};
}

// A column of the lines table; weight is its part of the table's width.
struct Column
{
    QString caption;
    QString value;
    double weight = 1;
    Qt::Alignment align = Left;
    QString format;
    // When the total is set, detailFooter prints that expression under the column with the
    // column's format and alignment.
    QString total; // the detail footer's expression, empty: none
};

struct Form
{
    QString title;
    // Each inner list is one line of cells laid across the full width.
    QList<QList<Cell>> head; // under the title, every page
    QList<Column> columns; // the lines table (data set d1); empty: a document without lines
    QList<QList<Cell>> summary; // framed lines after the table
    QList<Cell> signatures; // the last line, not framed
};

// What differs between a sheet of A4 and the narrow continuous form of a dot-matrix printer.
struct Paper
{
    QSizeF size;
    QMarginsF margins;
    bool continuous = false;
    QStringList copyLabels;
    // 0 leaves the number of rows per page to the engine; outline prints the count only when it is
    // above 0.
    int rowsPerPage = 0;
    double companyFont, titleFont, bodyFont, tableFont, footFont;
    double companyHeight, addressHeight, titleHeight, fieldHeight, rowHeight, signHeight,
            footHeight;
    QColor headFill; // the column titles' background; dot-matrix printers only dither it
    // The printable width is 210 − 10 − 10 = 190 mm on A4, and 241 − 8 − 8 = 225 mm on the
    // continuous form.
    double width() const { return size.width() - margins.left() - margins.right(); }
};

Paper a4()
{
    Paper p;
    p.size = QSizeF(210, 297);
    p.margins = QMarginsF(10, 10, 10, 10);
    p.companyFont = 15;
    p.titleFont = 18;
    p.bodyFont = 10;
    p.tableFont = 9.5;
    p.footFont = 8;
    p.companyHeight = 8;
    p.addressHeight = 5.5;
    p.titleHeight = 11;
    p.fieldHeight = 6.5;
    p.rowHeight = 7;
    p.signHeight = 9;
    p.footHeight = 6;
    p.headFill = QColor(0xee, 0xee, 0xee);
    return p;
}

// 241 x 140 mm, three parts. The number of rows is fixed, so that every form of a pad looks
// the same and the signatures always fall on the same place of the paper.
Paper continuousForm()
{
    Paper p;
    p.size = QSizeF(241, 140);
    p.margins = QMarginsF(8, 5, 8, 5);
    p.continuous = true;
    p.copyLabels = QStringList{QStringLiteral("存根联"), QStringLiteral("客户联"),
                               QStringLiteral("财务联")};
    // The master band is given this count, so every continuous page carries exactly eight line
    // rows.
    p.rowsPerPage = 8;
    p.companyFont = 13;
    p.titleFont = 16;
    p.bodyFont = 9.5;
    p.tableFont = 9;
    p.footFont = 8;
    p.companyHeight = 7;
    p.addressHeight = 0; // no room: the company line alone
    p.titleHeight = 9;
    p.fieldHeight = 5.5;
    p.rowHeight = 6;
    p.signHeight = 7;
    p.footHeight = 5;
    return p;
}

TReportItem text(const QRectF &geometry, const QString &value, double fontSize,
                 Qt::Alignment align = Left)
{
    TReportItem item;
    item.kind = TItemKind::Text;
    item.geometry = geometry;
    item.text = value;
    item.fontSize = fontSize;
    item.alignment = align;
    return item;
}

// Lays cells side by side over the full width; the last one takes what rounding left over,
// so that the line ends exactly at the right margin.
void addCells(TReportBand &band, double y, double height, double width, const QList<Cell> &cells,
              double fontSize, bool framed)
{
    // Example: shares 0.26, 0.2 and 0.54 over 225 mm give 58.5 mm and 45 mm, and the last cell
    // takes 225 − 103.5 = 121.5 mm.
    double total = 0;
    for (const Cell &c : cells)
        total += c.share;
    double x = 0;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const Cell &c = cells.at(i);
        const double w = i == cells.size() - 1 ? width - x : width * c.share / total;
        TReportItem item = text(QRectF(x, y, w, height), c.text, fontSize, c.align);
        item.displayFormat = c.format;
        if (framed)
            item.frame = TFrame::all();
        band.items << item;
        x += w;
    }
}

// The left edges of the columns and the right edge of the last one.
QList<double> columnEdges(const QList<Column> &columns, double width)
{
    double total = 0;
    for (const Column &c : columns)
        total += c.weight;
    // The result has one edge more than there are columns; with no columns it is just {0}, so
    // callers use it only when columns exist.
    QList<double> edges{0};
    double sum = 0;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        sum += columns.at(i).weight;
        // Example: the delivery note's weights add up to 188, so on 190 mm the second edge is 190
        // × 22 / 188 ≈ 22.23. The last edge is set to the width itself rather than computed.
        edges << (i == columns.size() - 1 ? width : width * sum / total);
    }
    return edges;
}

// Lines are stacked from y = 0 and the band height is where the last one ends. The A4 delivery
// note gives 8 + 5.5 + 11 + 4 × 6.5 + 1.5 + 7 = 59 mm; the continuous one gives 7 + 9 + 2 × 5.5 +
// 1.5 + 6 = 34.5 mm.
TReportBand pageHeader(const Form &form, const Paper &paper)
{
    const double w = paper.width();
    TReportBand band;
    band.kind = TBandKind::PageHeader;
    band.name = QStringLiteral("PageHeader1");
    double y = 0;

    TReportItem company = text(QRectF(0, y, w, paper.companyHeight), QStringLiteral("[u_Company]"),
                               paper.companyFont, Center);
    company.bold = true;
    band.items << company;
    y += paper.companyHeight;
    if (paper.addressHeight > 0) {
        band.items << text(QRectF(0, y, w, paper.addressHeight),
                           QStringLiteral("地址: [u_Address]    电话: [u_Tel]    传真: [u_Fax]"),
                           paper.footFont + 1, Center);
        y += paper.addressHeight;
    }

    // The title takes the middle half of the width and leaves the right quarter free. On 225 mm
    // that quarter is 56.25 mm, so the 36 mm copy label beside it never overlaps the title.
    TReportItem title = text(QRectF(w / 4, y, w / 2, paper.titleHeight), form.title,
                             paper.titleFont, Center);
    title.bold = true;
    title.underline = true;
    band.items << title;
    if (!paper.copyLabels.isEmpty()) {
        const double labelWidth = 36;
        TReportItem label = text(QRectF(w - labelWidth, y, labelWidth, paper.titleHeight),
                                 QStringLiteral("[COPYLABEL]"), paper.bodyFont + 1, Right);
        label.bold = true;
        band.items << label;
    }
    y += paper.titleHeight;

    for (const QList<Cell> &cells : form.head) {
        addCells(band, y, paper.fieldHeight, w, cells, paper.bodyFont, false);
        y += paper.fieldHeight;
    }

    // The column titles belong to the page header, so they repeat at the top of every page, 1.5 mm
    // below the header lines.
    if (!form.columns.isEmpty()) {
        y += 1.5;
        const QList<double> edges = columnEdges(form.columns, w);
        for (qsizetype i = 0; i < form.columns.size(); ++i) {
            TReportItem item = text(QRectF(edges[i], y, edges[i + 1] - edges[i], paper.rowHeight),
                                    form.columns.at(i).caption, paper.tableFont, Center);
            item.bold = true;
            item.frame = TFrame::all();
            item.fill = paper.headFill;
            band.items << item;
        }
        y += paper.rowHeight;
    }
    band.height = y;
    return band;
}

// One band row per d1 record. Its items sit at y = 0 because the band is exactly one row high, and
// the column edges match the titles in the page header.
TReportBand masterData(const Form &form, const Paper &paper)
{
    TReportBand band;
    band.kind = TBandKind::MasterData;
    band.name = QStringLiteral("MasterData1");
    band.dataSet = QStringLiteral("d1");
    band.height = paper.rowHeight;
    band.rowsPerPage = paper.rowsPerPage;
    const QList<double> edges = columnEdges(form.columns, paper.width());
    for (qsizetype i = 0; i < form.columns.size(); ++i) {
        const Column &c = form.columns.at(i);
        TReportItem item = text(QRectF(edges[i], 0, edges[i + 1] - edges[i], paper.rowHeight),
                                c.value, paper.tableFont, c.align);
        item.displayFormat = c.format;
        item.frame = TFrame::all();
        band.items << item;
    }
    return band;
}

// The totals row: columns without a total run together into one cell, the first of them
// carrying the word.
TReportBand detailFooter(const Form &form, const Paper &paper)
{
    TReportBand band;
    band.kind = TBandKind::DetailFooter;
    band.name = QStringLiteral("DetailFooter1");
    band.dataSet = QStringLiteral("d1");
    band.height = paper.rowHeight;
    const QList<double> edges = columnEdges(form.columns, paper.width());
    bool worded = false;
    qsizetype i = 0;
    while (i < form.columns.size()) {
        const Column &c = form.columns.at(i);
        TReportItem item;
        if (c.total.isEmpty()) {
            // Example for the delivery note: code, name, spec and unit merge into one "合    计"
            // cell. Then come the quantity total, an empty cell merging price and discount, the
            // amount total and an empty note cell: five items in all.
            qsizetype end = i + 1;
            while (end < form.columns.size() && form.columns.at(end).total.isEmpty())
                ++end;
            item = text(QRectF(edges[i], 0, edges[end] - edges[i], paper.rowHeight),
                        worded ? QString() : QStringLiteral("合    计"), paper.tableFont, Center);
            worded = true;
            i = end;
        } else {
            item = text(QRectF(edges[i], 0, edges[i + 1] - edges[i], paper.rowHeight), c.total,
                        paper.tableFont, c.align);
            item.displayFormat = c.format;
            ++i;
        }
        item.bold = true;
        item.frame = TFrame::all();
        band.items << item;
    }
    return band;
}

// Summary lines use the table's row height. After them comes a 2 mm gap and then the signature
// line; on A4 the delivery note gives 3 × 7 + 2 + 9 = 32 mm.
TReportBand summary(const Form &form, const Paper &paper)
{
    const double w = paper.width();
    TReportBand band;
    band.kind = TBandKind::Summary;
    band.name = QStringLiteral("Summary1");
    // A document without lines: its amounts block stands a little apart from the header.
    double y = form.columns.isEmpty() ? 2 : 0;
    const double lineHeight = paper.rowHeight;
    for (const QList<Cell> &cells : form.summary) {
        addCells(band, y, lineHeight, w, cells, paper.bodyFont, true);
        y += lineHeight;
    }
    y += 2;
    addCells(band, y, paper.signHeight, w, form.signatures, paper.bodyFont, false);
    y += paper.signHeight;
    band.height = y;
    return band;
}

// The print time fills the left third and the page count the middle third; the right third stays
// empty.
TReportBand pageFooter(const Paper &paper)
{
    const double w = paper.width();
    TReportBand band;
    band.kind = TBandKind::PageFooter;
    band.name = QStringLiteral("PageFooter1");
    band.height = paper.footHeight;
    band.items << text(QRectF(0, 0, w / 3, paper.footHeight),
                       QStringLiteral("打印时间: [DATE] [TIME]"), paper.footFont, Left);
    band.items << text(QRectF(w / 3, 0, w / 3, paper.footHeight),
                       QStringLiteral("第 [PAGE] 页  共 [PAGES] 页"), paper.footFont, Center);
    return band;
}

TReportTemplate build(const Form &form, const Paper &paper, const QString &title)
{
    TReportTemplate t;
    t.title = title;
    t.page.paper = paper.size;
    t.page.margins = paper.margins;
    t.page.continuous = paper.continuous;
    t.copyLabels = paper.copyLabels;
    t.bands << pageHeader(form, paper);
    // Forms without columns, such as the other-receivable and expense slips, get only page header,
    // summary and page footer.
    if (!form.columns.isEmpty()) {
        t.bands << masterData(form, paper);
        t.bands << detailFooter(form, paper);
    }
    t.bands << summary(form, paper);
    t.bands << pageFooter(paper);
    // Names the designer shows and scripts refer to.
    int n = 0;
    for (TReportBand &band : t.bands) {
        for (TReportItem &item : band.items)
            item.name = QStringLiteral("Text%1").arg(++n);
    }
    return t;
}

// The lines of the goods documents. The unit is the line's packaging unit, which the
// quantity counts in.
Column goodsCode()
{
    // Column weights are parts of the table width: the delivery note's nine columns add up to 188
    // parts.
    return {QStringLiteral("货号"), line("WareCode"), 22};
}
Column goodsName(double weight)
{
    return {QStringLiteral("品名"), line("WareName"), weight};
}
Column goodsSpec()
{
    return {QStringLiteral("规格"), line("WarePartNo"), 32};
}
Column goodsUnit()
{
    return {QStringLiteral("单位"), line("UnitName"), 12, Center};
}
Column quantity()
{
    return {QStringLiteral("数量"), line("Qty"), 16, Right, QString(),
            QStringLiteral("[SUM(d1.\"Qty\")]")};
}
Column price()
{
    return {QStringLiteral("单价"), line("Price"), 18, Right, PriceFormat};
}
Column discount()
{
    return {QStringLiteral("折率"), line("Discount"), 12, Right};
}
Column amount()
{
    return {QStringLiteral("金额"), line("Fund"), 22, Right, MoneyFormat,
            QStringLiteral("[SUM(d1.\"Fund\")]")};
}
Column lineNote(double weight)
{
    return {QStringLiteral("备注"), line("dlNote"), weight};
}

// Four equal cells. The first writes out the same [d0."Billman"] expression that head("Billman")
// would give, and the caller chooses the caption of the last cell.
QList<Cell> signatures(const QString &last)
{
    return {cell(QStringLiteral("制单: [d0.\"Billman\"]"), 1),
            cell(QStringLiteral("审核: ") + head("Checkman"), 1),
            cell(QStringLiteral("经手人:"), 1), cell(last, 1)};
}

// The amount in capital money beside the same amount in figures.
QList<Cell> amountInWords(const QString &expression, const QString &caption)
{
    return {cell(QStringLiteral("大写金额: [AmountInWords(%1)]").arg(expression), 0.68),
            cell(caption + QStringLiteral(": ¥[%1]").arg(expression), 0.32, MoneyFormat)};
}

QList<Cell> noteLine()
{
    return {cell(QStringLiteral("备注: ") + head("Note"), 1)};
}

Form deliveryNote(bool narrow)
{
    Form f;
    f.title = QStringLiteral("销售发货单");
    const QString code = QStringLiteral("单号: ") + head("Code");
    const QString date = QStringLiteral("日期: ") + head("BizDate");
    const QString client = QStringLiteral("客户: ") + head("ClientName");
    const QString linkman = QStringLiteral("联系人: ") + head("ClientLinkman");
    const QString tel = QStringLiteral("电话: ") + head("ClientTel");
    const QString address = QStringLiteral("地址: ") + head("ClientAddress");
    // The continuous form keeps two header lines and drops the original number, type, salesman and
    // department to fit the 140 mm page.
    if (narrow) {
        f.head = {{cell(code, 0.26), cell(date, 0.2, DateFormat), cell(client, 0.54)},
                  {cell(linkman, 0.26), cell(tel, 0.2), cell(address, 0.54)}};
    } else {
        f.head = {{cell(code, 0.34), cell(date, 0.33, DateFormat),
                   cell(QStringLiteral("原单号: ") + head("OldCode"), 0.33)},
                  {cell(client, 0.67), cell(QStringLiteral("类别: ") + head("TypeName"), 0.33)},
                  {cell(linkman, 0.34), cell(tel, 0.33),
                   cell(QStringLiteral("业务员: ") + head("SalemanName"), 0.33)},
                  {cell(address, 0.67), cell(QStringLiteral("部门: ") + head("HouseName"), 0.33)}};
    }
    f.columns = {goodsCode(), goodsName(38), goodsSpec(), goodsUnit(), quantity(), price(),
                 discount(), amount(), lineNote(16)};
    // The header's total is what the customer owes: the lines, the freight charged and the
    // allowance taken off.
    f.summary = {{cell(QStringLiteral("运输商: ") + head("Conveyancer"), 0.3),
                  cell(QStringLiteral("运单号: ") + head("Transcode"), 0.3),
                  cell(QStringLiteral("运费: ") + head("Transcosts"), 0.2, MoneyFormat),
                  cell(QStringLiteral("折让: ") + head("DiscountFund"), 0.2, MoneyFormat)},
                 amountInWords(QStringLiteral("d0.\"TotalFund\""), QStringLiteral("合计金额")),
                 noteLine()};
    f.signatures = signatures(QStringLiteral("客户签收:"));
    return f;
}

Form order(bool narrow)
{
    Form f;
    f.title = QStringLiteral("销售订单");
    const QString code = QStringLiteral("单号: ") + head("Code");
    const QString date = QStringLiteral("日期: ") + head("BizDate");
    const QString limit = QStringLiteral("交货期限: ") + head("TimeLimit");
    const QString client = QStringLiteral("客户: ") + head("ClientName");
    const QString linkman = QStringLiteral("联系人: ") + head("ClientLinkman");
    const QString tel = QStringLiteral("电话: ") + head("ClientTel");
    // On the narrow form the delivery deadline takes the place the delivery note gives to the
    // address.
    if (narrow) {
        f.head = {{cell(code, 0.26), cell(date, 0.2, DateFormat), cell(client, 0.54)},
                  {cell(linkman, 0.26), cell(tel, 0.2), cell(limit, 0.54, DateFormat)}};
    } else {
        f.head = {{cell(code, 0.34), cell(date, 0.33, DateFormat), cell(limit, 0.33, DateFormat)},
                  {cell(client, 0.67), cell(QStringLiteral("类别: ") + head("TypeName"), 0.33)},
                  {cell(linkman, 0.34), cell(tel, 0.33),
                   cell(QStringLiteral("业务员: ") + head("SalemanName"), 0.33)},
                  {cell(QStringLiteral("地址: ") + head("ClientAddress"), 0.67),
                   cell(QStringLiteral("部门: ") + head("HouseName"), 0.33)}};
    }
    f.columns = {goodsCode(), goodsName(38), goodsSpec(), goodsUnit(), quantity(), price(),
                 discount(), amount(), lineNote(16)};
    f.summary = {amountInWords(QStringLiteral("d0.\"TotalFund\""), QStringLiteral("合计")),
                 noteLine()};
    f.signatures = signatures(QStringLiteral("客户确认:"));
    return f;
}

Form quotation()
{
    Form f;
    f.title = QStringLiteral("销售报价单");
    f.head = {{cell(QStringLiteral("单号: ") + head("Code"), 0.34),
               cell(QStringLiteral("日期: ") + head("BizDate"), 0.33, DateFormat),
               cell(QStringLiteral("有效期限: ") + head("TimeLimit"), 0.33, DateFormat)},
              {cell(QStringLiteral("客户: ") + head("ClientName"), 0.67),
               cell(QStringLiteral("报价人: ") + head("SalemanName"), 0.33)},
              {cell(QStringLiteral("联系人: ") + head("ClientLinkman"), 0.34),
               cell(QStringLiteral("电话: ") + head("ClientTel"), 0.33),
               cell(QStringLiteral("传真: ") + head("ClientFax"), 0.33)},
              {cell(QStringLiteral("地址: ") + head("ClientAddress"), 0.67),
               cell(QStringLiteral("部门: ") + head("HouseName"), 0.33)}};
    // Quotation lines have no discount.
    f.columns = {goodsCode(), goodsName(44), goodsSpec(), goodsUnit(), quantity(), price(),
                 amount(), lineNote(22)};
    f.summary = {amountInWords(QStringLiteral("d0.\"TotalFund\""), QStringLiteral("合计")),
                 noteLine()};
    f.signatures = signatures(QStringLiteral("客户确认:"));
    return f;
}

// Plans have neither customer nor prices, and their lines keep no unit.
Form salesPlan()
{
    Form f;
    f.title = QStringLiteral("销售计划");
    f.head = {{cell(QStringLiteral("编号: ") + head("Code"), 0.34),
               cell(QStringLiteral("日期: ") + head("BizDate"), 0.33, DateFormat),
               cell(QStringLiteral("批号: ") + head("BatchNo"), 0.33)},
              {cell(QStringLiteral("部门: ") + head("HouseName"), 0.67),
               cell(QStringLiteral("销售期限: ") + head("TimeLimit"), 0.33, DateFormat)}};
    f.columns = {goodsCode(), goodsName(50), goodsSpec(),
                 {QStringLiteral("品牌"), line("WareBrand"), 22}, quantity(), lineNote(34)};
    f.summary = {noteLine()};
    f.signatures = signatures(QStringLiteral("部门负责人:"));
    return f;
}

// A receipt with the sign -1 is money paid back: its total prints negative, in figures and
// in words, so that the slip cannot be taken for a payment received.
Form receipt(bool narrow)
{
    Form f;
    f.title = QStringLiteral("收款单");
    const QString code = QStringLiteral("单号: ") + head("Code");
    const QString date = QStringLiteral("日期: ") + head("BizDate");
    const QString client = QStringLiteral("客户: ") + head("ClientName");
    const QString bank = QStringLiteral("账户: ") + head("BankName");
    const QString handman = QStringLiteral("经手人: ") + head("HandmanName");
    if (narrow) {
        f.head = {{cell(code, 0.26), cell(date, 0.2, DateFormat), cell(client, 0.54)},
                  {cell(bank, 0.46), cell(handman, 0.54)}};
    } else {
        f.head = {{cell(code, 0.34), cell(date, 0.33, DateFormat), cell(bank, 0.33)},
                  {cell(client, 0.67), cell(handman, 0.33)},
                  {cell(QStringLiteral("联系人: ") + head("ClientLinkman"), 0.34),
                   cell(QStringLiteral("电话: ") + head("ClientTel"), 0.33),
                   cell(QStringLiteral("传真: ") + head("ClientFax"), 0.33)}};
    }
    // Only the two money columns have totals, so in the footer the order-number cell carries the
    // word and the note cell stays empty.
    f.columns = {{QStringLiteral("销售单号"), line("SaleCode"), 30},
                 {QStringLiteral("本次结算"), line("dlPayFund"), 25, Right, MoneyFormat,
                  QStringLiteral("[SUM(d1.\"dlPayFund\")]")},
                 {QStringLiteral("本次折扣"), line("dlDisFund"), 25, Right, MoneyFormat,
                  QStringLiteral("[SUM(d1.\"dlDisFund\")]")},
                 lineNote(60)};
    f.summary = {{cell(QStringLiteral("预收: ") + head("Prefund"), 0.25, MoneyFormat),
                  cell(QStringLiteral("其他款: ") + head("OtherFund"), 0.25, MoneyFormat),
                  cell(QStringLiteral("收款合计: ") + head("PayFund"), 0.25, MoneyFormat),
                  cell(QStringLiteral("折扣合计: ") + head("DisFund"), 0.25, MoneyFormat)},
                 amountInWords(QStringLiteral("d0.\"TotalFundCalc\" * d0.\"Sign\""),
                               QStringLiteral("合计")),
                 noteLine()};
    f.signatures = signatures(QStringLiteral("交款人:"));
    return f;
}

// One amount under one item; with the sign -1 it prints negative (a reversal).
Form otherReceivable()
{
    // No columns: the slip has no table, and its summary block starts 2 mm below the header.
    Form f;
    f.title = QStringLiteral("其他应收单");
    f.head = {{cell(QStringLiteral("单号: ") + head("Code"), 0.5),
               cell(QStringLiteral("日期: ") + head("BizDate"), 0.5, DateFormat)},
              {cell(QStringLiteral("客户: ") + head("ClientName"), 0.5),
               cell(QStringLiteral("联系人: ") + head("ClientLinkman"), 0.25),
               cell(QStringLiteral("电话: ") + head("ClientTel"), 0.25)},
              {cell(QStringLiteral("地址: ") + head("ClientAddress"), 1)}};
    f.summary = {{cell(QStringLiteral("应收项目: ") + head("ItemName"), 0.68),
                  cell(QStringLiteral("经手人: ") + head("HandmanName"), 0.32)},
                 amountInWords(QStringLiteral("d0.\"Fund\" * d0.\"Sign\""), QStringLiteral("金额")),
                 noteLine()};
    f.signatures = signatures(QStringLiteral("客户签收:"));
    return f;
}

Form expense()
{
    Form f;
    f.title = QStringLiteral("费用开支单");
    f.head = {{cell(QStringLiteral("单号: ") + head("Code"), 0.5),
               cell(QStringLiteral("日期: ") + head("BizDate"), 0.5, DateFormat)},
              {cell(QStringLiteral("部门: ") + head("HouseName"), 0.5),
               cell(QStringLiteral("业务员: ") + head("SalemanName"), 0.5)},
              {cell(QStringLiteral("客户: ") + head("ClientName"), 1)}};
    f.summary = {{cell(QStringLiteral("费用名称: ") + head("ItemName"), 0.68),
                  cell(QStringLiteral("账户: ") + head("BankName"), 0.32)},
                 amountInWords(QStringLiteral("d0.\"Fund\" * d0.\"Sign\""), QStringLiteral("金额")),
                 noteLine()};
    // Unlike the shared signatures(), the third cell prints the handler's name from the header
    // instead of leaving the caption blank.
    f.signatures = {cell(QStringLiteral("制单: [d0.\"Billman\"]"), 1),
                    cell(QStringLiteral("审核: ") + head("Checkman"), 1),
                    cell(QStringLiteral("经手人: ") + head("HandmanName"), 1),
                    cell(QStringLiteral("领款人:"), 1)};
    return f;
}

QString a4Title(const Form &form)
{
    // For example, "销售发货单(A4)"; continuousTitle gives "销售发货单(241×140 连续纸三联)". The same text
    // becomes both the row's title and the template's title.
    return form.title + QStringLiteral("(A4)");
}

QString continuousTitle(const Form &form)
{
    return form.title + QStringLiteral("(241×140 连续纸三联)");
}

} // namespace

// Ten rows whose order is fixed here; insertInto numbers them 1 to 10 in this order.
QList<Row> all()
{
    const Paper sheet = a4();
    const Paper narrow = continuousForm();
    QList<Row> rows;
    auto add = [&rows](int group, const Form &form, const Paper &paper, const QString &title) {
        rows << Row{group, title, build(form, paper, title)};
    };
    add(DeliveryNotes, deliveryNote(false), sheet, a4Title(deliveryNote(false)));
    add(DeliveryNotes, deliveryNote(true), narrow, continuousTitle(deliveryNote(true)));
    add(Receipts, receipt(false), sheet, a4Title(receipt(false)));
    add(Receipts, receipt(true), narrow, continuousTitle(receipt(true)));
    add(OtherReceivables, otherReceivable(), sheet, a4Title(otherReceivable()));
    add(Orders, order(false), sheet, a4Title(order(false)));
    add(Orders, order(true), narrow, continuousTitle(order(true)));
    add(SalesPlans, salesPlan(), sheet, a4Title(salesPlan()));
    add(Quotations, quotation(), sheet, a4Title(quotation()));
    add(Expenses, expense(), sheet, a4Title(expense()));
    return rows;
}

// A single prepared statement is bound and run once per row. On success the result is empty. On
// failure it is the database error, a CRLF and the statement text, and the loop stops at the first
// failed row without removing the rows already inserted.
QString insertInto(QSqlDatabase &db)
{
    const QString sql = QStringLiteral(
            "insert into report (Id, GrpId, Title, Fr3File) values (:Id, :GrpId, :Title, :Fr3File)");
    QSqlQuery query(db);
    if (!query.prepare(sql))
        return query.lastError().text() + QStringLiteral("\r\n") + sql;
    int id = 0;
    for (const Row &row : all()) {
        query.bindValue(QStringLiteral(":Id"), ++id);
        query.bindValue(QStringLiteral(":GrpId"), row.group);
        query.bindValue(QStringLiteral(":Title"), row.title);
        // The template is stored as its XML text.
        query.bindValue(QStringLiteral(":Fr3File"), row.report.toXml());
        if (!query.exec())
            return query.lastError().text() + QStringLiteral("\r\n") + sql;
    }
    return QString();
}

namespace {

const char *bandKindName(TBandKind kind)
{
    switch (kind) {
    case TBandKind::ReportTitle:
        return "ReportTitle";
    case TBandKind::PageHeader:
        return "PageHeader";
    case TBandKind::MasterData:
        return "MasterData";
    case TBandKind::DetailFooter:
        return "DetailFooter";
    case TBandKind::Summary:
        return "Summary";
    case TBandKind::PageFooter:
        return "PageFooter";
    }
    // Reached only by a value outside the listed kinds.
    return "?";
}

QChar markOf(qsizetype i)
{
    // Indices 0–25 give 'a'–'z', 26 gives 'A' and 51 gives 'Z'. From 52 on the capitals start
    // again at 'A', so marks repeat in bands with more than 52 items.
    return QLatin1Char(char(i < 26 ? 'a' + i : 'A' + (i - 26) % 26));
}

} // namespace

QString outline(const TReportTemplate &report)
{
    // Two millimetres to a character either way: coarse, but every item shows as a block of
    // its letter (a character belongs to the item under its centre), and a '#' marks a place
    // two items claim.
    constexpr double Scale = 2;
    const QSizeF size = report.page.size();
    const QMarginsF &m = report.page.margins;
    const double width = size.width() - m.left() - m.right();
    QString out;
    out += QStringLiteral("%1\n页面 %2 x %3 mm, 边距 左%4 上%5 右%6 下%7%8\n")
                   .arg(report.title)
                   .arg(size.width())
                   .arg(size.height())
                   .arg(m.left())
                   .arg(m.top())
                   .arg(m.right())
                   .arg(m.bottom())
                   .arg(report.page.continuous ? QStringLiteral(", 连续纸") : QString());
    if (!report.copyLabels.isEmpty())
        out += QStringLiteral("联: %1\n").arg(report.copyLabels.join(QLatin1Char('/')));
    // 190 mm of A4 gives 95 columns; 225 mm gives 112.5, rounded up to 113.
    const int columns = int(std::ceil(width / Scale));
    for (const TReportBand &band : report.bands) {
        out += QStringLiteral("\n%1 %2, 高 %3 mm").arg(QLatin1String(bandKindName(band.kind)),
                                                        band.name)
                       .arg(band.height);
        if (!band.dataSet.isEmpty())
            out += QStringLiteral(", 数据 %1").arg(band.dataSet);
        if (band.rowsPerPage > 0)
            out += QStringLiteral(", 每页 %1 行").arg(band.rowsPerPage);
        out += QLatin1Char('\n');
        // At least one row even for a band of height 0; the 59 mm A4 header gives 30 rows.
        const int rows = std::max(1, int(std::ceil(band.height / Scale)));
        QList<QString> grid(rows, QString(columns, QLatin1Char('.')));
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                // Each character samples the point at the middle of its 2 mm square; column 0
                // samples x = 1 mm.
                const QPointF centre((x + 0.5) * Scale, (y + 0.5) * Scale);
                for (qsizetype i = 0; i < band.items.size(); ++i) {
                    // Half open, so that two items that meet at an edge share no place.
                    const QRectF g = band.items.at(i).geometry;
                    // Example: for cells meeting at 47.5 mm, the sample at 47 mm falls in the left
                    // one and the sample at 49 mm in the right one.
                    if (centre.x() < g.left() || centre.x() >= g.right() || centre.y() < g.top()
                        || centre.y() >= g.bottom())
                        continue;
                    QChar &c = grid[y][x];
                    // The first item to claim a place leaves its letter; any later claim turns it
                    // to '#', and it stays '#'.
                    c = c == QLatin1Char('.') ? markOf(i) : QLatin1Char('#');
                }
            }
        }
        for (const QString &row : std::as_const(grid))
            out += QStringLiteral("  |") + row + QStringLiteral("|\n");
        for (qsizetype i = 0; i < band.items.size(); ++i) {
            const TReportItem &item = band.items.at(i);
            // Geometry prints with one decimal, and a display format, when set, follows in braces.
            out += QStringLiteral("  %1 (%2, %3) %4 x %5  %6%7\n")
                           .arg(markOf(i))
                           .arg(item.geometry.x(), 0, 'f', 1)
                           .arg(item.geometry.y(), 0, 'f', 1)
                           .arg(item.geometry.width(), 0, 'f', 1)
                           .arg(item.geometry.height(), 0, 'f', 1)
                           .arg(item.text)
                           .arg(item.displayFormat.isEmpty()
                                        ? QString()
                                        : QStringLiteral("  {%1}").arg(item.displayFormat));
        }
    }
    return out;
}

} // namespace ReadyReports
