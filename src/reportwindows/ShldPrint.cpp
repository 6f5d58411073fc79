/*
 * Fills a ledger report's variables, derives a default ledger layout from the standard report
 * builder, and names statement PDF files. LedgerLayout takes the template that BuildStandardReport
 * makes from the ledger and changes its bands in place. Page-header captions keep only the text
 * after their last '|', and the summary item lined up with the BalanceFund column is blanked. The
 * report title band grows by one line holding a criteria memo whose bracketed names are the three
 * variables SetLedgerVariables sets, so both must be applied to the same TRep for that line to
 * show values.
 */
#include "reportwindows/ShldPrint.h"

#include "data/StandardReport.h"
#include "data/qxRep.h"
#include "platform/dataset/DataSet.h"

namespace {

QString dateText(const QDate &date)
{
    // An invalid date prints as empty text rather than as a formatted date.
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

constexpr double CriteriaLineHeight = 6; // mm

} // namespace

void SetLedgerVariables(TRep &rep, const QString &clientName, const QDate &begin, const QDate &end)
{
    rep.SetVariable(QStringLiteral("ClientName"), clientName);
    rep.SetVariable(QStringLiteral("BeginDate"), dateText(begin));
    rep.SetVariable(QStringLiteral("EndDate"), dateText(end));
}

TReportTemplate LedgerLayout(TDataSet *ledger, const QString &title)
{
    TStandardReportOptions options;
    options.title = title;
    TReportTemplate t = BuildStandardReport({ledger}, options);

    // A running balance added up means nothing.
    const QList<TField *> columns = PrintableFields(ledger);
    for (TReportBand &band : t.bands) {
        // The grid's two-level titles ("应收款|增加") print as their lower line.
        if (band.kind == TBandKind::PageHeader) {
            for (TReportItem &item : band.items) {
                // Example: in "应收款|增加" the bar is at index 3, so mid(4) leaves "增加"; a caption
                // without '|' is left unchanged.
                const qsizetype bar = item.text.lastIndexOf(QLatin1Char('|'));
                if (bar >= 0)
                    item.text = item.text.mid(bar + 1);
            }
        }
        if (band.kind == TBandKind::Summary) {
            // Summary items are paired with printable fields by position, so this relies on the
            // builder laying out summary items in PrintableFields order; bounding by both sizes
            // keeps a shorter band or field list from being overrun.
            for (int i = 0; i < columns.size() && i < band.items.size(); ++i) {
                if (columns.at(i)->FieldName().compare(QLatin1String("BalanceFund"),
                                                       Qt::CaseInsensitive)
                    == 0) {
                    band.items[i].text.clear();
                    band.items[i].displayFormat.clear();
                }
            }
        }
        if (band.kind == TBandKind::ReportTitle) {
            const double width =
                    t.page.size().width() - t.page.margins.left() - t.page.margins.right();
            TReportItem criteria;
            criteria.name = QStringLiteral("CriteriaMemo1");
            // The memo spans the printable width between the margins and starts at the band's old
            // bottom; the band then grows by the same height so the memo fits inside it.
            criteria.geometry = QRectF(0, band.height, width, CriteriaLineHeight);
            criteria.text = QStringLiteral("单位: [ClientName]        时段: [BeginDate] 至 [EndDate]");
            band.items << criteria;
            band.height += CriteriaLineHeight;
        }
    }
    return t;
}

QString StatementFileName(const QString &clientName, const QDate &begin, const QDate &end)
{
    QString name = clientName;
    // Each refused character is replaced rather than removed, so the name keeps its length; for
    // example "A/B:C" becomes "A_B_C".
    for (QChar &c : name) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return name + QLatin1Char('_') + begin.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
            + end.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".pdf");
}
