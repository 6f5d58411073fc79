/*
 * Keeps the typed columns of a row store and converts text to date-time stamps. Each column holds
 * one null flag per row plus one slot per row in the vector for its type; integers, booleans and
 * date-time stamps share the integer vector. Rows grow through appendNull or a typed append call,
 * each pushing one flag and one value. TRowStore either adds whole rows of nulls or counts a row
 * once the caller has appended to every column by hand. set and get convert between QVariant and
 * the stored form.
 */
#include "platform/dataset/RowStore.h"

TColumn::TColumn(TFieldType type)
    : m_type(type)
{ }

void TColumn::reserve(size_t rows)
{
    // Only the null flags and the vector this type uses are reserved; the default branch covers
    // integer, boolean and date-time columns.
    m_null.reserve(rows);
    switch (m_type) {
    case TFieldType::Float:
    case TFieldType::Currency:
        m_floats.reserve(rows);
        break;
    case TFieldType::String:
    case TFieldType::WideString:
    case TFieldType::Memo:
        m_spans.reserve(rows);
        break;
    case TFieldType::Blob:
        m_blobs.reserve(rows);
        break;
    default:
        m_ints.reserve(rows);
    }
}

void TColumn::appendNull()
{
    // A null still takes a zeroed slot, so a row number indexes the flags and the values alike.
    m_null.push_back(true);
    switch (m_type) {
    case TFieldType::Float:
    case TFieldType::Currency:
        m_floats.push_back(0);
        break;
    case TFieldType::String:
    case TFieldType::WideString:
    case TFieldType::Memo:
        m_spans.push_back({0, 0});
        break;
    case TFieldType::Blob:
        m_blobs.emplace_back();
        break;
    default:
        m_ints.push_back(0);
    }
}

void TColumn::appendInt(qint64 v)
{
    m_null.push_back(false);
    m_ints.push_back(v);
}

void TColumn::appendFloat(double v)
{
    m_null.push_back(false);
    m_floats.push_back(v);
}

void TColumn::appendText(QStringView v)
{
    m_null.push_back(false);
    // The span records where this row's characters begin in the shared pool: "ab" appended after 5
    // pooled characters gets offset 5, length 2.
    const auto offset = quint32(m_chars.size());
    m_chars.insert(m_chars.end(), v.utf16(), v.utf16() + v.size());
    m_spans.push_back({offset, quint32(v.size())});
}

void TColumn::appendBytes(const QByteArray &v)
{
    m_null.push_back(false);
    m_blobs.push_back(v);
}

void TColumn::set(int row, const QVariant &value)
{
    const auto r = size_t(row);
    // Only the flag changes, and the old value stays in its slot behind it.
    if (value.isNull()) {
        m_null[r] = true;
        return;
    }
    m_null[r] = false;
    switch (m_type) {
    case TFieldType::Integer:
        m_ints[r] = value.toLongLong();
        break;
    case TFieldType::Boolean:
        m_ints[r] = value.toBool() ? 1 : 0;
        break;
    case TFieldType::DateTime:
        m_ints[r] = dateTimeToStamp(value.toDateTime());
        break;
    case TFieldType::Float:
    case TFieldType::Currency:
        m_floats[r] = value.toDouble();
        break;
    case TFieldType::String:
    case TFieldType::WideString:
    case TFieldType::Memo: {
        const QString s = value.toString();
        // A new text goes to the end of the pool instead of over the old characters, since it may
        // be longer; the old characters remain unused.
        const auto offset = quint32(m_chars.size());
        m_chars.insert(m_chars.end(), s.utf16(), s.utf16() + s.size());
        m_spans[r] = {offset, quint32(s.size())};
        break;
    }
    case TFieldType::Blob:
        m_blobs[r] = value.toByteArray();
        break;
    }
}

QVariant TColumn::get(int row) const
{
    // Null rows are checked first because their slots hold zeros or stale values.
    if (isNull(row))
        return {};
    switch (m_type) {
    case TFieldType::Integer:
        return QVariant(intAt(row));
    case TFieldType::Boolean:
        return QVariant(boolAt(row));
    case TFieldType::DateTime:
        return QVariant(stampToDateTime(stampAt(row)));
    case TFieldType::Float:
    case TFieldType::Currency:
        return QVariant(floatAt(row));
    case TFieldType::String:
    case TFieldType::WideString:
    case TFieldType::Memo:
        return QVariant(textAt(row).toString());
    case TFieldType::Blob:
        return QVariant(bytesAt(row));
    }
    return {};
}

int TRowStore::addColumn(TFieldType type)
{
    m_columns.emplace_back(type);
    // A column added after rows exist is padded with nulls so its length matches m_rows.
    for (int i = 0; i < m_rows; ++i)
        m_columns.back().appendNull();
    return int(m_columns.size()) - 1;
}

int TRowStore::appendNullRow()
{
    for (auto &c : m_columns)
        c.appendNull();
    // Returns the count before the increment: with 3 rows the new row is number 3.
    return m_rows++;
}

void TRowStore::reserve(size_t rows)
{
    for (auto &c : m_columns)
        c.reserve(rows);
}

// Reads count decimal digits starting at from; on any non-digit it returns false and leaves *out
// unchanged. Callers check the length before each call.
static bool digits(QStringView s, int from, int count, int *out)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *out = v;
    return true;
}

bool parseStampText(QStringView text, qint64 *out)
{
    QStringView s = text.trimmed();
    int y, m, d, hh = 0, mm = 0, ss = 0, ms = 0;
    // The fast path covers what the engines hand out; people's "2005-2-1" goes the long way.
    if (s.size() >= 10 && (s[4] == u'-' || s[4] == u'/') && s[7] == s[4] && digits(s, 0, 4, &y)
        && digits(s, 5, 2, &m) && digits(s, 8, 2, &d)) {
        // The fast path accepts only a blank or 'T' followed by hh:mm, then optionally :ss and a
        // fraction; any other tail fails outright instead of trying the slower formats.
        if (s.size() > 10) {
            if ((s[10] != u' ' && s[10] != u'T') || s.size() < 16 || s[13] != u':'
                || !digits(s, 11, 2, &hh) || !digits(s, 14, 2, &mm))
                return false;
            if (s.size() >= 19) {
                if (s[16] != u':' || !digits(s, 17, 2, &ss))
                    return false;
                if (s.size() > 20 && s[19] == u'.') {
                    // At most three fraction digits are read and scaled to milliseconds: ".5"
                    // reads 5, then two multiplications give 500.
                    const int n = int(qMin<qsizetype>(3, s.size() - 20));
                    if (!digits(s, 20, n, &ms))
                        return false;
                    for (int i = n; i < 3; ++i)
                        ms *= 10;
                } else if (s.size() > 19) {
                    return false;
                }
            } else if (s.size() != 16) {
                return false;
            }
        }
        // Invalid parts such as month 13 or hour 25 make QDate or QTime invalid, so the text is
        // rejected.
        const QDate date(y, m, d);
        const QTime time(hh, mm, ss, ms);
        if (!date.isValid() || !time.isValid())
            return false;
        *out = date.toJulianDay() * 86400000LL + time.msecsSinceStartOfDay();
        return true;
    }
    // Each format is tried in order and the first valid result wins; "yyyyMMdd" takes bare digits
    // such as "20050221".
    const QString str = s.toString();
    for (const char *fmt :
         {"yyyy-M-d", "yyyy/M/d", "yyyy-M-d H:m:s", "yyyy/M/d H:m:s", "yyyy-M-d H:m", "yyyyMMdd"}) {
        const QDateTime dt = QDateTime::fromString(str, QLatin1String(fmt));
        if (dt.isValid()) {
            *out = dateTimeToStamp(dt);
            return true;
        }
    }
    return false;
}

bool parseDateTimeText(QStringView text, QDateTime *out)
{
    qint64 stamp;
    // The text goes through the same stamp parsing, then converts back, so both functions accept
    // the same forms.
    if (!parseStampText(text, &stamp))
        return false;
    *out = stampToDateTime(stamp);
    return true;
}
