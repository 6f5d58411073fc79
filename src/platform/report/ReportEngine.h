#pragma once

// Turns a template and its data into pages of simple primitives, in two passes so that page
// counts and totals are known everywhere. The pages are drawn by one painter path (RenderedPage.h)
// on the preview, on a printer and into PDF and images.

#include "platform/core/Exception.h"
#include "platform/report/ReportModel.h"
#include "platform/report/RenderedPage.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class TDataSet;

// A template that is not a template, or an expression error that must stop a report.
class EReportError : public Exception
{
public:
    using Exception::Exception;
    // The user can act on it (choose another file, mend the template): no error report.
    bool expected() const noexcept override { return true; }
};

// The report at run time: its template, the named data sets the template refers to
// (d0."Code"), the variables it asks for, and the functions its expressions may call.
class TReportEngine
{
public:
    TReportEngine();
    ~TReportEngine();

    TReportTemplate &Template() { return m_template; }
    const TReportTemplate &Template() const { return m_template; }
    void setTemplate(const TReportTemplate &t) { m_template = t; }

    // Data sets by name; the engine reads them from the first row to the last and leaves each
    // on the row it was on.
    void addDataSet(const QString &name, TDataSet *dataSet);
    void clearDataSets();
    TDataSet *dataSet(const QString &name) const;
    QStringList dataSetNames() const;

    // Answers a name the template uses that is neither a field, a built-in nor a function
    // ([u_Company]); nothing means the name is unknown (the item shows an error marker).
    using VariableResolver = std::function<std::optional<QString>(const QString &name)>;
    void setVariableResolver(VariableResolver resolver) { m_resolver = std::move(resolver); }

    // A function the expressions may call: AmountInWords is registered by the program's data
    // layer, which owns the rule.
    using Function = std::function<QVariant(const QVariantList &args)>;
    void registerFunction(const QString &name, Function function);
    // The registered functions' names, sorted (the designer's expression editor lists them).
    QStringList functionNames() const;

    // Lays out every page. Expressions that cannot be evaluated print a visible marker in their
    // place; nothing here raises for bad template content.
    TRenderedReport prepare();

private:
    TReportTemplate m_template;
    QHash<QString, TDataSet *> m_dataSets;
    QStringList m_order;
    VariableResolver m_resolver;
    QHash<QString, Function> m_functions;
};
