#pragma once

#include "platform/dataset/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

class QAbstractItemView;

// The item model of every grid: one row per record of the data set (as filtered and
// sorted), one column per visible field in field order. Cells show the fields' display
// texts with their alignment; editing a cell moves to its record, puts the data set into
// edit state and writes the field. Read-only, calculated and lookup fields stay read-only.
class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TDataSetModel(TDataSource *source, QObject *parent = nullptr);

    TDataSource *DataSource() const { return m_source; }
    TDataSet *DataSet() const { return m_source ? m_source->DataSet() : nullptr; }
    // The field shown in a column, and the column of a field (-1 when hidden).
    TField *fieldAt(int column) const;
    int columnOf(const TField *field) const;

    // Keeps the view's current row and the data set's current record together, both ways.
    // Call after the view got this model.
    void attachView(QAbstractItemView *view);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Re-reads the columns (after fields changed their visibility or order).
    void refreshColumns();

    // What setData does, raising the error instead of reporting it: for a view that
    // handles a refused value itself (the data grid closes its editor and cancels).
    bool writeCell(const QModelIndex &index, const QVariant &value, int role);

private:
    // The overrides' work; the overrides run it guarded.
    QVariant cellData(const QModelIndex &index, int role) const;
    QVariant headerCell(int section, Qt::Orientation orientation, int role) const;
    Qt::ItemFlags cellFlags(const QModelIndex &index) const;
    void followView(const QModelIndex &current);
    void reset();
    void onInserted(int position);
    void onRemoved(int position);
    void onRecordChanged(int position);
    void onLookupChanged();
    void syncViewToCursor();

    QPointer<TDataSource> m_source;
    QList<TField *> m_columns;
    QList<QPointer<TDataSet>> m_lookupSets;
    int m_rows = 0;
    QPointer<QAbstractItemView> m_view;
    bool m_syncing = false;
};
