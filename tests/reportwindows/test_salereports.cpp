// The delivery-note report window from the keyboard: criteria typed (Chinese, quotes and all)
// and asked for with Enter, and a query that fails.

#include "ReportWindowsFixture.h"
#include "reportwindows/SaleReports.h"

// Drives the delivery-note report window from the keyboard and checks what its grid shows, using
// the fixture f, which init prepares before each test and cleanup tears down afterwards. Each test
// builds a new TSaleReportsFrm and selects a report with choose(). It then acts through a criteria
// control, the department list or SpeedButton1. Finally it reads the error list the fixture
// collects and the grid's Code column, which ReportFixture::values returns as comma-separated text
// (an empty string means no rows).
class TestSaleReports : public QObject
{
    Q_OBJECT
    ReportWindowsFixture f;

private slots:
    void init() { REPORTWINDOWS_SETUP(f); }
    void cleanup() { f.tearDown(); }

    // Each row gives the report to select, the object name of the criteria control, the text typed
    // into it and the codes expected back. The date rows use dashes, slashes, no separators and
    // single-digit parts, and each must still be read as a date. For example, "20240301" and
    // "2024-3-1" both leave only S3.
    void enterAsks_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("codes");

        QTest::newRow("goods name, Chinese") << "销售明细表" << "edtWareName1" << "马达"
                                             << "S1,S2,S5";
        QTest::newRow("goods name with a quote") << "销售明细表" << "edtWareName1" << "O'Neil"
                                                 << "S3";
        QTest::newRow("goods name with a percent sign")
                << "单据列表" << "edtWareName1" << "50%" << "S1";
        QTest::newRow("goods number") << "单据列表" << "edtWareCode1" << "B-02" << "S1";
        QTest::newRow("search code") << "收款汇总表" << "edtWareLookId1" << "ls" << "S3";
        QTest::newRow("nothing matches") << "单据列表" << "edtWareCode1" << "没有" << "";
        QTest::newRow("begin date") << "单据列表" << "dtpBeginDate1" << "2024-02-05"
                                    << "S2,S3";
        QTest::newRow("end date") << "收款汇总表" << "dtpEndDate1" << "2024-01-25" << "S1,S5";
        QTest::newRow("date without separators") << "单据列表" << "dtpBeginDate1" << "20240301"
                                                 << "S3";
        QTest::newRow("date with short parts") << "单据列表" << "dtpBeginDate1" << "2024-3-1"
                                               << "S3";
        QTest::newRow("date with slashes") << "单据列表" << "dtpEndDate1" << "2024/01/10" << "S1";
    }

    // Enter in a criteria control asks at once with what the control holds.
    void enterAsks()
    {
        QFETCH(QString, choice);
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, codes);
        auto *w = new TSaleReportsFrm;
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        choose(w, choice);
        // Text and Enter go to the same widget, so the focus check at the end shows that running
        // the query did not move the focus elsewhere.
        QWidget *box = child(w, control);
        typeText(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        // The errors are checked before the grid, so a failed query is reported as an error and
        // not as a wrong list of codes.
        QCOMPARE(f.errors, QStringList());
        QCOMPARE(ReportFixture::values(w->DBGrid1->DataSet(), QStringLiteral("Code")), codes);
        // The focus stays where the user typed.
        QCOMPARE(w->focusWidget(), box);
    }

    // A department chosen from the keyboard in its list, then Enter.
    void enterAfterChoosing()
    {
        auto *w = new TSaleReportsFrm;
        w->show();
        choose(w, QStringLiteral("单据列表"));
        w->lkpHouse1->setFocus();
        const int second = w->lkpHouse1->findText(QStringLiteral("二部"));
        QVERIFY(second >= 0);
        // The loop reaches the department only with Down keys, starting from whatever row the list
        // opened on. If the list already sits at or past that row, no key is sent and the id check
        // below fails.
        for (int i = w->lkpHouse1->currentIndex(); i < second; ++i)
            QTest::keyClick(w->lkpHouse1, Qt::Key_Down);
        // Moving through the list with the keyboard must update HouseIdFld to 2 before Enter is
        // pressed, because Enter runs the query with the criteria as they stand.
        QCOMPARE(w->Where()->HouseIdFld->AsInteger(), 2);
        QTest::keyClick(w->lkpHouse1, Qt::Key_Return);
        QCOMPARE(f.errors, QStringList());
        QCOMPARE(ReportFixture::values(w->DBGrid1->DataSet(), QStringLiteral("Code")),
                 QStringLiteral("S2"));
    }

    // An SQL error is one Chinese message; the window is usable afterwards.
    void failedQuery()
    {
        auto *w = new TSaleReportsFrm;
        w->show();
        choose(w, QStringLiteral("收款汇总表"));
        // Renaming the table makes the next query fail inside the database while the window stays
        // as it was.
        ReportFixture::exec(QStringLiteral("alter table receiptdl rename to receiptdl_gone"));
        w->SpeedButton1->click();
        QCOMPARE(f.errors.size(), 1);
        QVERIFY2(f.errors.first().contains(QRegularExpression(QStringLiteral("\\p{Han}"))),
                 qPrintable(f.errors.first()));
        // A failed query must leave the busy flag off, grid updates on and the progress bar
        // hidden, or the retry below could not run or draw its rows.
        QVERIFY(!w->Busy());
        QVERIFY(w->DBGrid1->updatesEnabled());
        QVERIFY(w->ProgressBar1->isHidden());
        // The table name is restored and the old errors are cleared, so the second click's outcome
        // alone decides that the window recovered.
        ReportFixture::exec(QStringLiteral("alter table receiptdl_gone rename to receiptdl"));
        f.errors.clear();
        w->SpeedButton1->click();
        QCOMPARE(f.errors, QStringList());
        QCOMPARE(ReportFixture::values(w->DBGrid1->DataSet(), QStringLiteral("Code")),
                 QStringLiteral("S1,S2,S3,S5"));
    }
};

QTEST_MAIN(TestSaleReports)
#include "test_salereports.moc"
