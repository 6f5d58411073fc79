/*
 * Declares the sales order report window over the report table base, overriding the chooser,
 * search and reset handlers. The window owns its criteria object and the view of the chosen
 * report; the constructor sets the public control pointers.
 */
#pragma once

// The order reports: each order line with what has been delivered against it, and the
// orders with the sums of their lines.

#include "reportwindows/ReportTbl.h"

#include <memory>

class QPushButton;
class TOrderView;
class TOrderWhere;

class TOrderReportsFrm : public TReportTblFrm
{
    Q_OBJECT
public:
    explicit TOrderReportsFrm(QWidget *owner = nullptr);
    ~TOrderReportsFrm() override;

    void SpeedButton1Click() override;
    void Button7Click() override;
    void ComboBox1Select(int index) override;

    TOrderWhere *Where() const { return m_where.get(); }
    TOrderView *View() const { return m_view.get(); }

    qxDBCtrls::TDBDateTimeEditEh *dtpBeginDate1, *dtpEndDate1;
    qxDBCtrls::TDBEdit *edtClient1;
    QPushButton *btnClient1;
    qxDBCtrls::TDBLookupComboBoxEh *cmbHouse1, *cmbSaleman1, *cmbType1;
    qxDBCtrls::TDBEdit *edtWareClass1;
    QPushButton *btnWareClass1;
    qxDBCtrls::TDBEdit *edtWareNameLkp1, *edtWarePartNoLkp1;
    QPushButton *btnWare1;
    qxDBCtrls::TDBEdit *edtWareCodeX1, *edtWareLookIdX1, *edtWareNameX1, *edtUserCode1;
    TDBCheckBox *cbUnFinished1;
    qxDBCtrls::TDBDateTimeEditEh *dtpTimeLimit1;

private:
    std::unique_ptr<TOrderWhere> m_where;
    // Null until a report is chosen and replaced on each choice, so View() may return null.
    std::unique_ptr<TOrderView> m_view;
};
