// TDataSet: fields, open and close, notices to bound controls; TDataSource.

#include "platform/dataset/DataSetPrivate.h"
#include "platform/dataset/RowStore.h"

#include <QScopeGuard>

using namespace DataSetDetail;

// ------------------------------------------------------------------------------------------
// TDataSet: fields, open and close

TDataSet::TDataSet(QObject *parent)
    : QObject(parent)
{ }

// Each source still registered here gets its data set pointer cleared, so its own destructor skips
// removing itself from a list that is gone; then every owned field is deleted.
TDataSet::~TDataSet()
{
    for (TDataSource *s : std::as_const(m_sources))
        s->m_dataSet = nullptr;
    deleteFields();
}

// The data set owns its fields: every field in the list is deleted here.
void TDataSet::deleteFields()
{
    // Unhooked first, so that the fields do not take themselves out of the list being walked.
    const QList<TField *> fields = m_fields;
    m_fields.clear();
    for (TField *f : fields) {
        f->m_dataSet = nullptr;
        delete f;
    }
}

// Fields may only be added while the data set is closed. Names are checked case-insensitively
// through FindField, so adding "Name" after "NAME" raises an Exception naming the field.
void TDataSet::addField(TField *field)
{
    checkInactive("add");
    if (FindField(field->FieldName()))
        throw Exception(QStringLiteral("字段'%1'重复").arg(field->FieldName()));
    m_fields.append(field);
}

// Makes no check of the state; removes every occurrence of the pointer and does nothing for a
// field that is not in the list.
void TDataSet::removeField(TField *field)
{
    m_fields.removeAll(field);
}

// Raises while the data set is open; otherwise deletes every field.
void TDataSet::ClearFields()
{
    checkInactive("clear");
    deleteFields();
}

// A linear, case-insensitive scan where the first match wins; gives nullptr when no field matches,
// whereas FieldByName raises instead.
TField *TDataSet::FindField(const QString &name) const
{
    for (TField *f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    TField *f = FindField(name);
    if (!f)
        throw Exception(QStringLiteral("字段'%1'不存在").arg(name));
    return f;
}

void TDataSet::checkActive() const
{
    if (!Active())
        throw Exception(notOpenMessage());
}

// The argument is ignored: adding and clearing raise the same message.
void TDataSet::checkInactive(const char *) const
{
    if (Active())
        throw Exception(QStringLiteral("数据集已打开,不能更改字段"));
}

// Setting the state it already has does nothing, so the State notice and OnStateChange fire only
// on a real change, and bound sources hear it before the handler does.
void TDataSet::setState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    notify(Note::State);
    if (OnStateChange)
        OnStateChange(this);
}

// m_version counts content changes, and contentChanged is emitted on each one.
void TDataSet::bumpVersion()
{
    ++m_version;
    Q_EMIT contentChanged();
}

// Builds a fresh store. Each Data field gets a store column from addColumn, and each Calculated
// field gets a running index into m_calcBuffer. For example, fields Data, Calculated, Data,
// Calculated give two columns, calc slots 0 and 1, and a buffer of two nulls. m_generation rises
// on every open.
void TDataSet::openStore()
{
    m_store = std::make_unique<TRowStore>();
    int calcSlot = 0;
    for (TField *f : std::as_const(m_fields)) {
        if (f->FieldKind() == TFieldKind::Data)
            f->m_slot = m_store->addColumn(f->DataType());
        else if (f->FieldKind() == TFieldKind::Calculated)
            f->m_slot = calcSlot++;
    }
    m_calcBuffer.assign(size_t(calcSlot), QVariant());
    clearRows();
    ++m_generation;
}

// Forgets every row and whatever pointed at one; the store itself is the caller's.
void TDataSet::clearRows()
{
    m_order.clear();
    m_view.clear();
    m_deleted.clear();
    m_buffer.clear();
    // A cursor of -1 with both eof and bof true marks a data set with no current row.
    m_cursor = -1;
    m_pendingRow = -1;
    m_calcRow = -1;
    m_eof = m_bof = true;
    m_modified = false;
    m_lookupIndexes.clear();
}

// The rows are in: browse them and tell everyone.
void TDataSet::finishOpen()
{
    // m_state is set directly so the view is rebuilt before any source hears of the state change;
    // the State notice, OnStateChange and then AfterOpen follow.
    m_state = TDataSetState::Browse;
    rebuildView(false);
    notify(Note::State);
    if (OnStateChange)
        OnStateChange(this);
    if (AfterOpen)
        AfterOpen(this);
}

// Does nothing when the data set is already open; otherwise opens it empty through CreateDataSet.
void TDataSet::Open()
{
    if (Active())
        return;
    CreateDataSet();
}

// Always ends with an open, empty data set: an open one is closed first (running BeforeClose and
// AfterClose), then BeforeOpen runs, a new store is built and finishOpen runs.
void TDataSet::CreateDataSet()
{
    if (Active())
        Close();
    if (BeforeOpen)
        BeforeOpen(this);
    openStore();
    finishOpen();
}

// When no fields are defined, one is made per reader column. An empty or repeated name becomes
// Column plus the 1-based position, so an unnamed third column becomes Column3.
void TDataSet::LoadFrom(TRowReader &reader)
{
    Close();
    const bool madeFromColumns = m_fields.isEmpty();
    if (madeFromColumns) {
        for (int c = 0; c < reader.columnCount(); ++c) {
            QString name = reader.columnName(c);
            if (name.isEmpty() || FindField(name))
                name = QStringLiteral("Column%1").arg(c + 1);
            CreateField(this, reader.columnType(c), name);
        }
    }
    // Maps each lowercased column name to its index. The loop runs from the last column back, and
    // insert replaces, so for a repeated name the first column wins: "id" and "ID" map to 0.
    QHash<QString, int> columns;
    for (int c = reader.columnCount() - 1; c >= 0; --c)
        columns.insert(reader.columnName(c).toLower(), c);

    struct Target
    {
        TField *field;
        int column;
    };
    std::vector<Target> targets;
    // Fields made from columns read the column at the same position, which also holds for columns
    // that were renamed above.
    if (madeFromColumns) {
        for (int c = 0; c < int(m_fields.size()); ++c)
            targets.push_back({m_fields[c], c});
    }
    // Otherwise each Data field must find its column by case-insensitive name, and calculated and
    // other kinds are skipped. A missing column raises before BeforeOpen and before any store
    // exists, leaving the data set closed.
    for (TField *f : std::as_const(m_fields)) {
        if (madeFromColumns)
            break;
        if (f->FieldKind() != TFieldKind::Data)
            continue;
        const auto it = columns.constFind(f->FieldName().toLower());
        if (it == columns.constEnd())
            throw Exception(QStringLiteral("查询结果中没有字段'%1'").arg(f->FieldName()));
        targets.push_back({f, it.value()});
    }

    if (BeforeOpen)
        BeforeOpen(this);
    openStore();
    // A row the fields refuse leaves no half-filled store behind.
    auto dropRows = qScopeGuard([this] {
        m_store.reset();
        clearRows();
    });
    {
        TRowStore &store = *m_store;
        // cols holds the store columns in the same order as targets, so the inner loop indexes
        // both by i.
        std::vector<TColumn *> cols;
        for (const Target &t : targets)
            cols.push_back(&store.column(t.field->m_slot));
        while (reader.next()) {
            for (size_t i = 0; i < targets.size(); ++i) {
                TColumn &col = *cols[i];
                const QVariant v = reader.value(targets[i].column);
                // Null values go in as null cells without any conversion.
                if (v.isNull()) {
                    col.appendNull();
                    continue;
                }
                const int typeId = v.typeId();
                // The common cases go straight into the column; anything unusual takes
                // the field's own conversion.
                switch (col.type()) {
                case TFieldType::Integer:
                    if (typeId == QMetaType::LongLong || typeId == QMetaType::Int) {
                        col.appendInt(v.toLongLong());
                        continue;
                    }
                    break;
                case TFieldType::Float:
                case TFieldType::Currency:
                    if (typeId == QMetaType::Double || typeId == QMetaType::LongLong
                        || typeId == QMetaType::Int) {
                        col.appendFloat(v.toDouble());
                        continue;
                    }
                    break;
                case TFieldType::String:
                case TFieldType::WideString:
                case TFieldType::Memo:
                    if (typeId == QMetaType::QString) {
                        col.appendText(*static_cast<const QString *>(v.constData()));
                        continue;
                    }
                    break;
                case TFieldType::DateTime:
                    // DateTime cells are stored as integer stamps. Text that parseStampText cannot
                    // read falls through to the field's conversion.
                    if (typeId == QMetaType::QString) {
                        qint64 stamp;
                        if (parseStampText(*static_cast<const QString *>(v.constData()), &stamp)) {
                            col.appendInt(stamp);
                            continue;
                        }
                    }
                    break;
                case TFieldType::Boolean:
                    if (typeId == QMetaType::LongLong || typeId == QMetaType::Int
                        || typeId == QMetaType::Bool) {
                        // Booleans are stored as 0 or 1, so an integer 5 is stored as 1.
                        col.appendInt(v.toLongLong() != 0 ? 1 : 0);
                        continue;
                    }
                    break;
                default:
                    break;
                }
                // The field's convert decides the value. A null result becomes a null cell, and an
                // exception escapes through the guard, which discards the store. The result is
                // then stored by the column's type, with any other type stored as text.
                const QVariant c = targets[i].field->convert(v);
                if (c.isNull()) {
                    col.appendNull();
                    continue;
                }
                switch (col.type()) {
                case TFieldType::Integer:
                    col.appendInt(c.toLongLong());
                    break;
                case TFieldType::Boolean:
                    col.appendInt(c.toBool() ? 1 : 0);
                    break;
                case TFieldType::DateTime:
                    col.appendInt(dateTimeToStamp(c.toDateTime()));
                    break;
                case TFieldType::Float:
                case TFieldType::Currency:
                    col.appendFloat(c.toDouble());
                    break;
                case TFieldType::Blob:
                    col.appendBytes(c.toByteArray());
                    break;
                default:
                    col.appendText(c.toString());
                }
            }
            // Columns of calculated or lookup fields hold nothing, so a row is complete here.
            const int row = store.rowCount();
            store.commitRow();
            // The row index is read before commitRow, so it is the new row's index; m_order and
            // m_deleted each gain one entry per committed row.
            m_order.push_back(row);
            m_deleted.push_back(false);
        }
    }
    // The guard is dismissed only after the reader runs out of rows; the data set is opened only
    // then.
    dropRows.dismiss();
    finishOpen();
}

// Does nothing when already closed. BeforeClose runs before anything is torn down; the fields stay
// defined, and only the rows and the store go.
void TDataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(this);
    m_state = TDataSetState::Inactive;
    m_store.reset();
    clearRows();
    bumpVersion();
    notify(Note::DataSet);
    notify(Note::State);
    if (OnStateChange)
        OnStateChange(this);
    if (AfterClose)
        AfterClose(this);
}

void TDataSet::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

// Raises when closed. A pending edit or insert is dropped without posting; every stored row is
// marked deleted rather than freed, and the order and view are emptied.
void TDataSet::EmptyDataSet()
{
    checkActive();
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) {
        m_buffer.clear();
        m_pendingRow = -1;
        setState(TDataSetState::Browse);
    }
    std::fill(m_deleted.begin(), m_deleted.end(), true);
    m_order.clear();
    m_view.clear();
    m_cursor = -1;
    m_eof = m_bof = true;
    bumpVersion();
    notify(Note::DataSet);
}

// ------------------------------------------------------------------------------------------
// Controls

void TDataSet::DisableControls()
{
    // Calls nest: each one needs its own EnableControls.
    ++m_disableCount;
}

// Extra calls at zero are ignored. Only the outermost call sends anything: a single DataSet notice
// if any notice was held back, whatever its kind. For example, after two disables and a scroll,
// the first enable returns and the second emits dataSetChanged once.
void TDataSet::EnableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    if (m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        notify(Note::DataSet);
    }
}

// While controls are disabled every note is dropped and only the flag is kept. The source list is
// copied, so a handler that adds or removes a source does not disturb the walk.
void TDataSet::notify(Note note, int position, TField *field)
{
    if (m_disableCount > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    const QList<TDataSource *> sources = m_sources;
    for (TDataSource *s : sources) {
        switch (note) {
        case Note::DataSet:
            Q_EMIT s->dataSetChanged();
            break;
        // recordChanged is sent only for a known position (>= 0); fieldChanged with nullptr means
        // the whole record.
        case Note::Record:
            if (position >= 0)
                Q_EMIT s->recordChanged(position);
            Q_EMIT s->fieldChanged(nullptr);
            break;
        case Note::AboutToInsert:
            Q_EMIT s->recordAboutToBeInserted(position);
            break;
        case Note::Inserted:
            Q_EMIT s->recordInserted(position);
            break;
        case Note::AboutToRemove:
            Q_EMIT s->recordAboutToBeRemoved(position);
            break;
        case Note::Removed:
            Q_EMIT s->recordRemoved(position);
            break;
        case Note::Scrolled:
            Q_EMIT s->scrolled();
            break;
        case Note::State:
            Q_EMIT s->stateChanged();
            break;
        case Note::Field:
            if (position >= 0)
                Q_EMIT s->recordChanged(position);
            Q_EMIT s->fieldChanged(field);
            break;
        case Note::Update:
            Q_EMIT s->updateData();
            break;
        }
    }
}

// ------------------------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(QObject *parent)
    : QObject(parent)
{ }

// Registers with the data set through setDataSet, which also emits the change signals.
TDataSource::TDataSource(TDataSet *dataSet, QObject *parent)
    : QObject(parent)
{
    setDataSet(dataSet);
}

// The data set pointer is already null when the data set was destroyed first, so removal happens
// only while it still exists.
TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->m_sources.removeAll(this);
}

// Adding a link twice keeps one entry; removeLink drops every occurrence.
void TDataSource::addLink(TDataLink *link)
{
    if (!m_links.contains(link))
        m_links.append(link);
}

void TDataSource::removeLink(TDataLink *link)
{
    m_links.removeAll(link);
}

// Moves this source from the old set's list to the new one's. The three signals are emitted even
// for a null set, so bound links reload or blank themselves.
void TDataSource::setDataSet(TDataSet *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->m_sources.removeAll(this);
    m_dataSet = dataSet;
    if (dataSet)
        dataSet->m_sources.append(this);
    Q_EMIT dataSetChanged();
    Q_EMIT stateChanged();
    Q_EMIT fieldChanged(nullptr);
}

// With no data set the state reads as Inactive.
TDataSetState TDataSource::State() const
{
    return m_dataSet ? m_dataSet->State() : TDataSetState::Inactive;
}

// Gives false without an open data set. Edit is started only from Browse; the result is true when
// the set is now in Edit or Insert, so a set that is already inserting counts as editable.
bool TDataSource::Edit()
{
    if (!m_dataSet || !m_dataSet->Active())
        return false;
    if (m_dataSet->State() == TDataSetState::Browse)
        m_dataSet->Edit();
    return m_dataSet->State() == TDataSetState::Edit || m_dataSet->State() == TDataSetState::Insert;
}
