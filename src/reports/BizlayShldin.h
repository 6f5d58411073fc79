#pragma once

// A customer's receivable is computed, never stored: the signed sum of the customer's delivery
// notes, other receivables and receipts. The calculator gives it per customer up to a date, the
// two ledgers list a customer's movements of a period with a running balance ("应收对账单" by
// document, "应收明细账" by goods line), and the balance list gives every customer's
// receivable, prepayment and balance as of now ("应收款汇总").
//
// Every money figure is rounded half away from zero to the cent (RoundByFormat with the money
// format), and the detailed ledger takes a goods line at its stored, rounded amount, so that
// the statement, the detailed ledger and the balance list of a customer end on the same
// balance to the cent.

#include "reports/Bizlay.h"

#include <QDate>
#include <QElapsedTimer>
#include <QHash>

// The receivable and the prepayment of every customer up to and including a date.
class TShldinFundCalc
{
public:
    // Loads the sums of every customer (of the one customer, when an Id is given) up to and
    // including `date`; an invalid date (the default) stands for today.
    void Prepare(const QDate &date = QDate(), int clientId = 0);
    // The customer's receivable part and prepayment part of the loaded sums, rounded to the
    // cent; 0 for a customer without documents.
    double Receivable(int clientId) const;
    double Prepaid(int clientId) const;
    // Receivable less prepayment.
    double Balance(int clientId) const;

    // The customers that have a document up to the date.
    QList<int> Clients() const { return m_sums.keys(); }

private:
    struct Sums
    {
        double prepaid = 0;
        double receivable = 0;
    };
    QHash<int, Sums> m_sums;
};

// The kind of document a ledger row comes from, as the document opener knows it; the
// carried-forward row has none.
namespace LedgerKind {
constexpr int CarriedForward = -1;
} // namespace LedgerKind

// A ledger's result table: the computed rows and the time the last query took.
class TLedgerTable : public TQxClientDataSet
{
public:
    using TQxClientDataSet::progress;
    using TQxClientDataSet::setLostTime;

    // The report group the window prints the ledger under.
    int Tag = 0;

protected:
    // What the customer owed at the end of the day (0 without a customer).
    static double carriedForward(int clientId, const QDate &day);
    // Replaces the rows by those read, goes to the first and notes the time the query took.
    void load(TRowReader &rows, const QElapsedTimer &started);
};

// The statement: one row per document, opened by the carried-forward row "结存".
class TShldinBook : public TLedgerTable
{
public:
    TShldinBook();

    // Rebuilds the ledger of the customer for the days from begin to end; LostTime then holds
    // the milliseconds taken. A customer Id of 0 gives the carried-forward row alone, at 0.
    void Query(int clientId, const QDate &beginDate, const QDate &endDate);

    TDateTimeField *BizDateFld;
    TWideStringField *BriefFld;
    TFloatField *InFundFld;
    TFloatField *OutFundFld;
    TFloatField *BalanceFld;
    TIntegerField *BillIdFld;
    TIntegerField *TypeIdFld;
    TWideStringField *BillCodeFld;
    TWideStringField *BillNoteFld;
    TWideStringField *HouseNameFld;
};

// The one statement of TShldinFundCalc::Prepare: per customer (and per delivery type for the
// delivery notes, whose type gives the sign) the receivable and prepaid sums up to the day.
// Columns: ClientId, TypeId (0 for the other documents), Prepaid, Fund.
QString ShldinSumsSql(const QDate &day, int clientId = 0);

// A computed set whose rows carry a goods key, with the goods' names looked up.
class TWaresEx : public TLedgerTable
{
public:
    TWaresEx();

    TWareIdFld *WareIdFld;

protected:
    // The goods lookups read the global goods; a goods the global set does not hold yet (made
    // at another workstation since it was read) brings it up to date, once per fill.
    void ensureWaresKnown(const QList<int> &wareIds);
};

// The detailed ledger: a delivery note by its goods lines, then its freight and its
// allowance; the other documents as in the statement.
class TShldinBookdl : public TWaresEx
{
public:
    TShldinBookdl();

    void Query(int clientId, const QDate &beginDate, const QDate &endDate);

    TDateTimeField *BizDateFld;
    TWideStringField *BriefFld;
    TUnitIdFld *UnitIdFld;
    TFloatField *QtyFld;
    TFloatField *PriceFld;
    TWideStringField *dlNoteFld;
    TFloatField *InFundFld;
    TFloatField *OutFundFld;
    TFloatField *BalanceFld;
    TIntegerField *BillIdFld;
    TIntegerField *TypeIdFld;
    TWideStringField *BillCodeFld;
    TWideStringField *BillNoteFld;
    TWideStringField *HouseNameFld;
};

// Every customer's receivable, prepayment and balance as of today.
class TShldinFundSet : public TQxClientDataSet
{
public:
    TShldinFundSet();

    // Lists the customers whose search code, name and telephone hold the texts given (each
    // may be empty; case is ignored, the texts are matched literally). Reports progress with
    // the number of customers and the rows done; returns the milliseconds taken, which
    // LostTime keeps too. An error raised by the progress handler (a cancel) ends the query
    // with an empty list.
    int Query(const QString &lookId, const QString &name, const QString &tel);

    // Prints the list through the print window of group 11.
    void Print();

    TClientIdFld *ClientIdFld;
    TCurrencyField *PreoutFundFld;
    TCurrencyField *ShldinFundFld;
    TCurrencyField *BalanceFundFld;
};

// The print groups of the receivables.
namespace ShldinPrintGroup {
constexpr int Balances = 11;
constexpr int Statement = 12;
constexpr int DetailedLedger = 50;
} // namespace ShldinPrintGroup
