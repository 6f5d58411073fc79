#pragma once

// The delivery note finder: the delivery notes whose lines match the criteria, with the sums
// of those lines; "打开" loads the chosen note into the document.

#include "docwindows/FinderBase.h"

class TSaleBillSums;
class TSaleWhere;

class TSaleFinderFrm : public TFinderBaseFrm
{
    Q_OBJECT
public:
    explicit TSaleFinderFrm(QWidget *owner = nullptr);

    // The criteria set the controls edit; the window keeps it, it does not own it.
    TSaleWhere *Where() const { return m_where; }
    void setWhere(TSaleWhere *where);
    // The view that answers the query; its result is the grid's.
    TSaleBillSums *FindSet() const { return m_findSet; }
    void setFindSet(TSaleBillSums *findSet);

    TDBDateTimeEditEh *dtpBeginDate1;
    TDBDateTimeEditEh *dtpEndDate1;
    TDBLookupComboBoxEh *lkpSign1;
    TDBEdit *edtClient1;
    QPushButton *btnClient1;
    TDBLookupComboBoxEh *lkpHouse1;
    TDBLookupComboBoxEh *lkpSaleman1;
    TDBLookupComboBoxEh *lkpWareName1;
    QPushButton *btnWare1;
    TDBLookupComboBoxEh *lkpWarePartNo1;
    TDBLookupComboBoxEh *lkpWareClass1;
    QPushButton *btnWareClass1;
    TDBEdit *edtWareCode1;
    TDBEdit *edtWareName1;
    TDBEdit *edtWareLookId1;

    void Button2Click() override;
    void Button3Click() override;

private:
    void FormCreate();

    TSaleWhere *m_where = nullptr;
    TSaleBillSums *m_findSet = nullptr;
};
