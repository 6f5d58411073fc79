// The summaries: sales and profit by salesman, department, customer, goods class and goods;
// ordered against delivered by goods; and how far each planned goods has come.
//
// Each summary runs a few grouped statements, reads each whole (a PostgreSQL connection
// streams one result at a time), joins them in memory by key and hands the rows to the result
// in one fill. Quantities are counted in base units (line quantity x the rate of its packaging
// unit); a line without a packaging unit counts as it stands, so it never drops out of a sum.

#include "reports/BizlaySums.h"
#include "reports/BizlayPrivate.h"

#include "masterdata/SharedSettings.h"

#include <QHash>
#include <QScopeGuard>
#include <cmath>
#include <optional>
#include <type_traits>

using namespace bizlay;

namespace {

TFieldOptions label(const char *text)
{
    return {.label = QString::fromUtf8(text)};
}

// The packaging unit of a line, joined so that a line without one keeps rate 1.
const QString SaleLinesFrom = QStringLiteral(
        "from sale m, saledl d left join unit u on u.Id=d.UnitId, saletype t "
        "where m.Id=d.MastId and m.TypeId=t.Id ");
const QString BaseQty = QStringLiteral("d.Qty*coalesce(u.Rate,1)");
// Lines are grouped by goods through an expression: SQLite would otherwise walk the goods
// index of the line table and fetch every line from it out of order (several times slower than
// reading the lines as they lie and sorting them).
const QString ByGoods = QStringLiteral("d.WareId+0");

// The progress a summary reports: one step per statement read and one for the fill. While a
// long result is read the same step is reported again now and then, so that the window can
// keep painting.
class Steps
{
public:
    Steps(const TViewTable *table, int count)
        : m_table(table)
        , m_count(count)
    {
        report();
    }
    void row()
    {
        if ((++m_rows & 0x1FFF) == 0)
            report();
    }
    void done()
    {
        ++m_done;
        report();
    }
    // The summary is complete (also when it skipped statements it did not need).
    void finish()
    {
        m_done = m_count;
        report();
    }

private:
    void report() const { m_table->progress(m_count, std::min(m_done, m_count)); }
    const TViewTable *m_table;
    int m_count;
    int m_done = 0;
    unsigned m_rows = 0;
};

// A grouped result read whole: the values after the key column of each row, by key, and the
// keys in the order the statement gave them. The values lie in one block, a row after another.
template<class Key>
struct Grouped
{
    std::vector<Key> keys;
    QHash<Key, size_t> rows; // where the row's values begin
    std::vector<QVariant> values;

    // The values of the key's row, or null.
    const QVariant *find(const Key &key) const
    {
        const auto it = rows.constFind(key);
        return it == rows.constEnd() ? nullptr : values.data() + it.value();
    }
};

int keyOf(const QVariant &value, int *)
{
    return value.toInt();
}

QString keyOf(const QVariant &value, QString *)
{
    return value.toString();
}

template<class Key>
Grouped<Key> readGrouped(const QString &sql, const TDBParameters &params, int valueColumns,
                         Steps &steps)
{
    Grouped<Key> out;
    QSqlQuery q = readQuery(sql, params);
    while (q.next()) {
        const Key key = keyOf(q.value(0), static_cast<Key *>(nullptr));
        const size_t at = out.values.size();
        for (int c = 1; c <= valueColumns; ++c)
            out.values.push_back(q.value(c));
        // Each key comes once from a grouped statement.
        if (!out.rows.contains(key))
            out.keys.push_back(key);
        out.rows.insert(key, at);
        steps.row();
    }
    q.finish();
    steps.done();
    return out;
}

// A share or a count of whole units, not money: rounded to the places with halves to even
// (0.5 -> 0, 1.5 -> 2; 12.345 % -> 12.34), on the decimal digits as the value reads.
double roundHalfEven(double value, int places)
{
    if (!std::isfinite(value))
        return value;
    const double scale = std::pow(10.0, places);
    const double scaled = value * scale;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // Within a hair of a half: the decimal value is the half itself.
    if (std::fabs(fraction - 0.5) < 1e-7)
        return (std::fmod(whole, 2.0) == 0 ? whole : whole + 1) / scale;
    return std::round(scaled) / scale;
}

// RoundByFormat: halves away from zero, on the decimal digits as the value reads. A summary
// rounds hundreds of thousands of sums, so the values plainly away from a half are rounded on
// their binary value, which gives the same double; the others, and values too large to tell,
// go the way of their decimal digits.
double roundAs(double value, const QString &format)
{
    static const double scales[] = {1, 10, 100, 1e3, 1e4};
    const int places = FormatPlaces(format);
    if (places >= 0 && places <= 4 && std::isfinite(value)) {
        const double scaled = std::fabs(value) * scales[places];
        if (scaled < 1e10) {
            const double whole = std::floor(scaled);
            const double fraction = scaled - whole;
            if (std::fabs(fraction - 0.5) > 1e-3) {
                const double kept = fraction > 0.5 ? whole + 1 : whole;
                if (kept == 0)
                    return 0.0;
                const double result = kept / std::pow(10.0, places);
                return value < 0 ? -result : result;
            }
        }
    }
    return RoundByFormat(value, format);
}

QVariant rounded(const QVariant &value, const QString &format)
{
    if (value.isNull())
        return {};
    return roundAs(value.toDouble(), format);
}

double orZero(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

// The sum of the period's sales amounts, by which each row's share is taken; null when it is
// nothing (no sales, or sales and returns that cancel out): a share of nothing is no share.
template<class Key>
std::optional<double> totalSales(const Grouped<Key> &sales)
{
    double total = 0;
    for (const size_t at : sales.rows)
        total += orZero(sales.values[at + 1]);
    if (roundAs(total, moneyFormat()) == 0)
        return std::nullopt;
    return total;
}

// One row of a profit summary.
struct SumRow
{
    QVariant qty, saleFund, salePercent, innerFund, costFund, outlayFund, profitFund;

    // Quantity and amounts from a sales row (quantity, sales, inner and cost amounts), with
    // the share of the total.
    void takeSales(const QVariant *sales, const std::optional<double> &total)
    {
        const QString money = moneyFormat();
        qty = rounded(sales[0], qtyFormat());
        saleFund = rounded(sales[1], money);
        innerFund = rounded(sales[2], money);
        costFund = rounded(sales[3], money);
        if (total && !sales[1].isNull())
            salePercent = roundHalfEven(sales[1].toDouble() / *total * 100, 2);
    }

    void addTo(bizlay::TValuesReader &rows, const QVariant &key) const
    {
        for (const QVariant *v :
             {&qty, &saleFund, &salePercent, &innerFund, &costFund, &outlayFund, &profitFund})
            rows.add(*v);
        rows.add(key);
    }
};

QStringList sumColumns(const QString &key)
{
    return {QStringLiteral("Qty"),       QStringLiteral("SaleFund"),
            QStringLiteral("SalePercent"), QStringLiteral("InnerFund"),
            QStringLiteral("CostFund"),  QStringLiteral("OutlayFund"),
            QStringLiteral("ProfitFund"), key};
}

// The sums of the delivery lines of a group: quantity, sales, inner and cost amounts, all
// signed by the delivery type.
QString salesColumns()
{
    return QStringLiteral("sum(t.Sign*%1) as Qty, sum(t.Sign*d.Fund) as SaleFund, "
                          "sum(t.Sign*d.InnerPrice*%1) as InnerFund, "
                          "sum(t.Sign*d.CostPrice*%1) as CostFund")
            .arg(BaseQty);
}

// Replaces the result by the rows, with its controls disabled meanwhile.
void load(TViewBase &view, TRowReader &rows)
{
    TDataSet *ds = view.Table()->DataSet();
    ds->DisableControls();
    const auto enable = qScopeGuard([ds] {
        ds->First();
        ds->EnableControls();
    });
    ds->LoadFrom(rows);
}

// The summaries by salesman, department and customer: every row of the master table, with its
// sales and its expenses in the period. The salesman's profit is his commission less his
// expenses; a department's or customer's is sales less cost less expenses.
enum class PartyProfit { Commission, Margin };

void queryParty(TSumBy &view, TSaleWhere *where, const QString &keyColumn,
                const QString &masterSql, PartyProfit profit)
{
    const TSqlConditions outlayConditions = Conditions::SalePeriod(where, QStringLiteral("o"));
    const TSqlConditions saleConditions = Conditions::SalePeriod(where, QStringLiteral("s"));
    Steps steps(view.Table(), 4);

    const Grouped<int> outlays = readGrouped<int>(
            QStringLiteral("select %1, sum(Sign*Fund) from outlay where 1=1 %2 group by %1")
                    .arg(keyColumn, outlayConditions.Text),
            outlayConditions.Params, 1, steps);

    QString columns = salesColumns();
    if (profit == PartyProfit::Commission) {
        columns += QStringLiteral(", sum((t.Sign*d.Fund-t.Sign*d.InnerPrice*%1)*d.ProfitRate/100) "
                                  "as ProfitFund")
                           .arg(BaseQty);
    }
    const Grouped<int> sales = readGrouped<int>(
            QStringLiteral("select m.%1, %2 ").arg(keyColumn, columns) + SaleLinesFrom
                    + saleConditions.Text + QStringLiteral(" group by m.%1").arg(keyColumn),
            saleConditions.Params, profit == PartyProfit::Commission ? 5 : 4, steps);
    const std::optional<double> total = totalSales(sales);

    const Grouped<int> master = readGrouped<int>(masterSql, {}, 0, steps);

    const QString money = moneyFormat();
    bizlay::TValuesReader rows(sumColumns(keyColumn));
    rows.reserve(master.keys.size());
    for (const int id : master.keys) {
        SumRow r;
        const QVariant *outlay = outlays.find(id);
        if (outlay)
            r.outlayFund = rounded(outlay[0], money);
        const QVariant *sold = sales.find(id);
        if (sold)
            r.takeSales(sold, total);
        if (profit == PartyProfit::Commission) {
            if (sold) {
                r.profitFund = roundAs(
                        orZero(rounded(sold[4], money)) - orZero(r.outlayFund), money);
            } else if (!r.outlayFund.isNull()) {
                r.profitFund = roundAs(-r.outlayFund.toDouble(), money);
            }
        } else if (!r.saleFund.isNull() || !r.costFund.isNull() || !r.outlayFund.isNull()) {
            r.profitFund = roundAs(
                    orZero(r.saleFund) - orZero(r.costFund) - orZero(r.outlayFund), money);
        }
        r.addTo(rows, id);
    }
    load(view, rows);
    steps.finish();
}

// The sales of each goods in the delivery lines that meet the conditions (%1).
QString goodsSalesSql()
{
    return QStringLiteral("select %1 as WareId, ").arg(ByGoods) + salesColumns()
            + QLatin1Char(' ') + SaleLinesFrom + QStringLiteral("%1 group by ") + ByGoods;
}

// The summaries by goods and by goods class: the groups with sales, profit being sales less
// cost. When the goods summary meets goods the program has not read yet, it reads the goods
// again, so that they show by their names.
enum class RefreshGoods { No, Yes };

template<class Key>
void queryGoods(TSumBy &view, TSaleWhere *where, const QString &sql, const QString &keyColumn,
                RefreshGoods refresh)
{
    const TSqlConditions c = Conditions::SaleLines(where);
    Steps steps(view.Table(), refresh == RefreshGoods::Yes ? 3 : 2);
    const Grouped<Key> sales = readGrouped<Key>(sql.arg(c.Text), c.Params, 4, steps);
    const std::optional<double> total = totalSales(sales);

    const QString money = moneyFormat();
    bizlay::TValuesReader rows(sumColumns(keyColumn));
    rows.reserve(sales.keys.size());
    for (const Key &key : sales.keys) {
        SumRow r;
        r.takeSales(sales.find(key), total);
        if (!r.saleFund.isNull() || !r.costFund.isNull())
            r.profitFund = roundAs(orZero(r.saleFund) - orZero(r.costFund), money);
        r.addTo(rows, key);
    }
    load(view, rows);
    if constexpr (std::is_same_v<Key, int>) {
        if (refresh == RefreshGoods::Yes && lacksKey(gWareSet, sales.keys)) {
            steps.done();
            gWareSet->Open();
        }
    }
    steps.finish();
}

} // namespace

// ---------------------------------------------------------------------------------------------

TSumBy::TSumBy()
{
    QtyFld = addField<TFloatField>(QStringLiteral("Qty"), label("销售数量"));
    SaleFundFld = addField<TCurrencyField>(QStringLiteral("SaleFund"), label("销售金额"));
    SalePercentFld = addField<TFloatField>(QStringLiteral("SalePercent"), label("销售比%"));
    SalePercentFld->setDisplayFormat(QStringLiteral("0.00"));
    InnerFundFld = addField<TCurrencyField>(QStringLiteral("InnerFund"), label("内部金额"));
    CostFundFld = addField<TCurrencyField>(QStringLiteral("CostFund"), label("成本金额"));
    OutlayFundFld = addField<TCurrencyField>(QStringLiteral("OutlayFund"), label("产生费用"));
    ProfitFundFld = addField<TCurrencyField>(QStringLiteral("ProfitFund"), label("利润"));
    // A firm's yearly sums run to tens of millions: wide enough for "-12,345,678.90".
    for (TField *money : {static_cast<TField *>(SaleFundFld), static_cast<TField *>(InnerFundFld),
                          static_cast<TField *>(CostFundFld), static_cast<TField *>(OutlayFundFld),
                          static_cast<TField *>(ProfitFundFld)})
        money->setDisplayWidth(16);
    QtyFld->setDisplayWidth(12);
}

TSumBySaleman::TSumBySaleman()
    : SalemanIdFld(new TSalemanIdFld(Table()->DataSet()))
{
    setKeyField(SalemanIdFld);
}

void TSumBySaleman::Query(TSaleWhere *where)
{
    queryParty(*this, where, QStringLiteral("SalemanId"),
               QStringLiteral("select Id from employee order by Name, Id"),
               PartyProfit::Commission);
}

TField *TSumBySaleman::LabelField() const
{
    return SalemanIdFld->NameFld;
}

TSumByHouse::TSumByHouse()
    : HouseIdFld(new THouseIdFld(Table()->DataSet()))
{
    setKeyField(HouseIdFld);
}

void TSumByHouse::Query(TSaleWhere *where)
{
    queryParty(*this, where, QStringLiteral("HouseId"),
               QStringLiteral("select Id from warehouse order by Id"), PartyProfit::Margin);
}

TField *TSumByHouse::LabelField() const
{
    return HouseIdFld->NameFld;
}

TSumByClient::TSumByClient()
    : ClientIdFld(new TClientIdFld(Table()->DataSet()))
{
    setKeyField(ClientIdFld);
}

void TSumByClient::Query(TSaleWhere *where)
{
    queryParty(*this, where, QStringLiteral("ClientId"),
               QStringLiteral("select Id from Client order by Id"), PartyProfit::Margin);
}

TField *TSumByClient::LabelField() const
{
    return ClientIdFld->NameFld;
}

TSumByWareclass::TSumByWareclass()
    : ClassIdFld(new TWareClassIdFld(Table()->DataSet()))
{
    ClassIdFld->setDisplayLabel(QStringLiteral("类别代码"));
    setKeyField(ClassIdFld);
}

void TSumByWareclass::Query(TSaleWhere *where)
{
    queryGoods<QString>(
            *this, where,
            // The lines are summed by goods first: a goods is looked up once for its class,
            // not once for each of its lines.
            QStringLiteral("select w.ClassId, sum(g.Qty) as Qty, sum(g.SaleFund) as SaleFund, "
                           "sum(g.InnerFund) as InnerFund, sum(g.CostFund) as CostFund from (")
                    + goodsSalesSql()
                    + QStringLiteral(") g, ware w where g.WareId=w.Id "
                                     "group by w.ClassId order by w.ClassId"),
            QStringLiteral("ClassId"), RefreshGoods::No);
}

TField *TSumByWareclass::LabelField() const
{
    return ClassIdFld->PathFld;
}

TSumByWare::TSumByWare()
    : WareIdFld(new TWareIdFld(Table()->DataSet()))
{
    // The goods show by their number and name; the key means nothing to a user.
    WareIdFld->setVisible(false);
    setKeyField(WareIdFld);
}

void TSumByWare::Query(TSaleWhere *where)
{
    queryGoods<int>(*this, where,
                    goodsSalesSql(),
                    QStringLiteral("WareId"), RefreshGoods::Yes);
}

TField *TSumByWare::LabelField() const
{
    return WareIdFld->NameFld;
}

// ---------------------------------------------------------------------------------------------

TOrderWareSums::TOrderWareSums()
    : WareIdFld(new TWareIdFld(Table()->DataSet()))
{
    // The goods show by their number and name; the key means nothing to a user.
    WareIdFld->setVisible(false);
    OrderQtyFld = addField<TFloatField>(QStringLiteral("OrderQty"), label("订单数量"));
    SaleQtyFld = addField<TFloatField>(QStringLiteral("SaleQty"), label("已发数量"));
    ResidualQtyFld = addField<TFloatField>(QStringLiteral("ResidualQty"), label("未发数量"));
    OrderFundFld = addField<TFloatField>(QStringLiteral("OrderFund"), label("订单金额"));
    SaleFundFld = addField<TFloatField>(QStringLiteral("SaleFund"), label("已发金额"));
    // Amounts read as money, with room for a year's sums below the columns.
    for (TFloatField *f : {OrderFundFld, SaleFundFld}) {
        f->setDisplayFormat(QStringLiteral(",0.00"));
        f->setDisplayWidth(16);
    }
}

void TOrderWareSums::Query(TOrderWhere *where)
{
    const TSqlConditions orderConditions = Conditions::OrderWares(where, QStringLiteral("o"));
    const TSqlConditions saleConditions = Conditions::OrderWares(where, QStringLiteral("s"));
    const bool unFinished = where && where->UnFinishedFld->AsBoolean();
    Steps steps(Table(), 3);

    const Grouped<int> ordered = readGrouped<int>(
            QStringLiteral("select %3 as WareId, sum(%1) as Qty, "
                           "sum(d.Qty*d.Price*d.Discount) as Fund "
                           "from orderfrm m, orderfrmdl d left join unit u on u.Id=d.UnitId "
                           "where m.Id=d.MastId %2 group by %3")
                    .arg(BaseQty, orderConditions.Text, ByGoods),
            orderConditions.Params, 2, steps);
    // A return delivers less, as in the order execution details.
    const Grouped<int> delivered = readGrouped<int>(
            QStringLiteral("select %2 as WareId, sum(t.Sign*%1) as Qty, "
                           "sum(t.Sign*d.Qty*d.Price*d.Discount) as Fund ")
                            .arg(BaseQty, ByGoods)
                    + SaleLinesFrom + saleConditions.Text + QStringLiteral(" group by ") + ByGoods,
            saleConditions.Params, 2, steps);

    const QString qty = qtyFormat();
    const QString money = moneyFormat();
    bizlay::TValuesReader rows({QStringLiteral("WareId"), QStringLiteral("OrderQty"),
                                QStringLiteral("SaleQty"), QStringLiteral("ResidualQty"),
                                QStringLiteral("OrderFund"), QStringLiteral("SaleFund")});
    rows.reserve(ordered.keys.size());
    for (const int ware : ordered.keys) {
        const QVariant *order = ordered.find(ware);
        const double orderQty = roundAs(orZero(order[0]), qty);
        QVariant saleQty, saleFund;
        double residual = orderQty;
        if (const QVariant *sale = delivered.find(ware)) {
            saleQty = rounded(sale[0], qty);
            saleFund = rounded(sale[1], money);
            residual = roundAs(orderQty - orZero(saleQty), qty);
        }
        // What is left is judged in whole units, halves to even: a goods with half a unit or
        // less left counts as done.
        if (unFinished && roundHalfEven(residual, 0) <= 0)
            continue;
        rows.add(ware);
        rows.add(orderQty);
        rows.add(saleQty);
        rows.add(residual);
        rows.add(rounded(order[1], money));
        rows.add(saleFund);
    }
    load(*this, rows);
    steps.finish();
}

// ---------------------------------------------------------------------------------------------

TPlanProgress::TPlanProgress()
    : WareIdFld(new TWareIdFld(Table()->DataSet()))
{
    // The goods show by their number and name; the key means nothing to a user.
    WareIdFld->setVisible(false);
    PlanQtyFld = addField<TFloatField>(QStringLiteral("PlanQty"), label("计划数量"));
    QuotationsFld = addField<TFloatField>(QStringLiteral("Quotations"), label("报价次数"));
    OrderQtyFld = addField<TFloatField>(QStringLiteral("OrderQty"), label("订单数量"));
    ArriveQtyFld = addField<TFloatField>(QStringLiteral("ArriveQty"), label("发货数量"));
}

void TPlanProgress::Query(TPlanWhere *where)
{
    const TSqlConditions planConditions = Conditions::PlanProgress(where, QStringLiteral("p"));
    // Quotations, orders and deliveries count from the plan's begin date in its department,
    // whatever the other criteria.
    TSqlConditions since(QStringLiteral("d"));
    if (where) {
        since.addDate(where->BeginDateFld, QStringLiteral("m.BizDate"), QStringLiteral(">="));
        since.addKey(where->HouseIdFld, QStringLiteral("m.HouseId"));
    }
    Steps steps(Table(), 5);

    const Grouped<int> planned = readGrouped<int>(
            QStringLiteral("select %2, sum(d.Qty) from planfrmdl d, planfrm m "
                           "where d.MastId=m.Id %1 group by %2")
                    .arg(planConditions.Text, ByGoods),
            planConditions.Params, 1, steps);
    Grouped<int> quoted, ordered, delivered;
    if (!planned.keys.empty()) {
        quoted = readGrouped<int>(
                QStringLiteral("select %2, count(*) from quotationfrmdl d, quotationfrm m "
                               "where d.MastId=m.Id %1 group by %2")
                        .arg(since.Text, ByGoods),
                since.Params, 1, steps);
        ordered = readGrouped<int>(
                QStringLiteral("select %3, sum(%1) from orderfrm m, orderfrmdl d "
                               "left join unit u on u.Id=d.UnitId "
                               "where d.MastId=m.Id %2 group by %3")
                        .arg(BaseQty, since.Text, ByGoods),
                since.Params, 1, steps);
        // A return delivers less.
        delivered = readGrouped<int>(QStringLiteral("select %2, sum(t.Sign*%1) ")
                                                     .arg(BaseQty, ByGoods)
                                             + SaleLinesFrom + since.Text
                                             + QStringLiteral(" group by ") + ByGoods,
                                     since.Params, 1, steps);
    }

    const QString qty = qtyFormat();
    bizlay::TValuesReader rows({QStringLiteral("WareId"), QStringLiteral("PlanQty"),
                                QStringLiteral("Quotations"), QStringLiteral("OrderQty"),
                                QStringLiteral("ArriveQty")});
    rows.reserve(planned.keys.size());
    auto valueOf = [](const Grouped<int> &g, int ware, const QString &format) {
        const QVariant *row = g.find(ware);
        return row ? rounded(row[0], format) : QVariant();
    };
    for (const int ware : planned.keys) {
        rows.add(ware);
        rows.add(valueOf(planned, ware, qty));
        rows.add(valueOf(quoted, ware, QStringLiteral("0.")));
        rows.add(valueOf(ordered, ware, qty));
        rows.add(valueOf(delivered, ware, qty));
    }
    load(*this, rows);
    steps.finish();
}
