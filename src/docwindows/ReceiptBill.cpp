/*
 * The receipt window. The constructor owns a TReceiptBill, sets money formats on its amount fields
 * and binds it to the TBillFrm frame. It gives a TPayPickerFrm the receipt's line detail, builds
 * the header, the line grid with its button panel and the footer, then starts the document. The
 * grid has its own data source, dDataSource1, on the detail data set; header and footer use
 * mDataSource1. ReleaseDocument removes the picker and detaches the grid before the frame releases
 * the receipt. Enter in the grid walks the editable cells and, past the last line, opens the
 * picker.
 */
#include "docwindows/ReceiptBill.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBCtrls.h"
#include "controls/qxDBGrids.h"
#include "docwindows/BillParts.h"
#include "docwindows/BillPicker.h"
#include "docwindows/SaleBill.h"
#include "documents/DblayBills.h"
#include "platform/core/Guard.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using BillParts::Bind;
using BillParts::Caption;
using BillParts::Named;

namespace {

constexpr int layoutKey = 52;
// Money as the reports show it.
const QString moneyFormat = QStringLiteral(",0.00");

// True only in Edit or Insert, so a record merely being browsed is never posted.
bool editing(const TDataSet *ds)
{
    return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert;
}

} // namespace

TReceiptBillFrm::TReceiptBillFrm(QWidget *owner)
    : TBillFrm(owner)
{
    TAppStartCursor busy;
    setObjectName(QStringLiteral("ReceiptBillFrm"));
    setWindowTitle(QStringLiteral("收款单"));

    // Created before the formats, bindings and picker below, all of which reach into it.
    m_bill = std::make_unique<TReceiptBill>();
    // Amounts read as money: two decimals and thousands separators.
    const QList<TField *> money = {m_bill->PrefundFld,   m_bill->OtherFundFld,
                                   m_bill->PayFundFld,   m_bill->DisFundFld,
                                   m_bill->TotalFundCalcFld, m_bill->Detail->dlPayFundFld,
                                   m_bill->Detail->dlDisFundFld};
    // Every field in the list gets the same format, the computed total and the two line amounts
    // included.
    for (TField *field : money)
        field->setDisplayFormat(moneyFormat);
    BindDocument(m_bill.get());
    // The picker is a child of this window, yet ReleaseDocument deletes it explicitly; deleting a
    // QObject removes it from its parent, so it is not deleted twice.
    m_picker = new TPayPickerFrm(this);
    // The picker gets the detail before any button can open it, since it adds its picks to these
    // lines.
    m_picker->setDetail(m_bill->Detail.get());

    buildHeader();
    buildLines();
    buildFooter();

    StartDocument();
}

TReceiptBillFrm::~TReceiptBillFrm()
{
    ReleaseDocument();
}

void TReceiptBillFrm::ReleaseDocument()
{
    // The picker adds to the lines and the grid shows them: both let go before the receipt.
    delete m_picker;
    // Nulled so the m_picker check in SetEditable sees that the picker is gone.
    m_picker = nullptr;
    // The grid's source is detached from the line data set before the frame releases the receipt
    // that owns it.
    dDataSource1->setDataSet(nullptr);
    TBillFrm::ReleaseDocument();
}

void TReceiptBillFrm::buildHeader()
{
    TReceiptBill &b = *m_bill;
    // This relies on the frame having given ClientPanel1 a vertical box layout; header, lines and
    // footer are stacked into it in build order.
    auto *client = static_cast<QVBoxLayout *>(ClientPanel1->layout());
    GroupBox1 = new QGroupBox(ClientPanel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    client->addWidget(GroupBox1);

    auto *grid = new QGridLayout(GroupBox1);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(6);

    edtBizDate1 = Named<qxDBCtrls::TDBDateTimeEditEh>(GroupBox1, QStringLiteral("edtBizDate1"));
    lkpClient1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(GroupBox1, QStringLiteral("lkpClient1"));
    PrepareClientBox(lkpClient1);
    Button1 = BillParts::ClientButton(GroupBox1);

    rgSign1 = Named<TDBRadioGroup>(GroupBox1, QStringLiteral("rgSign1"));
    // The two directions side by side, so that the header stays two rows high.
    delete rgSign1->layout();
    auto *signLayout = new QHBoxLayout(rgSign1);
    signLayout->setContentsMargins(6, 0, 6, 0);
    rgSign1->setFlat(true);
    // Items and values pair by position: choosing 收入 stores "1" in SignFld and 支出 stores "-1".
    rgSign1->setItems({QStringLiteral("收入"), QStringLiteral("支出")});
    rgSign1->setValues({QStringLiteral("1"), QStringLiteral("-1")});

    edtPrefund1 = Named<qxDBCtrls::TDBNumberEditEh>(GroupBox1, QStringLiteral("edtPrefund1"));
    edtOtherFund1 = Named<qxDBCtrls::TDBNumberEditEh>(GroupBox1, QStringLiteral("edtOtherFund1"));
    edtNote1 = Named<qxDBCtrls::TDBEdit>(GroupBox1, QStringLiteral("edtNote1"));

    auto *customer = new QHBoxLayout;
    customer->setSpacing(2);
    customer->addWidget(lkpClient1, 1);
    customer->addWidget(Button1);

    // Unlike the other captions, this one is kept as a named member so it can be reached after
    // construction.
    lblPrefund1 = Caption(QStringLiteral("预收"), edtPrefund1, GroupBox1);
    lblPrefund1->setObjectName(QStringLiteral("lblPrefund1"));

    grid->addWidget(Caption(QStringLiteral("日期"), edtBizDate1, GroupBox1), 0, 0);
    grid->addWidget(edtBizDate1, 0, 1);
    grid->addWidget(Caption(QStringLiteral("单位"), lkpClient1, GroupBox1), 0, 2);
    grid->addLayout(customer, 0, 3);
    grid->addWidget(Caption(QStringLiteral("方向"), rgSign1, GroupBox1), 0, 4);
    grid->addWidget(rgSign1, 0, 5);
    grid->addWidget(lblPrefund1, 1, 0);
    grid->addWidget(edtPrefund1, 1, 1);
    grid->addWidget(Caption(QStringLiteral("其他款"), edtOtherFund1, GroupBox1), 1, 2);
    grid->addWidget(edtOtherFund1, 1, 3);
    grid->addWidget(Caption(QStringLiteral("备注"), edtNote1, GroupBox1), 1, 4);
    grid->addWidget(edtNote1, 1, 5);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);
    grid->setColumnStretch(5, 3);

    Bind(edtBizDate1, mDataSource1, b.BizDateFld);
    Bind(lkpClient1, mDataSource1, b.ClientIdFld->NameFld);
    Bind(rgSign1, mDataSource1, b.SignFld);
    Bind(edtPrefund1, mDataSource1, b.PrefundFld);
    Bind(edtOtherFund1, mDataSource1, b.OtherFundFld);
    Bind(edtNote1, mDataSource1, b.NoteFld);

    connect(Button1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { Button1Click(); }); });

    // Tab walks the header in layout order, row 0 then row 1.
    setTabOrder(edtBizDate1, lkpClient1);
    setTabOrder(lkpClient1, rgSign1);
    setTabOrder(rgSign1, edtPrefund1);
    setTabOrder(edtPrefund1, edtOtherFund1);
    setTabOrder(edtOtherFund1, edtNote1);
}

void TReceiptBillFrm::buildLines()
{
    TReceiptDetail &lines = *m_bill->Detail;
    auto *client = static_cast<QVBoxLayout *>(ClientPanel1->layout());
    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);

    // A data source of its own for the lines, owned by the window, so the grid follows the detail
    // data set rather than the header record.
    dDataSource1 = new TDataSource(this);
    dDataSource1->setObjectName(QStringLiteral("dDataSource1"));
    dDataSource1->setDataSet(lines.DataSet());
    DBGridEh1 = new TBillDBGrid(ClientPanel1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(dDataSource1);
    DBGridEh1->OnKeyDown = [this](TqxDBGrid *grid, int &key, Qt::KeyboardModifiers shift) {
        DBGridEh1KeyDown(grid, key, shift);
    };
    // The same key tags the grid and loads its saved layout.
    DBGridEh1->setTag(layoutKey);
    DBGridEh1->LoadLayout(layoutKey);
    // The footer sums both line amounts, paid and discount.
    DBGridEh1->SetFooterSum(lines.dlPayFundFld);
    DBGridEh1->SetFooterSum(lines.dlDisFundFld);
    // The note a line settles is the one chosen in the picker; only the amounts are typed.
    if (TColumnEh *code = DBGridEh1->FindColumn(lines.SaleCodeFld))
        code->setReadOnly(true);
    middle->addWidget(DBGridEh1, 1);
    setSettingsMenu(DBGridEh1->PopupMenuQx());

    Panel2 = new QWidget(ClientPanel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *buttons = new QVBoxLayout(Panel2);
    buttons->setContentsMargins(4, 0, 0, 0);
    // Every line button is made the same way: parented to Panel2, not auto-default, stacked in the
    // column, and run through Guarded on click.
    auto addButton = [this, buttons](const QString &text, const QString &name,
                                     std::function<void()> onClick) {
        auto *button = new QPushButton(text, Panel2);
        button->setObjectName(name);
        button->setAutoDefault(false);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                [this, onClick] { Guarded(this, onClick); });
        return button;
    };
    btnAddLine1 = addButton(QStringLiteral("选择单据"), QStringLiteral("btnAddLine1"),
                            [this] { PickSales(); });
    btnDelLine1 = addButton(QStringLiteral("删除明细"), QStringLiteral("btnDelLine1"),
                            [this] { DeleteLine(); });
    btnShowBill1 = addButton(QStringLiteral("调出单据"), QStringLiteral("btnShowBill1"),
                             [this] { ShowLineSale(); });
    buttons->addSpacing(12);
    auto *hintCaption = new QLabel(QStringLiteral("提示："), Panel2);
    buttons->addWidget(hintCaption);
    lblHint2 = new QLabel(QStringLiteral("点开“增加明细”按钮来选择货品，在表格中敲回车可跳入下一个"
                                         "格内,更多信息请参阅帮助。"),
                          Panel2);
    lblHint2->setObjectName(QStringLiteral("lblHint2"));
    lblHint2->setWordWrap(true);
    // The hint wraps inside a fixed width of the first button's width plus 40, e.g. 130 for a
    // 90-pixel button, so its long text does not widen the panel.
    lblHint2->setFixedWidth(btnAddLine1->sizeHint().width() + 40);
    buttons->addWidget(lblHint2);
    buttons->addStretch(1);
    middle->addWidget(Panel2);
    client->addLayout(middle, 1);

    // Both handlers run inside Guarded; the focus request moves the cursor to the grid column of
    // the named field.
    connect(dDataSource1, &TDataSource::stateChanged, this,
            [this] { Guarded(this, [this] { DataStateChange(dDataSource1); }); });
    connect(dDataSource1, &TDataSource::focusControlRequested, this,
            [this](TField *field) { Guarded(this, [&] { focusLineField(field); }); });
}

void TReceiptBillFrm::buildFooter()
{
    TReceiptBill &b = *m_bill;
    auto *client = static_cast<QVBoxLayout *>(ClientPanel1->layout());
    Panel3 = new QWidget(ClientPanel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    client->addWidget(Panel3);
    auto *grid = new QGridLayout(Panel3);
    grid->setContentsMargins(0, 6, 0, 0);
    grid->setHorizontalSpacing(6);

    edtTotalFund1 = Named<qxDBCtrls::TDBNumberEditEh>(Panel3, QStringLiteral("edtTotalFund1"));
    lkpBank1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(Panel3, QStringLiteral("lkpBank1"));
    lkpHandman1 = Named<qxDBCtrls::TDBLookupComboBoxEh>(Panel3, QStringLiteral("lkpHandman1"));

    grid->addWidget(Caption(QStringLiteral("合计"), edtTotalFund1, Panel3), 0, 0);
    grid->addWidget(edtTotalFund1, 0, 1);
    grid->addWidget(Caption(QStringLiteral("帐户"), lkpBank1, Panel3), 0, 2);
    grid->addWidget(lkpBank1, 0, 3);
    grid->addWidget(Caption(QStringLiteral("经手人"), lkpHandman1, Panel3), 0, 4);
    grid->addWidget(lkpHandman1, 0, 5);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 3);
    grid->setColumnStretch(5, 2);

    Bind(edtTotalFund1, mDataSource1, b.TotalFundCalcFld);
    // The total is computed, not stored: the data set tells the amounts it is made of when
    // they change, and the total box reads itself again then.
    connect(mDataSource1, &TDataSource::fieldChanged, edtTotalFund1, [this](TField *field) {
        TReceiptBill &bill = *m_bill;
        if (!field || field == bill.PayFundFld || field == bill.PrefundFld
            || field == bill.OtherFundFld)
            Guarded(edtTotalFund1, [this] { edtTotalFund1->dataLink()->Reset(); });
    });
    Bind(lkpBank1, mDataSource1, b.BankIdFld->NameFld);
    Bind(lkpHandman1, mDataSource1, b.HandmanIdFld->NameFld);

    // Tab continues from the header's note into the grid, then to the footer's account and
    // handler.
    setTabOrder(edtNote1, DBGridEh1);
    setTabOrder(DBGridEh1, lkpBank1);
    setTabOrder(lkpBank1, lkpHandman1);
    // A receipt starts with whom the money came from; one that cannot change with its lines.
    SetFirstInput(lkpClient1, DBGridEh1);
}

void TReceiptBillFrm::OpenBill(int Id)
{
    m_bill->OpenBill(Id);
}

void TReceiptBillFrm::SetEditable(bool Editable)
{
    // The base call comes first; the lines below set the receipt's own panels after it.
    TBillFrm::SetEditable(Editable);
    GroupBox1->setEnabled(Editable);
    Button1->setEnabled(Editable);
    Panel3->setEnabled(Editable);
    btnAddLine1->setEnabled(Editable);
    btnDelLine1->setEnabled(Editable);
    // A note settled by an approved receipt can still be looked at.
    btnShowBill1->setEnabled(true);
    // The grid stays enabled when read-only, so lines can still be scrolled and looked at.
    DBGridEh1->setReadOnly(!Editable);
    PaintDataControls({edtBizDate1, lkpClient1, rgSign1, edtPrefund1, edtOtherFund1, edtNote1,
                       edtTotalFund1, lkpBank1, lkpHandman1},
                      Editable);
    // A picker left open cannot add lines to a receipt that has become read-only.
    if (!Editable && m_picker)
        m_picker->hide();
}

void TReceiptBillFrm::PickSales()
{
    // The check also covers Enter in the grid, which reaches here through btnAddLine1.
    if (!IsEditable())
        return;
    // The picker is limited to the receipt's current customer. It may stay hidden after the call,
    // so focus moves to its value box only when it is showing.
    m_picker->ShowForClient(m_bill->ClientIdFld->AsInteger());
    if (m_picker->isVisible())
        m_picker->edtValue1->setFocus(Qt::OtherFocusReason);
}

void TReceiptBillFrm::DeleteLine()
{
    if (!IsEditable())
        return;
    TDataSet *ds = m_bill->Detail->DataSet();
    // An inactive or empty line set has no current line to delete.
    if (!ds->Active() || ds->IsEmpty())
        return;
    m_bill->Detail->Delete();
}

void TReceiptBillFrm::ShowLineSale()
{
    TDataSet *ds = m_bill->Detail->DataSet();
    // A line with no sale id has no note to open.
    if (!ds->Active() || ds->IsEmpty() || m_bill->Detail->SaleIdFld->IsNull())
        return;
    ShowSaleBill(this, m_bill->Detail->SaleIdFld->AsInteger());
}

void TReceiptBillFrm::Button1Click()
{
    if (!IsEditable())
        return;
    m_bill->ClientIdFld->Pick();
}

void TReceiptBillFrm::DBGridEh1KeyDown(TqxDBGrid *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    // Only Return or Enter count, with no modifier except Keypad, which the number pad's Enter
    // carries; Shift+Enter and the like go on as usual.
    if ((Key != Qt::Key_Return && Key != Qt::Key_Enter)
        || (Shift & ~Qt::KeypadModifier) != Qt::NoModifier)
        return;
    // Enter is the grid's here: it neither moves the form's focus nor reaches another handler.
    Key = 0;
    TDataSet *ds = Sender->DataSet();
    if (!ds || !ds->Active())
        return;
    const int columns = int(Sender->Columns().size());
    if (columns == 0)
        return;
    // On the last column the row is finished: a pending edit is posted first, then the cursor goes
    // to the next line. On the last line (e.g. RecNo 3 of 3) it presses "选择单据" instead, and the
    // column returns to 0.
    if (Sender->SelectedIndex() + 1 == columns) {
        if (editing(ds))
            ds->Post();
        if (ds->RecNo() == ds->RecordCount())
            btnAddLine1->click();
        else
            ds->Next();
        Sender->setSelectedIndex(0);
    }
    // With 5 columns and no editable cell left, next comes back as 5 and the cursor stays at
    // column 4.
    const int next = NextEditableColumn(Sender);
    // With no editable cell after this one the cursor rests on the last column, so that the
    // next Enter goes on.
    Sender->setSelectedIndex(next < columns ? next : columns - 1);
}

void TReceiptBillFrm::focusLineField(TField *field)
{
    if (!field)
        return;
    // A field with no grid column gives a null column, which indexOf turns into -1, so the request
    // is dropped.
    const int index = int(DBGridEh1->Columns().indexOf(DBGridEh1->FindColumn(field)));
    if (index < 0)
        return;
    // The window is raised first when another window is active, so the focus request brings it to
    // the front.
    if (!isActiveWindow()) {
        raise();
        activateWindow();
    }
    DBGridEh1->setFocus(Qt::OtherFocusReason);
    DBGridEh1->setSelectedIndex(index);
}
