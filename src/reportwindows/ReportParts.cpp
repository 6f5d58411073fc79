/*
 * Helpers for report windows: a tool-row button that is never an auto default, and a grid column
 * reorder.
 */
#include "reportwindows/ReportParts.h"

#include "controls/qxDBGrids.h"

#include <QPushButton>

QPushButton *ToolButton(QWidget *parent, const QString &caption, const QString &name)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

void DefaultColumnOrder(TqxDBGrid *grid, const QStringList &fieldNames)
{
    int place = 0;
    for (const QString &name : fieldNames) {
        for (TColumnEh *column : grid->Columns()) {
            if (column->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
                // place counts only matched names: for A, X, B where X has no column, A goes to 0
                // and B to 1.
                column->setIndex(place++);
                break;
            }
        }
    }
}
