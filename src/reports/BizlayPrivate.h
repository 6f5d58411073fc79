#pragma once

// What the views' sources share and nobody else needs.

#include "reports/Bizlay.h"

#include <QSqlQuery>
#include <vector>

namespace bizlay {

// Runs a read and leaves the query before its first row. A statement the engine refuses
// raises the "SQL语句错误,原文如下:" error with the statement, as a record set's open does.
QSqlQuery readQuery(const QString &sql, const TDBParameters &params);

// The money format ("0.00"), and the quantity format with the same fallback should the display
// formats not have been built yet.
QString moneyFormat();
QString qtyFormat();

// The date of a value as either engine returns it (a date, or ISO text on SQLite).
QDate dateOf(const QVariant &value);

// Whether a global master set read earlier lacks a key of the rows (another workstation added
// it since), so that the lookups into it would show nothing; a closed set lacks every key.
template<class Keys>
bool lacksKey(const TRecordSet *set, const Keys &ids)
{
    if (!set)
        return false;
    TDataSet *ds = set->DataSet();
    if (!ds->Active())
        return true;
    for (const int id : ids) {
        if (ds->Lookup(QStringLiteral("Id"), id, QStringLiteral("Id")).isNull())
            return true;
    }
    return false;
}

// Rows kept in memory, handed to a data set in one fill (TDataSet::LoadFrom): a row's values
// in the order of the column names.
class TValuesReader : public TRowReader
{
public:
    explicit TValuesReader(QStringList columns)
        : m_columns(std::move(columns))
    { }
    void reserve(size_t rows) { m_values.reserve(rows * size_t(m_columns.size())); }
    void add(QVariant value) { m_values.push_back(std::move(value)); }
    size_t rowCount() const { return m_values.size() / size_t(m_columns.size()); }

    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int column) const override { return m_columns.at(column); }
    TFieldType columnType(int) const override { return TFieldType::WideString; }
    bool next() override
    {
        m_row = m_started ? m_row + 1 : 0;
        m_started = true;
        return size_t(m_row) < rowCount();
    }
    QVariant value(int column) const override
    {
        return m_values[size_t(m_row) * size_t(m_columns.size()) + size_t(column)];
    }

private:
    QStringList m_columns;
    std::vector<QVariant> m_values;
    int m_row = -1;
    bool m_started = false;
};

} // namespace bizlay
