#pragma once

// The master data of the firm, one record set per table. Each set reads its table into its
// local rows; every change is an explicit statement, after which the local row is patched
// so that the rows match the table without a re-read.

#include "data/RecordSet.h"
#include "platform/core/Exception.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

// The nine renamable goods captions (settings keys 10 to 18). A set takes them when it is
// constructed, so one built before a change keeps the old captions.
struct TWareLabels
{
    QString Name;
    QString PartNo;
    QString Brand;
    QString Package;
    QString Color;
    QString Size;
    QString Prop;
    QString Barcode;
    QString Unit;

    // Reads the nine texts from the settings store.
    void Load();
    // The captions as a window shows them: a label the firm left empty shows the field's
    // ordinary name ("品名", "规格" ...) rather than a blank or the column's English name.
    TWareLabels Shown() const;
};
extern TWareLabels gWareLabels;

// A lookup field of type F next to the key field, on the key field's data set: it shows the
// result column of the row of the lookup data set whose lookupKey column holds the key; the
// options give its caption, width and visibility as for any declared field.
template<class F>
F *NewLookupField(TField *key, const QString &name, TDataSet *lookup, const QString &lookupKey,
                  const QString &result, const TFieldOptions &options = {})
{
    F *field = new F(key->DataSet(), name, TFieldKind::Lookup);
    applyFieldOptions(field, options);
    field->setKeyFields(key->FieldName());
    field->setLookupDataSet(lookup);
    field->setLookupKeyFields(lookupKey);
    field->setLookupResultField(result);
    return field;
}

// The goods class kept by its code, with its name and full path looked up in the goods
// classes (loaded at the first such field).
class TWareClassIdFld : public TWideStringField
{
public:
    explicit TWareClassIdFld(TDataSet *host);

    // The goods-class picker belongs to the windows built on this unit, which install it:
    // given the current code it returns the chosen one, or nothing when the user cancels.
    using Picker = std::function<std::optional<QString>(const QString &current)>;
    static void setPicker(Picker picker);

    // Lets the user choose a class in the picker; a choice puts the host into edit state and
    // takes the code. Returns whether a code was taken (never without a picker or on a
    // closed host).
    bool Pick();

    TWideStringField *NameFld;
    TWideStringField *PathFld;
};

// Base of the four editable sets: Save is theirs to fill in; Cancel and Append act on the
// local rows only.
class TTableSet : public TRecordSet
{
public:
    virtual void Save() { }
    virtual void Cancel();
    virtual void Append();
};

class TEmployeeSet : public TTableSet
{
public:
    TEmployeeSet();
    void Open();
    void OpenById(int id);
    void Save() override;
    void Delete() override;

    TIntegerField *IdFld;
    TWideStringField *NameFld;
    TWideStringField *SexFld;
    TWideStringField *TelFld;
    TWideStringField *AddrFld;
    TMemoField *NoteFld;
};

class TClientSet : public TTableSet
{
public:
    TClientSet();
    void Open();
    void OpenById(int id);
    void Save() override;
    void Delete() override;

    TIntegerField *IdFld;
    TWideStringField *LookIdFld;
    TWideStringField *NameFld;
    TWideStringField *LinkmanFld;
    TWideStringField *TelFld;
    TWideStringField *FaxFld;
    TWideStringField *AddrFld;
    TWideStringField *ZipFld;
    TWideStringField *UrlFld;
    TWideStringField *EmailFld;
    TWideStringField *LawManFld;
    TWideStringField *TaxIdFld;
    TWideStringField *BankFld;
    TWideStringField *BankIdFld;
    TMemoField *NoteFld;
};

// Departments.
class THouseSet : public TTableSet
{
public:
    THouseSet();
    virtual void Open();
    void Save() override;
    void Delete() override;

    TIntegerField *IdFld;
    TWideStringField *NameFld;
    TWideStringField *MgrFld;
    TWideStringField *TelFld;
    TWideStringField *AddrFld;
    TWideStringField *NoteFld;
};

// Goods.
class TWareSet : public TTableSet
{
public:
    TWareSet();
    void Open();
    // True when exactly one row came back.
    bool OpenById(int id);
    void Save() override;
    void Delete() override;

    // Filters on the local rows, one condition per property; an empty value removes only
    // its own condition. ClassId keeps the class and all its descendants.
    void setClassId(const QString &value) { setFilterCondition(0, value); }
    void setLookId(const QString &value) { setFilterCondition(1, value); }
    void setWareName(const QString &value) { setFilterCondition(2, value); }
    void setPartNo(const QString &value) { setFilterCondition(3, value); }
    void setWareCode(const QString &value) { setFilterCondition(4, value); }

    // Prices of the goods on the current row in the delivery-note lines; 0 when it has none.
    // The average is the plain mean of the line prices.
    double LowestInPrice() const;
    double HighestInPrice() const;
    double AvgInPrice() const;
    // The price of the latest note (by date, then by the later note).
    double LastInPrice() const;

    TIntegerField *IdFld;
    TWareClassIdFld *ClassIdFld;
    TWideStringField *CodeFld;
    TWideStringField *NameFld;
    TWideStringField *LookIdFld;
    TWideStringField *PartNoFld;
    TWideStringField *BrandFld;
    TWideStringField *PackageFld;
    TWideStringField *BarcodeFld;
    TWideStringField *UnitFld;
    TWideStringField *NoteFld;
    TFloatField *CostPriceFld;
    TFloatField *InnerPriceFld;
    TFloatField *SalePrice1Fld;
    TFloatField *SalePrice2Fld;
    TFloatField *SalePrice3Fld;
    TIntegerField *ProfitRateFld;

private:
    void setFilterCondition(int index, const QString &value);
    double priceQuery(const QString &sql) const;

    QString m_conditions[5];
};

// The fixed lists of delivery types and order types: read only.
class TSaleTypeSet : public TRecordSet
{
public:
    TSaleTypeSet();
    void Open();

    TIntegerField *IdFld;
    TWideStringField *NameFld;
};

class TOrderTypeSet : public TRecordSet
{
public:
    TOrderTypeSet();
    void Open();

    TIntegerField *IdFld;
    TWideStringField *NameFld;
};

// Id, Name and Note over one table: other-receivable items, expense items, accounts.
class TNamedItemSet : public TRecordSet
{
public:
    void Open();
    void Save();
    void Delete() override;

    TIntegerField *IdFld;
    TWideStringField *NameFld;
    TWideStringField *NoteFld;

protected:
    TNamedItemSet(const QString &table, const QString &nameLabel);

private:
    QString m_table;
};

class TShldinItemSet : public TNamedItemSet
{
public:
    TShldinItemSet();
};

class TOutlayItemSet : public TNamedItemSet
{
public:
    TOutlayItemSet();
};

// Cash and bank accounts.
class TBankSet : public TNamedItemSet
{
public:
    TBankSet();
};

// Packaging units.
class TUnitSet : public TRecordSet
{
public:
    TUnitSet();
    void Open();
    void Save();
    void Delete() override;

    TIntegerField *IdFld;
    TWideStringField *NameFld;
    TFloatField *RateFld;
    TWideStringField *NoteFld; // the column NoteX
};

// A goods class cannot take another child: its children use every two-digit suffix, or
// the last one is not a number.
class EWareClassCode : public Exception
{
public:
    using Exception::Exception;
    bool expected() const noexcept override { return true; }
};

// The goods classes in code order. A code has two characters per level; a child's code is
// its parent's code and a two-digit suffix.
class TWareClassSet : public TQxClientDataSet
{
public:
    TWareClassSet();

    // Rebuilds the list from the database.
    void Load();
    // The full name ("\\A\B") of the class with that code; empty when there is none.
    QString GetPath(const QString &code) const;
    // Adds a child of fatherCode (empty for a top-level class) and returns its code.
    QString AddClass(const QString &fatherCode, const QString &name);
    void RenameClass(const QString &code, const QString &name);
    // Removes the class and all its descendants; goods keep the codes they carry.
    void DeleteClass(const QString &code);

    TWideStringField *CodeFld;
    TWideStringField *NameFld;
    TWideStringField *NoteFld;
    TIntegerField *FatherIndexFld;
    TWideStringField *PathFld;

private:
    QHash<QString, QString> m_paths;
};

// The sets that live for the whole run. The seven are created and opened at start-up, in
// this order, by CreateGlobalMasterDataSets; calling it again reopens them.
extern TClientSet *gClientSet;
extern TEmployeeSet *gEmployeeSet;
extern THouseSet *gHouseSet;
extern TWareSet *gWareSet;
extern TSaleTypeSet *gSaleTypeSet;
extern TOrderTypeSet *gOrderTypeSet;
extern TUnitSet *gUnitSet;
void CreateGlobalMasterDataSets();
// Creates one of them when it does not exist yet, and (re)opens it: one start-up step each.
template<class Set>
void OpenGlobalSet(Set *&set)
{
    if (!set)
        set = new Set;
    set->Open();
}

// Created and loaded (opened) at their first use, through the two getters.
extern TWareClassSet *gWareClassSet;
extern TBankSet *gBankSet;
TWareClassSet *GetWareClassSet();
TBankSet *GetBankSet();
