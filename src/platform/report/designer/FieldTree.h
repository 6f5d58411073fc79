#pragma once

// The tree of what an expression can name: each data set with its visible fields by caption
// ("d1" > "品牌"), the variables, the built-ins (page number, date ...), the aggregates and the
// functions. Double-click hands the entry's expression text on; dragging a field out carries it to
// the design surface, where it becomes a text item bound to the field.

#include "platform/report/ReportModel.h"
#include "platform/report/designer/DesignSources.h"

#include <QPointF>
#include <QTreeWidget>
#include <utility>

class QMimeData;

class TFieldTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TFieldTree(QWidget *parent = nullptr); // objectName "FieldTree"

    void setSources(const TDesignSources &sources);

    // The text an entry puts into an expression: "[d1.\"Brand\"]" for a field, "[u_Company]" for
    // a variable, "SUM()" for an aggregate; empty for the group rows.
    QString insertTextAt(const QTreeWidgetItem *item) const;

    // The drag format: a field's expression, its caption and its data set.
    static const char *mimeFormat() { return "application/x-pelmar-report-field"; }
    struct DraggedField
    {
        QString expression; // d1."Brand" (without brackets)
        QString caption; // 品牌
        QString dataSet; // d1
    };
    static QMimeData *fieldMime(const DraggedField &field);
    static bool readFieldMime(const QMimeData *mime, DraggedField *field);

signals:
    void insertRequested(const QString &text);

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The items a field dropped on `band` at `posMm` (band coordinates) becomes, as (band, item)
// pairs for TDesignDocument::addItems (one undo step):
// - on a data band, a footer or a summary: a text item bound to the field ("[d1."Brand"]");
// - on a header band (report title or page header): its caption as a title item at the drop
//   point, and the bound item at the same left edge in the first master-data band over the
//   field's data set, when the template has one (a column made in one gesture); when it has
//   none, the bound item stands right of its caption in the header band ("客户: 东方五金").
// A new item looks like the nearest text of its band (height, font, bold, frame lines, upright
// alignment; a caption also its left/centre/right), otherwise it is a 30 x 5 mm box in 10 pt.
// It is kept inside the band and out of the items beside it on its line: dropped into the room
// a removed column left, it fills that room; the bound item of a column is as wide as its title.
QList<std::pair<int, TReportItem>> ItemsForDroppedField(const TReportTemplate &t, int band,
                                                        QPointF posMm,
                                                        const TFieldTree::DraggedField &field);
