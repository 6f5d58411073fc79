#include "platform/report/ReportEngine.h"

// Placeholder bodies until the engine is in.

TReportEngine::TReportEngine() = default;
TReportEngine::~TReportEngine() = default;

void TReportEngine::addDataSet(const QString &name, TDataSet *dataSet)
{
    if (!m_dataSets.contains(name))
        m_order.append(name);
    m_dataSets.insert(name, dataSet);
}

void TReportEngine::clearDataSets()
{
    m_dataSets.clear();
    m_order.clear();
}

TDataSet *TReportEngine::dataSet(const QString &name) const
{
    return m_dataSets.value(name);
}

QStringList TReportEngine::dataSetNames() const
{
    return m_order;
}

void TReportEngine::registerFunction(const QString &name, Function function)
{
    m_functions.insert(name.toUpper(), std::move(function));
}

TRenderedReport TReportEngine::prepare()
{
    return {};
}
