/*
 * A window for choosing one goods record: a class tree on the left, a search bar and a read-only
 * grid over a goods set the window owns in the middle, and a panel of four price figures on the
 * right. Picking a class sets the class on the owned set, and typing in the search box filters
 * that set's dataset on the chosen field. Enter, a double click or the choose button either
 * accepts the window or, when m_detail is set, adds the goods to it and leaves the window open.
 * The search field and the visibility of the tree and the panel are stored in gKeyValues and
 * restored on construction. The info hook is one static callback shared by every picker.
 */
#include "masterdata/WarePicker.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/qxProj.h"
#include "masterdata/Objs.h"
#include "masterdata/Picker.h"
#include "masterdata/PickerSearch.h"
#include "masterdata/Uis.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DataSet.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Serves both as the grid's tag and as the key its column layout is loaded under.
constexpr int layoutKey = 101;

// One hook for all pickers; while it is empty the "信息参考" item stays disabled.
TWarePickerFrm::WareInfoHook &wareInfoHook()
{
    static TWarePickerFrm::WareInfoHook hook;
    return hook;
}

// Adds a caption and an empty right-aligned value label, and returns the label for updateReference
// to fill.
QLabel *addReferenceRow(QFormLayout *form, QWidget *parent, const QString &caption,
                        const QString &name)
{
    auto *value = new QLabel(parent);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(caption, value);
    return value;
}

} // namespace

// Hands back the previous hook so that a caller can put it back later.
TWarePickerFrm::WareInfoHook TWarePickerFrm::SetWareInfoHook(WareInfoHook hook)
{
    WareInfoHook old = std::move(wareInfoHook());
    wareInfoHook() = std::move(hook);
    return old;
}

TWarePickerFrm::TWarePickerFrm(QWidget *owner)
    : TaFrm(owner, Qt::Window)
    , m_wares(std::make_unique<TWareSet>())
{
    setObjectName(QStringLiteral("WarePickerFrm"));
    setWindowTitle(QStringLiteral("选择一个货品"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto *outer = new QVBoxLayout(this);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // Panes cannot be dragged down to nothing; the tree and the panel are hidden only through the
    // check boxes.
    Splitter1->setChildrenCollapsible(false);
    outer->addWidget(Splitter1, 1);

    // 1. The class tree; a chosen class filters the goods to it and the classes below it.
    WareClassTree1 = new TWareClassTree(Splitter1);
    Splitter1->addWidget(WareClassTree1);
    // The tree is built before the OnChange connection below, so the root selection made while
    // building does not reach the goods set, which is opened only further down.
    WareClassTree1->BuildTree();
    connect(WareClassTree1, &TWareClassTree::OnChange, this, [this](const QString &code) {
        Guarded(this, [&] { m_wares->setClassId(code); });
    });

    auto *centre = new QWidget(Splitter1);
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    const PickerSearchBar search =
            MakePickerSearchBar(centre, QStringLiteral("其它 ▼"), QStringLiteral("Button2"));
    Panel2 = search.Panel;
    Label1 = search.FieldLabel;
    cmbItem1 = search.Field;
    Label2 = search.ValueLabel;
    edtValue1 = search.Value;
    Button1 = search.Choose;
    Button2 = search.Other;
    centreLayout->addWidget(Panel2);

    // 2. The own goods set behind the grid.
    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // The set is opened before the data source is bound to its dataset.
    m_wares->Open();
    DataSource1->setDataSet(m_wares->DataSet());

    // 3. The grid, its layout and its menu.
    DBGrid1 = new TqxDBGrid(centre);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setOptions(DBGrid1->Options() | dgRowSelect | dgAlwaysShowSelection);
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setTag(layoutKey);
    DBGrid1->LoadLayout(layoutKey);
    // The class code column is titled with its column name; the picker speaks Chinese, as the
    // goods list does.
    if (TColumnEh *column = DBGrid1->FindColumn(m_wares->ClassIdFld))
        column->setTitleCaption(QStringLiteral("类别代码"));
    centreLayout->addWidget(DBGrid1, 1);
    Splitter1->addWidget(centre);

    TqxPopupMenu *menu = DBGrid1->PopupMenuQx();
    AddMenuItem(menu, QStringLiteral("-"), true);
    AddMenuItem(menu, QStringLiteral("修改"), true, [this] { EditCurrentWare(); });
    AddMenuItem(menu, QStringLiteral("新增"), true, [this] { NewWare(); });
    AddMenuItem(menu, QStringLiteral("-"), true);
    // AddMenuItem returns the action, which is kept so that its enabled state can follow the hook.
    Label3 = AddMenuItem(menu, QStringLiteral("信息参考"), true, [this] { Label3Click(); });
    N1 = AddMenuItem(menu, QStringLiteral("刷新"), true, [this] { N1Click(); });
    Label3->setEnabled(bool(wareInfoHook()));
    // The hook may come after the picker was made.
    connect(menu, &QMenu::aboutToShow, this, [this] { Label3->setEnabled(bool(wareInfoHook())); });
    // "其它 ▼" opens the grid's own popup menu at the button.
    connect(Button2, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { DBGrid1->PopupButtonClick(Button2); }); });

    RightPanel1 = new QGroupBox(QStringLiteral("参考信息"), Splitter1);
    RightPanel1->setObjectName(QStringLiteral("RightPanel1"));
    auto *reference = new QFormLayout(RightPanel1);
    m_lastPrice = addReferenceRow(reference, RightPanel1, QStringLiteral("最近售价"),
                                  QStringLiteral("lblLastPrice1"));
    m_lowestPrice = addReferenceRow(reference, RightPanel1, QStringLiteral("最低售价"),
                                    QStringLiteral("lblLowestPrice1"));
    m_highestPrice = addReferenceRow(reference, RightPanel1, QStringLiteral("最高售价"),
                                     QStringLiteral("lblHighestPrice1"));
    m_avgPrice = addReferenceRow(reference, RightPanel1, QStringLiteral("平均售价"),
                                 QStringLiteral("lblAvgPrice1"));
    Splitter1->addWidget(RightPanel1);
    // Only the centre pane takes extra width when the window grows; 169, 460 and 160 are the
    // starting pane widths.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({169, 460, 160});

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *bottom = new QHBoxLayout(Panel3);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(new QLabel(QStringLiteral("提示: 在表格中用上下键移动记录,回车或双击选入"), Panel3));
    bottom->addStretch(1);
    CheckBox1 = new QCheckBox(QStringLiteral("显示货品类别"), Panel3);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("显示参考信息"), Panel3);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    bottom->addWidget(CheckBox1);
    bottom->addWidget(CheckBox2);
    outer->addWidget(Panel3);

    // 4. The search fields, with the one chosen last time.
    const QList<TField *> fields = {m_wares->LookIdFld, m_wares->NameFld, m_wares->PartNoFld,
                                    m_wares->BarcodeFld};
    // Each item carries the field's index in the dataset's field list, which edtValue1Change
    // passes on as the field to filter; the items run look id, name, part number, barcode.
    for (TField *field : fields)
        cmbItem1->addItem(field->DisplayLabel(), int(m_wares->DataSet()->Fields().indexOf(field)));
    cmbItem1->setCurrentIndex(0);
    // Any stored value outside 0..3 is ignored and the look id stays selected.
    const int stored = gKeyValues->GetInt(SettingKey::WarePickerSearchField);
    if (stored >= 0 && stored < cmbItem1->count())
        cmbItem1->setCurrentIndex(stored);
    // activated fires only on a user's choice, so the setCurrentIndex calls above neither store
    // the field nor filter.
    connect(cmbItem1, &QComboBox::activated, this,
            [this](int index) { Guarded(this, [&] { cmbItem1Select(index); }); });
    connect(edtValue1, &QLineEdit::textChanged, this,
            [this] { Guarded(this, [this] { edtValue1Change(); }); });

    // 5. The class tree and the reference panel as they were left.
    CheckBox1->setChecked(gKeyValues->GetBool(SettingKey::WarePickerCheck1));
    CheckBox2->setChecked(gKeyValues->GetBool(SettingKey::WarePickerCheck2));
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { Guarded(this, [this] { CheckBox1Click(); }); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { Guarded(this, [this] { CheckBox2Click(); }); });
    // setChecked does not emit clicked, so the handlers are called directly to apply the restored
    // visibility; they store the same values back.
    CheckBox1Click();
    CheckBox2Click();

    connect(Button1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Button1Click(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded(this, [this] { Button1Click(); }); });
    // The reference figures follow both scrolling and changes to the dataset.
    connect(DataSource1, &TDataSource::scrolled, this, [this] { Guarded(this, [this] { updateReference(); }); });
    connect(DataSource1, &TDataSource::dataSetChanged, this,
            [this] { Guarded(this, [this] { updateReference(); }); });

    // Tab goes from the field combo to the search box and then into the grid.
    setTabOrder(cmbItem1, edtValue1);
    setTabOrder(edtValue1, DBGrid1);
    // The window sees keys first (F3 from anywhere); the edit and the grid have rules of their own.
    new PickerSearch(this, edtValue1, DBGrid1, Button1, [this] {
        return !m_wares->DataSet()->IsEmpty();
    });
    resize(800, 500);
}

// Member destruction (m_wares) runs before the base class deletes child widgets, so without these
// steps the tree, the grid and the data source would outlive the goods set.
TWarePickerFrm::~TWarePickerFrm()
{
    // The tree and the grid go before the goods set they show.
    delete WareClassTree1;
    delete DBGrid1;
    DataSource1->setDataSet(nullptr);
}

// 0 means no record, whether the set is closed or empty; updateReference and the info hook rely on
// that.
int TWarePickerFrm::SelectedWareId() const
{
    TDataSet *ds = m_wares->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return 0;
    return m_wares->IdFld->AsInteger();
}

// With no record nothing happens. In detail mode the id is added with three empty strings and the
// window stays open for more picks; otherwise accept() ends the pick.
void TWarePickerFrm::Button1Click()
{
    TDataSet *ds = m_wares->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    if (m_detail)
        m_detail->AddWare(m_wares->IdFld->AsInteger(), QString(), QString(), QString());
    else
        accept();
}

// The new goods go through the shared goods dialog on the picker's own set, one at a time; the
// global goods set, when there is one, is then refreshed so that other lists see the addition.
void TWarePickerFrm::NewWare()
{
    AddWareTo(m_wares.get(), false);
    if (gWareSet)
        gWareSet->Refresh();
}

// The same refresh follows an edit, for the same reason.
void TWarePickerFrm::EditCurrentWare()
{
    EditWareIn(this, m_wares.get());
    if (gWareSet)
        gWareSet->Refresh();
}

void TWarePickerFrm::N1Click()
{
    m_wares->Open();
}

// The hook gets the window and the current id, which is 0 when there is no record.
void TWarePickerFrm::Label3Click()
{
    if (wareInfoHook())
        wareInfoHook()(this, SelectedWareId());
}

void TWarePickerFrm::edtValue1Change()
{
    TDataSet *ds = m_wares->DataSet();
    if (!ds->Active())
        return;
    // -1 is passed when the current item carries no field index.
    const int index = cmbItem1->currentData().isValid() ? cmbItem1->currentData().toInt() : -1;
    // The search replaces the class filter: it looks over all goods.
    FilterContains(ds, index, edtValue1->text());
}

void TWarePickerFrm::cmbItem1Select(int index)
{
    // The combo's index is stored, not the field index, because the constructor restores it as a
    // combo index.
    gKeyValues->SetInt(SettingKey::WarePickerSearchField, index);
    edtValue1Change();
}

void TWarePickerFrm::CheckBox1Click()
{
    WareClassTree1->setVisible(CheckBox1->isChecked());
    gKeyValues->SetBool(SettingKey::WarePickerCheck1, CheckBox1->isChecked());
}

void TWarePickerFrm::CheckBox2Click()
{
    // The splitter keeps its handle at the panel's left edge by itself.
    RightPanel1->setVisible(CheckBox2->isChecked());
    gKeyValues->SetBool(SettingKey::WarePickerCheck2, CheckBox2->isChecked());
    updateReference();
}

void TWarePickerFrm::updateReference()
{
    // The figures cost a query each: only while the panel is there to show them.
    if (!RightPanel1->isVisibleTo(this))
        return;
    // With no record, each label is emptied and none of the four price queries runs.
    const bool any = SelectedWareId() != 0;
    auto show = [any](QLabel *label, double value) {
        // Two decimals, e.g. 12.5 shows as "12.50".
        label->setText(any ? QString::number(value, 'f', 2) : QString());
    };
    show(m_lastPrice, any ? m_wares->LastInPrice() : 0);
    show(m_lowestPrice, any ? m_wares->LowestInPrice() : 0);
    show(m_highestPrice, any ? m_wares->HighestInPrice() : 0);
    show(m_avgPrice, any ? m_wares->AvgInPrice() : 0);
}

void TWarePickerFrm::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    // In detail mode the search helper places the window; otherwise the height is reset to 500 and
    // the width is kept.
    if (m_detail)
        PickerSearch::placeLow(this);
    else
        resize(width(), 500);
}
