/*
 * Builds the order finder. FormCreate places the criteria controls in the base's (row, column)
 * grid, setWhere binds them to a TOrderWhere's fields, and setFindSet shows a TOrderBillSums
 * result set in the grid. The search button queries the result set with the criteria, and the
 * reset button clears the criteria. Both buttons need their pointers set first and otherwise do
 * nothing.
 */
#include "docwindows/OrderFinder.h"

#include "controls/qxDBGrids.h"
#include "masterdata/Objs.h"
#include "platform/dataset/DBCtrls.h"
#include "reports/Bizlay.h"

#include <QPushButton>

namespace {
// Layout key the result grid loads in setFindSet.
constexpr int layoutKey = 253;
}

TOrderFinderFrm::TOrderFinderFrm(QWidget *owner)
    : TFinderBaseFrm(owner)
{
    setObjectName(QStringLiteral("OrderFinderFrm"));
    FormCreate();
}

void TOrderFinderFrm::FormCreate()
{
    setWindowTitle(QStringLiteral("订单查找"));
    // Goods captions come from the shown ware labels, so the name and part number fields read as
    // the rest of the program names them.
    const TWareLabels labels = gWareLabels.Shown();
    dtpBeginDate1 = addDate(0, 0, QStringLiteral("时间段"), QStringLiteral("dtpBeginDate1"));
    dtpEndDate1 = addDate(0, 1, QStringLiteral("至"), QStringLiteral("dtpEndDate1"));
    edtUserCode1 = addEdit(0, 2, QStringLiteral("单号"), QStringLiteral("edtUserCode1"));
    edtClient1 = addNameEdit(1, 0, QStringLiteral("供货商"), QStringLiteral("edtClient1"));
    // Each pick button shares the cell of the name edit it fills, here row 1, column 0.
    btnClient1 = addPickButton(1, 0, QStringLiteral("btnClient1"));
    cmbHouse1 = addLookup(1, 1, QStringLiteral("部门"), QStringLiteral("cmbHouse1"));
    cmbSaleman1 = addLookup(1, 2, QStringLiteral("采购员"), QStringLiteral("cmbSaleman1"));
    edtWareNameLkp1 = addNameEdit(2, 0, labels.Name, QStringLiteral("edtWareNameLkp1"));
    btnWare1 = addPickButton(2, 0, QStringLiteral("btnWare1"));
    edtWarePartNoLkp1 = addNameEdit(2, 1, labels.PartNo, QStringLiteral("edtWarePartNoLkp1"),
                                    false);
    edtWareClass1 = addNameEdit(2, 2, QStringLiteral("货品类别"), QStringLiteral("edtWareClass1"));
    btnWareClass1 = addPickButton(2, 2, QStringLiteral("btnWareClass1"));
    edtWareCodeX1 = addEdit(3, 0, QStringLiteral("货号"), QStringLiteral("edtWareCodeX1"));
    edtWareNameX1 = addEdit(3, 1, labels.Name, QStringLiteral("edtWareNameX1"));
    edtWareLookIdX1 = addEdit(3, 2, QStringLiteral("助查码"), QStringLiteral("edtWareLookIdX1"));
    dtpTimeLimit1 = addDate(4, 0, QStringLiteral("交货期"), QStringLiteral("dtpTimeLimit1"));
    cmbType1 = addLookup(4, 1, QStringLiteral("类别"), QStringLiteral("cmbType1"));

    // Each button picks into the given field of the criteria set, whose name the edit beside it
    // shows.
    pickOnClick(btnClient1, &TOrderWhere::ClientIdFld);
    pickOnClick(btnWare1, &TOrderWhere::WareIdFld);
    pickOnClick(btnWareClass1, &TOrderWhere::WareClassIdFld);
}

void TOrderFinderFrm::setWhere(TOrderWhere *where)
{
    m_where = where;
    // The pointer is kept even when setCriteria refuses it; the controls are then left unbound.
    if (!setCriteria(where))
        return;
    bind(dtpBeginDate1, where->BeginDateFld);
    bind(dtpEndDate1, where->EndDateFld);
    bind(edtUserCode1, where->UserCodeFld);
    bind(edtClient1, where->ClientIdFld->NameFld);
    bind(cmbHouse1, where->HouseIdFld->NameFld);
    bind(cmbSaleman1, where->SalemanIdFld->NameFld);
    bind(edtWareNameLkp1, where->WareIdFld->NameFld);
    bind(edtWarePartNoLkp1, where->WareIdFld->PartNoFld);
    bind(edtWareClass1, where->WareClassIdFld->PathFld);
    bind(edtWareCodeX1, where->WareCodeFld);
    bind(edtWareNameX1, where->WareNameFld);
    bind(edtWareLookIdX1, where->WareLookIdFld);
    bind(dtpTimeLimit1, where->TimeLimitFld);
    bind(cmbType1, where->TypeIdFld->NameFld);
}

void TOrderFinderFrm::setFindSet(TOrderBillSums *findSet)
{
    m_findSet = findSet;
    if (findSet)
        showResult(findSet->GetDataSet(), layoutKey);
}

void TOrderFinderFrm::Button2Click()
{
    if (m_findSet && m_where)
        m_findSet->Query(m_where);
}

void TOrderFinderFrm::Button3Click()
{
    if (m_where)
        m_where->Clear();
}
