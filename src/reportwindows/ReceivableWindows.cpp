#include "reportwindows/ReceivableWindows.h"

void InstallReceivableWindows(const TCommandRegistrar &) { }
