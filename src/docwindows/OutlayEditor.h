#pragma once

// "费用开支": the expense window, a one-record money document (TOutlayBill) on the base of
// the other-receivable window. Beside the common fields it names the account paid from and,
// optionally, the customer, salesman and department the expense is charged to.

#include "docwindows/ShldEditor.h"

class TOutlayBill;

class TOutlayEditorFrm : public TShldEditorFrm
{
    Q_OBJECT
public:
    // Shows the latest expense, or a new one when there is none.
    explicit TOutlayEditorFrm(QWidget *owner = nullptr);
    ~TOutlayEditorFrm() override;

    TOutlayBill *OutlayBill() const { return m_bill.get(); }

    qxDBCtrls::TDBLookupComboBoxEh *lkpBank1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpSaleman1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpHouse1;

    void OpenBill(int Id) override;

protected:
    QList<QWidget *> DataControls() const override;

private:
    std::unique_ptr<TOutlayBill> m_bill;
};
