// The shape every view shares: its result table, its fill and the drill-down to a document.

#include "reports/Bizlay.h"
#include "reports/BizlayPrivate.h"

#include "data/BillOpener.h"
#include "masterdata/SharedSettings.h"

namespace bizlay {

// Integrity errors pass through unchanged; a statement error is thrown again with a message
// quoting the SQL text and the engine's text, keeping the engine text, the statement and the
// native code.
QSqlQuery readQuery(const QString &sql, const TDBParameters &params)
{
    try {
        return gDatabase->OpenQuery(sql, params);
    } catch (const EIntegrityError &) {
        throw;
    } catch (const EStatementError &e) {
        throw EStatementError(QStringLiteral("SQL语句错误,原文如下:\r\n") + sql
                                      + QStringLiteral("\r\n\r\n错误提示:\r\n") + e.engineText(),
                              e.engineText(), sql, e.nativeCode());
    }
}

// An empty global money format falls back to "0.00"; qtyFormat below does the same for quantities.
QString moneyFormat()
{
    return gMoneyFormat.isEmpty() ? QStringLiteral("0.00") : gMoneyFormat;
}

QString qtyFormat()
{
    return gQtyFormat.isEmpty() ? QStringLiteral("0.00") : gQtyFormat;
}

QDate dateOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    // Date and date-time values are taken as they are; anything else is read as text.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default: {
        // SQLite keeps dates as "yyyy-mm-dd", stamps with the time after them. Read by hand:
        // the order details read a date for every delivery line.
        const QString text = value.toString();
        // Text shorter than ten characters, or without dashes at offsets 4 and 7, gives an invalid
        // date; characters after the tenth, such as a time, are ignored.
        if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
            return {};
        // Returns -1 on any non-digit, so QDate gets an out-of-range part and the result is an
        // invalid date rather than a guessed one.
        auto number = [&text](int from, int length) {
            int n = 0;
            for (int i = from; i < from + length; ++i) {
                const int digit = text.at(i).unicode() - '0';
                if (digit < 0 || digit > 9)
                    return -1;
                n = n * 10 + digit;
            }
            return n;
        };
        return QDate(number(0, 4), number(5, 2), number(8, 2));
    }
    }
}

} // namespace bizlay

TViewBase::TViewBase()
    : m_table(std::make_unique<TViewTable>())
{ }

TViewBase::~TViewBase() = default;

// Controls are disabled before Close so bound controls are not updated while the set is emptied
// and refilled; pass the same flag to endFill so EnableControls matches.
void TViewBase::beginFill(bool disableControls)
{
    TDataSet *ds = m_table->DataSet();
    if (disableControls)
        ds->DisableControls();
    ds->Close();
    m_table->CreateDataSet();
}

void TViewBase::endFill(bool controlsDisabled)
{
    TDataSet *ds = m_table->DataSet();
    ds->First();
    if (controlsDisabled)
        ds->EnableControls();
}

// Besides a closed or empty set, a row with no Id field or a null Id also gives null.
QWidget *OpenDocumentOf(TDataSet *dataSet, int kind, QWidget *owner)
{
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return nullptr;
    TField *id = dataSet->FindField(QStringLiteral("Id"));
    if (!id || id->IsNull())
        return nullptr;
    return OpenBillWindow(kind, owner, id->AsInteger());
}
