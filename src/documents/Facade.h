#pragma once

// The document classes of the four goods documents: delivery notes, sales orders, quotations
// and sales plans. Their operations are those of every document (documents/DblayOps.h); here
// are their defaults, suggested prices, required fields, totals, the documents made from
// another one, and the criteria and search sets their windows use.

#include "documents/DblayBills.h"
#include "documents/DblayOps.h"
#include "reports/Bizlay.h"

#include <memory>

class TOrderMgr;
class TQuotationMgr;

class TSaleMgr : public TBillDocument<TSaleMaster>
{
public:
    TSaleMgr();
    ~TSaleMgr() override;

    std::unique_ptr<TSaleDetail> Detail;
    std::unique_ptr<TSaleWhere> SaleWhere;
    // The search set of Find, Prior and Next.
    std::unique_ptr<TSaleBillSums> SaleBillSums;

    TDataSet *SearchSet() const override;

    // A new, unsaved delivery note of the loaded order: its customer, department, salesman
    // and every line with goods, unit, quantity, price and discount; the amounts are
    // computed anew.
    void NewFromOrder(TOrderMgr &Order);
    // A line added through AddWare: no discount, and the price the option suggests.
    void DetailAfterAppend(TWareDetail *lines);

protected:
    void ApplyDefaults() override;
    QList<TField *> RequiredFields() const override;
    void ComputeTotals() override;
};

class TOrderMgr : public TBillDocument<TOrderMaster>
{
public:
    TOrderMgr();
    ~TOrderMgr() override;

    std::unique_ptr<TOrderDetail> Detail;
    std::unique_ptr<TOrderWhere> OrderWhere;
    std::unique_ptr<TOrderBillSums> OrderBillSums;
    // For the pickers of the order window.
    std::unique_ptr<TPlanWhere> PlanWhere;
    std::unique_ptr<TPlanDtlsReport> PlanPickSet;
    std::unique_ptr<TQuotationWhere> QuotationWhere;
    std::unique_ptr<TQuotationDtlsReport> QuotationPickSet;
    std::unique_ptr<TWareSet> WarePickSet;

    TDataSet *SearchSet() const override;

    // A new, unsaved order of the loaded quotation: its customer, department, quoting
    // employee and every line with goods, unit, quantity and price, undiscounted.
    void NewFromQuotation(TQuotationMgr &Quotation);
    void DetailAfterAppend(TWareDetail *lines);

protected:
    void ApplyDefaults() override;
    QList<TField *> RequiredFields() const override;
    void ComputeTotals() override;
};

class TQuotationMgr : public TBillDocument<TQuotationMaster>
{
public:
    TQuotationMgr();
    ~TQuotationMgr() override;

    std::unique_ptr<TQuotationDetail> Detail;
    std::unique_ptr<TQuotationWhere> QuotationWhere;
    // Its header result is the search set.
    std::unique_ptr<TQuotationListReport> QuotationListReport;
    std::unique_ptr<TPlanWhere> PlanWhere;
    std::unique_ptr<TPlanDtlsReport> PlanPickSet;
    std::unique_ptr<TWareSet> WarePickSet;

    TDataSet *SearchSet() const override;

protected:
    QList<TField *> RequiredFields() const override;
    void ComputeTotals() override;
};

class TPlanMgr : public TBillDocument<TPlanMaster>
{
public:
    TPlanMgr();
    ~TPlanMgr() override;

    std::unique_ptr<TPlanDetail> Detail;
    std::unique_ptr<TPlanWhere> PlanWhere;
    std::unique_ptr<TPlanListReport> PlanListReport;

    TDataSet *SearchSet() const override;

protected:
    QList<TField *> RequiredFields() const override;
};
