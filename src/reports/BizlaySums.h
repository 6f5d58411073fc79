#pragma once

// The summaries that group delivery, order and plan lines: sales and profit by salesman,
// department, customer, goods class and goods; ordered against delivered by goods; and how far
// each planned goods has come.

#include "reports/Bizlay.h"

// Sales and profit by one key. The money columns are currency fields; the key column comes
// last and names the row through its lookup (LabelField).
class TSumBy : public TSaleView
{
public:
    TSumBy();

    // The field whose text names a row: the name lookup of the key (the class path for classes).
    virtual TField *LabelField() const = 0;
    // The group key (the last column).
    TField *KeyField() const { return m_key; }

    TFloatField *QtyFld;
    TCurrencyField *SaleFundFld;
    TFloatField *SalePercentFld;
    TCurrencyField *InnerFundFld;
    TCurrencyField *CostFundFld;
    TCurrencyField *OutlayFundFld;
    TCurrencyField *ProfitFundFld;

protected:
    // Each summary names its key once it has made it.
    void setKeyField(TField *key) { m_key = key; }

private:
    TField *m_key = nullptr;
};

// Profit is the salesman's commission less his expenses; every employee is listed.
class TSumBySaleman : public TSumBy
{
public:
    TSumBySaleman();
    void Query(TSaleWhere *where) override;
    TField *LabelField() const override;

    TSalemanIdFld *SalemanIdFld;
};

// Profit is sales less cost less expenses; every department is listed.
class TSumByHouse : public TSumBy
{
public:
    TSumByHouse();
    void Query(TSaleWhere *where) override;
    TField *LabelField() const override;

    THouseIdFld *HouseIdFld;
};

// Profit is sales less cost less expenses; every customer is listed.
class TSumByClient : public TSumBy
{
public:
    TSumByClient();
    void Query(TSaleWhere *where) override;
    TField *LabelField() const override;

    TClientIdFld *ClientIdFld;
};

// Profit is sales less cost; only classes with sales are listed.
class TSumByWareclass : public TSumBy
{
public:
    TSumByWareclass();
    void Query(TSaleWhere *where) override;
    TField *LabelField() const override;

    TWareClassIdFld *ClassIdFld;
};

// Profit is sales less cost; only goods with sales are listed.
class TSumByWare : public TSumBy
{
public:
    TSumByWare();
    void Query(TSaleWhere *where) override;
    TField *LabelField() const override;

    TWareIdFld *WareIdFld;
};

// Ordered against delivered, by goods, in base units.
class TOrderWareSums : public TOrderView
{
public:
    TOrderWareSums();
    void Query(TOrderWhere *where) override;

    TWareIdFld *WareIdFld;
    TFloatField *OrderQtyFld;
    TFloatField *SaleQtyFld;
    TFloatField *ResidualQtyFld;
    TFloatField *OrderFundFld;
    TFloatField *SaleFundFld;
};

// Each planned goods with how often it was quoted, ordered and delivered since the plan began.
class TPlanProgress : public TPlanView
{
public:
    TPlanProgress();
    void Query(TPlanWhere *where) override;

    TWareIdFld *WareIdFld;
    TFloatField *PlanQtyFld;
    TFloatField *QuotationsFld;
    TFloatField *OrderQtyFld;
    TFloatField *ArriveQtyFld;
};
