// The order views: orders with their sums, and order lines with what was delivered against
// them.

#include "reports/Bizlay.h"
#include "reports/BizlayPrivate.h"

#include "data/BillOpener.h"
#include "masterdata/SharedSettings.h"

#include <QHash>
#include <QScopeGuard>
#include <algorithm>

using namespace bizlay;

namespace {

// Passes the label text through UTF-8 decoding and uses -1 as the size when the caller gives none.
TFieldOptions label(const char *text, int size = -1)
{
    return {.size = size, .label = QString::fromUtf8(text)};
}

// Deliveries count against an order line of the same customer, department and goods.
struct DeliveryKey
{
    int client;
    int house;
    int ware;
    // Equality compares all three ids, the same ones qHash below combines, so keys that compare
    // equal also hash alike in the QHash used by TOrderProgress::Query.
    bool operator==(const DeliveryKey &o) const
    {
        return client == o.client && house == o.house && ware == o.ware;
    }
};

// Declared in the same namespace as DeliveryKey so that QHash finds it by argument-dependent
// lookup; it folds the seed and the three ids together.
size_t qHash(const DeliveryKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.client, k.house, k.ware);
}

// The deliveries of one key in date order, with what was delivered on or after each date.
struct Deliveries
{
    // Set in Query from the first order line of the key and lowered by each later one, so the
    // default 0 is never what is compared against.
    qint64 earliestOrder = 0; // deliveries before the earliest order date never count
    // Filled in read order and only sorted by finish, so since must not be called before finish
    // has run.
    std::vector<std::pair<qint64, double>> byDate; // day, base quantity
    // Has one entry more than byDate, and the last entry is 0, so a day after every delivery still
    // has a slot to read.
    std::vector<double> fromHere; // sum of the base quantities from this entry to the end

    // Sorts the deliveries by day and then fills the suffix sums from the back. Example: days 10,
    // 12 and 15 with 5, 3 and 2 give fromHere = 10, 5, 2, 0.
    void finish()
    {
        std::sort(byDate.begin(), byDate.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        fromHere.assign(byDate.size() + 1, 0.0);
        // Counting down with i-- > 0 visits size-1 down to 0 without the unsigned index wrapping;
        // with no deliveries the body never runs and fromHere is just {0}.
        for (size_t i = byDate.size(); i-- > 0;)
            fromHere[i] = fromHere[i + 1] + byDate[i].second;
    }
    // lower_bound finds the first delivery on or after the day, and its suffix sum is everything
    // delivered from then on. With the example in finish, day 12 gives index 1 and so 5, and day
    // 16 gives index 3 and so 0.
    double since(qint64 day) const
    {
        const auto it = std::lower_bound(byDate.begin(), byDate.end(), day,
                                         [](const auto &e, qint64 d) { return e.first < d; });
        return fromHere[size_t(it - byDate.begin())];
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------

TOrderBillSums::TOrderBillSums()
{
    // Builds the columns of the per-order view; the id fields below are created directly on the
    // data set rather than through AddField.
    TDataSet *ds = m_set.DataSet();
    m_set.AddField<TFloatField>(QStringLiteral("Qty"), label("数量"));
    // Shows the summed amount with two decimals.
    m_set.AddField<TFloatField>(QStringLiteral("Fund"), label("金额"))
            ->setDisplayFormat(QStringLiteral("#.00"));
    m_set.AddField<TIntegerField>(QStringLiteral("Id"), label("BillId"));
    m_set.AddField<TWideStringField>(QStringLiteral("Code"), label("编号", 20));
    m_set.AddField<TDateTimeField>(QStringLiteral("BizDate"), label("日期"));
    new THouseIdFld(ds);
    new TClientIdFld(ds);
    new TSalemanIdFld(ds);
    m_set.AddField<TFloatField>(QStringLiteral("TotalFund"), label("合计"));
    m_set.AddField<TWideStringField>(QStringLiteral("Note"), label("备注", 50));
    m_set.AddField<TDateTimeField>(QStringLiteral("TimeLimit"), label("交货期限"));
    m_set.AddField<TIntegerField>(QStringLiteral("DetailCount"), label("种数"));
}

// Gives one row per order that has lines. Qty and Fund are summed over the order's lines, and
// DetailCount is the number of those lines.
void TOrderBillSums::Query(TOrderWhere *where)
{
    const TSqlConditions c = Conditions::OrderBills(where);
    // The condition text follows the join predicate directly, so it must be empty or begin with
    // its own connector. Every selected header column must also appear in the group by.
    m_set.OpenSql(QStringLiteral("select m.Id, m.Code, m.BizDate, m.HouseId, m.ClientId, "
                                 "m.SalemanId, m.TotalFund, m.Note, m.TimeLimit, "
                                 "sum(d.Qty) as Qty, sum(d.Qty*d.Price*d.Discount) as Fund, "
                                 "count(*) as DetailCount "
                                 "from orderfrm m, orderfrmdl d where m.Id=d.MastId %1 "
                                 "group by m.Id, m.Code, m.BizDate, m.HouseId, m.ClientId, "
                                 "m.SalemanId, m.TotalFund, m.Note, m.TimeLimit")
                          .arg(c.Text),
                  c.Params);
    // Leaves the cursor on the first order.
    m_set.DataSet()->First();
}

// Opens the order bill of the current row.
QWidget *TOrderBillSums::OpenDocument(QWidget *owner)
{
    return OpenDocumentOf(GetDataSet(), BillKind::Order, owner);
}

// ---------------------------------------------------------------------------------------------

TOrderProgress::TOrderProgress()
{
    // The colour, size and property labels are read once, when the view is built.
    const TWareLabels labels = gWareLabels.Shown();
    TDataSet *ds = Table()->DataSet();
    IdFld = addField<TIntegerField>(QStringLiteral("Id"), label("BillId"));
    CodeFld = addField<TWideStringField>(QStringLiteral("Code"), label("编号", 20));
    BizDateFld = addField<TDateTimeField>(QStringLiteral("BizDate"), label("日期"));
    TypeIdFld = new TOrderTypeIdFld(ds);
    HouseIdFld = new THouseIdFld(ds);
    ClientIdFld = new TClientIdFld(ds);
    SalemanIdFld = new TSalemanIdFld(ds);
    TimeLimitFld = addField<TDateTimeField>(QStringLiteral("TimeLimit"), label("交货期限"));
    NoteFld = addField<TWideStringField>(QStringLiteral("Note"), label("主表备注", 50));
    // Holds the order line's id, as opposed to Id, which is the order's.
    OrderdlIdFld = addField<TIntegerField>(QStringLiteral("OrderdlId"), label("OrderdlId"));
    WareIdFld = new TWareIdFld(ds);
    WareColorFld = addField<TWideStringField>(QStringLiteral("WareColor"),
                                              {.size = 30, .label = labels.Color});
    WareSizeFld = addField<TWideStringField>(QStringLiteral("WareSize"),
                                             {.size = 30, .label = labels.Size});
    WarePropFld = addField<TWideStringField>(QStringLiteral("WareProp"),
                                             {.size = 30, .label = labels.Prop});
    UnitNameFld = addField<TWideStringField>(QStringLiteral("UnitName"), label("包装单位", 30));
    // OrderQty comes from the line, while CompleteQty and ResidualQty are worked out in Query
    // rather than read from the database.
    OrderQtyFld = addField<TFloatField>(QStringLiteral("OrderQty"), label("订单数量"));
    CompleteQtyFld = addField<TFloatField>(QStringLiteral("CompleteQty"), label("已发数量"));
    ResidualQtyFld = addField<TFloatField>(QStringLiteral("ResidualQty"), label("待发数量"));
    PriceFld = addField<TFloatField>(QStringLiteral("Price"), label("单价"));
    DiscountFld = addField<TFloatField>(QStringLiteral("Discount"), label("折扣"));
    FundFld = addField<TFloatField>(QStringLiteral("Fund"), label("金额"));
    dlNoteFld = addField<TWideStringField>(QStringLiteral("dlNote"), label("细表备注", 50));
}

void TOrderProgress::Query(TOrderWhere *where)
{
    // Commits the filter form before its fields are read below.
    if (where)
        where->Commit();
    // Without a filter form every line is listed, finished or not.
    const bool unFinished = where && where->UnFinishedFld->AsBoolean();

    // The order lines, read whole: their keys choose which deliveries to keep.
    enum OrderColumn {
        OId, OCode, OBizDate, OHouseId, OTypeId, OClientId, OSalemanId, OTimeLimit, ONote,
        OdlId, OWareId, OWareColor, OWareSize, OWareProp, OQty, OPrice, ODiscount, OdlNote,
        OUnitName, OUnitRate, OColumns
    };
    const TSqlConditions orderConditions = Conditions::OrderProgress(where, QStringLiteral("o"));
    // The inner join with unit leaves out order lines whose UnitId matches no unit.
    QSqlQuery orders = readQuery(
            QStringLiteral("select m.Id, m.Code, m.BizDate, m.HouseId, m.TypeId, m.ClientId, "
                           "m.SalemanId, m.TimeLimit, m.Note, d.dlId, d.WareId, d.WareColor, "
                           "d.WareSize, d.WareProp, d.Qty, d.Price, d.Discount, d.dlNote, "
                           "u.Name as UnitName, u.Rate as UnitRate "
                           "from orderfrm m, orderfrmdl d, unit u "
                           "where m.Id=d.MastId and d.UnitId=u.Id %1")
                    .arg(orderConditions.Text),
            orderConditions.Params);
    // Holds the rows flat, with row r starting at r*OColumns, read whole before the deliveries
    // statement runs.
    std::vector<QVariant> orderValues;
    QHash<DeliveryKey, Deliveries> deliveries;
    while (orders.next()) {
        for (int i = 0; i < OColumns; ++i)
            orderValues.push_back(orders.value(i));
        // The pointer is taken after the row has been appended and is used only before the next
        // push, so growth of the vector cannot leave it dangling.
        const QVariant *row = &orderValues[orderValues.size() - OColumns];
        const DeliveryKey key{row[OClientId].toInt(), row[OHouseId].toInt(),
                              row[OWareId].toInt()};
        // Julian day numbers turn dates into integers that can be compared and sorted.
        const qint64 day = dateOf(row[OBizDate]).toJulianDay();
        // The first line of a key records its date, and later lines keep the earliest. Example:
        // lines of one key dated days 20 and 14 leave earliestOrder at 14.
        auto it = deliveries.find(key);
        if (it == deliveries.end())
            deliveries.insert(key, Deliveries{day, {}, {}});
        else
            it->earliestOrder = std::min(it->earliestOrder, day);
    }
    orders.finish();
    // Counts the order lines that were read.
    const size_t orderCount = orderValues.size() / OColumns;

    // The deliveries that can count against these orders: from the orders' begin date, to
    // their customer, from their department, of their goods, each converted to base units.
    TSqlConditions saleConditions(QStringLiteral("s"));
    // Only the begin date, customer, department and goods are carried over from the order filters;
    // any other filter of the order form does not narrow the deliveries.
    if (where) {
        TSaleWhere copy;
        copy.BeginDateFld->setAsVariant(where->BeginDateFld->AsVariant());
        copy.ClientIdFld->setAsVariant(where->ClientIdFld->AsVariant());
        copy.HouseIdFld->setAsVariant(where->HouseIdFld->AsVariant());
        copy.WareIdFld->setAsVariant(where->WareIdFld->AsVariant());
        saleConditions = Conditions::SaleLines(&copy, QStringLiteral("s"));
    }
    // With no order lines no delivery could match a key, so the deliveries statement is skipped
    // altogether.
    if (orderCount > 0) {
        // BaseQty is the line quantity times the sale type's Sign times the unit's rate. The left
        // join with coalesce keeps lines without a unit and counts them at rate 1.
        QSqlQuery sales = readQuery(
                QStringLiteral("select m.ClientId, m.HouseId, d.WareId, m.BizDate, "
                               "t.Sign*d.Qty*coalesce(u.Rate,1) as BaseQty "
                               "from sale m, saledl d left join unit u on u.Id=d.UnitId, "
                               "saletype t where m.Id=d.MastId and m.TypeId=t.Id %1")
                        .arg(saleConditions.Text),
                saleConditions.Params);
        while (sales.next()) {
            const auto it = deliveries.find(
                    DeliveryKey{sales.value(0).toInt(), sales.value(1).toInt(),
                                sales.value(2).toInt()});
            // A delivery whose key belongs to no order line is dropped.
            if (it == deliveries.end())
                continue;
            const qint64 day = dateOf(sales.value(3)).toJulianDay();
            // A delivery dated before every order of its key can count for none of them.
            if (day < it->earliestOrder)
                continue;
            it->byDate.emplace_back(day, sales.value(4).toDouble());
        }
        // Every key is finished, including keys that got no deliveries.
        for (Deliveries &d : deliveries)
            d.finish();
    }

    // The result rows, in the columns of the result table.
    TValuesReader rows({QStringLiteral("Id"), QStringLiteral("Code"), QStringLiteral("BizDate"),
                        QStringLiteral("TypeId"), QStringLiteral("HouseId"),
                        QStringLiteral("ClientId"), QStringLiteral("SalemanId"),
                        QStringLiteral("TimeLimit"), QStringLiteral("Note"),
                        QStringLiteral("OrderdlId"), QStringLiteral("WareId"),
                        QStringLiteral("WareColor"), QStringLiteral("WareSize"),
                        QStringLiteral("WareProp"), QStringLiteral("UnitName"),
                        QStringLiteral("OrderQty"), QStringLiteral("CompleteQty"),
                        QStringLiteral("ResidualQty"), QStringLiteral("Price"),
                        QStringLiteral("Discount"), QStringLiteral("Fund"),
                        QStringLiteral("dlNote")});
    // Room is reserved for every order line, although the unfinished filter may keep fewer.
    rows.reserve(orderCount);
    const QString qty = qtyFormat();
    const QString money = moneyFormat();
    int kept = 0;
    for (size_t r = 0; r < orderCount; ++r) {
        const QVariant *row = &orderValues[r * OColumns];
        // Every key was inserted while reading the orders, so operator[] finds an entry here and
        // never adds one.
        const Deliveries &d = deliveries[DeliveryKey{
                row[OClientId].toInt(), row[OHouseId].toInt(), row[OWareId].toInt()}];
        // What was delivered is counted in the order line's own packaging unit.
        double rate = row[OUnitRate].toDouble();
        // A line whose unit rate is 0 or null is counted at rate 1, so the division below never
        // divides by zero.
        if (rate == 0)
            rate = 1;
        const double orderQty = row[OQty].toDouble();
        // Each line counts every delivery of its key from its own date on; deliveries are not
        // shared out between lines. Example: order dated day 12 with 5 base units delivered since
        // and a unit rate of 2 gives 2.5.
        const double complete =
                RoundByFormat(d.since(dateOf(row[OBizDate]).toJulianDay()) / rate, qty);
        // Comes out negative when more was delivered than ordered.
        const double residual = RoundByFormat(orderQty - complete, qty);
        // Only lines still owed a positive quantity are kept when unfinished lines are asked for.
        if (!unFinished || residual > 0) {
            // Fund is discount × quantity × price, rounded to the money format.
            const double fund = RoundByFormat(
                    row[ODiscount].toDouble() * (orderQty * row[OPrice].toDouble()), money);
            // These columns are listed in the order of the reader's column names, with TypeId
            // before HouseId, which differs from the order of the enum.
            for (int c : {OId, OCode, OBizDate, OTypeId, OHouseId, OClientId, OSalemanId,
                          OTimeLimit, ONote, OdlId, OWareId, OWareColor, OWareSize, OWareProp,
                          OUnitName, OQty})
                rows.add(row[c]);
            rows.add(complete);
            rows.add(residual);
            rows.add(row[OPrice]);
            rows.add(row[ODiscount]);
            rows.add(fund);
            rows.add(row[OdlNote]);
            ++kept;
        }
        // Reports progress for every line read, passing the number kept so far.
        Table()->progress(int(orderCount), kept);
    }

    TDataSet *ds = Table()->DataSet();
    // Controls stay disabled while the data set is loaded. The guard moves to the first row and
    // re-enables them even if LoadFrom throws.
    ds->DisableControls();
    const auto enable = qScopeGuard([ds] {
        ds->First();
        ds->EnableControls();
    });
    ds->LoadFrom(rows);
}

// Opens the order bill of the current row.
QWidget *TOrderProgress::OpenDocument(QWidget *owner)
{
    return OpenDocumentOf(GetDataSet(), BillKind::Order, owner);
}
