/*
 * Builds the expense window on the other-receivable editor's base. It creates a TOutlayBill, hands
 * the common fields to BindCommon, adds lookups for account, salesman and department bound by
 * field name, lays the rows out and starts the document. DataControls lists every data control,
 * the common ones included, for the base.
 */
#include "docwindows/OutlayEditor.h"

#include "controls/qxDBCtrls.h"
#include "documents/DblayBills.h"

#include <QGroupBox>

TOutlayEditorFrm::TOutlayEditorFrm(QWidget *owner)
    : TShldEditorFrm(owner)
{
    TAppStartCursor busy;
    setObjectName(QStringLiteral("OutlayEditorFrm"));
    setWindowTitle(QStringLiteral("费用开支"));

    m_bill = std::make_unique<TOutlayBill>();
    TOutlayBill &b = *m_bill;
    BindCommon(m_bill.get(), b.SignFld, b.ClientIdFld, b.ItemIdFld->NameFld, b.FundFld,
               b.HandmanIdFld->NameFld);

    lkpBank1 = NewLookup(QStringLiteral("lkpBank1"));
    lkpSaleman1 = NewLookup(QStringLiteral("lkpSaleman1"));
    lkpHouse1 = NewLookup(QStringLiteral("lkpHouse1"));
    const QList<QPair<qxDBCtrls::TDBLookupComboBoxEh *, TField *>> lookups = {
            {lkpBank1, b.BankIdFld->NameFld},
            {lkpSaleman1, b.SalemanIdFld->NameFld},
            {lkpHouse1, b.HouseIdFld->NameFld}};
    // Each lookup is bound by the field's name in the data source, not by the field object itself.
    for (const auto &[box, field] : lookups) {
        box->setDataSource(mDataSource1);
        box->setDataField(field->FieldName());
    }

    AddRow(QStringLiteral("方向"), rgSign1);
    AddRow(QStringLiteral("日期"), edtBizDate1);
    AddRow(QStringLiteral("项目"), lkpItem1);
    AddRow(QStringLiteral("金额"), edtFund1);
    AddRow(QStringLiteral("帐户"), lkpBank1);
    AddRow(QStringLiteral("经手人"), lkpHandman1);
    AddClientRow(QStringLiteral("相关客户"));
    AddRow(QStringLiteral("相关业务员"), lkpSaleman1);
    AddRow(QStringLiteral("相关部门"), lkpHouse1);
    AddRow(QStringLiteral("备注"), edtNote1);

    // Tab follows the order in which the rows were added above.
    setTabOrder(rgSign1, edtBizDate1);
    setTabOrder(edtBizDate1, lkpItem1);
    setTabOrder(lkpItem1, edtFund1);
    setTabOrder(edtFund1, lkpBank1);
    setTabOrder(lkpBank1, lkpHandman1);
    setTabOrder(lkpHandman1, lkpClient1);
    setTabOrder(lkpClient1, lkpSaleman1);
    setTabOrder(lkpSaleman1, lkpHouse1);
    setTabOrder(lkpHouse1, edtNote1);
    // Input starts at the item, not at the direction shown on top.
    SetFirstInput(lkpItem1);
    resize(900, 500);

    StartDocument();
}

TOutlayEditorFrm::~TOutlayEditorFrm()
{
    // UnbindDocument runs while m_bill still exists; the member is destroyed only after the body.
    UnbindDocument();
}

void TOutlayEditorFrm::OpenBill(int Id)
{
    m_bill->OpenBill(Id);
}

QList<QWidget *> TOutlayEditorFrm::DataControls() const
{
    return {rgSign1,  edtBizDate1, lkpClient1, lkpSaleman1, lkpHouse1,
            lkpItem1, lkpBank1,    edtFund1,   lkpHandman1, edtNote1};
}
