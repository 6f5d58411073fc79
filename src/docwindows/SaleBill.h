#pragma once

// "销售发货单": the delivery note window. Its rules are those of TSaleMgr; the window binds its
// controls to the note's fields, its commands to the note's operations, and offers the goods
// picker and the order-line picker for entering lines.

#include "docwindows/WareBillFrm.h"

#include <memory>

class QComboBox;
class QPushButton;
class TSaleMgr;
class TSalePickerFrm;

namespace qxDBCtrls {
class TDBComboBox;
class TDBDateTimeEditEh;
class TDBEdit;
class TDBLookupComboBoxEh;
} // namespace qxDBCtrls

class TSaleBillFrm : public TWareBillFrm
{
    Q_OBJECT
public:
    // Shows the latest delivery note, or a new one when there is none.
    explicit TSaleBillFrm(QWidget *owner = nullptr);
    ~TSaleBillFrm() override;

    TSaleMgr *SaleMgr() const { return m_mgr.get(); }
    TSalePickerFrm *SalePicker() const { return m_salePicker; }

    // Header (GroupBox1).
    qxDBCtrls::TDBLookupComboBoxEh *lkpSaleman1;
    qxDBCtrls::TDBDateTimeEditEh *edtBizDate1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpClient1;
    QPushButton *Button1; // "..." beside the customer
    qxDBCtrls::TDBLookupComboBoxEh *lkpHouse1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpType1;
    qxDBCtrls::TDBEdit *DBEdit3; // 单号
    // Footer (Panel3).
    qxDBCtrls::TDBComboBox *DBComboBox1; // 运输商
    qxDBCtrls::TDBEdit *DBEdit1; // 运费
    qxDBCtrls::TDBEdit *DBEdit2; // 运单号
    qxDBCtrls::TDBEdit *DBEdit4; // 折让
    qxDBCtrls::TDBEdit *DBEdit5; // 合计
    qxDBCtrls::TDBEdit *edtNote1; // 备注
    // Line buttons (Panel2).
    QPushButton *btnPickOrder1;

    void OpenBill(int Id) override;
    // "选择订单", and Enter past the last line: the unfinished order lines of the customer.
    void PickFromOrders();
    void AppendLine() override;
    void UnitMenuClick(QAction *Item) override;
    void Button1Click();

protected:
    void SetEditable(bool Editable) override;

private:
    void buildHeader();
    void buildFooter();

    std::unique_ptr<TSaleMgr> m_mgr;
    TSalePickerFrm *m_salePicker = nullptr;
};

// Opens a delivery note window with that owner on the note with the Id, or on a new note when
// the Id is negative, and shows it. The hourglass shows meanwhile.
TSaleBillFrm *ShowSaleBill(QWidget *Owner, int Id);
