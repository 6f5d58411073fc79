#pragma once

// The quotation reports: the quotation lines, and the quotations that have a line of the
// goods asked for. Both reports live as long as the window.

#include "reportwindows/ReportTbl.h"

#include <memory>

class IQuotationReport;
class QPushButton;
class TQuotationDtlsReport;
class TQuotationListReport;
class TQuotationWhere;

class TQuotReportsFrm : public TReportTblFrm
{
    Q_OBJECT
public:
    explicit TQuotReportsFrm(QWidget *owner = nullptr);
    ~TQuotReportsFrm() override;

    void SpeedButton1Click() override;
    void Button7Click() override;
    void ComboBox1Select(int index) override;

    TQuotationWhere *Where() const { return m_where.get(); }
    // The report chosen now.
    IQuotationReport *Report() const { return m_report; }
    TQuotationDtlsReport *DtlsReport() const { return m_dtls.get(); }
    TQuotationListReport *ListReport() const { return m_list.get(); }

    qxDBCtrls::TDBDateTimeEditEh *dtpBeginDate1, *dtpEndDate1;
    qxDBCtrls::TDBEdit *edtClient1;
    QPushButton *btnClient1;
    qxDBCtrls::TDBLookupComboBoxEh *cmbHouse1, *cmbSaleman1;
    qxDBCtrls::TDBEdit *edtWareClass1;
    QPushButton *btnWareClass1;
    qxDBCtrls::TDBEdit *edtWareNameLkp1, *edtWarePartNoLkp1;
    QPushButton *btnWare1;
    qxDBCtrls::TDBEdit *edtWareCodeX1, *edtWareLookIdX1, *edtWareNameX1, *edtUserCode1, *edtNote1;

private:
    std::unique_ptr<TQuotationWhere> m_where;
    std::unique_ptr<TQuotationDtlsReport> m_dtls;
    std::unique_ptr<TQuotationListReport> m_list;
    IQuotationReport *m_report = nullptr;
};
