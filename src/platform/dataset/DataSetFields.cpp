// TField: types, conversion and display of values.

#include "platform/dataset/DataSetPrivate.h"
#include "platform/dataset/RowStore.h"

#include <cmath>

using namespace DataSetDetail;

namespace {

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
    if (!NumberFormatDigitSpan(f, first, last))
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

// Builds the message thrown when text cannot become a value of the given type; Float and Currency
// share one message, and types without a case of their own get a generic one.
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
    // Each field adds itself to its data set as it is built, so a data set is required.
    Q_ASSERT(dataSet);
    dataSet->addField(this);
}

TField::~TField()
{
    // The data set can be null here, and then there is nothing to detach from.
    if (m_dataSet)
        m_dataSet->removeField(this);
}

int TField::Index() const
{
    // Position in the owning set's field list, or -1 if the set no longer lists this field.
    return int(m_dataSet->Fields().indexOf(const_cast<TField *>(this)));
}

void TField::setFieldName(const QString &name)
{
    // The rename happens only after the data set's inactive check, so a name cannot change under
    // an open set.
    m_dataSet->checkInactive("rename");
    m_name = name;
}

void TField::setLookupDataSet(TDataSet *dataSet)
{
    m_lookupDataSet = dataSet;
    // Marks the cache stale so that the next lookupValue resolves the key and result fields
    // against the new set.
    m_lookupCache.valid = false;
}

int TField::DisplayWidth() const
{
    // An explicit width wins; otherwise the width comes from the type, e.g. a String field with
    // size 0 gets 20.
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
    // An alignment set on the field wins; the default is right for numbers and left for everything
    // else.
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
    // The cache is rebuilt when it is marked stale, when the lookup set has changed, or when the
    // generation of either set has moved since the last build.
    if (!c.valid || c.lookup != lookup || c.ownGeneration != m_dataSet->generation()
        || c.lookupGeneration != lookup->generation()) {
        c.keys.clear();
        for (const QString &k : splitNames(m_keyFields)) {
            TField *f = m_dataSet->FindField(k);
            // An unknown key field gives null and leaves the cache stale, so the next call
            // resolves the names again.
            if (!f)
                return {};
            c.keys << f;
        }
        const QStringList results = splitNames(m_lookupResultField);
        // A single result field can be read straight from the matching row; several result names
        // take the slower Lookup path, which returns a list.
        c.result = results.size() == 1 ? lookup->FindField(results.first()) : nullptr;
        // The lower-cased key list is the same index name that TDataSet::Lookup uses, so both
        // paths share one index in the lookup set.
        c.indexName = m_lookupKeyFields.toLower();
        c.lookup = lookup;
        c.ownGeneration = m_dataSet->generation();
        c.lookupGeneration = lookup->generation();
        c.valid = true;
    }
    if (c.keys.isEmpty())
        return {};
    QVariant key;
    // A single key field is passed as a plain value and several as a QVariantList; a null in any
    // key part means no match.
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
    // Moves the lookup set onto the found row only while the result is read.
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
        // Float and Currency print with up to 15 significant digits, e.g. 0.1 gives "0.1" and not
        // its full binary expansion.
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
    // Text is trimmed and parsed, so " 42 " gives 42, while "4x" throws a conversion error.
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
    // The 64-bit value is narrowed to int.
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
    // The value first goes through convert; for a type other than Boolean the result is true when
    // AsFloat is non-zero, so numeric text such as "0" gives false.
    return !v.isNull() && (m_type == TFieldType::Boolean ? v.toBool() : AsFloat() != 0);
}

QByteArray TField::AsBytes() const
{
    const QVariant v = AsVariant();
    // Every type except Blob is returned as the UTF-8 bytes of its text form.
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
        // A display format wins over the currency flag, and the currency flag wins over the plain
        // number text.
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
        // Blob contents are never shown as text, only as this marker.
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
    // Blank or whitespace-only text written to a non-text, non-Blob field becomes null instead of
    // a parse error.
    if (isText && !isTextType(m_type) && m_type != TFieldType::Blob
        && value.toString().trimmed().isEmpty())
        return {};
    switch (m_type) {
    case TFieldType::Integer: {
        if (typeId == QMetaType::Bool)
            return QVariant(qint64(value.toBool() ? 1 : 0));
        // Floating input rounds into Integer fields, so 3.6 is stored as 4.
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
            // Thousands commas are dropped before parsing, so "1,234.5" becomes 1234.5; infinite
            // and NaN results are rejected below.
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
            // Words are matched after trimming and lower-casing, so " YES " is true; any other
            // text throws.
            if (s == u"true" || s == u"t" || s == u"1" || s == u"yes" || s == u"是")
                return QVariant(true);
            if (s == u"false" || s == u"f" || s == u"0" || s == u"no" || s == u"否")
                return QVariant(false);
            throw Exception(conversionError(value.toString(), m_type));
        }
        bool ok = true;
        if (typeId != QMetaType::Bool) {
            // Non-Bool, non-text input counts as true when its numeric value is non-zero.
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
            // The date-time is rebuilt from its date and time parts, so any time-zone setting on
            // the input is dropped.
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
        // Text fields store dates as dateTimeText writes them and doubles with 15 significant
        // digits, the same forms AsString produces.
        if (typeId == QMetaType::QDateTime || typeId == QMetaType::QDate)
            return QVariant(dateTimeText(value.toDateTime()));
        if (typeId == QMetaType::Double)
            return QVariant(QString::number(value.toDouble(), 'g', 15));
        return QVariant(value.toString());
    }
}

void TField::setAsVariant(const QVariant &value)
{
    // Every setter passes through convert, so conversion errors are thrown before the data set is
    // written.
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
    // An invalid date-time clears the field.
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
    // Each data source attached to the set is asked to focus the control bound to this field.
    for (TDataSource *s : std::as_const(m_dataSet->m_sources))
        Q_EMIT s->focusControlRequested(this);
}

void TField::Clear()
{
    // Null is written directly, without passing through convert.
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
        // Currency fields are created as TCurrencyFieldBase.
        return new TCurrencyFieldBase(dataSet, name, kind);
    case TFieldType::Blob:
        return new TBlobField(dataSet, name, kind);
    }
    // Reached only for a type value not listed above.
    return nullptr;
}

bool NumberFormatDigitSpan(const QString &section, qsizetype &first, qsizetype &last)
{
    // Finds the first and last positions of the characters 0, #, . and , in the section, e.g.
    // "Total: 0.00" gives 7 and 10; false when none occur.
    first = last = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return first >= 0;
}
