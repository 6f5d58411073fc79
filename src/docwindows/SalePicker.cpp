/*
 * Builds the order-line picker: a search bar above a read-only, row-select grid over
 * TOrderProgress, queried with the TOrderWhere the picker owns. ShowForClient sets the customer
 * and the unfinished flag, and queries only when the customer changed. Every refresh reapplies the
 * typed filter through edtValue1Change. Choosing a row, by button or double click, either adds a
 * line to the attached TSaleDetail or, with none attached, accepts the dialog.
 */
#include "docwindows/SalePicker.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/qxProj.h"
#include "docwindows/BillFrm.h"
#include "documents/Dblay.h"
#include "masterdata/PickerSearch.h"
#include "platform/core/Guard.h"
#include "reports/Bizlay.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int layoutKey = 255;

} // namespace

TSalePickerFrm::TSalePickerFrm(QWidget *owner)
    : TaFrm(owner, Qt::Window)
    , m_where(std::make_unique<TOrderWhere>())
    , m_view(std::make_unique<TOrderProgress>())
{
    setObjectName(QStringLiteral("SalePickerFrm"));
    setWindowTitle(QStringLiteral("从订单中选择货品"));
    // Keeps the picker above the delivery note window while lines are taken from it.
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto *outer = new QVBoxLayout(this);
    const PickerSearchBar search =
            MakePickerSearchBar(this, QStringLiteral("刷新"), QStringLiteral("btnRefresh1"));
    Panel2 = search.Panel;
    Label1 = search.FieldLabel;
    cmbItem1 = search.Field;
    Label2 = search.ValueLabel;
    edtValue1 = search.Value;
    Button1 = search.Choose;
    btnRefresh1 = search.Other;
    outer->addWidget(Panel2);

    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(m_view->GetDataSet());
    DBGrid1 = new TqxDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // Row selection is added to the existing options rather than replacing them.
    DBGrid1->setOptions(DBGrid1->Options() | dgRowSelect);
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setTag(layoutKey);
    // Until the user saves a layout: the order, the goods and what is left to deliver.
    LoadLayoutOr(DBGrid1, layoutKey,
                 {{QStringLiteral("Code"), 90},        {QStringLiteral("BizDate"), 80},
                  {QStringLiteral("WareCode"), 80},    {QStringLiteral("WareName"), 150},
                  {QStringLiteral("WarePartNo"), 90},  {QStringLiteral("WareColor"), 50},
                  {QStringLiteral("WareSize"), 50},    {QStringLiteral("WareProp"), 50},
                  {QStringLiteral("UnitName"), 64},    {QStringLiteral("OrderQty"), 64},
                  {QStringLiteral("CompleteQty"), 64}, {QStringLiteral("ResidualQty"), 64},
                  {QStringLiteral("Price"), 70},       {QStringLiteral("Discount"), 46},
                  {QStringLiteral("TimeLimit"), 80},   {QStringLiteral("dlNote"), 110}});
    outer->addWidget(DBGrid1, 1);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *bottom = new QHBoxLayout(Panel3);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(new QLabel(QStringLiteral("提示: 在表格中用上下键移动记录,回车或双击选入"),
                                 Panel3));
    bottom->addStretch(1);
    outer->addWidget(Panel3);

    // One search field, the document code, with the choice kept from last time.
    TDataSet *ds = m_view->GetDataSet();
    // The item's data is the field's index in the dataset, which edtValue1Change passes on to
    // FilterContains.
    cmbItem1->addItem(m_view->CodeFld->DisplayLabel(), int(ds->Fields().indexOf(m_view->CodeFld)));
    cmbItem1->setCurrentIndex(0);
    // The stored index is used only when it is in range. With the single item here only 0 passes,
    // so a stored -1 or 5 leaves the first item selected.
    const int stored = gKeyValues->GetInt(SettingKey::SalePickerSearchField);
    if (stored >= 0 && stored < cmbItem1->count())
        cmbItem1->setCurrentIndex(stored);
    connect(cmbItem1, &QComboBox::activated, this,
            [this](int index) { Guarded(this, [&] { cmbItem1Select(index); }); });
    connect(edtValue1, &QLineEdit::textChanged, this,
            [this] { Guarded(this, [this] { edtValue1Change(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Button1Click(); }); });
    connect(btnRefresh1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { btnRefresh1Click(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded(this, [this] { Button1Click(); }); });

    setTabOrder(cmbItem1, edtValue1);
    setTabOrder(edtValue1, DBGrid1);
    // The window sees keys first (F3 from anywhere); the edit and the grid have rules of their own.
    new PickerSearch(this, edtValue1, DBGrid1, Button1, [this] {
        return !m_view->GetDataSet()->IsEmpty();
    });
    resize(860, 380);
}

TSalePickerFrm::~TSalePickerFrm()
{
    // The grid goes before the result it shows.
    delete DBGrid1;
    DataSource1->setDataSet(nullptr);
}

void TSalePickerFrm::ShowForClient(int ClientId)
{
    // Compares against the criteria's current customer, so reopening for the same customer keeps
    // the list and its filter without a new query. For example, two calls with 17 query only once.
    // The unfinished flag is also set only on a change.
    if (ClientId != m_where->ClientIdFld->AsInteger()) {
        m_where->ClientIdFld->setAsInteger(ClientId);
        m_where->UnFinishedFld->setAsBoolean(true);
        btnRefresh1Click();
    }
    // show, raise and activateWindow together also bring an already open picker to the front.
    show();
    raise();
    activateWindow();
}

void TSalePickerFrm::btnRefresh1Click()
{
    m_view->Query(m_where.get());
    // The search typed before applies to the new list too.
    edtValue1Change();
}

void TSalePickerFrm::Button1Click()
{
    TDataSet *ds = m_view->GetDataSet();
    // There is nothing to choose on an inactive or empty result.
    if (!ds->Active() || ds->IsEmpty())
        return;
    // Without a detail the picker acts as a modal chooser and closes with accept.
    if (!m_detail) {
        accept();
        return;
    }
    // The quantity still to deliver, in the order line's own packaging unit; an order line
    // without a discount sells undiscounted.
    const double discount = m_view->DiscountFld->IsNull() ? 1.0 : m_view->DiscountFld->AsFloat();
    // An empty string fills the argument after the discount, and the unit comes from
    // TOrderDetail::UnitOfLine for the order line. The picker stays open, so several rows can be
    // added one after another.
    m_detail->AddLine(m_view->WareIdFld->AsInteger(), m_view->WareColorFld->AsString(),
                      m_view->WareSizeFld->AsString(), m_view->WarePropFld->AsString(),
                      m_view->ResidualQtyFld->AsFloat(), m_view->PriceFld->AsFloat(), discount,
                      QString(), TOrderDetail::UnitOfLine(m_view->OrderdlIdFld->AsInteger()));
}

void TSalePickerFrm::edtValue1Change()
{
    TDataSet *ds = m_view->GetDataSet();
    // Before the first query the dataset is inactive, so typing filters nothing.
    if (!ds->Active())
        return;
    // An item without data gives -1, which goes to FilterContains unchanged.
    const int index = cmbItem1->currentData().isValid() ? cmbItem1->currentData().toInt() : -1;
    FilterContains(ds, index, edtValue1->text());
}

void TSalePickerFrm::cmbItem1Select(int index)
{
    // Stores the combo index, not the field index, which matches the range check in the
    // constructor.
    gKeyValues->SetInt(SettingKey::SalePickerSearchField, index);
    edtValue1Change();
}

void TSalePickerFrm::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    // Beside a document the picker is placed with PickerSearch::placeLow; as a modal chooser it
    // keeps its width and is resized to 500 high.
    if (m_detail)
        PickerSearch::placeLow(this);
    else
        resize(width(), 500);
}
