#include "reportwindows/ReportWindows.h"

void InstallReportWindows(const TCommandRegistrar &) { }
