#include "platform/report/designer/FieldTree.h"

// Placeholder bodies until the field tree is written.

TFieldTree::TFieldTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("FieldTree"));
}

void TFieldTree::setSources(const TDesignSources &) { }

QString TFieldTree::insertTextAt(const QTreeWidgetItem *) const { return {}; }

QMimeData *TFieldTree::fieldMime(const DraggedField &) { return nullptr; }

bool TFieldTree::readFieldMime(const QMimeData *, DraggedField *) { return false; }

QMimeData *TFieldTree::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    return QTreeWidget::mimeData(items);
}

QStringList TFieldTree::mimeTypes() const { return QTreeWidget::mimeTypes(); }

QList<std::pair<int, TReportItem>> ItemsForDroppedField(const TReportTemplate &, int, QPointF,
                                                        const TFieldTree::DraggedField &)
{
    return {};
}
