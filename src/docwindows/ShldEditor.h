#pragma once

// The one-record money documents: "应收单" (an other receivable, TShldinBill) here, and the
// expense window of OutlayEditor.h on the same base. They have no lines: every field sits in
// GroupBox1, which fills the window, one caption and control a row.

#include "docwindows/BillFrm.h"

#include <memory>

class QGridLayout;
class QGroupBox;
class QLayout;
class QPushButton;
class TDBRadioGroup;
class TShldinBill;

namespace qxDBCtrls {
class TDBDateTimeEditEh;
class TDBEdit;
class TDBLookupComboBoxEh;
class TDBNumberEditEh;
} // namespace qxDBCtrls

// What both one-record windows have: the direction "增加"/"减少", date, customer with its
// "..." choice, item, amount, handling employee and remark, bound by the window to its
// document's fields.
class TShldEditorFrm : public TBillFrm
{
    Q_OBJECT
public:
    ~TShldEditorFrm() override;

    QGroupBox *GroupBox1;
    TDBRadioGroup *rgSign1; // 增加 / 减少
    qxDBCtrls::TDBDateTimeEditEh *edtBizDate1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpClient1;
    QPushButton *Button1; // "..." beside the customer
    qxDBCtrls::TDBLookupComboBoxEh *lkpItem1;
    qxDBCtrls::TDBNumberEditEh *edtFund1;
    qxDBCtrls::TDBLookupComboBoxEh *lkpHandman1;
    qxDBCtrls::TDBEdit *edtNote1;

    // "...": the customer picker on the document's customer; a choice takes it.
    void Button1Click();

protected:
    explicit TShldEditorFrm(QWidget *owner);

    // Binds the document (BindDocument) and the common controls to its fields.
    void BindCommon(TBillOps *document, TField *sign, TClientIdFld *client, TField *itemName,
                    TField *fund, TField *handmanName);
    // A row of GroupBox1: the caption and its control (or a layout holding it).
    void AddRow(const QString &caption, QWidget *control, QLayout *holder = nullptr);
    // The customer box with its "..." button, as one row.
    void AddClientRow(const QString &caption);
    // A lookup box of the group.
    qxDBCtrls::TDBLookupComboBoxEh *NewLookup(const QString &name);

    // The data controls the window colours, in its own order.
    virtual QList<QWidget *> DataControls() const = 0;
    void SetEditable(bool Editable) override;

private:
    QGridLayout *m_grid;
    TClientIdFld *m_client = nullptr;
};

class TShldinEditorFrm : public TShldEditorFrm
{
    Q_OBJECT
public:
    // Shows the latest other receivable, or a new one when there is none.
    explicit TShldinEditorFrm(QWidget *owner = nullptr);
    ~TShldinEditorFrm() override;

    TShldinBill *ShldinBill() const { return m_bill.get(); }

    void OpenBill(int Id) override;

protected:
    QList<QWidget *> DataControls() const override;

private:
    std::unique_ptr<TShldinBill> m_bill;
};
