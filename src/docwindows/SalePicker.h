#pragma once

// "从订单中选择货品": the order lines of a customer that are not fully delivered yet, beside
// the delivery note window. A chosen order line becomes a delivery-note line with the quantity
// still to deliver, the order's price and discount. Without a delivery note it chooses one
// order line like a modal picker.

#include "shell/a.h"

#include <memory>

class QLabel;
class QPushButton;
class TDataSource;
class TOrderProgress;
class TOrderWhere;
class TSaleDetail;
class TqxComboBox;
class TqxDBGrid;
class TqxEdit;

class TSalePickerFrm : public TaFrm
{
    Q_OBJECT
public:
    explicit TSalePickerFrm(QWidget *owner = nullptr);
    ~TSalePickerFrm() override;

    // The delivery-note lines chosen order lines go to; unset (null) the picker closes with OK
    // instead.
    TSaleDetail *Detail() const { return m_detail; }
    void setDetail(TSaleDetail *detail) { m_detail = detail; }

    TOrderWhere *OrderWhere() const { return m_where.get(); }
    TOrderProgress *OrderProgress() const { return m_view.get(); }

    QWidget *Panel2;
    QLabel *Label1;
    TqxComboBox *cmbItem1;
    QLabel *Label2;
    TqxEdit *edtValue1;
    QPushButton *Button1; // "选入"
    QPushButton *btnRefresh1; // "刷新"
    TqxDBGrid *DBGrid1;
    QWidget *Panel3;
    TDataSource *DataSource1;

    // Shows the unfinished order lines of the customer; the list is read again only when the
    // customer differs from the last one ("刷新" reads it again anyway).
    void ShowForClient(int ClientId);
    void btnRefresh1Click();
    void Button1Click();
    void edtValue1Change();
    void cmbItem1Select(int index);

protected:
    void showEvent(QShowEvent *event) override;
    // Esc hides the picker beside a document too.
    bool EscCancels() const override { return true; }

private:
    std::unique_ptr<TOrderWhere> m_where;
    std::unique_ptr<TOrderProgress> m_view;
    TSaleDetail *m_detail = nullptr;
};
