#pragma once

// The delivery-note reports: the lines, the notes with their sums, and what receipts have
// settled of each note.

#include "reportwindows/ReportTbl.h"

#include <memory>

class QPushButton;
class TSaleView;
class TSaleWhere;

class TSaleReportsFrm : public TReportTblFrm
{
    Q_OBJECT
public:
    explicit TSaleReportsFrm(QWidget *owner = nullptr);
    ~TSaleReportsFrm() override;

    void SpeedButton1Click() override;
    void Button7Click() override;
    void ComboBox1Select(int index) override;

    TSaleWhere *Where() const { return m_where.get(); }
    // The report chosen now.
    TSaleView *View() const { return m_view.get(); }

    qxDBCtrls::TDBDateTimeEditEh *dtpBeginDate1, *dtpEndDate1;
    qxDBCtrls::TDBEdit *edtClient1;
    QPushButton *btnClient1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpHouse1, *lkpSaleman1, *lkpSign1;
    qxDBCtrls::TDBEdit *lkpWareClass1;
    QPushButton *btnWareClass1;
    qxDBCtrls::TDBEdit *lkpWareName1, *lkpWarePartNo1;
    QPushButton *btnWare1;
    qxDBCtrls::TDBEdit *edtWareCode1, *edtWareLookId1, *edtWareName1;

private:
    std::unique_ptr<TSaleWhere> m_where;
    std::unique_ptr<TSaleView> m_view;
};
