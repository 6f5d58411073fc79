#pragma once

#include "docwindows/DocWindows.h"

// Puts the order, quotation and plan windows where the program reaches them: the main menu
// commands "销售订单", "销售报价" and "销售计划" (through registerCommand; the main window
// takes the plan command out of its menu, so plans stay unoffered there) and the document
// opener's kinds 0 (orders) and 5 (quotations). The application calls it once at start-up,
// before the main window is made:
//     InstallOrderWindows(&Commands::Register);
void InstallOrderWindows(const TCommandRegistrar &registerCommand);
