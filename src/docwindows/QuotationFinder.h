#pragma once

// The quotation finder: the quotations that match the criteria and have a line of the goods
// asked for; "打开" loads the chosen quotation into the document.

#include "docwindows/FinderBase.h"

class TQuotationListReport;
class TQuotationWhere;

class TQuotationFinderFrm : public TFinderBaseFrm
{
    Q_OBJECT
public:
    explicit TQuotationFinderFrm(QWidget *owner = nullptr);

    // The criteria set the controls edit; kept, not owned.
    TQuotationWhere *Where() const { return m_where; }
    void setWhere(TQuotationWhere *where);
    // The report whose quotation headers are the result.
    TQuotationListReport *Report() const { return m_report; }
    void setReport(TQuotationListReport *report);

    TDBDateTimeEditEh *dtpBeginDate1;
    TDBDateTimeEditEh *dtpEndDate1;
    TDBLookupComboBoxEh *lkpHouse1;
    TDBEdit *edtClient1;
    QPushButton *btnClient1;
    TDBEdit *edtBillCode1; // the paper number
    TDBEdit *edtCode1; // the document number
    TDBEdit *edtWareCode1;
    TDBEdit *edtWareLookId1;
    TDBEdit *edtWareName1;

    void Button2Click() override;
    void Button3Click() override;

private:
    void FormCreate();

    TQuotationWhere *m_where = nullptr;
    TQuotationListReport *m_report = nullptr;
};

// Shows the finder modally over the report's headers and the criteria; true when the user
// opened a quotation (the current record of the report's headers).
bool ShowQuotationFinder(TQuotationListReport &Report, TQuotationWhere &Where,
                         QWidget *owner = nullptr);
