/*
 * Implements the importer windows for goods, customers and employees on top of TDataImporterFrm.
 * Each window owns a record set made in its constructor and hands it to the base wizard through
 * setTarget. BuildMapping lists the fields that a sheet column can be mapped to, flagging
 * code-like columns. FillPreview opens the set by Id -1 before the base class fills the preview,
 * and SaveImport writes the rows through SaveRows. existingUniqueValues reads from the database
 * the values already stored in the column that matches the last argument of setTarget. The goods
 * importer also checks each row's class code against the codes loaded for the preview.
 * ExecImporter runs the importer of one kind modally.
 */
#include "masterdata/Importers.h"

#include "controls/qxDBGrids.h"
#include "data/Database.h"
#include "masterdata/ImportValues.h"
#include "masterdata/Objs.h"
#include "platform/dataset/DataSet.h"

namespace {

// Every value of the query's first column as text, in the order the database returns them. An
// empty result gives an empty list.
QStringList columnValues(const QString &sql)
{
    QStringList values;
    QSqlQuery query = gDatabase->OpenQuery(sql);
    while (query.next())
        values << query.value(0).toString();
    return values;
}

} // namespace

// Goods ---------------------------------------------------------------------------------------

TWareImporterFrm::TWareImporterFrm(QWidget *owner)
    : TDataImporterFrm(owner)
    , m_wares(std::make_unique<TWareSet>())
{
    // The class is imported by its code, so the preview shows the code beside the class's
    // name and path looked up from it.
    m_wares->ClassIdFld->setVisible(true);
    // A row may leave the class code empty. rowProblems checks only a code that is given.
    m_wares->ClassIdFld->setRequired(false);
    // The code field passed last is the same column that existingUniqueValues reads from the Ware
    // table.
    setTarget(m_wares.get(), QStringLiteral("ware"), {m_wares->NameFld}, m_wares->CodeFld);
}

TWareImporterFrm::~TWareImporterFrm() = default;

void TWareImporterFrm::BuildMapping()
{
    TWareSet *w = m_wares.get();
    // Each field is offered under its display label. The true flag marks the look-up Id, code,
    // barcode and class columns as codes.
    auto add = [this](TField *f, bool code = false) { addMappingRow(f->DisplayLabel(), f, code); };
    add(w->LookIdFld, true);
    add(w->CodeFld, true);
    add(w->NameFld);
    add(w->PartNoFld);
    add(w->BrandFld);
    add(w->PackageFld);
    add(w->BarcodeFld, true);
    add(w->UnitFld);
    add(w->NoteFld);
    add(w->CostPriceFld);
    add(w->InnerPriceFld);
    add(w->SalePrice1Fld);
    add(w->SalePrice2Fld);
    add(w->SalePrice3Fld);
    add(w->ProfitRateFld);
    // The class column's label gets "(Id号)" added, so the user can tell that the column holds an
    // Id.
    addMappingRow(w->ClassIdFld->DisplayLabel() + QStringLiteral("(Id号)"), w->ClassIdFld, true);
}

void TWareImporterFrm::FillPreview()
{
    // The set is opened by Id -1 before the base class fills the preview into it.
    m_wares->OpenById(-1);
    // The classes as they stand now: the preview looks names up in them and refuses codes
    // that name none.
    TWareClassSet *classes = GetWareClassSet();
    // The classes are loaded again on each preview, so a class added since the window opened is
    // accepted.
    classes->Load();
    // The set is cleared first, so a class that was removed since an earlier preview no longer
    // passes.
    m_classCodes.clear();
    TDataSet *cs = classes->DataSet();
    for (cs->First(); !cs->Eof(); cs->Next())
        m_classCodes.insert(classes->CodeFld->AsString());
    TDataImporterFrm::FillPreview();
    // The field's caption is the name the mapping matches a sheet's column by; above the
    // preview's column the user reads what it holds.
    if (TColumnEh *column = DBGrid1->FindColumn(m_wares->ClassIdFld))
        column->setTitleCaption(QStringLiteral("类别编码"));
}

void TWareImporterFrm::SaveImport()
{
    SaveRows(m_wares.get());
}

QStringList TWareImporterFrm::existingUniqueValues() const
{
    // Null codes are left out, so only codes that are actually stored count against the imported
    // rows.
    return columnValues(QStringLiteral("select Code from Ware where Code is not null"));
}

void TWareImporterFrm::rowProblems(QStringList &problems) const
{
    // An empty class code raises no problem. A code that is not in m_classCodes adds a message
    // that names it.
    const QString code = m_wares->ClassIdFld->AsString();
    if (!code.isEmpty() && !m_classCodes.contains(code))
        problems << QStringLiteral("类别编码'%1'不存在").arg(code);
}

// Customers -----------------------------------------------------------------------------------

TClientImporterFrm::TClientImporterFrm(QWidget *owner)
    : TDataImporterFrm(owner)
    , m_clients(std::make_unique<TClientSet>())
{
    // Two customers of one name could not be told apart in any document's drop-down list.
    setTarget(m_clients.get(), QStringLiteral("client"), {m_clients->NameFld}, m_clients->NameFld);
}

TClientImporterFrm::~TClientImporterFrm() = default;

void TClientImporterFrm::BuildMapping()
{
    TClientSet *c = m_clients.get();
    auto add = [this](TField *f, bool code = false) { addMappingRow(f->DisplayLabel(), f, code); };
    // Telephone, fax, zip, bank account, web and mail columns carry the code flag, like the
    // look-up Id.
    add(c->LookIdFld, true);
    add(c->NameFld);
    add(c->LinkmanFld);
    add(c->TelFld, true);
    add(c->FaxFld, true);
    add(c->AddrFld);
    add(c->ZipFld, true);
    add(c->BankFld);
    add(c->BankIdFld, true);
    add(c->UrlFld, true);
    add(c->EmailFld, true);
    add(c->NoteFld);
}

void TClientImporterFrm::FillPreview()
{
    // The same order as for goods: the set is opened by Id -1, then the base class fills the
    // preview.
    m_clients->OpenById(-1);
    TDataImporterFrm::FillPreview();
}

void TClientImporterFrm::SaveImport()
{
    SaveRows(m_clients.get());
}

QStringList TClientImporterFrm::existingUniqueValues() const
{
    // Names already in the Client table, matching the NameFld that was passed last to setTarget.
    return columnValues(QStringLiteral("select Name from Client where Name is not null"));
}

// Employees -----------------------------------------------------------------------------------

TEmployeeImporterFrm::TEmployeeImporterFrm(QWidget *owner)
    : TDataImporterFrm(owner)
    , m_employees(std::make_unique<TEmployeeSet>())
{
    // Gets nullptr where the other importers pass the column that existingUniqueValues reads, and
    // this class does not override that method.
    setTarget(m_employees.get(), QStringLiteral("employee"), {m_employees->NameFld}, nullptr);
}

TEmployeeImporterFrm::~TEmployeeImporterFrm() = default;

void TEmployeeImporterFrm::BuildMapping()
{
    TEmployeeSet *e = m_employees.get();
    auto add = [this](TField *f, bool code = false) { addMappingRow(f->DisplayLabel(), f, code); };
    add(e->NameFld);
    add(e->TelFld, true);
    add(e->SexFld);
    add(e->AddrFld);
    add(e->NoteFld);
}

void TEmployeeImporterFrm::FillPreview()
{
    m_employees->OpenById(-1);
    TDataImporterFrm::FillPreview();
}

void TEmployeeImporterFrm::SaveImport()
{
    SaveRows(m_employees.get());
}

// ---------------------------------------------------------------------------------------------

bool ExecImporter(QWidget *owner, TListImportKind kind)
{
    std::unique_ptr<TDataImporterFrm> frm;
    switch (kind) {
    case TListImportKind::Ware:
        frm = std::make_unique<TWareImporterFrm>(owner);
        break;
    case TListImportKind::Client:
        frm = std::make_unique<TClientImporterFrm>(owner);
        break;
    case TListImportKind::Employee:
        frm = std::make_unique<TEmployeeImporterFrm>(owner);
        break;
    }
    // exec runs the dialog modally. Only an accepted dialog counts as rows imported, which makes
    // the list reopen its set.
    return frm->exec() == QDialog::Accepted;
}
