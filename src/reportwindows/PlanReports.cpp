/*
 * Builds the sales plan report window, whose single choice gets its view from a ViewMaker. The
 * public constructor's factory yields a plan progress view, and the protected constructor lets
 * another window supply its own. Each selection of that choice releases the shown report, frees
 * the old view and asks the factory for a fresh one, so every selection starts from an unqueried
 * view. The criteria controls bind to fields of the owned TPlanWhere, and the search runs the
 * current view over them.
 */
#include "reportwindows/PlanReports.h"

#include "controls/qxDBCtrls.h"
#include "platform/dataset/DBCtrls.h"
#include "reports/BizlaySums.h"

#include <QPushButton>

TPlanReportsFrm::TPlanReportsFrm(QWidget *owner)
    : TPlanReportsFrm(owner, [] { return std::make_unique<TPlanProgress>(); })
{
}

TPlanReportsFrm::TPlanReportsFrm(QWidget *owner, ViewMaker makeView)
    : TReportTblFrm(owner)
    , m_where(std::make_unique<TPlanWhere>())
    , m_makeView(std::move(makeView))
{
    setObjectName(QStringLiteral("PlanReportsFrm"));
    setWindowTitle(QStringLiteral("销售计划报表"));
    LblTitle1->setText(QStringLiteral("请选择一个报表"));
    setCriteria(m_where.get());

    TPlanWhere *w = m_where.get();
    const TWareLabels labels = gWareLabels.Shown();
    dtpBeginDate1 = addDate(0, 0, QStringLiteral("开始日期"), QStringLiteral("dtpBeginDate1"),
                            w->BeginDateFld);
    cmbHouse1 = addLookup(0, 1, QStringLiteral("部门"), QStringLiteral("cmbHouse1"),
                          w->HouseIdFld->NameFld);
    edtWareClass1 = addNameEdit(0, 2, QStringLiteral("货品类别"), QStringLiteral("edtWareClass1"),
                                w->WareClassIdFld->PathFld);
    btnWareClass1 = addPickButton(0, 2, QStringLiteral("btnWareClass1"),
                                  [w] { w->WareClassIdFld->Pick(); });
    edtBatchNo1 = addEdit(0, 3, QStringLiteral("批号"), QStringLiteral("edtBatchNo1"),
                          w->BatchNoFld);
    edtWareCodeX1 = addEdit(1, 0, QStringLiteral("货号"), QStringLiteral("edtWareCodeX1"),
                            w->WareCodeFld);
    edtWareLookIdX1 = addEdit(1, 1, QStringLiteral("助查码"), QStringLiteral("edtWareLookIdX1"),
                              w->WareLookIdFld);
    edtWareNameX1 = addEdit(1, 2, labels.Name, QStringLiteral("edtWareNameX1"), w->WareNameFld);
    dtpTimeLimit1 = addDate(1, 3, QStringLiteral("交货期"), QStringLiteral("dtpTimeLimit1"),
                            w->TimeLimitFld);
    // Bound to no field and hidden at once, so it never takes part in a query.
    cbUnFinished1 = addCheck(2, 0, QStringLiteral("未完成"), QStringLiteral("cbUnFinished1"),
                             nullptr);
    cbUnFinished1->hide();

    setChoices({QStringLiteral("计划执行汇总表")});
    Button7->click();
}

TPlanReportsFrm::~TPlanReportsFrm()
{
    ReleaseReport();
    setCriteria(nullptr);
}

void TPlanReportsFrm::ComboBox1Select(int index)
{
    // Any other index returns before anything is released, so the report on show stays as it was.
    if (index != 0)
        return;
    ReleaseReport();
    // The old view is freed before the factory runs, so two plan views never exist at the same
    // time.
    m_view.reset();
    m_view = m_makeView();
    const TReportTable table {.group = 56,
                              .layoutKey = 266,
                              .footerSums = {QStringLiteral("PlanQty"), QStringLiteral("OrderQty"),
                                             QStringLiteral("ArriveQty")}};
    m_view->ReportGroup = table.group;
    m_view->setOnProgress(progressHandler(false));
    ShowReport(m_view->GetDataSet(), table);
}

void TPlanReportsFrm::SpeedButton1Click()
{
    // m_view is null until index 0 has been selected once.
    if (m_view)
        RunQuery([this] { m_view->Query(m_where.get()); }, false);
}

void TPlanReportsFrm::Button7Click()
{
    m_where->Clear();
}
