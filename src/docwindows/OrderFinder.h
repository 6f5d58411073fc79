#pragma once

// The sales order finder: the orders whose lines match the criteria, with the sums of those
// lines; "打开" loads the chosen order into the document.

#include "docwindows/FinderBase.h"

class TOrderBillSums;
class TOrderWhere;

class TOrderFinderFrm : public TFinderBaseFrm
{
    Q_OBJECT
public:
    explicit TOrderFinderFrm(QWidget *owner = nullptr);

    // The criteria set the controls edit; kept, not owned.
    TOrderWhere *Where() const { return m_where; }
    void setWhere(TOrderWhere *where);
    // The view that answers the query.
    TOrderBillSums *FindSet() const { return m_findSet; }
    void setFindSet(TOrderBillSums *findSet);

    TDBDateTimeEditEh *dtpBeginDate1;
    TDBDateTimeEditEh *dtpEndDate1;
    TDBEdit *edtUserCode1;
    TDBEdit *edtClient1;
    QPushButton *btnClient1;
    TDBLookupComboBoxEh *cmbHouse1;
    TDBLookupComboBoxEh *cmbSaleman1;
    TDBEdit *edtWareNameLkp1;
    QPushButton *btnWare1;
    TDBEdit *edtWarePartNoLkp1;
    TDBEdit *edtWareClass1;
    QPushButton *btnWareClass1;
    TDBEdit *edtWareCodeX1;
    TDBEdit *edtWareNameX1;
    TDBEdit *edtWareLookIdX1;
    TDBDateTimeEditEh *dtpTimeLimit1;
    TDBLookupComboBoxEh *cmbType1;

    void Button2Click() override;
    void Button3Click() override;

private:
    void FormCreate();

    TOrderWhere *m_where = nullptr;
    TOrderBillSums *m_findSet = nullptr;
};
