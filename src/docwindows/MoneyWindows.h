#pragma once

#include "docwindows/DocWindows.h"

// Puts the money document windows where the program reaches them: the main menu commands
// "销售收款单", "其他应收单" and "费用开支" (through registerCommand) and the document opener's
// receipts and other receivables. The application calls it once at start-up, before the main
// window is made:
//     InstallMoneyWindows(&Commands::Register);
void InstallMoneyWindows(const TCommandRegistrar &registerCommand);
