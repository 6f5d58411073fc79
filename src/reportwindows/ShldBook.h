#pragma once

// The customer ledger window ("应收账"): a customer's statement ("应收对账单") or detailed ledger
// ("应收明细账") for a period, with a running balance opened by the carried-forward row.

#include "shell/Tbl.h"

#include <memory>

class QComboBox;
class TqxDBGrid;
class QLabel;
class QPushButton;
class TLedgerTable;
class TShldinWhere;

namespace qxDBCtrls {
class TDBEdit;
class TDBDateTimeEditEh;
} // namespace qxDBCtrls

// The form: the criteria row above the grid.
class TShldBookFrm : public TTblFrm
{
    Q_OBJECT
public:
    explicit TShldBookFrm(QWidget *owner = nullptr);

    QWidget *ToolPanel1;
    qxDBCtrls::TDBEdit *edtClient1; // "单位": the customer's name
    QPushButton *btnClient1; // "..."
    qxDBCtrls::TDBDateTimeEditEh *dtpBeginDate1; // "时段"
    qxDBCtrls::TDBDateTimeEditEh *dtpEndDate1; // "至"
    QPushButton *SpeedButton1; // "查找"
    QComboBox *ComboBox1; // the ledger shown
    QPushButton *Button3; // "功能 ▼"
    QLabel *LblLostTime1;
};

class TShldinBookFrm : public TShldBookFrm
{
    Q_OBJECT
public:
    // The customer on which the global customers stand, from the first of this month to today,
    // the statement chosen.
    explicit TShldinBookFrm(QWidget *owner = nullptr);
    ~TShldinBookFrm() override;

    TShldinWhere *Where() const { return m_where.get(); }
    // The ledger shown; its Tag is its print group.
    TLedgerTable *Ledger() const { return m_ledger.get(); }

    // Runs "查找" for the customer when the global customers hold it; otherwise nothing.
    void ShowClient(int clientId);

    void SpeedButton1Click(); // "查找"
    void ComboBox1Change(); // another ledger chosen
    void PrintClick(); // "打印"
    void OpenBillClick(); // "调出单据" and the grid's double click
    void ReceiptClick(); // "收款": a new receipt
    void ShldinClick(); // "应收": a new other receivable

private:
    void chooseLedger(int index);

    std::unique_ptr<TShldinWhere> m_where;
    std::unique_ptr<TLedgerTable> m_ledger;
    class TDataSource *m_whereSource;
};
