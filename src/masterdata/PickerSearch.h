#pragma once

// The search edit and the grid of a picker window that stands beside a document (goods, sales,
// documents): the keys that move between them, F3 from anywhere in the window, the focus the
// edit takes when the window comes up, and the window's place low on the screen.

#include <QObject>
#include <QString>
#include <functional>

class QAbstractButton;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TDataSet;
class TqxComboBox;
class TqxEdit;

// Watches the window and the controls it holds when made; it belongs to the window.
// F3 anywhere goes to the search edit, its text selected. In the edit Enter selects the text
// and Down goes to the grid when it has rows; in the grid Enter presses choose and a typed
// character starts a new search. The edit takes the focus when the window is shown and
// whenever it becomes active.
class PickerSearch : public QObject
{
public:
    // hasRows tells whether the grid has a row to go to; choose is the window's "选入" button.
    PickerSearch(QWidget *window, QLineEdit *edit, QWidget *grid, QAbstractButton *choose,
                 std::function<bool()> hasRows);

    // Moves the window low on its screen, above the task bar, so that the lines of the
    // document beside it stay in sight; its left edge stays where it is unless left is given.
    static void placeLow(QWidget *window);
    static void placeLow(QWidget *window, int left);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool key(QObject *watched, const QKeyEvent *event) const;

    QWidget *m_window;
    QLineEdit *m_edit;
    QWidget *m_grid;
    QAbstractButton *m_choose;
    std::function<bool()> m_hasRows;
};

// The search bar of such a picker ("Panel2"): "搜索(&L)" before the box of search fields,
// "值为(F3)" before the search edit, "选入" and one button of the window's own after it.
// Enter in the window presses none of the buttons by itself.
struct PickerSearchBar
{
    QWidget *Panel; // "Panel2"
    QLabel *FieldLabel; // "Label1"
    TqxComboBox *Field; // "cmbItem1"
    QLabel *ValueLabel; // "Label2"
    TqxEdit *Value; // "edtValue1"
    QPushButton *Choose; // "Button1"
    QPushButton *Other;
};
PickerSearchBar MakePickerSearchBar(QWidget *parent, const QString &otherCaption,
                                    const QString &otherName);

// Narrows the data set to the rows whose field at fieldIndex contains text; no text or no
// such field shows all rows. The text matches itself: a quote or a percent sign is no pattern.
void FilterContains(TDataSet *ds, int fieldIndex, const QString &text);
