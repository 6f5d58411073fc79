// The quotation and plan reports: their lines with the headers, and the header lists.

#include "reports/Bizlay.h"

#include "data/BillOpener.h"

namespace {

// Passes the label text through UTF-8 decoding and uses -1 as the size when none is given.
TFieldOptions label(const char *text, int size = -1)
{
    return {.size = size, .label = QString::fromUtf8(text)};
}

// The columns both line reports take from their header: maker, approver and their times.
void addStamps(TRecordSet &set)
{
    // Both line reports call this after their TimeLimit column, so the five stamp columns appear
    // at that point in each of them.
    set.AddField<TWideStringField>(QStringLiteral("Billman"), label("制单人", 20));
    set.AddField<TDateTimeField>(QStringLiteral("BillTime"), label("制单时间"));
    set.AddField<TWideStringField>(QStringLiteral("Checkman"), label("审核人", 20));
    set.AddField<TDateTimeField>(QStringLiteral("CheckTime"), label("审核时间"));
    // This Note is the header's note; the line's own note is dlNote.
    set.AddField<TWideStringField>(QStringLiteral("Note"), label("主表备注", 50));
}

} // namespace

// Builds the quotation line columns, with the header's columns first.
TQuotationDtlsReport::TQuotationDtlsReport()
{
    const TWareLabels labels = gWareLabels.Shown();
    TDataSet *ds = DataSet();
    // The Id column is kept but hidden.
    AddField<TIntegerField>(QStringLiteral("Id"), {.visible = false, .label = QStringLiteral("ID")});
    CodeFld = AddField<TWideStringField>(QStringLiteral("Code"), label("编号", 20));
    OldCodeFld = AddField<TWideStringField>(QStringLiteral("OldCode"), label("单号", 30));
    AddField<TDateTimeField>(QStringLiteral("BizDate"), label("日期"));
    new THouseIdFld(ds);
    new TClientIdFld(ds);
    new TQuotmanIdFld(ds);
    AddField<TDateTimeField>(QStringLiteral("TimeLimit"), label("有效期限"));
    // Adds the maker, approver and header note columns.
    addStamps(*this);
    WareIdFld = new TWareIdFld(ds);
    WareColorFld = AddField<TWideStringField>(QStringLiteral("WareColor"),
                                              {.size = 30, .label = labels.Color});
    WareSizeFld = AddField<TWideStringField>(QStringLiteral("WareSize"),
                                             {.size = 30, .label = labels.Size});
    WarePropFld = AddField<TWideStringField>(QStringLiteral("WareProp"),
                                             {.size = 30, .label = labels.Prop});
    QtyFld = AddField<TFloatField>(QStringLiteral("Qty"), label("数量"));
    PriceFld = AddField<TFloatField>(QStringLiteral("Price"), label("单价"));
    AddField<TFloatField>(QStringLiteral("Fund"), label("金额"));
    AddField<TWideStringField>(QStringLiteral("dlNote"), label("细表备注", 50));
}

// Joins each header to its lines, giving one row per quotation line. The condition text follows
// the join predicate.
void TQuotationDtlsReport::Query(TQuotationWhere *where)
{
    const TSqlConditions c = Conditions::QuotationLines(where);
    OpenSql(QStringLiteral("select * from quotationfrm, quotationfrmdl "
                           "where quotationfrm.Id=quotationfrmdl.MastId %1")
                    .arg(c.Text),
            c.Params);
    // Leaves the cursor on the first line.
    DataSet()->First();
}

// Opens the quotation of the current row.
QWidget *TQuotationDtlsReport::OpenDocument(QWidget *owner)
{
    return OpenDocumentOf(DataSet(), BillKind::Quotation, owner);
}

// ---------------------------------------------------------------------------------------------

TQuotationListReport::TQuotationListReport()
    : ReportSet(std::make_unique<TQuotationMaster>())
{ }

// Without a filter form nothing is opened, and the set keeps whatever it held.
void TQuotationListReport::Query(TQuotationWhere *where)
{
    if (!where)
        return;
    const TSqlConditions c = Conditions::QuotationList(where);
    // The condition text follows the table name directly, so when it is not empty it must bring
    // its own where clause.
    ReportSet->OpenSql(QStringLiteral("select * from quotationfrm %1").arg(c.Text), c.Params);
    ReportSet->DataSet()->First();
}

QWidget *TQuotationListReport::OpenDocument(QWidget *owner)
{
    return OpenDocumentOf(ReportSet->DataSet(), BillKind::Quotation, owner);
}

// ---------------------------------------------------------------------------------------------

TPlanDtlsReport::TPlanDtlsReport()
{
    // Builds the plan line columns. Unlike quotation lines, they have a batch number and no
    // customer.
    const TWareLabels labels = gWareLabels.Shown();
    TDataSet *ds = DataSet();
    AddField<TIntegerField>(QStringLiteral("Id"), {.visible = false, .label = QStringLiteral("ID")});
    CodeFld = AddField<TWideStringField>(QStringLiteral("Code"), label("编号", 20));
    AddField<TDateTimeField>(QStringLiteral("BizDate"), label("日期"));
    BatchNoFld = AddField<TWideStringField>(QStringLiteral("BatchNo"), label("批号", 50));
    new THouseIdFld(ds);
    // TimeLimit appears here under its sales-limit label.
    AddField<TDateTimeField>(QStringLiteral("TimeLimit"), label("销售期限"));
    addStamps(*this);
    WareIdFld = new TWareIdFld(ds);
    WareColorFld = AddField<TWideStringField>(QStringLiteral("WareColor"),
                                              {.size = 30, .label = labels.Color});
    WareSizeFld = AddField<TWideStringField>(QStringLiteral("WareSize"),
                                             {.size = 30, .label = labels.Size});
    WarePropFld = AddField<TWideStringField>(QStringLiteral("WareProp"),
                                             {.size = 30, .label = labels.Prop});
    QtyFld = AddField<TFloatField>(QStringLiteral("Qty"), label("数量"));
    AddField<TWideStringField>(QStringLiteral("dlNote"), label("细表备注", 50));
}

// ---------------------------------------------------------------------------------------------

TPlanListReport::TPlanListReport()
    : PlanSet(std::make_unique<TPlanMaster>())
{ }

// Without a filter form nothing is opened; otherwise only the plan headers are read, with the
// conditions placed right after the table name.
void TPlanListReport::Query(TPlanWhere *where)
{
    if (!where)
        return;
    const TSqlConditions c = Conditions::PlanList(where);
    PlanSet->OpenSql(QStringLiteral("select * from planfrm %1").arg(c.Text), c.Params);
    PlanSet->DataSet()->First();
}
