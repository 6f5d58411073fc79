// TDataSet: reading and writing fields, calculated fields, edit states and their events.

#include "platform/dataset/DataSetPrivate.h"
#include "platform/dataset/RowStore.h"

#include <QScopeGuard>
#include <algorithm>

using namespace DataSetDetail;

// ------------------------------------------------------------------------------------------
// Reading and writing fields

void TDataSet::calcRow(int row) const
{
    if (m_calcRow == row && m_calcVersion == m_version)
        return;
    std::fill(m_calcBuffer.begin(), m_calcBuffer.end(), QVariant());
    m_calcRow = row;
    m_calcVersion = m_version;
    if (!OnCalcFields)
        return;
    auto *self = const_cast<TDataSet *>(this);
    const TDataSetState saved = m_state;
    ActiveRowScope scope(this, row);
    m_stateBeforeCalc = saved;
    self->m_state = TDataSetState::CalcFields;
    m_inCalc = true;
    bool calculated = false;
    const auto restore = qScopeGuard([this, self, saved, &calculated] {
        self->m_state = saved;
        m_inCalc = false;
        // A calculation that failed is not kept as the row's values: the next read tries
        // again (and says why again) instead of showing empty values as if they were right.
        if (!calculated)
            m_calcRow = -1;
    });
    OnCalcFields(self);
    calculated = true;
}

QVariant TDataSet::readField(const TField *field) const
{
    if (!Active() && !m_inCalc)
        return {};
    const int row = m_activeOverride >= 0 ? m_activeOverride : currentRow();
    if (row < 0)
        return {};
    switch (field->FieldKind()) {
    case TFieldKind::Data: {
        const TDataSetState state = m_inCalc ? m_stateBeforeCalc : m_state;
        const bool editing = state == TDataSetState::Edit || state == TDataSetState::Insert;
        if (editing && row == currentRow())
            return m_buffer[size_t(field->m_slot)];
        return m_store->column(field->m_slot).get(row);
    }
    case TFieldKind::Calculated:
        if (!m_inCalc || m_calcRow != row)
            calcRow(row);
        return m_calcBuffer[size_t(field->m_slot)];
    case TFieldKind::Lookup: {
        ActiveRowScope scope(this, row);
        return field->lookupValue();
    }
    }
    return {};
}

void TDataSet::writeField(TField *field, const QVariant &converted)
{
    if (field->FieldKind() == TFieldKind::Calculated) {
        if (!m_inCalc)
            throw Exception(
                    QStringLiteral("计算字段'%1'只能在计算字段事件中赋值").arg(field->FieldName()));
        m_calcBuffer[size_t(field->m_slot)] = converted;
        return;
    }
    if (field->FieldKind() == TFieldKind::Lookup)
        throw Exception(QStringLiteral("查找字段'%1'不能直接赋值,请修改它的关键字段")
                                .arg(field->FieldName()));
    if (m_inCalc)
        throw Exception(
                QStringLiteral("计算字段事件中不能修改数据字段'%1'").arg(field->FieldName()));
    checkActive();
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        throw Exception(notEditingMessage()
                        + QStringLiteral(",不能修改字段'%1'").arg(field->FieldName()));
    m_buffer[size_t(field->m_slot)] = converted;
    m_modified = true;
    m_calcRow = -1;
    notify(Note::Field, m_cursor, field);
}

void TDataSet::fieldChanged(TField *field)
{
    notify(Note::Field, m_cursor, field);
}

// ------------------------------------------------------------------------------------------
// Editing

void TDataSet::Append()
{
    insertRecord(true);
}

void TDataSet::Insert()
{
    insertRecord(false);
}

// A new record after the last one (append) or before the current one; the row joins the
// natural order at the same place, so that a later filter or sort keeps it there.
void TDataSet::insertRecord(bool append)
{
    checkActive();
    CheckBrowseMode();
    if (BeforeInsert)
        BeforeInsert(this);
    if (BeforeScroll)
        BeforeScroll(this);
    const int row = m_store->appendNullRow();
    m_deleted.push_back(false);
    m_cursorBeforeInsert = m_cursor;
    const int before = append ? -1 : currentRow();
    if (before >= 0)
        m_order.insert(std::find(m_order.begin(), m_order.end(), before), row);
    else
        m_order.push_back(row);
    const int pos = append ? int(m_view.size()) : std::max(m_cursor, 0);
    notify(Note::AboutToInsert, pos);
    m_view.insert(m_view.begin() + pos, row);
    m_cursor = pos;
    m_pendingRow = row;
    m_buffer.assign(size_t(m_store->columnCount()), QVariant());
    m_modified = false;
    m_eof = append;
    m_bof = false;
    m_calcRow = -1;
    notify(Note::Inserted, pos);
    setState(TDataSetState::Insert);
    if (OnNewRecord) {
        // A record whose defaults failed is dropped again; the error goes on to the caller.
        // Should dropping fail as well, the first error is the one the user needs to see.
        auto drop = qScopeGuard([this]() noexcept {
            try {
                Cancel();
            } catch (...) { }
        });
        OnNewRecord(this);
        drop.dismiss();
    }
    if (AfterInsert)
        AfterInsert(this);
    afterScroll();
}

void TDataSet::Edit()
{
    checkActive();
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert)
        return;
    if (m_view.empty()) {
        // As on the old platform: editing an empty data set starts a new record.
        Insert();
        return;
    }
    if (BeforeEdit)
        BeforeEdit(this);
    const int row = currentRow();
    m_buffer.resize(size_t(m_store->columnCount()));
    for (int c = 0; c < m_store->columnCount(); ++c)
        m_buffer[size_t(c)] = m_store->column(c).get(row);
    m_modified = false;
    setState(TDataSetState::Edit);
    if (AfterEdit)
        AfterEdit(this);
}

void TDataSet::Post()
{
    checkActive();
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        throw Exception(notEditingMessage());
    UpdateRecord();
    if (BeforePost)
        BeforePost(this);
    for (TField *f : std::as_const(m_fields))
        if (f->Required() && f->FieldKind() == TFieldKind::Data
            && m_buffer[size_t(f->m_slot)].isNull())
            throw Exception(QStringLiteral("必须填写%1").arg(f->DisplayLabel()));
    const int row = currentRow();
    for (int c = 0; c < m_store->columnCount(); ++c)
        m_store->column(c).set(row, m_buffer[size_t(c)]);
    m_buffer.clear();
    m_pendingRow = -1;
    m_modified = false;
    bumpVersion();
    setState(TDataSetState::Browse);
    notify(Note::Record, m_cursor);
    if (AfterPost)
        AfterPost(this);
}

void TDataSet::Cancel()
{
    checkActive();
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        return;
    if (BeforeCancel)
        BeforeCancel(this);
    const bool wasInsert = m_state == TDataSetState::Insert;
    if (wasInsert) {
        const int pos = m_cursor;
        notify(Note::AboutToRemove, pos);
        m_deleted[size_t(m_pendingRow)] = true;
        m_view.erase(m_view.begin() + pos);
        m_pendingRow = -1;
        // Browse before anyone reads again: the edit buffer belongs to the dropped row.
        m_state = TDataSetState::Browse;
        m_buffer.clear();
        int back = m_cursorBeforeInsert;
        if (back >= pos)
            back = pos; // the record that was current sits where the new one was
        m_cursor = m_view.empty() ? -1 : std::clamp(back, 0, int(m_view.size()) - 1);
        m_eof = m_bof = m_view.empty();
        notify(Note::Removed, pos);
    }
    m_state = TDataSetState::Browse;
    m_buffer.clear();
    m_modified = false;
    m_calcRow = -1;
    notify(Note::State);
    if (OnStateChange)
        OnStateChange(this);
    notify(Note::Record, m_cursor);
    if (AfterCancel)
        AfterCancel(this);
    if (wasInsert)
        afterScroll();
}

void TDataSet::Delete()
{
    checkActive();
    if (m_state == TDataSetState::Insert) {
        Cancel();
        return;
    }
    if (m_view.empty())
        throw Exception(QStringLiteral("数据集是空的,不能删除记录"));
    if (BeforeDelete)
        BeforeDelete(this);
    if (BeforeScroll)
        BeforeScroll(this);
    if (m_state == TDataSetState::Edit) {
        m_buffer.clear();
        m_modified = false;
        setState(TDataSetState::Browse);
    }
    const int pos = m_cursor;
    m_deleted[size_t(m_view[size_t(pos)])] = true;
    notify(Note::AboutToRemove, pos);
    m_view.erase(m_view.begin() + pos);
    m_cursor = m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1);
    m_eof = m_view.empty() || pos >= int(m_view.size());
    m_bof = m_view.empty();
    bumpVersion();
    notify(Note::Removed, pos);
    if (AfterDelete)
        AfterDelete(this);
    afterScroll();
}

void TDataSet::CheckBrowseMode()
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        return;
    UpdateRecord();
    if (m_modified)
        Post();
    else
        Cancel();
}

void TDataSet::UpdateRecord()
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert)
        throw Exception(notEditingMessage());
    // Controls write even while disabled: their pending text belongs to this record. The
    // links are called, not signalled, so that a refused value stops the caller's post.
    const QList<TDataSource *> sources = m_sources;
    for (TDataSource *s : sources) {
        const QList<TDataLink *> links = s->m_links;
        for (TDataLink *link : links)
            if (s->m_links.contains(link))
                link->updateData();
        Q_EMIT s->updateData();
    }
}
