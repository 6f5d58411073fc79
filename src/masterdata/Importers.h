#pragma once

// The importers of the three master tables that a firm brings from its spreadsheets: goods,
// customers and employees. Each fills the wizard's mapping list with its table's fields and
// writes through a record set of its own, freed with the window.

#include "masterdata/DataImporter.h"
#include "masterdata/InfoList.h"

#include <QSet>
#include <memory>

class TWareSet;
class TClientSet;
class TEmployeeSet;

class TWareImporterFrm : public TDataImporterFrm
{
    Q_OBJECT
public:
    explicit TWareImporterFrm(QWidget *owner = nullptr);
    ~TWareImporterFrm() override;
    TWareSet *Set() const { return m_wares.get(); }

protected:
    void BuildMapping() override;
    void FillPreview() override;
    void SaveImport() override;
    QStringList existingUniqueValues() const override;
    void rowProblems(QStringList &problems) const override;

private:
    std::unique_ptr<TWareSet> m_wares;
    QSet<QString> m_classCodes;
};

class TClientImporterFrm : public TDataImporterFrm
{
    Q_OBJECT
public:
    explicit TClientImporterFrm(QWidget *owner = nullptr);
    ~TClientImporterFrm() override;
    TClientSet *Set() const { return m_clients.get(); }

protected:
    void BuildMapping() override;
    void FillPreview() override;
    void SaveImport() override;
    QStringList existingUniqueValues() const override;

private:
    std::unique_ptr<TClientSet> m_clients;
};

class TEmployeeImporterFrm : public TDataImporterFrm
{
    Q_OBJECT
public:
    explicit TEmployeeImporterFrm(QWidget *owner = nullptr);
    ~TEmployeeImporterFrm() override;
    TEmployeeSet *Set() const { return m_employees.get(); }

protected:
    void BuildMapping() override;
    void FillPreview() override;
    void SaveImport() override;

private:
    std::unique_ptr<TEmployeeSet> m_employees;
};

// The lists' "导入": shows the importer of the kind modally, owned by the list window, and
// tells whether rows were imported. Installed with SetListImporter by the application.
bool ExecImporter(QWidget *owner, TListImportKind kind);
