#include "data/RecordSet.h"

#include "data/Dialogs.h"

#include <QScopeGuard>

#include <QElapsedTimer>
#include <QSqlField>
#include <QSqlRecord>

namespace {

// A positioned query as the rows of a data set.
class QueryReader : public TRowReader
{
public:
    explicit QueryReader(QSqlQuery &query)
        : m_query(query)
        , m_record(query.record())
    { }
    int columnCount() const override { return m_record.count(); }
    QString columnName(int column) const override { return m_record.fieldName(column); }
    TFieldType columnType(int column) const override
    {
        switch (m_record.field(column).metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return TFieldType::Integer;
        case QMetaType::Double:
        case QMetaType::Float:
            return TFieldType::Float;
        case QMetaType::Bool:
            return TFieldType::Boolean;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
        case QMetaType::QTime:
            return TFieldType::DateTime;
        case QMetaType::QByteArray:
            return TFieldType::Blob;
        default:
            return TFieldType::WideString;
        }
    }
    bool next() override { return m_query.next(); }
    QVariant value(int column) const override { return m_query.value(column); }

private:
    QSqlQuery &m_query;
    QSqlRecord m_record;
};

TRecordSet s_querySet;

// Moves through or reloads the data set with its controls quiet; they wake up however the
// work ends.
template<class Work>
void withControlsDisabled(TDataSet *dataSet, Work &&work)
{
    dataSet->DisableControls();
    const auto wake = qScopeGuard([dataSet] { dataSet->EnableControls(); });
    work();
}

// A read that failed: the statement and the engine's words, shown once where the command
// ends.
EStatementError statementError(const QString &sql, const QString &why, const QString &code)
{
    return EStatementError(QStringLiteral("SQL语句错误,原文如下:\r\n") + sql
                                   + QStringLiteral("\r\n\r\n错误提示:\r\n") + why,
                           why, sql, code);
}

// Writes the values into the record being edited and posts it; a value the field refuses
// leaves the data set as it was.
void postValues(TDataSet *dataSet, const TRecordSet::TFieldValues &values)
{
    try {
        for (const auto &[field, value] : values)
            field->setAsVariant(value);
        dataSet->Post();
    } catch (...) {
        dataSet->Cancel();
        throw;
    }
}

} // namespace

TRecordSet *const gQuerySet = &s_querySet;

// ------------------------------------------------------------------------------------------
// TRecordSet

TRecordSet::TRecordSet()
    : m_dataSet(new TDataSet)
{ }

TRecordSet::~TRecordSet() = default;

void applyFieldOptions(TField *field, const TFieldOptions &options)
{
    field->setVisible(options.visible);
    if (!options.label.isEmpty())
        field->setDisplayLabel(options.label);
    if (options.size >= 0)
        field->setSize(options.size);
}

int TRecordSet::OpenSql(const QString &sql, const TDBParameters &params)
{
    m_dataSet->Close();
    m_sql = sql;
    m_params = params;
    // A set without declared fields takes the columns of each result as they come.
    if (!m_declared)
        m_dataSet->ClearFields();
    try {
        QSqlQuery query = gDatabase->OpenQuery(sql, params);
        QueryReader reader(query);
        m_dataSet->LoadFrom(reader);
        m_generation = gDatabase->ConnectionGeneration();
    } catch (const EStatementError &e) {
        throw statementError(sql, e.engineText(), e.nativeCode());
    } catch (const EDatabaseError &) {
        // A lost connection, a locked or damaged database: their own words say more.
        throw;
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        // The result does not fit the declared fields.
        throw statementError(sql, e.message(), QString());
    }
    return m_dataSet->RecordCount();
}

bool TRecordSet::OpenOnCurrentConnection() const
{
    return m_dataSet->Active() && m_generation == gDatabase->ConnectionGeneration();
}

QString TRecordSet::JoinValues(TField *field, const QString &separator)
{
    TDataSet *ds = field ? field->DataSet() : nullptr;
    if (!ds || !ds->Active() || ds->IsEmpty())
        return QString();
    QStringList values;
    for (ds->First(); !ds->Eof(); ds->Next())
        values << field->AsString();
    return values.join(separator);
}

void TRecordSet::Refresh()
{
    if (!m_dataSet->Active())
        return;
    withControlsDisabled(m_dataSet.get(), [this] { OpenSql(m_sql, m_params); });
}

void TRecordSet::PostEdits()
{
    const TDataSetState state = m_dataSet->State();
    if (state == TDataSetState::Edit || state == TDataSetState::Insert)
        m_dataSet->UpdateRecord();
}

double TRecordSet::SumField(TField *field)
{
    TDataSet *ds = field->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return 0;
    double sum = 0;
    withControlsDisabled(ds, [&] {
        const TBookmark mark = ds->GetBookmark();
        for (ds->First(); !ds->Eof(); ds->Next())
            sum += field->AsFloat();
        if (ds->BookmarkValid(mark))
            ds->GotoBookmark(mark);
    });
    return sum;
}

namespace {

// Whether a caption is one a user can read: key fields carry internal ones such as "HouseId"
// or "客户(ID)".
bool isInternalCaption(const QString &caption)
{
    if (caption.contains(QLatin1String("(ID)"), Qt::CaseInsensitive))
        return true;
    for (const QChar c : caption) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

// A hidden key field (a department's or a customer's Id) is entered through the visible lookup
// field that shows its name; where the key's own caption is an internal one, the user knows the
// field by the lookup's caption ("部门", not "HouseId").
TField *shownFieldOf(TField *field)
{
    if (field->Visible() || !field->DataSet() || !isInternalCaption(field->DisplayLabel()))
        return field;
    for (TField *f : field->DataSet()->Fields()) {
        if (f->FieldKind() == TFieldKind::Lookup && f->Visible()
            && f->KeyFields().compare(field->FieldName(), Qt::CaseInsensitive) == 0)
            return f;
    }
    return field;
}

} // namespace

bool TRecordSet::CheckRequired(const QList<TField *> &fields)
{
    for (TField *f : fields) {
        if (f && f->IsNull()) {
            TField *shown = shownFieldOf(f);
            shown->FocusControl();
            ShowInfo(QStringLiteral("必须填写%1").arg(shown->DisplayLabel()));
            return true;
        }
    }
    return false;
}

void TRecordSet::Delete()
{
    if (!m_dataSet->IsEmpty())
        m_dataSet->Delete();
}

void TRecordSet::DeleteAll()
{
    if (!m_dataSet->Active())
        return;
    // From the end: each delete is then cheap, and the events are those of single deletes.
    withControlsDisabled(m_dataSet.get(), [this] {
        while (m_dataSet->RecordCount() > 0) {
            m_dataSet->Last();
            m_dataSet->Delete();
        }
    });
}

void TRecordSet::MirrorAppend(const TFieldValues &values)
{
    m_dataSet->Append();
    postValues(m_dataSet.get(), values);
}

bool TRecordSet::MirrorUpdate(TField *keyField, const QVariant &key, const TFieldValues &values)
{
    if (!m_dataSet->Active() || !m_dataSet->Locate(keyField->FieldName(), key))
        return false;
    m_dataSet->Edit();
    postValues(m_dataSet.get(), values);
    return true;
}

bool TRecordSet::MirrorDelete(TField *keyField, const QVariant &key)
{
    if (!m_dataSet->Active() || !m_dataSet->Locate(keyField->FieldName(), key))
        return false;
    m_dataSet->Delete();
    return true;
}

bool TRecordSet::DeleteById(const QString &table, TField *idField)
{
    if (m_dataSet->IsEmpty())
        return false;
    try {
        gDatabase->Execute(QStringLiteral("delete from %1 where Id=:Id").arg(table),
                           {{QStringLiteral("Id"), idField->AsVariant()}});
        TRecordSet::Delete();
    } catch (const EIntegrityError &e) {
        // Only a refusal by a reference is the integrity message's; a lost connection or a
        // locked file say what they are where the command ends.
        ShowIntegrityError(e.engineText());
        return false;
    }
    return true;
}

// ------------------------------------------------------------------------------------------
// TQxClientDataSet

TQxClientDataSet::TQxClientDataSet()
    : m_dataSet(new TDataSet)
{ }

TQxClientDataSet::~TQxClientDataSet()
{
    m_dataSet->Close();
}

void TQxClientDataSet::CreateDataSet()
{
    m_dataSet->CreateDataSet();
}

// ------------------------------------------------------------------------------------------

void ShowIntegrityError(const QString &text)
{
    ShowInfo(QStringLiteral(
                     "为了数据的完整性,现在不能删除该记录.\r\n"
                     "因为至少有一个表已经关联到该记录,除非先删除关联表中的记录.\r\n"
                     "如果是清除演示数据,请选择菜单里相应的功能来操作. 以下是原文描述:\r\n\r\n")
             + text);
}

bool CheckDataSetOpen(TDataSet *dataSet)
{
    if (dataSet && dataSet->Active())
        return true;
    ShowInfo(QStringLiteral("\r\n系统提示：请先打开数据集再操作."));
    return false;
}
