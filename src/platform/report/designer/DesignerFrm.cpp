#include "platform/report/designer/DesignerFrm.h"

#include <QCloseEvent>

// Placeholder bodies until the designer window is written.

struct TDesignerFrm::Private
{
};

TDesignerFrm::TDesignerFrm(const TReportTemplate &, const QString &, const TDesignSources &,
                           const TDesignerCommands &, QWidget *parent)
    : QDialog(parent)
    , d(new Private)
{
    setObjectName(QStringLiteral("DesignerFrm"));
}

TDesignerFrm::~TDesignerFrm() { delete d; }

TDesignDocument *TDesignerFrm::document() const { return nullptr; }
TDesignScene *TDesignerFrm::scene() const { return nullptr; }
TReportTemplate TDesignerFrm::reportTemplate() const { return {}; }

TDesignerFrm::Asker TDesignerFrm::setUnsavedAsker(Asker asker) { return asker; }
TDesignerFrm::ErrorSink TDesignerFrm::setErrorSink(ErrorSink sink) { return sink; }

void TDesignerFrm::closeEvent(QCloseEvent *event) { QDialog::closeEvent(event); }
void TDesignerFrm::reject() { QDialog::reject(); }
