// The whole way of a printed document: the ready templates of a new database, loaded by the
// report manager, filled with a document's data sets and the firm's variables, laid out and
// written to PDF, then read back as a customer would read the paper.

#include "PrintSamples.h"
#include "TestSupport.h"
#include "data/Conversions.h"
#include "data/ReadyReports.h"
#include "data/StandardReport.h"
#include "data/qxRep.h"
#include "platform/report/Layout.h"
#include "platform/report/Preview.h"

#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString money(double v)
{
    QLocale c = QLocale::c();
    c.setNumberOptions({}); // "1,234.50"
    return c.toString(v, 'f', 2);
}

QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// The text of each page, as pdftotext reads it.
QStringList pdfPages(const QString &file)
{
    QStringList pages = QString::fromUtf8(run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}))
                                .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Each page's size in millimetres, as pdfinfo reports it.
QList<QSizeF> pdfPageSizes(const QString &file)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"),
                                               {QStringLiteral("-f"), QStringLiteral("1"),
                                                QStringLiteral("-l"), QStringLiteral("999"), file}));
    static const QRegularExpression size(
            QStringLiteral("Page\\s+\\d+\\s+size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    QList<QSizeF> sizes;
    for (const QRegularExpressionMatch &m : size.globalMatch(info))
        sizes << QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72);
    return sizes;
}

QStringList errorTexts(const TRenderedReport &report)
{
    QStringList errors;
    for (const TRenderedPage &page : report.pages) {
        for (const TPrimitive &p : page.items) {
            if (p.isError || p.text.contains(QStringLiteral("[错误")))
                errors << p.text;
        }
    }
    return errors;
}

// Texts that do not fit their box on one line: the printout cuts them off.
QStringList clippedTexts(const TRenderedReport &report)
{
    QStringList clipped;
    for (const TRenderedPage &page : report.pages) {
        for (const TPrimitive &p : page.items) {
            if (p.kind != TPrimitive::Text || p.wordWrap || p.text.isEmpty())
                continue;
            const QFont font = ReportText::font(p.fontFamily, p.fontSize, p.bold, p.italic);
            if (ReportText::wrap(p.text, font, p.rect.width()).size() > 1)
                clipped << p.text;
        }
    }
    return clipped;
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
                         && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(),
                 "poppler-utils (pdftotext, pdfinfo) is needed: scripts/install-deps --test");
        m_db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*m_db);
        PrintSamples::setUpCompany();
    }

    void cleanupTestCase()
    {
        m_db.reset();
        gOperator->Clear();
        *gCompany = TCompany();
    }

    // The ready forms of a new database, printed with a document's data: every copy of a
    // form carries the number, the customer, the amount in figures and in capital money, and
    // no expression failed.
    void readyFormPrintsTheDocument_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<QSizeF>("paper");
        QTest::addColumn<QStringList>("copies");
        const QStringList parts{QStringLiteral("存根联"), QStringLiteral("客户联"),
                                QStringLiteral("财务联")};
        QTest::newRow("delivery note A4") << 1 << false << QSizeF(210, 297) << QStringList();
        QTest::newRow("delivery note 241x140") << 2 << false << QSizeF(241, 140) << parts;
        QTest::newRow("receipt A4") << 3 << true << QSizeF(210, 297) << QStringList();
        QTest::newRow("receipt 241x140") << 4 << true << QSizeF(241, 140) << parts;
    }
    void readyFormPrintsTheDocument()
    {
        QFETCH(int, id);
        QFETCH(bool, receipt);
        QFETCH(QSizeF, paper);
        QFETCH(QStringList, copies);

        // The template is the one the print window would offer for the document's group.
        const ReadyReports::Row row = ReadyReports::all().at(id - 1);
        QCOMPARE(gDatabase->Scalar(QStringLiteral("select Title from report where Id=:Id"), {{"Id", id}})
                         .toString(),
                 row.title);
        QCOMPARE(row.group, receipt ? int(ReadyReports::Receipts) : int(ReadyReports::DeliveryNotes));

        PrintSamples::DeliveryNote note;
        PrintSamples::Receipt slip;
        TDataSet &head = receipt ? slip.head : note.head;
        TDataSet &lines = receipt ? slip.lines : note.lines;
        const double total = receipt ? slip.total : note.total;
        QStringList expected{receipt ? slip.code : note.code, receipt ? slip.client : note.client,
                             money(total), AmountInWords(total), QStringLiteral("澄川五金交电有限公司"),
                             QStringLiteral("王晓梅")};
        if (receipt)
            expected << QStringLiteral("XS20240308-0004") << money(slip.payFund)
                     << QStringLiteral("工行拱墅支行") << QStringLiteral("2024-03-20");
        else
            expected << money(note.linesTotal) << QStringLiteral("防盗门锁芯")
                     << QStringLiteral("2024-03-15")
                     // unit prices with their cents, as the amounts
                     << QStringLiteral("\n3.50\n") << QStringLiteral("\n186.00\n");

        TProjRep rep;
        rep.AddDataSets({&head, &lines});
        rep.LoadTemplate(id);
        QCOMPARE(rep.Tag(), id);
        QCOMPARE(rep.Report().Template().page.size(), paper);
        const TRenderedReport report = rep.Report().prepare();
        QVERIFY2(errorTexts(report).isEmpty(), qPrintable(errorTexts(report).join(QLatin1Char('\n'))));
        QVERIFY2(clippedTexts(report).isEmpty(), qPrintable(clippedTexts(report).join(QLatin1Char('\n'))));
        // The data sets stay where the document window had them.
        QCOMPARE(head.RecNo(), 1);
        QCOMPARE(lines.RecNo(), 1);

        const QString file = m_dir.filePath(QStringLiteral("form%1.pdf").arg(id));
        ReportOutput::exportPdf(report, file);
        const QStringList pages = pdfPages(file);
        QCOMPARE(pages.size(), report.pages.size());
        for (const QSizeF &size : pdfPageSizes(file)) {
            QVERIFY2(qAbs(size.width() - paper.width()) < 0.5 && qAbs(size.height() - paper.height()) < 0.5,
                     qPrintable(QStringLiteral("%1 x %2 mm").arg(size.width()).arg(size.height())));
        }
        QCOMPARE(pdfPageSizes(file).size(), pages.size());

        // One run of pages per copy, each labelled with its part, in the order of the pad.
        const QStringList labels = copies.isEmpty() ? QStringList{QString()} : copies;
        QCOMPARE(pages.size() % labels.size(), 0);
        const qsizetype perCopy = pages.size() / labels.size();
        for (qsizetype c = 0; c < labels.size(); ++c) {
            const QString copy = pages.mid(c * perCopy, perCopy).join(QLatin1Char('\n'));
            QVERIFY(!copy.contains(QStringLiteral("[错误")));
            for (qsizetype other = 0; other < labels.size(); ++other) {
                if (!labels.at(other).isEmpty())
                    QCOMPARE(copy.contains(labels.at(other)), other == c);
            }
            for (const QString &text : std::as_const(expected))
                QVERIFY2(copy.contains(text), qPrintable(labels.at(c) + QLatin1Char(' ') + text));
            // The maker is the document's, not whoever prints it.
            QVERIFY(!copy.contains(gOperator->LoginId));
        }
    }

    // A template added in the print window but never designed previews as one empty page.
    void undesignedTemplatePreviewsEmpty()
    {
        const int id = TRep::AddTemplate(QStringLiteral("新样式"), ReadyReports::DeliveryNotes);
        const auto drop = qScopeGuard([id] { TRep::DeleteTemplate(id); });
        PrintSamples::DeliveryNote note;
        std::optional<TRenderedReport> shown;
        const TRep::PreviewHook previous = TRep::SetPreviewHook(
                [&shown](TRep &r) { shown = r.Report().prepare(); });
        const auto restore = qScopeGuard([&previous] { TRep::SetPreviewHook(previous); });
        TProjRep rep;
        rep.AddDataSets({&note.head, &note.lines});
        rep.LoadTemplate(1); // a designed one first: the empty one must replace it
        rep.Preview(id);
        QVERIFY(shown.has_value());
        QCOMPARE(shown->pages.size(), 1);
        QVERIFY(shown->pages.first().items.isEmpty());
        QCOMPARE(rep.Tag(), id);
        const QString file = m_dir.filePath(QStringLiteral("empty.pdf"));
        ReportOutput::exportPdf(*shown, file);
        QCOMPARE(pdfPageSizes(file).size(), 1);
    }

    // The layout generated for a list without a template of its own: Chinese captions and
    // texts print, and the sums under the table add up every row of every page.
    void standardLayoutOfAList()
    {
        TDataSet list;
        auto add = [&list](const char *name, PrintSamples::Kind kind, const char *label) {
            TField *f = PrintSamples::addField(list, name, kind);
            f->setDisplayLabel(QString::fromUtf8(label));
            return f;
        };
        add("WareCode", PrintSamples::Kind::Text, "货号")->setDisplayWidth(10);
        add("WareName", PrintSamples::Kind::Text, "品名")->setDisplayWidth(20);
        add("WarePartNo", PrintSamples::Kind::Text, "规格")->setDisplayWidth(14);
        add("UnitName", PrintSamples::Kind::Text, "单位")->setDisplayWidth(4);
        add("Qty", PrintSamples::Kind::Float, "数量");
        add("Price", PrintSamples::Kind::Money, "单价");
        add("Fund", PrintSamples::Kind::Money, "金额");
        list.CreateDataSet();
        constexpr int Rows = 75; // more than one page
        double qty = 0;
        double fund = 0;
        for (int i = 0; i < Rows; ++i) {
            const PrintSamples::Goods &g = PrintSamples::goodsAt(i);
            list.Append();
            list.FieldByName(QStringLiteral("WareCode"))->setAsString(QString::fromUtf8(g.code));
            list.FieldByName(QStringLiteral("WareName"))->setAsString(QString::fromUtf8(g.name));
            list.FieldByName(QStringLiteral("WarePartNo"))->setAsString(QString::fromUtf8(g.partNo));
            list.FieldByName(QStringLiteral("UnitName"))->setAsString(QString::fromUtf8(g.unit));
            list.FieldByName(QStringLiteral("Qty"))->setAsFloat(g.qty + 0.5);
            list.FieldByName(QStringLiteral("Price"))->setAsFloat(g.price);
            list.FieldByName(QStringLiteral("Fund"))->setAsFloat(PrintSamples::lineFund(g));
            list.Post();
            qty += g.qty + 0.5;
            fund = PrintSamples::cents(fund + PrintSamples::lineFund(g));
        }
        list.First();

        TProjRep rep;
        rep.AddDataSets({&list});
        rep.Report().setTemplate(BuildStandardReport({&list}, {QStringLiteral("商品销售明细")}));
        const TRenderedReport report = rep.Report().prepare();
        QVERIFY(report.pages.size() > 1);
        QVERIFY2(errorTexts(report).isEmpty(), qPrintable(errorTexts(report).join(QLatin1Char('\n'))));

        // The sum line: "合计" and, in the same row, the quantity and the amount.
        const TRenderedPage &last = report.pages.last();
        const auto word = std::find_if(last.items.begin(), last.items.end(), [](const TPrimitive &p) {
            return p.kind == TPrimitive::Text && p.text == QStringLiteral("合计");
        });
        QVERIFY(word != last.items.end());
        QStringList row;
        for (const TPrimitive &p : last.items) {
            if (p.kind == TPrimitive::Text && qAbs(p.rect.center().y() - word->rect.center().y()) < 0.5
                && p.rect.left() > word->rect.left() && !p.text.isEmpty())
                row << p.text;
        }
        QCOMPARE(row, (QStringList{QString::number(qty, 'g', 15), money(fund)}));

        const QString file = m_dir.filePath(QStringLiteral("list.pdf"));
        ReportOutput::exportPdf(report, file);
        const QString text = pdfPages(file).join(QLatin1Char('\n'));
        for (const QString &needed : {QStringLiteral("澄川五金交电有限公司"), QStringLiteral("商品销售明细"),
                                      QStringLiteral("品名"), QStringLiteral("墙壁开关 一开单控"),
                                      QStringLiteral("BV2.5平方 100米"), money(fund)})
            QVERIFY2(text.contains(needed), qPrintable(needed));
        QVERIFY(!text.contains(QStringLiteral("[错误")));
    }
};

QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
