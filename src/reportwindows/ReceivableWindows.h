#pragma once

#include "docwindows/DocWindows.h"

// Puts the receivables windows ("应收款对账单", "应收款汇总表") on their main menu commands. The application calls it once at start-up, before
// the main window is made:
//     InstallReceivableWindows(&Commands::Register);
void InstallReceivableWindows(const TCommandRegistrar &registerCommand);
