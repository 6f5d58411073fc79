/*
 * A modal chooser over one of the shared record sets: a search row (column combo, value box,
 * settings button), a read-only grid, and OK/Cancel. A subclass builds on it by calling
 * setDataSet, then AddSearchField for each searchable column, then addEditItems. Typing in the
 * value box filters the set through FilterContains on the chosen column. OK, a double-click or a
 * plain Enter in the grid all go through accept, done and CloseQuery, which records the current
 * row's Id. The destructor lifts the filter again. InstallPickers registers the client, goods and
 * goods-class choosers on their id fields.
 */
#include "masterdata/Picker.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "masterdata/Lkps.h"
#include "masterdata/Objs.h"
#include "masterdata/PickerSearch.h"
#include "masterdata/TreePicker.h"
#include "masterdata/Uis.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DataSet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace PickerKeys {

// The keypad modifier is masked out, so the numeric-pad Enter counts too, but Shift, Ctrl or Alt
// with Enter does not.
bool isPlainEnter(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Ctrl, Alt or Meta keys are shortcuts, not typing. Shift is allowed so capitals pass. A key whose
// first character is not printable, such as Tab or an arrow, returns false.
bool typesCharacter(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// The key's text replaces the whole search text rather than being appended, and the cursor goes to
// the end. A hidden or disabled box returns false so that the caller leaves the key to the grid.
bool typeIntoSearch(const QKeyEvent *event, QLineEdit *edit)
{
    if (!edit->isVisible() || !edit->isEnabled())
        return false;
    edit->setFocus(Qt::OtherFocusReason);
    edit->setText(event->text());
    edit->setCursorPosition(int(edit->text().size()));
    return true;
}

} // namespace PickerKeys

namespace {

// Neither default nor auto-default, so Enter in the search box never presses OK or Cancel; Enter
// is handled only in the grid's event filter.
QPushButton *makeButton(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// An already open modal dialog is preferred as the owner so the picker stacks above it; otherwise
// the active window, which may be null.
QWidget *dialogOwner()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

} // namespace

TPickerFrm::TPickerFrm(QWidget *owner)
    : TaFrm(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("PickerFrm"));
    auto *outer = new QVBoxLayout(this);

    TopPanel1 = new QWidget(this);
    TopPanel1->setObjectName(QStringLiteral("TopPanel1"));
    auto *top = new QHBoxLayout(TopPanel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel(QStringLiteral("搜索项"), TopPanel1));
    SrchCombo1 = new TqxComboBox(TopPanel1);
    SrchCombo1->setObjectName(QStringLiteral("SrchCombo1"));
    SrchCombo1->setEditable(false);
    top->addWidget(SrchCombo1);
    top->addWidget(new QLabel(QStringLiteral("搜索值"), TopPanel1));
    edtValue1 = new TqxEdit(TopPanel1);
    edtValue1->setObjectName(QStringLiteral("edtValue1"));
    top->addWidget(edtValue1, 1);
    Button3 = makeButton(TopPanel1, QStringLiteral("设置 ▼"), QStringLiteral("Button3"));
    top->addWidget(Button3);
    outer->addWidget(TopPanel1);

    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = new TqxDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // Whole-row selection keeps the current row, whose Id is what OK returns, always visible.
    DBGrid1->setOptions(DBGrid1->Options() | dgRowSelect | dgAlwaysShowSelection);
    outer->addWidget(DBGrid1, 1);

    BtmPanel1 = new QWidget(this);
    BtmPanel1->setObjectName(QStringLiteral("BtmPanel1"));
    auto *bottom = new QHBoxLayout(BtmPanel1);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch(1);
    Button1 = makeButton(BtmPanel1, QStringLiteral("确定"), QStringLiteral("Button1"));
    Button2 = makeButton(BtmPanel1, QStringLiteral("取消"), QStringLiteral("Button2"));
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    outer->addWidget(BtmPanel1);

    setTabOrder(SrchCombo1, edtValue1);
    setTabOrder(edtValue1, DBGrid1);
    // The value box is filtered for the Down arrow, the grid for Enter and for typed characters.
    edtValue1->installEventFilter(this);
    DBGrid1->installEventFilter(this);

    connect(Button1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { reject(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Button3Click(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded(this, [this] { Button1Click(); }); });
    // Changing the search column clears the value; when it held text, the clearing fires
    // textChanged and the filter is reapplied with empty text.
    connect(SrchCombo1, &QComboBox::currentIndexChanged, this,
            [this] { Guarded(this, [this] { SrchCombo1Change(); }); });
    connect(edtValue1, &QLineEdit::textChanged, this,
            [this] { Guarded(this, [this] { edtValue1Change(); }); });
    resize(640, 420);
}

TPickerFrm::~TPickerFrm()
{
    // The data set is a shared global one, so a filter left on here would go on hiding rows from
    // every other window.
    if (TDataSet *ds = DataSource1->DataSet())
        ds->setFiltered(false);
}

// This must come before AddSearchField, which does nothing while no data set is attached. The
// layout key is kept as the grid's tag and also loads the saved layout.
void TPickerFrm::setDataSet(TDataSet *dataSet, int layoutKey)
{
    DataSource1->setDataSet(dataSet);
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setTag(layoutKey);
    DBGrid1->LoadLayout(layoutKey);
}

void TPickerFrm::AddSearchField(TField *field, bool select)
{
    TDataSet *ds = DataSource1->DataSet();
    if (!field || !ds)
        return;
    // The item data is the field's index in the set's field list; indexOf gives -1 for a field
    // that is not in it.
    SrchCombo1->addItem(field->DisplayLabel(), int(ds->Fields().indexOf(field)));
    if (select)
        SrchCombo1->setCurrentIndex(SrchCombo1->count() - 1);
}

void TPickerFrm::addEditItems(const std::function<void()> &add, const std::function<void()> &edit)
{
    TqxPopupMenu *menu = DBGrid1->PopupMenuQx();
    // A separator, then 修改 and 增加, are appended to the grid's popup menu with the subclass's
    // actions.
    AddMenuItem(menu, QStringLiteral("-"), true);
    AddMenuItem(menu, QStringLiteral("修改"), true, edit);
    AddMenuItem(menu, QStringLiteral("增加"), true, add);
}

void TPickerFrm::locateId(int id)
{
    TDataSet *ds = DataSource1->DataSet();
    // Positions on the row whose Id matches; a closed set or a missing id is ignored without any
    // message.
    if (ds && ds->Active())
        ds->Locate(QStringLiteral("Id"), id);
}

int TPickerFrm::GetSelectedId() const
{
    TDataSet *ds = DataSource1->DataSet();
    // 0 stands for "no choice": no set, a closed or empty set, or no Id field.
    if (!ds || !ds->Active() || ds->IsEmpty())
        return 0;
    TField *id = ds->FindField(QStringLiteral("Id"));
    return id ? id->AsInteger() : 0;
}

void TPickerFrm::Button1Click()
{
    accept();
}

void TPickerFrm::done(int result)
{
    // Only OK goes through CloseQuery; an exception there counts as a refusal (GuardedValue's
    // false) and the window stays open. Cancel never reaches it, so m_chosenId is left untouched.
    if (result == Accepted) {
        // The flag tells CloseQuery that OK is closing and is cleared before any return.
        m_closingWithOk = true;
        const bool allowed = GuardedValue(this, false, [this] { return CloseQuery(); });
        m_closingWithOk = false;
        if (!allowed)
            return;
    }
    TaFrm::done(result);
}

bool TPickerFrm::CloseQuery()
{
    if (m_closingWithOk)
        m_chosenId = GetSelectedId();
    return true;
}

void TPickerFrm::SrchCombo1Change()
{
    edtValue1->clear();
    edtValue1->setFocus(Qt::OtherFocusReason);
}

void TPickerFrm::edtValue1Change()
{
    TDataSet *ds = DataSource1->DataSet();
    if (!ds || !ds->Active())
        return;
    // -1 when the combo has no items, i.e. no search field was added.
    const int index = SrchCombo1->currentData().isValid() ? SrchCombo1->currentData().toInt() : -1;
    // A number column is compared on its text.
    FilterContains(ds, index, edtValue1->text());
}

void TPickerFrm::Button3Click()
{
    DBGrid1->PopupButtonClick(Button3);
}

bool TPickerFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return TaFrm::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Down moves into the grid only when it has rows, but the key is consumed either way.
    if (watched == edtValue1 && key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
        TDataSet *ds = DataSource1->DataSet();
        if (ds && ds->Active() && !ds->IsEmpty())
            DBGrid1->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (watched == DBGrid1) {
        if (PickerKeys::isPlainEnter(key)) {
            Guarded(this, [this] { Button1Click(); });
            return true;
        }
        // A printable key in the grid starts a new search: with "xyz" in the box, pressing "a"
        // leaves "a" and refilters.
        if (PickerKeys::typesCharacter(key) && PickerKeys::typeIntoSearch(key, edtValue1))
            return true;
    }
    return TaFrm::eventFilter(watched, event);
}

void TPickerFrm::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    // Each time the window shows, the focus goes to the search value, ready for typing.
    edtValue1->setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------------------------------------

TClientPickerFrm::TClientPickerFrm(QWidget *owner)
    : TPickerFrm(owner)
{
    setObjectName(QStringLiteral("ClientPickerFrm"));
    setWindowTitle(QStringLiteral("选择客户"));
    setDataSet(gClientSet->DataSet(), 105);
    // The lookup code is the search column selected at first.
    AddSearchField(gClientSet->LookIdFld, true);
    AddSearchField(gClientSet->NameFld, false);
    AddSearchField(gClientSet->LinkmanFld, false);
    AddSearchField(gClientSet->TelFld, false);
    addEditItems([] { if (gFactory) gFactory->AddClient(); },
                 [] { if (gFactory) gFactory->EditClient(); });
}

QString TClientPickerFrm::ClientName() const
{
    return gClientSet->NameFld->AsString();
}

TWarePicker2Frm::TWarePicker2Frm(QWidget *owner)
    : TPickerFrm(owner)
{
    setObjectName(QStringLiteral("WarePicker2Frm"));
    setWindowTitle(QStringLiteral("选择货品"));
    setDataSet(gWareSet->DataSet(), 219);
    // The class-id column's title is changed in this grid only.
    if (TColumnEh *column = DBGrid1->FindColumn(gWareSet->ClassIdFld))
        column->setTitleCaption(QStringLiteral("类别代码"));
    AddSearchField(gWareSet->LookIdFld, true);
    AddSearchField(gWareSet->CodeFld, false);
    AddSearchField(gWareSet->NameFld, false);
    AddSearchField(gWareSet->PartNoFld, false);
    addEditItems([] { if (gFactory) gFactory->AddWare(); },
                 [] { if (gFactory) gFactory->EditWare(); });
}

QString TWarePicker2Frm::WareName() const
{
    // Four parts from gWareSet's current row, joined by single spaces. An empty part leaves a
    // doubled space: name R1, empty part no, brand X and package 0603 give "R1  X 0603".
    return QStringLiteral("%1 %2 %3 %4")
            .arg(gWareSet->NameFld->AsString(), gWareSet->PartNoFld->AsString(),
                 gWareSet->BrandFld->AsString(), gWareSet->PackageFld->AsString());
}

// ------------------------------------------------------------------------------------------

void InstallPickers()
{
    // Each call builds a fresh modal picker, preset to the current value, and returns nothing when
    // it is not accepted.
    TClientIdFld::setPicker([](int current) -> std::optional<int> {
        TClientPickerFrm picker(dialogOwner());
        picker.setClientNo(current);
        if (picker.exec() != QDialog::Accepted)
            return std::nullopt;
        return picker.ClientNo();
    });
    TWareIdFld::setPicker([](int current) -> std::optional<int> {
        TWarePicker2Frm picker(dialogOwner());
        picker.setWareId(current);
        if (picker.exec() != QDialog::Accepted)
            return std::nullopt;
        return picker.WareId();
    });
    // PickWareClass edits the code in place; the code is returned only when it reports a choice.
    TWareClassIdFld::setPicker([](const QString &current) -> std::optional<QString> {
        QString code = current;
        if (!PickWareClass(code))
            return std::nullopt;
        return code;
    });
}
