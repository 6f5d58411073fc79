/*
 * Builds the order summary window, which shows one fixed report and so hides the chooser. The
 * public constructor passes a goods summary view to the protected one, which accepts any order
 * view. Either way the view gets its print group and progress handler, and its data set is shown
 * during construction, so the search can run at once. The criteria controls bind to fields of the
 * owned TOrderWhere, which the reset button clears.
 */
#include "reportwindows/OrderSumReport.h"

#include "controls/qxDBCtrls.h"
#include "reports/BizlaySums.h"

#include <QPushButton>

TOrderSumReportFrm::TOrderSumReportFrm(QWidget *owner)
    : TOrderSumReportFrm(owner, std::make_unique<TOrderWareSums>())
{
}

// view must not be null: the constructor dereferences it, and SpeedButton1Click uses it without a
// check.
TOrderSumReportFrm::TOrderSumReportFrm(QWidget *owner, std::unique_ptr<TOrderView> view)
    : TReportTblFrm(owner)
    , m_where(std::make_unique<TOrderWhere>())
    , m_view(std::move(view))
{
    setObjectName(QStringLiteral("OrderSumReportFrm"));
    setWindowTitle(QStringLiteral("采购订单报表"));
    LblTitle1->setText(QStringLiteral("订单执行汇总表"));
    setCriteria(m_where.get());
    // One fixed report: nothing to choose.
    hideChooser();

    TOrderWhere *w = m_where.get();
    dtpBeginDate1 = addDate(0, 0, QStringLiteral("日期(始)"), QStringLiteral("dtpBeginDate1"),
                            w->BeginDateFld);
    dtpEndDate1 = addDate(0, 1, QStringLiteral("日期(止)"), QStringLiteral("dtpEndDate1"),
                          w->EndDateFld);
    edtClient1 = addNameEdit(0, 2, QStringLiteral("客户"), QStringLiteral("edtClient1"),
                             w->ClientIdFld->NameFld);
    btnClient1 = addPickButton(0, 2, QStringLiteral("btnClient1"), [w] { w->ClientIdFld->Pick(); });
    cmbHouse1 = addLookup(1, 0, QStringLiteral("部门"), QStringLiteral("cmbHouse1"),
                          w->HouseIdFld->NameFld);
    cmbSaleman1 = addLookup(1, 1, QStringLiteral("销售员"), QStringLiteral("cmbSaleman1"),
                            w->SalemanIdFld->NameFld);
    edtWareClass1 = addNameEdit(1, 2, QStringLiteral("货品类别"), QStringLiteral("edtWareClass1"),
                                w->WareClassIdFld->PathFld);
    btnWareClass1 = addPickButton(1, 2, QStringLiteral("btnWareClass1"),
                                  [w] { w->WareClassIdFld->Pick(); });
    cbUnFinished1 = addCheck(0, 3, QStringLiteral("未完成"), QStringLiteral("cbUnFinished1"),
                             w->UnFinishedFld);

    // A summary by goods: no document behind a row.
    const TReportTable table {.group = 52,
                              .layoutKey = 258,
                              .footerSums = {QStringLiteral("OrderQty"), QStringLiteral("SaleQty"),
                                             QStringLiteral("OrderFund"),
                                             QStringLiteral("SaleFund")}};
    // Group 52 and layout 258 apply to every view this window is built over, including one passed
    // to the protected constructor.
    m_view->ReportGroup = table.group;
    m_view->setOnProgress(progressHandler(false));
    ShowReport(m_view->GetDataSet(), table);
}

TOrderSumReportFrm::~TOrderSumReportFrm()
{
    // Releases the shown report before the criteria are detached and before the owned view and
    // criteria are destroyed.
    ReleaseReport();
    setCriteria(nullptr);
}

void TOrderSumReportFrm::SpeedButton1Click()
{
    RunQuery([this] { m_view->Query(m_where.get()); }, true);
}

void TOrderSumReportFrm::Button7Click()
{
    m_where->Clear();
}
