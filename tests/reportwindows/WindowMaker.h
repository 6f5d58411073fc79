#pragma once

// The five report windows by objectName, for tests that go over all of them.

#include "reportwindows/OrderReports.h"
#include "reportwindows/OrderSumReport.h"
#include "reportwindows/PlanReports.h"
#include "reportwindows/QuotReports.h"
#include "reportwindows/SaleReports.h"

inline TReportTblFrm *makeReportWindow(const QString &name)
{
    if (name == QLatin1String("SaleReportsFrm"))
        return new TSaleReportsFrm;
    if (name == QLatin1String("OrderReportsFrm"))
        return new TOrderReportsFrm;
    if (name == QLatin1String("OrderSumReportFrm"))
        return new TOrderSumReportFrm;
    if (name == QLatin1String("PlanReportsFrm"))
        return new TPlanReportsFrm;
    if (name == QLatin1String("QuotReportsFrm"))
        return new TQuotReportsFrm;
    return nullptr;
}

// The criteria set a window edits.
inline TDataSet *criteriaOf(TReportTblFrm *w)
{
    return w->DataSource2->DataSet();
}
