/*
 * Builds the shared one-record money window. The base constructor creates the group box, its grid
 * and every common control, but adds none of them to the grid. A subclass binds them with
 * BindCommon and lays them out with AddRow and AddClientRow in its own order, then sets the tab
 * order and starts the document. TShldinEditorFrm does this for the TShldinBill it owns.
 * SetEditable enables the group and the "..." button and colours the controls the subclass lists
 * in DataControls.
 */
#include "docwindows/ShldEditor.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBCtrls.h"
#include "documents/DblayBills.h"
#include "platform/core/Guard.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Works for any control type that has setDataSource and setDataField, binding by the field's name.
template<class Control>
void bind(Control *control, TDataSource *source, const TField *field)
{
    control->setDataSource(source);
    control->setDataField(field->FieldName());
}

} // namespace

TShldEditorFrm::TShldEditorFrm(QWidget *owner)
    : TBillFrm(owner)
{
    // ClientPanel1 must already have a QVBoxLayout; the cast does not check this.
    auto *client = static_cast<QVBoxLayout *>(ClientPanel1->layout());
    GroupBox1 = new QGroupBox(ClientPanel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // Stretch 1 lets the group box fill the client area.
    client->addWidget(GroupBox1, 1);
    m_grid = new QGridLayout(GroupBox1);
    m_grid->setContentsMargins(24, 12, 24, 12);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(8);
    // Only column 1, the controls, takes the extra width; the captions keep their size.
    m_grid->setColumnStretch(1, 1);

    rgSign1 = new TDBRadioGroup(GroupBox1);
    rgSign1->setObjectName(QStringLiteral("rgSign1"));
    // The two directions side by side on one row.
    delete rgSign1->layout();
    auto *signLayout = new QHBoxLayout(rgSign1);
    signLayout->setContentsMargins(0, 0, 0, 0);
    rgSign1->setFlat(true);
    rgSign1->setItems({QStringLiteral("增加"), QStringLiteral("减少")});
    // 增加 writes "1" and 减少 writes "-1" to the bound sign field.
    rgSign1->setValues({QStringLiteral("1"), QStringLiteral("-1")});
    signLayout->addStretch(1);

    edtBizDate1 = new qxDBCtrls::TDBDateTimeEditEh(GroupBox1);
    edtBizDate1->setObjectName(QStringLiteral("edtBizDate1"));
    lkpClient1 = NewLookup(QStringLiteral("lkpClient1"));
    PrepareClientBox(lkpClient1);
    Button1 = new QPushButton(QStringLiteral("..."), GroupBox1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    // The width fits four dots in the current font plus 12 pixels.
    Button1->setFixedWidth(Button1->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 12);
    Button1->setToolTip(QStringLiteral("选择客户"));
    // Enter walks on from the customer box instead of opening the picker.
    Button1->setFocusPolicy(Qt::ClickFocus);
    lkpItem1 = NewLookup(QStringLiteral("lkpItem1"));
    edtFund1 = new qxDBCtrls::TDBNumberEditEh(GroupBox1);
    edtFund1->setObjectName(QStringLiteral("edtFund1"));
    lkpHandman1 = NewLookup(QStringLiteral("lkpHandman1"));
    edtNote1 = new qxDBCtrls::TDBEdit(GroupBox1);
    edtNote1->setObjectName(QStringLiteral("edtNote1"));

    connect(Button1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { Button1Click(); }); });
    // Wide enough for the whole status bar (code, maker, times, approver).
    resize(900, 420);
}

TShldEditorFrm::~TShldEditorFrm() = default;

qxDBCtrls::TDBLookupComboBoxEh *TShldEditorFrm::NewLookup(const QString &name)
{
    auto *box = new qxDBCtrls::TDBLookupComboBoxEh(GroupBox1);
    box->setObjectName(name);
    return box;
}

// Stores the customer field for Button1Click, then binds each common control to mDataSource1. Date
// and note come from the document's header and the rest from the arguments, so each subclass
// chooses which fields back the sign, item, amount and handler.
void TShldEditorFrm::BindCommon(TBillOps *document, TField *sign, TClientIdFld *client,
                                TField *itemName, TField *fund, TField *handmanName)
{
    BindDocument(document);
    m_client = client;
    TBillMaster &header = document->Header();
    bind(rgSign1, mDataSource1, sign);
    bind(edtBizDate1, mDataSource1, header.BizDateFld);
    bind(lkpClient1, mDataSource1, client->NameFld);
    bind(lkpItem1, mDataSource1, itemName);
    // The amount reads as money: two decimals and thousands separators.
    fund->setDisplayFormat(QStringLiteral(",0.00"));
    bind(edtFund1, mDataSource1, fund);
    bind(lkpHandman1, mDataSource1, handmanName);
    bind(edtNote1, mDataSource1, header.NoteFld);
}

void TShldEditorFrm::AddRow(const QString &caption, QWidget *control, QLayout *holder)
{
    const int row = m_grid->rowCount();
    auto *label = new QLabel(caption, GroupBox1);
    label->setBuddy(control);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_grid->addWidget(label, row, 0);
    // When a holder layout is given, it goes into column 1, and control serves only as the
    // caption's buddy.
    if (holder)
        m_grid->addLayout(holder, row, 1);
    else
        m_grid->addWidget(control, row, 1);
    // The rows stay together at the top; the room left goes below them.
    m_grid->setRowStretch(row, 0);
    m_grid->setRowStretch(row + 1, 1);
}

// lkpClient1 is the caption's buddy, while the row holds the box and Button1 together, with the
// box taking the width.
void TShldEditorFrm::AddClientRow(const QString &caption)
{
    auto *customer = new QHBoxLayout;
    customer->setSpacing(2);
    customer->addWidget(lkpClient1, 1);
    customer->addWidget(Button1);
    AddRow(caption, lkpClient1, customer);
}

void TShldEditorFrm::Button1Click()
{
    // Does nothing on a read-only document, or before BindCommon has stored the customer field.
    if (!IsEditable() || !m_client)
        return;
    m_client->Pick();
}

// Disabling GroupBox1 also disables every control inside it. Button1 is set directly as well, and
// the controls are coloured from the subclass's DataControls list.
void TShldEditorFrm::SetEditable(bool Editable)
{
    TBillFrm::SetEditable(Editable);
    GroupBox1->setEnabled(Editable);
    Button1->setEnabled(Editable);
    PaintDataControls(DataControls(), Editable);
}

// ------------------------------------------------------------------------------------------

TShldinEditorFrm::TShldinEditorFrm(QWidget *owner)
    : TShldEditorFrm(owner)
{
    TAppStartCursor busy;
    setObjectName(QStringLiteral("ShldinEditorFrm"));
    setWindowTitle(QStringLiteral("应收单"));

    // Owned by the window; the destructor unbinds it before the unique_ptr deletes it.
    m_bill = std::make_unique<TShldinBill>();
    TShldinBill &b = *m_bill;
    BindCommon(m_bill.get(), b.SignFld, b.ClientIdFld, b.ItemIdFld->NameFld, b.FundFld,
               b.HandmanIdFld->NameFld);

    // Rows are added in the order they appear, top to bottom, since AddRow appends after the
    // grid's current rows.
    AddRow(QStringLiteral("方向"), rgSign1);
    AddRow(QStringLiteral("日期"), edtBizDate1);
    AddClientRow(QStringLiteral("单位"));
    AddRow(QStringLiteral("项目"), lkpItem1);
    AddRow(QStringLiteral("金额"), edtFund1);
    AddRow(QStringLiteral("经手人"), lkpHandman1);
    AddRow(QStringLiteral("备注"), edtNote1);

    setTabOrder(rgSign1, edtBizDate1);
    setTabOrder(edtBizDate1, lkpClient1);
    setTabOrder(lkpClient1, lkpItem1);
    setTabOrder(lkpItem1, edtFund1);
    setTabOrder(edtFund1, lkpHandman1);
    setTabOrder(lkpHandman1, edtNote1);
    SetFirstInput(lkpClient1);

    // Runs last, after the bill is bound and every row is laid out.
    StartDocument();
}

TShldinEditorFrm::~TShldinEditorFrm()
{
    // Runs while m_bill is still alive; it is destroyed only after this body.
    UnbindDocument();
}

void TShldinEditorFrm::OpenBill(int Id)
{
    m_bill->OpenBill(Id);
}

QList<QWidget *> TShldinEditorFrm::DataControls() const
{
    // Lists exactly the seven controls BindCommon bound, which SetEditable colours.
    return {rgSign1, edtBizDate1, lkpClient1, lkpItem1, edtFund1, lkpHandman1, edtNote1};
}
