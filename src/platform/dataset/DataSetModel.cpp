/*
 * Presents the data set behind a TDataSource as a flat Qt table model whose columns are the
 * visible fields and whose row count is kept in m_rows. Data-source notices arrive through signals
 * and are forwarded to Qt's begin/end insert, remove, reset and dataChanged calls. Every handler,
 * and every override Qt calls, runs its work through Guarded or GuardedValue, so an exception
 * becomes a fallback value rather than reaching Qt. The m_syncing flag links followView and
 * syncViewToCursor. While one side moves the other, the flag stops the resulting signal from
 * coming back.
 */
#include "platform/dataset/DataSetModel.h"

#include "platform/core/Guard.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QScopeGuard>

TDataSetModel::TDataSetModel(TDataSource *source, QObject *parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
    // The data set's notices reach the model as Qt signals; none of them may let an error
    // through to Qt, so each runs guarded.
    connect(source, &TDataSource::dataSetChanged, this,
            [this] { Guarded(this, [this] { reset(); }); });
    // The begin call made here is completed by onInserted on recordInserted, which also clears
    // m_syncing, so the data source must send the two notices as a pair.
    connect(source, &TDataSource::recordAboutToBeInserted, this, [this](int position) {
        Guarded(this, [&] {
            // The view moves its current row while rows come and go; that is no
            // choice of the user's and must not move the data set.
            m_syncing = true;
            // An invalid parent marks the top level of a flat table; exactly one row at position
            // is announced.
            beginInsertRows({}, position, position);
        });
    });
    connect(source, &TDataSource::recordInserted, this,
            [this](int position) { Guarded(this, [&] { onInserted(position); }); });
    connect(source, &TDataSource::recordAboutToBeRemoved, this, [this](int position) {
        Guarded(this, [&] {
            m_syncing = true;
            // Ended by onRemoved on recordRemoved, which clears m_syncing again.
            beginRemoveRows({}, position, position);
        });
    });
    connect(source, &TDataSource::recordRemoved, this,
            [this](int position) { Guarded(this, [&] { onRemoved(position); }); });
    connect(source, &TDataSource::recordChanged, this,
            [this](int position) { Guarded(this, [&] { onRecordChanged(position); }); });
    connect(source, &TDataSource::scrolled, this,
            [this] { Guarded(this, [this] { syncViewToCursor(); }); });
    // Builds the columns and row count before any view asks for them.
    reset();
}

TField *TDataSetModel::fieldAt(int column) const
{
    // Out-of-range columns, including -1, give nullptr, which every caller treats as "no field".
    return column >= 0 && column < m_columns.size() ? m_columns[column] : nullptr;
}

int TDataSetModel::columnOf(const TField *field) const
{
    // indexOf yields -1 for a field that is not among the visible columns.
    return int(m_columns.indexOf(const_cast<TField *>(field)));
}

void TDataSetModel::refreshColumns()
{
    reset();
}

void TDataSetModel::reset()
{
    // Setting m_syncing keeps currentRowChanged, fired by the view while the model resets, from
    // moving the data set.
    m_syncing = true;
    {
        // The guard clears the flag even if building the columns throws, and the block closes
        // before syncViewToCursor, which returns early while the flag is set.
        const auto synced = qScopeGuard([this] { m_syncing = false; });
        beginResetModel();
        m_columns.clear();
        // Lookup sets are held by QPointer, so one that was destroyed meanwhile is null and is
        // skipped.
        for (const auto &ds : std::as_const(m_lookupSets))
            if (ds)
                disconnect(ds, nullptr, this, nullptr);
        m_lookupSets.clear();
        TDataSet *ds = DataSet();
        if (ds) {
            for (TField *f : ds->Fields()) {
                if (!f->Visible())
                    continue;
                m_columns << f;
                TDataSet *lookup = f->LookupDataSet();
                // Each distinct lookup data set other than the shown one is connected once. A
                // change in it repaints every cell through onLookupChanged.
                if (f->FieldKind() == TFieldKind::Lookup && lookup && lookup != ds
                    && !m_lookupSets.contains(lookup)) {
                    m_lookupSets << lookup;
                    connect(lookup, &TDataSet::contentChanged, this,
                            [this] { Guarded(this, [this] { onLookupChanged(); }); });
                }
            }
        }
        // A closed data set or a missing data set shows zero rows.
        m_rows = ds && ds->Active() ? ds->rowCountInView() : 0;
        endResetModel();
    }
    // After a reset the view's current row is put back on the data set's record.
    syncViewToCursor();
}

void TDataSetModel::onInserted(int)
{
    // The count grows before endInsertRows so that rowCount already reports the new total when Qt
    // completes the insert.
    ++m_rows;
    endInsertRows();
    m_syncing = false;
}

void TDataSetModel::onRemoved(int)
{
    // The count shrinks before endRemoveRows for the same reason as in onInserted.
    --m_rows;
    endRemoveRows();
    m_syncing = false;
}

void TDataSetModel::onRecordChanged(int position)
{
    // Positions outside the known rows are ignored. Example: position 3 with 5 columns repaints
    // index(3,0) through index(3,4).
    if (position >= 0 && position < m_rows && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(position, 0), index(position, int(m_columns.size()) - 1));
}

void TDataSetModel::onLookupChanged()
{
    // Any lookup cell may show a changed value, so the whole table from (0,0) to the last row and
    // column is marked changed.
    if (m_rows > 0 && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    // Only the invalid root has rows; a valid parent has no children, as for every flat table.
    return parent.isValid() ? 0 : m_rows;
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    // GuardedValue takes a non-const object, hence the const_cast; a failure yields an empty
    // QVariant.
    return GuardedValue(const_cast<TDataSetModel *>(this), QVariant(),
                        [&] { return cellData(index, role); });
}

QVariant TDataSetModel::cellData(const QModelIndex &index, int role) const
{
    TDataSet *ds = DataSet();
    // The row is checked against the data set's own view count, not m_rows.
    if (!index.isValid() || !ds || !ds->Active() || index.row() >= ds->rowCountInView())
        return {};
    TField *f = fieldAt(index.column());
    if (!f)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::CheckStateRole: {
        // viewRow maps the table row to the data set's row. The field getters below read the
        // record made active by the scope while it lives.
        TDataSet::ActiveRowScope scope(ds, ds->viewRow(index.row()));
        try {
            // A boolean cell shows only a check box. CheckStateRole gives Checked or Unchecked,
            // EditRole gives the raw value, and DisplayRole gives nothing.
            if (f->DataType() == TFieldType::Boolean) {
                if (role == Qt::CheckStateRole)
                    return f->AsBoolean() ? Qt::Checked : Qt::Unchecked;
                return role == Qt::EditRole ? f->AsVariant() : QVariant();
            }
            if (role == Qt::CheckStateRole)
                return {};
            if (role == Qt::EditRole) {
                // Date-time cells are edited by date only; a null value gives an empty editor
                // value.
                if (f->DataType() == TFieldType::DateTime)
                    return f->IsNull() ? QVariant() : QVariant(f->AsDateTime().date());
                // Numeric fields are edited as their variant; every other type as its string.
                return f->isNumeric() ? f->AsVariant() : QVariant(f->AsString());
            }
            // DisplayRole shows the field's display text.
            return f->DisplayText();
        } catch (const Exception &) {
            return {}; // a calculation that failed shows an empty cell, never a crash
        }
    }
    case Qt::TextAlignmentRole:
        // The alignment flags are passed to Qt as an int.
        return int(f->Alignment());
    default:
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return GuardedValue(const_cast<TDataSetModel *>(this), QVariant(),
                        [&] { return headerCell(section, orientation, role); });
}

QVariant TDataSetModel::headerCell(int section, Qt::Orientation orientation, int role) const
{
    // For horizontal headers, DisplayRole gives the field's label and UserRole its name, so a view
    // can find the field behind a column.
    if (orientation == Qt::Horizontal) {
        TField *f = fieldAt(section);
        if (!f)
            return {};
        if (role == Qt::DisplayRole)
            return f->DisplayLabel();
        if (role == Qt::UserRole)
            return f->FieldName();
        return {};
    }
    // Vertical headers number the rows from 1. Example: section 0 shows 1. Sections outside the
    // rows show nothing.
    if (role == Qt::DisplayRole && section >= 0 && section < m_rows)
        return section + 1;
    return {};
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    return GuardedValue(const_cast<TDataSetModel *>(this), Qt::ItemFlags(Qt::NoItemFlags),
                        [&] { return cellFlags(index); });
}

Qt::ItemFlags TDataSetModel::cellFlags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell is enabled and selectable. Only writable data-kind fields add more:
    // booleans become checkable rather than editable, and blobs get neither.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    TField *f = fieldAt(index.column());
    if (f && !f->ReadOnly() && f->FieldKind() == TFieldKind::Data) {
        if (f->DataType() == TFieldType::Boolean)
            flags |= Qt::ItemIsUserCheckable;
        else if (f->DataType() != TFieldType::Blob)
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // A value the field refuses, or a post of the record left behind that fails, is reported
    // here: the delegate that called is Qt's. The data set stays in its edit state, on the
    // record it was on, so that the user can put the value right.
    return GuardedValue(this, false, [&] { return writeCell(index, value, role); });
}

bool TDataSetModel::writeCell(const QModelIndex &index, const QVariant &value, int role)
{
    TDataSet *ds = DataSet();
    TField *f = fieldAt(index.column());
    // A closed data set, an unknown column, a cell without edit or check flag, or a row beyond the
    // view refuses the write with false.
    if (!ds || !ds->Active() || !f
        || !(cellFlags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
        || index.row() >= ds->rowCountInView())
        return false;
    // EditRole is accepted for any writable cell, CheckStateRole only for a boolean field.
    if (role != Qt::EditRole
        && !(role == Qt::CheckStateRole && f->DataType() == TFieldType::Boolean))
        return false;
    // RecNo counts from 1. Example: table row 0 is record 1. The move happens before Edit so that
    // the edit state applies to the record being written.
    if (ds->RecNo() != index.row() + 1)
        ds->setRecNo(index.row() + 1);
    // A false result means the source did not enter edit state; nothing is written.
    if (!m_source->Edit())
        return false;
    // The check value arrives as an int, and only Qt::Checked counts as true.
    if (role == Qt::CheckStateRole)
        f->setAsBoolean(value.toInt() == Qt::Checked);
    else
        f->setAsVariant(value);
    return true;
}

void TDataSetModel::attachView(QAbstractItemView *view)
{
    m_view = view;
    // The view must already have this model, since its selection model is taken here. Its
    // current-row changes drive followView.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { followView(current); });
    syncViewToCursor();
}

void TDataSetModel::followView(const QModelIndex &current)
{
    TDataSet *ds = DataSet();
    // Nothing happens while a sync is under way, when the data set is closed, or when the record
    // is already the current one.
    if (m_syncing || !ds || !ds->Active() || !current.isValid() || ds->RecNo() == current.row() + 1)
        return;
    // Guarded yields false when setRecNo throws. m_syncing stays set during the move so that the
    // scrolled notice it may cause does not move the view back.
    const bool moved = Guarded(this, [&] {
        m_syncing = true;
        const auto synced = qScopeGuard([this] { m_syncing = false; });
        ds->setRecNo(current.row() + 1);
    });
    // The record left behind could not be posted (or the move was refused): the view goes
    // back to the record the data set is still on.
    if (!moved)
        Guarded(this, [this] { syncViewToCursor(); });
}

void TDataSetModel::syncViewToCursor()
{
    TDataSet *ds = DataSet();
    // There is no view to move during a sync, with a closed data set, or before the view has a
    // selection model.
    if (!m_view || m_syncing || !ds || !ds->Active() || !m_view->selectionModel())
        return;
    const int row = ds->RecNo() - 1;
    // A record outside the rows the model knows, for example RecNo 0 on an empty set, leaves the
    // view alone.
    if (row < 0 || row >= m_rows)
        return;
    const QModelIndex cur = m_view->currentIndex();
    // Skipping when the row is already current avoids a redundant currentRowChanged.
    if (cur.isValid() && cur.row() == row)
        return;
    m_syncing = true;
    const auto synced = qScopeGuard([this] { m_syncing = false; });
    // The current column is kept. Example: current cell (2,3) with RecNo 6 becomes index(5,3).
    // Without a current cell, column 0 is used.
    m_view->setCurrentIndex(index(row, cur.isValid() ? cur.column() : 0));
}
