/*
 * Carries out the add, change and delete commands for customers, employees, warehouses, goods and
 * bank accounts. Each command first checks the operator's right, then fills a TEditFlow with the
 * dialog, the data set and callbacks that copy the dialog into the fields and save, and hands it
 * to RunAdd, RunChange or RunDelete. Customers, employees and warehouses copy through tables of
 * text bindings read in both directions; goods and bank accounts copy field by field. The single
 * factory is kept in gFactory, made by CreateFactory.
 */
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

// Null until CreateFactory runs.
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
    // Null when no window of the application is active; the dialog then has no parent.
    return QApplication::activeWindow();
}

// One text property of a dialog and the field that keeps it: Add and Change copy along the
// same table, one way or the other.
template<class Dialog>
struct TTextBinding
{
    TField *field;
    QString (Dialog::*get)() const;
    void (Dialog::*set)(const QString &);
};

template<class Dialog>
using TBindings = QList<TTextBinding<Dialog>>;

template<class Dialog>
auto writer(TBindings<Dialog> bindings)
{
    // The bindings are copied into the closure, so the list may be a temporary. The first
    // parameter, the set, is ignored because each binding already holds its field.
    return [bindings](auto *, const Dialog &dlg) {
        for (const TTextBinding<Dialog> &b : bindings)
            b.field->setAsString((dlg.*b.get)());
    };
}

template<class Dialog>
auto reader(TBindings<Dialog> bindings)
{
    // The same table the other way round: each field's text goes into the dialog.
    return [bindings](auto *, Dialog &dlg) {
        for (const TTextBinding<Dialog> &b : bindings)
            (dlg.*b.set)(b.field->AsString());
    };
}

// The customer's tax number and legal representative are not in the dialog and stay as they
// are.
TBindings<TClientEditorFrm> clientBindings(TClientSet *set)
{
    using D = TClientEditorFrm;
    return {{set->NameFld, &D::CompanyName, &D::setCompanyName},
            {set->LookIdFld, &D::LookId, &D::setLookId},
            {set->TelFld, &D::Tel, &D::setTel},
            {set->FaxFld, &D::Fax, &D::setFax},
            {set->LinkmanFld, &D::Linkman, &D::setLinkman},
            {set->AddrFld, &D::Addr, &D::setAddr},
            {set->ZipFld, &D::Zip, &D::setZip},
            {set->BankFld, &D::Bank, &D::setBank},
            {set->BankIdFld, &D::BankId, &D::setBankId},
            {set->UrlFld, &D::Url, &D::setUrl},
            {set->EmailFld, &D::Email, &D::setEmail},
            {set->NoteFld, &D::Note, &D::setNote}};
}

TBindings<TEmployeeEditorFrm> employeeBindings(TEmployeeSet *set)
{
    using D = TEmployeeEditorFrm;
    return {{set->NameFld, &D::EmpName, &D::setEmpName},
            {set->TelFld, &D::Tel, &D::setTel},
            {set->AddrFld, &D::Addr, &D::setAddr},
            {set->SexFld, &D::Sex, &D::setSex},
            {set->NoteFld, &D::Note, &D::setNote}};
}

TBindings<THouseEditorFrm> houseBindings(THouseSet *set)
{
    using D = THouseEditorFrm;
    return {{set->NameFld, &D::HouseName, &D::setHouseName},
            {set->TelFld, &D::Tel, &D::setTel},
            {set->AddrFld, &D::Addr, &D::setAddr},
            {set->MgrFld, &D::Mgr, &D::setMgr},
            {set->NoteFld, &D::Note, &D::setNote}};
}

void writeWare(TWareSet *set, const TWareEditorFrm &dlg)
{
    // An empty class leaves the field cleared rather than holding an empty text.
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
    // Prices go across as variants rather than texts, and the profit rate as an integer.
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
    // The dialog and the flow live in this call; the lambdas hold dlg by reference, so the flow
    // must not outlive it.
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
    // Nothing to change on a closed or empty set: the command returns without a dialog or a
    // message.
    if (!set->DataSet()->Active() || set->DataSet()->IsEmpty())
        return;
    Dialog dlg(dialogOwner());
    dlg.setWindowTitle(caption);
    // The dialog is filled from the current record before RunChange shows it.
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
    // RunDelete gets the data set, the name field and a callback that deletes through the set.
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
    // A second call keeps the first factory.
    if (!gFactory)
        gFactory = new TFactory;
}

void TFactory::AddClient()
{
    checkRight(ClientRight);
    addRecords<TClientEditorFrm>(gClientSet, QStringLiteral("添加新客户"),
                                 writer(clientBindings(gClientSet)));
}

void TFactory::EditClient()
{
    checkRight(ClientRight);
    const auto bindings = clientBindings(gClientSet);
    changeRecord<TClientEditorFrm>(gClientSet, QStringLiteral("修改客户信息"), reader(bindings),
                                   writer(bindings));
}

void TFactory::DeleteClient()
{
    checkRight(ClientRight);
    deleteRecord(gClientSet);
}

void TFactory::AddEmployee()
{
    checkRight(EmployeeRight);
    addRecords<TEmployeeEditorFrm>(gEmployeeSet, QStringLiteral("添加新职员"),
                                   writer(employeeBindings(gEmployeeSet)));
}

void TFactory::EditEmployee()
{
    checkRight(EmployeeRight);
    const auto bindings = employeeBindings(gEmployeeSet);
    changeRecord<TEmployeeEditorFrm>(gEmployeeSet, QStringLiteral("修改职员信息"),
                                     reader(bindings), writer(bindings));
}

void TFactory::DeleteEmployee()
{
    checkRight(EmployeeRight);
    deleteRecord(gEmployeeSet);
}

void TFactory::AddHouse()
{
    checkRight(HouseRight);
    addRecords<THouseEditorFrm>(gHouseSet, QStringLiteral("添加新仓库"),
                                writer(houseBindings(gHouseSet)));
}

void TFactory::EditHouse()
{
    checkRight(HouseRight);
    const auto bindings = houseBindings(gHouseSet);
    changeRecord<THouseEditorFrm>(gHouseSet, QStringLiteral("修改仓库信息"), reader(bindings),
                                  writer(bindings));
}

void TFactory::DeleteHouse()
{
    checkRight(HouseRight);
    deleteRecord(gHouseSet);
}

void TFactory::AddWare()
{
    // The right is checked inside AddWareTo, which gets true for keepAdding.
    AddWareTo(gWareSet, true);
}

void TFactory::EditWare()
{
    // EditWareIn checks the right itself; the active window becomes the owner.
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
    // The bank set comes from GetBankSet on each command, not from a global.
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
    // The bank dialog is not cleared first and gets no clear callback, and RunAdd gets false here
    // where the table sets pass true.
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
    // A new goods starts in the class of the current record, when there is one.
    if (ds->Active() && !ds->IsEmpty())
        dlg.setClassId(set->ClassIdFld->AsString());

    TEditFlow flow;
    flow.dialog = &dlg;
    flow.dataSet = ds;
    // With no goods of the same name and part number the save goes on; otherwise the user decides.
    flow.confirm = [set, ds, &dlg] {
        // Locate takes the field names joined by ';' and one value per field, in the same order.
        const QString keys = set->NameFld->FieldName() + QLatin1Char(';')
                + set->PartNoFld->FieldName();
        if (!ds->Locate(keys, QVariantList{dlg.WareName(), dlg.WarePartNo()}))
            return true;
        // The question names the captions as the user sees them, not the field names.
        const TWareLabels labels = gWareLabels.Shown();
        return AskOkCancel(QStringLiteral("已经存货相同%1与%2的货品,要继续保存吗?")
                                   .arg(labels.Name, labels.PartNo));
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
    // A null owner falls back to the active window.
    TWareEditorFrm dlg(owner ? owner : dialogOwner());
    dlg.setWindowTitle(QStringLiteral("修改货品信息"));
    // The change flow has no confirm step, so no duplicate check is made on a change.
    readWare(set, dlg);
    TEditFlow flow;
    flow.dialog = &dlg;
    flow.dataSet = ds;
    flow.write = [set, &dlg] { writeWare(set, dlg); };
    flow.save = [set] { set->Save(); };
    RunChange(flow);
}
