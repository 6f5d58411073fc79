// The delivery-note views: lines, notes with their sums, and what receipts settled of them.

#include "reports/Bizlay.h"
#include "reports/BizlayPrivate.h"

#include "data/BillOpener.h"
#include "masterdata/SharedSettings.h"

#include <QHash>
#include <QScopeGuard>

using namespace bizlay;

namespace {

// Converts the field name from Latin-1 and forwards it with the options to AddField of the given
// set.
template<class F>
F *add(TRecordSet &set, const char *name, const TFieldOptions &options = {})
{
    return set.AddField<F>(QString::fromLatin1(name), options);
}

// Passes the label text through UTF-8 decoding and uses -1 as the size when none is given.
TFieldOptions label(const char *text, int size = -1)
{
    return {.size = size, .label = QString::fromUtf8(text)};
}

} // namespace

// ---------------------------------------------------------------------------------------------

TSaleDetails::TSaleDetails()
{
    // The colour, size and property labels are read once, when the view is built.
    const TWareLabels labels = gWareLabels.Shown();
    TDataSet *ds = m_set.DataSet();
    IdFld = add<TIntegerField>(m_set, "Id", {.visible = false, .label = QStringLiteral("ID")});
    CodeFld = add<TWideStringField>(m_set, "Code", label("编号", 20));
    BizDateFld = add<TDateTimeField>(m_set, "BizDate", label("日期"));
    HouseIdFld = new THouseIdFld(ds);
    ClientIdFld = new TClientIdFld(ds);
    SalemanIdFld = new TSalemanIdFld(ds);
    // The sale type whose Sign turns quantities and amounts positive or negative in the queries
    // below.
    TypeIdFld = new TSaleTypeIdFld(ds);
    add<TWideStringField>(m_set, "Conveyancer", label("运输商", 50));
    add<TFloatField>(m_set, "Transcosts", label("运输费用"));
    add<TWideStringField>(m_set, "Transcode", label("运单号", 50));
    add<TWideStringField>(m_set, "Note", label("主表备注", 50));
    WareIdFld = new TWareIdFld(ds);
    add<TWideStringField>(m_set, "WareColor", {.size = 30, .label = labels.Color});
    add<TWideStringField>(m_set, "WareSize", {.size = 30, .label = labels.Size});
    add<TWideStringField>(m_set, "WareProp", {.size = 30, .label = labels.Prop});
    UnitIdFld = new TUnitIdFld(ds);
    QtyFld = add<TFloatField>(m_set, "Qty", label("数量"));
    add<TFloatField>(m_set, "Price", label("单价"));
    add<TFloatField>(m_set, "Discount", label("折扣"));
    FundFld = add<TFloatField>(m_set, "Fund", label("金额"));
    add<TFloatField>(m_set, "InnerPrice", label("内部结算价"));
    // InnerFund is computed by the statement in Query rather than stored on the line.
    InnerFundFld = add<TFloatField>(m_set, "InnerFund", label("内部结算额"));
    add<TWideStringField>(m_set, "dlNote", label("细表备注", 50));
}

// Qty and Fund are multiplied by the sale type's Sign and stay in the line's own unit. Example:
// Sign -1 and Qty 3 give -3, and the same line with rate 12 and InnerPrice 1.5 gives an InnerFund
// of -54.
void TSaleDetails::Query(TSaleWhere *where)
{
    const TSqlConditions c = Conditions::SaleLines(where);
    // The inner amount is counted in base units, as the profit summaries count it. A line
    // without a packaging unit stays listed and counts its quantity as it stands.
    m_set.OpenSql(QStringLiteral(
                          "select m.*, d.WareId, d.WareColor, d.WareSize, d.WareProp, d.UnitId, "
                          "d.Price, d.Discount, t.Sign*d.Qty as Qty, t.Sign*d.Fund as Fund, "
                          "d.dlNote, d.InnerPrice, "
                          "t.Sign*d.Qty*coalesce(u.Rate,1)*d.InnerPrice as InnerFund "
                          "from sale m, saledl d left join unit u on u.Id=d.UnitId, saletype t "
                          "where m.Id=d.MastId and m.TypeId=t.Id %1")
                          .arg(c.Text),
                  c.Params);
    // Leaves the cursor on the first line.
    m_set.DataSet()->First();
}

QWidget *TSaleDetails::OpenDocument(QWidget *owner)
{
    return OpenDocumentOf(GetDataSet(), BillKind::Sale, owner);
}

// Sums the signed Qty of the lines already loaded by Query, so Query must have run first. BizDate
// is compared with the quoted ISO date, and the filter stays applied after the call returns.
double TSaleDetails::SumShipped(int clientId, int houseId, int wareId, const QDate &fromDate)
{
    TDataSet *ds = m_set.DataSet();
    ds->setFilter(QStringLiteral("(%1 >= %2) and (%3 = %4) and (%5 = %6) and (%7 = %8)")
                          .arg(QStringLiteral("BizDate"),
                               QLatin1Char('\'') + fromDate.toString(Qt::ISODate)
                                       + QLatin1Char('\''),
                               QStringLiteral("ClientId"), QString::number(clientId),
                               QStringLiteral("HouseId"), QString::number(houseId),
                               QStringLiteral("WareId"), QString::number(wareId)));
    ds->setFiltered(true);
    // The sum covers only the rows that the filter lets through.
    return m_set.SumField(QtyFld);
}

// ---------------------------------------------------------------------------------------------

TSaleBillSums::TSaleBillSums()
{
    // Builds the per-note view; Fund keeps two decimals.
    TDataSet *ds = m_set.DataSet();
    add<TFloatField>(m_set, "Qty", label("数量"));
    add<TFloatField>(m_set, "Fund", label("销售金额"))->setDisplayFormat(QStringLiteral("#.00"));
    add<TIntegerField>(m_set, "Id", label("BillId"));
    add<TWideStringField>(m_set, "Code", label("编号", 20));
    add<TDateTimeField>(m_set, "BizDate", label("日期"));
    new THouseIdFld(ds);
    new TClientIdFld(ds);
    new TSalemanIdFld(ds);
    new TSaleTypeIdFld(ds);
    add<TFloatField>(m_set, "TotalFund", label("合计"));
    add<TWideStringField>(m_set, "Note", label("备注", 50));
    add<TIntegerField>(m_set, "DetailCount", label("种数"));
}

// Gives one row per delivery note. TotalFund, Qty and Fund are signed by the sale type, and
// DetailCount counts the joined lines of the note.
void TSaleBillSums::Query(TSaleWhere *where)
{
    const TSqlConditions c = Conditions::SaleLines(where);
    m_set.OpenSql(QStringLiteral("select m.Id, m.Code, m.BizDate, m.HouseId, m.ClientId, "
                                 "m.SalemanId, m.TypeId, t.Sign*m.TotalFund as TotalFund, m.Note, "
                                 "sum(t.Sign*d.Qty) as Qty, sum(t.Sign*d.Fund) as Fund, "
                                 "count(*) as DetailCount "
                                 "from sale m, saledl d, saletype t "
                                 "where m.Id=d.MastId and m.TypeId=t.Id %1 "
                                 "group by m.Id, m.Code, m.BizDate, m.HouseId, m.ClientId, "
                                 "m.SalemanId, m.TypeId, t.Sign*m.TotalFund, m.Note")
                          .arg(c.Text),
                  c.Params);
    // Leaves the cursor on the first note.
    m_set.DataSet()->First();
}

QWidget *TSaleBillSums::OpenDocument(QWidget *owner)
{
    return OpenDocumentOf(GetDataSet(), BillKind::Sale, owner);
}

// ---------------------------------------------------------------------------------------------

TSaleGathering::TSaleGathering()
{
    // Builds the columns of the settlement view; the four amount columns are currency fields.
    TDataSet *ds = Table()->DataSet();
    IdFld = addField<TIntegerField>(QStringLiteral("Id"), label("BillId"));
    CodeFld = addField<TWideStringField>(QStringLiteral("Code"), label("编号", 20));
    BizDateFld = addField<TDateTimeField>(QStringLiteral("BizDate"), label("日期"));
    HouseIdFld = new THouseIdFld(ds);
    ClientIdFld = new TClientIdFld(ds);
    SalemanIdFld = new TSalemanIdFld(ds);
    TypeIdFld = new TSaleTypeIdFld(ds);
    NoteFld = addField<TWideStringField>(QStringLiteral("Note"), label("备注", 50));
    TotalFundFld = addField<TCurrencyField>(QStringLiteral("TotalFund"), label("金额"));
    PaymentFundFld = addField<TCurrencyField>(QStringLiteral("PaymentFund"), label("收款"));
    DiscountFundFld = addField<TCurrencyField>(QStringLiteral("DiscountFund"), label("折扣"));
    BalanceFundFld = addField<TCurrencyField>(QStringLiteral("BalanceFund"), label("结余"));
}

void TSaleGathering::Query(TSaleWhere *where)
{
    // The conditions are built twice, once with each prefix, so each statement gets its own text
    // and parameters.
    const TSqlConditions notes = Conditions::SaleLines(where, QStringLiteral("n"));
    const TSqlConditions settled = Conditions::SaleLines(where, QStringLiteral("r"));
    // The shared join text ends in a space so that condition text can follow it directly.
    const QString lines = QStringLiteral("from sale m, saledl d, saletype t "
                                         "where m.Id=d.MastId and m.TypeId=t.Id ");

    // The join yields one row per line, and distinct folds them into one row per note. The columns
    // are Id, Code, BizDate, HouseId, ClientId, SalemanId, TypeId, TotalFund and Note, in that
    // order.
    QSqlQuery noteRows = readQuery(
            QStringLiteral("select distinct m.Id, m.Code, m.BizDate, m.HouseId, m.ClientId, "
                           "m.SalemanId, m.TypeId, t.Sign*m.TotalFund as TotalFund, m.Note ")
                    + lines + notes.Text,
            notes.Params);
    struct Note
    {
        // Holds one note row in the order of the select list.
        QVariant values[9];
    };
    // Read whole before the next statement: a PostgreSQL connection streams one result at a
    // time.
    std::vector<Note> rows;
    while (noteRows.next()) {
        Note n;
        for (int i = 0; i < 9; ++i)
            n.values[i] = noteRows.value(i);
        rows.push_back(std::move(n));
    }
    noteRows.finish();

    // Every receipt ever made counts, whatever its date; only the sums of the notes listed are
    // fetched.
    QSqlQuery receipts = readQuery(
            QStringLiteral("select d.SaleCode, sum(m.Sign*d.dlPayFund), sum(m.Sign*d.dlDisFund) "
                           "from receiptdl d, receipt m where d.MastId=m.Id and d.SaleCode in "
                           "(select m.Code ")
                    + lines + settled.Text + QStringLiteral(") group by d.SaleCode"),
            settled.Params);

    struct Settled
    {
        QVariant paid;
        QVariant discount;
    };
    // Notes are matched to receipts by their code, not their id.
    QHash<QString, Settled> bySaleCode;
    while (receipts.next())
        bySaleCode.insert(receipts.value(0).toString(), {receipts.value(1), receipts.value(2)});
    receipts.finish();

    const QString money = moneyFormat();
    const int count = int(rows.size());
    beginFill(true);
    // Closes the fill opened by beginFill even if a step below throws.
    const auto enable = qScopeGuard([&] { endFill(true); });
    TDataSet *ds = Table()->DataSet();
    // These fields take the first seven columns in select order; TotalFund (7) and Note (8) are
    // handled on their own below.
    TField *const copied[] = {IdFld, CodeFld, BizDateFld, HouseIdFld, ClientIdFld, SalemanIdFld,
                              TypeIdFld};
    int done = 0;
    for (const Note &n : rows) {
        ds->Append();
        for (int i = 0; i < 7; ++i)
            copied[i]->setAsVariant(n.values[i]);
        NoteFld->setAsVariant(n.values[8]);
        const double total = RoundByFormat(n.values[7].toDouble(), money);
        TotalFundFld->setAsFloat(total);
        double paid = 0;
        double discount = 0;
        const auto it = bySaleCode.constFind(n.values[1].toString());
        // A note without receipts keeps paid and discount at 0 and leaves both fields empty, so
        // its balance is the whole total.
        if (it != bySaleCode.constEnd()) {
            paid = RoundByFormat(it->paid.toDouble(), money);
            discount = RoundByFormat(it->discount.toDouble(), money);
            if (!it->paid.isNull())
                PaymentFundFld->setAsFloat(paid);
            if (!it->discount.isNull())
                DiscountFundFld->setAsFloat(discount);
        }
        // Example: a total of 100 with 60 paid and 5 discounted leaves a balance of 35.
        BalanceFundFld->setAsFloat(RoundByFormat(total - paid - discount, money));
        ds->Post();
        // Reports progress after each note is posted.
        Table()->progress(count, ++done);
    }
}

QWidget *TSaleGathering::OpenDocument(QWidget *owner)
{
    return OpenDocumentOf(GetDataSet(), BillKind::Sale, owner);
}

// Keeps only notes whose balance is not zero, which includes negative balances. The filter stays
// on the data set until it is changed.
void TSaleGathering::OnlyOpen()
{
    TDataSet *ds = GetDataSet();
    ds->setFilter(QStringLiteral("%1 <> 0").arg(BalanceFundFld->FieldName()));
    ds->setFiltered(true);
}
