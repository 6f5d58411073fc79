#pragma once

// Typed column storage behind a data set. Texts live in one character pool per column
// (offset and length per row), so a million rows cost a few allocations, not millions.
// Rows are only ever added; a changed text is appended to the pool and the old characters
// stay unused until the data set is reopened.

#include "platform/dataset/DataSet.h"

#include <QByteArray>
#include <QDate>
#include <QStringView>
#include <cstdint>
#include <vector>

// Date-times are kept as milliseconds counted from the Julian day 0 so that comparing and
// sorting them is comparing integers, and no time zone ever enters.
inline qint64 dateTimeToStamp(const QDateTime &dt)
{
    return dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
}
inline QDateTime stampToDateTime(qint64 stamp)
{
    const qint64 day = stamp / 86400000LL;
    const int ms = int(stamp % 86400000LL);
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms));
}

class TColumn
{
public:
    explicit TColumn(TFieldType type);

    TFieldType type() const { return m_type; }
    bool isNull(int row) const { return m_null[size_t(row)]; }
    qint64 intAt(int row) const { return m_ints[size_t(row)]; }
    double floatAt(int row) const { return m_floats[size_t(row)]; }
    bool boolAt(int row) const { return m_ints[size_t(row)] != 0; }
    qint64 stampAt(int row) const { return m_ints[size_t(row)]; }
    QStringView textAt(int row) const
    {
        const auto &r = m_spans[size_t(row)];
        return QStringView(m_chars.data() + r.offset, qsizetype(r.length));
    }
    const QByteArray &bytesAt(int row) const { return m_blobs[size_t(row)]; }

    void appendNull();
    void appendInt(qint64 v);
    void appendFloat(double v);
    void appendText(QStringView v);
    void appendBytes(const QByteArray &v);

    // Stores a converted value (the field's type) into an existing row.
    void set(int row, const QVariant &value);
    QVariant get(int row) const;
    void reserve(size_t rows);

private:
    struct Span
    {
        quint32 offset;
        quint32 length;
    };
    TFieldType m_type;
    std::vector<bool> m_null;
    std::vector<qint64> m_ints; // integers, booleans, date-time stamps
    std::vector<double> m_floats;
    std::vector<Span> m_spans;
    std::vector<char16_t> m_chars;
    std::vector<QByteArray> m_blobs;
};

class TRowStore
{
public:
    int addColumn(TFieldType type);
    TColumn &column(int i) { return m_columns[size_t(i)]; }
    const TColumn &column(int i) const { return m_columns[size_t(i)]; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }
    // Adds a row of nulls and returns its number.
    int appendNullRow();
    // After appending one value to every column by hand.
    void commitRow() { ++m_rows; }
    void reserve(size_t rows);

private:
    std::vector<TColumn> m_columns;
    int m_rows = 0;
};

// Text to date-time for the forms the databases hand out ("2005-02-21",
// "2005-02-21 10:11:12", "2005-02-21T10:11:12.123"); false when it is none of them.
bool parseDateTimeText(QStringView text, QDateTime *out);
bool parseStampText(QStringView text, qint64 *stamp);
