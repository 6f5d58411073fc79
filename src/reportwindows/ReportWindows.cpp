/*
 * Registers five report window commands through a registrar passed in by the caller. Each command
 * creates a new window of its type with the passed widget as owner and shows it.
 */
#include "reportwindows/ReportWindows.h"

#include "reportwindows/OrderReports.h"
#include "reportwindows/OrderSumReport.h"
#include "reportwindows/PlanReports.h"
#include "reportwindows/QuotReports.h"
#include "reportwindows/SaleReports.h"

namespace {

// Each command opens a fresh window, not modally; any number may be open at once.
template<class Window>
void registerWindow(const TCommandRegistrar &registerCommand, const QString &caption)
{
    registerCommand(caption, [](QWidget *owner) {
        auto *window = new Window(owner);
        window->show();
    });
}

} // namespace

void InstallReportWindows(const TCommandRegistrar &registerCommand)
{
    // Calling an empty std::function would throw std::bad_function_call, so with no registrar the
    // whole install is skipped.
    if (!registerCommand)
        return;
    registerWindow<TSaleReportsFrm>(registerCommand, QStringLiteral("销售发货报表"));
    registerWindow<TOrderReportsFrm>(registerCommand, QStringLiteral("订单明细表"));
    registerWindow<TOrderSumReportFrm>(registerCommand, QStringLiteral("订单汇总表"));
    registerWindow<TPlanReportsFrm>(registerCommand, QStringLiteral("计划进度表"));
    registerWindow<TQuotReportsFrm>(registerCommand, QStringLiteral("报价明细表"));
}
