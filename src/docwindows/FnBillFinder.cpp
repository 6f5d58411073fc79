/*
 * Date-range finder for money documents. The constructor adds two checkable date pickers to the
 * criteria panel and resets them. setDataSet shows the caller's search results and reloads the
 * grid layout, and the search button hands both bounds to the IBillFinder given by setFinder.
 */
#include "docwindows/FnBillFinder.h"

#include "controls/qxDBGrids.h"
#include "documents/Dblay.h"
#include "documents/DblayOps.h"
#include "platform/dataset/DataSet.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>

TFnBillFinderFrm::TFnBillFinderFrm(QWidget *owner)
    : TFinderBaseFrm(owner)
{
    setObjectName(QStringLiteral("FnBillFinderFrm"));
    setWindowTitle(QStringLiteral("查找"));
    dtpBeginDate1 = new TDateTimePicker(CriteriaPanel1);
    dtpBeginDate1->setObjectName(QStringLiteral("dtpBeginDate1"));
    dtpEndDate1 = new TDateTimePicker(CriteriaPanel1);
    dtpEndDate1->setObjectName(QStringLiteral("dtpEndDate1"));
    addCaption(0, 0, QStringLiteral("时间段"), dtpBeginDate1);
    addCaption(0, 1, QStringLiteral("至"), dtpEndDate1);
    dtpBeginDate1->CheckBox->setToolTip(QStringLiteral("勾选后从该日期起查找"));
    dtpEndDate1->CheckBox->setToolTip(QStringLiteral("勾选后查找到该日期为止"));
    Button3Click();
    resize(640, 420);
}

TFnBillFinderFrm::~TFnBillFinderFrm()
{
    // Detaches the search set's data set, which the window does not own, before the window's
    // controls go.
    DataSource1->setDataSet(nullptr);
}

void TFnBillFinderFrm::setDataSet(TDataSet *dataSet)
{
    DataSource1->setDataSet(dataSet);
    DBGrid1->setDataSource(DataSource1);
    Button3->click();
    // A tag of 0 or less means this grid has no saved layout to load.
    if (DBGrid1->Tag() > 0)
        DBGrid1->LoadLayout(DBGrid1->Tag());
}

void TFnBillFinderFrm::setGridId(int id)
{
    DBGrid1->setTag(id);
    if (DataSource1->DataSet())
        DBGrid1->LoadLayout(id);
}

void TFnBillFinderFrm::Button3Click()
{
    const QDateTime now = TBillOps::WorkstationNow();
    for (TDateTimePicker *picker : {dtpBeginDate1, dtpEndDate1}) {
        picker->setDateTime(now);
        picker->setChecked(false);
    }
}

void TFnBillFinderFrm::Button2Click()
{
    if (!m_finder)
        return;
    // An unchecked picker still carries its date; the bound's flag tells the finder to leave that
    // end open.
    const TDateBound from{dtpBeginDate1->DateTime(), dtpBeginDate1->Checked()};
    const TDateBound to{dtpEndDate1->DateTime(), dtpEndDate1->Checked()};
    m_finder->Find(from, to);
}
