/*
 * Builds the frame every document window stands on: a tool bar of thirteen actions, a client area
 * and a status bar bound to the document header through mDataSource1. Each action's triggered
 * signal goes to triggerAction, which runs the handler stored for it under Guarded; BindDocument
 * fills these handlers with the document's operations and UnbindDocument takes them away again.
 * The document's open, new and close events call enterState, which records the state, enables the
 * commands that state allows, works out editability and passes it to the virtual SetEditable. A
 * header moving into edit turns the window to its edit state, and CloseQuery offers a save while
 * 保存 is enabled.
 */
#include "docwindows/BillFrm.h"

#include "controls/GridLayoutStore.h"
#include "controls/qxCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "documents/DblayOps.h"
#include "masterdata/Lkps.h"
#include "masterdata/Picker.h"
#include "platform/core/Guard.h"
#include "platform/dataset/DBCtrls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Pictures of the tool bar, the same meanings as the shared image list of the other windows.
enum Image {
    imgHelp,
    imgSettings,
    imgDelete,
    imgCopy,
    imgNew,
    imgCancel,
    imgSave,
    imgCheck,
    imgUnCheck,
    imgPrint,
    imgFind,
    imgPrior,
    imgNext,
    imgExit
};

QIcon toolIcon(int image)
{
    // Indexed by the Image values, so this array must keep the enum's order; image must be one of
    // those values.
    static const char *const names[] = {"help-browser", "preferences-system", "edit-delete",
                                        "edit-copy",    "document-new",       "edit-undo",
                                        "document-save", "emblem-ok-symbolic", "edit-redo",
                                        "document-print", "edit-find",        "go-previous",
                                        "go-next",      "application-exit"};
    return QIcon::fromTheme(QString::fromLatin1(names[image]));
}

bool editing(const TDataSet *ds)
{
    // Insert counts as editing too, so a new record is not put through Edit() a second time.
    return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert;
}

// The question CloseQuery asks when the window closes while 保存 is enabled.
const QString closeQuestion = QStringLiteral("\r\n单据已修改,是否保存?\t\t");

} // namespace

QString BillStateWord(TBillState state)
{
    switch (state) {
    case TBillState::Browse:
        return QStringLiteral("浏览");
    case TBillState::Edit:
        return QStringLiteral("修改");
    case TBillState::New:
        return QStringLiteral("新建");
    case TBillState::Closed:
        break;
    }
    // Closed falls through to here, as does any value outside the four states.
    return QStringLiteral("关闭");
}

double RoundHalfEven(double value)
{
    // floor rounds toward minus infinity, so the fraction is always in [0, 1), negative values
    // included.
    const double lower = std::floor(value);
    const double fraction = value - lower;
    if (fraction < 0.5)
        return lower;
    if (fraction > 0.5)
        return lower + 1;
    // Exactly half-way: 2.5 has lower 2 and fmod 0, giving 2; 3.5 has lower 3 and fmod 1, giving
    // 4; -2.5 has lower -3 and fmod -1, which is not zero, giving -2.
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

void LoadLayoutOr(TqxDBGrid *grid, int key, const QList<QPair<QString, int>> &shown)
{
    // A stored layout wins completely; the list of shown columns is used only while nothing is
    // stored under the key.
    const QString stored = loadGridLayout(key);
    if (!stored.isEmpty()) {
        grid->ApplyLayoutText(stored);
        return;
    }
    // The columns are built from the fields first, so the list below can be checked against what
    // the grid really has.
    grid->BuildColumns();
    QStringList present;
    for (const TColumnEh *c : grid->Columns())
        present << c->FieldName().toLower();
    QString text;
    QStringList named;
    // Names match without regard to case and keep the list's order. A name with no column is
    // skipped: for shown {Code 80, Qty 60} on columns code, name, qty the text is "Code=True80",
    // "Qty=True60", then "name=False" with its current width.
    for (const auto &[name, width] : shown) {
        if (!present.contains(name.toLower()))
            continue;
        text += QStringLiteral("%1=True%2\r\n").arg(name).arg(width);
        named << name.toLower();
    }
    // Every column the list did not name is written hidden, keeping its present width, after the
    // shown ones.
    for (const TColumnEh *c : grid->Columns()) {
        if (!named.contains(c->FieldName().toLower()))
            text += QStringLiteral("%1=False%2\r\n").arg(c->FieldName()).arg(c->Width());
    }
    grid->ApplyLayoutText(text);
}

TAppStartCursor::TAppStartCursor()
{
    // Paired with the restore in the destructor, so an exception thrown during construction still
    // takes the busy cursor away.
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

TAppStartCursor::~TAppStartCursor()
{
    QApplication::restoreOverrideCursor();
}

// ------------------------------------------------------------------------------------------

TBillFrm::TBillFrm(QWidget *owner)
    : TaFrm(owner ? owner : MainForm(), Qt::Window)
{
    setObjectName(QStringLiteral("BillFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    // Child of the window; it carries the header data set once BindDocument runs and drives the
    // status texts and DataStateChange.
    mDataSource1 = new TDataSource(this);
    mDataSource1->setObjectName(QStringLiteral("mDataSource1"));

    // The actions, in the order of the old action list.
    NewAction1 = makeAction(QStringLiteral("新建"), QStringLiteral("NewAction1"), imgNew);
    CopyAction1 = makeAction(QStringLiteral("复制"), QStringLiteral("CopyAction1"), imgCopy);
    SaveAction1 = makeAction(QStringLiteral("保存"), QStringLiteral("SaveAction1"), imgSave);
    CancelAction1 = makeAction(QStringLiteral("取消"), QStringLiteral("CancelAction1"), imgCancel);
    DropAction1 = makeAction(QStringLiteral("删除"), QStringLiteral("DropAction1"), imgDelete);
    HelpAction1 = makeAction(QStringLiteral("帮助"), QStringLiteral("HelpAction1"), imgHelp);
    PrintAction1 = makeAction(QStringLiteral("打印"), QStringLiteral("PrintAction1"), imgPrint);
    FindAction1 = makeAction(QStringLiteral("查找"), QStringLiteral("FindAction1"), imgFind);
    PriorAction1 = makeAction(QStringLiteral("上一单"), QStringLiteral("PriorAction1"), imgPrior);
    NextAction1 = makeAction(QStringLiteral("下一单"), QStringLiteral("NextAction1"), imgNext);
    ExitAction1 = makeAction(QStringLiteral("退出"), QStringLiteral("ExitAction1"), imgExit);
    CheckAction1 = makeAction(QStringLiteral("审核"), QStringLiteral("CheckAction1"), imgCheck);
    UnChkAction1 = makeAction(QStringLiteral("反审"), QStringLiteral("UnChkAction1"), imgUnCheck);

    // Keys for working without the mouse; the captions stay as they are. Only one of 审核 and
    // 反审 is ever enabled, so they share theirs. F1 is the form's own key.
    NewAction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    SaveAction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    PrintAction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    FindAction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    PriorAction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    NextAction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    CheckAction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    UnChkAction1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    // Only actions with keys get the key in their tool tip, for example "保存 (Ctrl+S)"; the text
    // form follows the platform.
    for (QAction *action : std::as_const(ActionList1)) {
        if (!action->shortcut().isEmpty())
            action->setToolTip(QStringLiteral("%1 (%2)").arg(
                    action->text(), action->shortcut().toString(QKeySequence::NativeText)));
    }
    // Added to the window itself, so the shortcuts work wherever the focus is inside it.
    addActions(ActionList1);

    // Help and Exit need no document, so they work from the start; every other action does nothing
    // until BindDocument gives it a handler.
    SetActionHandler(HelpAction1, [this] { HelpAction1Execute(); });
    SetActionHandler(ExitAction1, [this] { ExitAction1Execute(); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolButton10 = addButton(HelpAction1, QStringLiteral("ToolButton10"));
    // "设置" carries no action of its own: it drops its menu down.
    ToolButton3 = new QToolButton(ToolBar1);
    ToolButton3->setObjectName(QStringLiteral("ToolButton3"));
    ToolButton3->setText(QStringLiteral("设置"));
    ToolButton3->setIcon(toolIcon(imgSettings));
    ToolButton3->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolButton3->setPopupMode(QToolButton::InstantPopup);
    ToolButton3->setFocusPolicy(Qt::TabFocus);
    ToolBar1->addWidget(ToolButton3);
    ToolBar1->addSeparator();
    ToolButton6 = addButton(DropAction1, QStringLiteral("ToolButton6"));
    ToolButton9 = addButton(CopyAction1, QStringLiteral("ToolButton9"));
    ToolButton1 = addButton(NewAction1, QStringLiteral("ToolButton1"));
    ToolBar1->addSeparator();
    ToolButton8 = addButton(CancelAction1, QStringLiteral("ToolButton8"));
    ToolButton2 = addButton(SaveAction1, QStringLiteral("ToolButton2"));
    tbCheck1 = addButton(CheckAction1, QStringLiteral("tbCheck1"));
    ToolBar1->addSeparator();
    ToolButton13 = addButton(PrintAction1, QStringLiteral("ToolButton13"));
    ToolButton5 = addButton(FindAction1, QStringLiteral("ToolButton5"));
    ToolButton15 = addButton(PriorAction1, QStringLiteral("ToolButton15"));
    ToolButton16 = addButton(NextAction1, QStringLiteral("ToolButton16"));
    ToolBar1->addSeparator();
    ToolButton4 = addButton(ExitAction1, QStringLiteral("ToolButton4"));
    outer->addWidget(ToolBar1);

    // Stretch factor 1: the client area takes all height the tool bar and status bar leave over.
    ClientPanel1 = new QWidget(this);
    ClientPanel1->setObjectName(QStringLiteral("ClientPanel1"));
    auto *client = new QVBoxLayout(ClientPanel1);
    client->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(ClientPanel1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *status = new QHBoxLayout(Panel1);
    status->setContentsMargins(8, 3, 8, 3);
    status->setSpacing(4);
    txtId1 = new TDBText(Panel1);
    txtId1->setObjectName(QStringLiteral("txtId1"));
    addStatusPair(QStringLiteral("编号:"), txtId1, 11);
    lblStatus1 = new QLabel(Panel1);
    lblStatus1->setObjectName(QStringLiteral("lblStatus1"));
    addStatusPair(QStringLiteral("状态:"), lblStatus1, 4);
    txtBillman1 = new TDBText(Panel1);
    txtBillman1->setObjectName(QStringLiteral("txtBillman1"));
    addStatusPair(QStringLiteral("制单人:"), txtBillman1, 8);
    txtBillTime1 = new TDBText(Panel1);
    txtBillTime1->setObjectName(QStringLiteral("txtBillTime1"));
    addStatusPair(QStringLiteral("制单时间:"), txtBillTime1, 19);
    lblCheckman1 = new QLabel(QStringLiteral("审核人:"), Panel1);
    lblCheckman1->setObjectName(QStringLiteral("lblCheckman1"));
    status->addWidget(lblCheckman1);
    txtCheckman1 = new TDBText(Panel1);
    txtCheckman1->setObjectName(QStringLiteral("txtCheckman1"));
    // Set by hand rather than through addStatusPair, because the caption label is kept as
    // lblCheckman1; eight zeros wide like the maker.
    txtCheckman1->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000000")));
    status->addWidget(txtCheckman1);
    status->addSpacing(12);
    txtCheckTime1 = new TDBText(Panel1);
    txtCheckTime1->setObjectName(QStringLiteral("txtCheckTime1"));
    addStatusPair(QStringLiteral("审核时间:"), txtCheckTime1, 19);
    lblHint1 = new QLabel(Panel1);
    lblHint1->setObjectName(QStringLiteral("lblHint1"));
    // The note yields its room to the document's own texts.
    lblHint1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblHint1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->addWidget(lblHint1, 1);
    outer->addWidget(Panel1);

    // Errors raised while handling a state change are caught by Guarded instead of reaching the
    // signal's sender.
    connect(mDataSource1, &TDataSource::stateChanged, this,
            [this] { Guarded(this, [this] { DataStateChange(mDataSource1); }); });

    // applyState, not enterState: m_editable stays false, SetEditable is not called, and only New,
    // Prior, Next and Find start enabled.
    applyState(TBillState::Closed);
    resize(1024, 620);
    // Placed relative to the main window only when one exists and is not this window itself.
    if (QWidget *main = MainForm(); main && main != this)
        move(main->frameGeometry().topLeft() + QPoint(20, 50));
}

TBillFrm::~TBillFrm()
{
    // Clears the document's callbacks so it can no longer call into a window being destroyed; does
    // nothing when nothing is bound.
    UnbindDocument();
}

QAction *TBillFrm::makeAction(const QString &caption, const QString &name, int image)
{
    auto *action = new QAction(toolIcon(image), caption, this);
    action->setObjectName(name);
    ActionList1.append(action);
    // Connected once; what the action does is chosen by the handler table at trigger time, so
    // SetActionHandler can change it without reconnecting.
    connect(action, &QAction::triggered, this, [this, action] { triggerAction(action); });
    return action;
}

QToolButton *TBillFrm::addButton(QAction *action, const QString &name)
{
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    // The default action gives the button its text, icon and enabled state, so applyState governs
    // the buttons through the actions.
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // In the tab chain, so that a document can be worked without the mouse.
    button->setFocusPolicy(Qt::TabFocus);
    ToolBar1->addWidget(button);
    return button;
}

void TBillFrm::addStatusPair(const QString &caption, QWidget *value, int chars)
{
    // Relies on Panel1 having the QHBoxLayout the constructor gave it.
    auto *layout = static_cast<QHBoxLayout *>(Panel1->layout());
    auto *label = new QLabel(caption, Panel1);
    layout->addWidget(label);
    // The minimum width is that of chars zeros in the window's font, e.g. 19 for the times and 11
    // for the code, so a value fits without the bar shifting.
    value->setMinimumWidth(fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))));
    layout->addWidget(value);
    layout->addSpacing(12);
}

void TBillFrm::SetActionHandler(QAction *action, std::function<void()> handler)
{
    // QHash::insert replaces an earlier handler for the same action.
    m_handlers.insert(action, std::move(handler));
}

void TBillFrm::triggerAction(QAction *action)
{
    const auto it = m_handlers.constFind(action);
    // No entry, or an empty function, means the action does nothing.
    if (it == m_handlers.constEnd() || !*it)
        return;
    // A copy: the work may replace the handlers or close the window.
    const std::function<void()> work = *it;
    Guarded(this, work);
}

void TBillFrm::BindDocument(TBillOps *document)
{
    // The events and handlers capture the raw document pointer, so the document must outlive them
    // or UnbindDocument must run first.
    m_document = document;
    document->OnAfterOpen = [this] { SetBrowseState(); };
    document->OnAfterNew = [this] { SetNewState(); };
    document->OnAfterClose = [this] { SetClosedState(); };

    // Each handler calls the operation directly; errors thrown there are caught by Guarded in
    // triggerAction.
    SetActionHandler(NewAction1, [document] { document->New(); });
    SetActionHandler(DropAction1, [document] { document->Drop(); });
    SetActionHandler(SaveAction1, [document] { document->Save(); });
    SetActionHandler(CancelAction1, [document] { document->Cancel(); });
    SetActionHandler(PriorAction1, [document] { document->Prior(); });
    SetActionHandler(NextAction1, [document] { document->Next(); });
    SetActionHandler(FindAction1, [document] { document->Find(); });
    SetActionHandler(CopyAction1, [document] { document->Copy(); });
    SetActionHandler(PrintAction1, [document] { document->Print(); });
    SetActionHandler(CheckAction1, [document] { document->Check(); });
    SetActionHandler(UnChkAction1, [document] { document->UnCheck(); });

    TBillMaster &header = document->Header();
    mDataSource1->setDataSet(header.DataSet());
    // Each field must be non-null, because its name is read to bind the text.
    const QList<QPair<TDBText *, TField *>> texts = {{txtId1, header.CodeFld},
                                                      {txtBillman1, header.BillmanFld},
                                                      {txtBillTime1, header.BillTimeFld},
                                                      {txtCheckman1, header.CheckmanFld},
                                                      {txtCheckTime1, header.CheckTimeFld}};
    for (const auto &[text, field] : texts) {
        text->setDataSource(mDataSource1);
        text->setDataField(field->FieldName());
    }
}

void TBillFrm::UnbindDocument()
{
    if (!m_document)
        return;
    m_document->OnAfterOpen = nullptr;
    m_document->OnAfterNew = nullptr;
    m_document->OnAfterClose = nullptr;
    // Also drops handlers a descendant installed with SetActionHandler; only Help and Exit are
    // given back.
    m_handlers.clear();
    SetActionHandler(HelpAction1, [this] { HelpAction1Execute(); });
    SetActionHandler(ExitAction1, [this] { ExitAction1Execute(); });
    // Without a data set the status texts stop reading the header.
    mDataSource1->setDataSet(nullptr);
    m_document = nullptr;
}

void TBillFrm::StartDocument()
{
    if (!m_document)
        return;
    try {
        // OpenLast reports false when there is no document to show; a new one is started instead.
        if (!m_document->OpenLast())
            m_document->New();
    } catch (...) {
        // Without a document to show and without the right to start one the window is not
        // made; everything bound to the document lets go of it before it goes.
        ReleaseDocument();
        // Rethrown after the release, so the window's constructor fails and the caller sees the
        // original error.
        throw;
    }
}

void TBillFrm::ReleaseDocument()
{
    UnbindDocument();
}

// ------------------------------------------------------------------------------------------
// States

bool TBillFrm::hasRecord() const
{
    if (!m_document)
        return false;
    const TDataSet *head = m_document->Header().DataSet();
    // An inactive or empty header means no record, which leaves the window in the closed state.
    return head->Active() && !head->IsEmpty();
}

bool TBillFrm::isApproved() const
{
    // A document counts as approved exactly when its approver field is not empty.
    return hasRecord() && !m_document->Header().CheckmanFld->AsString().isEmpty();
}

bool TBillFrm::computeEditable() const
{
    switch (m_state) {
    case TBillState::New:
        return true;
    case TBillState::Closed:
        return false;
    case TBillState::Browse:
    case TBillState::Edit:
        break;
    }
    // Browse and Edit: e.g. an unapproved document whose maker equals gOperator->LoginId is
    // editable; the same document after approval, or for another operator, is not.
    return hasRecord() && !isApproved()
            && m_document->Header().BillmanFld->AsString() == gOperator->LoginId;
}

void TBillFrm::applyState(TBillState state)
{
    m_state = state;
    lblStatus1->setText(BillStateWord(state));
    // Edit and New both count as changing; only Browse and Closed allow moving to another
    // document.
    const bool browse = state == TBillState::Browse;
    const bool changing = state == TBillState::Edit || state == TBillState::New;
    const bool record = browse && hasRecord();
    const bool approved = record && isApproved();

    SaveAction1->setEnabled(changing);
    CancelAction1->setEnabled(changing);
    for (QAction *a : {NewAction1, PriorAction1, NextAction1, FindAction1})
        a->setEnabled(browse || state == TBillState::Closed);
    // With a record shown, 审核 and 反审 are never enabled together, and deleting is refused once
    // approved; outside browse record is false, so all five are off.
    CheckAction1->setEnabled(record && !approved);
    UnChkAction1->setEnabled(record && approved);
    DropAction1->setEnabled(record && !approved);
    CopyAction1->setEnabled(record);
    PrintAction1->setEnabled(record);
    if (browse) {
        // The button holds one action at a time; with both it would offer a drop-down menu.
        QAction *shown = approved ? UnChkAction1 : CheckAction1;
        // Swapped only in browse; in other states the button keeps its last action, which is then
        // disabled.
        if (tbCheck1->defaultAction() != shown) {
            tbCheck1->removeAction(tbCheck1->defaultAction());
            tbCheck1->setDefaultAction(shown);
        }
    }
}

void TBillFrm::enterState(TBillState state)
{
    // A note about the document shown before (a scan) does not belong to the next one.
    lblHint1->clear();
    // applyState must set m_state first, because computeEditable reads it.
    applyState(state);
    m_editable = computeEditable();
    SetEditable(m_editable);
}

void TBillFrm::DataStateChange(TDataSource *Sender)
{
    // Only Edit is handled, not Insert; the change uses applyState alone, so editability and the
    // hint stay as they were.
    if (!Sender || Sender->State() != TDataSetState::Edit)
        return;
    // Once changed, a document stays changed until it is saved, cancelled or closed.
    if (m_state != TBillState::Edit)
        applyState(TBillState::Edit);
}

void TBillFrm::SetBrowseState()
{
    // The document tells "opened" also after a document it could not find; the window then
    // shows nothing, and says so.
    enterState(hasRecord() ? TBillState::Browse : TBillState::Closed);
}

void TBillFrm::SetNewState()
{
    enterState(TBillState::New);
    // A hidden window gets its focus in showEvent when it first shows.
    if (isVisible())
        FocusFirstInput();
}

void TBillFrm::SetClosedState()
{
    enterState(TBillState::Closed);
}

// Does nothing here; windows override it to enable and colour their controls.
void TBillFrm::SetEditable(bool)
{ }

void TBillFrm::PrepareClientBox(QComboBox *box)
{
    auto *view = new QTableView(box);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(true);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    box->setView(view);
    box->setMaxVisibleItems(12);
    // Sizes the box from a 16-character length instead of measuring every item in the list.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(16);
    // The header label is set only when the box uses a QStandardItemModel.
    if (auto *model = qobject_cast<QStandardItemModel *>(box->model()))
        model->setHorizontalHeaderLabels({QStringLiteral("客户名称")});
}

void TBillFrm::AcceptNumbersOnly(QLineEdit *edit, bool allowNegative)
{
    // Up to 15 digits before and 6 after the point; every part is optional, so "", "." and "12."
    // are accepted while typing, and "1e3" is refused.
    static const QRegularExpression positive(QStringLiteral("\\d{0,15}(\\.\\d{0,6})?"));
    static const QRegularExpression any(QStringLiteral("-?\\d{0,15}(\\.\\d{0,6})?"));
    // The static expressions are shared by every call; the validator is owned by the edit.
    edit->setValidator(new QRegularExpressionValidator(allowNegative ? any : positive, edit));
}

void TBillFrm::PaintDataControls(const QList<QWidget *> &controls, bool editable)
{
    const QColor colour = editable ? QApplication::palette().color(QPalette::Base)
                                   : VclColor(clCream);
    // A focused control keeps the focus colour, told whether it is read-only; every other control
    // gets the plain colour.
    for (QWidget *w : controls) {
        // The control the user is in keeps the colour that shows the focus.
        if (w->hasFocus())
            PaintFocusColor(w, true, !editable);
        else
            SetControlColor(w, colour);
    }
}

// ------------------------------------------------------------------------------------------
// Commands of the frame

void TBillFrm::HelpAction1Execute()
{
    ShowHelp(QString());
}

void TBillFrm::ExitAction1Execute()
{
    close();
}

void TBillFrm::SetFirstInput(QWidget *whenEditable, QWidget *whenReadOnly)
{
    m_firstInput = whenEditable;
    m_readOnlyInput = whenReadOnly;
}

void TBillFrm::FocusFirstInput()
{
    QWidget *target = m_editable ? m_firstInput.data() : m_readOnlyInput.data();
    if (target && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

void TBillFrm::showEvent(QShowEvent *event)
{
    TaFrm::showEvent(event);
    // Only the first show moves the focus; later shows keep where the user was.
    if (!m_shown) {
        m_shown = true;
        FocusFirstInput();
    }
}

void TBillFrm::setSettingsMenu(QMenu *menu)
{
    ToolButton3->setMenu(menu);
}

void TBillFrm::ToolButton3Click()
{
    // Only when a menu was given through setSettingsMenu.
    if (ToolButton3->menu())
        ToolButton3->showMenu();
}

bool TBillFrm::CloseQuery()
{
    if (!TaFrm::CloseQuery())
        return false;
    // 保存 is enabled only in the edit and new states, so an unchanged document closes without a
    // question.
    if (!SaveAction1->isEnabled())
        return true;
    switch (AskYesNoCancel(closeQuestion)) {
    case YesNoCancel::Yes:
        // Runs the save through the same handler as the button, so an error is caught and reported
        // by Guarded here too.
        triggerAction(SaveAction1);
        // Saved means reopened, and the browse state has no 保存; a refused save keeps it.
        return !SaveAction1->isEnabled();
    case YesNoCancel::No:
        return true;
    case YesNoCancel::Cancel:
        break;
    }
    return false;
}

void TBillFrm::ChooseClient(TClientIdFld *clientField)
{
    // Nothing happens when the shown document may not be changed.
    if (!clientField || !m_editable)
        return;
    TDataSet *ds = clientField->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    TClientPickerFrm picker(this);
    picker.setClientNo(clientField->AsInteger());
    // A cancelled picker, or a number of zero or below, leaves the field as it was.
    if (picker.exec() != QDialog::Accepted || picker.ClientNo() <= 0)
        return;
    // Only put into edit when not already editing, so an inserted record stays in insert.
    if (!editing(ds))
        ds->Edit();
    clientField->setAsInteger(picker.ClientNo());
}

void TBillFrm::SetWholeTotal(TField *totalField)
{
    if (!totalField || !m_editable)
        return;
    TDataSet *ds = totalField->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    if (!editing(ds))
        ds->Edit();
    // Example: 1234.5 becomes 1234 and 1235.5 becomes 1236.
    totalField->setAsFloat(RoundHalfEven(totalField->AsFloat()));
}

void TBillFrm::ShowHint(const QString &text, bool error)
{
    lblHint1->setText(text);
    // Non-error notes reset the colour from the application palette, so red from an earlier error
    // does not stay.
    QPalette p = lblHint1->palette();
    p.setColor(QPalette::WindowText,
               error ? QColor(Qt::red) : QApplication::palette().color(QPalette::WindowText));
    lblHint1->setPalette(p);
    // The note stays until the next enterState clears it.
    if (error)
        QApplication::beep();
}
