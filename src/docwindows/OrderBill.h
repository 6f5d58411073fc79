#pragma once

// "销售订单": the sales order window. Its rules are those of TOrderMgr; the window binds its
// controls to the order's fields and its commands to the order's operations, offers the goods
// picker for entering lines, and turns the shown order into a new delivery note.

#include "docwindows/WareBillFrm.h"

#include <memory>

class QPushButton;
class TOrderMgr;
class TSaleBillFrm;

namespace qxDBCtrls {
class TDBDateTimeEditEh;
class TDBEdit;
class TDBLookupComboBoxEh;
class TDBNumberEditEh;
} // namespace qxDBCtrls

class TOrderBillFrm : public TWareBillFrm
{
    Q_OBJECT
public:
    // Shows the latest order, or a new one when there is none.
    explicit TOrderBillFrm(QWidget *owner = nullptr);
    ~TOrderBillFrm() override;

    TOrderMgr *OrderMgr() const { return m_mgr.get(); }

    // Header (GroupBox1), row by row.
    qxDBCtrls::TDBDateTimeEditEh *edtBizDate1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpType1; // 类别
    qxDBCtrls::TDBEdit *edtOldCode1; // 单号
    qxDBCtrls::TDBLookupComboBoxEh *lkpClient1;
    QPushButton *Button1; // "..." beside the customer
    qxDBCtrls::TDBLookupComboBoxEh *lkpHouse1;
    qxDBCtrls::TDBDateTimeEditEh *edtTimeLimit1; // 交货期
    // Footer (Panel3).
    qxDBCtrls::TDBNumberEditEh *edtTotalFund1; // 合计; a double click makes it a whole number
    qxDBCtrls::TDBLookupComboBoxEh *lkpSaleman1; // 经手人
    qxDBCtrls::TDBEdit *edtNote1;
    // Line buttons (Panel2).
    QPushButton *btnArrive1; // "生成发货", in every state

    void OpenBill(int Id) override;
    void AppendLine() override;
    void UnitMenuClick(QAction *Item) override;
    void Button1Click();
    void edtTotalFund1DblClick();
    // "生成发货": a new delivery note of the shown order in a window of its own, beside this
    // one. The order stays as it is; the note exists only in its window until it is saved.
    TSaleBillFrm *btnArrive1Click();

protected:
    void SetEditable(bool Editable) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void buildFooter();

    std::unique_ptr<TOrderMgr> m_mgr;
};
