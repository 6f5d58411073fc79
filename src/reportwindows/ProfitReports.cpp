#include "reportwindows/ProfitReports.h"

void InstallProfitReports(const TCommandRegistrar &) { }
