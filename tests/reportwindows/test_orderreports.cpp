// The order, order-summary and plan windows' own mechanics ("未完成", the progress bar, the
// summaries asked with the window's criteria), and the progress bar of every window during a
// query and after a failed one. What the summaries compute is the views' own business.

#include "ReportWindowsFixture.h"
#include "WindowMaker.h"
#include "reports/BizlaySums.h"

#include <QCheckBox>

namespace {

// What a view saw when the window asked it.
struct Asked
{
    int calls = 0;
    const void *where = nullptr;
    bool barShown = false;
    QVariant unFinished;
    QVariant clientId;
    QVariant batchNo;
    bool fail = false;
    std::function<void()> during; // runs inside the query
};

// An order view in place of the goods summary: the summary's columns, one row, and what it
// was asked with.
class SpyOrderView : public TOrderView
{
public:
    SpyOrderView(Asked *asked, QProgressBar *const *bar)
        : m_asked(asked)
        , m_bar(bar)
    {
        addField<TIntegerField>(QStringLiteral("WareId"));
        for (const char *name : {"OrderQty", "SaleQty", "ResidualQty", "OrderFund", "SaleFund"})
            addField<TFloatField>(QString::fromLatin1(name));
    }
    void Query(TOrderWhere *where) override
    {
        ++m_asked->calls;
        m_asked->where = where;
        m_asked->barShown = *m_bar && !(*m_bar)->isHidden();
        m_asked->unFinished = where->UnFinishedFld->AsVariant();
        m_asked->clientId = where->ClientIdFld->AsVariant();
        if (m_asked->during)
            m_asked->during();
        if (m_asked->fail)
            throw Exception(QStringLiteral("数据库查询失败"));
        beginFill(false);
        TDataSet *ds = Table()->DataSet();
        ds->Append();
        ds->FieldByName(QStringLiteral("WareId"))->setAsInteger(1);
        ds->FieldByName(QStringLiteral("OrderQty"))->setAsFloat(5);
        ds->Post();
        endFill(false);
    }

private:
    Asked *m_asked;
    QProgressBar *const *m_bar;
};

class SpyPlanView : public TPlanView
{
public:
    SpyPlanView(Asked *asked, QProgressBar *const *bar)
        : m_asked(asked)
        , m_bar(bar)
    {
        addField<TIntegerField>(QStringLiteral("WareId"));
        for (const char *name : {"PlanQty", "Quotations", "OrderQty", "ArriveQty"})
            addField<TFloatField>(QString::fromLatin1(name));
    }
    void Query(TPlanWhere *where) override
    {
        ++m_asked->calls;
        m_asked->where = where;
        m_asked->barShown = *m_bar && !(*m_bar)->isHidden();
        m_asked->batchNo = where->BatchNoFld->AsVariant();
        if (m_asked->fail)
            throw Exception(QStringLiteral("数据库查询失败"));
        beginFill(false);
        TDataSet *ds = Table()->DataSet();
        ds->Append();
        ds->FieldByName(QStringLiteral("WareId"))->setAsInteger(1);
        ds->FieldByName(QStringLiteral("PlanQty"))->setAsFloat(100);
        ds->Post();
        endFill(false);
    }

private:
    Asked *m_asked;
    QProgressBar *const *m_bar;
};

class SpySummaryFrm : public TOrderSumReportFrm
{
public:
    explicit SpySummaryFrm(Asked *asked)
        : TOrderSumReportFrm(nullptr, std::make_unique<SpyOrderView>(asked, &m_bar))
    {
        m_bar = ProgressBar1;
    }

private:
    QProgressBar *m_bar = nullptr;
};

class SpyPlanFrm : public TPlanReportsFrm
{
public:
    explicit SpyPlanFrm(Asked *asked)
        : TPlanReportsFrm(nullptr,
                          [this, asked] { return std::make_unique<SpyPlanView>(asked, &m_bar); })
    {
        m_bar = ProgressBar1;
    }

private:
    QProgressBar *m_bar = nullptr;
};

// Counts how often a widget was shown.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(QWidget *w) { w->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            ++shown;
        return false;
    }
};

} // namespace

class TestOrderReports : public QObject
{
    Q_OBJECT
    ReportWindowsFixture f;

private slots:
    void init() { REPORTWINDOWS_SETUP(f); }
    void cleanup() { f.tearDown(); }

    // "未完成" belongs to the execution details only.
    void unfinishedWithExecutionOnly()
    {
        auto *w = new TOrderReportsFrm;
        w->show();
        QVERIFY(w->cbUnFinished1->isVisible());
        choose(w, QStringLiteral("订单列表"));
        QVERIFY(!w->cbUnFinished1->isVisible());
        choose(w, QStringLiteral("订单执行明细表"));
        QVERIFY(w->cbUnFinished1->isVisible());
        // Ticked, it keeps only the lines still to deliver.
        w->cbUnFinished1->click();
        QCOMPARE(w->Where()->UnFinishedFld->AsBoolean(), true);
        w->SpeedButton1->click();
        QCOMPARE(f.errors, QStringList());
        TDataSet *ds = w->DBGrid1->DataSet();
        QVERIFY(ds->RecordCount() > 0);
        for (ds->First(); !ds->Eof(); ds->Next())
            QVERIFY(ds->FieldByName(QStringLiteral("ResidualQty"))->AsFloat() > 0);
    }

    // The execution details count their lines into the bar, which goes when they are done.
    void executionProgressInBar()
    {
        auto *w = new TOrderReportsFrm;
        w->show();
        QList<QPair<int, bool>> seen; // maximum, bar visible
        QObject::connect(w->ProgressBar1, &QProgressBar::valueChanged, w, [&](int) {
            seen << qMakePair(w->ProgressBar1->maximum(), w->ProgressBar1->isVisible());
        });
        w->SpeedButton1->click();
        QCOMPARE(f.errors, QStringList());
        QVERIFY(!seen.isEmpty());
        bool counted = false;
        for (const auto &[maximum, visible] : std::as_const(seen))
            counted = counted || (maximum == 5 && visible);
        QVERIFY(counted);
        QVERIFY(w->ProgressBar1->isHidden());
        QCOMPARE(w->ProgressBar1->value(), 0);
    }

    void progressBar_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("shows");

        QTest::newRow("sales") << "SaleReportsFrm" << "收款汇总表" << false;
        QTest::newRow("order execution") << "OrderReportsFrm" << "订单执行明细表" << true;
        QTest::newRow("order list") << "OrderReportsFrm" << "订单列表" << true;
        QTest::newRow("quotation lines") << "QuotReportsFrm" << "报价明细表" << true;
        QTest::newRow("quotation list") << "QuotReportsFrm" << "报价列表" << true;
    }

    // The bar shows during a query in the windows that have one, and is hidden afterwards,
    // also when the query fails.
    void progressBar()
    {
        QFETCH(QString, window);
        QFETCH(QString, choice);
        QFETCH(bool, shows);
        TReportTblFrm *w = makeReportWindow(window);
        w->show();
        choose(w, choice);
        ShowCounter counter(w->ProgressBar1);
        w->SpeedButton1->click();
        QCOMPARE(f.errors, QStringList());
        QCOMPARE(counter.shown > 0, shows);
        QVERIFY(w->ProgressBar1->isHidden());

        // Every table the reports read goes away: the query fails with one message.
        counter.shown = 0;
        for (const char *table : {"saledl", "orderfrm", "quotationfrm"})
            ReportFixture::exec(QStringLiteral("alter table %1 rename to %1_gone")
                                        .arg(QLatin1String(table)));
        w->SpeedButton1->click();
        QCOMPARE(f.errors.size(), 1);
        QCOMPARE(counter.shown > 0, shows);
        QVERIFY(w->ProgressBar1->isHidden());
        QVERIFY(w->DBGrid1->updatesEnabled());
        QVERIFY(!w->Busy());
    }

    // The order summary: one report, printed under group 52 with layout 258, no drill-down;
    // "查找" asks its view with the window's criteria as the controls hold them.
    void orderSummary()
    {
        TClientIdFld::setPicker([](int) { return std::optional<int>(2); });
        const auto restore = qScopeGuard([] { TClientIdFld::setPicker({}); });
        Asked asked;
        auto *w = new SpySummaryFrm(&asked);
        w->show();
        QCOMPARE(w->DBGrid1->Tag(), 258);
        QCOMPARE(w->CurrentTable().group, 52);
        QCOMPARE(w->View()->ReportGroup, 52);
        QCOMPARE(menuTexts(w), QStringList({"打印", "-"}) + kGridMenu);

        w->cbUnFinished1->click();
        w->btnClient1->click();
        w->SpeedButton1->click();
        QCOMPARE(f.errors, QStringList());
        QCOMPARE(asked.calls, 1);
        QCOMPARE(asked.where, static_cast<const void *>(w->Where()));
        QCOMPARE(asked.unFinished, QVariant(true));
        QCOMPARE(asked.clientId.toInt(), 2);
        QVERIFY(asked.barShown);
        QVERIFY(w->ProgressBar1->isHidden());
        QCOMPARE(footerSums(w),
                 QStringList({"OrderQty", "SaleQty", "OrderFund", "SaleFund"}));

        // A summary row has no document: a double click opens nothing and says nothing.
        const int windows = int(QApplication::topLevelWidgets().size());
        doubleClickRow(w);
        QCOMPARE(int(QApplication::topLevelWidgets().size()), windows);
        QCOMPARE(f.messages->count(), 0);
        QCOMPARE(f.errors, QStringList());

        // A failed query: one message, the bar hidden, the window asks again afterwards.
        asked.fail = true;
        w->SpeedButton1->click();
        QCOMPARE(f.errors, QStringList {QStringLiteral("数据库查询失败")});
        QVERIFY(w->ProgressBar1->isHidden());
        asked.fail = false;
        f.errors.clear();
        w->edtClient1->setFocus();
        QTest::keyClick(w->edtClient1, Qt::Key_Return);
        QCOMPARE(asked.calls, 3);
        QCOMPARE(f.errors, QStringList());

        // The window cannot go while its view is still asked; afterwards it can.
        bool closed = true;
        asked.during = [&] { closed = w->close(); };
        w->SpeedButton1->click();
        QVERIFY(!closed);
        QVERIFY(w->isVisible());
        asked.during = {};
        QVERIFY(w->close());
    }

    // The plan report: group 56, layout 266, no drill-down, no bar; "查找" and Enter ask its
    // view with the typed criteria; "未完成" is neither shown nor bound.
    void planReport()
    {
        Asked asked;
        auto *w = new SpyPlanFrm(&asked);
        w->show();
        QCOMPARE(w->DBGrid1->Tag(), 266);
        QCOMPARE(w->CurrentTable().group, 56);
        QCOMPARE(w->View()->ReportGroup, 56);
        QCOMPARE(menuTexts(w), QStringList({"打印", "-"}) + kGridMenu);
        QVERIFY(w->cbUnFinished1->isHidden());
        QVERIFY(w->cbUnFinished1->DataField().isEmpty());

        typeText(w->edtBatchNo1, QStringLiteral("批'1"));
        QTest::keyClick(w->edtBatchNo1, Qt::Key_Return);
        QCOMPARE(f.errors, QStringList());
        QCOMPARE(asked.calls, 1);
        QCOMPARE(asked.where, static_cast<const void *>(w->Where()));
        QCOMPARE(asked.batchNo.toString(), QStringLiteral("批'1"));
        QVERIFY(!asked.barShown);
        QCOMPARE(footerSums(w), QStringList({"PlanQty", "OrderQty", "ArriveQty"}));

        const int windows = int(QApplication::topLevelWidgets().size());
        doubleClickRow(w);
        QCOMPARE(int(QApplication::topLevelWidgets().size()), windows);
        QCOMPARE(f.messages->count(), 0);
    }
};

QTEST_MAIN(TestOrderReports)
#include "test_orderreports.moc"
