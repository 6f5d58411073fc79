#pragma once

#include "docwindows/DocWindows.h"

// Puts the sales, order, order summary, plan and quotation report windows ("销售发货报表", "订单明细表", "订单汇总表", "计划进度表", "报价明细表") on their main menu commands. The application calls it once at start-up, before
// the main window is made:
//     InstallReportWindows(&Commands::Register);
void InstallReportWindows(const TCommandRegistrar &registerCommand);
