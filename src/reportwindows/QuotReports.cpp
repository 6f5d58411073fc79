/*
 * Builds the quotation report window: the constructor binds criteria controls to the fields of one
 * TQuotationWhere, lists two reports in the chooser and resets the criteria. Choosing a report
 * releases the shown one, points m_report at the details or list report and shows its data set
 * with that report's print group, layout key and drill-down. "查找" runs the chosen report's Query
 * with the shared criteria through RunQuery, with the progress bar. The criteria set and both
 * reports are created once and owned by the window, so a switch never destroys a result.
 */
#include "reportwindows/QuotReports.h"

#include "controls/qxDBCtrls.h"
#include "reports/Bizlay.h"

#include <QPushButton>

// The members are built in the initializer list, so m_where exists before setCriteria. setCriteria
// runs before any control is added, so DataSource2 already carries the criteria data set when the
// controls bind to it.
TQuotReportsFrm::TQuotReportsFrm(QWidget *owner)
    : TReportTblFrm(owner)
    , m_where(std::make_unique<TQuotationWhere>())
    , m_dtls(std::make_unique<TQuotationDtlsReport>())
    , m_list(std::make_unique<TQuotationListReport>())
{
    setObjectName(QStringLiteral("QuotReportsFrm"));
    setWindowTitle(QStringLiteral("报价查询表"));
    LblTitle1->setText(QStringLiteral("请选择一个报表"));
    setCriteria(m_where.get());

    TQuotationWhere *w = m_where.get();
    const TWareLabels labels = gWareLabels.Shown();
    // Row 0, column 0 puts the caption in grid column 0 and the date box in column 1. Column 1 in
    // the next call uses grid columns 3 and 4.
    dtpBeginDate1 = addDate(0, 0, QStringLiteral("时间段"), QStringLiteral("dtpBeginDate1"),
                            w->BeginDateFld);
    dtpEndDate1 = addDate(0, 1, QStringLiteral("至"), QStringLiteral("dtpEndDate1"),
                          w->EndDateFld);
    edtClient1 = addNameEdit(0, 2, QStringLiteral("客户"), QStringLiteral("edtClient1"),
                             w->ClientIdFld->NameFld);
    // The same row and column as edtClient1 put the "..." button in grid column 2*3+2 = 8, just
    // right of the edit in column 7.
    btnClient1 = addPickButton(0, 2, QStringLiteral("btnClient1"), [w] { w->ClientIdFld->Pick(); });
    edtUserCode1 = addEdit(0, 3, QStringLiteral("单号"), QStringLiteral("edtUserCode1"),
                           w->BillCodeFld);
    cmbHouse1 = addLookup(1, 0, QStringLiteral("部门"), QStringLiteral("cmbHouse1"),
                          w->HouseIdFld->NameFld);
    cmbSaleman1 = addLookup(1, 1, QStringLiteral("报价人"), QStringLiteral("cmbSaleman1"),
                            w->SalemanIdFld->NameFld);
    edtWareClass1 = addNameEdit(1, 2, QStringLiteral("分类"), QStringLiteral("edtWareClass1"),
                                w->WareClassIdFld->PathFld);
    btnWareClass1 = addPickButton(1, 2, QStringLiteral("btnWareClass1"),
                                  [w] { w->WareClassIdFld->Pick(); });
    edtNote1 = addEdit(1, 3, QStringLiteral("备注"), QStringLiteral("edtNote1"), w->NoteFld);
    // The caption comes from gWareLabels.Shown(), so it follows the configured goods labels, not a
    // fixed text.
    edtWareNameLkp1 = addNameEdit(2, 0, labels.Name, QStringLiteral("edtWareNameLkp1"),
                                  w->WareIdFld->NameFld);
    btnWare1 = addPickButton(2, 0, QStringLiteral("btnWare1"), [w] { w->WareIdFld->Pick(); });
    edtWarePartNoLkp1 = addNameEdit(2, 1, labels.PartNo, QStringLiteral("edtWarePartNoLkp1"),
                                    w->WareIdFld->PartNoFld);
    edtWareCodeX1 = addEdit(2, 2, QStringLiteral("货号"), QStringLiteral("edtWareCodeX1"),
                            w->WareCodeFld);
    edtWareLookIdX1 = addEdit(2, 3, QStringLiteral("助查码"), QStringLiteral("edtWareLookIdX1"),
                              w->WareLookIdFld);
    edtWareNameX1 = addEdit(3, 0, labels.Name + QStringLiteral("含"),
                            QStringLiteral("edtWareNameX1"), w->WareNameFld);

    // setChoices runs ComboBox1Select(0) at once, so the details report is in the grid before the
    // window is shown.
    setChoices({QStringLiteral("报价明细表"), QStringLiteral("报价列表")});
    // The click goes through the base window's guarded handler to Button7Click, so the criteria
    // start cleared.
    Button7->click();
}

// ReleaseReport detaches the grid and removes the menu items before the members are destroyed
// after this body, so nothing is left pointing at the reports' data sets. setCriteria(nullptr)
// then detaches the criteria controls from m_where's data set.
TQuotReportsFrm::~TQuotReportsFrm()
{
    ReleaseReport();
    setCriteria(nullptr);
}

void TQuotReportsFrm::ComboBox1Select(int index)
{
    // Both reports stay: switching back shows the earlier result again.
    ReleaseReport();
    switch (index) {
    case 0:
        m_report = m_dtls.get();
        // The details report totals Qty in the footer, and its drill-down opens the document of
        // the current row through m_dtls.
        ShowReport(m_dtls->DataSet(),
                   {.group = 62,
                    .layoutKey = 284,
                    .footerSums = {QStringLiteral("Qty")},
                    .openDocument = [this] { m_dtls->OpenDocument(); }});
        break;
    case 1:
        m_report = m_list.get();
        // The list report has no footer sums; its print group and layout key differ from the
        // details report's, so each keeps its own saved column layout.
        ShowReport(m_list->GetDataSet(),
                   {.group = 63, .layoutKey = 285, .openDocument = [this] {
                        m_list->OpenDocument();
                    }});
        break;
    default:
        break;
    }
}

// Nothing happens until a report has been chosen. Both reports query with the same criteria
// object, and true shows the progress bar.
void TQuotReportsFrm::SpeedButton1Click()
{
    if (m_report)
        RunQuery([this] { m_report->Query(m_where.get()); }, true);
}

void TQuotReportsFrm::Button7Click()
{
    // The controls show the cleared values through DataSource2, which is bound to this set's data
    // set.
    m_where->Clear();
}
