/*
 * Builds the receivables summary window and its batch statement export. TShldFundSetFrm lays out
 * the company search edits and buttons above the grid, plus a hidden cancel button in the status
 * panel. TShldinSetFrm binds these to a TShldinFundSet. A search runs synchronously inside
 * SpeedButton1Click, and the fund set calls onProgress as it works. onProgress pumps events every
 * 50 ms, so the cancel button, Escape or a close request can set flags that it turns into EAbort.
 * "批量对账单" asks for a period and folder, picks customers, and writes one PDF per customer with a
 * single ledger and report.
 */
#include "reportwindows/ShldFundSet.h"

#include "reportwindows/ReportParts.h"
#include "reportwindows/ShldBook.h"
#include "reportwindows/ShldPrint.h"

#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "data/qxRep.h"
#include "platform/report/Preview.h"
#include "platform/core/Guard.h"
#include "reports/BizlayShldin.h"
#include "shell/aDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Enter (without modifiers) in the watched control clicks the button; the key goes no further.
class EnterClicks : public QObject
{
public:
    // The button is held through a QPointer, so if it is deleted first the filter still eats Enter
    // but clicks nothing.
    EnterClicks(QAbstractButton *button, QObject *parent)
        : QObject(parent)
        , m_button(button)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Keypad Enter carries KeypadModifier, and masking it out lets both Enter keys count.
            // Shift, Ctrl or Alt with Enter pass on untouched.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (m_button && m_button->isEnabled())
                    m_button->click();
                // Returns true even when the button is disabled, so a plain Enter never reaches
                // the watched control.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAbstractButton> m_button;
};

// Makes a named search edit that accepts at most maxLength characters.
TqxEdit *searchEdit(QWidget *parent, const QString &name, int maxLength)
{
    auto *edit = new TqxEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

// The replacement for the batch dialog, a function-local static made on first use and shared by
// every window. While it is empty, askBatch shows the real dialog.
TShldinSetFrm::BatchAsker &batchAsker()
{
    static TShldinSetFrm::BatchAsker asker;
    return asker;
}

// How many milliseconds a search must run before its cancel button appears: 1000 unless
// SetCancelDelay changes it.
int &cancelDelay()
{
    static int ms = 1000;
    return ms;
}

// The dialog of "批量对账单": the period and the folder.
class TBatchStatementFrm : public TADlgFrm
{
public:
    // The dates and folder start from the request the caller filled in.
    explicit TBatchStatementFrm(QWidget *parent, const TBatchStatementRequest &request)
        : TADlgFrm(parent)
    {
        setObjectName(QStringLiteral("BatchStatementFrm"));
        setWindowTitle(QStringLiteral("批量对账单"));
        auto *grid = new QGridLayout(ClientArea());
        dtpBeginDate1 = new QDateEdit(request.BeginDate, ClientArea());
        dtpBeginDate1->setObjectName(QStringLiteral("dtpBeginDate1"));
        dtpEndDate1 = new QDateEdit(request.EndDate, ClientArea());
        dtpEndDate1->setObjectName(QStringLiteral("dtpEndDate1"));
        for (QDateEdit *e : {dtpBeginDate1, dtpEndDate1}) {
            e->setCalendarPopup(true);
            e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
        edtFolder1 = new QLineEdit(request.Folder, ClientArea());
        edtFolder1->setObjectName(QStringLiteral("edtFolder1"));
        edtFolder1->setMinimumWidth(edtFolder1->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 28);
        auto *browse = new QPushButton(QStringLiteral("..."), ClientArea());
        browse->setObjectName(QStringLiteral("btnFolder1"));
        // With autoDefault off, pressing Enter in the dialog does not open the folder picker while
        // this button has focus.
        browse->setAutoDefault(false);
        grid->addWidget(new QLabel(QStringLiteral("时段"), ClientArea()), 0, 0);
        auto *period = new QHBoxLayout;
        period->addWidget(dtpBeginDate1);
        period->addWidget(new QLabel(QStringLiteral("至"), ClientArea()));
        period->addWidget(dtpEndDate1);
        period->addStretch();
        grid->addLayout(period, 0, 1, 1, 2);
        grid->addWidget(new QLabel(QStringLiteral("保存到"), ClientArea()), 1, 0);
        grid->addWidget(edtFolder1, 1, 1);
        grid->addWidget(browse, 1, 2);
        auto *note = new QLabel(QStringLiteral("每个客户生成一份 PDF 对账单; 同名文件将被替换."),
                                ClientArea());
        grid->addWidget(note, 2, 0, 1, 3);
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString dir = QFileDialog::getExistingDirectory(
                    this, QStringLiteral("选择保存对账单的文件夹"), edtFolder1->text());
            // A cancelled picker returns an empty string, which leaves the typed folder as it was.
            if (!dir.isEmpty())
                edtFolder1->setText(QDir::toNativeSeparators(dir));
        });
    }

    TBatchStatementRequest request() const
    {
        // The folder is trimmed, so a text of only spaces counts as empty in CloseQuery.
        return {dtpBeginDate1->date(), dtpEndDate1->date(), edtFolder1->text().trimmed()};
    }

    // Refuses to close while the begin date is after the end date or the folder is empty; equal
    // dates are allowed.
    bool CloseQuery() override
    {
        const TBatchStatementRequest r = request();
        if (r.BeginDate > r.EndDate) {
            ShowInfo(QStringLiteral("开始日期不能晚于结束日期."));
            return false;
        }
        if (r.Folder.isEmpty()) {
            ShowInfo(QStringLiteral("请选择保存对账单的文件夹."));
            return false;
        }
        return true;
    }

protected:
    const QWidget *centreTarget() const override { return parentWidget(); }

private:
    QDateEdit *dtpBeginDate1;
    QDateEdit *dtpEndDate1;
    QLineEdit *edtFolder1;
};

// With an asker installed, its result and any changes it makes to the request are used, and no
// dialog opens. Otherwise the request is overwritten only when the dialog is accepted.
bool askBatch(QWidget *parent, TBatchStatementRequest &request)
{
    if (batchAsker())
        return batchAsker()(parent, request);
    TBatchStatementFrm frm(parent, request);
    if (frm.exec() != QDialog::Accepted)
        return false;
    request = frm.request();
    return true;
}

} // namespace

// The look-up code is limited to 20 characters; the company name and telephone are limited to 50
// each.
TShldFundSetFrm::TShldFundSetFrm(QWidget *owner)
    : TTblFrm(owner)
    , ToolPanel1(new QWidget(this))
    , edtCompanyLookId1(searchEdit(ToolPanel1, QStringLiteral("edtCompanyLookId1"), 20))
    , edtCompanyName1(searchEdit(ToolPanel1, QStringLiteral("edtCompanyName1"), 50))
    , edtCompanyTel1(searchEdit(ToolPanel1, QStringLiteral("edtCompanyTel1"), 50))
    , SpeedButton1(ToolButton(ToolPanel1, QStringLiteral("查找"), QStringLiteral("SpeedButton1")))
    , btnClear1(ToolButton(ToolPanel1, QStringLiteral("重置"), QStringLiteral("btnClear1")))
    , Button1(ToolButton(ToolPanel1, QStringLiteral("功能 ▼"), QStringLiteral("Button1")))
    , btnBatch1(ToolButton(ToolPanel1, QStringLiteral("批量对账单"), QStringLiteral("btnBatch1")))
    , LblLostTime1(new QLabel(ToolPanel1))
    , btnCancel1(ToolButton(StatusPanel1, QStringLiteral("取消"), QStringLiteral("btnCancel1")))
{
    ToolPanel1->setObjectName(QStringLiteral("ToolPanel1"));
    LblLostTime1->setObjectName(QStringLiteral("LblLostTime1"));
    // Room for the time taken, so that the row does not move when it is shown.
    LblLostTime1->setMinimumWidth(
            LblLostTime1->fontMetrics().horizontalAdvance(QStringLiteral("用时 000.00 秒")));
    auto *row = new QHBoxLayout(ToolPanel1);
    row->setContentsMargins(8, 6, 8, 6);
    const std::pair<const char *, TqxEdit *> edits[] = {
            {"助查码", edtCompanyLookId1},
            {"公司名称", edtCompanyName1},
            {"联系电话", edtCompanyTel1},
    };
    for (const auto &[text, edit] : edits) {
        auto *label = new QLabel(QString::fromUtf8(text), ToolPanel1);
        label->setBuddy(edit);
        row->addWidget(label);
        row->addWidget(edit, 1);
    }
    row->addWidget(SpeedButton1);
    row->addWidget(btnClear1);
    row->addWidget(Button1);
    row->addWidget(btnBatch1);
    row->addSpacing(8);
    row->addWidget(LblLostTime1);
    row->addStretch();
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, ToolPanel1);

    // The cancel button waits hidden in the status panel until onProgress shows it during a long
    // search.
    btnCancel1->hide();
    // The cast requires the status panel's layout to be a QHBoxLayout.
    static_cast<QHBoxLayout *>(StatusPanel1->layout())->addWidget(btnCancel1);
}

// ---------------------------------------------------------------------------------------------

TShldinSetFrm::TShldinSetFrm(QWidget *owner)
    : TShldFundSetFrm(owner)
    , m_set(std::make_unique<TShldinFundSet>())
{
    setObjectName(QStringLiteral("ShldinSetFrm"));
    setWindowTitle(QStringLiteral("应收款汇总"));
    LblTitle1->setText(QStringLiteral("应收款汇总"));

    // Every progress report of the fund set's query comes back here, and onProgress may abort the
    // query by throwing.
    m_set->setOnProgress([this](int count, int position) { onProgress(count, position); });
    DataSource1->setDataSet(m_set->DataSet());
    DBGrid1->setDataSource(DataSource1);
    // Several rows may be chosen for "批量对账单".
    DBGrid1->setOptions(DBGrid1->Options() | dgMultiSelect);
    // 228 is the grid's layout key; it is used both for the tag and for loading a saved layout.
    DBGrid1->setTag(228);
    // The money beside the customer's name, the customer's particulars after it.
    if (!DBGrid1->LoadLayout(228))
        DefaultColumnOrder(DBGrid1, {QStringLiteral("ClientName"), QStringLiteral("PreoutFund"),
                           QStringLiteral("ShldinFund"), QStringLiteral("BalanceFund")});
    DBGrid1->setFooterRowCount(1);
    // The casts give the initializer list a single element type, TField *.
    for (TField *f : {static_cast<TField *>(m_set->PreoutFundFld),
                      static_cast<TField *>(m_set->ShldinFundFld),
                      static_cast<TField *>(m_set->BalanceFundFld)})
        DBGrid1->SetFooterSum(f);

    // Wires a button so its click runs the given work through Guarded on this window.
    auto click = [this](QPushButton *button, std::function<void()> work) {
        connect(button, &QPushButton::clicked, this,
                [this, work = std::move(work)] { Guarded(this, work); });
    };
    click(SpeedButton1, [this] { SpeedButton1Click(); });
    click(btnClear1, [this] { btnClear1Click(); });
    click(Button1, [this] { PopupGridMenu(Button1); });
    click(btnBatch1, [this] { btnBatch1Click(); });
    click(btnCancel1, [this] { btnCancel1Click(); });
    // Enter in a search text asks at once, as in the other report windows, and the focus
    // stays in the text.
    for (TqxEdit *edit : {edtCompanyLookId1, edtCompanyName1, edtCompanyTel1}) {
        edit->setTabOnEnter(false);
        // The filter is parented to the edit, so it is deleted along with the edit.
        edit->installEventFilter(new EnterClicks(SpeedButton1, edit));
    }
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded(this, [this] { DetailClick(); }); });
    // Clicking "重置" at the start runs btnClear1Click and leaves all three search texts empty.
    btnClear1->click();

    QMenu *menu = DBGrid1->PopupMenuQx();
    AddMenuItem(menu, QStringLiteral("-"), true);
    AddMenuItem(menu, QStringLiteral("打印"), true, [this] { PrintClick(); });
    AddMenuItem(menu, QStringLiteral("查阅明细"), true, [this] { DetailClick(); });
}

TShldinSetFrm::~TShldinSetFrm()
{
    // Detaches the grid's source before m_set and its data set are destroyed after this body.
    DataSource1->setDataSet(nullptr);
}

// Swaps in a replacement for the batch dialog and returns the previous one, so a caller can put it
// back.
TShldinSetFrm::BatchAsker TShldinSetFrm::SetBatchAsker(BatchAsker asker)
{
    BatchAsker old = std::move(batchAsker());
    batchAsker() = std::move(asker);
    return old;
}

// Sets the cancel-button delay for every window and returns the previous value.
int TShldinSetFrm::SetCancelDelay(int ms)
{
    const int old = cancelDelay();
    cancelDelay() = ms;
    return old;
}

void TShldinSetFrm::btnClear1Click()
{
    edtCompanyLookId1->clear();
    edtCompanyName1->clear();
    edtCompanyTel1->clear();
}

void TShldinSetFrm::setSearching(bool on)
{
    m_searching = on;
    // While the search lets the window paint, nothing else of it may start.
    ToolPanel1->setEnabled(!on);
    // Hiding the cancel button happens only when a search ends; onProgress decides when to show
    // it.
    DBGrid1->setEnabled(!on);
    if (!on)
        btnCancel1->hide();
}

void TShldinSetFrm::SpeedButton1Click()
{
    // A second search cannot start while one is running, e.g. from a click that is heard while
    // events are pumped.
    if (m_searching)
        return;
    LblLostTime1->setText(QStringLiteral("正在查询..."));
    LblLostTime1->repaint();
    ProgressBar1->show();
    // Clears both flags so that a cancel or close from an earlier run does not carry over.
    m_cancelWanted = false;
    m_closeWanted = false;
    m_searchTimer.start();
    // m_searchTimer measures the delay before the cancel button appears. Invalidating m_eventTimer
    // makes the first progress call pump events at once.
    m_eventTimer.invalidate();
    // The controls are disabled while the search runs; the focus comes back where it was.
    const QPointer<QWidget> focused = focusWidget();
    setSearching(true);
    const auto finish = qScopeGuard([this, focused] {
        ProgressBar1->hide();
        setSearching(false);
        if (focused && isAncestorOf(focused))
            focused->setFocus();
        // A close asked for during the search happens from the event loop, after this stack has
        // unwound.
        if (m_closeWanted)
            QTimer::singleShot(0, this, &QWidget::close);
    });
    // An EAbort without a cancel request propagates, as does any other exception, after the guard
    // has restored the window.
    try {
        const int ms = m_set->Query(edtCompanyLookId1->text(), edtCompanyName1->text(),
                                    edtCompanyTel1->text());
        // The time comes back in milliseconds; for example, 2345 shows as 用时 2.35 秒.
        LblLostTime1->setText(QStringLiteral("用时 %1 秒").arg(double(ms) / 1000, 0, 'f', 2));
    } catch (const EAbort &) {
        if (!m_cancelWanted)
            throw;
        LblLostTime1->setText(QStringLiteral("查询已取消"));
    }
}

// The progress bar is updated on every call; the cancel button, event pumping and abort apply only
// while a search is running.
void TShldinSetFrm::onProgress(int count, int position)
{
    ShowProgress(count, position);
    if (!m_searching)
        return;
    // The button is shown once, after the delay has passed. With the default 1000 ms, a
    // three-second search shows it during its second second.
    if (btnCancel1->isHidden() && m_searchTimer.elapsed() >= cancelDelay())
        btnCancel1->show();
    // The window paints, and hears "取消", while a long list is made.
    if (!m_eventTimer.isValid() || m_eventTimer.elapsed() >= 50) {
        QApplication::processEvents();
        m_eventTimer.start();
    }
    // The throw unwinds out of the fund set's Query into the catch in SpeedButton1Click.
    if (m_cancelWanted)
        throw EAbort();
}

void TShldinSetFrm::btnCancel1Click()
{
    if (m_searching)
        m_cancelWanted = true;
}

void TShldinSetFrm::keyPressEvent(QKeyEvent *event)
{
    // During a search, Escape cancels instead of going to the base form's handler.
    if (m_searching && event->key() == Qt::Key_Escape) {
        btnCancel1Click();
        event->accept();
        return;
    }
    TShldFundSetFrm::keyPressEvent(event);
}

// Closing is allowed at once when no search is running.
bool TShldinSetFrm::CloseQuery()
{
    if (!m_searching)
        return true;
    // The list being made belongs to this window: the search stops first, then it closes.
    m_cancelWanted = true;
    m_closeWanted = true;
    return false;
}

void TShldinSetFrm::PrintClick()
{
    // A summary that was never queried gets its data set created before printing.
    if (!m_set->DataSet()->Active())
        m_set->CreateDataSet();
    m_set->Print();
}

// Opens a new ledger window, a child of this one, for the current row's customer and returns it.
// Returns nullptr when there is no data, no rows, or no customer id. The ledger searches only if
// the global customers hold that id.
TShldinBookFrm *TShldinSetFrm::DetailClick()
{
    TDataSet *ds = m_set->DataSet();
    if (!ds->Active() || ds->IsEmpty() || m_set->ClientIdFld->IsNull())
        return nullptr;
    auto *frm = new TShldinBookFrm(this);
    frm->ShowClient(m_set->ClientIdFld->AsInteger());
    frm->show();
    return frm;
}

// With more than one row selected, returns exactly those rows' customers in selection order,
// whatever their balance; selected rows with a null id are skipped. Otherwise it takes each
// customer in the queried list, or every customer the calculator knows sorted by id when nothing
// was queried. It keeps only those whose balance at endDate is non-zero.
QList<int> TShldinSetFrm::BatchClients(const QDate &endDate) const
{
    TDataSet *ds = m_set->DataSet();
    QList<int> ids;
    const QList<int> selected = DBGrid1->SelectedRows();
    if (ds->Active() && selected.size() > 1) {
        for (int position : selected) {
            // The scope makes that row current, so ClientIdFld reads it.
            TDataSet::ActiveRowScope row(ds, position);
            if (!m_set->ClientIdFld->IsNull())
                ids << m_set->ClientIdFld->AsInteger();
        }
        return ids;
    }
    TShldinFundCalc calc;
    calc.Prepare(endDate);
    if (ds->Active()) {
        for (int position = 0; position < ds->RecordCount(); ++position) {
            TDataSet::ActiveRowScope row(ds, position);
            const int id = m_set->ClientIdFld->AsInteger();
            if (calc.Balance(id) != 0)
                ids << id;
        }
        return ids;
    }
    QList<int> all = calc.Clients();
    std::sort(all.begin(), all.end());
    for (int id : all) {
        if (calc.Balance(id) != 0)
            ids << id;
    }
    return ids;
}

void TShldinSetFrm::btnBatch1Click()
{
    // Statements written to files are printed statements.
    gOperator->CheckRight(Right::Print);
    const QDate today = QDate::currentDate();
    TBatchStatementRequest request {
            QDate(today.year(), today.month(), 1), today,
            QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))};
    if (!askBatch(this, request))
        return;
    const QList<int> clients = BatchClients(request.EndDate);
    if (clients.isEmpty()) {
        ShowInfo(QStringLiteral("没有需要对账的客户: 所选客户在%1的结余都为 0.")
                         .arg(request.EndDate.toString(QStringLiteral("yyyy-MM-dd"))));
        return;
    }
    // -1 means WriteStatements has already shown its own message, so no summary follows. After a
    // cancel it still returns the count written so far.
    const int written = WriteStatements(clients, request);
    if (written >= 0)
        ShowInfo(QStringLiteral("已生成 %1 份对账单, 保存在 %2")
                         .arg(written)
                         .arg(QDir::toNativeSeparators(request.Folder)));
}

int TShldinSetFrm::WriteStatements(const QList<int> &clientIds, const TBatchStatementRequest &request)
{
    const QDir folder(request.Folder);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder.absolutePath())) {
        ShowInfo(QStringLiteral("无法创建文件夹%1, 对账单没有生成.")
                         .arg(QDir::toNativeSeparators(request.Folder)));
        return -1;
    }
    // Customer names are read once for the whole batch; an id missing from Client gives an empty
    // name.
    QHash<int, QString> names;
    {
        QSqlQuery q = gDatabase->OpenQuery(QStringLiteral("select Id, Name from Client"));
        while (q.next())
            names.insert(q.value(0).toInt(), q.value(1).toString());
    }

    // One ledger and one report serve every customer. Each pass re-queries the ledger and resets
    // the report variables before exporting.
    TShldinBook book;
    TProjRep rep;
    rep.AddDataSets({book.DataSet()});
    rep.setReportTitle(QStringLiteral("应收对账单"));
    // The first designed template of the ledger's print group is used when one exists; otherwise
    // the generated ledger layout is used.
    if (const auto id = TRepSet::FirstDesigned(book.Tag))
        rep.LoadTemplate(*id);
    else
        rep.Report().setTemplate(LedgerLayout(book.DataSet(), QStringLiteral("应收对账单")));

    QProgressDialog progress(QStringLiteral("正在生成对账单..."), QStringLiteral("取消"), 0,
                             int(clientIds.size()), this);
    progress.setObjectName(QStringLiteral("BatchProgress1"));
    progress.setWindowTitle(QStringLiteral("批量对账单"));
    progress.setWindowModality(Qt::WindowModal);
    // The progress dialog appears only when the batch lasts longer than 500 ms.
    progress.setMinimumDuration(500);

    QSet<QString> used;
    int written = 0;
    for (int i = 0; i < clientIds.size(); ++i) {
        // In a window-modal progress dialog, setValue also processes events, which is how a click
        // on "取消" is heard between customers.
        progress.setValue(i);
        if (progress.wasCanceled())
            break;
        const int id = clientIds.at(i);
        const QString name = names.value(id);
        progress.setLabelText(QStringLiteral("正在生成对账单: %1").arg(name));
        book.Query(id, request.BeginDate, request.EndDate);
        SetLedgerVariables(rep, name, request.BeginDate, request.EndDate);
        QString fileName = StatementFileName(name, request.BeginDate, request.EndDate);
        // Two customers of the same name would write one file: the second keeps its own
        // by its customer number.
        if (used.contains(fileName.toLower()))
            fileName.insert(fileName.size() - 4, QStringLiteral("_%1").arg(id));
        used.insert(fileName.toLower());
        const QString path = folder.filePath(fileName);
        try {
            ReportOutput::exportPdf(rep.Report().prepare(), path);
        } catch (const std::exception &e) {
            // The first failed export stops the batch and returns -1; the message gives the path,
            // the count already written and the error text.
            progress.cancel();
            ShowInfo(QStringLiteral("对账单文件%1无法写入, 批量对账单已停止 (已生成 %2 份).\r\n%3")
                             .arg(QDir::toNativeSeparators(path))
                             .arg(written)
                             .arg(QString::fromUtf8(e.what())));
            return -1;
        }
        ++written;
    }
    // Setting the maximum completes the dialog, which then closes if it was shown.
    progress.setValue(int(clientIds.size()));
    return written;
}
