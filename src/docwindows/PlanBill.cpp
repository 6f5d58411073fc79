/*
 * Builds the sales plan window on the goods-document frame, in the same steps as the order window
 * but without customer, prices or delivery. The constructor creates the TPlanMgr before binding
 * and building, since those steps dereference it. It lays out a two-row header and a remark footer
 * bound to the plan's fields, adds the goods line buttons, chains the focus and starts the
 * document last. SetEditable leaves the line panel to the frame, so a read-only plan has its whole
 * line area off.
 */
#include "docwindows/PlanBill.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBCtrls.h"
#include "controls/qxDBGrids.h"
#include "docwindows/BillParts.h"
#include "documents/Facade.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

using BillParts::Bind;
using BillParts::Caption;
using BillParts::Named;

namespace {

// Layout key of the plan's lines grid, passed to BindLines.
constexpr int layoutKey = 261;

} // namespace

TPlanBillFrm::TPlanBillFrm(QWidget *owner)
    : TWareBillFrm(owner)
{
    TAppStartCursor busy;
    setObjectName(QStringLiteral("PlanBillFrm"));
    setWindowTitle(QStringLiteral("销售计划"));

    m_mgr = std::make_unique<TPlanMgr>();
    BindDocument(m_mgr.get());
    BindLines(m_mgr->Detail.get(), layoutKey);

    buildHeader();
    buildFooter();

    // Null for both fields, because a plan has no price or amount to show on its lines.
    ShowLineFigures(nullptr, nullptr);

    AddGoodsLineButtons();

    // Enter walks the header in reading order, then into the lines; Tab goes on from the lines
    // to their buttons and the remark.
    BillParts::ChainFocus({edtBizDate1, edtBatchNo1, lkpHouse1, edtTimeLimit1, edtScan1,
                           DBGridEh1, btnAddLine1, btnDelLine1, btnChangeWare1, edtNote1});
    SetFirstInput(edtBizDate1, DBGridEh1);

    StartDocument();
}

TPlanBillFrm::~TPlanBillFrm()
{
    // Runs while m_mgr is still alive; the member is destroyed only after this body.
    ReleaseDocument();
}

void TPlanBillFrm::buildHeader()
{
    TPlanMgr &m = *m_mgr;
    auto *grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);

    edtBizDate1 = Named<qxDBCtrls::TDBDateTimeEditEh>(GroupBox1, QStringLiteral("edtBizDate1"));
    edtBatchNo1 = Named<qxDBCtrls::TDBEdit>(GroupBox1, QStringLiteral("edtBatchNo1"));
    lkpHouse1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(GroupBox1, QStringLiteral("lkpHouse1"));
    edtTimeLimit1 = Named<qxDBCtrls::TDBDateTimeEditEh>(GroupBox1, QStringLiteral("edtTimeLimit1"));

    grid->addWidget(Caption(QStringLiteral("日期"), edtBizDate1, GroupBox1), 0, 0);
    grid->addWidget(edtBizDate1, 0, 1);
    grid->addWidget(Caption(QStringLiteral("批号"), edtBatchNo1, GroupBox1), 0, 2);
    grid->addWidget(edtBatchNo1, 0, 3);
    grid->addWidget(Caption(QStringLiteral("部门"), lkpHouse1, GroupBox1), 1, 0);
    grid->addWidget(lkpHouse1, 1, 1);
    grid->addWidget(Caption(QStringLiteral("期限"), edtTimeLimit1, GroupBox1), 1, 2);
    grid->addWidget(edtTimeLimit1, 1, 3);
    // Only the value columns stretch, in a 2:3 ratio, so the captions keep their natural width.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);

    Bind(edtBizDate1, mDataSource1, m.BizDateFld);
    Bind(edtBatchNo1, mDataSource1, m.BatchNoFld);
    Bind(lkpHouse1, mDataSource1, m.HouseIdFld->NameFld);
    Bind(edtTimeLimit1, mDataSource1, m.TimeLimitFld);
}

void TPlanBillFrm::buildFooter()
{
    auto *row = new QHBoxLayout(Panel3);
    row->setContentsMargins(0, 6, 0, 0);
    edtNote1 = Named<qxDBCtrls::TDBEdit>(Panel3, QStringLiteral("edtNote1"));
    row->addWidget(Caption(QStringLiteral("备注"), edtNote1, Panel3));
    // Stretch 1 gives the remark the rest of the row after its caption.
    row->addWidget(edtNote1, 1);
    Bind(edtNote1, mDataSource1, m_mgr->NoteFld);
}

void TPlanBillFrm::OpenBill(int Id)
{
    m_mgr->OpenBill(Id);
}

void TPlanBillFrm::SetEditable(bool Editable)
{
    // The frame also turns the whole line panel on or off with the document.
    TWareBillFrm::SetEditable(Editable);
    for (QPushButton *b : {btnAddLine1, btnDelLine1, btnChangeWare1})
        b->setEnabled(Editable);
    PaintDataControls({edtBizDate1, edtBatchNo1, lkpHouse1, edtTimeLimit1, edtNote1}, Editable);
}

void TPlanBillFrm::AppendLine()
{
    ShowWarePicker();
}

