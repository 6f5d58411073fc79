#include "docwindows/BillPicker.h"

#include "controls/qxCtrls.h"
#include "controls/GridLayoutStore.h"
#include "controls/qxDBGrids.h"
#include "data/BillOpener.h"
#include "data/Dialogs.h"
#include "documents/Dblay.h"
#include "masterdata/PickerSearch.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DataSet.h"
#include "reports/Bizlay.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int layoutKey = 250;

} // namespace

TBillPickerFrm::TBillPickerFrm(QWidget *owner)
    : TaFrm(owner, Qt::Window)
{
    setObjectName(QStringLiteral("BillPickerFrm"));
    setWindowTitle(QStringLiteral("选择单据"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto *outer = new QVBoxLayout(this);
    const PickerSearchBar search =
            MakePickerSearchBar(this, QStringLiteral("其它 ▼"), QStringLiteral("Button2"));
    Panel2 = search.Panel;
    Label1 = search.FieldLabel;
    cmbItem1 = search.Field;
    Label2 = search.ValueLabel;
    edtValue1 = search.Value;
    // Longer than any document number; more would only find nothing.
    edtValue1->setMaxLength(50);
    Button1 = search.Choose;
    Button2 = search.Other;
    outer->addWidget(Panel2);

    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = new TqxDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setOptions(DBGrid1->Options() | dgRowSelect);
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setTag(layoutKey);
    outer->addWidget(DBGrid1, 1);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *bottom = new QHBoxLayout(Panel3);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(new QLabel(QStringLiteral("提示: 在表格中用上下键移动记录,回车或双击选入"),
                                 Panel3));
    bottom->addStretch(1);
    outer->addWidget(Panel3);

    connect(cmbItem1, &QComboBox::activated, this,
            [this] { Guarded(this, [this] { edtValue1Change(); }); });
    connect(edtValue1, &QLineEdit::textChanged, this,
            [this] { Guarded(this, [this] { edtValue1Change(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Choose(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { Button2Click(); }); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded(this, [this] { Choose(); }); });

    setTabOrder(cmbItem1, edtValue1);
    setTabOrder(edtValue1, DBGrid1);
    // The window sees keys first (F3 from anywhere); the edit and the grid have rules of their own.
    new PickerSearch(this, edtValue1, DBGrid1, Button1, [this] {
        return m_list && m_list->Active() && !m_list->IsEmpty();
    });
    resize(1060, 360);
}

TBillPickerFrm::~TBillPickerFrm()
{
    // The grid goes before the list it shows (descendants own the list).
    delete DBGrid1;
    DBGrid1 = nullptr;
    DataSource1->setDataSet(nullptr);
}

void TBillPickerFrm::setList(TDataSet *list, TField *searchField, const QStringList &unarranged)
{
    m_list = list;
    DataSource1->setDataSet(list);
    const QString layout = loadGridLayout(layoutKey);
    DBGrid1->ApplyLayoutText(layout);
    // A list nobody arranged yet: names and remarks as wide as their fields would push the
    // amounts at its right out of sight.
    if (layout.isEmpty()) {
        const int widest = DBGrid1->CharsToPixels(12);
        for (TColumnEh *column : DBGrid1->Columns()) {
            if (column->Width() > widest)
                column->setWidth(widest);
            if (unarranged.contains(column->FieldName(), Qt::CaseInsensitive))
                column->setVisible(false);
        }
    }
    cmbItem1->clear();
    if (searchField)
        cmbItem1->addItem(searchField->DisplayLabel(), searchField->FieldName());
    cmbItem1->setCurrentIndex(0);
}

void TBillPickerFrm::edtValue1Change()
{
    if (!m_list || !m_list->Active())
        return;
    const QString kept = KeptFilter();
    const QString text = edtValue1->text();
    const QString field = cmbItem1->currentData().toString();
    QString filter = kept;
    // The typed text matches itself: a quote or a percent sign is no pattern. The search
    // narrows what the picker lists; it never brings back rows the list leaves out.
    if (!text.isEmpty() && !field.isEmpty()) {
        const QString search = ContainsCondition(field, text);
        filter = kept.isEmpty() ? search : QStringLiteral("(%1) and (%2)").arg(kept, search);
    }
    m_list->setFiltered(false);
    if (filter.isEmpty())
        return;
    m_list->setFilter(filter);
    m_list->setFiltered(true);
}

void TBillPickerFrm::Button2Click()
{
    DBGrid1->PopupButtonClick(Button2);
}

void TBillPickerFrm::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    // To the right of the document window as well.
    if (QWidget *owner = parentWidget(); owner && owner->isWindow())
        PickerSearch::placeLow(this, owner->frameGeometry().left() + 150);
    else
        PickerSearch::placeLow(this);
}

// ------------------------------------------------------------------------------------------

TPayPickerFrm::TPayPickerFrm(QWidget *owner)
    : TBillPickerFrm(owner)
    , m_where(std::make_unique<TSaleWhere>())
    , m_view(std::make_unique<TSaleGathering>())
{
    setObjectName(QStringLiteral("PayPickerFrm"));
    // The notes' inner number and the customer's contact details (the same on every row) are
    // out of the way until the user asks for them in the column choice.
    setList(m_view->GetDataSet(), m_view->CodeFld,
            {QStringLiteral("Id"), QStringLiteral("ClientLinkman"), QStringLiteral("ClientTel"),
             QStringLiteral("ClientFax"), QStringLiteral("ClientAddress"),
             QStringLiteral("ClientZip"), QStringLiteral("ClientBank"),
             QStringLiteral("ClientBankId")});

    TqxPopupMenu *menu = DBGrid1->PopupMenuQx();
    AddMenuItem(menu, QStringLiteral("-"), true);
    QAction *open = AddMenuItem(menu, QStringLiteral("调出单据"), true, [this] { OpenSale(); });
    open->setObjectName(QStringLiteral("miOpenSale1"));
}

TPayPickerFrm::~TPayPickerFrm()
{
    delete DBGrid1;
    DBGrid1 = nullptr;
    DataSource1->setDataSet(nullptr);
}

QString TPayPickerFrm::KeptFilter() const
{
    // Only the notes with money still open on them.
    return QStringLiteral("%1 <> 0").arg(m_view->BalanceFundFld->FieldName());
}

void TPayPickerFrm::ShowForClient(int ClientId)
{
    // Without a customer the criteria would list every customer's notes, and a receipt would
    // settle notes of customers it was not received from.
    if (ClientId <= 0) {
        ShowInfo(QStringLiteral("请先选择单位,再选择要结算的销售单据."));
        return;
    }
    m_where->ClientIdFld->setAsInteger(ClientId);
    m_view->Query(m_where.get());
    m_view->OnlyOpen();
    // The search typed before applies to the new list too.
    edtValue1Change();
    show();
    raise();
    activateWindow();
}

void TPayPickerFrm::PickSale()
{
    TDataSet *ds = m_view->GetDataSet();
    if (!ds->Active() || ds->IsEmpty() || !m_detail)
        return;
    // A credit (a negative balance) is settled with a positive amount like any other.
    m_detail->AddSale(m_view->IdFld->AsInteger(), m_view->CodeFld->AsString(),
                      std::fabs(m_view->BalanceFundFld->AsCurrency()));
}

void TPayPickerFrm::OpenSale()
{
    TDataSet *ds = m_view->GetDataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    OpenBillWindow(BillKind::Sale, this, m_view->IdFld->AsInteger());
}
