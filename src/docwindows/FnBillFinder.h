#pragma once

// The finder of receipts, other receivables and expenses: the documents of a date range
// whose either end may be left open. The caller gives the search set and the grid's layout
// key.

#include "docwindows/FinderBase.h"

class IBillFinder;

class TFnBillFinderFrm : public TFinderBaseFrm
{
    Q_OBJECT
public:
    explicit TFnBillFinderFrm(QWidget *owner = nullptr);
    ~TFnBillFinderFrm() override;

    // The search set; kept, not owned.
    IBillFinder *Finder() const { return m_finder; }
    void setFinder(IBillFinder *finder) { m_finder = finder; }
    // Shows the search set's data set, resets the dates and loads the grid's layout when the
    // grid has a key.
    void setDataSet(TDataSet *dataSet);
    // The grid's layout key; loaded at once when a data set is shown.
    void setGridId(int id);

    TDateTimePicker *dtpBeginDate1;
    TDateTimePicker *dtpEndDate1;

    // Both dates to now and neither used.
    void Button3Click() override;
    void Button2Click() override;

private:
    IBillFinder *m_finder = nullptr;
};
