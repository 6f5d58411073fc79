#pragma once

// Key fields: the integer column of a document, criteria set or result that refers to a
// master record, together with lookup fields that show the record's name and other
// attributes. The lookups read the caches of the global master sets, so a change saved
// through a global set shows at once wherever a key field refers to it.
//
// Each key field is created on its host data set while the host is closed; the host owns it
// and its lookup fields. The names given here are defaults that a host may change.

#include "masterdata/Objs.h"

#include <functional>
#include <memory>
#include <optional>

// A picker window's part in a pick: given the current key, the chosen one, or nothing when
// the user cancels. The pickers belong to the windows built on this unit, which install
// them; without one a pick does nothing.
using TIdPicker = std::function<std::optional<int>(int current)>;

// Customer.
class TClientIdFld : public TIntegerField
{
public:
    explicit TClientIdFld(TDataSet *host);

    static void setPicker(TIdPicker picker);
    // Lets the user choose a customer in the picker; a choice puts the host into edit state
    // and takes the customer's Id. Returns whether an Id was taken (never on a closed host).
    bool Pick();
    // Takes the Id of the current record of the global customers.
    void TakeCurrentClient();

    TWideStringField *NameFld;
};

// Goods.
class TWareIdFld : public TIntegerField
{
public:
    explicit TWareIdFld(TDataSet *host);

    static void setPicker(TIdPicker picker);
    // As TClientIdFld::Pick, with the goods picker.
    bool Pick();
    TWareSet *LookupWareset() const { return gWareSet; }

    TWideStringField *CodeFld;
    TWideStringField *LookIdFld;
    TWideStringField *NameFld;
    TWideStringField *PartNoFld;
    TWideStringField *BrandFld;
    TWideStringField *PackageFld;
    TWideStringField *UnitFld;
    TWideStringField *BarCodeFld;
    TFloatField *CostPriceFld;
    TFloatField *InnerPriceFld;
    TIntegerField *ProfitRateFld;
    TFloatField *SalePrice1Fld;
    TFloatField *SalePrice2Fld;
    TFloatField *SalePrice3Fld;
    TWideStringField *ClassIdFld;
    // The goods' class path: a lookup of the goods' own class lookup.
    TWideStringField *ClassPathFld;
};

// Department.
class THouseIdFld : public TIntegerField
{
public:
    explicit THouseIdFld(TDataSet *host);
    TWideStringField *NameFld;
};

// Employee; the roles below keep the lookup and rename the key and the name.
class TEmployeeIdFld : public TIntegerField
{
public:
    explicit TEmployeeIdFld(TDataSet *host);
    TWideStringField *NameFld;

protected:
    // Gives the key and the name field a role's names and captions.
    void setRole(const QString &keyName, const QString &keyLabel, const QString &name,
                 const QString &nameLabel);
};

class THandmanIdFld : public TEmployeeIdFld
{
public:
    explicit THandmanIdFld(TDataSet *host);
};

class TSalemanIdFld : public TEmployeeIdFld
{
public:
    explicit TSalemanIdFld(TDataSet *host);
};

// The person who made a quotation: the salesman's column under its own caption.
class TQuotmanIdFld : public TEmployeeIdFld
{
public:
    explicit TQuotmanIdFld(TDataSet *host);
};

// Delivery type.
class TSaleTypeIdFld : public TIntegerField
{
public:
    explicit TSaleTypeIdFld(TDataSet *host);
    TWideStringField *NameFld;
};

// Order type.
class TOrderTypeIdFld : public TIntegerField
{
public:
    explicit TOrderTypeIdFld(TDataSet *host);
    TWideStringField *NameFld;
};

// Cash or bank account.
class TBankIdFld : public TIntegerField
{
public:
    explicit TBankIdFld(TDataSet *host);
    TWideStringField *NameFld;
};

// Other-receivable item. The items are read once, into a set of the field's own.
class TShldinItemIdFld : public TIntegerField
{
public:
    explicit TShldinItemIdFld(TDataSet *host);
    ~TShldinItemIdFld() override;
    TWideStringField *NameFld;

private:
    std::unique_ptr<TShldinItemSet> m_items;
};

// Expense item. The items are read once, into a set of the field's own.
class TOutlayItemIdFld : public TIntegerField
{
public:
    explicit TOutlayItemIdFld(TDataSet *host);
    ~TOutlayItemIdFld() override;
    TWideStringField *NameFld;

private:
    std::unique_ptr<TOutlayItemSet> m_items;
};

// Packaging unit, with its conversion rate.
class TUnitIdFld : public TIntegerField
{
public:
    explicit TUnitIdFld(TDataSet *host);
    TWideStringField *NameFld;
    TFloatField *RateFld;
};
