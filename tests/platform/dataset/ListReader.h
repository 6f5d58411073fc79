/*
 * Feeds TDataSet::LoadFrom from lists held in memory. Each column has a name and a declared type.
 * next() must be called before the first value(), because the position starts before row 0.
 */
#pragma once

#include "platform/dataset/DataSet.h"

#include <QList>
#include <QStringList>
#include <QVariant>

// Rows handed over the way a query gives them (SQLite: dates as text, flags as 0/1).
class ListReader : public TRowReader
{
public:
    ListReader(QStringList names, QList<TFieldType> types, QList<QVariantList> rows)
        : m_names(std::move(names))
        , m_types(std::move(types))
        , m_rows(std::move(rows))
    { }
    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int c) const override { return m_names[c]; }
    TFieldType columnType(int c) const override { return m_types[c]; }
    bool next() override { return ++m_pos < m_rows.size(); }
    // QList::value returns an invalid QVariant when a row is too short, so missing cells arrive as
    // nulls.
    QVariant value(int c) const override { return m_rows[m_pos].value(c); }

private:
    QStringList m_names;
    QList<TFieldType> m_types;
    QList<QVariantList> m_rows;
    qsizetype m_pos = -1;
};
