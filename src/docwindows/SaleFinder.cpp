/*
 * Builds the delivery note finder on TFinderBaseFrm. FormCreate lays the criteria controls out by
 * row and column, setWhere binds them to a TSaleWhere the caller keeps, and setFindSet hands the
 * result set's dataset to the grid. Button2Click runs the query with the current criteria and
 * Button3Click clears them. Each does nothing until the sets it needs have been given.
 */
#include "docwindows/SaleFinder.h"

#include "controls/qxDBGrids.h"
#include "masterdata/Objs.h"
#include "platform/dataset/DBCtrls.h"
#include "reports/Bizlay.h"

#include <QPushButton>

namespace {
// Key passed to showResult together with the result dataset.
constexpr int layoutKey = 212;
}

TSaleFinderFrm::TSaleFinderFrm(QWidget *owner)
    : TFinderBaseFrm(owner)
{
    setObjectName(QStringLiteral("SaleFinderFrm"));
    // Runs in the constructor, so every control exists before setWhere binds it.
    FormCreate();
}

void TSaleFinderFrm::FormCreate()
{
    setWindowTitle(QStringLiteral("发货查找"));
    // labels supplies the captions of the ware name and part-number controls.
    const TWareLabels labels = gWareLabels.Shown();
    dtpBeginDate1 = addDate(0, 0, QStringLiteral("日期(始)"), QStringLiteral("dtpBeginDate1"));
    dtpEndDate1 = addDate(0, 1, QStringLiteral("日期(止)"), QStringLiteral("dtpEndDate1"));
    lkpSign1 = addLookup(0, 2, QStringLiteral("类型"), QStringLiteral("lkpSign1"));
    edtClient1 = addNameEdit(1, 0, QStringLiteral("供货商"), QStringLiteral("edtClient1"));
    // Given the same row and column as edtClient1, so it sits with the customer edit.
    btnClient1 = addPickButton(1, 0, QStringLiteral("btnClient1"));
    lkpHouse1 = addLookup(1, 1, QStringLiteral("部门"), QStringLiteral("lkpHouse1"));
    lkpSaleman1 = addLookup(1, 2, QStringLiteral("采购员"), QStringLiteral("lkpSaleman1"));
    lkpWareName1 = addLookup(2, 0, labels.Name, QStringLiteral("lkpWareName1"));
    btnWare1 = addPickButton(2, 0, QStringLiteral("btnWare1"));
    lkpWarePartNo1 = addLookup(2, 1, labels.PartNo, QStringLiteral("lkpWarePartNo1"));
    lkpWareClass1 = addLookup(2, 2, QStringLiteral("货品类别"), QStringLiteral("lkpWareClass1"));
    btnWareClass1 = addPickButton(2, 2, QStringLiteral("btnWareClass1"));
    edtWareCode1 = addEdit(3, 0, QStringLiteral("货号"), QStringLiteral("edtWareCode1"));
    edtWareName1 = addEdit(3, 1, labels.Name, QStringLiteral("edtWareName1"));
    edtWareLookId1 = addEdit(3, 2, QStringLiteral("助查码"), QStringLiteral("edtWareLookId1"));

    // Passed as member pointers rather than fields, since no criteria set exists yet; setWhere
    // supplies it later.
    pickOnClick(btnClient1, &TSaleWhere::ClientIdFld);
    pickOnClick(btnWare1, &TSaleWhere::WareIdFld);
    pickOnClick(btnWareClass1, &TSaleWhere::WareClassIdFld);
}

void TSaleFinderFrm::setWhere(TSaleWhere *where)
{
    m_where = where;
    // When setCriteria returns false the controls stay unbound, though m_where already holds the
    // new set.
    if (!setCriteria(where))
        return;
    bind(dtpBeginDate1, where->BeginDateFld);
    bind(dtpEndDate1, where->EndDateFld);
    // Key fields are bound through their display fields. The ware name and part number both follow
    // WareIdFld, and the ware class follows its path field.
    bind(lkpSign1, where->TypeIdFld->NameFld);
    bind(edtClient1, where->ClientIdFld->NameFld);
    bind(lkpHouse1, where->HouseIdFld->NameFld);
    bind(lkpSaleman1, where->SalemanIdFld->NameFld);
    bind(lkpWareName1, where->WareIdFld->NameFld);
    bind(lkpWarePartNo1, where->WareIdFld->PartNoFld);
    bind(lkpWareClass1, where->WareClassIdFld->PathFld);
    bind(edtWareCode1, where->WareCodeFld);
    bind(edtWareName1, where->WareNameFld);
    bind(edtWareLookId1, where->WareLookIdFld);
}

void TSaleFinderFrm::setFindSet(TSaleBillSums *findSet)
{
    m_findSet = findSet;
    // A null set is stored, but nothing is shown for it.
    if (findSet)
        showResult(findSet->GetDataSet(), layoutKey);
}

void TSaleFinderFrm::Button2Click()
{
    // Both sets are needed; if either is missing the click does nothing.
    if (m_findSet && m_where)
        m_findSet->Query(m_where);
}

void TSaleFinderFrm::Button3Click()
{
    if (m_where)
        m_where->Clear();
}
