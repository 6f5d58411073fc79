// The operations every document class shares, written once over the header set and the line
// set of a document.

#include "documents/DblayOps.h"

#include "data/Conversions.h"
#include "data/Dialogs.h"
#include "data/Operators.h"
#include "data/Reporter.h"

#include <QHash>
#include <QScopeGuard>

namespace {

// Each text reaches the user through ShowInfo from one check below; notMakerText is shared by Save
// and Drop.
const QString notMakerText = QStringLiteral("不能改变该单据,因为您不是该单据的编制人.");
const QString approvedText = QStringLiteral("不能保存操作,因为该单据已经审核.");
const QString noLinesText = QStringLiteral("明细不能为空,至少需要添加一条记录.");
const QString noUnitText = QStringLiteral("必须填写包装单位");
const QString notApproverText = QStringLiteral("不能反审核该单据,因为您不是该单据的审核人.");

// A single table for the whole process, keyed by document kind, so every document object of a kind
// uses the same finder window; as a function-local static it exists from its first use.
QHash<TDocumentKind, TFinderWindow> &finderWindows()
{
    static QHash<TDocumentKind, TFinderWindow> windows;
    return windows;
}

// Stays empty until a test installs a clock; WorkstationNow then falls back to the system time.
TBillOps::TClock &workstationClock()
{
    static TBillOps::TClock clock;
    return clock;
}

// Stays empty unless a test installs a probe; writeDocument calls it only when it is set.
TBillOps::TSaveProbe &saveProbe()
{
    static TBillOps::TSaveProbe probe;
    return probe;
}

// Edit and Insert are the two states in which a record holds unposted values; browse and inactive
// sets count as not editing.
bool editing(const TDataSet *ds)
{
    return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert;
}

// Drops an unposted change, so that the set can be read anew or closed.
void dropPending(TDataSet *ds)
{
    if (editing(ds))
        ds->Cancel();
}

// Drops the milliseconds, so 10:15:30.750 becomes 10:15:30 on the same date.
QDateTime wholeSeconds(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

} // namespace

// The previous window is read before the table changes, so the caller can put it back; value()
// gives an empty function for a kind without one. An empty window removes the entry, so Find sees
// no window either way.
TFinderWindow SetFinderWindow(TDocumentKind kind, TFinderWindow window)
{
    TFinderWindow previous = finderWindows().value(kind);
    if (window)
        finderWindows().insert(kind, std::move(window));
    else
        finderWindows().remove(kind);
    return previous;
}

// Drop passes the database engine's text when it has one, otherwise the exception's message; it is
// set off by blank lines before the closing words.
QString DropRefusedText(const QString &errorText)
{
    return QStringLiteral("不能删除该单据,可能的原因是其他业务已经引用过该单据.\r\n"
                          "如果您有疑问,请将以下原文转达给我们的技术支持:\r\n\r\n")
            + errorText + QStringLiteral("\r\n\r\n") + QStringLiteral("谢谢支持!");
}

// ------------------------------------------------------------------------------------------

TBillOps::TBillOps(TBillMaster &header, TBillRules rules)
    : m_header(header)
    , m_rules(rules)
{
    // Any edit of the header, through a control or in code, changes the document.
    m_header.DataSet()->AfterEdit = [this](TDataSet *) { m_changed = true; };
}

// The line set is a member of the document class and is gone by now, with its handler.
TBillOps::~TBillOps() = default;

// The pointer is not owned and must not be null. The set's OnChange handler is replaced, and from
// now on each change the set reports goes to DetailChange.
void TBillOps::setLines(TDetail *lines)
{
    m_lines = lines;
    m_lines->OnChange = [this](TDetail *) { DetailChange(); };
}

// The old clock is moved out before the new one is stored, so a test gets back exactly what it
// found, an empty clock included.
TBillOps::TClock TBillOps::SetWorkstationClock(TClock clock)
{
    TClock previous = std::move(workstationClock());
    workstationClock() = std::move(clock);
    return previous;
}

// A test clock's result is cut to whole seconds as well, so it behaves like the system clock here.
QDateTime TBillOps::WorkstationNow()
{
    return wholeSeconds(workstationClock() ? workstationClock()() : QDateTime::currentDateTime());
}

// The same swap as SetWorkstationClock: the previous probe comes back, possibly empty.
TBillOps::TSaveProbe TBillOps::SetSaveProbe(TSaveProbe probe)
{
    TSaveProbe previous = std::move(saveProbe());
    saveProbe() = std::move(probe);
    return previous;
}

// An active header set with no record is not an open document.
bool TBillOps::IsOpen() const
{
    const TDataSet *head = m_header.DataSet();
    return head->Active() && !head->IsEmpty();
}

// A new document counts, since Append leaves the header in insert state.
bool TBillOps::IsEditing() const
{
    return m_header.DataSet()->Active() && editing(m_header.DataSet());
}

// Exact comparison of the stored maker with the login; New and Copy write the login there.
bool TBillOps::isMaker() const
{
    return m_header.BillmanFld->AsString() == gOperator->LoginId;
}

// Safe for documents without lines; Save uses it so that a line being edited but not yet posted
// counts as a change.
bool TBillOps::linesEditing() const
{
    return m_lines && m_lines->DataSet()->Active() && editing(m_lines->DataSet());
}

// ------------------------------------------------------------------------------------------
// Loading and browsing

void TBillOps::OpenBill(int Id)
{
    // Unposted edits on both sets are cancelled first, so a reload never posts them.
    TDataSet *head = m_header.DataSet();
    if (head->Active())
        dropPending(head);
    if (m_lines && m_lines->DataSet()->Active())
        dropPending(m_lines->DataSet());
    bool found = false;
    {
        // Bound controls stay quiet while header and lines load; the scope guard enables them
        // again even when OpenById or OpenLines throws.
        head->DisableControls();
        const auto wake = qScopeGuard([head] { head->EnableControls(); });
        found = m_header.OpenById(Id);
        if (found && m_lines)
            m_lines->OpenLines(Id);
    }
    // Cleared even when nothing was found; CloseBill clears it once more.
    m_changed = false;
    if (!found) {
        // A missing Id closes both sets before the message, so no earlier document stays on
        // screen.
        CloseBill();
        ShowInfo(QStringLiteral("对不起,找不到单据(%1),请刷新检查.").arg(Id));
    }
    // Called on both paths, so a failed open fires OnAfterClose first and then OnAfterOpen.
    if (OnAfterOpen)
        OnAfterOpen();
}

bool TBillOps::OpenLast()
{
    const int id = m_header.LastId();
    if (id <= 0)
        return false;
    OpenBill(id);
    return true;
}

// Pending edits are cancelled before Close so they are discarded, not posted. The deleted-line Ids
// go with the lines, so they are not carried into the next document.
void TBillOps::CloseBill()
{
    TDataSet *head = m_header.DataSet();
    if (head->Active()) {
        dropPending(head);
        head->Close();
    }
    if (m_lines && m_lines->DataSet()->Active()) {
        dropPending(m_lines->DataSet());
        m_lines->DataSet()->Close();
        m_lines->DeletedIds.clear();
    }
    m_changed = false;
    if (OnAfterClose)
        OnAfterClose();
}

// A saved document is read again from the database; a new one has no positive Id, so the latest
// document is loaded instead, or everything closes when the table has none.
void TBillOps::Cancel()
{
    const int id = IsOpen() ? m_header.IdFld->AsInteger() : 0;
    if (id > 0) {
        OpenBill(id);
        return;
    }
    if (!OpenLast())
        CloseBill();
}

// Opens the document named by the Id column of the search set's current record; does nothing when
// that set is missing, closed or empty.
void TBillOps::loadSearchRecord()
{
    TDataSet *found = SearchSet();
    if (found && found->Active() && !found->IsEmpty())
        OpenBill(found->FieldByName(QStringLiteral("Id"))->AsInteger());
}

// The search set, when open, is moved and its new current record loaded; otherwise the table's
// previous Id is used, and nothing happens when it is 0 or below.
void TBillOps::Prior()
{
    TDataSet *found = SearchSet();
    if (found && found->Active() && !found->IsEmpty()) {
        found->Prior(); // stays on the first record
        loadSearchRecord();
        return;
    }
    const int id = m_header.PriorId();
    if (id > 0)
        OpenBill(id);
}

void TBillOps::Next()
{
    TDataSet *found = SearchSet();
    if (found && found->Active() && !found->IsEmpty()) {
        found->Next(); // stays on the last record
        loadSearchRecord();
        return;
    }
    const int id = m_header.NextId();
    if (id > 0)
        OpenBill(id);
}

// Without a window for this kind the user is only told; with one, the window runs and the search
// set's current record is loaded when it returns true.
void TBillOps::Find()
{
    const TFinderWindow window = finderWindows().value(m_rules.Kind);
    if (!window) {
        ShowInfo(CommandNotOpenText);
        return;
    }
    if (window(*this))
        loadSearchRecord();
}

// ------------------------------------------------------------------------------------------
// New documents

void TBillOps::New()
{
    // The right is checked before any set is touched.
    gOperator->CheckRight(m_rules.NewRight);
    TDataSet *head = m_header.DataSet();
    if (head->Active())
        dropPending(head);
    m_header.OpenById(-1);
    // Append leaves the header in insert state, which Save and IsEditing treat as a document being
    // changed.
    head->Append();
    // The business date is the workstation's day at midnight: a clock reading 14:32:10 gives that
    // day at 00:00:00.
    m_header.BizDateFld->setAsDateTime(QDateTime(WorkstationNow().date(), QTime(0, 0)));
    m_header.BillmanFld->setAsString(gOperator->LoginId);
    // The making time comes from the server, unlike the business date.
    m_header.BillTimeFld->setAsDateTime(gDatabase->ServerNow());
    ApplyDefaults();
    if (m_lines)
        m_lines->ClearLines();
    // Stays true even if the header record is posted before Save, which would leave it in browse
    // state.
    m_changed = true;
    if (OnAfterNew)
        OnAfterNew();
}

// The loaded record itself becomes the new document: Edit fires the constructor's AfterEdit
// handler, which marks the document changed, and Id, number and approval are cleared so the next
// Save writes a new document. Its making time comes from the workstation, not the server.
void TBillOps::Copy()
{
    gOperator->CheckRight(m_rules.NewRight);
    if (!IsOpen())
        return;
    TDataSet *head = m_header.DataSet();
    head->Edit();
    m_header.IdFld->Clear();
    m_header.CodeFld->Clear();
    m_header.BillmanFld->setAsString(gOperator->LoginId);
    m_header.BillTimeFld->setAsDateTime(WorkstationNow());
    m_header.CheckmanFld->Clear();
    m_header.CheckTimeFld->Clear();
    if (m_lines && m_lines->DataSet()->Active()) {
        // Lines the user deleted belong to the source document, which stays as it is.
        m_lines->DeletedIds.clear();
        // Lines written in place become new lines; lines replaced as a whole on saving are
        // written under the new document anyway.
        if (!m_lines->KeyedByDatabase())
            m_lines->ResetLineIds();
    }
    if (OnAfterNew)
        OnAfterNew();
}

// Only a loaded header in browse state is put into edit; one already in edit or insert is left
// alone, so its pending values stay.
void TBillOps::DetailChange()
{
    TDataSet *head = m_header.DataSet();
    if (head->Active() && !head->IsEmpty() && !editing(head))
        head->Edit();
}

// ------------------------------------------------------------------------------------------
// Saving

bool TBillOps::checkUnits()
{
    // Only goods line sets have a unit field; any other line set passes.
    auto *goods = dynamic_cast<TWareDetail *>(m_lines);
    if (!goods)
        return true;
    TDataSet *ds = goods->DataSet();
    // Stays -1 when every line has a unit.
    int missing = -1;
    {
        ds->DisableControls();
        const auto wake = qScopeGuard([ds] { ds->EnableControls(); });
        const int current = ds->RecNo();
        // Stops at the first line whose unit is null or 0 or below; with units 3, null, 5 the scan
        // stops at the second line.
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (goods->UnitIdFld->IsNull() || goods->UnitIdFld->AsInteger() <= 0) {
                missing = ds->RecNo();
                break;
            }
        }
        // The cursor is left on the offending line, so FocusControl below points at it; otherwise
        // it goes back to where the user was.
        ds->setRecNo(missing > 0 ? missing : current);
    }
    if (missing < 0)
        return true;
    goods->UnitIdFld->FocusControl();
    ShowInfo(noUnitText);
    return false;
}

// The checks run in a fixed order: maker, approval, required fields, posting the lines, presence
// of lines, units. Header edits are posted into the fields before CheckRequired reads them, and a
// line still being entered is posted before the set is counted.
bool TBillOps::checkRules()
{
    if (!isMaker()) {
        ShowInfo(notMakerText);
        return false;
    }
    if (m_rules.RefuseApproved && !m_header.CheckmanFld->AsString().isEmpty()) {
        ShowInfo(approvedText);
        return false;
    }
    m_header.PostEdits();
    // A true result from CheckRequired stops the save.
    if (m_header.CheckRequired(RequiredFields()))
        return false;
    if (m_lines && m_lines->DataSet()->Active()) {
        m_lines->PostEdits();
        // A line left in edit or insert is posted here, so it is counted and written like the
        // others.
        if (editing(m_lines->DataSet()))
            m_lines->DataSet()->Post();
    }
    if (m_rules.RequireLines
        && (!m_lines || !m_lines->DataSet()->Active() || m_lines->DataSet()->IsEmpty())) {
        ShowInfo(noLinesText);
        return false;
    }
    if (m_rules.RequireUnits && m_lines && m_lines->DataSet()->Active() && !checkUnits())
        return false;
    return true;
}

int TBillOps::writeDocument(int attempt)
{
    // Commit is the last step, so a throw from the header write, the lines, the probe or the Post
    // leaves this transaction uncommitted.
    TTransaction transaction;
    const int id = SaveHeader();
    // The header field gets its Id before the lines are saved and before Post, so the posted
    // record carries it.
    m_header.IdFld->setAsInteger(id);
    if (saveProbe())
        saveProbe()(TSaveStep::HeaderWritten, attempt);
    if (m_lines)
        m_lines->SaveLines(id);
    if (saveProbe())
        saveProbe()(TSaveStep::LinesWritten, attempt);
    // The header is posted only after both writes; a failure before this leaves it in edit state
    // for restoreAfterFailure.
    m_header.DataSet()->Post();
    transaction.Commit();
    return id;
}

// Puts the header back in edit and restores the Id it had before the attempt, e.g. 0 for a new
// document, so the Id assigned by the failed attempt is not kept.
void TBillOps::restoreAfterFailure(int rememberedId)
{
    TDataSet *head = m_header.DataSet();
    if (!head->Active() || head->IsEmpty())
        return;
    if (!editing(head))
        head->Edit();
    // A new document stays new: the next attempt draws a fresh Id and number.
    m_header.IdFld->setAsInteger(rememberedId);
}

void TBillOps::Save()
{
    TDataSet *head = m_header.DataSet();
    if (!head->Active() || head->IsEmpty())
        return;
    // A loaded document nobody changed: there is nothing to write.
    if (!m_changed && !editing(head) && !linesEditing())
        return;
    // The header goes into edit before the checks, so PostEdits and the Id assignment write into
    // an editable record.
    if (!editing(head))
        head->Edit();
    if (!checkRules())
        return;
    // Taken once, so both attempts restore the same value.
    const int rememberedId = m_header.IdFld->AsInteger();
    // Totals are computed once, before the loop; a second attempt writes the same totals.
    ComputeTotals();
    // Two workstations may draw the same Id or number at the same moment; the unique keys
    // refuse the later insert, and one more attempt in a new transaction draws fresh ones.
    for (int attempt = 0;; ++attempt) {
        int id = 0;
        try {
            id = writeDocument(attempt);
        } catch (const EAbort &) {
            restoreAfterFailure(rememberedId);
            throw;
        } catch (const EIntegrityError &e) {
            restoreAfterFailure(rememberedId);
            // Attempt 0 refused by a unique key goes on to attempt 1; a refusal of attempt 1, or
            // any other integrity rule, is shown and ends the save.
            if (e.rule() == EIntegrityError::Rule::Unique && attempt == 0)
                continue;
            ShowInfo(e.message());
            return;
        } catch (const Exception &e) {
            restoreAfterFailure(rememberedId);
            ShowInfo(e.message());
            return;
        }
        // The saved document is read again by its new Id, which clears m_changed and leaves both
        // sets in browse state.
        OpenBill(id);
        return;
    }
}

// ------------------------------------------------------------------------------------------
// Deleting, approving, printing

void TBillOps::Drop()
{
    if (!IsOpen())
        return;
    if (!isMaker()) {
        ShowInfo(notMakerText);
        return;
    }
    if (!ConfirmDelete(QStringLiteral("该单据")))
        return;
    // Taken before the transaction, so the document can be reloaded if the delete fails.
    const int id = m_header.IdFld->AsInteger();
    try {
        TTransaction transaction;
        // Lines go before the header, within one transaction.
        if (m_lines)
            m_lines->DeleteLines(id);
        m_header.Delete();
        transaction.Commit();
    } catch (const EDatabaseError &e) {
        // When the failure left the document closed, it is opened again by its Id.
        if (!IsOpen() && id > 0)
            OpenBill(id);
        // Without ExplainRefusedDrop the database error goes on to the caller unchanged.
        if (!m_rules.ExplainRefusedDrop)
            throw;
        ShowInfo(DropRefusedText(e.engineText().isEmpty() ? e.message() : e.engineText()));
        return;
    }
    // The document is closed only after the delete was committed.
    CloseBill();
}

void TBillOps::Check()
{
    // Approve runs only for an open document with a positive Id; the reload follows either way.
    gOperator->CheckRight(m_rules.CheckRight);
    const int id = IsOpen() ? m_header.IdFld->AsInteger() : 0;
    if (id > 0)
        m_header.Approve(gOperator->LoginId, gDatabase->ServerNow());
    OpenBill(id);
}

void TBillOps::UnCheck()
{
    // An empty login is refused even when the approver field is empty as well.
    if (!IsOpen() || m_header.CheckmanFld->AsString() != gOperator->LoginId
        || gOperator->LoginId.isEmpty()) {
        ShowInfo(notApproverText);
        return;
    }
    const int id = m_header.IdFld->AsInteger();
    m_header.WithdrawApproval();
    OpenBill(id);
}

void TBillOps::Print()
{
    if (!IsOpen())
        return;
    // The header set comes first, then the line set when there is one; PrintDataSets gets them in
    // that order with the document's print group.
    QList<TDataSet *> sets{m_header.DataSet()};
    if (m_lines)
        sets.append(m_lines->DataSet());
    PrintDataSets(sets, m_rules.PrintGroup);
}
