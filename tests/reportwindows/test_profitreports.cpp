// The sales profit window: choosing a summary (frames, grid, menu), searching, the pie chart,
// the chart switch and printing.

#include "../reports/ReportFixture.h"
#include "controls/qxCtrls.h"
#include "controls/qxDBCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/Operators.h"
#include "data/Reporter.h"
#include "data/qxRep.h"
#include "platform/core/Guard.h"
#include "reports/BizlaySums.h"
#include "reportwindows/ProfitReports.h"
#include "reportwindows/WhrFrames.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPieSeries>
#include <QPieSlice>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace {

// The chooser's items, in order.
const QStringList kChoices = {QStringLiteral("销售员"), QStringLiteral("部门"),
                              QStringLiteral("客户"), QStringLiteral("产品"),
                              QStringLiteral("产品类别")};

void choose(TProfitReportsFrm &w, const QString &caption)
{
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(caption));
    emit w.ComboBox1->activated(w.ComboBox1->currentIndex());
}

QStringList menuTexts(TProfitReportsFrm &w)
{
    QStringList out;
    for (QAction *a : w.DBGrid1->PopupMenuQx()->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QStringList sliceLabels(const QPieSeries *series)
{
    QStringList out;
    for (const QPieSlice *s : series->slices())
        out << s->label();
    return out;
}

QList<double> sliceValues(const QPieSeries *series)
{
    QList<double> out;
    for (const QPieSlice *s : series->slices())
        out << s->value();
    return out;
}

} // namespace

class TestProfitReports : public QObject
{
    Q_OBJECT

private:
    ReportFixture fx;
    ErrorReporter previousReporter;
    QStringList errors;

private Q_SLOTS:
    void init()
    {
        REPORT_SETUP(fx);
        gOperator->Clear();
        gOperator->LoginId = QStringLiteral("sa");
        errors.clear();
        previousReporter = SetErrorReporter([this](QObject *, const std::exception &e) {
            if (!dynamic_cast<const EAbort *>(&e))
                errors << QString::fromUtf8(e.what());
        });
    }
    void cleanup()
    {
        SetErrorReporter(std::move(previousReporter));
        TClientIdFld::setPicker({});
        fx.tearDown();
    }

    // The window as it opens: the first summary chosen in the period frame, the chart shown
    // with the first column to analyse, the criteria empty.
    void opens()
    {
        TProfitReportsFrm w;
        QCOMPARE(w.objectName(), QStringLiteral("ProfitReportsFrm"));
        QCOMPARE(w.windowTitle(), QStringLiteral("销售利润汇总表"));
        QCOMPARE(w.LblTitle1->text(), QStringLiteral("请选择汇总对象"));
        QStringList items;
        for (int i = 0; i < w.ComboBox1->count(); ++i)
            items << w.ComboBox1->itemText(i);
        QCOMPARE(items, kChoices);
        QCOMPARE(w.ComboBox1->currentIndex(), 0);
        QVERIFY(dynamic_cast<TSumBySaleman *>(w.View()));
        QCOMPARE(w.Frame()->objectName(), QStringLiteral("WhrPeriodFra"));
        QCOMPARE(w.Frame()->parentWidget(), w.Panel1);
        QVERIFY(w.CheckBox1->isChecked());
        QCOMPARE(w.CheckBox1->text(), QStringLiteral("图表式"));
        QVERIFY(!w.Panel2->isHidden());
        QCOMPARE(w.RadioGroup1->title(), QStringLiteral("分析字段"));
        QCOMPARE(w.RadioGroup1->Items(),
                 (QStringList{"销售数量", "销售金额", "内部金额", "成本金额", "产生费用", "利润"}));
        QCOMPARE(w.RadioGroup1->ItemIndex(), 0);
        QCOMPARE(w.PieSeries()->count(), 0);
        QVERIFY(w.Where()->BeginDateFld->IsNull());
        for (const char *name : {"SpeedButton1", "Button7", "Button1", "Chart1"})
            QVERIFY2(w.findChild<QWidget *>(name), name);
        QCOMPARE(w.SpeedButton1->text(), QStringLiteral("查找"));
        QCOMPARE(w.Button7->text(), QStringLiteral("重置"));
        QVERIFY(w.ProgressBar1->isHidden());
        // Shown, the title stands whole on the banner.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.LblTitle1->isVisible());
        QVERIFY(w.LblTitle1->height() >= w.LblTitle1->sizeHint().height());
    }

    // Each choice gets its summary, print group, grid layout key, footer sums and the two menu
    // items (never twice); the criteria frame stays while the kind it needs stays.
    void choosing_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("sameFrame");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("layout");
        QTest::newRow("customer to department")
                << "客户" << "部门" << "WhrPeriodFra" << true << 61 << 283;
        QTest::newRow("department to goods")
                << "部门" << "产品" << "WhrProductsumFra" << false << 8 << 216;
        QTest::newRow("goods to classes")
                << "产品" << "产品类别" << "WhrProductsumFra" << true << 35 << 238;
        QTest::newRow("classes to salesmen")
                << "产品类别" << "销售员" << "WhrPeriodFra" << false << 10 << 218;
        QTest::newRow("salesmen to customers")
                << "销售员" << "客户" << "WhrPeriodFra" << true << 9 << 217;
    }
    void choosing()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, frame);
        QFETCH(bool, sameFrame);
        TProfitReportsFrm w;
        choose(w, from);
        const QPointer<TWhrFrame> before = w.Frame();
        choose(w, to);
        QCOMPARE(w.Frame()->objectName(), frame);
        QCOMPARE(w.Frame() == before.data(), sameFrame);
        QCOMPARE(before.isNull(), !sameFrame);
        QCOMPARE(w.Frame()->Where(), w.Where());
        QTEST(w.View()->ReportGroup, "group");
        QTEST(w.DBGrid1->Tag(), "layout");
        QCOMPARE(w.DBGrid1->DataSet(), w.View()->GetDataSet());
        const QStringList menu = menuTexts(w);
        QCOMPARE(menu.mid(0, 3), (QStringList{"打印", "-", "排序"}));
        QCOMPARE(menu.count(QStringLiteral("打印")), 1);
        for (TField *f : {static_cast<TField *>(w.View()->QtyFld),
                          static_cast<TField *>(w.View()->SaleFundFld),
                          static_cast<TField *>(w.View()->InnerFundFld),
                          static_cast<TField *>(w.View()->CostFundFld),
                          static_cast<TField *>(w.View()->OutlayFundFld),
                          static_cast<TField *>(w.View()->ProfitFundFld)}) {
            TColumnEh *column = w.DBGrid1->FindColumn(f);
            QVERIFY2(column, qPrintable(f->FieldName()));
            QCOMPARE(column->FooterValueType(), fvtSum);
        }
    }

    // The criteria keep their values when the frame is replaced; "重置" empties them.
    void criteriaSurviveFrames()
    {
        TProfitReportsFrm w;
        const QDate begin(2024, 2, 1);
        w.Where()->BeginDateFld->setAsDateTime(QDateTime(begin, QTime()));
        choose(w, QStringLiteral("产品"));
        QCOMPARE(w.Frame()->dtpBeginDate1->date(), begin);
        w.Button7->click();
        QVERIFY(w.Where()->BeginDateFld->IsNull());
        QVERIFY(w.Frame()->dtpBeginDate1->isEmpty());
    }

    // The customer comes from the picker behind "..."; Delete takes it away again.
    void pickCustomer()
    {
        TClientIdFld::setPicker([](int) { return std::optional<int>(2); });
        TProfitReportsFrm w;
        choose(w, QStringLiteral("产品"));
        auto *frame = qobject_cast<TWhrProductsumFra *>(w.Frame());
        QVERIFY(frame);
        frame->btnClient1->click();
        QCOMPARE(w.Where()->ClientIdFld->AsInteger(), 2);
        QCOMPARE(frame->edtClient1->text(), QStringLiteral("远大商行"));
        // Typing cannot write a name into the key.
        frame->edtClient1->setFocus();
        QTest::sendKeyEvent(QTest::Click, frame->edtClient1, Qt::Key_unknown, QStringLiteral("华"),
                            Qt::NoModifier);
        QCOMPARE(w.Where()->ClientIdFld->AsInteger(), 2);
        QTest::keyClick(frame->edtClient1, Qt::Key_Delete);
        QVERIFY(w.Where()->ClientIdFld->IsNull());
        QVERIFY(errors.isEmpty());
    }

    // "查找" fills the grid and draws the pie of the chosen column, slices named by the row's
    // label with their share; clicking another column redraws it; a new choice empties it.
    void searchDrawsPie_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<double>>("values");
        // Sales by goods: 马达 390 (with a return), 50%折扣件 100, O'Neil螺丝 120.
        QTest::newRow("goods by sales")
                << "产品" << 1 << QStringList{"马达 63.9%", "O'Neil螺丝 19.7%", "50%折扣件 16.4%"}
                << QList<double>{390, 120, 100};
        QTest::newRow("classes by quantity")
                << "产品类别" << 0
                << QStringList{R"(\\机电\电机 62.5%)", R"(\\机电\电机\小电机 25.0%)",
                               R"(\\五金 12.5%)"}
                << QList<double>{20, 8, 4};
        // Salesmen: 张三 660, 李四 a return only: no share of a pie.
        QTest::newRow("salesmen by sales")
                << "销售员" << 1 << QStringList{"张三 100.0%"} << QList<double>{660};
    }
    void searchDrawsPie()
    {
        QFETCH(QString, choice);
        QFETCH(int, column);
        QFETCH(QStringList, labels);
        QFETCH(QList<double>, values);
        if (choice == u"产品类别") {
            // 8 bottles of 50%折扣件 instead of a box: 20, 8 and 4 bottles by class.
            ReportFixture::exec("update saledl set Qty=8 where dlId=2");
            ReportFixture::exec("update saledl set UnitId=1 where dlId=2");
        }
        TProfitReportsFrm w;
        choose(w, choice);
        w.RadioGroup1->click(column);
        QCOMPARE(w.PieSeries()->count(), 0);
        w.SpeedButton1->click();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QVERIFY(w.View()->GetDataSet()->Active());
        QVERIFY(w.ProgressBar1->isHidden());
        QVERIFY(w.SpeedButton1->isEnabled());
        QCOMPARE(sliceLabels(w.PieSeries()), labels);
        QCOMPARE(sliceValues(w.PieSeries()), values);

        // Another column (the costs: nothing), then another summary: the pie follows, then
        // empties; the column chosen stays chosen.
        w.RadioGroup1->click(3);
        QCOMPARE(w.PieSeries()->count(), 0);
        w.RadioGroup1->click(column);
        QCOMPARE(sliceValues(w.PieSeries()), values);
        choose(w, choice == u"产品" ? QStringLiteral("客户") : QStringLiteral("产品"));
        QCOMPARE(w.PieSeries()->count(), 0);
        QCOMPARE(w.RadioGroup1->ItemIndex(), column);
    }

    // Many rows: the twelve largest and one slice "其他" for the rest; rows of nothing or
    // less (returns, a loss) have no share. The goods, written after the goods were read at
    // start-up, are named all the same: the goods summary reads them again.
    void manySlices()
    {
        for (int i = 1; i <= 20; ++i) {
            const int ware = 10 + i;
            ReportFixture::exec(QStringLiteral("insert into Ware(Id, ClassId, Code, Name) "
                                               "values (%1, '02', 'G%1', '货%1')")
                                        .arg(ware));
            ReportFixture::exec(QStringLiteral("insert into sale(Id, Code, BizDate, ClientId, "
                                               "HouseId, SalemanId, TypeId, TotalFund) values "
                                               "(%1, 'N%1', '2025-01-05', 1, 1, 1, %2, %3)")
                                        .arg(ware)
                                        .arg(i == 20 ? 2 : 1)
                                        .arg(i));
            ReportFixture::exec(QStringLiteral("insert into saledl(dlId, MastId, WareId, UnitId, "
                                               "Qty, Price, Discount, Fund, InnerPrice, "
                                               "CostPrice) values (%1, %1, %1, 1, 1, %2, 1, %2, "
                                               "0, 0)")
                                        .arg(ware)
                                        .arg(i));
        }
        TProfitReportsFrm w;
        choose(w, QStringLiteral("产品"));
        w.Where()->BeginDateFld->setAsDateTime(QDateTime(QDate(2025, 1, 1), QTime()));
        w.RadioGroup1->click(1);
        w.SpeedButton1->click();
        QCOMPARE(w.View()->GetDataSet()->RecordCount(), 20);
        // 19 goods sold 1 to 19, the twentieth returned: the twelve of 8 to 19, the rest
        // (1 to 7) as "其他".
        const QList<QPieSlice *> slices = w.PieSeries()->slices();
        QCOMPARE(slices.size(), TProfitReportsFrm::MaxSlices + 1);
        QCOMPARE(slices.first()->value(), 19.0);
        QVERIFY2(slices.first()->label().startsWith(QStringLiteral("货29 ")), qPrintable(slices.first()->label()));
        QCOMPARE(slices.at(11)->value(), 8.0);
        QCOMPARE(slices.last()->value(), 28.0);
        QCOMPARE(slices.last()->label(), QStringLiteral("其他 14.7%"));
        QVERIFY(slices.first()->isLabelVisible());
    }

    // A period without sales leaves the goods and class summaries and the pie empty.
    void emptyPeriod_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("goods") << "产品";
        QTest::newRow("classes") << "产品类别";
    }
    void emptyPeriod()
    {
        QFETCH(QString, choice);
        TProfitReportsFrm w;
        choose(w, choice);
        w.Where()->BeginDateFld->setAsDateTime(QDateTime(QDate(2030, 1, 1), QTime()));
        w.SpeedButton1->click();
        QVERIFY(errors.isEmpty());
        QCOMPARE(w.View()->GetDataSet()->RecordCount(), 0);
        QCOMPARE(w.PieSeries()->count(), 0);
    }

    // Unticking "图表式" hides the analysis and the pie; the grid keeps its rows.
    void chartSwitch()
    {
        TProfitReportsFrm w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.SpeedButton1->click();
        const int rows = w.View()->GetDataSet()->RecordCount();
        QVERIFY(rows > 0);
        QVERIFY(w.Panel2->isVisible());
        w.CheckBox1->click();
        QVERIFY(!w.Panel2->isVisible());
        QVERIFY(w.DBGrid1->isVisible());
        QCOMPARE(w.View()->GetDataSet()->RecordCount(), rows);
        QCOMPARE(w.DBGrid1->gridModel()->rowCount(), rows);
        w.CheckBox1->click();
        QVERIFY(w.Panel2->isVisible());
    }

    // "打印" before a search says the data must be opened first; after it, the print window
    // of the summary's group gets the result and the criteria.
    void print()
    {
        TProfitReportsFrm w;
        choose(w, QStringLiteral("部门"));
        QAction *printItem = nullptr;
        for (QAction *a : w.DBGrid1->PopupMenuQx()->actions()) {
            if (a->text() == u"打印")
                printItem = a;
        }
        QVERIFY(printItem);
        {
            MessageRecorder messages;
            printItem->trigger();
            QCOMPARE(messages.count(), 1);
            QCOMPARE(messages.texts().first().trimmed(), QStringLiteral("系统提示: 请先打开数据再操作!"));
        }
        w.SpeedButton1->click();
        int group = 0;
        QList<TDataSet *> sets;
        ModalScript script{[&](QWidget *modal) {
            auto *frm = qobject_cast<TReporterFrm *>(modal);
            QVERIFY(frm);
            group = frm->GroupId();
            sets = frm->Reper()->DataSets();
            frm->reject();
        }};
        printItem->trigger();
        QCOMPARE(script.done, 1);
        QCOMPARE(group, 61);
        QCOMPARE(sets, (QList<TDataSet *>{w.View()->GetDataSet(), w.Where()->DataSet()}));
        QVERIFY(errors.isEmpty());
    }

    // A statement the database refuses is reported in Chinese; the progress bar goes and
    // "查找" works again.
    void refusedSearch()
    {
        ReportFixture::exec("drop table outlay");
        TProfitReportsFrm w;
        w.SpeedButton1->click();
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith(QStringLiteral("SQL语句错误")));
        QVERIFY(w.ProgressBar1->isHidden());
        QVERIFY(w.SpeedButton1->isEnabled());
        choose(w, QStringLiteral("产品"));
        w.SpeedButton1->click();
        QCOMPARE(errors.size(), 1);
        QVERIFY(w.View()->GetDataSet()->RecordCount() > 0);
    }

    // The main menu's command opens the window.
    void command()
    {
        QString caption;
        std::function<void(QWidget *)> action;
        InstallProfitReports([&](const QString &c, std::function<void(QWidget *)> a) {
            caption = c;
            action = std::move(a);
        });
        QCOMPARE(caption, QStringLiteral("销售利润汇总表"));
        action(nullptr);
        TProfitReportsFrm *opened = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *w = qobject_cast<TProfitReportsFrm *>(top))
                opened = w;
        }
        QVERIFY(opened);
        QVERIFY(opened->isVisible());
        delete opened;
    }
};

QTEST_MAIN(TestProfitReports)
#include "test_profitreports.moc"
