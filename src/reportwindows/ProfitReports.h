#pragma once

#include "docwindows/DocWindows.h"

// Puts the sales profit window ("销售利润汇总表") on their main menu commands. The application calls it once at start-up, before
// the main window is made:
//     InstallProfitReports(&Commands::Register);
void InstallProfitReports(const TCommandRegistrar &registerCommand);
