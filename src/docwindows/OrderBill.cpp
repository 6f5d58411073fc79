/*
 * Builds the sales order window on the goods-document frame. The constructor creates the TOrderMgr
 * first, because binding and both build methods dereference it. It then lays out header and footer
 * controls bound to the order's fields, adds the goods line buttons plus "生成发货", chains the focus
 * and starts the document last. SetEditable locks and paints the fields with the document's state
 * but keeps the line panel and "生成发货" usable. An event filter turns a double click on the total
 * into rounding, and btnArrive1Click hands the order to a new sale window.
 */
#include "docwindows/OrderBill.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/Operators.h"
#include "docwindows/BillParts.h"
#include "docwindows/SaleBill.h"
#include "documents/Facade.h"
#include "masterdata/SharedSettings.h"
#include "platform/core/Guard.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

using BillParts::Bind;
using BillParts::Caption;
using BillParts::Named;

namespace {

// Layout key of the order's lines grid, passed to BindLines.
constexpr int layoutKey = 254;
// "允许修改订单价格".
constexpr int priceRight = 67;

} // namespace

TOrderBillFrm::TOrderBillFrm(QWidget *owner)
    : TWareBillFrm(owner)
{
    TAppStartCursor busy;
    setObjectName(QStringLiteral("OrderBillFrm"));
    setWindowTitle(QStringLiteral("销售订单"));

    m_mgr = std::make_unique<TOrderMgr>();
    BindDocument(m_mgr.get());
    BindLines(m_mgr->Detail.get(), layoutKey);

    buildHeader();
    buildFooter();

    ShowLineFigures(m_mgr->Detail->PriceFld, m_mgr->Detail->FundFld, priceRight);

    AddGoodsLineButtons();
    btnArrive1 = AddLineButton(QStringLiteral("生成发货"), QStringLiteral("btnArrive1"),
                               [this] { btnArrive1Click(); });

    // Enter walks the header in reading order, then into the lines; Tab goes on from the lines
    // to their buttons and the footer.
    BillParts::ChainFocus({edtBizDate1, lkpType1, edtOldCode1, lkpClient1, lkpHouse1,
                           edtTimeLimit1, edtScan1, DBGridEh1, btnAddLine1, btnDelLine1,
                           btnChangeWare1, btnArrive1, edtTotalFund1, lkpSaleman1, edtNote1});
    SetFirstInput(edtBizDate1, DBGridEh1);

    // StartDocument runs only after every control exists and is bound, so the first order shown
    // lands in complete controls.
    StartDocument();
}

TOrderBillFrm::~TOrderBillFrm()
{
    // ReleaseDocument runs in the body while m_mgr is still alive; the unique_ptr member is
    // destroyed only after the body returns.
    ReleaseDocument();
}

void TOrderBillFrm::buildHeader()
{
    TOrderMgr &m = *m_mgr;
    auto *grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);

    edtBizDate1 = Named<qxDBCtrls::TDBDateTimeEditEh>(GroupBox1, QStringLiteral("edtBizDate1"));
    lkpType1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(GroupBox1, QStringLiteral("lkpType1"));
    edtOldCode1 = Named<qxDBCtrls::TDBEdit>(GroupBox1, QStringLiteral("edtOldCode1"));
    lkpClient1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(GroupBox1, QStringLiteral("lkpClient1"));
    PrepareClientBox(lkpClient1);
    Button1 = BillParts::ClientButton(GroupBox1);
    lkpHouse1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(GroupBox1, QStringLiteral("lkpHouse1"));
    edtTimeLimit1 = Named<qxDBCtrls::TDBDateTimeEditEh>(GroupBox1, QStringLiteral("edtTimeLimit1"));

    auto *client = new QHBoxLayout;
    client->setSpacing(2);
    // Stretch 1 lets the customer box take the row's width while the "..." button keeps its own
    // size.
    client->addWidget(lkpClient1, 1);
    client->addWidget(Button1);

    grid->addWidget(Caption(QStringLiteral("日期"), edtBizDate1, GroupBox1), 0, 0);
    grid->addWidget(edtBizDate1, 0, 1);
    grid->addWidget(Caption(QStringLiteral("类别"), lkpType1, GroupBox1), 0, 2);
    grid->addWidget(lkpType1, 0, 3);
    grid->addWidget(Caption(QStringLiteral("单号"), edtOldCode1, GroupBox1), 0, 4);
    grid->addWidget(edtOldCode1, 0, 5);
    grid->addWidget(Caption(QStringLiteral("客户"), lkpClient1, GroupBox1), 1, 0);
    grid->addLayout(client, 1, 1);
    grid->addWidget(Caption(QStringLiteral("部门"), lkpHouse1, GroupBox1), 1, 2);
    grid->addWidget(lkpHouse1, 1, 3);
    grid->addWidget(Caption(QStringLiteral("交货期"), edtTimeLimit1, GroupBox1), 1, 4);
    grid->addWidget(edtTimeLimit1, 1, 5);
    // Only the value columns stretch, in a 3:2:2 ratio, so the captions keep their natural width
    // and the customer column gets the most room.
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 2);

    Bind(edtBizDate1, mDataSource1, m.BizDateFld);
    Bind(lkpType1, mDataSource1, m.TypeIdFld->NameFld);
    Bind(edtOldCode1, mDataSource1, m.OldCodeFld);
    Bind(lkpClient1, mDataSource1, m.ClientIdFld->NameFld);
    Bind(lkpHouse1, mDataSource1, m.HouseIdFld->NameFld);
    Bind(edtTimeLimit1, mDataSource1, m.TimeLimitFld);

    connect(Button1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { Button1Click(); }); });
}

void TOrderBillFrm::buildFooter()
{
    TOrderMgr &m = *m_mgr;
    auto *grid = new QGridLayout(Panel3);
    grid->setContentsMargins(0, 6, 0, 0);
    grid->setHorizontalSpacing(6);

    edtTotalFund1 = Named<qxDBCtrls::TDBNumberEditEh>(Panel3, QStringLiteral("edtTotalFund1"));
    edtTotalFund1->setToolTip(QStringLiteral("双击取整"));
    // Routes the total's events through eventFilter below, where a double click becomes rounding.
    edtTotalFund1->installEventFilter(this);
    lkpSaleman1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(Panel3, QStringLiteral("lkpSaleman1"));
    edtNote1 = Named<qxDBCtrls::TDBEdit>(Panel3, QStringLiteral("edtNote1"));

    grid->addWidget(Caption(QStringLiteral("合计"), edtTotalFund1, Panel3), 0, 0);
    grid->addWidget(edtTotalFund1, 0, 1);
    grid->addWidget(Caption(QStringLiteral("经手人"), lkpSaleman1, Panel3), 0, 2);
    grid->addWidget(lkpSaleman1, 0, 3);
    grid->addWidget(Caption(QStringLiteral("备注"), edtNote1, Panel3), 0, 4);
    grid->addWidget(edtNote1, 0, 5);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 4);

    Bind(edtTotalFund1, mDataSource1, m.TotalFundFld);
    Bind(lkpSaleman1, mDataSource1, m.SalemanIdFld->NameFld);
    Bind(edtNote1, mDataSource1, m.NoteFld);
}

void TOrderBillFrm::OpenBill(int Id)
{
    m_mgr->OpenBill(Id);
}

void TOrderBillFrm::SetEditable(bool Editable)
{
    TWareBillFrm::SetEditable(Editable);
    // The frame turns the whole line panel off with the document; here only the line commands
    // go, and "生成发货" stays for every order shown.
    Panel2->setEnabled(true);
    Button1->setEnabled(Editable);
    for (QPushButton *b : {btnAddLine1, btnDelLine1, btnChangeWare1})
        b->setEnabled(Editable);
    btnArrive1->setEnabled(true);
    PaintDataControls({edtBizDate1, lkpHouse1, edtOldCode1, lkpClient1, lkpType1, lkpSaleman1,
                       edtTimeLimit1, edtNote1, edtTotalFund1},
                      Editable);
}

void TOrderBillFrm::AppendLine()
{
    ShowWarePicker();
}

void TOrderBillFrm::UnitMenuClick(QAction *Item)
{
    // The action's data holds the unit as an int; a null action is ignored.
    if (Item)
        SetLineUnit(Item->data().toInt());
}

void TOrderBillFrm::Button1Click()
{
    ChooseClient(m_mgr->ClientIdFld);
    // The keyboard goes on from the customer, as after choosing in the box.
    if (lkpClient1->isEnabled())
        lkpClient1->setFocus(Qt::OtherFocusReason);
}

void TOrderBillFrm::edtTotalFund1DblClick()
{
    SetWholeTotal(m_mgr->TotalFundFld);
}

bool TOrderBillFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtTotalFund1 && event->type() == QEvent::MouseButtonDblClick) {
        Guarded(this, [this] { edtTotalFund1DblClick(); });
        // Returning true consumes the double click, so the edit itself does not also react to it.
        return true;
    }
    return TWareBillFrm::eventFilter(watched, event);
}

TSaleBillFrm *TOrderBillFrm::btnArrive1Click()
{
    // Without an owner: the note's window lives on when the order's window closes.
    auto *note = new TSaleBillFrm(nullptr);
    try {
        // If building the note from the order throws, the ownerless window is deleted before the
        // exception goes on, since no parent would ever free it.
        note->SaleMgr()->NewFromOrder(*m_mgr);
    } catch (...) {
        delete note;
        throw;
    }
    BillParts::ShowBeside(note, this);
    // Returned so the caller can reach the new note's window.
    return note;
}
