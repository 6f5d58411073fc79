#include "docwindows/WareBillFrm.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/Operators.h"
#include "documents/Dblay.h"
#include "documents/DblayOps.h"
#include "masterdata/Objs.h"
#include "masterdata/Picker.h"
#include "masterdata/SharedSettings.h"
#include "masterdata/WarePicker.h"
#include "platform/core/Guard.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

bool editing(const TDataSet *ds)
{
    return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert;
}

bool isEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The document's lines as the goods picker adds to them. A window that shows a document it
// cannot change hides the picker; the check here covers a picker still on the screen.
class TWindowLines : public IWareLineTarget
{
public:
    TWindowLines(TWareBillFrm *window, TWareDetail *lines)
        : m_window(window)
        , m_lines(lines)
    { }
    void AddWare(int wareId, const QString &color, const QString &size,
                 const QString &prop) override
    {
        if (!m_window->IsEditable())
            throw EDocumentError(QStringLiteral("当前单据不能修改,不能增加明细."));
        m_lines->AddWare(wareId, color, size, prop);
    }

private:
    TWareBillFrm *m_window;
    TWareDetail *m_lines;
};

} // namespace

TWareBillFrm::TWareBillFrm(QWidget *owner)
    : TBillFrm(owner)
{
    setObjectName(QStringLiteral("WareBillFrm"));
    auto *client = static_cast<QVBoxLayout *>(ClientPanel1->layout());

    GroupBox1 = new QGroupBox(ClientPanel1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    client->addWidget(GroupBox1);

    ScanPanel1 = new QWidget(ClientPanel1);
    ScanPanel1->setObjectName(QStringLiteral("ScanPanel1"));
    auto *scan = new QHBoxLayout(ScanPanel1);
    scan->setContentsMargins(0, 2, 0, 2);
    lblScan1 = new QLabel(QStringLiteral("条码"), ScanPanel1);
    lblScan1->setObjectName(QStringLiteral("lblScan1"));
    edtScan1 = new TqxEdit(ScanPanel1);
    edtScan1->setObjectName(QStringLiteral("edtScan1"));
    edtScan1->setMaxLength(50);
    edtScan1->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0")) * 28);
    edtScan1->setToolTip(QStringLiteral("扫描或输入货品条码(或货号)后回车"));
    lblScan1->setBuddy(edtScan1);
    scan->addWidget(lblScan1);
    scan->addWidget(edtScan1);
    scan->addStretch(1);
    client->addWidget(ScanPanel1);
    edtScan1->installEventFilter(this);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    dDataSource1 = new TDataSource(this);
    dDataSource1->setObjectName(QStringLiteral("dDataSource1"));
    DBGridEh1 = new TBillDBGrid(ClientPanel1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataSource(dDataSource1);
    DBGridEh1->OnKeyDown = [this](TqxDBGrid *grid, int &key, Qt::KeyboardModifiers shift) {
        DBGridEh1KeyDown(grid, key, shift);
    };
    middle->addWidget(DBGridEh1, 1);
    Panel2 = new QWidget(ClientPanel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *buttons = new QVBoxLayout(Panel2);
    buttons->setContentsMargins(4, 0, 0, 0);
    buttons->addStretch(1);
    middle->addWidget(Panel2);
    client->addLayout(middle, 1);

    Panel3 = new QWidget(ClientPanel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    client->addWidget(Panel3);

    // Cell editors of number columns take numbers only (see eventFilter).
    DBGridEh1->viewport()->installEventFilter(this);
    connect(dDataSource1, &TDataSource::stateChanged, this,
            [this] { Guarded(this, [this] { DataStateChange(dDataSource1); }); });
    connect(dDataSource1, &TDataSource::focusControlRequested, this,
            [this](TField *field) { Guarded(this, [&] { focusLineField(field); }); });

    buildUnitMenu();
    setSettingsMenu(DBGridEh1->PopupMenuQx());
}

TWareBillFrm::~TWareBillFrm()
{
    UnbindLines();
}

void TWareBillFrm::ReleaseDocument()
{
    UnbindLines();
    TBillFrm::ReleaseDocument();
}

void TWareBillFrm::UnbindLines()
{
    // The pickers add to the lines; they go before the lines do.
    delete m_warePicker;
    m_warePicker = nullptr;
    for (const QPointer<QWidget> &picker : std::as_const(m_otherPickers))
        delete picker.data();
    m_otherPickers.clear();
    m_lineTarget.reset();
    dDataSource1->setDataSet(nullptr);
    m_lines = nullptr;
}

void TWareBillFrm::buildUnitMenu()
{
    TqxPopupMenu *menu = DBGridEh1->PopupMenuQx();
    UnitMenu1 = new QMenu(QStringLiteral("包装单位"), menu);
    UnitMenu1->setObjectName(QStringLiteral("UnitMenu1"));
    if (gUnitSet && gUnitSet->DataSet()->Active()) {
        TDataSet *units = gUnitSet->DataSet();
        // Read without moving the set: its current record is the first unit of new lines.
        for (int i = 0; i < units->rowCountInView(); ++i) {
            TDataSet::ActiveRowScope scope(units, units->viewRow(i));
            QAction *item = UnitMenu1->addAction(gUnitSet->NameFld->AsString());
            item->setData(gUnitSet->IdFld->AsInteger());
            connect(item, &QAction::triggered, this,
                    [this, item] { Guarded(this, [&] { UnitMenuClick(item); }); });
        }
    }
    AddMenuItem(menu, QStringLiteral("-"), true);
    const QList<QAction *> items = menu->actions();
    menu->insertMenu(items.isEmpty() ? nullptr : items.first(), UnitMenu1);
}

void TWareBillFrm::BindLines(TWareDetail *lines, int layoutKey)
{
    m_lines = lines;
    dDataSource1->setDataSet(lines->DataSet());
    // Until the user saves a layout of their own, the lines show what the goods is, the line's
    // attributes and its figures; the keys, and the goods' particulars that the goods list
    // shows anyway, wait in the column chooser.
    DBGridEh1->setTag(layoutKey);
    LoadLayoutOr(DBGridEh1, layoutKey,
                 {{QStringLiteral("WareCode"), 80},  {QStringLiteral("WareName"), 150},
                  {QStringLiteral("WarePartNo"), 90}, {QStringLiteral("WareColor"), 50},
                  {QStringLiteral("WareSize"), 50},  {QStringLiteral("WareProp"), 50},
                  {QStringLiteral("UnitName"), 64},  {QStringLiteral("Qty"), 60},
                  {QStringLiteral("Price"), 70},     {QStringLiteral("Discount"), 46},
                  {QStringLiteral("Fund"), 80},      {QStringLiteral("dlNote"), 110}});
    m_lineTarget = std::make_unique<TWindowLines>(this, lines);
    if (m_warePicker)
        m_warePicker->setDetail(m_lineTarget.get());
}

TWarePickerFrm *TWareBillFrm::WarePicker()
{
    if (!m_warePicker) {
        m_warePicker = new TWarePickerFrm(this);
        m_warePicker->setDetail(m_lineTarget.get());
    }
    return m_warePicker;
}

void TWareBillFrm::AddGoodsLineButtons()
{
    btnAddLine1 = AddLineButton(QStringLiteral("增加明细"), QStringLiteral("btnAddLine1"),
                                [this] { ShowWarePicker(); });
    btnDelLine1 = AddLineButton(QStringLiteral("删除该行"), QStringLiteral("btnDelLine1"),
                                [this] { DeleteLine(); });
    btnChangeWare1 = AddLineButton(QStringLiteral("更换货品"), QStringLiteral("btnChangeWare1"),
                                   [this] { ChangeLineWare(); });
}

void TWareBillFrm::ShowLineFigures(TField *price, TField *fund, int priceRight)
{
    if (price && !gPriceFormat.isEmpty())
        price->setDisplayFormat(gPriceFormat);
    if (fund) {
        fund->setDisplayFormat(gMoneyFormat.isEmpty() ? QStringLiteral("0.00") : gMoneyFormat);
        DBGridEh1->SetFooterSum(fund);
    }
    if (m_lines)
        DBGridEh1->SetFooterSum(m_lines->QtyFld);
    if (price && priceRight > 0) {
        if (TColumnEh *column = DBGridEh1->FindColumn(price))
            column->setReadOnly(!gOperator->HasRight(priceRight));
    }
}

QPushButton *TWareBillFrm::AddLineButton(const QString &caption, const QString &name,
                                         std::function<void()> onClick)
{
    auto *button = new QPushButton(caption, Panel2);
    button->setObjectName(name);
    button->setAutoDefault(false);
    auto *layout = static_cast<QVBoxLayout *>(Panel2->layout());
    layout->insertWidget(layout->count() - 1, button);
    if (onClick)
        connect(button, &QPushButton::clicked, this,
                [this, onClick] { Guarded(this, onClick); });
    return button;
}

void TWareBillFrm::SetEditable(bool Editable)
{
    TBillFrm::SetEditable(Editable);
    GroupBox1->setEnabled(Editable);
    Panel2->setEnabled(Editable);
    Panel3->setEnabled(Editable);
    DBGridEh1->setReadOnly(!Editable);
    if (!Editable) {
        if (m_warePicker)
            m_warePicker->hide();
        for (const QPointer<QWidget> &picker : std::as_const(m_otherPickers))
            if (picker)
                picker->hide();
    }
}

// ------------------------------------------------------------------------------------------
// Lines

void TWareBillFrm::DBGridEh1KeyDown(TqxDBGrid *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    if ((Key != Qt::Key_Return && Key != Qt::Key_Enter)
        || (Shift & ~Qt::KeypadModifier) != Qt::NoModifier)
        return;
    // Enter is the grid's here: it neither moves the form's focus nor reaches another handler.
    Key = 0;
    TDataSet *ds = Sender->DataSet();
    if (!ds || !ds->Active())
        return;
    const int columns = int(Sender->Columns().size());
    // The last column the user sees: columns hidden through the column chooser stay in the
    // grid's list, after it or between.
    int last = columns - 1;
    while (last > 0 && !Sender->Column(last)->Visible())
        --last;
    if (last < 0)
        return;
    if (Sender->SelectedIndex() >= last) {
        if (editing(ds))
            ds->Post();
        if (ds->RecNo() == ds->RecordCount()) {
            // Only a document that may change takes new lines.
            if (IsEditable())
                AppendLine();
        } else {
            ds->Next();
        }
        Sender->setSelectedIndex(0);
    }
    const int next = NextEditableColumn(Sender);
    // With no editable cell after this one the cursor rests on the last column, so that the
    // next Enter goes on to the next line.
    Sender->setSelectedIndex(next < columns ? next : last);
}

void TWareBillFrm::focusLineField(TField *field)
{
    // A scan keeps the focus in the scan field, ready for the next code.
    if (m_scanning || !field || !DBGridEh1)
        return;
    const QList<TColumnEh *> &columns = DBGridEh1->Columns();
    int index = columns.indexOf(DBGridEh1->FindColumn(field));
    // A key field is shown by its lookup (the unit by its name).
    for (int i = 0; index < 0 && i < columns.size(); ++i) {
        const TField *shown = columns[i]->Field();
        if (shown && shown->FieldKind() == TFieldKind::Lookup
            && shown->KeyFields().compare(field->FieldName(), Qt::CaseInsensitive) == 0)
            index = i;
    }
    if (index < 0)
        return;
    if (!isActiveWindow()) {
        raise();
        activateWindow();
    }
    DBGridEh1->setFocus(Qt::OtherFocusReason);
    DBGridEh1->setSelectedIndex(index);
}

void TWareBillFrm::ShowWarePicker()
{
    if (!IsEditable() || !m_lines)
        return;
    TWarePickerFrm *picker = WarePicker();
    picker->show();
    picker->raise();
    picker->activateWindow();
    picker->edtValue1->setFocus(Qt::OtherFocusReason);
}

void TWareBillFrm::DeleteLine()
{
    if (!IsEditable() || !m_lines || !m_lines->DataSet()->Active())
        return;
    m_lines->Delete();
}

void TWareBillFrm::ChangeLineWare()
{
    if (!IsEditable() || !m_lines)
        return;
    TDataSet *ds = m_lines->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    TWarePicker2Frm picker(this);
    picker.setWareId(m_lines->WareIdFld->AsInteger());
    if (picker.exec() != QDialog::Accepted || picker.WareId() <= 0)
        return;
    m_lines->ChangeWare(picker.WareId());
}

void TWareBillFrm::AppendLine()
{ }

void TWareBillFrm::UnitMenuClick(QAction *)
{ }

void TWareBillFrm::SetLineUnit(int unitId)
{
    if (!IsEditable() || !m_lines)
        return;
    TDataSet *ds = m_lines->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    if (!editing(ds))
        ds->Edit();
    m_lines->UnitIdFld->setAsInteger(unitId);
    ds->Post();
}

// ------------------------------------------------------------------------------------------
// Scanning

QString TWareBillFrm::scanRefusal() const
{
    if (!m_lines || BillState() == TBillState::Closed || !Document())
        return QStringLiteral("没有打开的单据,不能扫入条码");
    if (IsEditable())
        return QString();
    const TBillMaster &header = Document()->Header();
    if (!header.CheckmanFld->AsString().isEmpty())
        return QStringLiteral("该单据已经审核,不能扫入条码");
    return QStringLiteral("您不是该单据的编制人,不能扫入条码");
}

void TWareBillFrm::ScanCode(const QString &code)
{
    const QString text = code.trimmed();
    if (text.isEmpty())
        return;
    edtScan1->setFocus(Qt::OtherFocusReason);
    if (const QString refusal = scanRefusal(); !refusal.isEmpty()) {
        ShowHint(refusal, true);
        edtScan1->selectAll();
        return;
    }
    const int wareId = TWareDetail::FindWareByCode(text);
    if (wareId <= 0) {
        ShowHint(QStringLiteral("条码不存在: %1").arg(text), true);
        edtScan1->selectAll();
        return;
    }
    {
        m_scanning = true;
        const auto done = qScopeGuard([this] { m_scanning = false; });
        m_lines->ScanWare(wareId);
    }
    edtScan1->clear();
    ShowHint(QStringLiteral("%1  %2 × %3")
                     .arg(text, m_lines->WareIdFld->NameFld->AsString(),
                          m_lines->QtyFld->DisplayText()));
}

bool TWareBillFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The grid makes a fresh editor for each cell it edits; one for a number column gets the
    // number filter, so that a letter never reaches the field. A line may hold a negative
    // quantity or amount (a correction), so the minus stays.
    if (DBGridEh1 && watched == DBGridEh1->viewport() && event->type() == QEvent::ChildPolished) {
        auto *editor = qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(event)->child());
        const TColumnEh *column = DBGridEh1->SelectedColumn();
        if (editor && !editor->validator() && column && column->Field()
            && column->Field()->isNumeric())
            AcceptNumbersOnly(editor, true);
    }
    // Enter in an empty scan field moves on like anywhere else in the window.
    if (watched == edtScan1 && event->type() == QEvent::KeyPress
        && isEnter(static_cast<QKeyEvent *>(event)) && !edtScan1->text().trimmed().isEmpty()) {
        // A failed scan must not take the focus away: the scanner is already sending the next.
        if (!Guarded(this, [this] { ScanCode(edtScan1->text()); }))
            edtScan1->selectAll();
        edtScan1->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return TBillFrm::eventFilter(watched, event);
}
