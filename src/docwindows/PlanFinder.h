#pragma once

// The sales plan finder: the plans that match the criteria and have a line of the goods
// asked for; "打开" loads the chosen plan into the document.

#include "docwindows/FinderBase.h"

class TPlanListReport;
class TPlanWhere;

class TPlanFinderFrm : public TFinderBaseFrm
{
    Q_OBJECT
public:
    explicit TPlanFinderFrm(QWidget *owner = nullptr);

    // The criteria set the controls edit; kept, not owned.
    TPlanWhere *Where() const { return m_where; }
    void setWhere(TPlanWhere *where);
    // The report whose plan headers are the result.
    TPlanListReport *Report() const { return m_report; }
    void setReport(TPlanListReport *report);

    TDBDateTimeEditEh *dtpBeginDate1;
    TDBDateTimeEditEh *dtpEndDate1;
    TDBEdit *edtBillCode1; // the batch number, the plan's paper number
    TDBEdit *edtCode1; // the document number
    TDBEdit *edtWareCode1;
    TDBEdit *edtWareLookId1;
    TDBEdit *edtWareName1;

    void Button2Click() override;
    void Button3Click() override;

private:
    void FormCreate();

    TPlanWhere *m_where = nullptr;
    TPlanListReport *m_report = nullptr;
};

// Clears the criteria (the goods class stays) and shows the finder modally over the
// report's headers; true when the user opened a plan (the current record of the headers).
bool ShowPlanFinder(TPlanListReport &Report, TPlanWhere &Where, QWidget *owner = nullptr);
