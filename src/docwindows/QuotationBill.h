#pragma once

// "销售报价": the quotation window. Its rules are those of TQuotationMgr; the window binds its
// controls to the quotation's fields and its commands to the quotation's operations, offers
// the goods picker for entering lines, and turns the shown quotation into a new order.

#include "docwindows/WareBillFrm.h"

#include <memory>

class QPushButton;
class TOrderBillFrm;
class TQuotationMgr;

namespace qxDBCtrls {
class TDBDateTimeEditEh;
class TDBEdit;
class TDBLookupComboBoxEh;
} // namespace qxDBCtrls

class TQuotationBillFrm : public TWareBillFrm
{
    Q_OBJECT
public:
    // Shows the latest quotation, or a new one when there is none.
    explicit TQuotationBillFrm(QWidget *owner = nullptr);
    ~TQuotationBillFrm() override;

    TQuotationMgr *QuotationMgr() const { return m_mgr.get(); }

    // Header (GroupBox1), row by row.
    qxDBCtrls::TDBDateTimeEditEh *edtBizDate1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpClient1;
    QPushButton *Button1; // "..." beside the customer
    qxDBCtrls::TDBEdit *edtOldCode1; // 单号
    qxDBCtrls::TDBLookupComboBoxEh *lkpHouse1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpSaleman1; // 报价: the quoting employee
    qxDBCtrls::TDBDateTimeEditEh *edtTimeLimit1; // 期限
    // Footer (Panel3).
    qxDBCtrls::TDBEdit *edtNote1;
    // Line buttons (Panel2).
    QPushButton *btnOrder1; // "生成订单", in every state

    void OpenBill(int Id) override;
    void AppendLine() override;
    void UnitMenuClick(QAction *Item) override;
    void Button1Click();
    // "生成订单": a new order of the shown quotation in a window of its own, beside this one.
    // The quotation stays as it is; the order exists only in its window until it is saved.
    TOrderBillFrm *btnOrder1Click();

protected:
    void SetEditable(bool Editable) override;

private:
    void buildHeader();
    void buildFooter();

    std::unique_ptr<TQuotationMgr> m_mgr;
};
