#pragma once

// The documents' header and line record sets and their numbering.
//
// A header set reads one header table and writes its current record with SaveMaster; a line
// set holds the lines of one document, computes their amounts before each post and writes
// them with SaveLines. Neither decides whether a write is allowed, nor opens a transaction:
// the document classes built on them do both, and bracket SaveMaster and SaveLines in one
// transaction.

#include "data/RecordSet.h"
#include "masterdata/Lkps.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

// A rule of the documents stopped an operation (goods that no longer exist, an amount that
// cannot give a price). The user reads the message and can act on it; it is no fault of the
// program.
class EDocumentError : public Exception
{
public:
    using Exception::Exception;
    bool expected() const noexcept override { return true; }
};

// How a column's value is bound from the field of the same name.
enum class TBindKind {
    Integer, // the integer; empty binds 0
    Reference, // the key of another table's row; empty or 0 binds null (no such row)
    Float, // empty binds 0
    Currency, // to four decimal places; empty binds 0
    Text, // empty binds an empty text
    Value, // the value as it is; empty binds null
    Date, // the date part; empty binds null
    DateTime, // empty binds null
};

struct TColumnBinding
{
    QString Column;
    TBindKind Kind;
};
using TColumnBindings = QList<TColumnBinding>;

// The value a column is bound with, taken from the current record of the field's data set.
QVariant BindingValue(TField *field, TBindKind kind);

// A table's columns and binding kinds, written as rows in the order its statements name them.
TColumnBindings ColumnBindings(std::initializer_list<std::pair<const char *, TBindKind>> rows);
// Appends every column's value from the field of the same name in dataSet's current record.
void AppendBindingValues(TDBParameters &params, TDataSet *dataSet, const TColumnBindings &bindings);
// "insert into table(a,b) values(:a,:b)": each column bound from the parameter of its name.
QString InsertStatement(const QString &table, const QStringList &columns);
// "a=:a" for each column, joined by separator, as the set list of an update.
QString SetList(const QStringList &columns, const QString &separator);

// ------------------------------------------------------------------------------------------
// Numbering

// The next document number of a table: the prefix, "yymm" of the database server's date and a
// running number of at least four digits, one past the highest of that table and month
// ("CG06120001" first, "CG06129999" then "CG061210000"). Codes of the month that do not end
// in a number (changed by hand) do not take part.
QString NewBillCode(const QString &Prefix, const QString &TableName);
// The same for the month of a given date.
QString NewBillCodeOn(const QString &Prefix, const QString &TableName, const QDate &date);

// ------------------------------------------------------------------------------------------
// Header sets

// What every header set has: its table, the columns every document shares, navigation by
// Id, the header write and the header delete.
class TBillMaster : public TRecordSet
{
public:
    QString TableName() const { return m_table; }
    QString CodePrefix() const { return m_prefix; }

    // The largest Id of the table (0 when empty).
    int LastId();
    // The Id before / after the current record's; the current Id when there is none, and
    // LastId on a closed or empty set.
    int PriorId();
    int NextId();
    // Opens the header with that Id; true when it was found. OpenById(-1) opens an empty set
    // to append a new document to.
    bool OpenById(int Id);

    // The header write without deciding where the Id goes: puts the record into edit state
    // when it is not, writes pending control edits, then updates the row of a header whose
    // Id is set, or inserts a new one with the next Id and a fresh number in CodeFld.
    // Returns the Id. The record stays in edit state; raises the statement's error.
    int WriteHeader();

    // Deletes the header row of the current record, then the local record. A refusal of the
    // database (a receipt line refers to the note) passes on as EIntegrityError, so that the
    // caller's transaction can roll back and say why.
    void Delete() override;

    // Approval: the approver and time, or neither, written on the current header's row.
    void Approve(const QString &Checkman, const QDateTime &CheckTime);
    void WithdrawApproval();

    TIntegerField *IdFld = nullptr;
    TWideStringField *CodeFld = nullptr;
    TDateTimeField *BizDateFld = nullptr;
    TWideStringField *BillmanFld = nullptr;
    TDateTimeField *BillTimeFld = nullptr;
    TWideStringField *CheckmanFld = nullptr;
    TDateTimeField *CheckTimeFld = nullptr;
    TWideStringField *NoteFld = nullptr;

protected:
    // The header's write statements name the columns of bindings in their order, Id first;
    // the update keys on Id.
    TBillMaster(const QString &table, const QString &prefix, const TColumnBindings &bindings);

    // The common fields, each placed where its header declares it.
    void addIdField(const QString &caption);
    void addCodeField(const QString &caption);
    void addBizDateField();
    // Billman, BillTime, Checkman, CheckTime, Note in this order.
    void addStampFields();

private:
    QString m_table;
    QString m_prefix;
    QString m_insertSql;
    QString m_updateSql;
    TColumnBindings m_bindings;
};

// Delivery notes ("sale", numbers "CG").
class TSaleMaster : public TBillMaster
{
public:
    TSaleMaster();
    // Writes the header and returns its Id (IdFld is left to the caller).
    int SaveMaster() { return WriteHeader(); }

    TWideStringField *OldCodeFld;
    THouseIdFld *HouseIdFld;
    TSalemanIdFld *SalemanIdFld;
    TClientIdFld *ClientIdFld;
    TSaleTypeIdFld *TypeIdFld;
    TCurrencyField *TotalFundFld;
    TWideStringField *ConveyancerFld;
    TFloatField *TranscostsFld;
    TWideStringField *TranscodeFld;
    TFloatField *DiscountFundFld;
};

// Sales orders ("orderfrm", numbers "CD").
class TOrderMaster : public TBillMaster
{
public:
    TOrderMaster();
    int SaveMaster() { return WriteHeader(); }

    TWideStringField *OldCodeFld;
    TOrderTypeIdFld *TypeIdFld;
    THouseIdFld *HouseIdFld;
    TClientIdFld *ClientIdFld;
    TSalemanIdFld *SalemanIdFld;
    TFloatField *TotalFundFld;
    TDateTimeField *TimeLimitFld;
};

// Quotations ("quotationfrm", numbers "CD" like orders, counted apart from them).
class TQuotationMaster : public TBillMaster
{
public:
    TQuotationMaster();
    int SaveMaster() { return WriteHeader(); }

    TWideStringField *OldCodeFld;
    THouseIdFld *HouseIdFld;
    TClientIdFld *ClientIdFld;
    TQuotmanIdFld *SalemanIdFld;
    TFloatField *TotalFundFld;
    TDateTimeField *TimeLimitFld;
};

// Sales plans ("planfrm", numbers "PL").
class TPlanMaster : public TBillMaster
{
public:
    TPlanMaster();
    // Writes the header and puts its Id into IdFld.
    void SaveMaster() { IdFld->setAsInteger(WriteHeader()); }

    TWideStringField *BatchNoFld;
    THouseIdFld *HouseIdFld;
    TDateTimeField *TimeLimitFld;
};

// Receipts ("receipt", numbers "FK").
class TReceiptMaster : public TBillMaster
{
public:
    TReceiptMaster();
    void SaveMaster() { IdFld->setAsInteger(WriteHeader()); }

    TClientIdFld *ClientIdFld;
    TFloatField *PrefundFld;
    TFloatField *OtherFundFld;
    TFloatField *PayFundFld;
    TFloatField *DisFundFld;
    // PayFund + Prefund + OtherFund (the discount is not money received); not stored.
    TFloatField *TotalFundCalcFld;
    TIntegerField *SignFld;
    TBankIdFld *BankIdFld;
    THandmanIdFld *HandmanIdFld;
};

// Other receivables ("shouldin", numbers "YF").
class TShldinSet : public TBillMaster
{
public:
    TShldinSet();
    void SaveMaster() { IdFld->setAsInteger(WriteHeader()); }

    TClientIdFld *ClientIdFld;
    TShldinItemIdFld *ItemIdFld;
    TFloatField *FundFld;
    TIntegerField *SignFld;
    THandmanIdFld *HandmanIdFld;
};

// Expenses ("outlay", numbers "FY").
class TOutlaySet : public TBillMaster
{
public:
    TOutlaySet();
    void SaveMaster() { IdFld->setAsInteger(WriteHeader()); }

    TIntegerField *SignFld;
    TOutlayItemIdFld *ItemIdFld;
    TBankIdFld *BankIdFld;
    TFloatField *FundFld;
    THouseIdFld *HouseIdFld;
    TSalemanIdFld *SalemanIdFld;
    TClientIdFld *ClientIdFld;
    THandmanIdFld *HandmanIdFld;
    // The amount in capital numerals, for printing; not stored.
    TWideStringField *FundCnCalcFld;
};

// ------------------------------------------------------------------------------------------
// Finders of the money documents

// One end of a date range; Use says whether it limits the search.
struct TDateBound
{
    QDateTime Value;
    bool Use = false;
};

// The search of the finder window of receipts, other receivables and expenses.
class IBillFinder
{
public:
    virtual ~IBillFinder() = default;
    // Opens the documents whose date lies within the bounds that are used (both ends
    // included), in the order they were made.
    virtual void Find(const TDateBound &FromDate, const TDateBound &ToDate) = 0;
    // The set the window shows.
    virtual TDataSet *FoundSet() const = 0;
};

class TReceiptFinder : public TReceiptMaster, public IBillFinder
{
public:
    void Find(const TDateBound &FromDate, const TDateBound &ToDate) override;
    TDataSet *FoundSet() const override { return DataSet(); }
};

class TShldinFinder : public TShldinSet, public IBillFinder
{
public:
    void Find(const TDateBound &FromDate, const TDateBound &ToDate) override;
    TDataSet *FoundSet() const override { return DataSet(); }
};

class TOutlayFinder : public TOutlaySet, public IBillFinder
{
public:
    void Find(const TDateBound &FromDate, const TDateBound &ToDate) override;
    TDataSet *FoundSet() const override { return DataSet(); }
};

// ------------------------------------------------------------------------------------------
// Line sets

class TDetail;
using TDetailEvent = std::function<void(TDetail *)>;

// The statements of one line table. Lines keyed by the program (Insert names dlId) are
// written in place; lines keyed by the database are replaced as a whole on every save.
struct TLineStatements
{
    QString Table;
    QString Insert;
    QString Update; // empty for lines keyed by the database
    TColumnBindings Bindings; // the line's own columns, beyond dlId and MastId
};

// The statements of a line table whose columns are dlId (when the program keys the lines),
// MastId and then those of bindings.
TLineStatements LineStatements(const QString &table, bool keyedByProgram, TColumnBindings bindings);

class TDetail : public TRecordSet
{
public:
    ~TDetail() override;

    TIntegerField *dlIdFld;
    TIntegerField *MastIdFld;

    // After a line was posted or deleted.
    TDetailEvent OnChange;

    // The dlIds of saved lines deleted since the lines were opened ("12, 15"). They stay
    // until the lines are opened again, so that a save whose transaction was rolled back
    // deletes them again on the next attempt; ResetLineIds forgets them.
    QString DeletedIds;

    bool KeyedByDatabase() const { return m_statements.Update.isEmpty(); }

    virtual void DoChange();
    virtual void InitLine() { }
    virtual void CalcLine() { }
    virtual void CalcFields() { }
    // Opens the lines of a document, in the order they were written.
    virtual void OpenLines(int MastId);
    virtual void DeleteLines(int MastId);
    // Writes the lines under the header's Id: deletes the lines listed in DeletedIds,
    // updates saved lines and inserts new ones with ids counting up from one reading of the
    // table's maximum (lines keyed by the database: deletes every line of the document and
    // inserts them all). New ids are not written back: the document is reloaded after the
    // save.
    virtual void SaveLines(int MastId);
    // An empty line set.
    void ClearLines() { OpenLines(-1); }
    // Makes every line a new one (dlId 0), so that the next save inserts them all.
    virtual void ResetLineIds();

    // The current line. A saved line's dlId joins DeletedIds (also when a grid deletes it).
    void Delete() override;

protected:
    explicit TDetail(TLineStatements statements);
    // Walks every line with the controls quiet and comes back to the first.
    template<class Work>
    void forEachLine(Work &&work);

    virtual void lineStarted() { }
    virtual void lineEnded() { }

private:
    void bindAndExecute(const QString &sql, int dlId, int MastId);
    TLineStatements m_statements;
};

// Lines of goods.
class TWareDetail : public TDetail
{
public:
    TWareIdFld *WareIdFld;
    TWideStringField *WareColorFld;
    TWideStringField *WareSizeFld;
    TWideStringField *WarePropFld;
    TUnitIdFld *UnitIdFld;
    TFloatField *QtyFld;

    // Fired by AddWare while the new line is still unposted (the document sets its price).
    std::function<void(TWareDetail *)> AfterAppend;

    // Appends a line of the goods with the first packaging unit, fires AfterAppend and posts
    // it; the focus goes to the quantity. On any error the line is dropped and the error
    // passes on.
    virtual void AddWare(int WareId, const QString &WareColor, const QString &WareSize,
                         const QString &WareProp);
    // Puts other goods on the current line and posts it; false when there was a line.
    virtual bool ChangeWare(int WareId);
    // Raises "找不到该货品资料." unless the goods are in gWareSet (read again once, for
    // goods another workstation added).
    static void CheckWare(int WareId);
    // The first packaging unit (0 when there is none).
    static int FirstUnitId();
    // One more piece of the goods, as a scanner brings it: the last line grows by one when it
    // holds the goods in the unit a new line gets; otherwise a new line (AddWare, with every
    // rule of a new line) of one piece. A pending line edit is posted first.
    void ScanWare(int WareId);
    // The goods whose barcode is the code, else the goods whose goods code it is; 0 when there
    // is none. Looked up in gWareSet through its hash indexes, not row by row.
    static int FindWareByCode(const QString &code);

protected:
    explicit TWareDetail(TLineStatements statements);

    // The arithmetic of priced lines: quantity and price rounded to their formats, the
    // amount from quantity x price x discount when one of them changed (or the amount is
    // empty), the price from the amount when the amount changed (or the price is empty).
    // Discount may be null (lines without discount); an empty discount counts as 1.
    void calcAmount(TField *priceFld, TField *discountFld, TField *fundFld);

    void lineStarted() override;
    void lineEnded() override;

private:
    // Which of the priced fields the user changed last, heard from the field change events;
    // with quiet controls the values at the start of the edit tell what changed.
    std::unique_ptr<TDataSource> m_watch;
    TField *m_lastEdited = nullptr;
    bool m_calculating = false;
    QList<QPair<TField *, QVariant>> m_started;
};

// Delivery-note lines.
class TSaleDetail : public TWareDetail
{
public:
    TSaleDetail();

    TFloatField *PriceFld;
    TFloatField *DiscountFld;
    TFloatField *FundFld;
    TWideStringField *dlNoteFld;
    TFloatField *CostPriceFld;
    TFloatField *InnerPriceFld;
    TIntegerField *ProfitRateFld;

    void InitLine() override;
    void CalcLine() override;
    // A line taken from an order line: no AfterAppend; the unit is the one given, or the
    // first packaging unit when none is. The focus goes to the quantity.
    void AddLine(int WareId, const QString &WareColor, const QString &WareSize,
                 const QString &WareProp, double Qty, double Price, double Discount,
                 const QString &dlNote, int UnitId = 0);
};

// Order lines.
class TOrderDetail : public TWareDetail
{
public:
    TOrderDetail();

    TFloatField *PriceFld;
    TFloatField *DiscountFld;
    TFloatField *FundFld;
    TWideStringField *dlNoteFld;

    void CalcLine() override;

    // The packaging unit of a saved order line (0 when the line has none or is gone).
    static int UnitOfLine(int dlId);
};

// Quotation lines: no discount.
class TQuotationDetail : public TWareDetail
{
public:
    TQuotationDetail();

    TFloatField *PriceFld;
    TFloatField *FundFld;
    TWideStringField *dlNoteFld;

    void CalcLine() override;
};

// Plan lines: quantities only, keyed by the database; the unit field reads a column the
// plan never writes.
class TPlanDetail : public TWareDetail
{
public:
    TPlanDetail();

    TWideStringField *dlNoteFld;

    void InitLine() override;
};

// Receipt lines: what each delivery note is settled with; keyed by the database.
class TReceiptDetail : public TDetail
{
public:
    TReceiptDetail();

    TIntegerField *SaleIdFld;
    TWideStringField *SaleCodeFld;
    TFloatField *dlPayFundFld;
    TFloatField *dlDisFundFld;
    TWideStringField *dlNoteFld;

    // A line settling one delivery note with the amount given; the focus goes to that
    // amount. On any error the line is dropped and the error passes on.
    void AddSale(int SaleId, const QString &SaleCode, double PayFund);
};

// The price of the customer's latest quotation of the goods (latest date, then latest line);
// null when there is none.
QVariant LastQuotedPrice(int ClientId, int WareId);
