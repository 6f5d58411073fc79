/*
 * A modal quotation finder. FormCreate lays out criteria boxes, including a department lookup and
 * a customer name box with a pick button. setWhere binds them to a TQuotationWhere, and setReport
 * shows the report's data set as the result grid. The "query" button runs the report on the
 * criteria, and "clear" empties them. ShowQuotationFinder opens the dialog without clearing, so
 * criteria left by an earlier search are shown again.
 */
#include "docwindows/QuotationFinder.h"

#include "controls/qxDBGrids.h"
#include "masterdata/Objs.h"
#include "platform/dataset/DBCtrls.h"
#include "reports/Bizlay.h"

#include <QPushButton>

namespace {
constexpr int layoutKey = 262;
}

TQuotationFinderFrm::TQuotationFinderFrm(QWidget *owner)
    : TFinderBaseFrm(owner)
{
    setObjectName(QStringLiteral("QuotationFinderFrm"));
    FormCreate();
}

void TQuotationFinderFrm::FormCreate()
{
    setWindowTitle(QStringLiteral("报价查找"));
    const TWareLabels labels = gWareLabels.Shown();
    dtpBeginDate1 = addDate(0, 0, QStringLiteral("时间段"), QStringLiteral("dtpBeginDate1"));
    dtpEndDate1 = addDate(0, 1, QStringLiteral("至"), QStringLiteral("dtpEndDate1"));
    lkpHouse1 = addLookup(0, 2, QStringLiteral("部门"), QStringLiteral("lkpHouse1"));
    // The name edit and its pick button are both placed at row 1, column 0, so they share one
    // cell.
    edtClient1 = addNameEdit(1, 0, QStringLiteral("供货商"), QStringLiteral("edtClient1"));
    btnClient1 = addPickButton(1, 0, QStringLiteral("btnClient1"));
    edtBillCode1 = addEdit(1, 1, QStringLiteral("单号"), QStringLiteral("edtBillCode1"));
    edtCode1 = addEdit(1, 2, QStringLiteral("编号"), QStringLiteral("edtCode1"));
    edtWareCode1 = addEdit(2, 0, QStringLiteral("货号"), QStringLiteral("edtWareCode1"));
    edtWareLookId1 = addEdit(2, 1, QStringLiteral("助查码"), QStringLiteral("edtWareLookId1"));
    edtWareName1 = addEdit(2, 2, labels.Name, QStringLiteral("edtWareName1"));

    // FormCreate runs from the constructor, before any criteria object exists, so the button is
    // tied to the member pointer rather than to a field object.
    pickOnClick(btnClient1, &TQuotationWhere::ClientIdFld);
}

void TQuotationFinderFrm::setWhere(TQuotationWhere *where)
{
    m_where = where;
    if (!setCriteria(where))
        return;
    bind(dtpBeginDate1, where->BeginDateFld);
    bind(dtpEndDate1, where->EndDateFld);
    // Department and customer bind to the name fields of their id fields, as in the quotation
    // window itself.
    bind(lkpHouse1, where->HouseIdFld->NameFld);
    bind(edtClient1, where->ClientIdFld->NameFld);
    // The two numbers a quotation is known by, which the list asks for: the paper number
    // and the program's document number.
    bind(edtBillCode1, where->BillCodeFld);
    bind(edtCode1, where->CodeFld);
    bind(edtWareCode1, where->WareCodeFld);
    bind(edtWareLookId1, where->WareLookIdFld);
    bind(edtWareName1, where->WareNameFld);
}

void TQuotationFinderFrm::setReport(TQuotationListReport *report)
{
    m_report = report;
    if (report)
        showResult(report->GetDataSet(), layoutKey);
}

void TQuotationFinderFrm::Button2Click()
{
    // A query needs both the report and the criteria; with either one unset the button does
    // nothing.
    if (m_report && m_where)
        m_report->Query(m_where);
}

void TQuotationFinderFrm::Button3Click()
{
    // Clear resets the criteria that the bound controls show.
    if (m_where)
        m_where->Clear();
}

bool ShowQuotationFinder(TQuotationListReport &Report, TQuotationWhere &Where, QWidget *owner)
{
    TQuotationFinderFrm finder(owner);
    finder.setReport(&Report);
    finder.setWhere(&Where);
    // Report goes in before the criteria, and nothing is cleared: the caller's criteria are
    // searched as they stand.
    return finder.exec() == QDialog::Accepted;
}
