#pragma once

// The receivables balance window ("应收款汇总"): every customer's receivable, prepayment and
// balance as of today, searched by search code, name and telephone; from a row the customer's
// ledger ("查阅明细"); and the statements of many customers written as PDF files at once
// ("批量对账单").

#include "shell/Tbl.h"

#include <QDate>
#include <QElapsedTimer>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class TqxEdit;
class TShldinFundSet;
class TShldinBookFrm;

class TShldFundSetFrm : public TTblFrm
{
    Q_OBJECT
public:
    explicit TShldFundSetFrm(QWidget *owner = nullptr);

    QWidget *ToolPanel1;
    TqxEdit *edtCompanyLookId1; // "助查码"
    TqxEdit *edtCompanyName1; // "公司名称"
    TqxEdit *edtCompanyTel1; // "联系电话"
    QPushButton *SpeedButton1; // "查找"
    QPushButton *btnClear1; // "重置"
    QPushButton *Button1; // "功能 ▼"
    QPushButton *btnBatch1; // "批量对账单"
    QLabel *LblLostTime1;
    QPushButton *btnCancel1; // "取消", beside the progress bar while a long search runs
};

// What "批量对账单" asks for: the period of the statements and the folder they go to.
struct TBatchStatementRequest
{
    QDate BeginDate;
    QDate EndDate;
    QString Folder;
};

class TShldinSetFrm : public TShldFundSetFrm
{
    Q_OBJECT
public:
    explicit TShldinSetFrm(QWidget *owner = nullptr);
    ~TShldinSetFrm() override;

    TShldinFundSet *FundSet() const { return m_set.get(); }

    void SpeedButton1Click(); // "查找"
    void btnClear1Click(); // "重置"
    void PrintClick(); // "打印"
    // "查阅明细": the ledger window of the current row's customer, filled at once; returns it.
    TShldinBookFrm *DetailClick();
    // "批量对账单".
    void btnBatch1Click();
    // Stops the search that is running (the "取消" button and Esc).
    void btnCancel1Click();
    bool Searching() const { return m_searching; }

    // The statements of the customers, each written to "<folder>/<StatementFileName>"; returns
    // how many files were written. A file that cannot be written stops the run with a message.
    int WriteStatements(const QList<int> &clientIds, const TBatchStatementRequest &request);
    // The customers "批量对账单" writes for: the selected rows when several are selected;
    // otherwise the customers listed (every customer before a search) whose balance at the
    // period's end is not 0.
    QList<int> BatchClients(const QDate &endDate) const;

    // Replaces the dialog that asks for the period and the folder (tests and scripts): fills
    // the request and returns false to cancel. Returns the previous asker.
    using BatchAsker = std::function<bool(QWidget *parent, TBatchStatementRequest &request)>;
    static BatchAsker SetBatchAsker(BatchAsker asker);
    // How long a search runs before "取消" is offered (milliseconds; a second by default).
    static int SetCancelDelay(int ms);

protected:
    bool CloseQuery() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onProgress(int count, int position);
    void setSearching(bool on);

    std::unique_ptr<TShldinFundSet> m_set;
    bool m_searching = false;
    bool m_cancelWanted = false;
    bool m_closeWanted = false;
    QElapsedTimer m_searchTimer;
    QElapsedTimer m_eventTimer;
};
