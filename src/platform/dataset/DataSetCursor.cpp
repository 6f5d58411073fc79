// TDataSet: the cursor, navigation and bookmarks.

#include "platform/dataset/DataSetPrivate.h"

#include <algorithm>

using namespace DataSetDetail;

// ------------------------------------------------------------------------------------------
// Cursor

int TDataSet::currentRow() const
{
    // The cursor is a position in the view, the filtered and sorted rows. This returns the
    // row-store row at that position, or -1 when the view is empty or the cursor lies outside it.
    return m_cursor >= 0 && m_cursor < int(m_view.size()) ? m_view[size_t(m_cursor)] : -1;
}

int TDataSet::RecNo() const
{
    return m_cursor < 0 ? 0 : m_cursor + 1;
}

int TDataSet::RecordCount() const
{
    checkActive();
    // An inserted row that is not yet posted is already in the view but is not counted. For
    // example, five rows in the view with one of them a pending insert report 4.
    return int(m_view.size()) - (m_pendingRow >= 0 ? 1 : 0);
}

bool TDataSet::IsEmpty() const
{
    return !Active() || m_view.empty();
}

void TDataSet::afterScroll()
{
    // Calculated fields are recomputed for the new current record the next time they are read.
    m_calcRow = -1;
    notify(Note::Scrolled);
    if (AfterScroll)
        AfterScroll(this);
}

void TDataSet::doScroll(int newCursor)
{
    if (BeforeScroll)
        BeforeScroll(this);
    m_cursor = newCursor;
    afterScroll();
}

void TDataSet::First()
{
    checkActive();
    CheckBrowseMode();
    doScroll(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
}

void TDataSet::Last()
{
    checkActive();
    CheckBrowseMode();
    doScroll(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

int TDataSet::MoveBy(int distance)
{
    checkActive();
    CheckBrowseMode();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return 0;
    }
    // For example, with the cursor at 2 in a 5-row view, MoveBy(10) clamps to 4 and moves 2. Eof
    // becomes true because 2 < 10.
    const int target = std::clamp(m_cursor + distance, 0, int(m_view.size()) - 1);
    const int moved = target - m_cursor;
    if (moved != 0)
        doScroll(target);
    // Eof is set only when a forward move fell short, and Bof only when a backward move did. Any
    // real move clears the flag on the side it left.
    m_eof = distance > 0 && moved < distance;
    m_bof = distance < 0 && moved > distance;
    if (moved != 0) {
        if (distance > 0)
            m_bof = false;
        else
            m_eof = false;
    }
    return moved;
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

void TDataSet::setRecNo(int recNo)
{
    checkActive();
    CheckBrowseMode();
    if (m_view.empty())
        return;
    // RecNo is 1-based. A value of 0 or less goes to the first record, and a value past the count
    // goes to the last.
    const int target = std::clamp(recNo - 1, 0, int(m_view.size()) - 1);
    if (target != m_cursor)
        doScroll(target);
    m_bof = m_eof = false;
}

TDataSet::ActiveRowScope::ActiveRowScope(const TDataSet *ds, int row)
    : m_ds(ds)
    , m_saved(ds->m_activeOverride)
{
    // Scopes nest because each one restores the override it replaced when it ends.
    ds->m_activeOverride = row;
}

TDataSet::ActiveRowScope::~ActiveRowScope()
{
    m_ds->m_activeOverride = m_saved;
}

TBookmark TDataSet::GetBookmark() const
{
    TBookmark b;
    b.row = currentRow();
    b.generation = m_generation;
    return b;
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    if (!Active() || !bookmark.isValid() || bookmark.generation != m_generation
        || bookmark.row >= int(m_deleted.size()) || m_deleted[size_t(bookmark.row)])
        return false;
    // A row hidden by the current filter is not valid, even though it still exists.
    return std::find(m_view.begin(), m_view.end(), bookmark.row) != m_view.end();
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    checkActive();
    CheckBrowseMode();
    if (!BookmarkValid(bookmark))
        throw Exception(QStringLiteral("书签所指的记录已不存在"));
    const int pos = int(std::find(m_view.begin(), m_view.end(), bookmark.row) - m_view.begin());
    if (pos != m_cursor)
        doScroll(pos);
    m_bof = m_eof = false;
}
