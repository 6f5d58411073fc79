/*
 * A floating, always-on-top window listing the quotation, order or delivery lines of one goods
 * item, filtered by customer and department. ComboBox1Select rebuilds everything for the chosen
 * kind: it saves the current customer and department keys, frees the old criteria and report,
 * builds criteria of the matching type seeded with the goods, customer and department keys, binds
 * the header controls to those criteria through DataSource2, runs the query and shows its set in
 * DBGrid1 through DataSource1. Button2Click reruns the current report's query; changing the
 * customer or department key in the criteria also reruns it, through criteriaChanged.
 */
#include "docwindows/WareInfosDlg.h"

#include "controls/qxDBGrids.h"
#include "masterdata/Objs.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DBCtrls.h"
#include "reports/Bizlay.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Neither default flag is set, so the button does not become the window's default.
QPushButton *makeButton(QWidget *parent, const QString &caption, const QString &name)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

TDBEdit *makeGoodsEdit(QWidget *parent, const QString &name)
{
    auto *edit = new TDBEdit(parent);
    edit->setObjectName(name);
    // A name of the goods shown: typing into it would write text into the goods key.
    edit->setReadOnlyFlag(true);
    return edit;
}

TDBLookupComboBoxEh *makeLookup(QWidget *parent, const QString &name)
{
    auto *combo = new TDBLookupComboBoxEh(parent);
    combo->setObjectName(name);
    // The box is sized for at least 12 characters, whatever it holds.
    combo->setMinimumContentsLength(12);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

// A key of zero or less is cleared instead of set. For example, before any customer is chosen
// m_clientId is 0, so ClientIdFld stays empty.
void setKey(TField *key, int value)
{
    if (value > 0)
        key->setAsInteger(value);
    else
        key->Clear();
}

} // namespace

TWareInfosDlgFrm::TWareInfosDlgFrm(QWidget *owner)
    : TaFrm(owner, Qt::Window)
{
    setObjectName(QStringLiteral("WareInfosDlgFrm"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The goods captions come from the shared labels, so the four edits below carry the names the
    // rest of the program uses for these particulars.
    const TWareLabels labels = gWareLabels.Shown();

    auto *outer = new QVBoxLayout(this);
    // The grid has eight columns. Row 0 spans them all, row 1 holds four label and edit pairs, and
    // row 2 puts the customer in columns 0–3 and the department in columns 4–7.
    auto *top = new QGridLayout;
    outer->addLayout(top);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->addItems({QStringLiteral("报价信息"), QStringLiteral("订单信息"),
                         QStringLiteral("发货信息")});
    auto *kindLabel = new QLabel(QStringLiteral("信息类别"), this);
    kindLabel->setBuddy(ComboBox1);
    Button2 = makeButton(this, QStringLiteral("查询"), QStringLiteral("Button2"));
    Button1 = makeButton(this, QStringLiteral("功能 ▼"), QStringLiteral("Button1"));
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(kindLabel);
    kindRow->addWidget(ComboBox1);
    kindRow->addStretch(1);
    kindRow->addWidget(Button2);
    kindRow->addWidget(Button1);
    top->addLayout(kindRow, 0, 0, 1, 8);

    DBEdit1 = makeGoodsEdit(this, QStringLiteral("DBEdit1"));
    DBEdit2 = makeGoodsEdit(this, QStringLiteral("DBEdit2"));
    DBEdit3 = makeGoodsEdit(this, QStringLiteral("DBEdit3"));
    DBEdit4 = makeGoodsEdit(this, QStringLiteral("DBEdit4"));
    const QList<QPair<QString, TDBEdit *>> goods = {
            {labels.Name, DBEdit1}, {labels.PartNo, DBEdit2}, {labels.Brand, DBEdit3},
            {labels.Package, DBEdit4}};
    for (int i = 0; i < goods.size(); ++i) {
        auto *label = new QLabel(goods[i].first, this);
        label->setBuddy(goods[i].second);
        top->addWidget(label, 1, i * 2, Qt::AlignRight | Qt::AlignVCenter);
        top->addWidget(goods[i].second, 1, i * 2 + 1);
        // Only the edit columns (1, 3, 5, 7) stretch; the label columns keep their natural width.
        top->setColumnStretch(i * 2 + 1, 1);
    }

    DBEdit5 = makeLookup(this, QStringLiteral("DBEdit5"));
    btnClient1 = makeButton(this, QStringLiteral("..."), QStringLiteral("btnClient1"));
    // The button is just wide enough for its caption plus 16 pixels of margin.
    btnClient1->setFixedWidth(btnClient1->fontMetrics().horizontalAdvance(QStringLiteral("..."))
                              + 16);
    DBLookupComboboxEh1 = makeLookup(this, QStringLiteral("DBLookupComboboxEh1"));
    auto *clientLabel = new QLabel(QStringLiteral("供货单位"), this);
    clientLabel->setBuddy(DBEdit5);
    auto *houseLabel = new QLabel(QStringLiteral("部门"), this);
    houseLabel->setBuddy(DBLookupComboboxEh1);
    auto *clientRow = new QHBoxLayout;
    clientRow->setSpacing(2);
    clientRow->addWidget(DBEdit5, 1);
    clientRow->addWidget(btnClient1);
    top->addWidget(clientLabel, 2, 0, Qt::AlignRight | Qt::AlignVCenter);
    top->addLayout(clientRow, 2, 1, 1, 3);
    top->addWidget(houseLabel, 2, 4, Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(DBLookupComboboxEh1, 2, 5, 1, 3);

    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource2 = new TDataSource(this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));

    DBGrid1 = new TqxDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    // The grid is read-only and selects whole rows.
    DBGrid1->setOptions(DBGrid1->Options() | dgRowSelect | dgAlwaysShowSelection);
    DBGrid1->setFooterRowCount(1);
    DBGrid1->setDataSource(DataSource1);
    outer->addWidget(DBGrid1, 1);

    connect(ComboBox1, &QComboBox::activated, this,
            [this](int index) { Guarded(this, [&] { ComboBox1Select(index); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Button2Click(); }); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { DBGrid1->PopupButtonClick(Button1); }); });
    connect(btnClient1, &QPushButton::clicked, this, [this] {
        Guarded(this, [this] {
            // The customer key exists only after a kind has been chosen; until then "..." does
            // nothing.
            if (m_clientKey)
                m_clientKey->Pick();
        });
    });
    // A customer or department chosen (in its box, with "..." or cleared with Delete) asks
    // again at once.
    connect(DataSource2, &TDataSource::fieldChanged, this,
            [this](TField *field) { Guarded(this, [&] { criteriaChanged(field); }); });
    resize(960, 480);
}

TWareInfosDlgFrm::~TWareInfosDlgFrm()
{
    // dropView detaches the data sources before the sets are freed, as on every change of kind.
    dropView();
}

int TWareInfosDlgFrm::ClientId() const
{
    // With criteria in place, the live key is read; between kinds, the copy kept by keepKeys is
    // returned.
    return m_clientKey ? m_clientKey->AsInteger() : m_clientId;
}

int TWareInfosDlgFrm::HouseId() const
{
    // The department is read by field name from the criteria set, so every criteria type must have
    // a HouseId field.
    return m_where ? m_where->DataSet()->FieldByName(QStringLiteral("HouseId"))->AsInteger()
                   : m_houseId;
}

TDataSet *TWareInfosDlgFrm::ResultSet() const
{
    return DataSource1->DataSet();
}

void TWareInfosDlgFrm::ShowWareInfos(int WareId, int Kind)
{
    m_wareId = WareId;
    // Out-of-range kinds are clamped: 5 shows deliveries (index 2) and -1 shows quotations (index
    // 0).
    const int index = qBound(0, Kind, ComboBox1->count() - 1);
    ComboBox1->setCurrentIndex(index);
    ComboBox1Select(index);
    show();
    raise();
    activateWindow();
}

void TWareInfosDlgFrm::keepKeys()
{
    if (!m_where)
        return;
    // The keys are copied before dropView frees the criteria, so the customer and department
    // chosen under one kind carry over to the next.
    m_where->Commit();
    m_clientId = ClientId();
    m_houseId = HouseId();
}

void TWareInfosDlgFrm::dropView()
{
    // The controls let go of the sets before the sets go.
    DataSource1->setDataSet(nullptr);
    DataSource2->setDataSet(nullptr);
    m_quotations.reset();
    m_orders.reset();
    m_deliveries.reset();
    m_where.reset();
    // These pointers point into the freed m_where and must not outlive it.
    m_clientKey = nullptr;
    m_quotationWhere = nullptr;
    m_orderWhere = nullptr;
    m_saleWhere = nullptr;
}

template<class Where>
Where *TWareInfosDlgFrm::startWhere()
{
    auto where = std::make_unique<Where>();
    // The raw pointer stays valid after the move below, because moving a unique_ptr does not move
    // the object it owns.
    Where *typed = where.get();
    setKey(typed->WareIdFld, m_wareId);
    setKey(typed->ClientIdFld, m_clientId);
    setKey(typed->HouseIdFld, m_houseId);
    m_where = std::move(where);
    m_clientKey = typed->ClientIdFld;
    DataSource2->setDataSet(typed->DataSet());
    // A generic lambda that binds both TDBEdit and the lookup combo boxes to one criteria field.
    auto bindTo = [this](auto *control, const TField *field) {
        control->setDataSource(DataSource2);
        control->setDataField(field->FieldName());
    };
    bindTo(DBEdit1, typed->WareIdFld->NameFld);
    bindTo(DBEdit2, typed->WareIdFld->PartNoFld);
    bindTo(DBEdit3, typed->WareIdFld->BrandFld);
    bindTo(DBEdit4, typed->WareIdFld->PackageFld);
    bindTo(DBEdit5, typed->ClientIdFld->NameFld);
    // The header controls show the key fields' names, so a change made through them changes the
    // key itself and reaches criteriaChanged.
    bindTo(DBLookupComboboxEh1, typed->HouseIdFld->NameFld);
    return typed;
}

void TWareInfosDlgFrm::ComboBox1Select(int index)
{
    keepKeys();
    dropView();
    setWindowTitle(ComboBox1->itemText(index));
    switch (index) {
    case Quotations: {
        m_quotationWhere = startWhere<TQuotationWhere>();
        m_quotations = std::make_unique<TQuotationDtlsReport>();
        m_quotations->Query(m_quotationWhere);
        TDataSet *ds = m_quotations->DataSet();
        // Fund is looked up by name and may be missing; showView skips any null sum field.
        showView(ds, 267, {m_quotations->QtyFld, ds->FindField(QStringLiteral("Fund"))});
        break;
    }
    case Orders: {
        m_orderWhere = startWhere<TOrderWhere>();
        m_orders = std::make_unique<TOrderProgress>();
        m_orders->Query(m_orderWhere);
        showView(m_orders->GetDataSet(), 268,
                 {m_orders->OrderQtyFld, m_orders->CompleteQtyFld, m_orders->ResidualQtyFld,
                  m_orders->FundFld});
        break;
    }
    // Every index other than 0 and 1 shows deliveries.
    default: {
        m_saleWhere = startWhere<TSaleWhere>();
        m_deliveries = std::make_unique<TSaleDetails>();
        m_deliveries->Query(m_saleWhere);
        showView(m_deliveries->GetDataSet(), 269,
                 {m_deliveries->QtyFld, m_deliveries->FundFld, m_deliveries->InnerFundFld});
        break;
    }
    }
    // The goods edits are reset after the query, so they show the names read with the new rows.
    refreshGoods();
}

void TWareInfosDlgFrm::showView(TDataSet *dataSet, int layoutKey, const QList<TField *> &sums)
{
    DataSource1->setDataSet(dataSet);
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setTag(layoutKey);
    // Each kind has its own layout key, so a layout saved for one kind does not change the others.
    DBGrid1->LoadLayout(layoutKey);
    for (const TField *field : sums)
        if (field)
            DBGrid1->SetFooterSum(field);
}

void TWareInfosDlgFrm::Button2Click()
{
    if (m_querying)
        return;
    m_querying = true;
    // The flag is cleared even if the query throws, so later queries are not blocked.
    const auto done = qScopeGuard([this] { m_querying = false; });
    // Only one report exists at a time, set by ComboBox1Select; with none, only the goods edits
    // are refreshed.
    if (m_quotations)
        m_quotations->Query(m_quotationWhere);
    else if (m_orders)
        m_orders->Query(m_orderWhere);
    else if (m_deliveries)
        m_deliveries->Query(m_saleWhere);
    refreshGoods();
}

void TWareInfosDlgFrm::refreshGoods()
{
    // The order view reads the goods anew: their names are shown from the new rows.
    for (TDBEdit *edit : {DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        edit->dataLink()->Reset();
}

void TWareInfosDlgFrm::criteriaChanged(TField *field)
{
    // Field changes that happen while a query is running do not start another query.
    if (!m_where || !field || m_querying)
        return;
    const QString name = field->FieldName();
    if (name.compare(QLatin1String("ClientId"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("HouseId"), Qt::CaseInsensitive) == 0)
        Button2Click();
}
