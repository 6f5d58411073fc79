#pragma once

// The goods information window: for one goods, its quotation lines, its order lines with
// what is delivered of them, or its delivery lines, narrowed to a customer and a department.
// The goods picker opens it ("信息参考") and keeps it; the customer and department chosen stay
// when the user switches to another kind of information.

#include "shell/a.h"

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class TClientIdFld;
class TDataSet;
class TDataSource;
class TDBEdit;
class TDBLookupComboBoxEh;
class TField;
class TOrderProgress;
class TOrderWhere;
class TQuotationDtlsReport;
class TQuotationWhere;
class TSaleDetails;
class TSaleWhere;
class TWhereSet;
class TqxDBGrid;

class TWareInfosDlgFrm : public TaFrm
{
    Q_OBJECT
public:
    // The kinds of information, as ComboBox1 lists them.
    enum Kind { Quotations = 0, Orders = 1, Deliveries = 2 };

    explicit TWareInfosDlgFrm(QWidget *owner = nullptr);
    ~TWareInfosDlgFrm() override;

    // Shows the information of a kind for the goods (not modal).
    void ShowWareInfos(int WareId, int Kind);

    // The goods shown, and the customer and department asked for (0 = any).
    int WareId() const { return m_wareId; }
    int ClientId() const;
    int HouseId() const;
    // The criteria of the view shown; null before the first.
    TWhereSet *Where() const { return m_where.get(); }
    TDataSet *ResultSet() const;

    QComboBox *ComboBox1;
    TDBEdit *DBEdit1; // name
    TDBEdit *DBEdit2; // part number
    TDBEdit *DBEdit3; // brand
    TDBEdit *DBEdit4; // package
    TDBLookupComboBoxEh *DBEdit5; // customer
    QPushButton *btnClient1;
    TDBLookupComboBoxEh *DBLookupComboboxEh1; // department
    QPushButton *Button2; // "查询"
    QPushButton *Button1; // "功能 ▼"
    TqxDBGrid *DBGrid1;
    TDataSource *DataSource1; // the view
    TDataSource *DataSource2; // the criteria

    // Builds the view of the entry chosen, keeping customer and department.
    void ComboBox1Select(int index);
    // Runs the view again with its criteria.
    void Button2Click();

protected:
    bool EscCancels() const override { return true; }

private:
    // Reads the customer and department of the view shown into the kept keys.
    void keepKeys();
    // Unbinds and frees the view shown and its criteria.
    void dropView();
    // Sets the goods, customer and department keys of a new criteria set and binds it.
    template<class Where>
    Where *startWhere();
    void showView(TDataSet *dataSet, int layoutKey, const QList<TField *> &sums);
    void criteriaChanged(TField *field);
    void refreshGoods();

    int m_wareId = 0;
    int m_clientId = 0;
    int m_houseId = 0;
    bool m_querying = false;

    std::unique_ptr<TWhereSet> m_where;
    TClientIdFld *m_clientKey = nullptr; // of m_where
    TQuotationWhere *m_quotationWhere = nullptr;
    TOrderWhere *m_orderWhere = nullptr;
    TSaleWhere *m_saleWhere = nullptr;
    std::unique_ptr<TQuotationDtlsReport> m_quotations;
    std::unique_ptr<TOrderProgress> m_orders;
    std::unique_ptr<TSaleDetails> m_deliveries;
};
