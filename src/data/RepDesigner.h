#pragma once

// The report designer behind "设计" of the print window: installed as TRep's designer, it
// opens the designer window over the report's template with the report's data sets,
// variables and functions, and serves the window's commands from TRep: open from a file (the
// report keeps its Id), save as (a file only), plain save (the template's row) and preview
// (the report's data, shown the way the report previews).
//
// While the designer is open the application's stay-on-top windows are ordinary ones, so
// that they cover neither the designer nor its dialogs. When it closes, the report holds the
// template as it was last saved; edits left unsaved are gone.

void InstallReportDesigner();
