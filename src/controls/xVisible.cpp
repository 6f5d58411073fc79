/*
 * Shows a grid's columns as table rows, each with its title and a tick cell, and lets the user
 * turn columns on and off. TxVisibleFrm owns the table and the OK and Cancel buttons. A row's tick
 * is the text of its second cell, which clicks and the Space key flip through toggle.
 * TehVisibleFrm adds one row per column of an IGridColumns, in column order. On OK it writes each
 * row's tick back to the column with the same index.
 */
#include "controls/xVisible.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The tick is the text of a row's second cell. isTicked, toggle and addRow all compare against
// this one string, so any other text counts as unticked.
const QString kTick = QStringLiteral("√");
}

TxVisibleFrm::TxVisibleFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("xVisibleFrm"));
    setWindowTitle(QStringLiteral("列选择"));

    // Starts with no rows. Column 0 holds the title and column 1 the tick, and rows come only from
    // addRow.
    StringGrid1 = new QTableWidget(0, 2, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    StringGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    StringGrid1->setColumnWidth(1, 40);
    StringGrid1->verticalHeader()->setDefaultSectionSize(22);
    // With no edit triggers the tick cell cannot be typed into, so its text stays either kTick or
    // empty.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);

    Button3 = new QPushButton(QStringLiteral("确定(&Y)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setDefault(true);
    Button4 = new QPushButton(QStringLiteral("取消(&Q)"), this);
    Button4->setObjectName(QStringLiteral("Button4"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    auto *main = new QVBoxLayout(this);
    main->addWidget(StringGrid1, 1);
    main->addLayout(buttons);
    resize(280, 360);

    connect(Button3, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int) { toggle(row); });
    // The space bar toggles the selected row for those who work from the keyboard.
    auto *space = new QAction(StringGrid1);
    space->setShortcut(Qt::Key_Space);
    // WidgetShortcut makes Space fire only while the table has focus, so a focused button still
    // takes Space itself.
    space->setShortcutContext(Qt::WidgetShortcut);
    StringGrid1->addAction(space);
    // With no current row, currentRow() is -1 and there is no item, so toggle does nothing.
    connect(space, &QAction::triggered, this, [this] { toggle(StringGrid1->currentRow()); });
}

int TxVisibleFrm::rowCount() const
{
    return StringGrid1->rowCount();
}

bool TxVisibleFrm::isTicked(int row) const
{
    const QTableWidgetItem *item = StringGrid1->item(row, 1);
    return item && item->text() == kTick;
}

void TxVisibleFrm::toggle(int row)
{
    // A row out of range has no item and is ignored.
    if (QTableWidgetItem *item = StringGrid1->item(row, 1))
        item->setText(item->text() == kTick ? QString() : kTick);
}

void TxVisibleFrm::addRow(const QString &title, bool ticked)
{
    // Rows are appended, so row i is the i-th addRow call; TehVisibleFrm relies on this to match
    // row i with grid column i.
    const int row = StringGrid1->rowCount();
    StringGrid1->insertRow(row);
    StringGrid1->setItem(row, 0, new QTableWidgetItem(title));
    auto *mark = new QTableWidgetItem(ticked ? kTick : QString());
    mark->setTextAlignment(Qt::AlignCenter);
    StringGrid1->setItem(row, 1, mark);
}

TehVisibleFrm::TehVisibleFrm(IGridColumns *grid, QWidget *parent)
    : TxVisibleFrm(parent)
    , m_grid(grid)
{
    setObjectName(QStringLiteral("ehVisibleFrm"));
    // A null grid gives an empty list, because the condition tests grid before calling it.
    for (int i = 0; grid && i < grid->columnCount(); ++i)
        addRow(grid->columnTitle(i), grid->columnVisible(i));
    // A current cell lets Space toggle row 0 before any click.
    if (rowCount() > 0)
        StringGrid1->setCurrentCell(0, 0);
}

void TehVisibleFrm::accept()
{
    // Stops at the smaller of the two counts: with 5 rows and a grid now holding 4 columns, only
    // columns 0 to 3 are set.
    if (m_grid)
        for (int i = 0; i < rowCount() && i < m_grid->columnCount(); ++i)
            m_grid->setColumnVisible(i, isTicked(i));
    // The grid is updated before the dialog closes; Cancel leaves the grid untouched.
    TxVisibleFrm::accept();
}
