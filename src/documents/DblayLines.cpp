// The line sets: reading and writing the lines of a document, deleted lines, goods lines and
// their arithmetic.

#include "documents/Dblay.h"

#include "data/Conversions.h"
#include "masterdata/SharedSettings.h"

#include <QScopeGuard>

namespace {

// Used both as the names of the hidden key fields and as the names of the :dlId and :MastId
// statement parameters, so field and parameter always match.
const QString dlIdName = QStringLiteral("dlId");
const QString mastIdName = QStringLiteral("MastId");

using K = TBindKind;

// Drops the line being added or changed when the work fails, and lets the error go on.
template<class Work>
void orCancel(TDataSet *dataSet, Work &&work)
{
    // The caller has already appended or started editing a record; if any step throws, Cancel
    // drops that record so no half-filled line stays in the set, and the rethrow still hands the
    // error to the caller.
    try {
        work();
    } catch (...) {
        dataSet->Cancel();
        throw;
    }
}

// True only while a record is being inserted or edited, which is when a pending change still has
// to be posted.
bool isEditing(const TDataSet *dataSet)
{
    return dataSet->State() == TDataSetState::Edit || dataSet->State() == TDataSetState::Insert;
}

} // namespace

// ------------------------------------------------------------------------------------------
// TDetail

TDetail::TDetail(TLineStatements statements)
    : m_statements(std::move(statements))
{
    // Both key fields are hidden. A dlId of 0 marks a line that has no row in the table yet;
    // SaveLines inserts such lines and updates the others.
    dlIdFld = AddField<TIntegerField>(dlIdName, {.visible = false, .label = dlIdName});
    MastIdFld = AddField<TIntegerField>(mastIdName, {.visible = false, .label = mastIdName});
    // The handlers run after construction, so they reach the most derived operations.
    TDataSet *ds = DataSet();
    // InitLine runs before lineStarted, so its defaults are part of the snapshot and do not count
    // as changes by the user. For example, a sale line's Discount of 1 is not taken as an edited
    // discount.
    ds->AfterInsert = [this](TDataSet *) {
        InitLine();
        lineStarted();
    };
    ds->AfterEdit = [this](TDataSet *) { lineStarted(); };
    // The line arithmetic runs on every post, including posts made by AddWare, ScanWare and
    // ResetLineIds; an error thrown there reaches the code that called Post.
    ds->BeforePost = [this](TDataSet *) { CalcLine(); };
    // The snapshot is dropped before OnChange is told, so a handler that starts a new edit begins
    // with a clean state.
    ds->AfterPost = [this](TDataSet *) {
        lineEnded();
        DoChange();
    };
    ds->AfterCancel = [this](TDataSet *) { lineEnded(); };
    ds->OnCalcFields = [this](TDataSet *) { CalcFields(); };
    // A saved line deleted here or in a grid is deleted from the table on the next save.
    ds->BeforeDelete = [this](TDataSet *) {
        const int id = dlIdFld->AsInteger();
        if (id > 0)
            DeletedIds = DeletedIds.isEmpty() ? QString::number(id)
                                              : QStringLiteral("%1, %2").arg(DeletedIds).arg(id);
    };
    // Tells OnChange after every delete, whether or not the line had been saved.
    ds->AfterDelete = [this](TDataSet *) { DoChange(); };
}

TDetail::~TDetail()
{
    // The handlers call into the set, which is going: no close may reach them.
    TDataSet *ds = DataSet();
    // Every handler set in the constructor is cleared here: all five in this statement and the
    // other three in the next.
    ds->AfterInsert = ds->AfterEdit = ds->BeforePost = ds->AfterPost = ds->AfterCancel = nullptr;
    ds->OnCalcFields = ds->BeforeDelete = ds->AfterDelete = nullptr;
}

// OnChange is optional; with no handler set, a change is simply not reported.
void TDetail::DoChange()
{
    if (OnChange)
        OnChange(this);
}

// Replaces the set's contents with the stored lines of one document.
void TDetail::OpenLines(int MastId)
{
    // In the order the lines were written: an update must not move a line on reloading.
    OpenSql(QStringLiteral("select * from %1 where MastId=:MastId order by dlId").arg(m_statements.Table),
            {{mastIdName, MastId}});
    // Ids recorded before reloading belonged to the old contents; keeping them would delete rows
    // on the next save that the user never removed here.
    DeletedIds.clear();
}

// Removes every stored line of the document, whatever its dlId.
void TDetail::DeleteLines(int MastId)
{
    gDatabase->Execute(QStringLiteral("delete from %1 where MastId=:MastId").arg(m_statements.Table),
                       {{mastIdName, MastId}});
}

// Visits every line from first to last. Controls are disabled so grids do not follow each step,
// and the guard runs even when work throws: it returns to the first line while the set is still
// open and enables the controls again.
template<class Work>
void TDetail::forEachLine(Work &&work)
{
    TDataSet *ds = DataSet();
    ds->DisableControls();
    const auto wake = qScopeGuard([ds] {
        if (ds->Active())
            ds->First();
        ds->EnableControls();
    });
    for (ds->First(); !ds->Eof(); ds->Next())
        work();
}

// dlId is bound only when it is above 0. The database-keyed insert passes 0, so its statement,
// which has no :dlId, gets no such parameter. MastId comes next, then one value per column binding
// in the order of the bindings.
void TDetail::bindAndExecute(const QString &sql, int dlId, int MastId)
{
    TDBParameters params;
    if (dlId > 0)
        params.append({dlIdName, dlId});
    params.append({mastIdName, MastId});
    AppendBindingValues(params, DataSet(), m_statements.Bindings);
    gDatabase->Execute(sql, params);
}

// There are two ways of saving. Database-keyed lines are all deleted and inserted again.
// Program-keyed lines are updated in place, inserted with new ids, or deleted by the ids that
// BeforeDelete recorded.
void TDetail::SaveLines(int MastId)
{
    TDataSet *ds = DataSet();
    // The stored lines are deleted before any check, so a closed set ends with the document having
    // no stored lines.
    if (KeyedByDatabase()) {
        DeleteLines(MastId);
        // The line still being typed is posted and the set is brought out of editing, so the loop
        // writes that line too.
        PostEdits();
        if (isEditing(ds))
            ds->CheckBrowseMode();
        if (!ds->Active())
            return;
        forEachLine([&] { bindAndExecute(m_statements.Insert, 0, MastId); });
        return;
    }

    // Same order as above: the pending line is finished before the ids and values are read.
    PostEdits();
    if (isEditing(ds))
        ds->CheckBrowseMode();
    // DeletedIds is a comma-separated list of integers built by BeforeDelete, placed straight into
    // the in list.
    if (!DeletedIds.isEmpty()) {
        // Only lines of this document: ids listed by an earlier attempt may have been taken
        // by another document's lines since.
        gDatabase->Execute(QStringLiteral("delete from %1 where MastId=:MastId and dlId in (%2)")
                                   .arg(m_statements.Table, DeletedIds),
                           {{mastIdName, MastId}});
    }
    if (!ds->Active())
        return;
    // The highest dlId of the whole table is read once, at the first new line, and then counted
    // up. With a stored maximum of 40, two new lines get 41 and 42. An empty table gives null,
    // read as 0, so the first new line gets 1.
    int running = 0;
    forEachLine([&] {
        int id = dlIdFld->AsInteger();
        QString sql = m_statements.Update;
        // A line still at dlId 0 is inserted; a line with an id is updated under that id.
        if (id == 0) {
            if (running == 0)
                running = gDatabase->Scalar(QStringLiteral("select max(dlId) from %1").arg(m_statements.Table))
                                  .toInt();
            id = ++running;
            sql = m_statements.Insert;
        }
        bindAndExecute(sql, id, MastId);
    });
}

// Sets every line back to dlId 0, so the next program-keyed save inserts each line under a new id
// instead of updating rows.
void TDetail::ResetLineIds()
{
    // Every line is new now; nothing of a saved document is left to delete.
    DeletedIds.clear();
    TDataSet *ds = DataSet();
    if (!ds->Active())
        return;
    forEachLine([&] {
        // Each Edit and Post runs the handlers, so CalcLine and OnChange also run once for each
        // line here.
        ds->Edit();
        dlIdFld->setAsInteger(0);
        ds->Post();
    });
}

// The delete goes through the data set, so BeforeDelete records a saved id and AfterDelete tells
// OnChange.
void TDetail::Delete()
{
    // The data set's delete events record the id and tell OnChange.
    TRecordSet::Delete();
}

// ------------------------------------------------------------------------------------------
// TWareDetail

TWareDetail::TWareDetail(TLineStatements statements)
    : TDetail(std::move(statements))
{
    // The shown labels of colour, size and property become the captions of the three text columns.
    const TWareLabels labels = gWareLabels.Shown();
    // The ware id field also carries the goods' CostPriceFld, InnerPriceFld and ProfitRateFld,
    // which TSaleDetail::CalcLine copies into the line.
    WareIdFld = new TWareIdFld(DataSet());
    WareColorFld = AddField<TWideStringField>(QStringLiteral("WareColor"),
                                              {.size = 30, .label = labels.Color});
    WareSizeFld = AddField<TWideStringField>(QStringLiteral("WareSize"),
                                             {.size = 30, .label = labels.Size});
    WarePropFld = AddField<TWideStringField>(QStringLiteral("WareProp"),
                                             {.size = 30, .label = labels.Prop});
    UnitIdFld = new TUnitIdFld(DataSet());
    QtyFld = AddField<TFloatField>(QStringLiteral("Qty"), {.label = QStringLiteral("数量")});

    // Watches field changes in order to remember which of the priced fields the user touched last;
    // calcAmount reads this when deciding whether the amount or the rate leads.
    m_watch = std::make_unique<TDataSource>(DataSet());
    QObject::connect(m_watch.get(), &TDataSource::fieldChanged, m_watch.get(), [this](TField *field) {
        // Only the fields of the arithmetic; the others say nothing about which of them leads.
        static const QStringList priced = {QStringLiteral("Qty"), QStringLiteral("Price"),
                                           QStringLiteral("Discount"), QStringLiteral("Fund")};
        // Writes made by calcAmount itself are ignored through m_calculating, so rounding or a
        // computed amount never counts as the user's edit.
        if (field && !m_calculating && priced.contains(field->FieldName(), Qt::CaseInsensitive))
            m_lastEdited = field;
    });
}

void TWareDetail::CheckWare(int WareId)
{
    // Locate is tried only when the global goods set exists and is open.
    auto found = [WareId] {
        return gWareSet && gWareSet->DataSet()->Active()
                && gWareSet->DataSet()->Locate(QStringLiteral("Id"), WareId);
    };
    // The goods set is reopened only when the first lookup fails, and it is searched once more;
    // the error comes only after both tries miss.
    if (found())
        return;
    // Goods another workstation added since the goods were read.
    OpenGlobalSet(gWareSet);
    if (!found())
        throw EDocumentError(QStringLiteral("找不到该货品资料."));
}

// Returns the id of the first unit in the global unit set, or 0 when that set is missing, closed
// or empty. It also moves the unit set to its first record.
int TWareDetail::FirstUnitId()
{
    if (!gUnitSet || !gUnitSet->DataSet()->Active() || gUnitSet->DataSet()->IsEmpty())
        return 0;
    gUnitSet->DataSet()->First();
    return gUnitSet->IdFld->AsInteger();
}

// Adds one goods line and posts it. A goods id that cannot be found cancels the appended line and
// throws.
void TWareDetail::AddWare(int WareId, const QString &WareColor, const QString &WareSize,
                          const QString &WareProp)
{
    TDataSet *ds = DataSet();
    ds->Append();
    orCancel(ds, [&] {
        CheckWare(WareId);
        WareIdFld->setAsInteger(WareId);
        WareColorFld->setAsString(WareColor);
        WareSizeFld->setAsString(WareSize);
        WarePropFld->setAsString(WareProp);
        // With no unit available, the unit is left empty instead of being set to 0.
        if (const int unit = FirstUnitId())
            UnitIdFld->setAsInteger(unit);
        // AfterAppend runs before the post, so whatever it fills in is part of the posted line and
        // of its arithmetic.
        if (AfterAppend)
            AfterAppend(this);
        ds->Post();
    });
    QtyFld->FocusControl();
}

void TWareDetail::ScanWare(int WareId)
{
    TDataSet *ds = DataSet();
    // A line still being typed is finished first, so the check below sees stored values.
    if (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert) {
        PostEdits();
        ds->Post();
    }
    const int unit = FirstUnitId();
    if (ds->Active() && !ds->IsEmpty()) {
        ds->Last();
        // Only the last line is compared. Scanning A, A, A gives one line with Qty 3, while A, B,
        // A gives three lines.
        if (WareIdFld->AsInteger() == WareId && UnitIdFld->AsInteger() == unit) {
            ds->Edit();
            orCancel(ds, [&] {
                // The quantity changes inside an edit, so calcAmount sees it as changed and works
                // the amount out again from the price.
                QtyFld->setAsFloat(QtyFld->AsFloat() + 1);
                ds->Post();
            });
            return;
        }
    }
    // The new line is posted with an empty quantity first. Setting Qty to 1 in a separate edit
    // then counts as a change to the quantity, so the amount is computed.
    AddWare(WareId, QString(), QString(), QString());
    ds->Edit();
    orCancel(ds, [&] {
        QtyFld->setAsFloat(1);
        ds->Post();
    });
}

// Looks for a goods id by barcode first and then by code. Returns 0 for an empty code, a closed or
// missing goods set, or no match.
int TWareDetail::FindWareByCode(const QString &code)
{
    if (code.isEmpty() || !gWareSet || !gWareSet->DataSet()->Active())
        return 0;
    TDataSet *wares = gWareSet->DataSet();
    QVariant id = wares->Lookup(QStringLiteral("Barcode"), code, QStringLiteral("Id"));
    if (id.isNull())
        id = wares->Lookup(QStringLiteral("Code"), code, QStringLiteral("Id"));
    return id.isNull() ? 0 : id.toInt();
}

// Returns true when there is no current line to change (the set is closed or empty), and false
// after the current line has been changed to the new goods.
bool TWareDetail::ChangeWare(int WareId)
{
    TDataSet *ds = DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return true;
    ds->Edit();
    orCancel(ds, [&] {
        CheckWare(WareId);
        WareIdFld->setAsInteger(WareId);
        ds->Post();
    });
    return false;
}

// Takes a snapshot of every data field's value at the start of an insert or edit; calculated
// fields are left out. calcAmount compares against this snapshot to tell which values the user
// changed.
void TWareDetail::lineStarted()
{
    m_lastEdited = nullptr;
    m_started.clear();
    for (TField *f : DataSet()->Fields()) {
        if (f->FieldKind() == TFieldKind::Data)
            m_started.append({f, f->AsVariant()});
    }
}

void TWareDetail::lineEnded()
{
    m_lastEdited = nullptr;
    m_started.clear();
}

// priceFld and fundFld must not be null; discountFld may be null, and the discount is then 1. The
// guard clears m_calculating even when the arithmetic throws.
void TWareDetail::calcAmount(TField *priceFld, TField *discountFld, TField *fundFld)
{
    m_calculating = true;
    const auto done = qScopeGuard([this] { m_calculating = false; });

    // A field that is null or not in the snapshot counts as unchanged.
    auto changed = [this](TField *f) {
        if (!f)
            return false;
        for (const auto &[field, value] : std::as_const(m_started)) {
            if (field == f)
                return value != f->AsVariant();
        }
        return false;
    };
    const bool rateChanged = changed(QtyFld) || changed(priceFld) || changed(discountFld);
    // The amount leads when the user changed it after the quantity, price and discount, or
    // changed none of them.
    bool amountLeads = false;
    // If the amount was edited last, the amount leads. If another priced field was edited after
    // it, the rate leads. With no edit recorded, the amount leads only when the quantity, price
    // and discount are all as they were.
    if (changed(fundFld)) {
        if (m_lastEdited == fundFld)
            amountLeads = true;
        else if (m_lastEdited)
            amountLeads = false;
        else
            amountLeads = !rateChanged;
    }

    // Each value is rounded to its own display format before it is used, so the stored line
    // matches what is shown.
    if (!QtyFld->IsNull())
        QtyFld->setAsFloat(RoundByFormat(QtyFld->AsFloat(), gQtyFormat));
    if (!priceFld->IsNull())
        priceFld->setAsFloat(RoundByFormat(priceFld->AsFloat(), gPriceFormat));
    if (!fundFld->IsNull())
        fundFld->setAsFloat(RoundByFormat(fundFld->AsFloat(), gMoneyFormat));
    // An empty discount is no discount, and the line says so: stored empty it would be read
    // back as 0 by the next edit and by every report that multiplies by it.
    if (discountFld && discountFld->IsNull())
        discountFld->setAsFloat(1);
    const double discount = discountFld ? discountFld->AsFloat() : 1.0;

    // Price = amount / quantity / discount. For example, an amount of 27 with Qty 3 and Discount
    // 0.9 gives a price of 10. A quantity or discount of 0 throws instead of dividing.
    auto priceFromAmount = [&] {
        if (QtyFld->AsFloat() == 0)
            throw EDocumentError(QStringLiteral("数量为零,不能由金额算出单价."));
        if (discount == 0)
            throw EDocumentError(QStringLiteral("折率为零,不能由金额算出单价."));
        priceFld->setAsFloat(RoundByFormat(fundFld->AsFloat() / QtyFld->AsFloat() / discount,
                                           gMoneyFormat));
    };

    const bool haveQty = !QtyFld->IsNull();
    const bool havePrice = !priceFld->IsNull();
    const bool haveFund = !fundFld->IsNull();
    // When the amount leads, the price follows from it; this needs both a quantity and an amount.
    if (amountLeads && haveQty && haveFund) {
        priceFromAmount();
    } else if (haveQty && havePrice && (!haveFund || rateChanged)) {
        fundFld->setAsFloat(
                RoundByFormat(QtyFld->AsFloat() * priceFld->AsFloat() * discount, gMoneyFormat));
    } else if (!havePrice && haveQty && haveFund) {
        priceFromAmount();
    }
}

// ------------------------------------------------------------------------------------------
// The five line sets

TSaleDetail::TSaleDetail()
    : TWareDetail(LineStatements(QStringLiteral("saledl"), true,
                                 ColumnBindings({{"WareId", K::Reference},
                                                 {"WareColor", K::Text},
                                                 {"WareSize", K::Text},
                                                 {"WareProp", K::Text},
                                                 {"UnitId", K::Reference},
                                                 {"Qty", K::Float},
                                                 {"Price", K::Float},
                                                 {"Discount", K::Float},
                                                 {"Fund", K::Float},
                                                 {"dlNote", K::Text},
                                                 {"CostPrice", K::Float},
                                                 {"InnerPrice", K::Float},
                                                 {"ProfitRate", K::Integer}})))
{
    // Price, discount, amount and note are shown. Cost, settlement price and profit rate are
    // hidden and filled from the goods on each post.
    PriceFld = AddField<TFloatField>(QStringLiteral("Price"), {.label = QStringLiteral("单价")});
    DiscountFld = AddField<TFloatField>(QStringLiteral("Discount"), {.label = QStringLiteral("折率")});
    FundFld = AddField<TFloatField>(QStringLiteral("Fund"), {.label = QStringLiteral("金额")});
    dlNoteFld = AddField<TWideStringField>(QStringLiteral("dlNote"),
                                           {.size = 50, .label = QStringLiteral("备注")});
    CostPriceFld = AddField<TFloatField>(QStringLiteral("CostPrice"),
                                         {.visible = false, .label = QStringLiteral("入库价")});
    InnerPriceFld = AddField<TFloatField>(QStringLiteral("InnerPrice"),
                                          {.visible = false, .label = QStringLiteral("结算价")});
    ProfitRateFld = AddField<TIntegerField>(QStringLiteral("ProfitRate"),
                                            {.visible = false, .label = QStringLiteral("提成率")});
}

void TSaleDetail::InitLine()
{
    // A new sale line starts with no discount (a rate of 1). Because this runs before the
    // snapshot, the default does not count as the user's change.
    DiscountFld->setAsFloat(1);
    dlNoteFld->setAsString(QString());
}

// The goods' current values replace the line's on every post, and an empty goods value clears the
// line's value. The arithmetic runs afterwards.
void TSaleDetail::CalcLine()
{
    // A line records the goods' costs as they were when it was last posted.
    WareIdFld->CostPriceFld->IsNull() ? CostPriceFld->Clear()
                                      : CostPriceFld->setAsFloat(WareIdFld->CostPriceFld->AsFloat());
    WareIdFld->InnerPriceFld->IsNull()
            ? InnerPriceFld->Clear()
            : InnerPriceFld->setAsFloat(WareIdFld->InnerPriceFld->AsFloat());
    WareIdFld->ProfitRateFld->IsNull()
            ? ProfitRateFld->Clear()
            : ProfitRateFld->setAsInteger(WareIdFld->ProfitRateFld->AsInteger());
    calcAmount(PriceFld, DiscountFld, FundFld);
}

// Appends and posts a complete sale line. On the post the amount follows from the rate: Qty 2,
// Price 15 and Discount 0.8 give 24. A goods id that cannot be found cancels the line and throws.
void TSaleDetail::AddLine(int WareId, const QString &WareColor, const QString &WareSize,
                          const QString &WareProp, double Qty, double Price, double Discount,
                          const QString &dlNote, int UnitId)
{
    TDataSet *ds = DataSet();
    ds->Append();
    orCancel(ds, [&] {
        CheckWare(WareId);
        WareIdFld->setAsInteger(WareId);
        WareColorFld->setAsString(WareColor);
        WareSizeFld->setAsString(WareSize);
        WarePropFld->setAsString(WareProp);
        QtyFld->setAsFloat(Qty);
        PriceFld->setAsFloat(Price);
        DiscountFld->setAsFloat(Discount);
        dlNoteFld->setAsString(dlNote);
        // A line without a unit would be left out of the profit reports.
        if (const int unit = UnitId > 0 ? UnitId : FirstUnitId())
            UnitIdFld->setAsInteger(unit);
        ds->Post();
    });
    QtyFld->FocusControl();
}

TOrderDetail::TOrderDetail()
    : TWareDetail(LineStatements(QStringLiteral("orderfrmdl"), true,
                                 ColumnBindings({{"WareId", K::Reference},
                                                 {"WareColor", K::Text},
                                                 {"WareSize", K::Text},
                                                 {"WareProp", K::Text},
                                                 {"UnitId", K::Reference},
                                                 {"Qty", K::Float},
                                                 {"Price", K::Float},
                                                 {"Discount", K::Float},
                                                 {"Fund", K::Float},
                                                 {"dlNote", K::Text}})))
{
    // The same priced columns as a sale line, without the cost fields.
    PriceFld = AddField<TFloatField>(QStringLiteral("Price"), {.label = QStringLiteral("单价")});
    DiscountFld = AddField<TFloatField>(QStringLiteral("Discount"), {.label = QStringLiteral("折率")});
    FundFld = AddField<TFloatField>(QStringLiteral("Fund"), {.label = QStringLiteral("金额")});
    dlNoteFld = AddField<TWideStringField>(QStringLiteral("dlNote"),
                                           {.size = 50, .label = QStringLiteral("备注")});
}

void TOrderDetail::CalcLine()
{
    calcAmount(PriceFld, DiscountFld, FundFld);
}

// Reads the unit of a stored order line straight from the table by its dlId, and returns 0 when
// the result is null.
int TOrderDetail::UnitOfLine(int dlId)
{
    const QVariant unit = gDatabase->Scalar(
            QStringLiteral("select UnitId from orderfrmdl where dlId=:dlId"),
            {{QStringLiteral("dlId"), dlId}});
    return unit.isNull() ? 0 : unit.toInt();
}

// Price and Fund are bound as Value, so an empty price or amount is written as null instead of 0.
TQuotationDetail::TQuotationDetail()
    : TWareDetail(LineStatements(QStringLiteral("quotationfrmdl"), true,
                                 ColumnBindings({{"WareId", K::Reference},
                                                 {"WareColor", K::Text},
                                                 {"WareSize", K::Text},
                                                 {"WareProp", K::Text},
                                                 {"UnitId", K::Reference},
                                                 {"Qty", K::Float},
                                                 {"Price", K::Value},
                                                 {"Fund", K::Value},
                                                 {"dlNote", K::Text}})))
{
    PriceFld = AddField<TFloatField>(QStringLiteral("Price"), {.label = QStringLiteral("单价")});
    FundFld = AddField<TFloatField>(QStringLiteral("Fund"), {.label = QStringLiteral("金额")});
    dlNoteFld = AddField<TWideStringField>(QStringLiteral("dlNote"),
                                           {.size = 50, .label = QStringLiteral("备注")});
}

void TQuotationDetail::CalcLine()
{
    // There is no discount field, so calcAmount uses a discount of 1.
    calcAmount(PriceFld, nullptr, FundFld);
}

// Plan lines are keyed by the database and have no price or amount; no CalcLine is defined here.
TPlanDetail::TPlanDetail()
    : TWareDetail(LineStatements(QStringLiteral("planfrmdl"), false,
                                 ColumnBindings({{"WareId", K::Reference},
                                                 {"WareColor", K::Text},
                                                 {"WareSize", K::Text},
                                                 {"WareProp", K::Text},
                                                 {"Qty", K::Float},
                                                 {"dlNote", K::Text}})))
{
    dlNoteFld = AddField<TWideStringField>(QStringLiteral("dlNote"),
                                           {.size = 50, .label = QStringLiteral("备注")});
}

void TPlanDetail::InitLine()
{
    // A new plan line starts with an empty note instead of a null one.
    dlNoteFld->setAsString(QString());
}

// Receipt lines refer to sales, carry no goods arithmetic and are keyed by the database.
TReceiptDetail::TReceiptDetail()
    : TDetail(LineStatements(QStringLiteral("receiptdl"), false,
                             ColumnBindings({{"SaleId", K::Reference},
                                             {"SaleCode", K::Text},
                                             {"dlPayFund", K::Currency},
                                             {"dlDisFund", K::Currency},
                                             {"dlNote", K::Text}})))
{
    SaleIdFld = AddField<TIntegerField>(QStringLiteral("SaleId"),
                                        {.visible = false, .label = QStringLiteral("SaleId")});
    SaleCodeFld = AddField<TWideStringField>(QStringLiteral("SaleCode"),
                                             {.size = 20, .label = QStringLiteral("销售单号")});
    dlPayFundFld = AddField<TFloatField>(QStringLiteral("dlPayFund"),
                                         {.label = QStringLiteral("本次结算")});
    dlDisFundFld = AddField<TFloatField>(QStringLiteral("dlDisFund"),
                                         {.label = QStringLiteral("本次折扣")});
    dlNoteFld = AddField<TWideStringField>(QStringLiteral("dlNote"),
                                           {.size = 50, .label = QStringLiteral("备注")});
}

// Appends and posts one receipt line for a sale, with the paid amount rounded to 4 decimals, the
// same precision as its Currency binding. The line is cancelled if filling it throws.
void TReceiptDetail::AddSale(int SaleId, const QString &SaleCode, double PayFund)
{
    TDataSet *ds = DataSet();
    ds->Append();
    orCancel(ds, [&] {
        SaleIdFld->setAsInteger(SaleId);
        SaleCodeFld->setAsString(SaleCode);
        dlPayFundFld->setAsCurrency(RoundDecimal(PayFund, 4));
        ds->Post();
    });
    dlPayFundFld->FocusControl();
}

// ------------------------------------------------------------------------------------------

QVariant LastQuotedPrice(int ClientId, int WareId)
{
    // Gives the price of the client's latest quotation for the goods, ordered by business date and
    // then by the highest dlId when dates are equal. The result is whatever Scalar returns, which
    // may be null when there is no quote or its price was left empty.
    return gDatabase->Scalar(
            QStringLiteral("select d.Price from quotationfrm m, quotationfrmdl d where m.Id=d.MastId "
                           "and m.ClientId=:ClientId and d.WareId=:WareId "
                           "order by m.BizDate desc, d.dlId desc limit 1"),
            {{QStringLiteral("ClientId"), ClientId}, {QStringLiteral("WareId"), WareId}});
}
