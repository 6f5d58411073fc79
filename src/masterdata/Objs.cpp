/*
 * Defines the record sets over the master tables (employees, clients, warehouses, goods, units,
 * the sale and order types, three name-and-note lists and the goods classes), the global pointers
 * to their shared instances and the goods label texts. Each set declares its fields, with sizes
 * and captions, in its constructor and opens with a plain select. Save writes the current row
 * through saveMasterRecord, which picks an insert or an update by the Id and posts the local row
 * only after the statement has committed. Goods classes are kept by codes of two characters a
 * level: TWareClassSet::Load rebuilds an in-memory copy with each class's parent position and full
 * path, and AddClass, RenameClass and DeleteClass each reload it after a change. TWareClassIdFld
 * ties a goods row's class code to the name and path looked up in that shared class set, which
 * GetWareClassSet creates on first use.
 */
#include "masterdata/Objs.h"

#include "data/qxProj.h"

#include <QScopeGuard>

// The goods captions as set by the user: Load fills them from the settings, and Shown puts a
// default in place of each blank one.
TWareLabels gWareLabels;

// All start null. The class and bank sets are made on the first call of GetWareClassSet and
// GetBankSet; the rest are passed to OpenGlobalSet by CreateGlobalMasterDataSets.
TClientSet *gClientSet = nullptr;
TEmployeeSet *gEmployeeSet = nullptr;
THouseSet *gHouseSet = nullptr;
TWareSet *gWareSet = nullptr;
TSaleTypeSet *gSaleTypeSet = nullptr;
TOrderTypeSet *gOrderTypeSet = nullptr;
TUnitSet *gUnitSet = nullptr;
TWareClassSet *gWareClassSet = nullptr;
TBankSet *gBankSet = nullptr;

namespace {

// True while the current row has unposted changes (Edit or Insert). Most Save methods write
// nothing unless this holds.
bool isEditing(const TDataSet *ds)
{
    return ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert;
}

// Goods texts as the goods table keeps them: an empty text is '', never null, so that a
// condition such as Brand='' finds it on both engines.
QVariant textValue(const TField *field)
{
    const QString text = field->AsString();
    return text.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// Every field a parameter of its own name, bound as it stands; an empty field is null, also
// when an edit box wrote its empty text into it.
TDBParameters fieldParams(const QList<TField *> &fields)
{
    TDBParameters params;
    for (TField *f : fields) {
        // Only an empty string becomes an invalid variant, bound as null. Numbers pass unchanged,
        // so a price of 0 is written as 0, not as null.
        QVariant value = f->AsVariant();
        if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
            value = QVariant();
        // The field name is the parameter name, so each placeholder in the statements must match a
        // field name exactly. The unit set's note field is named NoteX for this reason, to match
        // :NoteX.
        params.append({f->FieldName(), value});
    }
    return params;
}

// The goods' texts: as text, an empty one as ''.
TDBParameters textParams(const QList<TField *> &fields)
{
    TDBParameters params;
    // Unlike fieldParams, an empty text stays an empty string here and is written as '', not as
    // null.
    for (TField *f : fields)
        params.append({f->FieldName(), textValue(f)});
    return params;
}

// The write of a master record: an update when the row has an Id, otherwise an insert
// under the highest Id plus one. The Id is read inside the transaction of the insert, so
// the read and the write stand or fall together. The Id goes into the local row and the
// row is posted only after the statement has succeeded; a failed write leaves the row in
// its edit state without an Id.
void saveMasterRecord(TDataSet *ds, TIntegerField *idFld, const QString &table,
                      const QString &insertSql, const QString &updateSql, TDBParameters params)
{
    // An Id of 0 marks a row that has never been written. For example, if the table holds Ids 1, 2
    // and 5, the new row gets 6. On an empty table max(Id) is null, which toInt turns into 0, so
    // the first Id is 1.
    int id = idFld->AsInteger();
    {
        // If Scalar or Execute throws, Commit is skipped and the exception leaves this function
        // before the code after the block runs. The local row is then neither given an Id nor
        // posted.
        TTransaction transaction;
        QString sql = updateSql;
        if (id == 0) {
            id = gDatabase->Scalar(QStringLiteral("select max(Id) from %1").arg(table)).toInt() + 1;
            sql = insertSql;
        }
        // Appended last because both statements use :Id: the insert stores it as the new key, and
        // the update uses it in its where clause.
        params.append({QStringLiteral("Id"), id});
        gDatabase->Execute(sql, params);
        transaction.Commit();
    }
    // A row that is no longer being edited (TWareSet::Save also writes browsed rows) is reopened
    // so that the Id can be stored and posted. For an update the Id written back is the one the
    // row already had.
    if (!isEditing(ds))
        ds->Edit();
    idFld->setAsInteger(id);
    ds->Post();
}

} // namespace

void TWareLabels::Load()
{
    // The order of this array must match both the settings keys, which start at WareLabelFirst,
    // and the order of WareLabelDefaults. For example, Brand is entry 2 and is read from
    // WareLabelFirst + 2.
    QString *texts[] = {&Name, &PartNo, &Brand, &Package, &Color, &Size, &Prop, &Barcode, &Unit};
    for (int i = 0; i < 9; ++i)
        *texts[i] = gKeyValues->GetStr(SettingKey::WareLabelFirst + i);
}

// Returns a copy, so the user's own texts stay as they are. A caption that is empty or only spaces
// takes the default at the same position, which means WareLabelDefaults must have at least nine
// entries.
TWareLabels TWareLabels::Shown() const
{
    TWareLabels shown = *this;
    const QStringList defaults = WareLabelDefaults();
    QString *texts[] = {&shown.Name, &shown.PartNo, &shown.Brand, &shown.Package, &shown.Color,
                        &shown.Size, &shown.Prop, &shown.Barcode, &shown.Unit};
    for (int i = 0; i < 9; ++i) {
        if (texts[i]->trimmed().isEmpty())
            *texts[i] = defaults.at(i);
    }
    return shown;
}

// ------------------------------------------------------------------------------------------
// TTableSet

void TTableSet::Cancel()
{
    // Cancelling is skipped on a closed data set.
    if (DataSet()->Active())
        DataSet()->Cancel();
}

void TTableSet::Append()
{
    DataSet()->Append();
}

// ------------------------------------------------------------------------------------------
// TEmployeeSet

TEmployeeSet::TEmployeeSet()
{
    IdFld = AddField<TIntegerField>(QStringLiteral("Id"), {.label = QStringLiteral("ID")});
    NameFld = AddField<TWideStringField>(QStringLiteral("Name"),
                                         {.size = 30, .label = QStringLiteral("姓名")});
    SexFld = AddField<TWideStringField>(QStringLiteral("Sex"),
                                        {.size = 2, .label = QStringLiteral("性别")});
    TelFld = AddField<TWideStringField>(QStringLiteral("Tel"),
                                        {.size = 30, .label = QStringLiteral("联系电话")});
    AddrFld = AddField<TWideStringField>(QStringLiteral("Addr"),
                                         {.size = 50, .label = QStringLiteral("联系地址")});
    NoteFld = AddField<TMemoField>(QStringLiteral("Note"),
                                   {.visible = false, .label = QStringLiteral("备注")});
}

void TEmployeeSet::Open()
{
    OpenSql(QStringLiteral("select * from employee order by Name"));
}

void TEmployeeSet::OpenById(int id)
{
    OpenSql(QStringLiteral("select * from employee where Id=:Id"), {{QStringLiteral("Id"), id}});
}

void TEmployeeSet::Save()
{
    // TTableSet::Save runs first. Only a row still in its edit state is then written, so if
    // nothing is being edited, no statement runs.
    TTableSet::Save();
    if (!isEditing(DataSet()))
        return;
    saveMasterRecord(DataSet(), IdFld, QStringLiteral("employee"),
                     QStringLiteral("insert into employee(Id,Name,Sex,Tel,Addr,Note)"
                                    "values(:Id,:Name,:Sex,:Tel,:Addr,:Note)"),
                     QStringLiteral("update employee set Name=:Name,Sex=:Sex,Tel=:Tel,Addr=:Addr,"
                                    "Note=:Note where Id=:Id"),
                     fieldParams({NameFld, SexFld, TelFld, AddrFld, NoteFld}));
}

void TEmployeeSet::Delete()
{
    DeleteById(QStringLiteral("employee"), IdFld);
}

// ------------------------------------------------------------------------------------------
// TClientSet

TClientSet::TClientSet()
{
    // Adds a text field whose column name is Latin-1 and whose caption is decoded from the UTF-8
    // text in the source.
    auto text = [this](const char *name, int size, const char *label) {
        return AddField<TWideStringField>(QString::fromLatin1(name),
                                          {.size = size, .label = QString::fromUtf8(label)});
    };
    IdFld = AddField<TIntegerField>(QStringLiteral("Id"), {.label = QStringLiteral("ID")});
    LookIdFld = text("LookId", 20, "助查码");
    NameFld = text("Name", 50, "客户名称");
    LinkmanFld = text("Linkman", 30, "联系人");
    TelFld = text("Tel", 50, "联系电话");
    FaxFld = text("Fax", 50, "传真号码");
    AddrFld = text("Addr", 50, "联系地址");
    ZipFld = text("Zip", 6, "邮编");
    UrlFld = text("Url", 50, "网址");
    EmailFld = text("Email", 50, "电子信箱");
    LawManFld = text("Lawman", 20, "法人代表");
    TaxIdFld = text("TaxId", 30, "税号");
    BankFld = text("Bank", 50, "开户银行");
    BankIdFld = text("BankId", 30, "银行帐号");
    NoteFld = AddField<TMemoField>(QStringLiteral("Note"),
                                   {.visible = false, .label = QStringLiteral("备注")});
}

void TClientSet::Open()
{
    OpenSql(QStringLiteral("select * from Client"));
}

void TClientSet::OpenById(int id)
{
    OpenSql(QStringLiteral("select * from Client where Id=:Id"), {{QStringLiteral("Id"), id}});
}

void TClientSet::Save()
{
    TTableSet::Save();
    if (!isEditing(DataSet()))
        return;
    saveMasterRecord(
            DataSet(), IdFld, QStringLiteral("Client"),
            QStringLiteral("insert into Client(Id,Name,LookId,TaxId,LawMan,Bank,BankId,Linkman,"
                           "Tel,Fax,Addr,Zip,Url,Email,Note)values(:Id,:Name,:LookId,:TaxId,"
                           ":LawMan,:Bank,:BankId,:Linkman,:Tel,:Fax,:Addr,:Zip,:Url,:Email,"
                           ":Note)"),
            QStringLiteral("update Client set Name=:Name,LookId=:LookId,TaxId=:TaxId,"
                           "Lawman=:Lawman,Bank=:Bank,BankId=:BankId,Linkman=:Linkman,Tel=:Tel,"
                           "Fax=:Fax,Addr=:Addr,Zip=:Zip,Url=:Url,Email=:Email,Note=:Note "
                           "where Id=:Id"),
            fieldParams({NameFld, LookIdFld, TaxIdFld, LawManFld, BankFld, BankIdFld, LinkmanFld,
                         TelFld, FaxFld, AddrFld, ZipFld, UrlFld, EmailFld, NoteFld}));
}

void TClientSet::Delete()
{
    DeleteById(QStringLiteral("Client"), IdFld);
}

// ------------------------------------------------------------------------------------------
// THouseSet

THouseSet::THouseSet()
{
    auto text = [this](const char *name, int size, const char *label) {
        return AddField<TWideStringField>(QString::fromLatin1(name),
                                          {.size = size, .label = QString::fromUtf8(label)});
    };
    IdFld = AddField<TIntegerField>(QStringLiteral("Id"), {.label = QStringLiteral("ID")});
    NameFld = text("Name", 20, "名称");
    MgrFld = text("Mgr", 30, "负责人");
    TelFld = text("Tel", 50, "电话");
    AddrFld = text("Addr", 50, "地址");
    // Here Note is a 50-character text field, whereas employees and clients keep it in a memo
    // field.
    NoteFld = text("Note", 50, "备注");
}

void THouseSet::Open()
{
    OpenSql(QStringLiteral("select * from warehouse"));
}

void THouseSet::Save()
{
    TTableSet::Save();
    if (!isEditing(DataSet()))
        return;
    saveMasterRecord(DataSet(), IdFld, QStringLiteral("warehouse"),
                     QStringLiteral("insert into warehouse(Id,Name,Mgr,Tel,Addr,Note)"
                                    "values(:Id,:Name,:Mgr,:Tel,:Addr,:Note)"),
                     QStringLiteral("update warehouse set Name=:Name,Mgr=:Mgr,Tel=:Tel,"
                                    "Addr=:Addr,Note=:Note where Id=:Id"),
                     fieldParams({NameFld, MgrFld, TelFld, AddrFld, NoteFld}));
}

void THouseSet::Delete()
{
    DeleteById(QStringLiteral("warehouse"), IdFld);
}

// ------------------------------------------------------------------------------------------
// TWareSet

TWareSet::TWareSet()
{
    // The captions are taken from the labels as they stand when the set is built. gWareLabels
    // should therefore be loaded before this constructor runs.
    const TWareLabels labels = gWareLabels.Shown();
    auto text = [this](const char *name, int size, const QString &label) {
        return AddField<TWideStringField>(QString::fromLatin1(name),
                                          {.size = size, .label = label});
    };
    auto price = [this](const char *name, const char *label) {
        return AddField<TFloatField>(QString::fromLatin1(name),
                                     {.label = QString::fromUtf8(label)});
    };
    IdFld = AddField<TIntegerField>(QStringLiteral("Id"), {.label = QStringLiteral("ID")});
    // The class is kept by its code; the key field brings the class's name and path, which
    // the goods key fields of documents look up in turn.
    ClassIdFld = new TWareClassIdFld(DataSet());
    CodeFld = text("Code", 30, QStringLiteral("货号"));
    NameFld = text("Name", 30, labels.Name);
    LookIdFld = text("LookId", 30, QStringLiteral("助查码"));
    PartNoFld = text("PartNo", 200, labels.PartNo);
    BrandFld = text("Brand", 30, labels.Brand);
    PackageFld = text("Package", 30, labels.Package);
    BarcodeFld = text("Barcode", 30, labels.Barcode);
    UnitFld = text("Unit", 30, labels.Unit);
    NoteFld = text("Note", 50, QStringLiteral("备注"));
    // Prices are written through fieldParams, so an empty price is stored as null, while 0 is kept
    // as 0.
    CostPriceFld = price("CostPrice", "入库成本价");
    InnerPriceFld = price("InnerPrice", "对内结算价");
    SalePrice1Fld = price("SalePrice1", "销售建议价1");
    SalePrice2Fld = price("SalePrice2", "销售建议价2");
    SalePrice3Fld = price("SalePrice3", "销售建议价3");
    ProfitRateFld = AddField<TIntegerField>(QStringLiteral("ProfitRate"),
                                            {.label = QStringLiteral("销售提成率")});
}

void TWareSet::Open()
{
    // Sorted by class code first, so the goods of one class and its subclasses sit together.
    OpenSql(QStringLiteral("select * from Ware order by ClassId,Name,PartNo,Brand,Package,Unit"));
}

bool TWareSet::OpenById(int id)
{
    // True only when OpenSql returns 1 for the single Id looked up.
    return OpenSql(QStringLiteral("select * from ware where Id=:Id"), {{QStringLiteral("Id"), id}})
            == 1;
}

void TWareSet::Save()
{
    TTableSet::Save();
    TDataSet *ds = DataSet();
    // There are three cases. An edited row is posted and then written. A closed or empty set
    // writes nothing. An unedited current row is still written again, and saveMasterRecord puts it
    // back into edit to store its Id.
    if (isEditing(ds))
        PostEdits();
    else if (!ds->Active() || ds->IsEmpty())
        return;
    TDBParameters params;
    // An empty class is no class: null, which the reference to the classes allows.
    params.append(
            {QStringLiteral("ClassId"),
             ClassIdFld->AsString().isEmpty() ? QVariant() : QVariant(ClassIdFld->AsString())});
    // Texts go through textParams, so an empty text becomes ''. Prices go through fieldParams, so
    // an empty price becomes null. ProfitRate is bound as the integer the field returns.
    params += textParams({CodeFld, NameFld, PartNoFld, BrandFld, PackageFld, BarcodeFld, LookIdFld,
                          UnitFld, NoteFld});
    params += fieldParams({CostPriceFld, InnerPriceFld, SalePrice1Fld, SalePrice2Fld,
                           SalePrice3Fld});
    params.append({QStringLiteral("ProfitRate"), ProfitRateFld->AsInteger()});
    saveMasterRecord(
            ds, IdFld, QStringLiteral("Ware"),
            QStringLiteral("insert into Ware(Id,ClassId,Code,Name,PartNo,Brand,Package,Barcode,"
                           "LookId,Unit,Note,CostPrice,InnerPrice,SalePrice1,SalePrice2,"
                           "SalePrice3,ProfitRate)values(:Id,:ClassId,:Code,:Name,:PartNo,:Brand,"
                           ":Package,:Barcode,:LookId,:Unit,:Note,:CostPrice,:InnerPrice,"
                           ":SalePrice1,:SalePrice2,:SalePrice3,:ProfitRate)"),
            QStringLiteral("update Ware set ClassId=:ClassId,Code=:Code,Name=:Name,"
                           "PartNo=:PartNo,Brand=:Brand,Package=:Package,Barcode=:Barcode,"
                           "LookId=:LookId,Unit=:Unit,Note=:Note,CostPrice=:CostPrice,"
                           "InnerPrice=:InnerPrice,SalePrice1=:SalePrice1,"
                           "SalePrice2=:SalePrice2,SalePrice3=:SalePrice3,"
                           "ProfitRate=:ProfitRate where Id=:Id"),
            params);
}

void TWareSet::Delete()
{
    DeleteById(QStringLiteral("Ware"), IdFld);
}

void TWareSet::setFilterCondition(int index, const QString &value)
{
    // The index selects both the column here and the slot in m_conditions, so it must be 0 to 4.
    // The class filter (0) matches by prefix because a class code begins each of its descendants'
    // codes. For example, "01" keeps goods in 01, 0101 and 0102.
    static const char *const columns[] = {"ClassId", "LookId", "Name", "PartNo", "Code"};
    // The typed value is quoted and its wildcards bracketed, so that a quote or a % in it
    // matches itself instead of ending the text or matching anything.
    QString condition;
    if (!value.isEmpty()) {
        const QString column = QString::fromLatin1(columns[index]);
        condition = index == 0 ? StartsWithCondition(column, value)
                               : ContainsCondition(column, value);
    }
    // An empty value clears this slot. The slot is stored even while the set is closed, but all
    // the slots are only applied by a later call made while the set is open.
    m_conditions[index] = condition;

    TDataSet *ds = DataSet();
    if (!ds->Active())
        return;
    QStringList parts;
    for (const QString &c : m_conditions) {
        if (!c.isEmpty())
            parts.append(c);
    }
    // The non-empty conditions are joined with "and". A name filter together with a code filter
    // therefore keeps only rows that match both. Filtering is switched off while the filter text
    // is replaced and switched on again afterwards.
    ds->setFiltered(false);
    ds->setFilter(parts.join(QStringLiteral(" and ")));
    ds->setFiltered(true);
}

double TWareSet::priceQuery(const QString &sql) const
{
    // Returns 0 when there is no current goods row and also when the query finds no lines (a null
    // result). So 0 can also mean that no price is known.
    if (!DataSet()->Active() || DataSet()->IsEmpty())
        return 0;
    const QVariant v = gDatabase->Scalar(sql, {{QStringLiteral("WareId"), IdFld->AsInteger()}});
    return v.isValid() && !v.isNull() ? v.toDouble() : 0;
}

double TWareSet::LowestInPrice() const
{
    // Looks only at lines in saledl for the current goods Id.
    return priceQuery(QStringLiteral("select min(Price) from saledl where WareId=:WareId"));
}

double TWareSet::HighestInPrice() const
{
    return priceQuery(QStringLiteral("select max(Price) from saledl where WareId=:WareId"));
}

double TWareSet::AvgInPrice() const
{
    return priceQuery(QStringLiteral("select avg(Price) from saledl where WareId=:WareId"));
}

double TWareSet::LastInPrice() const
{
    // Takes the price from the line whose master record has the latest BizDate. When two dates are
    // equal, the master with the higher Id wins, and limit 1 keeps a single price.
    return priceQuery(QStringLiteral(
            "select d.Price from saledl d, sale m where d.MastId=m.Id and d.WareId=:WareId "
            "order by m.BizDate desc, m.Id desc limit 1"));
}

// ------------------------------------------------------------------------------------------
// The fixed type lists

TSaleTypeSet::TSaleTypeSet()
{
    // The Id is hidden. Only the name is shown.
    IdFld = AddField<TIntegerField>(QStringLiteral("Id"),
                                    {.visible = false, .label = QStringLiteral("Id")});
    NameFld = AddField<TWideStringField>(QStringLiteral("Name"),
                                         {.size = 20, .label = QStringLiteral("类别")});
}

void TSaleTypeSet::Open()
{
    OpenSql(QStringLiteral("select * from saletype"));
}

TOrderTypeSet::TOrderTypeSet()
{
    IdFld = AddField<TIntegerField>(QStringLiteral("Id"),
                                    {.visible = false, .label = QStringLiteral("Id")});
    NameFld = AddField<TWideStringField>(QStringLiteral("Name"),
                                         {.size = 20, .label = QStringLiteral("类别")});
}

void TOrderTypeSet::Open()
{
    OpenSql(QStringLiteral("select * from orderfrmtype"));
}

// ------------------------------------------------------------------------------------------
// TNamedItemSet and its three tables

TNamedItemSet::TNamedItemSet(const QString &table, const QString &nameLabel)
    : m_table(table)
{
    IdFld = AddField<TIntegerField>(QStringLiteral("Id"), {.label = QStringLiteral("ID")});
    NameFld = AddField<TWideStringField>(QStringLiteral("Name"), {.size = 30, .label = nameLabel});
    NoteFld = AddField<TWideStringField>(QStringLiteral("Note"),
                                         {.size = 50, .label = QStringLiteral("备注")});
}

void TNamedItemSet::Open()
{
    OpenSql(QStringLiteral("select * from %1").arg(m_table));
}

// Unlike the employee, client, warehouse and goods sets, this does not call TTableSet::Save first.
// It writes only a row that is being edited.
void TNamedItemSet::Save()
{
    if (!isEditing(DataSet()))
        return;
    saveMasterRecord(
            DataSet(), IdFld, m_table,
            QStringLiteral("insert into %1(Id,Name,Note)values(:Id,:Name,:Note)").arg(m_table),
            QStringLiteral("update %1 set Name=:Name,Note=:Note where Id=:Id").arg(m_table),
            fieldParams({NameFld, NoteFld}));
}

void TNamedItemSet::Delete()
{
    DeleteById(m_table, IdFld);
}

// The subclasses differ only in the table and the caption of the name column.
TShldinItemSet::TShldinItemSet()
    : TNamedItemSet(QStringLiteral("shouldin_item"), QStringLiteral("应收项目"))
{ }

TOutlayItemSet::TOutlayItemSet()
    : TNamedItemSet(QStringLiteral("outlay_item"), QStringLiteral("费用名称"))
{ }

TBankSet::TBankSet()
    : TNamedItemSet(QStringLiteral("fn_bank"), QStringLiteral("帐户名称"))
{ }

// ------------------------------------------------------------------------------------------
// TUnitSet

TUnitSet::TUnitSet()
{
    IdFld = AddField<TIntegerField>(QStringLiteral("Id"), {.label = QStringLiteral("ID")});
    NameFld = AddField<TWideStringField>(QStringLiteral("Name"),
                                         {.size = 30, .label = QStringLiteral("名称")});
    RateFld = AddField<TFloatField>(QStringLiteral("Rate"), {.label = QStringLiteral("换算率")});
    // The field is named NoteX, like its column, because fieldParams binds each field under its
    // own name and both statements use :NoteX.
    NoteFld = AddField<TWideStringField>(QStringLiteral("NoteX"),
                                         {.size = 50, .label = QStringLiteral("备注")});
}

void TUnitSet::Open()
{
    OpenSql(QStringLiteral("select * from unit"));
}

void TUnitSet::Save()
{
    if (!isEditing(DataSet()))
        return;
    // Rate is a float field, so it is bound as a number, and an empty rate is still bound as null
    // only if the field gives an empty string.
    saveMasterRecord(DataSet(), IdFld, QStringLiteral("unit"),
                     QStringLiteral("insert into unit(Id, Name, Rate, NoteX)"
                                    "values(:Id, :Name, :Rate, :NoteX)"),
                     QStringLiteral("update unit set Name=:Name, Rate=:Rate, NoteX=:NoteX "
                                    "where Id=:Id"),
                     fieldParams({NameFld, RateFld, NoteFld}));
}

void TUnitSet::Delete()
{
    DeleteById(QStringLiteral("unit"), IdFld);
}

// ------------------------------------------------------------------------------------------
// Global instances

void CreateGlobalMasterDataSets()
{
    // The class and bank sets are not opened here. Building the goods set creates a
    // TWareClassIdFld, which calls GetWareClassSet and so loads the classes at that point.
    OpenGlobalSet(gClientSet);
    OpenGlobalSet(gEmployeeSet);
    OpenGlobalSet(gHouseSet);
    OpenGlobalSet(gWareSet);
    OpenGlobalSet(gSaleTypeSet);
    OpenGlobalSet(gOrderTypeSet);
    OpenGlobalSet(gUnitSet);
}

TWareClassSet *GetWareClassSet()
{
    // Created and loaded once, on the first call. Later calls return the same instance, which
    // AddClass, RenameClass and DeleteClass keep current by reloading it.
    if (!gWareClassSet) {
        gWareClassSet = new TWareClassSet;
        gWareClassSet->Load();
    }
    return gWareClassSet;
}

TBankSet *GetBankSet()
{
    if (!gBankSet) {
        // Created and opened on the first call only.
        gBankSet = new TBankSet;
        gBankSet->Open();
    }
    return gBankSet;
}

// ------------------------------------------------------------------------------------------
// TWareClassIdFld

namespace {
// A single picker shared by every class key field. setPicker replaces it for all of them at once.
TWareClassIdFld::Picker &wareClassPicker()
{
    static TWareClassIdFld::Picker picker;
    return picker;
}
} // namespace

TWareClassIdFld::TWareClassIdFld(TDataSet *host)
    : TWideStringField(host, QStringLiteral("ClassId"))
{
    // 50 matches the size of the Code field in TWareClassSet.
    setSize(50);
    // Codes take two characters a level and trees rarely go deeper than four or five levels;
    // the column need not be as wide as the longest code the table could hold.
    setDisplayWidth(10);
    setDisplayLabel(QStringLiteral("ClassId"));
    // Both lookups search the shared class set by Code. Building the first key field therefore
    // creates and loads that set if it does not exist yet.
    TDataSet *classes = GetWareClassSet()->DataSet();
    NameFld = NewLookupField<TWideStringField>(this, QStringLiteral("WareClassName"), classes,
                                               QStringLiteral("Code"), QStringLiteral("Name"),
                                               {.label = QStringLiteral("货品类别")});
    PathFld = NewLookupField<TWideStringField>(this, QStringLiteral("WareClassPath"), classes,
                                               QStringLiteral("Code"), QStringLiteral("Path"),
                                               {.label = QStringLiteral("货品分类")});
}

void TWareClassIdFld::setPicker(Picker picker)
{
    wareClassPicker() = std::move(picker);
}

// Returns false when no picker has been set, when the host set is closed, or when the picker
// returns no code (the user cancelled). Otherwise the picker receives the current code, the host
// row is put into edit and the chosen code is stored in it.
bool TWareClassIdFld::Pick()
{
    TDataSet *host = DataSet();
    const Picker &picker = wareClassPicker();
    if (!picker || !host->Active())
        return false;
    const std::optional<QString> code = picker(AsString());
    if (!code)
        return false;
    host->Edit();
    setAsString(*code);
    return true;
}

// ------------------------------------------------------------------------------------------
// TWareClassSet

TWareClassSet::TWareClassSet()
{
    CodeFld = AddField<TWideStringField>(QStringLiteral("Code"),
                                         {.size = 50, .label = QStringLiteral("编码")});
    NameFld = AddField<TWideStringField>(QStringLiteral("Name"),
                                         {.size = 30, .label = QStringLiteral("类别名称")});
    NoteFld = AddField<TWideStringField>(QStringLiteral("Note"),
                                         {.size = 50, .label = QStringLiteral("备注")});
    FatherIndexFld = AddField<TIntegerField>(QStringLiteral("FatherIdx"),
                                             {.label = QStringLiteral("父节点位置")});
    PathFld = AddField<TWideStringField>(QStringLiteral("Path"),
                                         {.size = 250, .label = QStringLiteral("类别全称")});
}

void TWareClassSet::Load()
{
    TDataSet *ds = DataSet();
    // The in-memory copy is rebuilt from nothing each time: the data set is closed, recreated
    // empty, and the cached paths are cleared.
    ds->Close();
    CreateDataSet();
    m_paths.clear();

    // A parent's position in code order is the number of codes up to its own; a top-level
    // class compares its empty parent code with nothing and gets 0.
    gQuerySet->OpenSql(
            QStringLiteral("select Code, Name, Note, (select count(code) from wareclass where "
                           "code<=substr(a.code,1,length(a.code)-2)) as FatherIdx from wareclass a "
                           "order by a.code"));
    TDataSet *q = gQuerySet->DataSet();
    TField *qCode = q->FieldByName(QStringLiteral("Code"));
    TField *qName = q->FieldByName(QStringLiteral("Name"));
    TField *qNote = q->FieldByName(QStringLiteral("Note"));
    TField *qFather = q->FieldByName(QStringLiteral("FatherIdx"));

    QHash<QString, QString> names;
    QStringList codes;
    // Screen updates stay off during the bulk append. The guard switches them back on even if a
    // read or Post throws halfway through.
    ds->DisableControls();
    auto enable = qScopeGuard([ds] { ds->EnableControls(); });
    for (q->First(); !q->Eof(); q->Next()) {
        ds->Append();
        CodeFld->setAsString(qCode->AsString());
        NameFld->setAsString(qName->AsString());
        NoteFld->setAsString(qNote->AsString());
        FatherIndexFld->setAsInteger(qFather->AsInteger());
        ds->Post();
        // The codes are kept in code order, so each parent comes before its children, and the
        // names are kept by code for building the paths.
        names.insert(qCode->AsString(), qName->AsString());
        codes.append(qCode->AsString());
    }

    // The full name: two backslashes, then the names from the top down, one backslash
    // apart. An ancestor that is missing is left out.
    for (const QString &code : codes) {
        const int levels = int(code.size() / 2);
        QString path;
        if (levels <= 1) {
            path = QStringLiteral("\\\\") + names.value(code);
        } else {
            path = QStringLiteral("\\");
            for (int k = 1; k <= levels; ++k) {
                const auto it = names.constFind(code.left(2 * k));
                if (it != names.constEnd())
                    path += QLatin1Char('\\') + it.value();
            }
        }
        m_paths.insert(code, path);
    }
    // Second pass: each row is put into edit, given its cached path and posted, and the set is
    // left on its first row.
    for (ds->First(); !ds->Eof(); ds->Next()) {
        ds->Edit();
        PathFld->setAsString(m_paths.value(CodeFld->AsString()));
        ds->Post();
    }
    ds->First();
}

QString TWareClassSet::GetPath(const QString &code) const
{
    // Returns an empty string for a code that is not loaded.
    return m_paths.value(code);
}

QString TWareClassSet::AddClass(const QString &fatherCode, const QString &name)
{
    QString code;
    {
        TTransaction transaction;
        // The existing children are exactly two characters longer than their parent.
        const QVariant last = gDatabase->Scalar(
                QStringLiteral("select Code from wareclass where Code like :Father "
                               "order by Code desc"),
                {{QStringLiteral("Father"), fatherCode + QStringLiteral("__")}});
        QString suffix = QStringLiteral("00");
        if (last.isValid() && !last.isNull()) {
            const QString lastCode = last.toString();
            bool ok = false;
            const int n = lastCode.right(2).toInt(&ok);
            if (!ok || n < 0)
                throw EWareClassCode(
                        QStringLiteral("类别编码\"%1\"的末两位不是数字,无法为它的同级类别分配编码.")
                                .arg(lastCode));
            if (n >= 99)
                throw EWareClassCode(
                        QStringLiteral("该类别下的子类别编码已用到99,不能再增加子类别."));
            // Numbering continues after the highest existing child, and gaps are not reused. For
            // example, with the children 0101 and 0103 under 01, n is 3 and the new code is 0104.
            // A parent with no children gets the suffix 00, and a top-level class has an empty
            // father code, so it gets a two-character code.
            suffix = QString::number(n + 1).rightJustified(2, QLatin1Char('0'));
        }
        code = fatherCode + suffix;
        gDatabase->Execute(
                QStringLiteral("insert into wareclass(Code,Name,Note)values(:Code,:Name,:Note)"),
                {{QStringLiteral("Code"), code},
                 {QStringLiteral("Name"), name},
                 {QStringLiteral("Note"), QVariant()}});
        transaction.Commit();
    }
    // The copy is reloaded only after the commit, so the new class and its path appear in the
    // shared set before the new code is returned.
    Load();
    return code;
}

void TWareClassSet::RenameClass(const QString &code, const QString &name)
{
    // Renaming also clears the class's Note to null, and the copy is then reloaded.
    gDatabase->Execute(
            QStringLiteral("update wareclass set Name=:Name,Note=:Note where Code=:Code"),
            {{QStringLiteral("Name"), name},
             {QStringLiteral("Note"), QVariant()},
             {QStringLiteral("Code"), code}});
    Load();
}

void TWareClassSet::DeleteClass(const QString &code)
{
    // An empty code would match every class.
    if (code.isEmpty())
        return;
    // The trailing % matches the code as a prefix, so the class and every class under it are
    // removed. For example, "01" removes 01, 0101 and 010203.
    gDatabase->Execute(QStringLiteral("delete from wareclass where Code like :Code"),
                       {{QStringLiteral("Code"), code + QLatin1Char('%')}});
    Load();
}
