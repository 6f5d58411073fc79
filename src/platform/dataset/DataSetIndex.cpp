// TDataSet: the view of rows (filter and sort), locate and the lookup indexes.

#include "platform/dataset/DataSetPrivate.h"
#include "platform/dataset/Filter.h"
#include "platform/dataset/RowStore.h"

#include <QScopeGuard>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>

using namespace DataSetDetail;

// ------------------------------------------------------------------------------------------
// View: filter and sort

void TDataSet::rebuildView(bool keepCurrent)
{
    // The current row is kept as a row id, not a position, so that it can be found again after
    // filtering and sorting.
    const int current = keepCurrent ? currentRow() : -1;
    // Rows marked deleted leave the base order before either the view or the sort keys are built.
    std::erase_if(m_order, [this](int r) { return m_deleted[size_t(r)]; });
    if (m_filtered && m_filter) {
        {
            // A filter naming a field this set lacks: show everything rather than leave
            // the rows in a half-built order, and let the caller report it.
            auto showAll = qScopeGuard([this] {
                m_view = m_order;
                m_cursor = m_view.empty() ? -1 : 0;
                m_bof = true;
                m_eof = m_view.empty();
                bumpVersion();
                notify(Note::DataSet);
            });
            // If bind throws, the guard shows every row unfiltered, resets the cursor and notifies
            // listeners before the exception continues.
            m_filter->bind(this);
            showAll.dismiss();
        }
        m_view.clear();
        for (int r : m_order)
            if (m_filter->matches(r))
                m_view.push_back(r);
    } else {
        m_view = m_order;
    }
    if (!m_sortFields.isEmpty() && m_view.size() > 1) {
        struct Key
        {
            const TColumn *column = nullptr;
            std::vector<QVariant> values; // calculated and lookup fields, per row
            // Texts as GBK bytes, ASCII letters folded: byte order is then the order the
            // old program's users know (Chinese by pinyin for the common characters).
            std::vector<char> bytes;
            std::vector<std::pair<quint32, quint32>> spans; // per row: offset, length
            TFieldType type;
            bool desc;
        };
        QStringEncoder gbk("GBK");
        std::vector<Key> keys;
        for (const auto &sf : std::as_const(m_sortFields)) {
            Key k;
            k.type = sf.first->DataType();
            k.desc = sf.second;
            if (sf.first->FieldKind() == TFieldKind::Data) {
                k.column = &m_store->column(sf.first->m_slot);
                // Text keys are encoded once for each row in the view, so the comparisons below do
                // not re-encode anything.
                if (isTextType(k.type) && gbk.isValid()) {
                    // Spans are indexed by row id, not by view position, so the vector covers
                    // every row in the store.
                    k.spans.resize(size_t(m_store->rowCount()));
                    for (int r : m_view) {
                        if (k.column->isNull(r))
                            continue;
                        const QByteArray encoded = gbk.encode(k.column->textAt(r));
                        const auto offset = quint32(k.bytes.size());
                        for (qsizetype i = 0; i < encoded.size(); ++i) {
                            const char ch = encoded[i];
                            // A byte of 0x81 or above begins a double-byte character, and its
                            // trail byte is copied unchanged so that it is never case-folded.
                            if (quint8(ch) >= 0x81 && i + 1 < encoded.size()) {
                                k.bytes.push_back(ch); // a double-byte character as it is
                                k.bytes.push_back(encoded[++i]);
                            } else {
                                // Only ASCII A to Z fold, e.g. "Banana" becomes "banana" and sorts
                                // after "apple".
                                k.bytes.push_back(ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch);
                            }
                        }
                        k.spans[size_t(r)] = {offset, quint32(k.bytes.size()) - offset};
                    }
                }
            } else {
                // Calculated and lookup fields are evaluated once per row with that row active,
                // and the values are cached by row id.
                k.values.resize(size_t(m_store->rowCount()));
                for (int r : m_view) {
                    ActiveRowScope scope(this, r);
                    k.values[size_t(r)] = sf.first->AsVariant();
                }
            }
            keys.push_back(std::move(k));
        }
        auto compareKey = [](const Key &k, int a, int b) -> int {
            if (!k.column) {
                const QVariant &x = k.values[size_t(a)];
                const QVariant &y = k.values[size_t(b)];
                if (x.isNull() || y.isNull())
                    return int(y.isNull()) - int(x.isNull()) == 0 ? 0 : (x.isNull() ? -1 : 1);
                if (x.typeId() == QMetaType::QString)
                    return x.toString().compare(y.toString(), Qt::CaseInsensitive);
                const auto c = QVariant::compare(x, y);
                return c == QPartialOrdering::Less ? -1 : (c == QPartialOrdering::Greater ? 1 : 0);
            }
            const TColumn &c = *k.column;
            const bool na = c.isNull(a), nb = c.isNull(b);
            if (na || nb)
                return na == nb ? 0 : (na ? -1 : 1);
            switch (k.type) {
            case TFieldType::Float:
            case TFieldType::Currency: {
                const double x = c.floatAt(a), y = c.floatAt(b);
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            case TFieldType::String:
            case TFieldType::WideString:
            case TFieldType::Memo: {
                // With no spans, because the GBK codec is unavailable, the comparison falls back
                // to case-insensitive text.
                if (k.spans.empty())
                    return c.textAt(a).compare(c.textAt(b), Qt::CaseInsensitive);
                const auto [oa, la] = k.spans[size_t(a)];
                const auto [ob, lb] = k.spans[size_t(b)];
                const int m
                        = std::memcmp(k.bytes.data() + oa, k.bytes.data() + ob, std::min(la, lb));
                if (m != 0)
                    return m < 0 ? -1 : 1;
                return la < lb ? -1 : (la > lb ? 1 : 0);
            }
            case TFieldType::Blob:
                return 0;
            default: {
                // All remaining types compare through their integer column values.
                const qint64 x = c.intAt(a), y = c.intAt(b);
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            }
        };
        // The stable sort keeps the earlier order of rows that tie on every key; desc reverses
        // only its own key.
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            for (const Key &k : keys) {
                const int c = compareKey(k, a, b);
                if (c != 0)
                    return k.desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    int pos = -1;
    if (current >= 0) {
        const auto it = std::find(m_view.begin(), m_view.end(), current);
        if (it != m_view.end())
            pos = int(it - m_view.begin());
    }
    // The cursor returns to the remembered row if it is still visible; otherwise it goes to the
    // first row, or to -1 when the view is empty.
    if (pos < 0)
        pos = m_view.empty() ? -1 : 0;
    m_cursor = pos;
    m_bof = true;
    m_eof = m_view.empty();
    m_calcRow = -1;
    // This bumps the version that lookupRow checks, so its indexes are rebuilt against the new
    // view.
    bumpVersion();
    notify(Note::DataSet);
}

void TDataSet::setFilter(const QString &filter)
{
    std::shared_ptr<TFilterExpr> expr;
    if (!filter.trimmed().isEmpty()) {
        // Parsing happens before any state changes, so a filter that fails to parse leaves the old
        // filter in place.
        expr = TFilterExpr::parse(filter);
        // Binding is postponed when the set has no fields or is inactive.
        if (!m_fields.isEmpty() && Active())
            expr->bind(this);
    }
    m_filterText = filter;
    m_filter = expr;
    if (Active() && m_filtered) {
        CheckBrowseMode();
        // A new filter does not keep the current row: the cursor goes to the first visible row.
        rebuildView(false);
        afterScroll();
    }
}

void TDataSet::setFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    if (Active()) {
        CheckBrowseMode();
        // The filter is bound before the flag changes, so a failed bind leaves filtering as it
        // was.
        if (filtered && m_filter)
            m_filter->bind(this);
    }
    m_filtered = filtered;
    if (Active()) {
        rebuildView(false);
        afterScroll();
    }
}

void TDataSet::setSort(const QString &sort)
{
    QList<QPair<TField *, bool>> fields;
    for (const QString &part : sort.split(u',', Qt::SkipEmptyParts)) {
        // Each comma-separated part is a field name with an optional asc or desc, e.g. "Name desc,
        // Id" gives Name descending, then Id ascending.
        const QStringList words = part.simplified().split(u' ');
        if (words.isEmpty() || words.first().isEmpty())
            continue;
        TField *f = FindField(words.first());
        if (!f)
            throw Exception(QStringLiteral("排序字段'%1'不存在").arg(words.first()));
        bool desc = false;
        if (words.size() > 2)
            throw Exception(QStringLiteral("排序条件'%1'有误").arg(part.trimmed()));
        if (words.size() == 2) {
            if (words[1].compare(u"desc", Qt::CaseInsensitive) == 0)
                desc = true;
            else if (words[1].compare(u"asc", Qt::CaseInsensitive) != 0)
                throw Exception(QStringLiteral("排序条件'%1'有误").arg(part.trimmed()));
        }
        fields.append({f, desc});
    }
    // Errors are thrown before this point, so an invalid sort leaves the old sort untouched; an
    // empty string clears sorting.
    m_sortText = sort;
    m_sortFields = fields;
    if (Active()) {
        CheckBrowseMode();
        // Sorting keeps the current row, unlike a filter change.
        rebuildView(true);
        afterScroll();
    }
}

// ------------------------------------------------------------------------------------------
// Locate, lookup, bookmarks

std::vector<int> TDataSet::resolveFields(const QString &names, QList<TField *> *fields) const
{
    std::vector<int> out;
    for (const QString &n : splitNames(names))
        fields->append(FieldByName(n));
    return out;
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    checkActive();
    CheckBrowseMode();
    QList<TField *> fields;
    resolveFields(keyFields, &fields);
    if (fields.isEmpty())
        return false;
    const QVariantList raw = toValueList(keyValues, fields.size());
    if (raw.size() != fields.size())
        throw Exception(QStringLiteral("查找字段与查找值的个数不一致"));
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i) {
        try {
            // Text fields compare against the raw text, and other fields against the value
            // converted to their type, so "5" finds 5 in an Integer field.
            wanted << (isTextType(fields[i]->DataType()) ? QVariant(raw[i].toString())
                                                         : fields[i]->convert(raw[i]));
        } catch (const Exception &) {
            return false; // a value the field cannot hold matches nothing
        }
        // A null key stays null after conversion and matches only null values.
        if (raw[i].isNull())
            wanted[i] = QVariant();
    }
    const Qt::CaseSensitivity cs = options.testFlag(TLocateOption::CaseInsensitive)
            ? Qt::CaseInsensitive
            : Qt::CaseSensitive;
    const bool partial = options.testFlag(TLocateOption::PartialKey);
    // Rows are scanned in view order, so the first visible match wins and filtered-out rows are
    // never found.
    for (int pos = 0; pos < int(m_view.size()); ++pos) {
        const int row = m_view[size_t(pos)];
        bool match = true;
        ActiveRowScope scope(this, row);
        for (int i = 0; i < fields.size() && match; ++i) {
            const QVariant v = fields[i]->AsVariant();
            const QVariant &w = wanted[i];
            if (v.isNull() || w.isNull()) {
                match = v.isNull() && w.isNull();
            } else if (isTextType(fields[i]->DataType())) {
                const QString s = v.toString();
                // PartialKey applies only to text fields, as a prefix match.
                match = partial ? s.startsWith(w.toString(), cs) : s.compare(w.toString(), cs) == 0;
            } else {
                match = v == w;
            }
        }
        if (match) {
            // The cursor moves only when the match is at a different position, then both the BOF
            // and EOF flags clear.
            if (pos != m_cursor)
                doScroll(pos);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

static QString indexKeyPart(const QVariant &v)
{
    // Null gets its own marker so that it cannot collide with an empty string; doubles use 17
    // digits so that distinct values give distinct keys.
    if (v.isNull())
        return QStringLiteral("\x01");
    switch (v.typeId()) {
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDateTime:
        return QString::number(dateTimeToStamp(v.toDateTime()));
    default:
        return v.toString();
    }
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues,
                          const QString &resultFields)
{
    if (!Active())
        return {};
    // The index is named by the lower-cased key list, so key lists that differ only in case share
    // one index.
    const int row = lookupRow(keyFields.toLower(), keyFields, keyValues);
    if (row < 0)
        return {};
    ActiveRowScope scope(this, row);
    const QStringList results = splitNames(resultFields);
    // One result name gives a plain value, and several give a list in the order of the names.
    if (results.size() == 1)
        return FieldByName(results.first())->AsVariant();
    QVariantList out;
    for (const QString &r : results)
        out << FieldByName(r)->AsVariant();
    return out;
}

int TDataSet::lookupRow(const QString &indexName, const QString &keyFields,
                        const QVariant &keyValues)
{
    if (!Active())
        return -1;
    // One index is kept per name and is rebuilt only when the set's version has moved since it was
    // built.
    LookupIndex &index = m_lookupIndexes[indexName];
    if (index.version != m_version) {
        index.fields.clear();
        resolveFields(keyFields, &index.fields);
        index.ints.clear();
        index.texts.clear();
        // A single Integer data field is indexed by its column integers; any other key list uses
        // joined text keys.
        const bool intKey = index.fields.size() == 1
                && index.fields.first()->DataType() == TFieldType::Integer
                && index.fields.first()->FieldKind() == TFieldKind::Data;
        if (intKey) {
            const TColumn &col = m_store->column(index.fields.first()->m_slot);
            index.ints.reserve(qsizetype(m_view.size()));
            for (int r : m_view)
                if (r != m_pendingRow && !col.isNull(r) && !index.ints.contains(col.intAt(r)))
                    index.ints.insert(col.intAt(r), r);
        } else {
            index.texts.reserve(qsizetype(m_view.size()));
            for (int r : m_view) {
                if (r == m_pendingRow)
                    continue;
                ActiveRowScope scope(this, r);
                QString key;
                for (TField *f : std::as_const(index.fields))
                    key += indexKeyPart(f->AsVariant()) + QChar(0x1f);
                if (!index.texts.contains(key))
                    index.texts.insert(key, r);
            }
        }
        index.version = m_version;
    }
    // A single Integer key also counts as an integer index when the set has no rows to index.
    const bool intIndex = !index.ints.isEmpty()
            || (index.texts.isEmpty() && index.fields.size() == 1
                && index.fields.first()->DataType() == TFieldType::Integer);
    if (intIndex
        && (keyValues.typeId() == QMetaType::LongLong || keyValues.typeId() == QMetaType::Int))
        return index.ints.value(keyValues.toLongLong(), -1); // the common case, kept short
    const QVariantList values = toValueList(keyValues, index.fields.size());
    if (values.size() != index.fields.size())
        return -1;
    try {
        if (intIndex) {
            // Other key types go through the field's convert, so the text "42" finds the key 42.
            const QVariant k = index.fields.first()->convert(values.first());
            return k.isNull() ? -1 : int(index.ints.value(k.toLongLong(), -1));
        }
        QString key;
        for (int i = 0; i < index.fields.size(); ++i)
            key += indexKeyPart(index.fields[i]->convert(values[i])) + QChar(0x1f);
        return index.texts.value(key, -1);
    } catch (const Exception &) {
        // Any conversion error during key building returns -1.
        return -1; // a value the key cannot hold matches nothing
    }
}
