#include "masterdata/Uis.h"

#include "data/Dialogs.h"
#include "data/Operators.h"
#include "masterdata/BankEditor.h"
#include "masterdata/ClientEditor.h"
#include "masterdata/EditFlow.h"
#include "masterdata/EmpEditor.h"
#include "masterdata/HouseEditor.h"
#include "masterdata/Objs.h"
#include "masterdata/WareEditor.h"

#include <QApplication>

TFactory *gFactory = nullptr;

namespace {

// The rights of the master data the factory changes.
constexpr int ClientRight = 10;
constexpr int EmployeeRight = 11;
constexpr int HouseRight = 12;
constexpr int WareRight = 14;
constexpr int BankRight = 52;

// The dialogs centre on the window the command came from.
QWidget *dialogOwner()
{
    return QApplication::activeWindow();
}

void writeClient(TClientSet *set, const TClientEditorFrm &dlg)
{
    set->NameFld->setAsString(dlg.CompanyName());
    set->LookIdFld->setAsString(dlg.LookId());
    set->TelFld->setAsString(dlg.Tel());
    set->FaxFld->setAsString(dlg.Fax());
    set->LinkmanFld->setAsString(dlg.Linkman());
    set->AddrFld->setAsString(dlg.Addr());
    set->ZipFld->setAsString(dlg.Zip());
    set->BankFld->setAsString(dlg.Bank());
    set->BankIdFld->setAsString(dlg.BankId());
    set->UrlFld->setAsString(dlg.Url());
    set->EmailFld->setAsString(dlg.Email());
    set->NoteFld->setAsString(dlg.Note());
}

void readClient(const TClientSet *set, TClientEditorFrm &dlg)
{
    dlg.setCompanyName(set->NameFld->AsString());
    dlg.setLookId(set->LookIdFld->AsString());
    dlg.setTel(set->TelFld->AsString());
    dlg.setFax(set->FaxFld->AsString());
    dlg.setLinkman(set->LinkmanFld->AsString());
    dlg.setAddr(set->AddrFld->AsString());
    dlg.setZip(set->ZipFld->AsString());
    dlg.setBank(set->BankFld->AsString());
    dlg.setBankId(set->BankIdFld->AsString());
    dlg.setUrl(set->UrlFld->AsString());
    dlg.setEmail(set->EmailFld->AsString());
    dlg.setNote(set->NoteFld->AsString());
}

void writeEmployee(TEmployeeSet *set, const TEmployeeEditorFrm &dlg)
{
    set->NameFld->setAsString(dlg.EmpName());
    set->TelFld->setAsString(dlg.Tel());
    set->AddrFld->setAsString(dlg.Addr());
    set->SexFld->setAsString(dlg.Sex());
    set->NoteFld->setAsString(dlg.Note());
}

void readEmployee(const TEmployeeSet *set, TEmployeeEditorFrm &dlg)
{
    dlg.setEmpName(set->NameFld->AsString());
    dlg.setTel(set->TelFld->AsString());
    dlg.setAddr(set->AddrFld->AsString());
    dlg.setSex(set->SexFld->AsString());
    dlg.setNote(set->NoteFld->AsString());
}

void writeHouse(THouseSet *set, const THouseEditorFrm &dlg)
{
    set->NameFld->setAsString(dlg.HouseName());
    set->TelFld->setAsString(dlg.Tel());
    set->AddrFld->setAsString(dlg.Addr());
    set->MgrFld->setAsString(dlg.Mgr());
    set->NoteFld->setAsString(dlg.Note());
}

void readHouse(const THouseSet *set, THouseEditorFrm &dlg)
{
    dlg.setHouseName(set->NameFld->AsString());
    dlg.setTel(set->TelFld->AsString());
    dlg.setAddr(set->AddrFld->AsString());
    dlg.setMgr(set->MgrFld->AsString());
    dlg.setNote(set->NoteFld->AsString());
}

void writeWare(TWareSet *set, const TWareEditorFrm &dlg)
{
    if (dlg.ClassId().isEmpty())
        set->ClassIdFld->Clear();
    else
        set->ClassIdFld->setAsString(dlg.ClassId());
    set->CodeFld->setAsString(dlg.WareCode());
    set->NameFld->setAsString(dlg.WareName());
    set->PartNoFld->setAsString(dlg.WarePartNo());
    set->LookIdFld->setAsString(dlg.WareLookId());
    set->BrandFld->setAsString(dlg.WareBrand());
    set->PackageFld->setAsString(dlg.WarePackage());
    set->BarcodeFld->setAsString(dlg.WareBarcode());
    set->UnitFld->setAsString(dlg.WareUnit());
    set->NoteFld->setAsString(dlg.WareNote());
    set->CostPriceFld->setAsVariant(dlg.WareCostPrice());
    set->InnerPriceFld->setAsVariant(dlg.WareInnerPrice());
    set->SalePrice1Fld->setAsVariant(dlg.WareSalePrice1());
    set->SalePrice2Fld->setAsVariant(dlg.WareSalePrice2());
    set->SalePrice3Fld->setAsVariant(dlg.WareSalePrice3());
    set->ProfitRateFld->setAsInteger(dlg.WareProfitRate());
}

void readWare(const TWareSet *set, TWareEditorFrm &dlg)
{
    dlg.setClassId(set->ClassIdFld->AsString());
    dlg.setWareCode(set->CodeFld->AsString());
    dlg.setWareName(set->NameFld->AsString());
    dlg.setWarePartNo(set->PartNoFld->AsString());
    dlg.setWareLookId(set->LookIdFld->AsString());
    dlg.setWareBrand(set->BrandFld->AsString());
    dlg.setWarePackage(set->PackageFld->AsString());
    dlg.setWareBarcode(set->BarcodeFld->AsString());
    dlg.setWareUnit(set->UnitFld->AsString());
    dlg.setWareNote(set->NoteFld->AsString());
    dlg.setWareCostPrice(set->CostPriceFld->AsVariant());
    dlg.setWareInnerPrice(set->InnerPriceFld->AsVariant());
    dlg.setWareSalePrice1(set->SalePrice1Fld->AsVariant());
    dlg.setWareSalePrice2(set->SalePrice2Fld->AsVariant());
    dlg.setWareSalePrice3(set->SalePrice3Fld->AsVariant());
    dlg.setWareProfitRate(set->ProfitRateFld->AsInteger());
}

// The add and change of the table sets through one dialog kind. `read` fills the dialog from
// the current record, `write` copies it back.
template<class Dialog, class Set, class Write>
void addRecords(Set *set, const QString &caption, Write write)
{
    Dialog dlg(dialogOwner());
    dlg.setWindowTitle(caption);
    dlg.ClearFields();
    TEditFlow flow;
    flow.dialog = &dlg;
    flow.dataSet = set->DataSet();
    flow.write = [set, &dlg, write] { write(set, dlg); };
    flow.save = [set] { set->Save(); };
    flow.clear = [&dlg] { dlg.ClearFields(); };
    RunAdd(flow, true);
}

template<class Dialog, class Set, class Read, class Write>
void changeRecord(Set *set, const QString &caption, Read read, Write write)
{
    if (!set->DataSet()->Active() || set->DataSet()->IsEmpty())
        return;
    Dialog dlg(dialogOwner());
    dlg.setWindowTitle(caption);
    read(set, dlg);
    TEditFlow flow;
    flow.dialog = &dlg;
    flow.dataSet = set->DataSet();
    flow.write = [set, &dlg, write] { write(set, dlg); };
    flow.save = [set] { set->Save(); };
    RunChange(flow);
}

template<class Set>
void deleteRecord(Set *set)
{
    RunDelete(set->DataSet(), set->NameFld, [set] { set->Delete(); });
}

void checkRight(int right)
{
    gOperator->CheckRight(right);
}

} // namespace

TFactory::TFactory(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Factory"));
}

void CreateFactory()
{
    if (!gFactory)
        gFactory = new TFactory;
}

void TFactory::AddClient()
{
    checkRight(ClientRight);
    addRecords<TClientEditorFrm>(gClientSet, QStringLiteral("添加新客户"), &writeClient);
}

void TFactory::EditClient()
{
    checkRight(ClientRight);
    changeRecord<TClientEditorFrm>(gClientSet, QStringLiteral("修改客户信息"),
                                               &readClient, &writeClient);
}

void TFactory::DeleteClient()
{
    checkRight(ClientRight);
    deleteRecord(gClientSet);
}

void TFactory::AddEmployee()
{
    checkRight(EmployeeRight);
    addRecords<TEmployeeEditorFrm>(gEmployeeSet, QStringLiteral("添加新职员"), &writeEmployee);
}

void TFactory::EditEmployee()
{
    checkRight(EmployeeRight);
    changeRecord<TEmployeeEditorFrm>(gEmployeeSet, QStringLiteral("修改职员信息"),
                                                   &readEmployee, &writeEmployee);
}

void TFactory::DeleteEmployee()
{
    checkRight(EmployeeRight);
    deleteRecord(gEmployeeSet);
}

void TFactory::AddHouse()
{
    checkRight(HouseRight);
    addRecords<THouseEditorFrm>(gHouseSet, QStringLiteral("添加新仓库"), &writeHouse);
}

void TFactory::EditHouse()
{
    checkRight(HouseRight);
    changeRecord<THouseEditorFrm>(gHouseSet, QStringLiteral("修改仓库信息"), &readHouse,
                                             &writeHouse);
}

void TFactory::DeleteHouse()
{
    checkRight(HouseRight);
    deleteRecord(gHouseSet);
}

void TFactory::AddWare()
{
    AddWareTo(gWareSet, true);
}

void TFactory::EditWare()
{
    EditWareIn(dialogOwner(), gWareSet);
}

void TFactory::DeleteWare()
{
    checkRight(WareRight);
    deleteRecord(gWareSet);
}

void TFactory::AddBank()
{
    checkRight(BankRight);
    TBankSet *set = GetBankSet();
    TBankEditorFrm dlg(dialogOwner());
    dlg.setWindowTitle(QStringLiteral("添加新账户"));
    TEditFlow flow;
    flow.dialog = &dlg;
    flow.dataSet = set->DataSet();
    flow.write = [set, &dlg] {
        set->NameFld->setAsString(dlg.BankName());
        set->NoteFld->setAsString(dlg.Note());
    };
    flow.save = [set] { set->Save(); };
    RunAdd(flow, false);
}

void TFactory::EditBank()
{
    checkRight(BankRight);
    TBankSet *set = GetBankSet();
    if (!set->DataSet()->Active() || set->DataSet()->IsEmpty())
        return;
    TBankEditorFrm dlg(dialogOwner());
    dlg.setWindowTitle(QStringLiteral("修改账户"));
    dlg.setBankName(set->NameFld->AsString());
    dlg.setNote(set->NoteFld->AsString());
    TEditFlow flow;
    flow.dialog = &dlg;
    flow.dataSet = set->DataSet();
    flow.write = [set, &dlg] {
        set->NameFld->setAsString(dlg.BankName());
        set->NoteFld->setAsString(dlg.Note());
    };
    flow.save = [set] { set->Save(); };
    RunChange(flow);
}

void TFactory::DeleteBank()
{
    checkRight(BankRight);
    deleteRecord(GetBankSet());
}

void AddWareTo(TWareSet *set, bool keepAdding)
{
    checkRight(WareRight);
    TWareEditorFrm dlg(dialogOwner());
    dlg.setWindowTitle(QStringLiteral("添加新货品"));
    dlg.ClearFields();
    TDataSet *ds = set->DataSet();
    if (ds->Active() && !ds->IsEmpty())
        dlg.setClassId(set->ClassIdFld->AsString());

    TEditFlow flow;
    flow.dialog = &dlg;
    flow.dataSet = ds;
    flow.confirm = [set, ds, &dlg] {
        const QString keys = set->NameFld->FieldName() + QLatin1Char(';')
                + set->PartNoFld->FieldName();
        if (!ds->Locate(keys, QVariantList{dlg.WareName(), dlg.WarePartNo()}))
            return true;
        return AskOkCancel(QStringLiteral("已经存货相同%1与%2的货品,要继续保存吗?")
                                   .arg(gWareLabels.Shown().Name, gWareLabels.Shown().PartNo));
    };
    flow.write = [set, &dlg] { writeWare(set, dlg); };
    flow.save = [set] { set->Save(); };
    // The next goods of a series usually belongs to the same class.
    flow.clear = [&dlg] {
        const QString classId = dlg.ClassId();
        dlg.ClearFields();
        dlg.setClassId(classId);
    };
    RunAdd(flow, keepAdding);
}

void EditWareIn(QWidget *owner, TWareSet *set)
{
    checkRight(WareRight);
    TDataSet *ds = set->DataSet();
    if (!ds->Active() || ds->IsEmpty())
        return;
    TWareEditorFrm dlg(owner ? owner : dialogOwner());
    dlg.setWindowTitle(QStringLiteral("修改货品信息"));
    readWare(set, dlg);
    TEditFlow flow;
    flow.dialog = &dlg;
    flow.dataSet = ds;
    flow.write = [set, &dlg] { writeWare(set, dlg); };
    flow.save = [set] { set->Save(); };
    RunChange(flow);
}
