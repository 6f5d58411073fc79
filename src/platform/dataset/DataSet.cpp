#include "platform/dataset/DataSet.h"

#include "platform/dataset/Filter.h"
#include "platform/dataset/RowStore.h"

#include <QStringEncoder>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const QString kNotOpen = QStringLiteral("数据集没有打开,不能执行此操作");
const QString kNotEditing = QStringLiteral("数据集不处于编辑或插入状态");

bool isTextType(TFieldType t)
{
    return t == TFieldType::String || t == TFieldType::WideString || t == TFieldType::Memo;
}

QStringList splitNames(const QString &names)
{
    QStringList out;
    for (const QString &n : names.split(u';', Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QVariantList toValueList(const QVariant &values, qsizetype count)
{
    if (count > 1 && values.canConvert<QVariantList>() && values.typeId() != QMetaType::QString)
        return values.toList();
    if (values.typeId() == QMetaType::QVariantList)
        return values.toList();
    return {values};
}

// Number text as the old FormatFloat writes it for the formats the program uses:
// ",0.00", "0.00", "#.00", "0.", "0.000", "#,##0.00"; an optional second section for
// negatives and third for zero, as there.
QString formatFloat(const QString &format, double value)
{
    const QStringList sections = format.split(u';');
    QString f = sections.value(0);
    bool negative = value < 0;
    if (negative && sections.size() > 1 && !sections[1].isEmpty()) {
        f = sections[1];
        value = -value;
        negative = false;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        f = sections[2];
    }
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return f;
    auto stripQuotes = [](QString s) {
        s.remove(u'"');
        s.remove(u'\'');
        return s;
    };
    const QString prefix = stripQuotes(f.left(first));
    const QString suffix = stripQuotes(f.mid(last + 1));
    const QString core = f.mid(first, last - first + 1);
    const bool thousands = core.contains(u',');
    const qsizetype dot = core.indexOf(u'.');
    const QString intPart = dot < 0 ? core : core.left(dot);
    const QString fracPart = dot < 0 ? QString() : core.mid(dot + 1);
    const int minInt = int(intPart.count(u'0'));
    const int minFrac = int(fracPart.count(u'0'));
    const int maxFrac = minFrac + int(fracPart.count(u'#'));

    const QString digits = QString::number(std::fabs(value), 'f', maxFrac);
    const qsizetype p = digits.indexOf(u'.');
    QString ip = p < 0 ? digits : digits.left(p);
    QString fp = p < 0 ? QString() : digits.mid(p + 1);
    while (fp.size() > minFrac && fp.endsWith(u'0'))
        fp.chop(1);
    while (ip.size() > 1 && ip.startsWith(u'0'))
        ip.remove(0, 1);
    if (ip == u"0" && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(u'0');
    if (thousands) {
        for (qsizetype i = ip.size() - 3; i > 0; i -= 3)
            ip.insert(i, u',');
    }
    bool allZero = true;
    for (QChar c : ip + fp)
        if (c.isDigit() && c != u'0')
            allZero = false;
    QString out = prefix + ip;
    if (!fp.isEmpty())
        out += u'.' + fp;
    out += suffix;
    if (negative && !allZero)
        out.prepend(u'-');
    return out;
}

// The old platform's date format letters to Qt's ("yyyy-mm-dd hh:nn:ss"); "/" is the
// date separator, which this program fixes to "-".
QString qtDateFormat(const QString &format)
{
    QString out;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            out += u'\'' + QString(literal).replace(u'\'', QStringLiteral("''")) + u'\'';
            literal.clear();
        }
    };
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i].toLower();
        qsizetype n = 1;
        while (i + n < format.size() && format[i + n].toLower() == c)
            ++n;
        if (c == u'"' || c == u'\'') {
            const qsizetype end = format.indexOf(format[i], i + 1);
            literal += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        QString token;
        if (c == u'y')
            token = n >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        else if (c == u'm')
            token = afterHour && n <= 2 ? QString(n, u'm') : QString(qMin<qsizetype>(n, 4), u'M');
        else if (c == u'd')
            token = QString(qMin<qsizetype>(n, 4), u'd');
        else if (c == u'h')
            token = QString(qMin<qsizetype>(n, 2), u'h');
        else if (c == u'n')
            token = QString(qMin<qsizetype>(n, 2), u'm');
        else if (c == u's')
            token = QString(qMin<qsizetype>(n, 2), u's');
        else if (c == u'z')
            token = QStringLiteral("zzz");
        if (!token.isEmpty()) {
            flushLiteral();
            out += token;
            if (c == u'h')
                afterHour = true;
            else if (c != u'm' && c != u'n')
                afterHour = c == u's' ? false : afterHour;
            if (c == u'm')
                afterHour = false;
        } else {
            for (qsizetype k = 0; k < n; ++k)
                literal += format[i] == u'/' ? QChar(u'-') : format[i];
        }
        i += n;
    }
    flushLiteral();
    return out;
}

// A date without a time of day shows as the date alone.
QString dateTimeText(const QDateTime &dt)
{
    return dt.time().msecsSinceStartOfDay() == 0
            ? dt.toString(QStringLiteral("yyyy-MM-dd"))
            : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString conversionError(const QString &text, TFieldType type)
{
    switch (type) {
    case TFieldType::Integer:
        return QStringLiteral("'%1'不是有效的整数值").arg(text);
    case TFieldType::Float:
    case TFieldType::Currency:
        return QStringLiteral("'%1'不是有效的浮点数值").arg(text);
    case TFieldType::DateTime:
        return QStringLiteral("'%1'不是有效的日期时间值").arg(text);
    case TFieldType::Boolean:
        return QStringLiteral("'%1'不是有效的布尔值").arg(text);
    default:
        return QStringLiteral("'%1'不是有效的值").arg(text);
    }
}

} // namespace

// ------------------------------------------------------------------------------------------
// TField

TField::TField(TDataSet *dataSet, TFieldType type, const QString &fieldName, TFieldKind kind)
    : m_dataSet(dataSet)
    , m_type(type)
    , m_kind(kind)
    , m_name(fieldName)
{
    Q_ASSERT(dataSet);
    dataSet->addField(this);
}

TField::~TField()
{
    if (m_dataSet)
        m_dataSet->removeField(this);
}

int TField::Index() const
{
    return int(m_dataSet->Fields().indexOf(const_cast<TField *>(this)));
}

void TField::setFieldName(const QString &name)
{
    m_dataSet->checkInactive("rename");
    m_name = name;
}

void TField::setLookupDataSet(TDataSet *dataSet)
{
    m_lookupDataSet = dataSet;
    m_lookupCache.valid = false;
}

int TField::DisplayWidth() const
{
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_type) {
    case TFieldType::String:
    case TFieldType::WideString:
        return m_size > 0 ? m_size : 20;
    case TFieldType::Memo:
    case TFieldType::Blob:
        return 10;
    case TFieldType::Boolean:
        return 5;
    case TFieldType::DateTime:
        return 18;
    default:
        return 10;
    }
}

bool TField::isNumeric() const
{
    return m_type == TFieldType::Integer || m_type == TFieldType::Float
            || m_type == TFieldType::Currency;
}

Qt::Alignment TField::Alignment() const
{
    if (m_alignment != Qt::Alignment())
        return m_alignment;
    return (isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant TField::lookupValue() const
{
    TDataSet *lookup = m_lookupDataSet.data();
    if (!lookup || !lookup->Active())
        return {};
    LookupCache &c = m_lookupCache;
    if (!c.valid || c.lookup != lookup || c.ownGeneration != m_dataSet->generation()
        || c.lookupGeneration != lookup->generation()) {
        c.keys.clear();
        for (const QString &k : splitNames(m_keyFields)) {
            TField *f = m_dataSet->FindField(k);
            if (!f)
                return {};
            c.keys << f;
        }
        const QStringList results = splitNames(m_lookupResultField);
        c.result = results.size() == 1 ? lookup->FindField(results.first()) : nullptr;
        c.indexName = m_lookupKeyFields.toLower();
        c.lookup = lookup;
        c.ownGeneration = m_dataSet->generation();
        c.lookupGeneration = lookup->generation();
        c.valid = true;
    }
    if (c.keys.isEmpty())
        return {};
    QVariant key;
    if (c.keys.size() == 1) {
        key = c.keys.first()->AsVariant();
        if (key.isNull())
            return {};
    } else {
        QVariantList values;
        for (TField *f : std::as_const(c.keys)) {
            const QVariant v = f->AsVariant();
            if (v.isNull())
                return {};
            values << v;
        }
        key = values;
    }
    if (!c.result)
        return lookup->Lookup(m_lookupKeyFields, key, m_lookupResultField);
    const int row = lookup->lookupRow(c.indexName, m_lookupKeyFields, key);
    if (row < 0)
        return {};
    TDataSet::ActiveRowScope scope(lookup, row);
    return c.result->AsVariant();
}

bool TField::IsNull() const
{
    return AsVariant().isNull();
}

QVariant TField::AsVariant() const
{
    return m_dataSet->readField(this);
}

QString TField::AsString() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return {};
    switch (m_type) {
    case TFieldType::Integer:
        return QString::number(v.toLongLong());
    case TFieldType::Float:
    case TFieldType::Currency:
        return QString::number(v.toDouble(), 'g', 15);
    case TFieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::DateTime:
        return dateTimeText(v.toDateTime());
    case TFieldType::Blob:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

qint64 TField::AsLargeInt() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return 0;
    if (isTextType(m_type)) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw Exception(conversionError(v.toString(), TFieldType::Integer));
        return n;
    }
    if (m_type == TFieldType::Float || m_type == TFieldType::Currency)
        return qRound64(v.toDouble());
    if (m_type == TFieldType::DateTime)
        return v.toDateTime().date().toJulianDay();
    return v.toLongLong();
}

int TField::AsInteger() const
{
    return int(AsLargeInt());
}

double TField::AsFloat() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return 0;
    if (isTextType(m_type)) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            throw Exception(conversionError(v.toString(), TFieldType::Float));
        return d;
    }
    return v.toDouble();
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = AsVariant();
    if (v.isNull())
        return {};
    if (m_type == TFieldType::DateTime)
        return v.toDateTime();
    QDateTime dt;
    if (!parseDateTimeText(v.toString(), &dt))
        throw Exception(conversionError(v.toString(), TFieldType::DateTime));
    return dt;
}

bool TField::AsBoolean() const
{
    const QVariant v = convert(AsVariant());
    return !v.isNull() && (m_type == TFieldType::Boolean ? v.toBool() : AsFloat() != 0);
}

QByteArray TField::AsBytes() const
{
    const QVariant v = AsVariant();
    if (m_type == TFieldType::Blob)
        return v.toByteArray();
    return v.toString().toUtf8();
}

QString TField::DisplayText() const
{
    return formatValue(AsVariant());
}

QString TField::formatValue(const QVariant &value) const
{
    if (value.isNull())
        return {};
    switch (m_type) {
    case TFieldType::Integer:
    case TFieldType::Float:
    case TFieldType::Currency: {
        const double d = value.toDouble();
        if (!m_displayFormat.isEmpty())
            return formatFloat(m_displayFormat, d);
        if (m_currency)
            return (d < 0 ? QStringLiteral("-¥") : QStringLiteral("¥"))
                    + formatFloat(QStringLiteral(",0.00"), std::fabs(d));
        if (m_type == TFieldType::Integer)
            return QString::number(value.toLongLong());
        return QString::number(d, 'g', 15);
    }
    case TFieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (!m_displayFormat.isEmpty())
            return dt.toString(qtDateFormat(m_displayFormat));
        return dateTimeText(dt);
    }
    case TFieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case TFieldType::Blob:
        return QStringLiteral("(BLOB)");
    case TFieldType::Memo:
    case TFieldType::String:
    case TFieldType::WideString:
        return value.toString();
    }
    return value.toString();
}

QVariant TField::convert(const QVariant &value) const
{
    if (value.isNull() || !value.isValid())
        return {};
    const int typeId = value.typeId();
    const bool isText = typeId == QMetaType::QString;
    if (isText && !isTextType(m_type) && m_type != TFieldType::Blob
        && value.toString().trimmed().isEmpty())
        return {};
    switch (m_type) {
    case TFieldType::Integer: {
        if (typeId == QMetaType::Bool)
            return QVariant(qint64(value.toBool() ? 1 : 0));
        if (typeId == QMetaType::Double || typeId == QMetaType::Float)
            return QVariant(qRound64(value.toDouble()));
        bool ok = false;
        const qint64 n
                = isText ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        if (!ok)
            throw Exception(conversionError(value.toString(), m_type));
        return QVariant(n);
    }
    case TFieldType::Float:
    case TFieldType::Currency: {
        bool ok = false;
        double d;
        if (isText) {
            QString s = value.toString().trimmed();
            s.remove(u',');
            d = s.toDouble(&ok);
        } else {
            d = value.toDouble(&ok);
        }
        if (!ok || !std::isfinite(d))
            throw Exception(conversionError(value.toString(), m_type));
        return QVariant(d);
    }
    case TFieldType::Boolean: {
        if (isText) {
            const QString s = value.toString().trimmed().toLower();
            if (s == u"true" || s == u"t" || s == u"1" || s == u"yes" || s == u"是")
                return QVariant(true);
            if (s == u"false" || s == u"f" || s == u"0" || s == u"no" || s == u"否")
                return QVariant(false);
            throw Exception(conversionError(value.toString(), m_type));
        }
        bool ok = true;
        if (typeId != QMetaType::Bool) {
            const double d = value.toDouble(&ok);
            if (!ok)
                throw Exception(conversionError(value.toString(), m_type));
            return QVariant(d != 0);
        }
        return QVariant(value.toBool());
    }
    case TFieldType::DateTime: {
        if (typeId == QMetaType::QDateTime) {
            const QDateTime dt = value.toDateTime();
            if (!dt.isValid())
                return {};
            return QVariant(QDateTime(dt.date(), dt.time()));
        }
        if (typeId == QMetaType::QDate) {
            const QDate d = value.toDate();
            return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
        }
        QDateTime dt;
        if (!parseDateTimeText(value.toString(), &dt))
            throw Exception(conversionError(value.toString(), m_type));
        return QVariant(dt);
    }
    case TFieldType::Blob:
        return QVariant(value.toByteArray());
    default:
        if (typeId == QMetaType::QDateTime || typeId == QMetaType::QDate)
            return QVariant(dateTimeText(value.toDateTime()));
        if (typeId == QMetaType::Double)
            return QVariant(QString::number(value.toDouble(), 'g', 15));
        return QVariant(value.toString());
    }
}

void TField::setAsVariant(const QVariant &value)
{
    m_dataSet->writeField(this, convert(value));
}

void TField::setAsString(const QString &value)
{
    setAsVariant(QVariant(value));
}

void TField::setAsInteger(qint64 value)
{
    setAsVariant(QVariant(value));
}

void TField::setAsFloat(double value)
{
    setAsVariant(QVariant(value));
}

void TField::setAsDateTime(const QDateTime &value)
{
    setAsVariant(value.isValid() ? QVariant(value) : QVariant());
}

void TField::setAsBoolean(bool value)
{
    setAsVariant(QVariant(value));
}

void TField::setAsBytes(const QByteArray &value)
{
    setAsVariant(QVariant(value));
}

void TField::FocusControl()
{
    if (!m_dataSet)
        return;
    for (TDataSource *s : std::as_const(m_dataSet->m_sources))
        Q_EMIT s->focusControlRequested(this);
}

void TField::Clear()
{
    m_dataSet->writeField(this, QVariant());
}

TField *CreateField(TDataSet *dataSet, TFieldType type, const QString &name, TFieldKind kind)
{
    switch (type) {
    case TFieldType::Integer:
        return new TIntegerField(dataSet, name, kind);
    case TFieldType::String:
        return new TStringField(dataSet, name, kind);
    case TFieldType::WideString:
        return new TWideStringField(dataSet, name, kind);
    case TFieldType::Memo:
        return new TMemoField(dataSet, name, kind);
    case TFieldType::Float:
        return new TFloatField(dataSet, name, kind);
    case TFieldType::Boolean:
        return new TBooleanField(dataSet, name, kind);
    case TFieldType::DateTime:
        return new TDateTimeField(dataSet, name, kind);
    case TFieldType::Currency:
        return new TCurrencyFieldBase(dataSet, name, kind);
    case TFieldType::Blob:
        return new TBlobField(dataSet, name, kind);
    }
    return nullptr;
}

// ------------------------------------------------------------------------------------------
// TDataSet: fields, open and close

TDataSet::TDataSet(QObject *parent)
    : QObject(parent)
{ }

TDataSet::~TDataSet()
{
    for (TDataSource *s : std::as_const(m_sources))
        s->m_dataSet = nullptr;
    deleteFields();
}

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

void TDataSet::addField(TField *field)
{
    checkInactive("add");
    if (FindField(field->FieldName()))
        throw Exception(QStringLiteral("字段'%1'重复").arg(field->FieldName()));
    m_fields.append(field);
}

void TDataSet::removeField(TField *field)
{
    m_fields.removeAll(field);
}

void TDataSet::ClearFields()
{
    checkInactive("clear");
    deleteFields();
}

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
        throw Exception(kNotOpen);
}

void TDataSet::checkInactive(const char *) const
{
    if (Active())
        throw Exception(QStringLiteral("数据集已打开,不能更改字段"));
}

void TDataSet::setState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    notify(Note::State);
    if (OnStateChange)
        OnStateChange(this);
}

void TDataSet::bumpVersion()
{
    ++m_version;
    Q_EMIT contentChanged();
}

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
    m_state = TDataSetState::Browse;
    rebuildView(false);
    notify(Note::State);
    if (OnStateChange)
        OnStateChange(this);
    if (AfterOpen)
        AfterOpen(this);
}

void TDataSet::Open()
{
    if (Active())
        return;
    CreateDataSet();
}

void TDataSet::CreateDataSet()
{
    if (Active())
        Close();
    if (BeforeOpen)
        BeforeOpen(this);
    openStore();
    finishOpen();
}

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
    QHash<QString, int> columns;
    for (int c = reader.columnCount() - 1; c >= 0; --c)
        columns.insert(reader.columnName(c).toLower(), c);

    struct Target
    {
        TField *field;
        int column;
    };
    std::vector<Target> targets;
    if (madeFromColumns) {
        for (int c = 0; c < int(m_fields.size()); ++c)
            targets.push_back({m_fields[c], c});
    }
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
    try {
        TRowStore &store = *m_store;
        std::vector<TColumn *> cols;
        for (const Target &t : targets)
            cols.push_back(&store.column(t.field->m_slot));
        while (reader.next()) {
            for (size_t i = 0; i < targets.size(); ++i) {
                TColumn &col = *cols[i];
                const QVariant v = reader.value(targets[i].column);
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
                        col.appendInt(v.toLongLong() != 0 ? 1 : 0);
                        continue;
                    }
                    break;
                default:
                    break;
                }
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
            m_order.push_back(row);
            m_deleted.push_back(false);
        }
    } catch (...) {
        m_store.reset();
        clearRows();
        throw;
    }
    finishOpen();
}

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
// View: filter and sort

void TDataSet::rebuildView(bool keepCurrent)
{
    const int current = keepCurrent ? currentRow() : -1;
    std::erase_if(m_order, [this](int r) { return m_deleted[size_t(r)]; });
    if (m_filtered && m_filter) {
        try {
            m_filter->bind(this);
        } catch (...) {
            // A filter naming a field this set lacks: show everything rather than leave
            // the rows in a half-built order, and let the caller report it.
            m_view = m_order;
            m_cursor = m_view.empty() ? -1 : 0;
            m_bof = true;
            m_eof = m_view.empty();
            bumpVersion();
            notify(Note::DataSet);
            throw;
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
                if (isTextType(k.type) && gbk.isValid()) {
                    k.spans.resize(size_t(m_store->rowCount()));
                    for (int r : m_view) {
                        if (k.column->isNull(r))
                            continue;
                        const QByteArray encoded = gbk.encode(k.column->textAt(r));
                        const auto offset = quint32(k.bytes.size());
                        for (qsizetype i = 0; i < encoded.size(); ++i) {
                            const char ch = encoded[i];
                            if (quint8(ch) >= 0x81 && i + 1 < encoded.size()) {
                                k.bytes.push_back(ch); // a double-byte character as it is
                                k.bytes.push_back(encoded[++i]);
                            } else {
                                k.bytes.push_back(ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch);
                            }
                        }
                        k.spans[size_t(r)] = {offset, quint32(k.bytes.size()) - offset};
                    }
                }
            } else {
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
                const qint64 x = c.intAt(a), y = c.intAt(b);
                return x < y ? -1 : (x > y ? 1 : 0);
            }
            }
        };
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
    if (pos < 0)
        pos = m_view.empty() ? -1 : 0;
    m_cursor = pos;
    m_bof = true;
    m_eof = m_view.empty();
    m_calcRow = -1;
    bumpVersion();
    notify(Note::DataSet);
}

void TDataSet::setFilter(const QString &filter)
{
    std::shared_ptr<TFilterExpr> expr;
    if (!filter.trimmed().isEmpty()) {
        expr = TFilterExpr::parse(filter);
        if (!m_fields.isEmpty() && Active())
            expr->bind(this);
    }
    m_filterText = filter;
    m_filter = expr;
    if (Active() && m_filtered) {
        CheckBrowseMode();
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
    m_sortText = sort;
    m_sortFields = fields;
    if (Active()) {
        CheckBrowseMode();
        rebuildView(true);
        afterScroll();
    }
}

// ------------------------------------------------------------------------------------------
// Cursor

int TDataSet::currentRow() const
{
    return m_cursor >= 0 && m_cursor < int(m_view.size()) ? m_view[size_t(m_cursor)] : -1;
}

int TDataSet::RecNo() const
{
    return m_cursor < 0 ? 0 : m_cursor + 1;
}

int TDataSet::RecordCount() const
{
    checkActive();
    return int(m_view.size()) - (m_pendingRow >= 0 ? 1 : 0);
}

bool TDataSet::IsEmpty() const
{
    return !Active() || m_view.empty();
}

void TDataSet::afterScroll()
{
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
    const int target = std::clamp(m_cursor + distance, 0, int(m_view.size()) - 1);
    const int moved = target - m_cursor;
    if (moved != 0)
        doScroll(target);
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
    const int target = std::clamp(recNo - 1, 0, int(m_view.size()) - 1);
    if (target != m_cursor)
        doScroll(target);
    m_bof = m_eof = false;
}

TDataSet::ActiveRowScope::ActiveRowScope(const TDataSet *ds, int row)
    : m_ds(ds)
    , m_saved(ds->m_activeOverride)
{
    ds->m_activeOverride = row;
}

TDataSet::ActiveRowScope::~ActiveRowScope()
{
    m_ds->m_activeOverride = m_saved;
}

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
    try {
        OnCalcFields(self);
    } catch (...) {
        self->m_state = saved;
        m_inCalc = false;
        throw;
    }
    self->m_state = saved;
    m_inCalc = false;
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
        throw Exception(kNotEditing + QStringLiteral(",不能修改字段'%1'").arg(field->FieldName()));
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
    try {
        if (OnNewRecord)
            OnNewRecord(this);
    } catch (...) {
        Cancel();
        throw;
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
        throw Exception(kNotEditing);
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
        throw Exception(kNotEditing);
    // Controls write even while disabled: their pending text belongs to this record.
    for (TDataSource *s : std::as_const(m_sources))
        Q_EMIT s->updateData();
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
            wanted << (isTextType(fields[i]->DataType()) ? QVariant(raw[i].toString())
                                                         : fields[i]->convert(raw[i]));
        } catch (const Exception &) {
            return false; // a value the field cannot hold matches nothing
        }
        if (raw[i].isNull())
            wanted[i] = QVariant();
    }
    const Qt::CaseSensitivity cs = options.testFlag(TLocateOption::CaseInsensitive)
            ? Qt::CaseInsensitive
            : Qt::CaseSensitive;
    const bool partial = options.testFlag(TLocateOption::PartialKey);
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
                match = partial ? s.startsWith(w.toString(), cs) : s.compare(w.toString(), cs) == 0;
            } else {
                match = v == w;
            }
        }
        if (match) {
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
    const int row = lookupRow(keyFields.toLower(), keyFields, keyValues);
    if (row < 0)
        return {};
    ActiveRowScope scope(this, row);
    const QStringList results = splitNames(resultFields);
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
    LookupIndex &index = m_lookupIndexes[indexName];
    if (index.version != m_version) {
        index.fields.clear();
        resolveFields(keyFields, &index.fields);
        index.ints.clear();
        index.texts.clear();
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
            const QVariant k = index.fields.first()->convert(values.first());
            return k.isNull() ? -1 : int(index.ints.value(k.toLongLong(), -1));
        }
        QString key;
        for (int i = 0; i < index.fields.size(); ++i)
            key += indexKeyPart(index.fields[i]->convert(values[i])) + QChar(0x1f);
        return index.texts.value(key, -1);
    } catch (const Exception &) {
        return -1; // a value the key cannot hold matches nothing
    }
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

// ------------------------------------------------------------------------------------------
// Controls

void TDataSet::DisableControls()
{
    ++m_disableCount;
}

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

TDataSource::TDataSource(TDataSet *dataSet, QObject *parent)
    : QObject(parent)
{
    setDataSet(dataSet);
}

TDataSource::~TDataSource()
{
    if (m_dataSet)
        m_dataSet->m_sources.removeAll(this);
}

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

TDataSetState TDataSource::State() const
{
    return m_dataSet ? m_dataSet->State() : TDataSetState::Inactive;
}

bool TDataSource::Edit()
{
    if (!m_dataSet || !m_dataSet->Active())
        return false;
    if (m_dataSet->State() == TDataSetState::Browse)
        m_dataSet->Edit();
    return m_dataSet->State() == TDataSetState::Edit || m_dataSet->State() == TDataSetState::Insert;
}
