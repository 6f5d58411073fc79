#pragma once

// "销售计划": the sales plan window. Its rules are those of TPlanMgr; the window binds its
// controls to the plan's fields and its commands to the plan's operations and offers the goods
// picker for entering lines. A plan has no customer and no prices.

#include "docwindows/WareBillFrm.h"

#include <memory>

class QPushButton;
class TPlanMgr;

namespace qxDBCtrls {
class TDBDateTimeEditEh;
class TDBEdit;
class TDBLookupComboBoxEh;
} // namespace qxDBCtrls

class TPlanBillFrm : public TWareBillFrm
{
    Q_OBJECT
public:
    // Shows the latest plan, or a new one when there is none.
    explicit TPlanBillFrm(QWidget *owner = nullptr);
    ~TPlanBillFrm() override;

    TPlanMgr *PlanMgr() const { return m_mgr.get(); }

    // Header (GroupBox1), row by row.
    qxDBCtrls::TDBDateTimeEditEh *edtBizDate1;
    qxDBCtrls::TDBEdit *edtBatchNo1; // 批号
    qxDBCtrls::TDBLookupComboBoxEh *lkpHouse1;
    qxDBCtrls::TDBDateTimeEditEh *edtTimeLimit1; // 期限
    // Footer (Panel3).
    qxDBCtrls::TDBEdit *edtNote1;
    // Line buttons (Panel2).

    void OpenBill(int Id) override;
    void AppendLine() override;

protected:
    void SetEditable(bool Editable) override;

private:
    void buildHeader();
    void buildFooter();

    std::unique_ptr<TPlanMgr> m_mgr;
};
