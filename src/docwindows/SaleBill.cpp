/*
 * Builds the delivery note window on top of TWareBillFrm. The constructor creates the TSaleMgr
 * that owns the note and its lines and binds it to the base window. It then attaches an order-line
 * picker that feeds the same lines, lays out and binds the header and footer controls, and calls
 * StartDocument last. Header and footer controls are bound to mDataSource1 by field name, so the
 * manager's fields decide what each one shows. SetEditable switches the buttons and colours the
 * data controls alongside the base window. ShowSaleBill creates, loads and shows one window, and
 * deletes it again if loading throws.
 */
#include "docwindows/SaleBill.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/Operators.h"
#include "data/qxProj.h"
#include "docwindows/BillParts.h"
#include "docwindows/SalePicker.h"
#include "masterdata/SharedSettings.h"
#include "documents/Facade.h"
#include "platform/core/Guard.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

using BillParts::Bind;
using BillParts::Caption;
using BillParts::Named;

namespace {

// Key passed to BindLines together with the lines dataset.
constexpr int layoutKey = 2;
// "允许修改发货价格".
constexpr int priceRight = 68;
// The option list of the carriers.
constexpr int carrierList = 2;

} // namespace

// Order matters here. The manager must exist before BindDocument and BindLines, and the picker
// needs the detail set. buildFooter must run before the tab chain below, which uses the footer
// widgets it creates. StartDocument comes only after every control exists and is bound.
TSaleBillFrm::TSaleBillFrm(QWidget *owner)
    : TWareBillFrm(owner)
{
    TAppStartCursor busy;
    setObjectName(QStringLiteral("SaleBillFrm"));
    setWindowTitle(QStringLiteral("销售发货单"));

    // The window owns the manager through m_mgr; the destructor body releases the document, and
    // only after that body does the unique_ptr destroy the manager.
    m_mgr = std::make_unique<TSaleMgr>();
    BindDocument(m_mgr.get());
    BindLines(m_mgr->Detail.get(), layoutKey);
    m_salePicker = new TSalePickerFrm(this);
    // With a detail set, the picker's choose action adds a delivery-note line to these lines
    // instead of closing with accept.
    m_salePicker->setDetail(m_mgr->Detail.get());
    AddLinePicker(m_salePicker);

    buildHeader();
    buildFooter();

    ShowLineFigures(m_mgr->Detail->PriceFld, m_mgr->Detail->FundFld, priceRight);

    // The button is kept in btnPickOrder1 so that SetEditable can enable it and the tab chain can
    // include it. Its click does nothing while the note is not editable.
    btnPickOrder1 = AddLineButton(QStringLiteral("选择订单"), QStringLiteral("btnPickOrder1"),
                                  [this] { PickFromOrders(); });
    AddGoodsLineButtons();

    // From the lines on to their buttons, then the footer.
    QWidget *previous = DBGridEh1;
    // Each pass links the previous widget to the next, so focus runs from the grid through the
    // line buttons and then the footer in its grid order. The chain starts at DBGridEh1, where
    // buildHeader's chain ends, so the two chains join into one.
    for (QWidget *next : {static_cast<QWidget *>(btnPickOrder1), static_cast<QWidget *>(btnAddLine1),
                          static_cast<QWidget *>(btnDelLine1), static_cast<QWidget *>(btnChangeWare1),
                          static_cast<QWidget *>(DBComboBox1), static_cast<QWidget *>(DBEdit1),
                          static_cast<QWidget *>(DBEdit2), static_cast<QWidget *>(DBEdit4),
                          static_cast<QWidget *>(DBEdit5), static_cast<QWidget *>(edtNote1)}) {
        setTabOrder(previous, next);
        previous = next;
    }

    StartDocument();
}

TSaleBillFrm::~TSaleBillFrm()
{
    // The pointer is cleared before the document is released; the picker object itself is not
    // deleted here.
    m_salePicker = nullptr;
    // Runs while m_mgr still holds the manager.
    ReleaseDocument();
}

// Places the header in a two-row grid of caption/control pairs. Columns 1, 3 and 5 take the extra
// width in the ratio 2:2:3, so the customer column grows most.
void TSaleBillFrm::buildHeader()
{
    TSaleMgr &m = *m_mgr;
    auto *grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);

    lkpSaleman1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(GroupBox1, QStringLiteral("lkpSaleman1"));
    edtBizDate1 = Named<qxDBCtrls::TDBDateTimeEditEh>(GroupBox1, QStringLiteral("edtBizDate1"));
    lkpClient1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(GroupBox1, QStringLiteral("lkpClient1"));
    PrepareClientBox(lkpClient1);
    Button1 = BillParts::ClientButton(GroupBox1);
    lkpHouse1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(GroupBox1, QStringLiteral("lkpHouse1"));
    lkpType1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(GroupBox1, QStringLiteral("lkpType1"));
    DBEdit3 = Named<qxDBCtrls::TDBEdit>(GroupBox1, QStringLiteral("DBEdit3"));

    // The customer box and its "..." button share grid cell (0,5); stretch 1 lets the box take the
    // spare width while the button keeps its own size.
    auto *client = new QHBoxLayout;
    client->setSpacing(2);
    client->addWidget(lkpClient1, 1);
    client->addWidget(Button1);

    grid->addWidget(Caption(QStringLiteral("销售"), lkpSaleman1, GroupBox1), 0, 0);
    grid->addWidget(lkpSaleman1, 0, 1);
    grid->addWidget(Caption(QStringLiteral("日期"), edtBizDate1, GroupBox1), 0, 2);
    grid->addWidget(edtBizDate1, 0, 3);
    grid->addWidget(Caption(QStringLiteral("客户"), lkpClient1, GroupBox1), 0, 4);
    grid->addLayout(client, 0, 5);
    grid->addWidget(Caption(QStringLiteral("部门"), lkpHouse1, GroupBox1), 1, 0);
    grid->addWidget(lkpHouse1, 1, 1);
    grid->addWidget(Caption(QStringLiteral("类型"), lkpType1, GroupBox1), 1, 2);
    grid->addWidget(lkpType1, 1, 3);
    grid->addWidget(Caption(QStringLiteral("单号"), DBEdit3, GroupBox1), 1, 4);
    grid->addWidget(DBEdit3, 1, 5);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 3);

    // A lookup box writes the key through the key field's name lookup.
    const QList<QPair<qxDBCtrls::TDBLookupComboBoxEh *, TField *>> lookups = {
            {lkpSaleman1, m.SalemanIdFld->NameFld},
            {lkpClient1, m.ClientIdFld->NameFld},
            {lkpHouse1, m.HouseIdFld->NameFld},
            {lkpType1, m.TypeIdFld->NameFld}};
    for (const auto &[box, field] : lookups) {
        box->setDataSource(mDataSource1);
        box->setDataField(field->FieldName());
    }
    edtBizDate1->setDataSource(mDataSource1);
    edtBizDate1->setDataField(m.BizDateFld->FieldName());
    DBEdit3->setDataSource(mDataSource1);
    // The "单号" edit is bound to OldCodeFld.
    DBEdit3->setDataField(m.OldCodeFld->FieldName());

    connect(Button1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Button1Click(); }); });

    // Enter walks the header in reading order, then into the lines.
    setTabOrder(lkpSaleman1, edtBizDate1);
    setTabOrder(edtBizDate1, lkpClient1);
    setTabOrder(lkpClient1, lkpHouse1);
    setTabOrder(lkpHouse1, lkpType1);
    setTabOrder(lkpType1, DBEdit3);
    // The header chain passes through edtScan1 before reaching the grid. After DBEdit3, focus goes
    // to the scan field, then to DBGridEh1, where the constructor's chain continues.
    setTabOrder(DBEdit3, edtScan1);
    setTabOrder(edtScan1, DBGridEh1);
    SetFirstInput(lkpSaleman1, DBGridEh1);
}

// Builds the footer in Panel3 the same way: two rows of caption/control pairs, with columns 1, 3
// and 5 stretched 2:1:3. AcceptNumbersOnly is applied to the freight and discount edits, the total
// is flagged read-only, and the carrier box is filled from the shared option lists.
void TSaleBillFrm::buildFooter()
{
    TSaleMgr &m = *m_mgr;
    auto *grid = new QGridLayout(Panel3);
    grid->setContentsMargins(0, 6, 0, 0);
    grid->setHorizontalSpacing(6);

    DBComboBox1 = Named<qxDBCtrls::TDBComboBox>(Panel3, QStringLiteral("DBComboBox1"));
    DBComboBox1->setFrame(false);
    DBEdit1 = Named<qxDBCtrls::TDBEdit>(Panel3, QStringLiteral("DBEdit1"));
    DBEdit2 = Named<qxDBCtrls::TDBEdit>(Panel3, QStringLiteral("DBEdit2"));
    DBEdit4 = Named<qxDBCtrls::TDBEdit>(Panel3, QStringLiteral("DBEdit4"));
    DBEdit5 = Named<qxDBCtrls::TDBEdit>(Panel3, QStringLiteral("DBEdit5"));
    // The total is flagged read-only, yet SetEditable still passes it to PaintDataControls with
    // the other footer controls.
    DBEdit5->setReadOnlyFlag(true);
    AcceptNumbersOnly(DBEdit1, false);
    AcceptNumbersOnly(DBEdit4, false);
    edtNote1 = Named<qxDBCtrls::TDBEdit>(Panel3, QStringLiteral("edtNote1"));

    grid->addWidget(Caption(QStringLiteral("运输商"), DBComboBox1, Panel3), 0, 0);
    grid->addWidget(DBComboBox1, 0, 1);
    grid->addWidget(Caption(QStringLiteral("运费"), DBEdit1, Panel3), 0, 2);
    grid->addWidget(DBEdit1, 0, 3);
    grid->addWidget(Caption(QStringLiteral("运单号"), DBEdit2, Panel3), 0, 4);
    grid->addWidget(DBEdit2, 0, 5);
    grid->addWidget(Caption(QStringLiteral("折让"), DBEdit4, Panel3), 1, 0);
    grid->addWidget(DBEdit4, 1, 1);
    grid->addWidget(Caption(QStringLiteral("合计"), DBEdit5, Panel3), 1, 2);
    grid->addWidget(DBEdit5, 1, 3);
    grid->addWidget(Caption(QStringLiteral("备注"), edtNote1, Panel3), 1, 4);
    grid->addWidget(edtNote1, 1, 5);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 3);

    // The carriers: option list 2, one per line. A database whose lists were never set up
    // offers none; the box still takes any name typed.
    if (gPickListSet->Count() > carrierList) {
        // Static, so the pattern is built only once. Splitting on runs of CR/LF with
        // SkipEmptyParts turns "A\r\n\r\nB" into two items, so blank lines and either style of
        // line ending add no empty entry.
        static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
        DBComboBox1->setItems(
                gPickListSet->GetList(carrierList).split(lineBreaks, Qt::SkipEmptyParts));
    }
    const QList<QPair<QWidget *, TField *>> bound = {{DBComboBox1, m.ConveyancerFld},
                                                      {DBEdit1, m.TranscostsFld},
                                                      {DBEdit2, m.TranscodeFld},
                                                      {DBEdit4, m.DiscountFundFld},
                                                      {DBEdit5, m.TotalFundFld},
                                                      {edtNote1, m.NoteFld}};
    // The list holds plain QWidget pointers, so each control is cast back to its own type to reach
    // setDataSource. A control of neither type would be left unbound.
    for (const auto &[control, field] : bound) {
        if (auto *combo = qobject_cast<qxDBCtrls::TDBComboBox *>(control)) {
            combo->setDataSource(mDataSource1);
            combo->setDataField(field->FieldName());
        } else if (auto *edit = qobject_cast<qxDBCtrls::TDBEdit *>(control)) {
            edit->setDataSource(mDataSource1);
            edit->setDataField(field->FieldName());
        }
    }
}

void TSaleBillFrm::OpenBill(int Id)
{
    m_mgr->OpenBill(Id);
}

// The base class goes first, then this window's own buttons and the colouring of its data
// controls, so that all of them follow the same Editable value.
void TSaleBillFrm::SetEditable(bool Editable)
{
    TWareBillFrm::SetEditable(Editable);
    Button1->setEnabled(Editable);
    for (QPushButton *b : {btnPickOrder1, btnAddLine1, btnDelLine1, btnChangeWare1})
        b->setEnabled(Editable);
    PaintDataControls({edtBizDate1, lkpHouse1, lkpType1, lkpClient1, lkpSaleman1, edtNote1,
                       DBComboBox1, DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5},
                      Editable);
}

// Does nothing on a note that is not editable. Otherwise it opens the picker for the note's
// current customer, which queries again only if that customer changed. Focus goes to the picker's
// search edit, so typing filters at once.
void TSaleBillFrm::PickFromOrders()
{
    if (!IsEditable())
        return;
    m_salePicker->ShowForClient(m_mgr->ClientIdFld->AsInteger());
    m_salePicker->edtValue1->setFocus(Qt::OtherFocusReason);
}

void TSaleBillFrm::AppendLine()
{
    PickFromOrders();
}

void TSaleBillFrm::UnitMenuClick(QAction *Item)
{
    // The chosen action's data is read as an integer unit for the current line; a null action is
    // ignored.
    if (Item)
        SetLineUnit(Item->data().toInt());
}

void TSaleBillFrm::Button1Click()
{
    // Chooses straight into ClientIdFld rather than through the lookup box.
    ChooseClient(m_mgr->ClientIdFld);
    // The keyboard goes on from the customer, as after choosing in the box.
    if (lkpClient1->isEnabled())
        lkpClient1->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------------------------------------

TSaleBillFrm *ShowSaleBill(QWidget *Owner, int Id)
{
    // The wait cursor is pushed here, and the scope guard pops it on every exit, including the
    // rethrow below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    auto *window = new TSaleBillFrm(Owner);
    try {
        // A negative Id triggers the New action, so -1 opens a new note; 0 and above go to
        // OpenBill.
        if (Id < 0)
            window->NewAction1->trigger();
        else
            window->OpenBill(Id);
    } catch (...) {
        // A window that failed to load is deleted before the exception goes on, so the caller gets
        // either a shown window or the exception, never a half-loaded window.
        delete window;
        throw;
    }
    window->show();
    return window;
}
