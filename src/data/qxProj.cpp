/*
 * Holds process-wide copies of the key-value settings, the numbered option lists and the company
 * profile, plus a table of project command handlers. Each holder is a file-local static reached
 * through a constant global pointer. The key-value and option-list holders keep an open data set
 * over their table as a cache: reads open it on the current connection when needed and position on
 * the row, while writes go to the database first and then bring the cached row in line. The
 * company profile is loaded into plain members, saved with one upsert, and edited through a dialog
 * function installed at start-up.
 */
#include "data/qxProj.h"

#include "data/Conversions.h"
#include "data/Dialogs.h"
#include "data/Operators.h"

#include <QHash>
#include <QScopeGuard>

namespace {
TKeyValue2 s_keyValues;
TPickListSet s_pickListSet;
TCompany s_company;

// A function-local static, built on first call, so SetEditDialog and Edit never use it before it
// exists.
TCompany::EditDialog &editDialog()
{
    static TCompany::EditDialog dialog;
    return dialog;
}

// Handlers are keyed by the integer value of a TProject::Command. SetHandler replaces any earlier
// handler for the same command.
QHash<int, std::function<void()>> &projectHandlers()
{
    static QHash<int, std::function<void()>> handlers;
    return handlers;
}
} // namespace

TKeyValue2 *const gKeyValues = &s_keyValues;
TPickListSet *const gPickListSet = &s_pickListSet;
TCompany *const gCompany = &s_company;

// ------------------------------------------------------------------------------------------
// TKeyValue2

TKeyValue2::TKeyValue2()
{
    KeyIdFld = AddField<TIntegerField>(QStringLiteral("KeyId"));
    VintFld = AddField<TIntegerField>(QStringLiteral("Vint"));
    VstrFld = AddField<TMemoField>(QStringLiteral("Vstr"));
    VfloatFld = AddField<TFloatField>(QStringLiteral("Vfloat"));
    VboolFld = AddField<TBooleanField>(QStringLiteral("Vbool"));
}

bool TKeyValue2::LocateKey(int key)
{
    // The whole keyvalue table is read only when OpenOnCurrentConnection reports false, so later
    // lookups reuse the cached set.
    if (!OpenOnCurrentConnection())
        OpenSql(QStringLiteral("select * from keyvalue"));
    return DataSet()->Locate(QStringLiteral("KeyId"), key);
}

int TKeyValue2::GetInt(int key)
{
    // A missing key reads as 0, an empty string or false, and adds no row.
    return LocateKey(key) ? VintFld->AsInteger() : 0;
}

bool TKeyValue2::GetBool(int key)
{
    return LocateKey(key) && VboolFld->AsBoolean();
}

QString TKeyValue2::GetStr(int key)
{
    return LocateKey(key) ? VstrFld->AsString() : QString();
}

void TKeyValue2::SetInt(int key, int value)
{
    // Every setter writes all value columns, giving the ones it does not set 0, an empty string or
    // true, so setting one kind of value clears the others.
    WriteValues(key, QString(), value, 0, true);
}

void TKeyValue2::SetBool(int key, bool value)
{
    WriteValues(key, QString(), 0, 0, value);
}

void TKeyValue2::SetStr(int key, const QString &value)
{
    WriteValues(key, value, 0, 0, true);
}

void TKeyValue2::WriteValues(int key, const QString &text, int integer, double number, bool flag)
{
    // A key seen for the first time gets its row here, in the same statement: reading never
    // writes, and two workstations setting a new key at once leave one row.
    gDatabase->Execute(QStringLiteral("insert into keyvalue(KeyId, Vstr, Vint, Vfloat, Vbool) "
                                      "values (:KeyId, :Vstr, :Vint, :Vfloat, :Vbool) "
                                      "on conflict (KeyId) do update set Vstr=excluded.Vstr, "
                                      "Vint=excluded.Vint, Vfloat=excluded.Vfloat, "
                                      "Vbool=excluded.Vbool"),
                       {{QStringLiteral("Vstr"), text},
                        {QStringLiteral("Vint"), integer},
                        {QStringLiteral("Vfloat"), number},
                        {QStringLiteral("Vbool"), flag},
                        {QStringLiteral("KeyId"), key}});
    // After the database write, the cached set gets the same values: an existing row is edited, a
    // new key is appended.
    TDataSet *ds = DataSet();
    if (LocateKey(key)) {
        ds->Edit();
    } else {
        ds->Append();
        KeyIdFld->setAsInteger(key);
    }
    VstrFld->setAsString(text);
    VintFld->setAsInteger(integer);
    VfloatFld->setAsFloat(number);
    VboolFld->setAsBoolean(flag);
    ds->Post();
}

// ------------------------------------------------------------------------------------------
// TPickListSet

TPickListSet::TPickListSet()
{
    KeyFld = AddField<TIntegerField>(QStringLiteral("Key"), {.label = QStringLiteral("Key")});
    ListFld = AddField<TMemoField>(QStringLiteral("List"), {.label = QStringLiteral("List")});
}

void TPickListSet::EnsureOpen(bool force)
{
    if (force || !OpenOnCurrentConnection())
        OpenSql(QStringLiteral("select * from options order by Key"));
}

void TPickListSet::gotoIndex(int index)
{
    TDataSet *ds = DataSet();
    // Indexes are zero-based positions in Key order, not key values. setRecNo counts from 1, so
    // index 0 is record 1.
    if (index < 0 || index >= ds->RecordCount())
        throw Exception(QStringLiteral("选项列表%1不存在").arg(index));
    ds->setRecNo(index + 1);
}

QString TPickListSet::GetList(int index)
{
    EnsureOpen(false);
    gotoIndex(index);
    return ListFld->AsString();
}

void TPickListSet::SetList(int index, const QString &text)
{
    EnsureOpen(false);
    gotoIndex(index);
    DataSet()->Edit();
    ListFld->setAsString(text);
    DataSet()->Post();
}

void TPickListSet::SaveAll()
{
    TDataSet *ds = DataSet();
    if (!ds->Active())
        return;
    // The bookmark and DisableControls keep bound views from following the loop. The scope guard
    // restores the cursor and re-enables controls even when an update throws.
    const TBookmark mark = ds->GetBookmark();
    ds->DisableControls();
    const auto wake = qScopeGuard([ds, &mark] {
        if (ds->BookmarkValid(mark))
            ds->GotoBookmark(mark);
        ds->EnableControls();
    });
    // All lists or none: a failure half-way leaves the stored lists as they were.
    TTransaction transaction;
    for (ds->First(); !ds->Eof(); ds->Next())
        gDatabase->Execute(QStringLiteral("update options set List=:List where Key=:Key"),
                           {{QStringLiteral("List"), ListFld->AsString()},
                            {QStringLiteral("Key"), KeyFld->AsInteger()}});
    transaction.Commit();
}

int TPickListSet::Count()
{
    EnsureOpen(false);
    return DataSet()->RecordCount();
}

void TPickListSet::SetCount(int n)
{
    EnsureOpen(false);
    TDataSet *ds = DataSet();
    // Only grows: a set already holding n or more lists is left unchanged.
    if (ds->RecordCount() >= n)
        return;
    gQuerySet->OpenSql(QStringLiteral("select max(Key) from options"));
    TDataSet *q = gQuerySet->DataSet();
    // New keys continue from the largest existing one, and an empty table starts at 1. For
    // example, with 3 rows, max Key 7 and n = 5, keys 8 and 9 are inserted.
    int key = q->IsEmpty() || q->FieldCount() == 0 ? 0 : q->Fields().first()->AsInteger();
    QList<int> added;
    {
        TTransaction transaction;
        while (ds->RecordCount() + added.size() < n) {
            ++key;
            gDatabase->Execute(
                    QStringLiteral("insert into options(Key, List) values (:Key, :List)"),
                    {{QStringLiteral("Key"), key}, {QStringLiteral("List"), QVariant()}});
            added << key;
        }
        transaction.Commit();
    }
    // The cache gets the new rows only after the commit, so a failed insert never reaches it.
    for (int k : added) {
        ds->Append();
        KeyFld->setAsInteger(k);
        ListFld->setAsString(QString());
        ds->Post();
    }
}

// ------------------------------------------------------------------------------------------
// TCompany

void TCompany::Load()
{
    // Loads only when exactly one row with Id 0 comes back. Otherwise every member keeps its
    // current value.
    if (gQuerySet->OpenSql(QStringLiteral("select * from Company where Id=:Id"),
                           {{QStringLiteral("Id"), 0}})
        != 1)
        return;
    TDataSet *ds = gQuerySet->DataSet();
    // Columns the table lacks read as empty text instead of failing.
    auto text = [ds](const char *name) {
        TField *f = ds->FindField(QLatin1String(name));
        return f ? f->AsString() : QString();
    };
    Id = ds->FieldByName(QStringLiteral("Id"))->AsInteger();
    CompanyName = text("CompanyName");
    Manager = text("Manager");
    Tel = text("Tel");
    Fax = text("Fax");
    Address = text("Address");
    Zip = text("Zip");
    Profile = text("Profile");
    TField *updated = ds->FindField(QStringLiteral("Updated"));
    Updated = updated && updated->AsBoolean();
}

bool TCompany::Exists() const
{
    return gDatabase->Scalar(QStringLiteral("select 1 from Company where Id=:Id"),
                             {{QStringLiteral("Id"), Id}})
            .isValid();
}

void TCompany::Save()
{
    // The profile prints on every report: changing it takes the right, wherever it is called.
    gOperator->CheckRight(Right::CompanyInfo);
    const TDBParameters params = {
            {QStringLiteral("CompanyName"), CompanyName},
            {QStringLiteral("Manager"), Manager},
            {QStringLiteral("Tel"), Tel},
            {QStringLiteral("Fax"), Fax},
            {QStringLiteral("Address"), Address},
            {QStringLiteral("Zip"), Zip},
            {QStringLiteral("Profile"), Profile},
            {QStringLiteral("Updated"), Updated},
            {QStringLiteral("Id"), Id},
    };
    // One statement whether or not the row exists yet, so two workstations saving the first
    // profile at once do not collide.
    gDatabase->Execute(QStringLiteral("insert into Company(Id,CompanyName,Manager,Tel,Fax,"
                                      "Address,Zip,Profile,Updated) values (:Id,"
                                      ":CompanyName,:Manager,:Tel,:Fax,:Address,:Zip,"
                                      ":Profile,:Updated) on conflict (Id) do update set "
                                      "CompanyName=excluded.CompanyName,Manager=excluded.Manager,"
                                      "Tel=excluded.Tel,Fax=excluded.Fax,"
                                      "Address=excluded.Address,Zip=excluded.Zip,"
                                      "Profile=excluded.Profile,Updated=excluded.Updated"),
                       params);
}

bool TCompany::IsFilled() const
{
    // Counts the name's length in GBK bytes, so four Chinese characters or eight ASCII letters are
    // enough.
    return GbkByteLength(CompanyName) >= 8;
}

void TCompany::Edit(bool viewOnly)
{
    const EditDialog &dialog = editDialog();
    // With no dialog installed, Edit does nothing.
    if (!dialog)
        return;
    // before restores the members when the save is cancelled with EAbort. Any other error shows
    // its message, reloads the stored profile and reopens the dialog with what was entered. The
    // loop ends when the dialog returns false.
    const TCompany before = *this;
    TCompany entered = *this;
    while (dialog(entered, viewOnly)) {
        *this = entered;
        try {
            Save();
            return;
        } catch (const EAbort &) {
            *this = before;
            throw;
        } catch (const Exception &e) {
            ShowInfo(e.message());
            Load();
        }
    }
}

void TCompany::SetEditDialog(EditDialog dialog)
{
    editDialog() = std::move(dialog);
}

// ------------------------------------------------------------------------------------------
// TProject

void TProject::SetHandler(Command command, std::function<void()> handler)
{
    projectHandlers()[int(command)] = std::move(handler);
}

void TProject::Run(Command command)
{
    // value returns an empty function for an unregistered command, so running it does nothing.
    const auto handler = projectHandlers().value(int(command));
    if (handler)
        handler();
}
