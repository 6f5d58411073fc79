#include "platform/report/designer/ExpressionEditor.h"

// Placeholder bodies until the expression editor is written.

TExpressionEditorDlg::TExpressionEditorDlg(const TDesignSources &sources, QWidget *parent)
    : QDialog(parent)
    , m_sources(sources)
{
    setObjectName(QStringLiteral("ExpressionEditorFrm"));
}

void TExpressionEditorDlg::setText(const QString &) { }

QString TExpressionEditorDlg::text() const { return {}; }

QString TExpressionEditorDlg::checkText(const QString &, const TDesignSources &) { return {}; }
