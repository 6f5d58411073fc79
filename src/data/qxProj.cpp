#include "data/qxProj.h"

#include "data/Conversions.h"
#include "data/Dialogs.h"
#include "data/Operators.h"

#include <QHash>

namespace {
TKeyValue2 s_keyValues;
TPickListSet s_pickListSet;
TCompany s_company;

TCompany::EditDialog &editDialog()
{
    static TCompany::EditDialog dialog;
    return dialog;
}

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

void TKeyValue2::LocateKey(int key)
{
    // Twice at most: a key seen the first time gets its row, then is found.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!OpenOnCurrentConnection())
            OpenSql(QStringLiteral("select * from keyvalue"));
        if (DataSet()->Locate(QStringLiteral("KeyId"), key))
            return;
        DataSet()->Close();
        gDatabase->Execute(QStringLiteral("insert into keyvalue(KeyId) values (:KeyId)"),
                           {{QStringLiteral("KeyId"), key}});
    }
    throw Exception(QStringLiteral("设置项%1无法写入keyvalue表").arg(key));
}

int TKeyValue2::GetInt(int key)
{
    LocateKey(key);
    return VintFld->AsInteger();
}

bool TKeyValue2::GetBool(int key)
{
    LocateKey(key);
    return VboolFld->AsBoolean();
}

QString TKeyValue2::GetStr(int key)
{
    LocateKey(key);
    return VstrFld->AsString();
}

void TKeyValue2::SetInt(int key, int value)
{
    LocateKey(key);
    WriteValues(key, QString(), value, 0, true);
}

void TKeyValue2::SetBool(int key, bool value)
{
    LocateKey(key);
    WriteValues(key, QString(), 0, 0, value);
}

void TKeyValue2::SetStr(int key, const QString &value)
{
    LocateKey(key);
    WriteValues(key, value, 0, 0, true);
}

void TKeyValue2::WriteValues(int key, const QString &text, int integer, double number, bool flag)
{
    gDatabase->Execute(QStringLiteral("update keyvalue set Vstr=:Vstr, Vint=:Vint, "
                                      "Vfloat=:Vfloat, Vbool=:Vbool where KeyId=:KeyId"),
                       {{QStringLiteral("Vstr"), text},
                        {QStringLiteral("Vint"), integer},
                        {QStringLiteral("Vfloat"), number},
                        {QStringLiteral("Vbool"), flag},
                        {QStringLiteral("KeyId"), key}});
    TDataSet *ds = DataSet();
    ds->Edit();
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
    KeyFld = AddField<TIntegerField>(QStringLiteral("Key"), -1, true, QStringLiteral("Key"));
    ListFld = AddField<TMemoField>(QStringLiteral("List"), -1, true, QStringLiteral("List"));
}

void TPickListSet::EnsureOpen(bool force)
{
    if (force || !OpenOnCurrentConnection())
        OpenSql(QStringLiteral("select * from options order by Key"));
}

void TPickListSet::gotoIndex(int index)
{
    TDataSet *ds = DataSet();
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
    const TBookmark mark = ds->GetBookmark();
    ds->DisableControls();
    try {
        for (ds->First(); !ds->Eof(); ds->Next())
            gDatabase->Execute(QStringLiteral("update options set List=:List where Key=:Key"),
                               {{QStringLiteral("List"), ListFld->AsString()},
                                {QStringLiteral("Key"), KeyFld->AsInteger()}});
        if (ds->BookmarkValid(mark))
            ds->GotoBookmark(mark);
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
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
    if (ds->RecordCount() >= n)
        return;
    gQuerySet->OpenSql(QStringLiteral("select max(Key) from options"));
    TDataSet *q = gQuerySet->DataSet();
    int key = q->IsEmpty() || q->FieldCount() == 0 ? 0 : q->Fields().first()->AsInteger();
    while (ds->RecordCount() < n) {
        ++key;
        gDatabase->Execute(QStringLiteral("insert into options(Key, List) values (:Key, :List)"),
                           {{QStringLiteral("Key"), key}, {QStringLiteral("List"), QVariant()}});
        ds->Append();
        KeyFld->setAsInteger(key);
        ListFld->setAsString(QString());
        ds->Post();
    }
}

// ------------------------------------------------------------------------------------------
// TCompany

void TCompany::Load()
{
    if (gQuerySet->OpenSql(QStringLiteral("select * from Company where Id=:Id"),
                           {{QStringLiteral("Id"), 0}})
        != 1)
        return;
    TDataSet *ds = gQuerySet->DataSet();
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
    return gQuerySet->OpenSql(QStringLiteral("select 1 from Company where Id=:Id"),
                              {{QStringLiteral("Id"), Id}})
            == 1;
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
    if (Exists())
        gDatabase->Execute(QStringLiteral("update Company set CompanyName=:CompanyName,"
                                          "Manager=:Manager,Tel=:Tel,Fax=:Fax,Address=:Address,"
                                          "Zip=:Zip,Profile=:Profile,Updated=:Updated "
                                          "where Id=:Id"),
                           params);
    else
        gDatabase->Execute(QStringLiteral("insert into Company(Id,CompanyName,Manager,Tel,Fax,"
                                          "Address,Zip,Profile,Updated) values (:Id,"
                                          ":CompanyName,:Manager,:Tel,:Fax,:Address,:Zip,"
                                          ":Profile,:Updated)"),
                           params);
}

bool TCompany::IsFilled() const
{
    return GbkByteLength(CompanyName) >= 8;
}

void TCompany::Edit(bool viewOnly)
{
    const EditDialog &dialog = editDialog();
    if (!dialog)
        return;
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
    const auto handler = projectHandlers().value(int(command));
    if (handler)
        handler();
}
