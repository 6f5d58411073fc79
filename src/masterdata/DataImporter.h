#pragma once

// The import wizard that takes goods, customers or employees over from a workbook.
