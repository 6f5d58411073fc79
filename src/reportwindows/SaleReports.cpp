/*
 * Builds the sales report window: one TSaleWhere owned for the window's life, criteria controls
 * bound to its fields, and three reports in the chooser. Unlike a window that keeps its reports,
 * each choice here creates a fresh view and destroys the previous one with its result. Before a
 * view is shown, it gets the report's print group and a progress handler without the bar. "查找"
 * queries the current view with the criteria through RunQuery, also without the bar.
 */
#include "reportwindows/SaleReports.h"

#include "controls/qxDBCtrls.h"
#include "reports/Bizlay.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// setCriteria runs before the controls are added, so DataSource2 already carries the criteria data
// set when they bind to it.
TSaleReportsFrm::TSaleReportsFrm(QWidget *owner)
    : TReportTblFrm(owner)
    , m_where(std::make_unique<TSaleWhere>())
{
    setObjectName(QStringLiteral("SaleReportsFrm"));
    setWindowTitle(QStringLiteral("销售发货报表"));
    LblTitle1->setText(QStringLiteral("请选择一个报表"));
    setCriteria(m_where.get());

    TSaleWhere *w = m_where.get();
    const TWareLabels labels = gWareLabels.Shown();
    dtpBeginDate1 = addDate(0, 0, QStringLiteral("日期(始)"), QStringLiteral("dtpBeginDate1"),
                            w->BeginDateFld);
    dtpEndDate1 = addDate(0, 1, QStringLiteral("日期(止)"), QStringLiteral("dtpEndDate1"),
                          w->EndDateFld);
    edtClient1 = addNameEdit(0, 2, QStringLiteral("客户"), QStringLiteral("edtClient1"),
                             w->ClientIdFld->NameFld);
    // The picker button shares row 0, column 2 with edtClient1 and lands in grid column 8, right
    // of the edit.
    btnClient1 = addPickButton(0, 2, QStringLiteral("btnClient1"), [w] { w->ClientIdFld->Pick(); });
    lkpSign1 = addLookup(0, 3, QStringLiteral("类型"), QStringLiteral("lkpSign1"),
                         w->TypeIdFld->NameFld);
    lkpHouse1 = addLookup(1, 0, QStringLiteral("部门"), QStringLiteral("lkpHouse1"),
                          w->HouseIdFld->NameFld);
    lkpSaleman1 = addLookup(1, 1, QStringLiteral("销售员"), QStringLiteral("lkpSaleman1"),
                            w->SalemanIdFld->NameFld);
    lkpWareClass1 = addNameEdit(1, 2, QStringLiteral("货品类别"), QStringLiteral("lkpWareClass1"),
                                w->WareClassIdFld->PathFld);
    btnWareClass1 = addPickButton(1, 2, QStringLiteral("btnWareClass1"),
                                  [w] { w->WareClassIdFld->Pick(); });
    edtWareCode1 = addEdit(1, 3, QStringLiteral("货号"), QStringLiteral("edtWareCode1"),
                           w->WareCodeFld);
    lkpWareName1 = addNameEdit(2, 0, labels.Name, QStringLiteral("lkpWareName1"),
                               w->WareIdFld->NameFld);
    btnWare1 = addPickButton(2, 0, QStringLiteral("btnWare1"), [w] { w->WareIdFld->Pick(); });
    lkpWarePartNo1 = addNameEdit(2, 1, labels.PartNo, QStringLiteral("lkpWarePartNo1"),
                                 w->WareIdFld->PartNoFld);
    edtWareLookId1 = addEdit(2, 2, QStringLiteral("助查码"), QStringLiteral("edtWareLookId1"),
                             w->WareLookIdFld);
    edtWareName1 = addEdit(2, 3, labels.Name + QStringLiteral("含"),
                           QStringLiteral("edtWareName1"), w->WareNameFld);

    // setChoices runs ComboBox1Select(0) at once, so the details view exists before the window is
    // shown.
    setChoices({QStringLiteral("销售明细表"), QStringLiteral("单据列表"),
                QStringLiteral("收款汇总表")});
    // The click goes through the guarded handler to Button7Click, so the criteria start cleared.
    Button7->click();
}

// ReleaseReport runs before m_view is destroyed after this body, so the grid and menu no longer
// reach the view's data set.
TSaleReportsFrm::~TSaleReportsFrm()
{
    ReleaseReport();
    setCriteria(nullptr);
}

void TSaleReportsFrm::ComboBox1Select(int index)
{
    // Release comes before reset: the grid, the menu items and m_table's drill-down still refer to
    // the old view until ReleaseReport drops them.
    ReleaseReport();
    m_view.reset();
    TReportTable table;
    switch (index) {
    case 0: {
        auto view = std::make_unique<TSaleDetails>();
        // The drill-down captures the raw view pointer. It stays valid because ReleaseReport
        // clears m_table before the next choice destroys this view.
        table = {.group = 7,
                 .layoutKey = 215,
                 .footerSums = {QStringLiteral("Qty"), QStringLiteral("Fund")},
                 .openDocument = [v = view.get()] { v->OpenDocument(); }};
        m_view = std::move(view);
        break;
    }
    case 1: {
        auto view = std::make_unique<TSaleBillSums>();
        table = {.group = 41,
                 .layoutKey = 244,
                 .footerSums = {QStringLiteral("Qty"), QStringLiteral("Fund"),
                                QStringLiteral("TotalFund")},
                 .openDocument = [v = view.get()] { v->OpenDocument(); }};
        m_view = std::move(view);
        break;
    }
    case 2: {
        auto view = std::make_unique<TSaleGathering>();
        table = {.group = 47,
                 .layoutKey = 252,
                 .footerSums = {QStringLiteral("TotalFund"), QStringLiteral("PaymentFund"),
                                QStringLiteral("DiscountFund"), QStringLiteral("BalanceFund")},
                 .openDocument = [v = view.get()] { v->OpenDocument(); }};
        m_view = std::move(view);
        break;
    }
    default:
        // An unknown index leaves no view and an empty grid, so "查找" then does nothing.
        return;
    }
    m_view->ReportGroup = table.group;
    // false matches RunQuery's false below: no bar, but the window keeps painting during the
    // query.
    m_view->setOnProgress(progressHandler(false));
    ShowReport(m_view->GetDataSet(), table);
}

void TSaleReportsFrm::SpeedButton1Click()
{
    // Nothing is queried when no view was created.
    if (m_view)
        RunQuery([this] { m_view->Query(m_where.get()); }, false);
}

void TSaleReportsFrm::Button7Click()
{
    // The controls show the cleared criteria through DataSource2.
    m_where->Clear();
}
