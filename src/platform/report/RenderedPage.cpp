#include "platform/report/RenderedPage.h"

// Placeholder body until the painter is in.

void PaintPage(QPainter &, const TRenderedPage &, const TPaintOptions &) { }
