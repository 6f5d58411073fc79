/*
 * Builds the key fields: each constructor names the integer column on the host and adds lookup
 * fields that match the key against the Id column of a master data set and show that record's Name
 * and other columns. Most keys read a global set through globalCache. The two item keys open and
 * own a set of their own, and the bank key reads GetBankSet. Each key kind that can pick has one
 * picker, kept in a function-local static and replaced by setPicker, and pickId does the work they
 * share. The employee roles let the base constructor build the lookup, then rename the key and the
 * name.
 */
#include "masterdata/Lkps.h"

namespace {

// Every lookup here matches the host's key against this column of the master set.
const QString idKey = QStringLiteral("Id");
const QString nameColumn = QStringLiteral("Name");

// The cache of a global master set. The sets are opened at start-up before any window
// exists; one that is missing all the same is created and opened here rather than leaving
// the lookups pointing at nothing.
template<class Set>
TDataSet *globalCache(Set *&set)
{
    // The parameter is a reference to the global pointer itself, so OpenGlobalSet gets the global
    // variable and not a copy of it.
    if (!set)
        OpenGlobalSet(set);
    return set->DataSet();
}

// The key column itself: hidden, with its caption when it has one.
void initKey(TField *key, const QString &label)
{
    // An empty label is allowed: the employee key passes one and leaves the caption to setRole.
    applyFieldOptions(key, {.visible = false, .label = label});
}

TWideStringField *nameLookup(TField *key, const QString &name, const QString &label,
                             TDataSet *lookup, int size = -1)
{
    // The shown column is always Name. The new field is returned so that the constructor can keep
    // it in NameFld.
    return NewLookupField<TWideStringField>(key, name, lookup, idKey, nameColumn,
                                            {.size = size, .label = label});
}

TIdPicker &clientPicker()
{
    // A function-local static is built on first use, so setPicker works before or after any key
    // field exists. All fields of the kind share this one picker.
    static TIdPicker picker;
    return picker;
}

TIdPicker &warePicker()
{
    static TIdPicker picker;
    return picker;
}

// The common part of the picks: nothing on a closed host or without a picker; a choice
// puts the host into edit state and takes the chosen Id.
bool pickId(TField *key, const TIdPicker &picker)
{
    TDataSet *host = key->DataSet();
    if (!picker || !host->Active())
        return false;
    // The current key goes to the picker so that the picker can start on the record already
    // chosen.
    const std::optional<int> id = picker(key->AsInteger());
    if (!id)
        return false;
    // Edit is called only after a choice, so a cancel leaves the host in whatever state it had.
    host->Edit();
    key->setAsInteger(*id);
    return true;
}

} // namespace

// ------------------------------------------------------------------------------------------
// TClientIdFld

TClientIdFld::TClientIdFld(TDataSet *host)
    : TIntegerField(host, QStringLiteral("ClientId"))
{
    initKey(this, QStringLiteral("客户(ID)"));
    TDataSet *clients = globalCache(gClientSet);
    NameFld = nameLookup(this, QStringLiteral("ClientName"), QStringLiteral("客户"), clients, 50);
    // Each row holds the lookup field's name, its caption and the customer column it shows. The
    // names are Latin-1 and the captions are UTF-8, which is why they are converted differently
    // below.
    static const char *const details[][3] = {
            {"ClientLinkman", "联系人", "Linkman"}, {"ClientTel", "联系电话", "Tel"},
            {"ClientFax", "传真号码", "Fax"},       {"ClientAddress", "联系地址", "Addr"},
            {"ClientZip", "邮编", "Zip"},           {"ClientBank", "开户银行", "Bank"},
            {"ClientBankId", "银行帐号", "BankId"},
    };
    // These lookups get no size, unlike the name lookup, which is sized 50.
    for (const auto &d : details)
        NewLookupField<TWideStringField>(this, QString::fromLatin1(d[0]), clients, idKey,
                                         QString::fromLatin1(d[2]),
                                         {.label = QString::fromUtf8(d[1])});
}

void TClientIdFld::setPicker(TIdPicker picker)
{
    clientPicker() = std::move(picker);
}

bool TClientIdFld::Pick()
{
    return pickId(this, clientPicker());
}

void TClientIdFld::TakeCurrentClient()
{
    TDataSet *host = DataSet();
    // The customers' cache is made sure of before the host check, so a missing global set is
    // opened even when the host is closed.
    TDataSet *clients = globalCache(gClientSet);
    if (!host->Active())
        return;
    // Setting a field needs an edit state; a browsing host is put into one, as a pick does.
    host->Edit();
    // A closed or empty customer set clears the key instead of keeping a stale Id.
    if (clients->Active() && !clients->IsEmpty())
        setAsInteger(gClientSet->IdFld->AsInteger());
    else
        Clear();
}

// ------------------------------------------------------------------------------------------
// TWareIdFld

TWareIdFld::TWareIdFld(TDataSet *host)
    : TIntegerField(host, QStringLiteral("WareId"))
{
    TDataSet *wares = globalCache(gWareSet);
    // The labels are a copy read here, so these captions are fixed when the field is built.
    const TWareLabels labels = gWareLabels.Shown();
    // A visible text lookup into the goods by Id. `size` stays -1 unless a caller gives one, as
    // the class columns do.
    auto text = [this, wares](const char *name, const QString &label, const char *result,
                              int size = -1) {
        return NewLookupField<TWideStringField>(this, QString::fromLatin1(name), wares, idKey,
                                                QString::fromLatin1(result),
                                                {.size = size, .label = label});
    };
    // Prices and the commission rate are there for the documents' arithmetic, not to be seen.
    auto price = [this, wares](const char *name, const char *label, const char *result) {
        return NewLookupField<TFloatField>(
                this, QString::fromLatin1(name), wares, idKey, QString::fromLatin1(result),
                {.visible = false, .label = QString::fromUtf8(label)});
    };
    CodeFld = text("WareCode", QStringLiteral("货号"), "Code");
    LookIdFld = text("WareLookId", QStringLiteral("助查码"), "LookId");
    NameFld = text("WareName", labels.Name, "Name");
    PartNoFld = text("WarePartNo", labels.PartNo, "PartNo");
    BrandFld = text("WareBrand", labels.Brand, "Brand");
    PackageFld = text("WarePackage", labels.Package, "Package");
    UnitFld = text("WareUnit", labels.Unit, "Unit");
    BarCodeFld = text("WareBarCode", labels.Barcode, "Barcode");
    CostPriceFld = price("WareCostPrice", "入库价", "CostPrice");
    InnerPriceFld = price("WareInnerPrice", "结算价", "InnerPrice");
    // The commission rate is an integer, so it cannot go through the float-only `price` helper. It
    // is hidden all the same.
    ProfitRateFld = NewLookupField<TIntegerField>(
            this, QStringLiteral("WareProfitRate"), wares, idKey, QStringLiteral("ProfitRate"),
            {.visible = false, .label = QStringLiteral("提成率")});
    SalePrice1Fld = price("WareSalePrice1", "销售价1", "SalePrice1");
    SalePrice2Fld = price("WareSalePrice2", "销售价2", "SalePrice2");
    SalePrice3Fld = price("WareSalePrice3", "销售价3", "SalePrice3");
    ClassIdFld = text("WareClassId", QStringLiteral("货品类别代码"), "ClassId", 50);
    // Reads the goods' WareClassPath column, which is itself a lookup on the goods set, so this
    // field is a lookup of a lookup.
    ClassPathFld = text("WareClassPath", QStringLiteral("货品分类"), "WareClassPath", 250);
}

void TWareIdFld::setPicker(TIdPicker picker)
{
    warePicker() = std::move(picker);
}

bool TWareIdFld::Pick()
{
    return pickId(this, warePicker());
}

// ------------------------------------------------------------------------------------------
// Single-name keys

THouseIdFld::THouseIdFld(TDataSet *host)
    : TIntegerField(host, QStringLiteral("HouseId"))
{
    initKey(this, QStringLiteral("HouseId"));
    NameFld = nameLookup(this, QStringLiteral("HouseName"), QStringLiteral("部门"),
                         globalCache(gHouseSet), 30);
}

TEmployeeIdFld::TEmployeeIdFld(TDataSet *host)
    : TIntegerField(host, QStringLiteral("EmployeeId"))
{
    // No caption here: the roles give one through setRole, and a plain employee key stays without
    // one.
    initKey(this, QString());
    NameFld = nameLookup(this, QStringLiteral("EmployeeName"), QStringLiteral("职员"),
                         globalCache(gEmployeeSet), 50);
}

void TEmployeeIdFld::setRole(const QString &keyName, const QString &keyLabel, const QString &name,
                             const QString &nameLabel)
{
    setFieldName(keyName);
    setDisplayLabel(keyLabel);
    NameFld->setFieldName(name);
    NameFld->setDisplayLabel(nameLabel);
    // The lookup finds its key by field name. Without this line it would still look for
    // "EmployeeId" after the rename.
    NameFld->setKeyFields(keyName);
}

THandmanIdFld::THandmanIdFld(TDataSet *host)
    : TEmployeeIdFld(host)
{
    setRole(QStringLiteral("HandmanId"), QStringLiteral("经手人(ID)"),
            QStringLiteral("HandmanName"), QStringLiteral("经手人"));
}

TSalemanIdFld::TSalemanIdFld(TDataSet *host)
    : TEmployeeIdFld(host)
{
    setRole(QStringLiteral("SalemanId"), QStringLiteral("SalemanId"), QStringLiteral("SalemanName"),
            QStringLiteral("销售员"));
}

TQuotmanIdFld::TQuotmanIdFld(TDataSet *host)
    : TEmployeeIdFld(host)
{
    // Same column names as the salesman key; only the name's caption differs.
    setRole(QStringLiteral("SalemanId"), QStringLiteral("SalemanId"), QStringLiteral("SalemanName"),
            QStringLiteral("报价人"));
}

TSaleTypeIdFld::TSaleTypeIdFld(TDataSet *host)
    : TIntegerField(host, QStringLiteral("TypeId"))
{
    initKey(this, QStringLiteral("类别(ID)"));
    NameFld = nameLookup(this, QStringLiteral("TypeName"), QStringLiteral("类别"),
                         globalCache(gSaleTypeSet), 30);
}

TOrderTypeIdFld::TOrderTypeIdFld(TDataSet *host)
    : TIntegerField(host, QStringLiteral("TypeId"))
{
    initKey(this, QStringLiteral("类别(ID)"));
    NameFld = nameLookup(this, QStringLiteral("TypeName"), QStringLiteral("类别"),
                         globalCache(gOrderTypeSet), 30);
}

TBankIdFld::TBankIdFld(TDataSet *host)
    : TIntegerField(host, QStringLiteral("BankId"))
{
    initKey(this, QStringLiteral("账户"));
    // Bank accounts come from GetBankSet, not from globalCache.
    NameFld = nameLookup(this, QStringLiteral("BankName"), QStringLiteral("账户名称"),
                         GetBankSet()->DataSet(), 30);
}

TShldinItemIdFld::TShldinItemIdFld(TDataSet *host)
    : TIntegerField(host, QStringLiteral("ItemId"))
    , m_items(std::make_unique<TShldinItemSet>())
{
    initKey(this, QStringLiteral("项目(ID)"));
    // m_items is set up in the initializer list, so the set already exists here. Opening it before
    // the lookup is made means the items are read once, when the field is built.
    m_items->Open();
    NameFld = nameLookup(this, QStringLiteral("ItemName"), QStringLiteral("项目名称"),
                         m_items->DataSet(), 30);
}

TShldinItemIdFld::~TShldinItemIdFld() = default;

TOutlayItemIdFld::TOutlayItemIdFld(TDataSet *host)
    : TIntegerField(host, QStringLiteral("ItemId"))
    , m_items(std::make_unique<TOutlayItemSet>())
{
    initKey(this, QStringLiteral("OutlayId"));
    m_items->Open();
    NameFld = nameLookup(this, QStringLiteral("ItemName"), QStringLiteral("费用名称"),
                         m_items->DataSet(), 30);
}

TOutlayItemIdFld::~TOutlayItemIdFld() = default;

TUnitIdFld::TUnitIdFld(TDataSet *host)
    : TIntegerField(host, QStringLiteral("UnitId"))
{
    initKey(this, QStringLiteral("UnitId"));
    TDataSet *units = globalCache(gUnitSet);
    NameFld = nameLookup(this, QStringLiteral("UnitName"), QStringLiteral("包装单位"), units, 30);
    // The rate lookup keeps its caption and has no visible flag, unlike the goods prices, which
    // are hidden.
    RateFld = NewLookupField<TFloatField>(this, QStringLiteral("UnitRate"), units, idKey,
                                          QStringLiteral("Rate"),
                                          {.label = QStringLiteral("换算率")});
}
