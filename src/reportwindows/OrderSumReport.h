#pragma once

// The order summary: by goods, what was ordered against what was delivered.

#include "reportwindows/ReportTbl.h"

#include <memory>

class QPushButton;
class TOrderView;
class TOrderWhere;

class TOrderSumReportFrm : public TReportTblFrm
{
    Q_OBJECT
public:
    explicit TOrderSumReportFrm(QWidget *owner = nullptr);
    ~TOrderSumReportFrm() override;

    void SpeedButton1Click() override;
    void Button7Click() override;

    TOrderWhere *Where() const { return m_where.get(); }
    TOrderView *View() const { return m_view.get(); }

    qxDBCtrls::TDBDateTimeEditEh *dtpBeginDate1, *dtpEndDate1;
    qxDBCtrls::TDBEdit *edtClient1;
    QPushButton *btnClient1;
    qxDBCtrls::TDBLookupComboBoxEh *cmbHouse1, *cmbSaleman1;
    qxDBCtrls::TDBEdit *edtWareClass1;
    QPushButton *btnWareClass1;
    TDBCheckBox *cbUnFinished1;

protected:
    // The window over another order view than the goods summary (a window that shows the
    // same criteria and table over a view of its own).
    TOrderSumReportFrm(QWidget *owner, std::unique_ptr<TOrderView> view);

private:
    std::unique_ptr<TOrderWhere> m_where;
    std::unique_ptr<TOrderView> m_view;
};
