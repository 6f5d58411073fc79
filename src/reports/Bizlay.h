#pragma once

// Criteria sets, and the views and report record sets that answer them.
//
// A window binds its criteria controls to the fields of a criteria set, then hands the set to
// a view. The view turns the criteria into condition text for its statements, runs them and
// presents the result as one data set for a grid, a picker or a printed report.
//
// What the user typed never becomes SQL text: text criteria travel as bound parameters (a
// name with a quote or a percent sign matches literally), keys are written as numbers and
// dates through SqlDate.

#include "documents/Dblay.h"
#include "masterdata/Lkps.h"
#include "masterdata/Objs.h"

#include <QWidget>
#include <memory>

// ---------------------------------------------------------------------------------------------
// Condition text

// The condition text of one statement: empty, or one or more conditions each beginning with
// " and ", with the values of its text criteria as parameters. Parameter names begin with the
// prefix, so that two condition texts can share one statement.
class TSqlConditions
{
public:
    explicit TSqlConditions(QString prefix = QStringLiteral("c"));

    QString Text;
    TDBParameters Params;

    bool isEmpty() const { return Text.isEmpty(); }

    // "<column><op><date>" when the field holds a date.
    void addDate(const TField *field, const QString &column, const QString &op);
    // "<column>=<key>" when the key is greater than 0.
    void addKey(const TField *field, const QString &column);
    // The column holds the typed text somewhere (case ignored).
    void addContains(const TField *field, const QString &column);
    // The goods of the line: its goods column ("Code", "LookId", "Name") holds the text.
    void addWareContains(const TField *field, const QString &wareColumn);
    // The goods of the line are of the class or one of its descendants.
    void addWareClass(const TField *field);
    // Header level: the column begins with the text (a class code and its descendants).
    void addStartsWith(const TField *field, const QString &column);
    // Appends a finished condition ("a=b", without " and ") with its parameters.
    void append(const QString &condition, const TDBParameters &params = {});

private:
    // A fresh parameter holding the value, returned as ":name".
    QString bind(const QVariant &value);

    QString m_prefix;
    int m_next = 0;
};

// A like pattern (escape character '!') that matches the text literally anywhere in a value,
// lowered so that it meets lower(column).
QString SqlContainsPattern(const QString &text);
// A like pattern (escape character '!') that matches values beginning with the text.
QString SqlStartsWithPattern(const QString &text);

// ---------------------------------------------------------------------------------------------
// Criteria sets: one-record tables whose record stays in insert state for the life of the set.

class TWhereSet : public TQxClientDataSet
{
public:
    // Writes what bound controls hold into the criteria record.
    void Commit();

protected:
    TDateTimeField *dateField(const QString &name, const QString &label = QString());
    TWideStringField *textField(const QString &name, int size, const QString &label = QString());
    // A class key next to a goods key: its path lookup is renamed with a trailing "X", as both
    // would otherwise be called "WareClassPath".
    TWareClassIdFld *classField(TWareIdFld *ware);
    // Creates the table and its one record; called at the end of each constructor.
    void start();
    // Clears every field except those named.
    void clearFields(const QList<TField *> &keep = {});
};

class TSaleWhere : public TWhereSet
{
public:
    TSaleWhere();
    void Clear();

    TDateTimeField *BeginDateFld;
    TDateTimeField *EndDateFld;
    TClientIdFld *ClientIdFld;
    THouseIdFld *HouseIdFld;
    TSalemanIdFld *SalemanIdFld;
    TWareIdFld *WareIdFld;
    TSaleTypeIdFld *TypeIdFld;
    TWareClassIdFld *WareClassIdFld;
    TWideStringField *WareCodeFld;
    TWideStringField *WareLookIdFld;
    TWideStringField *WareNameFld;
    TWideStringField *UserCodeFld;
};

class TOrderWhere : public TWhereSet
{
public:
    TOrderWhere();
    // Every field empty, "未完成" unticked.
    void Clear();

    TDateTimeField *BeginDateFld;
    TDateTimeField *EndDateFld;
    TClientIdFld *ClientIdFld;
    THouseIdFld *HouseIdFld;
    TSalemanIdFld *SalemanIdFld;
    TWareIdFld *WareIdFld;
    TBooleanField *UnFinishedFld;
    TDateTimeField *TimeLimitFld;
    TOrderTypeIdFld *TypeIdFld;
    TWareClassIdFld *WareClassIdFld;
    TWideStringField *WareCodeFld;
    TWideStringField *WareLookIdFld;
    TWideStringField *WareNameFld;
    TWideStringField *UserCodeFld;
};

class TPlanWhere : public TWhereSet
{
public:
    TPlanWhere();
    // Every field empty except the goods class.
    void Clear();

    TDateTimeField *BeginDateFld;
    TDateTimeField *EndDateFld;
    THouseIdFld *HouseIdFld;
    TWideStringField *CodeFld;
    TWideStringField *BatchNoFld;
    TWideStringField *WareCodeFld;
    TWideStringField *WareLookIdFld;
    TWideStringField *WareNameFld;
    TDateTimeField *TimeLimitFld;
    TWareClassIdFld *WareClassIdFld;
};

class TQuotationWhere : public TWhereSet
{
public:
    TQuotationWhere();
    void Clear();

    TDateTimeField *BeginDateFld;
    TDateTimeField *EndDateFld;
    THouseIdFld *HouseIdFld;
    TClientIdFld *ClientIdFld;
    TSalemanIdFld *SalemanIdFld;
    TWideStringField *CodeFld;
    TWideStringField *BillCodeFld;
    TWareClassIdFld *WareClassIdFld;
    TWareIdFld *WareIdFld;
    TWideStringField *WareCodeFld;
    TWideStringField *WareLookIdFld;
    TWideStringField *WareNameFld;
    TWideStringField *NoteFld;
};

class TShldinWhere : public TWhereSet
{
public:
    TShldinWhere();

    TDateTimeField *BeginDateFld;
    TDateTimeField *EndDateFld;
    TClientIdFld *ClientIdFld;
};

// The condition text each view builds from its criteria set (pending control edits are
// written into the criteria record first). A null criteria set gives no conditions.
namespace Conditions {
// Delivery lines: TSaleBillSums, TSaleDetails, TSaleGathering, TSumByWareclass, TSumByWare.
TSqlConditions SaleLines(TSaleWhere *where, const QString &prefix = QStringLiteral("c"));
// The period alone: TSumBySaleman, TSumByHouse, TSumByClient.
TSqlConditions SalePeriod(TSaleWhere *where, const QString &prefix = QStringLiteral("c"));
// TOrderProgress.
TSqlConditions OrderProgress(TOrderWhere *where, const QString &prefix = QStringLiteral("c"));
// TOrderBillSums: as TOrderProgress without the paper number.
TSqlConditions OrderBills(TOrderWhere *where, const QString &prefix = QStringLiteral("c"));
// TOrderWareSums.
TSqlConditions OrderWares(TOrderWhere *where, const QString &prefix = QStringLiteral("c"));
// TPlanProgress.
TSqlConditions PlanProgress(TPlanWhere *where, const QString &prefix = QStringLiteral("c"));
// TQuotationDtlsReport.
TSqlConditions QuotationLines(TQuotationWhere *where, const QString &prefix = QStringLiteral("c"));
// The header lists: the whole "where ..." text (empty without conditions) of
// "select * from quotationfrm %s" and "select * from planfrm %s".
TSqlConditions QuotationList(TQuotationWhere *where);
TSqlConditions PlanList(TPlanWhere *where);
} // namespace Conditions

// ---------------------------------------------------------------------------------------------
// Views

// The computed result of a view; the view raises its progress through it.
class TViewTable : public TQxClientDataSet
{
public:
    using TQxClientDataSet::progress;
    using TQxClientDataSet::setLostTime;
};

// What the views of every document family share: a print group, a result table and the
// progress event of the views that compute row by row.
class TViewBase
{
public:
    TViewBase();
    virtual ~TViewBase();
    TViewBase(const TViewBase &) = delete;
    TViewBase &operator=(const TViewBase &) = delete;

    // The report group under which the window prints the result.
    int ReportGroup = 0;

    // The data set that grids and reports show.
    virtual TDataSet *GetDataSet() const { return m_table->DataSet(); }
    TViewTable *Table() const { return m_table.get(); }

    // Count of rows to do and rows done, raised while a computed result is filled.
    void setOnProgress(TCalcProgressEvent event) { m_table->setOnProgress(std::move(event)); }

protected:
    template<class F>
    F *addField(const QString &name, const TFieldOptions &options = {})
    {
        return m_table->AddField<F>(name, options);
    }
    // Empties the result for a new fill (recreated with its declared fields) and disables
    // its controls when asked; endFill goes to the first row and enables them again.
    void beginFill(bool disableControls);
    void endFill(bool controlsDisabled);

private:
    std::unique_ptr<TViewTable> m_table;
};

// Opens the document behind the current row of an open, non-empty data set through the
// document opener: the window of the kind on the row's Id. Returns the window, or null.
QWidget *OpenDocumentOf(TDataSet *dataSet, int kind, QWidget *owner = nullptr);

class TSaleView : public TViewBase
{
public:
    virtual void Query(TSaleWhere *where) = 0;
};

class TOrderView : public TViewBase
{
public:
    virtual void Query(TOrderWhere *where) = 0;
};

class TPlanView : public TViewBase
{
public:
    virtual void Query(TPlanWhere *where) = 0;
};

// Delivery-note lines, signed by the delivery type.
class TSaleDetails : public TSaleView
{
public:
    TSaleDetails();
    void Query(TSaleWhere *where) override;
    TDataSet *GetDataSet() const override { return m_set.DataSet(); }
    TRecordSet *RecordSet() { return &m_set; }
    QWidget *OpenDocument(QWidget *owner = nullptr);

    // The quantity shipped to the customer from the department of the goods on or after the
    // date: filters the current result to those lines (the filter stays) and sums Qty.
    double SumShipped(int clientId, int houseId, int wareId, const QDate &fromDate);

    TIntegerField *IdFld;
    TWideStringField *CodeFld;
    TDateTimeField *BizDateFld;
    THouseIdFld *HouseIdFld;
    TClientIdFld *ClientIdFld;
    TSalemanIdFld *SalemanIdFld;
    TSaleTypeIdFld *TypeIdFld;
    TWareIdFld *WareIdFld;
    TUnitIdFld *UnitIdFld;
    TFloatField *QtyFld;
    TFloatField *FundFld;
    TFloatField *InnerFundFld;

private:
    TRecordSet m_set;
};

// Delivery notes with the sums of their matching lines.
class TSaleBillSums : public TSaleView
{
public:
    TSaleBillSums();
    void Query(TSaleWhere *where) override;
    TDataSet *GetDataSet() const override { return m_set.DataSet(); }
    TRecordSet *RecordSet() { return &m_set; }
    QWidget *OpenDocument(QWidget *owner = nullptr);

private:
    TRecordSet m_set;
};

// Delivery notes with what receipts have settled of them and what is left.
class TSaleGathering : public TSaleView
{
public:
    TSaleGathering();
    void Query(TSaleWhere *where) override;
    QWidget *OpenDocument(QWidget *owner = nullptr);
    // Keeps only the notes not fully settled (the filter stays).
    void OnlyOpen();

    TIntegerField *IdFld;
    TWideStringField *CodeFld;
    TDateTimeField *BizDateFld;
    THouseIdFld *HouseIdFld;
    TClientIdFld *ClientIdFld;
    TSalemanIdFld *SalemanIdFld;
    TSaleTypeIdFld *TypeIdFld;
    TWideStringField *NoteFld;
    TCurrencyField *TotalFundFld;
    TCurrencyField *PaymentFundFld;
    TCurrencyField *DiscountFundFld;
    TCurrencyField *BalanceFundFld;
};

// Order views whose result is one statement read into a record set of their own.
class TOrderObjSums : public TOrderView
{
public:
    TDataSet *GetDataSet() const override { return m_set.DataSet(); }
    TRecordSet *RecordSet() { return &m_set; }

protected:
    TRecordSet m_set;
};

// Orders with the sums of their matching lines; without a criteria set, every order.
class TOrderBillSums : public TOrderObjSums
{
public:
    TOrderBillSums();
    void Query(TOrderWhere *where = nullptr) override;
    QWidget *OpenDocument(QWidget *owner = nullptr);
};

// Order lines with what has been delivered against them and what is still to deliver.
class TOrderProgress : public TOrderView
{
public:
    TOrderProgress();
    void Query(TOrderWhere *where) override;
    QWidget *OpenDocument(QWidget *owner = nullptr);

    TIntegerField *IdFld;
    TWideStringField *CodeFld;
    TDateTimeField *BizDateFld;
    TOrderTypeIdFld *TypeIdFld;
    THouseIdFld *HouseIdFld;
    TClientIdFld *ClientIdFld;
    TSalemanIdFld *SalemanIdFld;
    TDateTimeField *TimeLimitFld;
    TWideStringField *NoteFld;
    TIntegerField *OrderdlIdFld;
    TWareIdFld *WareIdFld;
    TWideStringField *WareColorFld;
    TWideStringField *WareSizeFld;
    TWideStringField *WarePropFld;
    TWideStringField *UnitNameFld;
    TFloatField *OrderQtyFld;
    TFloatField *CompleteQtyFld;
    TFloatField *ResidualQtyFld;
    TFloatField *PriceFld;
    TFloatField *DiscountFld;
    TFloatField *FundFld;
    TWideStringField *dlNoteFld;
};

// ---------------------------------------------------------------------------------------------
// Quotation and plan reports

// A window that offers both quotation reports keeps the chosen one through this.
class IQuotationReport
{
public:
    virtual ~IQuotationReport() = default;
    virtual void Query(TQuotationWhere *where) = 0;
};

// Quotation lines with their headers.
class TQuotationDtlsReport : public TRecordSet, public IQuotationReport
{
public:
    TQuotationDtlsReport();
    void Query(TQuotationWhere *where) override;
    QWidget *OpenDocument(QWidget *owner = nullptr);

    TWideStringField *CodeFld;
    TWideStringField *OldCodeFld;
    TWareIdFld *WareIdFld;
    TWideStringField *WareColorFld;
    TWideStringField *WareSizeFld;
    TWideStringField *WarePropFld;
    TFloatField *QtyFld;
    TFloatField *PriceFld;
};

// Quotation headers that match the criteria and have a line of the goods asked for.
class TQuotationListReport : public TRecordSet, public IQuotationReport
{
public:
    TQuotationListReport();
    // Does nothing without a criteria set.
    void Query(TQuotationWhere *where) override;
    QWidget *OpenDocument(QWidget *owner = nullptr);
    TDataSet *GetDataSet() const { return ReportSet->DataSet(); }

    // The headers read, with the quotation's own fields, captions and names looked up.
    std::unique_ptr<TQuotationMaster> ReportSet;
};

// Plan lines with their headers; whoever uses it opens it.
class TPlanDtlsReport : public TRecordSet
{
public:
    TPlanDtlsReport();

    TWideStringField *CodeFld;
    TWideStringField *BatchNoFld;
    TWareIdFld *WareIdFld;
    TWideStringField *WareColorFld;
    TWideStringField *WareSizeFld;
    TWideStringField *WarePropFld;
    TFloatField *QtyFld;
};

// Plan headers that match the criteria and have a line of the goods asked for.
class TPlanListReport
{
public:
    TPlanListReport();
    // Does nothing without a criteria set.
    void Query(TPlanWhere *where);
    TDataSet *GetDataSet() const { return PlanSet->DataSet(); }

    // The headers read, with the plan's own fields, captions and names looked up.
    std::unique_ptr<TPlanMaster> PlanSet;
};
