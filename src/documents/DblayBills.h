#pragma once

// The document classes of the three money documents: receipts, other receivables and
// expenses. Their operations are those of every document (DblayOps.h); here are their
// defaults, required fields, totals and search sets.

#include "documents/DblayOps.h"

#include <memory>

class TReceiptBill : public TBillDocument<TReceiptMaster>
{
public:
    TReceiptBill();
    ~TReceiptBill() override;

    std::unique_ptr<TReceiptDetail> Detail;
    // The search set of Find, Prior and Next.
    std::unique_ptr<TReceiptFinder> Finder;

    TDataSet *SearchSet() const override;
    // Besides marking the receipt changed, keeps PayFund and DisFund the sums of the lines.
    void DetailChange() override;

protected:
    void ApplyDefaults() override;
    QList<TField *> RequiredFields() const override;
};

class TShldinBill : public TBillDocument<TShldinSet>
{
public:
    TShldinBill();
    ~TShldinBill() override;

    std::unique_ptr<TShldinFinder> Finder;

    TDataSet *SearchSet() const override;

protected:
    void ApplyDefaults() override;
    QList<TField *> RequiredFields() const override;
};

class TOutlayBill : public TBillDocument<TOutlaySet>
{
public:
    TOutlayBill();
    ~TOutlayBill() override;

    std::unique_ptr<TOutlayFinder> Finder;

    TDataSet *SearchSet() const override;

protected:
    void ApplyDefaults() override;
    QList<TField *> RequiredFields() const override;
};
