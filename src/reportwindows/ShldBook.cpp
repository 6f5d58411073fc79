/*
 * Builds the customer ledger window. TShldBookFrm lays out one row above the grid holding the
 * customer, the period, search, the ledger chooser and the menu button. TShldinBookFrm binds that
 * row to a TShldinWhere record and fills the grid from one of two ledger tables. chooseLedger
 * swaps the ledger object, rebinds DataSource1, loads the grid layout under the choice's key and
 * rebuilds the menu items it owns. The constructor picks index 0, so a ledger exists before any
 * search, print or bill action runs.
 */
#include "reportwindows/ShldBook.h"
#include "reportwindows/ReportParts.h"

#include "reportwindows/ShldPrint.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/BillOpener.h"
#include "data/Dialogs.h"
#include "data/Reporter.h"
#include "data/qxRep.h"
#include "platform/core/Guard.h"
#include "reports/BizlayShldin.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <functional>

namespace {

// One entry of the ledger chooser: its caption, and the key under which the grid saves and loads
// its column layout for that ledger.
struct LedgerChoice
{
    const char *caption;
    int layoutKey;
};

// The ledgers the window offers, in the chooser's order.
const LedgerChoice Choices[] = {
        {"应收对账单", 227},
        {"应收明细账", 259},
};

// Makes the label that names a tool-row control; setBuddy ties the label to that control.
QLabel *caption(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TShldBookFrm::TShldBookFrm(QWidget *owner)
    : TTblFrm(owner)
    , ToolPanel1(new QWidget(this))
    , edtClient1(new qxDBCtrls::TDBEdit(ToolPanel1))
    , btnClient1(ToolButton(ToolPanel1, QStringLiteral("..."), QStringLiteral("btnClient1")))
    , dtpBeginDate1(new qxDBCtrls::TDBDateTimeEditEh(ToolPanel1))
    , dtpEndDate1(new qxDBCtrls::TDBDateTimeEditEh(ToolPanel1))
    , SpeedButton1(ToolButton(ToolPanel1, QStringLiteral("查找"), QStringLiteral("SpeedButton1")))
    , ComboBox1(new TqxComboBox(ToolPanel1))
    , Button3(ToolButton(ToolPanel1, QStringLiteral("功能 ▼"), QStringLiteral("Button3")))
    , LblLostTime1(new QLabel(ToolPanel1))
{
    ToolPanel1->setObjectName(QStringLiteral("ToolPanel1"));
    edtClient1->setObjectName(QStringLiteral("edtClient1"));
    // The customer edit starts about twenty 'M' widths wide; its stretch factor of 1 in the row
    // gives it any extra room.
    edtClient1->setMinimumWidth(edtClient1->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 20);
    // The button is only as wide as its "..." text plus 16 pixels of padding.
    btnClient1->setFixedWidth(btnClient1->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    dtpBeginDate1->setObjectName(QStringLiteral("dtpBeginDate1"));
    dtpEndDate1->setObjectName(QStringLiteral("dtpEndDate1"));
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    LblLostTime1->setObjectName(QStringLiteral("LblLostTime1"));
    // Room for the time taken, so that the row does not move when it is shown.
    LblLostTime1->setMinimumWidth(
            LblLostTime1->fontMetrics().horizontalAdvance(QStringLiteral("用时 000.00 秒")));

    auto *row = new QHBoxLayout(ToolPanel1);
    row->setContentsMargins(8, 6, 8, 6);
    row->addWidget(caption(ToolPanel1, QStringLiteral("单位"), edtClient1));
    row->addWidget(edtClient1, 1);
    row->addWidget(btnClient1);
    row->addSpacing(8);
    row->addWidget(caption(ToolPanel1, QStringLiteral("时段"), dtpBeginDate1));
    row->addWidget(dtpBeginDate1);
    row->addWidget(caption(ToolPanel1, QStringLiteral("至"), dtpEndDate1));
    row->addWidget(dtpEndDate1);
    row->addWidget(SpeedButton1);
    row->addSpacing(8);
    row->addWidget(ComboBox1);
    row->addWidget(Button3);
    row->addSpacing(8);
    row->addWidget(LblLostTime1);
    row->addStretch();
    // The row goes second in the frame's vertical layout, under index 0. The cast requires
    // TTblFrm's layout to be a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, ToolPanel1);
}

// ---------------------------------------------------------------------------------------------

TShldinBookFrm::TShldinBookFrm(QWidget *owner)
    : TShldBookFrm(owner)
    , m_where(std::make_unique<TShldinWhere>())
    , m_whereSource(new TDataSource(this))
{
    setObjectName(QStringLiteral("ShldinBookFrm"));
    setWindowTitle(QStringLiteral("应收账"));
    LblTitle1->setText(QStringLiteral("应收账"));

    // The criteria record has its own data source, so the customer and date edits read and write
    // TShldinWhere's fields directly.
    m_whereSource->setDataSet(m_where->DataSet());
    edtClient1->setDataSource(m_whereSource);
    edtClient1->setDataField(m_where->ClientIdFld->NameFld->FieldName());
    // The name comes from the picker; typing it would write text into a key.
    edtClient1->setReadOnlyFlag(true);
    dtpBeginDate1->setDataSource(m_whereSource);
    dtpBeginDate1->setDataField(m_where->BeginDateFld->FieldName());
    dtpEndDate1->setDataSource(m_whereSource);
    dtpEndDate1->setDataField(m_where->EndDateFld->FieldName());

    // Defaults: the current customer, and a period from the first of this month to today. For
    // example, on the 17th the period runs from the 1st to the 17th, with times at midnight.
    m_where->ClientIdFld->TakeCurrentClient();
    const QDate today = QDate::currentDate();
    m_where->BeginDateFld->setAsDateTime(QDateTime(QDate(today.year(), today.month(), 1), QTime()));
    m_where->EndDateFld->setAsDateTime(QDateTime(today, QTime()));

    // The one footer row holds the InFund and OutFund sums that chooseLedger sets for each ledger.
    DBGrid1->setFooterRowCount(1);
    connect(btnClient1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { m_where->ClientIdFld->Pick(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { SpeedButton1Click(); }); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { Guarded(this, [this] { PopupGridMenu(Button3); }); });
    // A double click in the grid opens the bill of the current row, the same as the "调出单据" menu
    // item.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded(this, [this] { OpenBillClick(); }); });

    // The combo box is filled and set to index 0 before its change signal is connected. The first
    // chooseLedger(0) therefore runs once, explicitly, and not again from the signal.
    for (const LedgerChoice &c : Choices)
        ComboBox1->addItem(QString::fromUtf8(c.caption));
    ComboBox1->setCurrentIndex(0);
    chooseLedger(0);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this,
            [this] { Guarded(this, [this] { ComboBox1Change(); }); });
}

// Detaches both data sources first. The unique_ptr members that own the data sets are destroyed
// right after this body, but the sources are Qt children destroyed later, so without this they
// would point at freed data sets.
TShldinBookFrm::~TShldinBookFrm()
{
    DataSource1->setDataSet(nullptr);
    m_whereSource->setDataSet(nullptr);
}

void TShldinBookFrm::ComboBox1Change()
{
    chooseLedger(ComboBox1->currentIndex());
}

// An index outside the choices does nothing, e.g. -1 from an empty combo box. Otherwise the
// previous ledger's grid columns, source binding and menu items are torn down before the new
// ledger is made.
void TShldinBookFrm::chooseLedger(int index)
{
    if (index < 0 || index >= int(std::size(Choices)))
        return;
    // Menu items added by an earlier choice carry data 1. Only those are removed and deleted, so
    // repeated switches do not stack duplicates, and the grid's own items stay.
    QMenu *menu = DBGrid1->PopupMenuQx();
    for (QAction *action : menu->actions()) {
        if (action->data().toInt() == 1) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    // The grid and source are cleared before m_ledger.reset(), so neither is left pointing at the
    // old ledger's destroyed data set.
    DBGrid1->ClearColumns();
    DataSource1->setDataSet(nullptr);
    m_ledger.reset();

    // Index 0 makes the statement; the only other valid index, 1, makes the detailed ledger.
    if (index == 0)
        m_ledger = std::make_unique<TShldinBook>();
    else
        m_ledger = std::make_unique<TShldinBookdl>();
    DataSource1->setDataSet(m_ledger->DataSet());
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setTag(Choices[index].layoutKey);
    // The detailed ledger reads by date first, then by goods.
    if (!DBGrid1->LoadLayout(DBGrid1->Tag()) && index == 1)
        DefaultColumnOrder(DBGrid1, {QStringLiteral("BizDate"), QStringLiteral("Brief"),
                                     QStringLiteral("WareCode"), QStringLiteral("WareName"),
                                     QStringLiteral("WarePartNo"), QStringLiteral("UnitName"),
                                     QStringLiteral("Qty"), QStringLiteral("Price"),
                                     QStringLiteral("InFund"), QStringLiteral("OutFund"),
                                     QStringLiteral("BalanceFund"), QStringLiteral("BillCode"),
                                     QStringLiteral("dlNote"), QStringLiteral("BillNote"),
                                     QStringLiteral("HouseName")});
    // The period's movements add up under the two-level title; the balances do not.
    for (const char *name : {"InFund", "OutFund"}) {
        // FindField returns null for a missing column, so a ledger without InFund or OutFund
        // simply gets no sum for it.
        if (TField *f = m_ledger->DataSet()->FindField(QString::fromLatin1(name)))
            DBGrid1->SetFooterSum(f);
    }

    // The order is: separator, print, separator, open bill, new receipt, new receivable. The "-"
    // entries carry no handler.
    const std::pair<const char *, std::function<void()>> items[] = {
            {"-", {}},
            {"打印", [this] { PrintClick(); }},
            {"-", {}},
            {"调出单据", [this] { OpenBillClick(); }},
            {"收款", [this] { ReceiptClick(); }},
            {"应收", [this] { ShldinClick(); }},
    };
    // Each item gets data 1, which is how the next chooseLedger finds and removes it.
    for (const auto &[text, onClick] : items)
        AddMenuItem(menu, QString::fromUtf8(text), true, onClick)->setData(1);
}

// Only a positive id that the global customer set holds is taken. A Lookup of "Id" that returns
// null means no such row, and then the criteria stay unchanged and no query runs.
void TShldinBookFrm::ShowClient(int clientId)
{
    if (!gClientSet || clientId <= 0)
        return;
    if (gClientSet->DataSet()->Lookup(QStringLiteral("Id"), clientId, QStringLiteral("Id")).isNull())
        return;
    m_where->ClientIdFld->setAsInteger(clientId);
    SpeedButton1Click();
}

void TShldinBookFrm::SpeedButton1Click()
{
    LblLostTime1->setText(QStringLiteral("正在查询..."));
    // repaint draws "正在查询..." at once, because the query runs before control returns to the event
    // loop.
    LblLostTime1->repaint();
    m_where->Commit();
    const QDate begin = m_where->BeginDateFld->AsDateTime().date();
    const QDate end = m_where->EndDateFld->AsDateTime().date();
    // Both dates must be set and valid. If either is missing, the label is cleared and the user is
    // told; nothing is queried.
    if (m_where->BeginDateFld->IsNull() || m_where->EndDateFld->IsNull() || !begin.isValid()
        || !end.isValid()) {
        LblLostTime1->clear();
        ShowInfo(QStringLiteral("请先选择对账的起止日期."));
        return;
    }
    ProgressBar1->show();
    // Runs whether Query returns or throws: hides the progress bar and shows the ledger's LostTime
    // in milliseconds as seconds. For example, 1234 ms shows as 用时 1.23 秒.
    const auto finish = qScopeGuard([this] {
        ProgressBar1->hide();
        LblLostTime1->setText(
                QStringLiteral("用时 %1 秒").arg(double(m_ledger->LostTime()) / 1000, 0, 'f', 2));
    });
    // With no customer chosen, 0 is passed as the customer.
    const int client = m_where->ClientIdFld->IsNull() ? 0 : m_where->ClientIdFld->AsInteger();
    // Each ledger class has its own Query, so the concrete type is found by dynamic_cast. An
    // object of neither type runs nothing, but the guard still updates the label.
    if (auto *book = dynamic_cast<TShldinBook *>(m_ledger.get()))
        book->Query(client, begin, end);
    else if (auto *detail = dynamic_cast<TShldinBookdl *>(m_ledger.get()))
        detail->Query(client, begin, end);
}

void TShldinBookFrm::PrintClick()
{
    TDataSet *ds = m_ledger->DataSet();
    // A ledger that was never queried gets its data set created, so the report has a data set to
    // bind.
    if (!ds->Active())
        m_ledger->CreateDataSet();
    TProjRep rep;
    rep.AddDataSets({ds});
    SetLedgerVariables(rep, edtClient1->text(), m_where->BeginDateFld->AsDateTime().date(),
                       m_where->EndDateFld->AsDateTime().date());
    rep.setReportTitle(ComboBox1->currentText());
    // Without a template of its own the ledger prints with the customer and the period, and
    // without a total of its running balance.
    rep.setGeneratedLayout([](const QList<TDataSet *> &sets, const QString &title) {
        return LedgerLayout(sets.value(0), title);
    });
    // m_ledger->Tag selects the print group, so each ledger prints with the templates of its own
    // group.
    PrintWithRep(rep, m_ledger->Tag);
}

// Needs a non-empty grid data set, and a current row with non-null TypeId and BillId. Rows whose
// TypeId IsBillKind rejects are passed over silently.
void TShldinBookFrm::OpenBillClick()
{
    if (!DBGrid1->CheckDataSet())
        return;
    TDataSet *ds = m_ledger->DataSet();
    if (ds->IsEmpty())
        return;
    TField *kind = ds->FieldByName(QStringLiteral("TypeId"));
    TField *id = ds->FieldByName(QStringLiteral("BillId"));
    if (kind->IsNull() || id->IsNull() || !IsBillKind(kind->AsInteger()))
        return;
    OpenBillWindow(kind->AsInteger(), this, id->AsInteger());
}

void TShldinBookFrm::ReceiptClick()
{
    // An id of -1 opens the receipt window for a new receipt rather than an existing one.
    OpenBillWindow(BillKind::Receipt, this, -1);
}

void TShldinBookFrm::ShldinClick()
{
    OpenBillWindow(BillKind::Shldin, this, -1);
}
