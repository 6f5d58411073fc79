#pragma once

// The sort dialog of the data grid: lists the sortable fields of a data set, lets the user
// give each a direction and an order of priority, and reads and writes the data set's sort
// text ("Code ASC,Name DESC").

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;
class TDataSet;

// Splits a text as the old platform's comma text: items are separated by commas and by
// blanks; an item in double quotes may hold both ("a b" -> a b, "" inside for a quote).
QStringList SplitCommaText(const QString &text);

class TSortFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TSortFrm(QWidget *parent = nullptr);

    // Lists the data fields of the data set that are not blobs or memos; hidden fields only
    // when allFields is set (the grid passes true).
    void Init(TDataSet *dataSet, bool allFields);

    // Shows a sort text. Each listed field named in it moves, in the text's order, to the
    // top rows with its direction. A field name without ASC or DESC sorts ascending (the
    // grid's title clicks write such texts); names the dialog does not list are skipped.
    void setSortString(const QString &sort);
    // The chosen rows with a direction, in grid order: "Code ASC,Name DESC".
    QString SortString() const;
    // The same in the user's words: "代码 升序,名称 降序".
    QString SortLabels() const;

    // Rows, top to bottom: field names and directions ("ASC", "DESC" or empty).
    QStringList fieldNames() const { return m_names; }
    QStringList directions() const { return m_directions; }
    int rowCount() const;
    int currentRow() const;
    void setCurrentRow(int row);

    // Empty -> ASC -> DESC -> empty (a double click on the row does it).
    void cycleDirection(int row);
    // Moves a row with its name and direction; the moved row stays selected.
    void moveRow(int from, int to);

    QTableWidget *StringGrid1;
    QPushButton *upBtn1;
    QPushButton *downBtn1;
    QPushButton *Button3;
    QPushButton *Button4;
    QLabel *Label1;

public Q_SLOTS:
    void upBtn1Click();
    void downBtn1Click();

private:
    void setDirection(int row, const QString &direction);
    void updateButtons();

    QStringList m_names;
    QStringList m_directions;
    bool m_syncingHeader = false;
};
