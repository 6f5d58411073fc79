#pragma once

// The column chooser of the data grid: one row per grid column with its title and a tick
// when it is shown; a click toggles the tick, OK shows exactly the ticked columns.

#include <QDialog>

class QPushButton;
class QTableWidget;

// What the column chooser needs of a grid. The data grid implements it over its columns,
// in display order.
class IGridColumns
{
public:
    virtual ~IGridColumns() = default;
    virtual int columnCount() const = 0;
    virtual QString columnTitle(int column) const = 0;
    virtual bool columnVisible(int column) const = 0;
    virtual void setColumnVisible(int column, bool visible) = 0;
};

class TxVisibleFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TxVisibleFrm(QWidget *parent = nullptr);

    int rowCount() const;
    bool isTicked(int row) const;
    void toggle(int row);

    QTableWidget *StringGrid1;
    QPushButton *Button3;
    QPushButton *Button4;

protected:
    void addRow(const QString &title, bool ticked);
};

class TehVisibleFrm : public TxVisibleFrm
{
    Q_OBJECT
public:
    // A chooser for the columns of this grid; the grid must outlive the dialog.
    explicit TehVisibleFrm(IGridColumns *grid, QWidget *parent = nullptr);
    static TehVisibleFrm *CreateForGrid(IGridColumns *grid, QWidget *parent = nullptr)
    {
        return new TehVisibleFrm(grid, parent);
    }
    IGridColumns *Grid() const { return m_grid; }

    // OK: column i becomes visible exactly when row i is ticked.
    void accept() override;

private:
    IGridColumns *m_grid;
};
