#include "platform/report/designer/PropertyPanel.h"

// Placeholder bodies until the property panel is written.

struct TPropertyPanel::Private
{
};

TPropertyPanel::TPropertyPanel(TDesignScene *, QWidget *parent)
    : QWidget(parent)
    , d(new Private)
{
    setObjectName(QStringLiteral("PropertyPanel"));
}

void TPropertyPanel::setSources(const TDesignSources &) { }

void TPropertyPanel::refresh() { }
