/*
 * The sales quotation window. The constructor creates a TQuotationMgr owned by the window and
 * hands it and its line detail to the TWareBillFrm frame. It then builds header and footer
 * controls bound to the manager's fields, adds the line buttons and focus chain, and starts the
 * document. SetEditable keeps the line panel and "生成订单" live in every state, while the customer
 * button, line commands and bound controls follow the editable flag. btnOrder1Click copies the
 * shown quotation into a new order window that has no owner.
 */
#include "docwindows/QuotationBill.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBCtrls.h"
#include "controls/qxDBGrids.h"
#include "docwindows/BillParts.h"
#include "docwindows/OrderBill.h"
#include "documents/Facade.h"
#include "masterdata/SharedSettings.h"
#include "platform/core/Guard.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

using BillParts::Bind;
using BillParts::Caption;
using BillParts::Named;

namespace {

constexpr int layoutKey = 263;

} // namespace

TQuotationBillFrm::TQuotationBillFrm(QWidget *owner)
    : TWareBillFrm(owner)
{
    // A scoped guard object held until the constructor returns.
    TAppStartCursor busy;
    setObjectName(QStringLiteral("QuotationBillFrm"));
    setWindowTitle(QStringLiteral("销售报价"));

    // The manager must exist before anything below: BindDocument, BindLines and buildHeader all
    // dereference m_mgr.
    m_mgr = std::make_unique<TQuotationMgr>();
    BindDocument(m_mgr.get());
    BindLines(m_mgr->Detail.get(), layoutKey);

    buildHeader();
    buildFooter();

    // Quoting prices is what the window is for: its price column is open to everybody.
    ShowLineFigures(m_mgr->Detail->PriceFld, m_mgr->Detail->FundFld);

    AddGoodsLineButtons();
    btnOrder1 = AddLineButton(QStringLiteral("生成订单"), QStringLiteral("btnOrder1"),
                              [this] { btnOrder1Click(); });

    // Enter walks the header in reading order, then into the lines; Tab goes on from the lines
    // to their buttons and the remark.
    BillParts::ChainFocus({edtBizDate1, lkpClient1, edtOldCode1, lkpHouse1, lkpSaleman1,
                           edtTimeLimit1, edtScan1, DBGridEh1, btnAddLine1, btnDelLine1,
                           btnChangeWare1, btnOrder1, edtNote1});
    SetFirstInput(edtBizDate1, DBGridEh1);

    // Kept last: the overridden SetEditable uses Button1, btnOrder1 and the line buttons without
    // checks, so the document should not start before they exist.
    StartDocument();
}

TQuotationBillFrm::~TQuotationBillFrm()
{
    // ReleaseDocument runs in the destructor body, so the frame lets go of the manager while m_mgr
    // still holds it; the unique_ptr frees it only after this body ends.
    ReleaseDocument();
}

void TQuotationBillFrm::buildHeader()
{
    TQuotationMgr &m = *m_mgr;
    // Three caption/control pairs per row: captions in columns 0, 2 and 4, controls in 1, 3 and 5;
    // the 2:3:2 stretches give the customer column the most width.
    auto *grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);

    edtBizDate1 = Named<qxDBCtrls::TDBDateTimeEditEh>(GroupBox1, QStringLiteral("edtBizDate1"));
    lkpClient1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(GroupBox1, QStringLiteral("lkpClient1"));
    PrepareClientBox(lkpClient1);
    Button1 = BillParts::ClientButton(GroupBox1);
    edtOldCode1 = Named<qxDBCtrls::TDBEdit>(GroupBox1, QStringLiteral("edtOldCode1"));
    lkpHouse1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(GroupBox1, QStringLiteral("lkpHouse1"));
    lkpSaleman1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(GroupBox1, QStringLiteral("lkpSaleman1"));
    edtTimeLimit1 = Named<qxDBCtrls::TDBDateTimeEditEh>(GroupBox1, QStringLiteral("edtTimeLimit1"));

    // The customer box takes stretch 1 so the "..." button keeps its natural size beside it.
    auto *client = new QHBoxLayout;
    client->setSpacing(2);
    client->addWidget(lkpClient1, 1);
    client->addWidget(Button1);

    grid->addWidget(Caption(QStringLiteral("日期"), edtBizDate1, GroupBox1), 0, 0);
    grid->addWidget(edtBizDate1, 0, 1);
    grid->addWidget(Caption(QStringLiteral("客户"), lkpClient1, GroupBox1), 0, 2);
    grid->addLayout(client, 0, 3);
    grid->addWidget(Caption(QStringLiteral("单号"), edtOldCode1, GroupBox1), 0, 4);
    grid->addWidget(edtOldCode1, 0, 5);
    grid->addWidget(Caption(QStringLiteral("部门"), lkpHouse1, GroupBox1), 1, 0);
    grid->addWidget(lkpHouse1, 1, 1);
    grid->addWidget(Caption(QStringLiteral("报价"), lkpSaleman1, GroupBox1), 1, 2);
    grid->addWidget(lkpSaleman1, 1, 3);
    grid->addWidget(Caption(QStringLiteral("期限"), edtTimeLimit1, GroupBox1), 1, 4);
    grid->addWidget(edtTimeLimit1, 1, 5);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);
    grid->setColumnStretch(5, 2);

    Bind(edtBizDate1, mDataSource1, m.BizDateFld);
    // The three lookups bind to the name field of each id field, not to the id itself.
    Bind(lkpClient1, mDataSource1, m.ClientIdFld->NameFld);
    Bind(edtOldCode1, mDataSource1, m.OldCodeFld);
    Bind(lkpHouse1, mDataSource1, m.HouseIdFld->NameFld);
    Bind(lkpSaleman1, mDataSource1, m.SalemanIdFld->NameFld);
    Bind(edtTimeLimit1, mDataSource1, m.TimeLimitFld);

    // The handler runs inside Guarded, so an exception thrown while choosing a customer is passed
    // to Guarded instead of escaping the Qt slot.
    connect(Button1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { Button1Click(); }); });
}

void TQuotationBillFrm::buildFooter()
{
    auto *row = new QHBoxLayout(Panel3);
    row->setContentsMargins(0, 6, 0, 0);
    edtNote1 = Named<qxDBCtrls::TDBEdit>(Panel3, QStringLiteral("edtNote1"));
    row->addWidget(Caption(QStringLiteral("备注"), edtNote1, Panel3));
    row->addWidget(edtNote1, 1);
    // The note shares mDataSource1 with the header, so it follows the same document record.
    Bind(edtNote1, mDataSource1, m_mgr->NoteFld);
}

void TQuotationBillFrm::OpenBill(int Id)
{
    m_mgr->OpenBill(Id);
}

void TQuotationBillFrm::SetEditable(bool Editable)
{
    // The base call must come first; the lines below undo part of what it set.
    TWareBillFrm::SetEditable(Editable);
    // The frame turns the whole line panel off with the document; here only the line commands
    // go, and "生成订单" stays for every quotation shown.
    Panel2->setEnabled(true);
    Button1->setEnabled(Editable);
    for (QPushButton *b : {btnAddLine1, btnDelLine1, btnChangeWare1})
        b->setEnabled(Editable);
    btnOrder1->setEnabled(true);
    // The line grid is not in this list; only the header and footer inputs are painted by the
    // editable flag.
    PaintDataControls({edtBizDate1, lkpHouse1, edtOldCode1, lkpClient1, lkpSaleman1,
                       edtTimeLimit1, edtNote1},
                      Editable);
}

void TQuotationBillFrm::AppendLine()
{
    // A new line is added by picking goods, not by appending an empty record.
    ShowWarePicker();
}

void TQuotationBillFrm::UnitMenuClick(QAction *Item)
{
    // A null action is ignored; the unit is carried in the action's data as an int, and data that
    // is not a number gives 0.
    if (Item)
        SetLineUnit(Item->data().toInt());
}

void TQuotationBillFrm::Button1Click()
{
    // ChooseClient writes the chosen customer into the quotation's client id field.
    ChooseClient(m_mgr->ClientIdFld);
    // The keyboard goes on from the customer, as after choosing in the box.
    if (lkpClient1->isEnabled())
        lkpClient1->setFocus(Qt::OtherFocusReason);
}

TOrderBillFrm *TQuotationBillFrm::btnOrder1Click()
{
    // Without an owner: the order's window lives on when the quotation's window closes.
    auto *order = new TOrderBillFrm(nullptr);
    // If filling the order from the quotation throws, the window is deleted before the exception
    // is rethrown, so no half-filled order window is left behind.
    try {
        order->OrderMgr()->NewFromQuotation(*m_mgr);
    } catch (...) {
        delete order;
        throw;
    }
    // The window is shown before its pointer is returned to the caller.
    BillParts::ShowBeside(order, this);
    return order;
}
