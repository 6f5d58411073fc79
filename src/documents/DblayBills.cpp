// The money documents' defaults, required fields and totals.

#include "documents/DblayBills.h"

#include "data/Conversions.h"

namespace {

// Gives the set's data set only while it is active; a null set or a closed one gives null, so
// SearchSet stays null until the finder's Find has opened a search.
TDataSet *openSet(const TRecordSet *set)
{
    return set && set->DataSet()->Active() ? set->DataSet() : nullptr;
}

} // namespace

// ------------------------------------------------------------------------------------------
// Receipts

TReceiptBill::TReceiptBill()
    : TBillDocument({.Kind = TDocumentKind::Receipt, .NewRight = 24, .CheckRight = 26, .PrintGroup = 5})
    , Detail(std::make_unique<TReceiptDetail>())
    , Finder(std::make_unique<TReceiptFinder>())
{
    // Only the receipt has a line set, and it is handed to the document before CloseBill runs; the
    // other two money documents skip this step.
    setLines(Detail.get());
    CloseBill();
}

TReceiptBill::~TReceiptBill() = default;

TDataSet *TReceiptBill::SearchSet() const
{
    return openSet(Finder.get());
}

void TReceiptBill::ApplyDefaults()
{
    // A new receipt starts with Sign 1 and all three amounts at 0; DisFund is left unset here and
    // is filled only from the lines in DetailChange.
    SignFld->setAsInteger(1);
    PayFundFld->setAsFloat(0);
    PrefundFld->setAsFloat(0);
    OtherFundFld->setAsFloat(0);
}

QList<TField *> TReceiptBill::RequiredFields() const
{
    // Prefund, OtherFund and DisFund are not required, so a receipt may carry only the lines' sum
    // in PayFund.
    return {SignFld, BizDateFld, ClientIdFld, PayFundFld, BankIdFld, HandmanIdFld};
}

void TReceiptBill::DetailChange()
{
    // The base marks the receipt changed; the sums below run only in edit state, so browsing a
    // saved receipt never writes into its record.
    TBillOps::DetailChange();
    if (!IsEditing())
        return;
    // Money of four places, as the amounts are stored.
    PayFundFld->setAsCurrency(RoundDecimal(Detail->SumField(Detail->dlPayFundFld), 4));
    DisFundFld->setAsCurrency(RoundDecimal(Detail->SumField(Detail->dlDisFundFld), 4));
}

// ------------------------------------------------------------------------------------------
// Other receivables

TShldinBill::TShldinBill()
    : TBillDocument({.Kind = TDocumentKind::Shldin, .NewRight = 23, .CheckRight = 25, .PrintGroup = 6})
    , Finder(std::make_unique<TShldinFinder>())
{
    CloseBill();
}

TShldinBill::~TShldinBill() = default;

TDataSet *TShldinBill::SearchSet() const
{
    return openSet(Finder.get());
}

void TShldinBill::ApplyDefaults()
{
    // Only Sign is defaulted; FundFld is left empty, and RequiredFields names it.
    SignFld->setAsInteger(1);
}

QList<TField *> TShldinBill::RequiredFields() const
{
    // Other receivables need a client and an item but no bank, unlike receipts.
    return {SignFld, BizDateFld, ClientIdFld, ItemIdFld, FundFld, HandmanIdFld};
}

// ------------------------------------------------------------------------------------------
// Expenses

TOutlayBill::TOutlayBill()
    : TBillDocument({.Kind = TDocumentKind::Outlay, .NewRight = 63, .CheckRight = 64, .PrintGroup = 59})
    , Finder(std::make_unique<TOutlayFinder>())
{
    CloseBill();
}

TOutlayBill::~TOutlayBill() = default;

TDataSet *TOutlayBill::SearchSet() const
{
    return openSet(Finder.get());
}

void TOutlayBill::ApplyDefaults()
{
    // Sign is set to 1 although RequiredFields does not list it.
    SignFld->setAsInteger(1);
}

QList<TField *> TOutlayBill::RequiredFields() const
{
    // Expenses need neither client nor Sign; the bank, warehouse and salesman may stay empty.
    return {BizDateFld, ItemIdFld, FundFld, HandmanIdFld};
}
