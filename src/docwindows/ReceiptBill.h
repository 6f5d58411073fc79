#pragma once

// "收款单": the receipt window. Its rules are those of TReceiptBill; the window binds its
// controls to the receipt's fields and its commands to the receipt's operations. Its lines
// settle delivery notes, chosen in the picker "选择单据" among the customer's notes that still
// have money open on them.

#include "docwindows/BillFrm.h"

#include <memory>

class QGroupBox;
class QLabel;
class QPushButton;
class TBillDBGrid;
class TDBRadioGroup;
class TPayPickerFrm;
class TReceiptBill;
class TqxDBGrid;

namespace qxDBCtrls {
class TDBDateTimeEditEh;
class TDBEdit;
class TDBLookupComboBoxEh;
class TDBNumberEditEh;
} // namespace qxDBCtrls

class TReceiptBillFrm : public TBillFrm
{
    Q_OBJECT
public:
    // Shows the latest receipt, or a new one when there is none.
    explicit TReceiptBillFrm(QWidget *owner = nullptr);
    ~TReceiptBillFrm() override;

    TReceiptBill *ReceiptBill() const { return m_bill.get(); }
    TPayPickerFrm *PayPicker() const { return m_picker; }

    // Header (GroupBox1).
    QGroupBox *GroupBox1;
    qxDBCtrls::TDBDateTimeEditEh *edtBizDate1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpClient1;
    QPushButton *Button1; // "..." beside the customer
    TDBRadioGroup *rgSign1; // 收入 / 支出
    QLabel *lblPrefund1;
    qxDBCtrls::TDBNumberEditEh *edtPrefund1;
    qxDBCtrls::TDBNumberEditEh *edtOtherFund1;
    qxDBCtrls::TDBEdit *edtNote1;
    // Lines.
    TBillDBGrid *DBGridEh1;
    TDataSource *dDataSource1;
    QWidget *Panel2;
    QPushButton *btnAddLine1; // 选择单据
    QPushButton *btnDelLine1; // 删除明细
    QPushButton *btnShowBill1; // 调出单据
    QLabel *lblHint2;
    // Footer (Panel3).
    QWidget *Panel3;
    qxDBCtrls::TDBNumberEditEh *edtTotalFund1; // read-only: the receipt computes it
    qxDBCtrls::TDBLookupComboBoxEh *lkpBank1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpHandman1;

    void OpenBill(int Id) override;
    // "选择单据", and Enter past the last line: the customer's notes with money open on them.
    void PickSales();
    // "删除明细": the current line goes (the receipt's lines are written anew at the save).
    void DeleteLine();
    // "调出单据": the delivery note of the current line in its own window; also while the
    // receipt cannot be changed.
    void ShowLineSale();
    // Enter in the line grid: on through the editable cells; past the last cell of the last
    // line it presses "选择单据".
    void DBGridEh1KeyDown(TqxDBGrid *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void Button1Click();

protected:
    void ReleaseDocument() override;
    void SetEditable(bool Editable) override;

private:
    void buildHeader();
    void buildLines();
    void buildFooter();
    void focusLineField(TField *field);

    std::unique_ptr<TReceiptBill> m_bill;
    TPayPickerFrm *m_picker = nullptr;
};
