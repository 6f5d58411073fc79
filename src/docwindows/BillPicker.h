#pragma once

// "选择单据": the pickers that list documents beside a document window and take the chosen
// ones into it. TBillPickerFrm is the window with its search, keys and grid; TPayPickerFrm
// lists a customer's delivery notes that are not fully settled and adds the chosen one to a
// receipt's lines with the amount still open on it.

#include "shell/a.h"

#include <memory>

class QLabel;
class QPushButton;
class TDataSet;
class TDataSource;
class TField;
class TReceiptDetail;
class TSaleGathering;
class TSaleWhere;
class TqxComboBox;
class TqxDBGrid;
class TqxEdit;

class TBillPickerFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TBillPickerFrm(QWidget *owner = nullptr);
    ~TBillPickerFrm() override;

    QWidget *Panel2;
    QLabel *Label1; // "搜索(&L)"
    TqxComboBox *cmbItem1;
    QLabel *Label2; // "值为(F3)"
    TqxEdit *edtValue1;
    QPushButton *Button1; // "选入"
    QPushButton *Button2; // "其它 ▼"
    TqxDBGrid *DBGrid1;
    QWidget *Panel3;
    TDataSource *DataSource1;

    // The list keeps the rows whose chosen search field holds the typed text; an empty text
    // shows every row the picker lists.
    void edtValue1Change();
    // The grid's menu under "其它 ▼".
    void Button2Click();
    // "选入", Enter in the grid and a double click.
    virtual void Choose() = 0;

protected:
    // The list the picker shows and the field the search box offers. Until the user saves a
    // layout of the grid, no column is wider than 12 characters and the columns of the fields
    // named in unarranged are hidden.
    void setList(TDataSet *list, TField *searchField, const QStringList &unarranged = {});
    TDataSet *List() const { return m_list; }
    // The condition the list keeps while a search narrows it further; empty for none.
    virtual QString KeptFilter() const { return QString(); }

    void showEvent(QShowEvent *event) override;
    // Esc hides the picker beside its document.
    bool EscCancels() const override { return true; }

private:
    TDataSet *m_list = nullptr;
};

class TPayPickerFrm : public TBillPickerFrm
{
    Q_OBJECT
public:
    explicit TPayPickerFrm(QWidget *owner = nullptr);
    ~TPayPickerFrm() override;

    // The receipt's lines the chosen notes go to; set by the receipt window.
    TReceiptDetail *Detail() const { return m_detail; }
    void setDetail(TReceiptDetail *detail) { m_detail = detail; }

    TSaleWhere *SaleWhere() const { return m_where.get(); }
    TSaleGathering *SaleGathering() const { return m_view.get(); }

    // Reads the customer's delivery notes anew (every call: receipts saved meanwhile change
    // what is open), keeps those with an open balance and shows the picker. Without a
    // customer it asks for one and stays hidden.
    void ShowForClient(int ClientId);
    // The current note on the receipt, with its whole open balance as the amount settled.
    void PickSale();
    // "调出单据": the current note in its own window.
    void OpenSale();

    void Choose() override { PickSale(); }

protected:
    QString KeptFilter() const override;

private:
    std::unique_ptr<TSaleWhere> m_where;
    std::unique_ptr<TSaleGathering> m_view;
    TReceiptDetail *m_detail = nullptr;
};
