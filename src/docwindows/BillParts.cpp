#include "docwindows/BillParts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>

namespace BillParts {

QLabel *Caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void CustomerDropDown(QComboBox *box)
{
    auto *view = new QTableView(box);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setShowGrid(true);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    box->setView(view);
    box->setMaxVisibleItems(12);
    if (auto *model = qobject_cast<QStandardItemModel *>(box->model()))
        model->setHorizontalHeaderLabels({QStringLiteral("客户名称")});
}

void ShowBeside(QWidget *made, const QWidget *from)
{
    made->move(from->pos() + QPoint(30, 30));
    made->show();
    made->raise();
    made->activateWindow();
}

} // namespace BillParts
