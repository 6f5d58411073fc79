/*
 * Builds the sales order report window. The constructor places the criteria controls at numbered
 * positions, binds each one to a field of the owned TOrderWhere, and offers two reports in the
 * chooser. Picking a report in ComboBox1Select replaces the current order view and shows that
 * view's data set in the table. The search button then runs the view's query over the criteria. No
 * view exists until a report is chosen, so a search does nothing before that, and the reset button
 * only clears the criteria.
 */
#include "reportwindows/OrderReports.h"

#include "controls/qxDBCtrls.h"
#include "reports/Bizlay.h"

#include <QPushButton>

namespace {
// Caption of the first choice. ComboBox1Select maps index 0 to the execution-detail view, so this
// entry must stay first in the list passed to setChoices.
const QString ProgressChoice = QStringLiteral("订单执行明细表");
}

TOrderReportsFrm::TOrderReportsFrm(QWidget *owner)
    : TReportTblFrm(owner)
    , m_where(std::make_unique<TOrderWhere>())
{
    setObjectName(QStringLiteral("OrderReportsFrm"));
    setWindowTitle(QStringLiteral("销售订单报表"));
    LblTitle1->setText(QStringLiteral("请选择一个报表"));
    // The criteria object goes to the base before any control is bound to its fields. The
    // destructor hands back nullptr before m_where is freed.
    setCriteria(m_where.get());

    TOrderWhere *w = m_where.get();
    const TWareLabels labels = gWareLabels.Shown();
    dtpBeginDate1 = addDate(0, 0, QStringLiteral("时间段"), QStringLiteral("dtpBeginDate1"),
                            w->BeginDateFld);
    dtpEndDate1 = addDate(0, 1, QStringLiteral("至"), QStringLiteral("dtpEndDate1"),
                          w->EndDateFld);
    edtClient1 = addNameEdit(0, 2, QStringLiteral("客户"), QStringLiteral("edtClient1"),
                             w->ClientIdFld->NameFld);
    // The pick button takes the same position (0, 2) as the customer name edit, so the two share
    // one cell; the goods class and goods buttons below pair with their edits the same way.
    btnClient1 = addPickButton(0, 2, QStringLiteral("btnClient1"), [w] { w->ClientIdFld->Pick(); });
    edtUserCode1 = addEdit(0, 3, QStringLiteral("单号"), QStringLiteral("edtUserCode1"),
                           w->UserCodeFld);
    cmbHouse1 = addLookup(1, 0, QStringLiteral("部门"), QStringLiteral("cmbHouse1"),
                          w->HouseIdFld->NameFld);
    cmbSaleman1 = addLookup(1, 1, QStringLiteral("销售员"), QStringLiteral("cmbSaleman1"),
                            w->SalemanIdFld->NameFld);
    edtWareClass1 = addNameEdit(1, 2, QStringLiteral("货品类别"), QStringLiteral("edtWareClass1"),
                                w->WareClassIdFld->PathFld);
    btnWareClass1 = addPickButton(1, 2, QStringLiteral("btnWareClass1"),
                                  [w] { w->WareClassIdFld->Pick(); });
    cmbType1 = addLookup(1, 3, QStringLiteral("类别"), QStringLiteral("cmbType1"),
                         w->TypeIdFld->NameFld);
    edtWareNameLkp1 = addNameEdit(2, 0, labels.Name, QStringLiteral("edtWareNameLkp1"),
                                  w->WareIdFld->NameFld);
    btnWare1 = addPickButton(2, 0, QStringLiteral("btnWare1"), [w] { w->WareIdFld->Pick(); });
    edtWarePartNoLkp1 = addNameEdit(2, 1, labels.PartNo, QStringLiteral("edtWarePartNoLkp1"),
                                    w->WareIdFld->PartNoFld);
    edtWareCodeX1 = addEdit(2, 2, QStringLiteral("货号"), QStringLiteral("edtWareCodeX1"),
                            w->WareCodeFld);
    dtpTimeLimit1 = addDate(2, 3, QStringLiteral("交货期"), QStringLiteral("dtpTimeLimit1"),
                            w->TimeLimitFld);
    edtWareLookIdX1 = addEdit(3, 0, QStringLiteral("助查码"), QStringLiteral("edtWareLookIdX1"),
                              w->WareLookIdFld);
    edtWareNameX1 = addEdit(3, 1, labels.Name + QStringLiteral("含"),
                            QStringLiteral("edtWareNameX1"), w->WareNameFld);
    cbUnFinished1 = addCheck(3, 2, QStringLiteral("未完成"), QStringLiteral("cbUnFinished1"),
                             w->UnFinishedFld);

    setChoices({ProgressChoice, QStringLiteral("订单列表")});
    // Clicking reset at the end of construction runs the window's reset, so it opens with cleared
    // criteria; no report is chosen yet, so m_view is still null.
    Button7->click();
}

TOrderReportsFrm::~TOrderReportsFrm()
{
    // Runs before the criteria are detached and before the members are destroyed, so the shown
    // report is let go while the view's data set still exists.
    ReleaseReport();
    setCriteria(nullptr);
}

void TOrderReportsFrm::ComboBox1Select(int index)
{
    // The shown report is released before m_view is reset, so the table is not left on the data
    // set of a freed view. For an index other than 0 or 1 the window is left with no view at all.
    ReleaseReport();
    m_view.reset();
    TReportTable table;
    switch (index) {
    case 0: {
        auto view = std::make_unique<TOrderProgress>();
        // Index 0 gives print group 51, grid layout 257, and footer totals over the ordered,
        // completed and residual quantities and the fund. openDocument calls the view through a
        // pointer taken before ownership moves into m_view.
        table = {.group = 51,
                 .layoutKey = 257,
                 .footerSums = {QStringLiteral("OrderQty"), QStringLiteral("CompleteQty"),
                                QStringLiteral("ResidualQty"), QStringLiteral("Fund")},
                 .openDocument = [v = view.get()] { v->OpenDocument(); }};
        // The execution report computes line by line: its progress goes into the bar.
        view->setOnProgress(progressHandler(true));
        m_view = std::move(view);
        break;
    }
    case 1: {
        auto view = std::make_unique<TOrderBillSums>();
        // Index 1 uses group 53 and layout 256, and the "未完成" checkbox below is hidden for it.
        table = {.group = 53,
                 .layoutKey = 256,
                 .footerSums = {QStringLiteral("Qty"), QStringLiteral("Fund"),
                                QStringLiteral("TotalFund")},
                 .openDocument = [v = view.get()] { v->OpenDocument(); }};
        m_view = std::move(view);
        break;
    }
    default:
        return;
    }
    // "未完成" filters the execution details only.
    cbUnFinished1->setVisible(index == 0);
    // The view carries the same print group number the table is shown with.
    m_view->ReportGroup = table.group;
    ShowReport(m_view->GetDataSet(), table);
}

void TOrderReportsFrm::SpeedButton1Click()
{
    // m_view is null until ComboBox1Select succeeds, and stays null after an unknown index, so the
    // search is skipped then.
    if (m_view)
        RunQuery([this] { m_view->Query(m_where.get()); }, true);
}

void TOrderReportsFrm::Button7Click()
{
    m_where->Clear();
}
