#pragma once

// The modal pickers of customers and goods on the global sets, and the installation of every
// picker into the key fields.

#include "shell/a.h"

#include <QString>
#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TDataSet;
class TDataSource;
class TField;
class TqxComboBox;
class TqxDBGrid;
class TqxEdit;

// A search bar over a grid of records, with "确定" and "取消". The user searches, moves in
// the grid and chooses a record; the descendants read its Id.
//
// Keyboard: the search edit has the focus when the window is shown; Down moves into the
// grid, Enter in the grid (or a double click) chooses, a character typed in the grid starts
// a new search, Esc cancels.
class TPickerFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TPickerFrm(QWidget *owner = nullptr);
    // Switches the filter of the picker's data set off: the global set serves other windows.
    ~TPickerFrm() override;

    QWidget *TopPanel1;
    TqxComboBox *SrchCombo1;
    TqxEdit *edtValue1;
    QPushButton *Button3; // "设置 ▼"
    TqxDBGrid *DBGrid1;
    QWidget *BtmPanel1;
    QPushButton *Button1; // "确定"
    QPushButton *Button2; // "取消"
    TDataSource *DataSource1;

    // The Id of the grid's current record; 0 when there is none.
    virtual int GetSelectedId() const;

    void Button1Click();
    // Keeps the current record's Id as the choice when the picker closes with OK.
    bool CloseQuery() override;
    void SrchCombo1Change();
    void edtValue1Change();
    void Button3Click();

    void done(int result) override;

protected:
    // Binds the grid to the data set, with its layout key.
    void setDataSet(TDataSet *dataSet, int layoutKey);
    // Offers a field in the search combo box (carrying its index in the data set).
    void AddSearchField(TField *field, bool select);
    // Moves the data set to the record with that Id; stays where it was when there is none.
    void locateId(int id);
    // The grid's menu starts with "增加", "修改" and a separator, bound to these.
    void addEditItems(const std::function<void()> &add, const std::function<void()> &edit);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    int m_chosenId = 0;

private:
    bool m_closingWithOk = false;
};

// "选择客户" over the global customers.
class TClientPickerFrm : public TPickerFrm
{
    Q_OBJECT
public:
    explicit TClientPickerFrm(QWidget *owner = nullptr);

    // Reading gives the chosen Id; writing moves the grid to that customer.
    int ClientNo() const { return m_chosenId; }
    void setClientNo(int id) { locateId(id); }
    QString ClientName() const;
};

// "选择货品" over the global goods.
class TWarePicker2Frm : public TPickerFrm
{
    Q_OBJECT
public:
    explicit TWarePicker2Frm(QWidget *owner = nullptr);

    int WareId() const { return m_chosenId; }
    void setWareId(int id) { locateId(id); }
    // Name, part number, brand and package of the current goods, blank-separated.
    QString WareName() const;
};

// Installs the customer, goods and goods-class pickers into the key fields, so that their
// picks open these windows. The application calls it once at start-up.
void InstallPickers();

namespace PickerKeys {
// Enter or Return without modifiers (the keypad's counts).
bool isPlainEnter(const QKeyEvent *event);
// A key that types a character (no Ctrl, Alt or Meta; a printable text).
bool typesCharacter(const QKeyEvent *event);
// Starts a new search with the typed character: the edit takes the focus, its text becomes
// the character and the caret goes after it. False when the edit cannot take the focus.
bool typeIntoSearch(const QKeyEvent *event, QLineEdit *edit);
} // namespace PickerKeys
