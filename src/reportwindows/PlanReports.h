#pragma once

// The plan report: how far each planned goods has come since the plan began.

#include "reportwindows/ReportTbl.h"

#include <functional>
#include <memory>

class QPushButton;
class TPlanView;
class TPlanWhere;

class TPlanReportsFrm : public TReportTblFrm
{
    Q_OBJECT
public:
    explicit TPlanReportsFrm(QWidget *owner = nullptr);
    ~TPlanReportsFrm() override;

    void SpeedButton1Click() override;
    void Button7Click() override;
    void ComboBox1Select(int index) override;

    TPlanWhere *Where() const { return m_where.get(); }
    TPlanView *View() const { return m_view.get(); }

    qxDBCtrls::TDBDateTimeEditEh *dtpBeginDate1;
    qxDBCtrls::TDBLookupComboBoxEh *cmbHouse1;
    qxDBCtrls::TDBEdit *edtWareClass1;
    QPushButton *btnWareClass1;
    qxDBCtrls::TDBEdit *edtWareCodeX1, *edtWareLookIdX1, *edtWareNameX1, *edtBatchNo1;
    qxDBCtrls::TDBDateTimeEditEh *dtpTimeLimit1;
    TDBCheckBox *cbUnFinished1; // hidden: plans have no open quantity to filter by

protected:
    // The window over other plan views than the execution summary, made for each choice.
    using ViewMaker = std::function<std::unique_ptr<TPlanView>()>;
    TPlanReportsFrm(QWidget *owner, ViewMaker makeView);

private:
    std::unique_ptr<TPlanWhere> m_where;
    std::unique_ptr<TPlanView> m_view;
    ViewMaker m_makeView;
};
