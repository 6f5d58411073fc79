// The header sets of the seven documents and the finders of the money documents.

#include "documents/Dblay.h"

#include "data/Conversions.h"

namespace {

// Serves as the column name, the parameter name and the name WriteHeader looks for to put in the
// computed Id, so it must match the "Id" of every binding list.
const QString idName = QStringLiteral("Id");

using K = TBindKind;

// The search of a finder: the used bounds as conditions on BizDate, lower bound first.
QString dateCondition(const TDateBound &from, const TDateBound &to)
{
    // Each used bound adds a clause that starts with " and ", so the clauses can be joined without
    // knowing which one comes first.
    QString where;
    if (from.Use)
        where += QStringLiteral(" and BizDate>=") + gDatabase->SqlDate(from.Value.date());
    if (to.Use)
        where += QStringLiteral(" and BizDate<=") + gDatabase->SqlDate(to.Value.date());
    // The first " and " (five characters) becomes "where ": with only the lower bound used, " and
    // BizDate>=d" turns into "where BizDate>=d". With no bound used the result stays empty, and
    // the finder selects every row.
    if (!where.isEmpty())
        where.replace(0, 5, QStringLiteral("where "));
    return where;
}

} // namespace

// ------------------------------------------------------------------------------------------
// TBillMaster

TBillMaster::TBillMaster(const QString &table, const QString &prefix,
                         const TColumnBindings &bindings)
    : m_table(table)
    , m_prefix(prefix)
    , m_bindings(bindings)
{
    // Every binding column, Id included, goes into the insert. With bindings Id, Code, Note the
    // insert names (Id,Code,Note) and the update becomes "set Code=:Code,Note=:Note where Id=:Id".
    QStringList columns;
    for (const TColumnBinding &b : bindings)
        columns.append(b.Column);
    m_insertSql = InsertStatement(table, columns);
    // Id is removed before the set list is built, so an update never changes the key and matches
    // its row only through the where clause.
    columns.removeAll(idName);
    m_updateSql = QStringLiteral("update %1 set %2 where Id=:Id")
                          .arg(table, SetList(columns, QStringLiteral(",")));
}

void TBillMaster::addIdField(const QString &caption)
{
    // The Id is hidden; its caption differs by document, "ID" or "Id".
    IdFld = AddField<TIntegerField>(idName, {.visible = false, .label = caption});
}

void TBillMaster::addCodeField(const QString &caption)
{
    CodeFld = AddField<TWideStringField>(QStringLiteral("Code"), {.size = 20, .label = caption});
}

void TBillMaster::addBizDateField()
{
    BizDateFld = AddField<TDateTimeField>(QStringLiteral("BizDate"), {.label = QStringLiteral("日期")});
}

// Checkman and CheckTime become fields but appear in none of the seven binding lists, so
// WriteHeader never writes them; only Approve and WithdrawApproval do.
void TBillMaster::addStampFields()
{
    BillmanFld = AddField<TWideStringField>(QStringLiteral("Billman"),
                                            {.size = 20, .label = QStringLiteral("制单人")});
    BillTimeFld = AddField<TDateTimeField>(QStringLiteral("BillTime"),
                                           {.label = QStringLiteral("制单时间")});
    CheckmanFld = AddField<TWideStringField>(QStringLiteral("Checkman"),
                                             {.size = 20, .label = QStringLiteral("审核人")});
    CheckTimeFld = AddField<TDateTimeField>(QStringLiteral("CheckTime"),
                                            {.label = QStringLiteral("审核时间")});
    NoteFld = AddField<TWideStringField>(QStringLiteral("Note"),
                                         {.size = 50, .label = QStringLiteral("备注")});
}

int TBillMaster::LastId()
{
    // On an empty table max gives null, which converts to 0.
    return gDatabase->Scalar(QStringLiteral("select max(Id) from %1").arg(m_table)).toInt();
}

int TBillMaster::PriorId()
{
    // With no record shown, both Prior and Next go to the newest header.
    if (!DataSet()->Active() || DataSet()->IsEmpty())
        return LastId();
    const int current = IdFld->AsInteger();
    // Finds the largest Id below the current one. With Ids 3, 5 and 8 and current 5 it gives 3;
    // with current 3 nothing lies below, the null becomes 0, and the current Id 3 is kept.
    const int id = gDatabase->Scalar(QStringLiteral("select max(Id) from %1 where Id<:Id").arg(m_table),
                                     {{idName, current}})
                           .toInt();
    return id == 0 ? current : id;
}

int TBillMaster::NextId()
{
    if (!DataSet()->Active() || DataSet()->IsEmpty())
        return LastId();
    const int current = IdFld->AsInteger();
    // Mirrors PriorId with the smallest Id above: with current 5 it gives 8, and with current 8 it
    // stays at 8.
    const int id = gDatabase->Scalar(QStringLiteral("select min(Id) from %1 where Id>:Id").arg(m_table),
                                     {{idName, current}})
                           .toInt();
    return id == 0 ? current : id;
}

bool TBillMaster::OpenById(int Id)
{
    // True only when exactly one row came back; Ids start at max+1 from 1, so -1 matches no row
    // and leaves an empty set.
    return OpenSql(QStringLiteral("select * from %1 where Id=:Id").arg(m_table), {{idName, Id}}) == 1;
}

int TBillMaster::WriteHeader()
{
    TDataSet *ds = DataSet();
    // The record is put into edit state only when it is not already in Edit or Insert, so an
    // insert in progress is not disturbed.
    if (ds->State() != TDataSetState::Edit && ds->State() != TDataSetState::Insert)
        ds->Edit();
    // Pending control edits are written into the fields first, so the values bound below are the
    // ones on screen.
    PostEdits();
    int id = IdFld->AsInteger();
    QString sql = m_updateSql;
    // An Id of 0 marks a header not yet written: it gets the table's maximum plus one (41 gives
    // 42), read here just before the insert.
    if (id == 0) {
        id = gDatabase->Scalar(QStringLiteral("select max(Id) from %1").arg(m_table)).toInt() + 1;
        // A new header always gets a fresh number, replacing whatever CodeFld held.
        CodeFld->setAsString(NewBillCode(m_prefix, m_table));
        sql = m_insertSql;
    }
    TDBParameters params;
    params.reserve(m_bindings.size());
    // Binds the parameters in binding order from the fields of the same name; a new header's Id
    // field still binds 0 here.
    AppendBindingValues(params, ds, m_bindings);
    // The Id parameter gets the computed Id, so the insert uses the new Id and the update keys on
    // the current one.
    for (TDBParameter &p : params) {
        if (p.Name == idName)
            p.Value = id;
    }
    // A failing statement raises here before the Id is returned; IdFld is never set by this
    // method, which the plan, receipt, receivable and expense SaveMaster do themselves.
    gDatabase->Execute(sql, params);
    return id;
}

void TBillMaster::Delete()
{
    // On a closed or empty set nothing is deleted and nothing is raised.
    if (!DataSet()->Active() || DataSet()->IsEmpty())
        return;
    // The row is deleted first; if the database refuses, the exception leaves before the local
    // record is removed, so the record is still shown.
    gDatabase->Execute(QStringLiteral("delete from %1 where Id=:Id").arg(m_table),
                       {{idName, IdFld->AsInteger()}});
    TRecordSet::Delete();
}

void TBillMaster::Approve(const QString &Checkman, const QDateTime &CheckTime)
{
    // Writes only the table row; CheckmanFld and CheckTimeFld of the open record keep their old
    // values until it is opened again.
    gDatabase->Execute(
            QStringLiteral("update %1 set Checkman=:Checkman, CheckTime=:CheckTime where Id=:Id")
                    .arg(m_table),
            {{QStringLiteral("Checkman"), Checkman},
             {QStringLiteral("CheckTime"), CheckTime},
             {idName, IdFld->AsInteger()}});
}

void TBillMaster::WithdrawApproval()
{
    // Clears both approval columns of the current header's row.
    gDatabase->Execute(
            QStringLiteral("update %1 set Checkman=null, CheckTime=null where Id=:Id").arg(m_table),
            {{idName, IdFld->AsInteger()}});
}

// ------------------------------------------------------------------------------------------
// The seven headers

TSaleMaster::TSaleMaster()
    : TBillMaster(QStringLiteral("sale"), QStringLiteral("CG"),
                  ColumnBindings({{"Id", K::Integer},
                                  {"Code", K::Text},
                                  {"OldCode", K::Text},
                                  {"BizDate", K::Date},
                                  {"ClientId", K::Reference},
                                  {"HouseId", K::Reference},
                                  {"TypeId", K::Reference},
                                  {"SalemanId", K::Reference},
                                  {"TotalFund", K::Value},
                                  {"Billman", K::Text},
                                  {"BillTime", K::DateTime},
                                  {"Conveyancer", K::Text},
                                  {"Transcosts", K::Value},
                                  {"Transcode", K::Text},
                                  {"DiscountFund", K::Value},
                                  {"Note", K::Text}}))
{
    // Values are bound by field name, so the field order here only sets how the fields appear and
    // may differ from the binding order.
    addIdField(QStringLiteral("ID"));
    addCodeField(QStringLiteral("编号"));
    OldCodeFld = AddField<TWideStringField>(QStringLiteral("OldCode"),
                                            {.size = 30, .label = QStringLiteral("单号")});
    addBizDateField();
    // The lookup fields are created on the header's data set instead of through AddField.
    HouseIdFld = new THouseIdFld(DataSet());
    SalemanIdFld = new TSalemanIdFld(DataSet());
    ClientIdFld = new TClientIdFld(DataSet());
    TypeIdFld = new TSaleTypeIdFld(DataSet());
    // On a delivery note TotalFund is a currency field but is bound as Value, so an empty total is
    // written as null, not 0.
    TotalFundFld = AddField<TCurrencyField>(QStringLiteral("TotalFund"),
                                            {.label = QStringLiteral("合计金额")});
    addStampFields();
    ConveyancerFld = AddField<TWideStringField>(QStringLiteral("Conveyancer"),
                                                {.size = 50, .label = QStringLiteral("运输商")});
    TranscostsFld = AddField<TFloatField>(QStringLiteral("Transcosts"),
                                          {.label = QStringLiteral("运输费用")});
    TranscodeFld = AddField<TWideStringField>(QStringLiteral("Transcode"),
                                              {.size = 50, .label = QStringLiteral("运单号")});
    DiscountFundFld = AddField<TFloatField>(QStringLiteral("DiscountFund"),
                                            {.label = QStringLiteral("折让")});
}

TOrderMaster::TOrderMaster()
    : TBillMaster(QStringLiteral("orderfrm"), QStringLiteral("CD"),
                  ColumnBindings({{"Id", K::Integer},
                                  {"Code", K::Text},
                                  {"OldCode", K::Text},
                                  {"BizDate", K::Date},
                                  {"ClientId", K::Reference},
                                  {"TypeId", K::Reference},
                                  {"HouseId", K::Reference},
                                  {"SalemanId", K::Reference},
                                  {"TotalFund", K::Value},
                                  {"TimeLimit", K::Date},
                                  {"Billman", K::Text},
                                  {"BillTime", K::DateTime},
                                  {"Note", K::Text}}))
{
    addIdField(QStringLiteral("ID"));
    addCodeField(QStringLiteral("编号"));
    OldCodeFld = AddField<TWideStringField>(QStringLiteral("OldCode"),
                                            {.size = 30, .label = QStringLiteral("单号")});
    addBizDateField();
    TypeIdFld = new TOrderTypeIdFld(DataSet());
    HouseIdFld = new THouseIdFld(DataSet());
    ClientIdFld = new TClientIdFld(DataSet());
    SalemanIdFld = new TSalemanIdFld(DataSet());
    TotalFundFld = AddField<TFloatField>(QStringLiteral("TotalFund"),
                                         {.label = QStringLiteral("折后货款")});
    // TimeLimit is bound as a Date, so any time of day in the field is dropped on write.
    TimeLimitFld = AddField<TDateTimeField>(QStringLiteral("TimeLimit"),
                                            {.label = QStringLiteral("交货期限")});
    addStampFields();
}

TQuotationMaster::TQuotationMaster()
    : TBillMaster(QStringLiteral("quotationfrm"), QStringLiteral("CD"),
                  ColumnBindings({{"Id", K::Integer},
                                  {"Code", K::Text},
                                  {"OldCode", K::Text},
                                  {"BizDate", K::Date},
                                  {"ClientId", K::Reference},
                                  {"HouseId", K::Reference},
                                  {"SalemanId", K::Reference},
                                  {"TotalFund", K::Value},
                                  {"TimeLimit", K::Date},
                                  {"Billman", K::Text},
                                  {"BillTime", K::DateTime},
                                  {"Note", K::Text}}))
{
    addIdField(QStringLiteral("ID"));
    addCodeField(QStringLiteral("编号"));
    OldCodeFld = AddField<TWideStringField>(QStringLiteral("OldCode"),
                                            {.size = 30, .label = QStringLiteral("单号")});
    addBizDateField();
    HouseIdFld = new THouseIdFld(DataSet());
    ClientIdFld = new TClientIdFld(DataSet());
    // The quotation's salesman column is read through the quotation-specific lookup field, under
    // the same field name as on other documents.
    SalemanIdFld = new TQuotmanIdFld(DataSet());
    TotalFundFld = AddField<TFloatField>(QStringLiteral("TotalFund"),
                                         {.label = QStringLiteral("合计")});
    TimeLimitFld = AddField<TDateTimeField>(QStringLiteral("TimeLimit"),
                                            {.label = QStringLiteral("有效期限")});
    addStampFields();
}

// Plan headers bind no client or amount; BatchNo is bound as Text, so an empty batch number is
// written as empty text.
TPlanMaster::TPlanMaster()
    : TBillMaster(QStringLiteral("planfrm"), QStringLiteral("PL"),
                  ColumnBindings({{"Id", K::Integer},
                                  {"Code", K::Text},
                                  {"BatchNo", K::Text},
                                  {"BizDate", K::Date},
                                  {"HouseId", K::Reference},
                                  {"TimeLimit", K::Date},
                                  {"Billman", K::Text},
                                  {"BillTime", K::DateTime},
                                  {"Note", K::Text}}))
{
    addIdField(QStringLiteral("ID"));
    addCodeField(QStringLiteral("编号"));
    addBizDateField();
    BatchNoFld = AddField<TWideStringField>(QStringLiteral("BatchNo"),
                                            {.size = 50, .label = QStringLiteral("批号")});
    HouseIdFld = new THouseIdFld(DataSet());
    TimeLimitFld = AddField<TDateTimeField>(QStringLiteral("TimeLimit"),
                                            {.label = QStringLiteral("销售期限")});
    addStampFields();
}

// Code, Billman and Note are bound as Value here, so an empty one is written as null, while
// delivery notes, orders, quotations and plans bind them as Text.
TReceiptMaster::TReceiptMaster()
    : TBillMaster(QStringLiteral("receipt"), QStringLiteral("FK"),
                  ColumnBindings({{"Id", K::Integer},
                                  {"Code", K::Value},
                                  {"BizDate", K::Date},
                                  {"ClientId", K::Reference},
                                  {"Prefund", K::Currency},
                                  {"OtherFund", K::Currency},
                                  {"BankId", K::Reference},
                                  {"PayFund", K::Currency},
                                  {"DisFund", K::Currency},
                                  {"Sign", K::Value},
                                  {"HandmanId", K::Reference},
                                  {"Billman", K::Value},
                                  {"BillTime", K::DateTime},
                                  {"Note", K::Value}}))
{
    addIdField(QStringLiteral("Id"));
    addCodeField(QStringLiteral("编号"));
    addBizDateField();
    ClientIdFld = new TClientIdFld(DataSet());
    PrefundFld = AddField<TFloatField>(QStringLiteral("Prefund"), {.label = QStringLiteral("预收")});
    OtherFundFld = AddField<TFloatField>(QStringLiteral("OtherFund"),
                                         {.label = QStringLiteral("其他款")});
    PayFundFld = AddField<TFloatField>(QStringLiteral("PayFund"),
                                       {.label = QStringLiteral("收款合计")});
    DisFundFld = AddField<TFloatField>(QStringLiteral("DisFund"),
                                       {.label = QStringLiteral("折扣合计")});
    // The total is a calculated field: no binding names it, so it is never written.
    TotalFundCalcFld = new TFloatField(DataSet(), QStringLiteral("TotalFundCalc"),
                                       TFieldKind::Calculated);
    applyFieldOptions(TotalFundCalcFld, {.label = QStringLiteral("合计")});
    SignFld = AddField<TIntegerField>(QStringLiteral("Sign"), {.label = QStringLiteral("方向")});
    BankIdFld = new TBankIdFld(DataSet());
    HandmanIdFld = new THandmanIdFld(DataSet());
    addStampFields();
    // Each amount is rounded to four places before adding, and the sum is rounded again. For
    // example, PayFund 100.12344 gives 100.1234 and Prefund 20.00001 gives 20.0000, so with
    // OtherFund at 0 the total is 120.1234; DisFund is not added.
    DataSet()->OnCalcFields = [this](TDataSet *) {
        // Added as money of four places, as the amounts are stored.
        const double total = RoundDecimal(PayFundFld->AsCurrency(), 4)
                + RoundDecimal(PrefundFld->AsCurrency(), 4)
                + RoundDecimal(OtherFundFld->AsCurrency(), 4);
        TotalFundCalcFld->setAsFloat(RoundDecimal(total, 4));
    };
}

TShldinSet::TShldinSet()
    : TBillMaster(QStringLiteral("shouldin"), QStringLiteral("YF"),
                  ColumnBindings({{"Id", K::Integer},
                                  {"Code", K::Value},
                                  {"BizDate", K::Date},
                                  {"ClientId", K::Reference},
                                  {"ItemId", K::Reference},
                                  {"Fund", K::Value},
                                  {"Sign", K::Value},
                                  {"HandmanId", K::Reference},
                                  {"Billman", K::Value},
                                  {"BillTime", K::DateTime},
                                  {"Note", K::Value}}))
{
    addIdField(QStringLiteral("Id"));
    addCodeField(QStringLiteral("编号"));
    addBizDateField();
    ClientIdFld = new TClientIdFld(DataSet());
    ItemIdFld = new TShldinItemIdFld(DataSet());
    // The receivable's amount is bound as Value, so an empty amount goes in as null.
    FundFld = AddField<TFloatField>(QStringLiteral("Fund"), {.label = QStringLiteral("金额")});
    SignFld = AddField<TIntegerField>(QStringLiteral("Sign"), {.label = QStringLiteral("方向")});
    HandmanIdFld = new THandmanIdFld(DataSet());
    addStampFields();
}

TOutlaySet::TOutlaySet()
    : TBillMaster(QStringLiteral("outlay"), QStringLiteral("FY"),
                  ColumnBindings({{"Id", K::Integer},
                                  {"Code", K::Value},
                                  {"BizDate", K::Date},
                                  {"ItemId", K::Reference},
                                  {"BankId", K::Reference},
                                  {"Fund", K::Value},
                                  {"HandmanId", K::Reference},
                                  {"Billman", K::Value},
                                  {"BillTime", K::DateTime},
                                  {"Note", K::Value},
                                  {"ClientId", K::Reference},
                                  {"Sign", K::Value},
                                  {"HouseId", K::Reference},
                                  {"SalemanId", K::Reference}}))
{
    addIdField(QStringLiteral("Id"));
    addCodeField(QStringLiteral("单号"));
    addBizDateField();
    SignFld = AddField<TIntegerField>(QStringLiteral("Sign"), {.label = QStringLiteral("方向")});
    ItemIdFld = new TOutlayItemIdFld(DataSet());
    BankIdFld = new TBankIdFld(DataSet());
    // As with receivables, Fund is bound as Value.
    FundFld = AddField<TFloatField>(QStringLiteral("Fund"), {.label = QStringLiteral("金额")});
    HouseIdFld = new THouseIdFld(DataSet());
    SalemanIdFld = new TSalemanIdFld(DataSet());
    ClientIdFld = new TClientIdFld(DataSet());
    HandmanIdFld = new THandmanIdFld(DataSet());
    addStampFields();
    // A calculated field for printing that no binding names, so it is never written.
    FundCnCalcFld = new TWideStringField(DataSet(), QStringLiteral("FundCnCalc"),
                                         TFieldKind::Calculated);
    applyFieldOptions(FundCnCalcFld,
                      {.size = 50, .visible = false, .label = QStringLiteral("金额(大写)")});
    DataSet()->OnCalcFields = [this](TDataSet *) {
        // A null amount gives an empty text, so no words are printed for a missing amount.
        FundCnCalcFld->setAsString(FundFld->IsNull() ? QString() : AmountInWords(FundFld->AsFloat()));
    };
}

// ------------------------------------------------------------------------------------------
// Finders

void TReceiptFinder::Find(const TDateBound &FromDate, const TDateBound &ToDate)
{
    // The table name is written out here rather than taken from the header set. Ordering by Id
    // lists the documents in the order they were made, since new Ids count up.
    OpenSql(QStringLiteral("select * from receipt %1 order by Id").arg(dateCondition(FromDate, ToDate)));
}

void TShldinFinder::Find(const TDateBound &FromDate, const TDateBound &ToDate)
{
    OpenSql(QStringLiteral("select * from shouldin %1 order by Id").arg(dateCondition(FromDate, ToDate)));
}

void TOutlayFinder::Find(const TDateBound &FromDate, const TDateBound &ToDate)
{
    OpenSql(QStringLiteral("select * from outlay %1 order by Id").arg(dateCondition(FromDate, ToDate)));
}
