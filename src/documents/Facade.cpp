// The goods documents: defaults, suggested prices, totals and the documents made from
// another one.

#include "documents/Facade.h"

#include "masterdata/SharedSettings.h"

#include <QScopeGuard>

namespace {

// A missing or closed set becomes null, so SearchSet answers null and Prior and Next fall back to
// the table.
TDataSet *openSet(TDataSet *ds)
{
    return ds && ds->Active() ? ds : nullptr;
}

// The suggested price of a line added through AddWare, by the price option: the goods'
// sales price (0), the customer's last quoted price (1, empty without one), or none.
void suggestPrice(int option, TField *clientId, TWareDetail *lines, TField *price)
{
    // With option 0, goods without a sales price leave the line's price empty rather than 0.
    if (option == 0) {
        lines->WareIdFld->SalePrice1Fld->IsNull()
                ? price->Clear()
                : price->setAsFloat(lines->WareIdFld->SalePrice1Fld->AsFloat());
    } else if (option == 1) {
        // Looked up with the header's customer and the line's goods as they stand when the line is
        // appended.
        const QVariant quoted = LastQuotedPrice(clientId->AsInteger(), lines->WareIdFld->AsInteger());
        quoted.isNull() ? price->Clear() : price->setAsFloat(quoted.toDouble());
    }
}

// The sum of the lines' amounts, to the cent: each amount is already rounded, so the total
// is the sum of what the lines show.
double sumOfAmounts(TRecordSet &lines, TField *fund)
{
    // A float sum such as 0.1 + 0.2, which is 0.30000000000000004, comes out as 0.3 once rounded
    // to the cent.
    return RoundByFormat(lines.SumField(fund), gMoneyFormat);
}

// Walks the lines of a source document with the controls of both line sets quiet; the new
// document's lines end on their first.
template<class Work>
void copyLines(TDetail &source, TDetail &target, Work &&work)
{
    TDataSet *from = source.DataSet();
    TDataSet *to = target.DataSet();
    from->DisableControls();
    to->DisableControls();
    // Runs on normal exit and on a throw alike: both sets are rewound where active and their
    // controls enabled again.
    const auto wake = qScopeGuard([from, to] {
        if (to->Active())
            to->First();
        if (from->Active())
            from->First();
        to->EnableControls();
        from->EnableControls();
    });
    // An inactive source copies nothing, but the guard still runs.
    if (!from->Active())
        return;
    for (from->First(); !from->Eof(); from->Next()) {
        // Each source line is appended, filled by work and posted; a throw cancels the half-filled
        // target line and is passed on, leaving the lines already posted in place.
        to->Append();
        try {
            work();
            to->Post();
        } catch (...) {
            to->Cancel();
            throw;
        }
    }
}

// Variants are copied as they are, so null colour, size, property, unit or quantity stay null;
// price and discount are left to the caller.
void copyGoods(TWareDetail &from, TWareDetail &to)
{
    to.WareIdFld->setAsInteger(from.WareIdFld->AsInteger());
    to.WareColorFld->setAsVariant(from.WareColorFld->AsVariant());
    to.WareSizeFld->setAsVariant(from.WareSizeFld->AsVariant());
    to.WarePropFld->setAsVariant(from.WarePropFld->AsVariant());
    to.UnitIdFld->setAsVariant(from.UnitIdFld->AsVariant());
    to.QtyFld->setAsVariant(from.QtyFld->AsVariant());
}

} // namespace

// ------------------------------------------------------------------------------------------
// Delivery notes

TSaleMgr::TSaleMgr()
    : TBillDocument({.Kind = TDocumentKind::Sale,
                     .NewRight = 16,
                     .CheckRight = 17,
                     .PrintGroup = 1,
                     .RefuseApproved = true,
                     .RequireLines = true,
                     .RequireUnits = true,
                     .ExplainRefusedDrop = true})
    , Detail(std::make_unique<TSaleDetail>())
    , SaleWhere(std::make_unique<TSaleWhere>())
    , SaleBillSums(std::make_unique<TSaleBillSums>())
{
    // The line set is bound before anything loads; CloseBill then leaves both sets closed, and
    // OnAfterClose is still empty at this point.
    setLines(Detail.get());
    // Each appended line gets a discount of 1 and the price the option suggests.
    Detail->AfterAppend = [this](TWareDetail *lines) { DetailAfterAppend(lines); };
    CloseBill();
}

TSaleMgr::~TSaleMgr() = default;

TDataSet *TSaleMgr::SearchSet() const
{
    return openSet(SaleBillSums->GetDataSet());
}

void TSaleMgr::ApplyDefaults()
{
    // Applied by New after the date, maker and making time are set.
    TypeIdFld->setAsInteger(1);
}

QList<TField *> TSaleMgr::RequiredFields() const
{
    // Checked in this order; unlike an order, a delivery note also needs its type.
    return {BizDateFld, HouseIdFld, TypeIdFld, ClientIdFld, SalemanIdFld};
}

void TSaleMgr::ComputeTotals()
{
    // Lines of 100.00 with transport costs of 5.50 and a discount of 10.00 give a total of 95.50.
    const double lines = sumOfAmounts(*Detail, Detail->FundFld);
    TotalFundFld->setAsFloat(RoundByFormat(
            lines + TranscostsFld->AsFloat() - DiscountFundFld->AsFloat(), gMoneyFormat));
}

void TSaleMgr::DetailAfterAppend(TWareDetail *lines)
{
    Detail->DiscountFld->setAsFloat(1);
    Detail->dlNoteFld->setAsString(QString());
    // The delivery-note price option picks the suggestion.
    suggestPrice(gSalePriceOption, ClientIdFld, lines, Detail->PriceFld);
}

void TSaleMgr::NewFromOrder(TOrderMgr &Order)
{
    // New runs first, so the right check and the defaults apply before the order's customer,
    // department and salesman overwrite them; the lines come from the order's line set only when
    // that set is active.
    New();
    ClientIdFld->setAsVariant(Order.ClientIdFld->AsVariant());
    HouseIdFld->setAsVariant(Order.HouseIdFld->AsVariant());
    SalemanIdFld->setAsVariant(Order.SalemanIdFld->AsVariant());
    TOrderDetail &from = *Order.Detail;
    copyLines(from, *Detail, [&] {
        copyGoods(from, *Detail);
        // Price and discount are taken from the order line as they stand.
        Detail->PriceFld->setAsVariant(from.PriceFld->AsVariant());
        Detail->DiscountFld->setAsVariant(from.DiscountFld->AsVariant());
    });
}

// ------------------------------------------------------------------------------------------
// Sales orders

TOrderMgr::TOrderMgr()
    : TBillDocument({.Kind = TDocumentKind::Order,
                     .NewRight = 54,
                     .CheckRight = 55,
                     .PrintGroup = 48,
                     .RefuseApproved = true,
                     .RequireLines = true,
                     .RequireUnits = true,
                     .ExplainRefusedDrop = true})
    , Detail(std::make_unique<TOrderDetail>())
    , OrderWhere(std::make_unique<TOrderWhere>())
    , OrderBillSums(std::make_unique<TOrderBillSums>())
    , PlanWhere(std::make_unique<TPlanWhere>())
    , PlanPickSet(std::make_unique<TPlanDtlsReport>())
    , QuotationWhere(std::make_unique<TQuotationWhere>())
    , QuotationPickSet(std::make_unique<TQuotationDtlsReport>())
    , WarePickSet(std::make_unique<TWareSet>())
{
    // Bound the same way as the delivery note, with the order price option for appended lines.
    setLines(Detail.get());
    Detail->AfterAppend = [this](TWareDetail *lines) { DetailAfterAppend(lines); };
    CloseBill();
}

TOrderMgr::~TOrderMgr() = default;

TDataSet *TOrderMgr::SearchSet() const
{
    return openSet(OrderBillSums->GetDataSet());
}

void TOrderMgr::ApplyDefaults()
{
    TypeIdFld->setAsInteger(1);
}

QList<TField *> TOrderMgr::RequiredFields() const
{
    // The type set by ApplyDefaults is not among the fields an order must have.
    return {BizDateFld, HouseIdFld, ClientIdFld, SalemanIdFld};
}

void TOrderMgr::ComputeTotals()
{
    // Only the lines make up an order's total; there are no transport costs or header discount.
    TotalFundFld->setAsFloat(sumOfAmounts(*Detail, Detail->FundFld));
}

void TOrderMgr::DetailAfterAppend(TWareDetail *lines)
{
    Detail->DiscountFld->setAsFloat(1);
    Detail->dlNoteFld->setAsString(QString());
    // The order price option picks the suggestion.
    suggestPrice(gOrderPriceOption, ClientIdFld, lines, Detail->PriceFld);
}

void TOrderMgr::NewFromQuotation(TQuotationMgr &Quotation)
{
    // The same sequence as NewFromOrder, with the quotation's line set as the source.
    New();
    ClientIdFld->setAsVariant(Quotation.ClientIdFld->AsVariant());
    HouseIdFld->setAsVariant(Quotation.HouseIdFld->AsVariant());
    SalemanIdFld->setAsVariant(Quotation.SalemanIdFld->AsVariant());
    TQuotationDetail &from = *Quotation.Detail;
    copyLines(from, *Detail, [&] {
        copyGoods(from, *Detail);
        Detail->PriceFld->setAsVariant(from.PriceFld->AsVariant());
        // A quotation knows no discount; an order line without one would be worth nothing
        // wherever its amount is computed as quantity x price x discount.
        Detail->DiscountFld->setAsFloat(1);
    });
}

// ------------------------------------------------------------------------------------------
// Quotations

TQuotationMgr::TQuotationMgr()
    : TBillDocument({.Kind = TDocumentKind::Quotation,
                     .NewRight = 59,
                     .CheckRight = 58,
                     .PrintGroup = 55,
                     .RefuseApproved = true,
                     .RequireLines = true,
                     .RequireUnits = true,
                     .ExplainRefusedDrop = true})
    , Detail(std::make_unique<TQuotationDetail>())
    , QuotationWhere(std::make_unique<TQuotationWhere>())
    , QuotationListReport(std::make_unique<TQuotationListReport>())
    , PlanWhere(std::make_unique<TPlanWhere>())
    , PlanPickSet(std::make_unique<TPlanDtlsReport>())
    , WarePickSet(std::make_unique<TWareSet>())
{
    // No AfterAppend handler is set, so quotation lines get no default discount or suggested
    // price.
    setLines(Detail.get());
    CloseBill();
}

TQuotationMgr::~TQuotationMgr() = default;

TDataSet *TQuotationMgr::SearchSet() const
{
    return openSet(QuotationListReport->GetDataSet());
}

QList<TField *> TQuotationMgr::RequiredFields() const
{
    // A quotation needs only its business date.
    return {BizDateFld};
}

void TQuotationMgr::ComputeTotals()
{
    // Only the lines make up the total.
    TotalFundFld->setAsFloat(sumOfAmounts(*Detail, Detail->FundFld));
}

// ------------------------------------------------------------------------------------------
// Sales plans

TPlanMgr::TPlanMgr()
    : TBillDocument({.Kind = TDocumentKind::Plan,
                     .NewRight = 57,
                     .CheckRight = 56,
                     .PrintGroup = 54,
                     .ExplainRefusedDrop = true})
    , Detail(std::make_unique<TPlanDetail>())
    , PlanWhere(std::make_unique<TPlanWhere>())
    , PlanListReport(std::make_unique<TPlanListReport>())
{
    // Plans keep the default rules: they may be saved without lines and after approval, and no
    // totals are computed before the write.
    setLines(Detail.get());
    CloseBill();
}

TPlanMgr::~TPlanMgr() = default;

TDataSet *TPlanMgr::SearchSet() const
{
    return openSet(PlanListReport->GetDataSet());
}

QList<TField *> TPlanMgr::RequiredFields() const
{
    // A plan needs only its business date.
    return {BizDateFld};
}
