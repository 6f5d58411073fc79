/*
 * A modal plan finder. FormCreate lays out date, number and goods boxes, and setWhere binds them
 * to the fields of a TPlanWhere. setReport shows the report's data set as the result grid. The
 * "query" and "clear" buttons work only once the matching pointers are set. ShowPlanFinder wires
 * report and criteria, empties the criteria through the clear button and runs the dialog.
 */
#include "docwindows/PlanFinder.h"

#include "controls/qxDBGrids.h"
#include "masterdata/Objs.h"
#include "platform/dataset/DBCtrls.h"
#include "reports/Bizlay.h"

#include <QPushButton>

namespace {
constexpr int layoutKey = 260;
}

TPlanFinderFrm::TPlanFinderFrm(QWidget *owner)
    : TFinderBaseFrm(owner)
{
    setObjectName(QStringLiteral("PlanFinderFrm"));
    FormCreate();
}

void TPlanFinderFrm::FormCreate()
{
    setWindowTitle(QStringLiteral("计划查找"));
    // The goods-name caption comes from the shown ware labels rather than fixed text; the labels
    // are read once, when the form is built.
    const TWareLabels labels = gWareLabels.Shown();
    dtpBeginDate1 = addDate(0, 0, QStringLiteral("时间段"), QStringLiteral("dtpBeginDate1"));
    dtpEndDate1 = addDate(0, 1, QStringLiteral("至"), QStringLiteral("dtpEndDate1"));
    edtCode1 = addEdit(0, 2, QStringLiteral("编号"), QStringLiteral("edtCode1"));
    edtBillCode1 = addEdit(1, 0, QStringLiteral("单号"), QStringLiteral("edtBillCode1"));
    edtWareCode1 = addEdit(1, 1, QStringLiteral("货号"), QStringLiteral("edtWareCode1"));
    edtWareLookId1 = addEdit(1, 2, QStringLiteral("助查码"), QStringLiteral("edtWareLookId1"));
    edtWareName1 = addEdit(2, 0, labels.Name, QStringLiteral("edtWareName1"));
}

void TPlanFinderFrm::setWhere(TPlanWhere *where)
{
    m_where = where;
    // When setCriteria returns false no control is bound, but m_where still holds the pointer, so
    // Button3Click can still clear it.
    if (!setCriteria(where))
        return;
    bind(dtpBeginDate1, where->BeginDateFld);
    bind(dtpEndDate1, where->EndDateFld);
    bind(edtCode1, where->CodeFld);
    // A plan has no paper number of its own; its batch number is what the paper carries.
    bind(edtBillCode1, where->BatchNoFld);
    bind(edtWareCode1, where->WareCodeFld);
    bind(edtWareLookId1, where->WareLookIdFld);
    bind(edtWareName1, where->WareNameFld);
}

void TPlanFinderFrm::setReport(TPlanListReport *report)
{
    m_report = report;
    if (report)
        showResult(report->GetDataSet(), layoutKey);
}

void TPlanFinderFrm::Button2Click()
{
    if (m_report && m_where)
        m_report->Query(m_where);
}

void TPlanFinderFrm::Button3Click()
{
    if (m_where)
        m_where->Clear();
}

bool ShowPlanFinder(TPlanListReport &Report, TPlanWhere &Where, QWidget *owner)
{
    TPlanFinderFrm finder(owner);
    finder.setReport(&Report);
    finder.setWhere(&Where);
    // This runs after setWhere because Button3Click does nothing while m_where is null; clicking
    // the button goes through the same handler as a user's click.
    finder.Button3->click();
    // True only when the dialog ends with Accepted; any other close yields false.
    return finder.exec() == QDialog::Accepted;
}
