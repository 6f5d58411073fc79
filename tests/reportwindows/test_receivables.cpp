// The receivables windows: the customer ledger window, the balance window with its search,
// cancel, "查阅明细" and "批量对账单", and their main menu commands.

#include "TestSupport.h"
#include "controls/qxCtrls.h"
#include "controls/qxDBCtrls.h"
#include "controls/qxDBGrids.h"
#include "data/BillOpener.h"
#include "data/Database.h"
#include "data/Operators.h"
#include "data/Reporter.h"
#include "data/qxRep.h"
#include "data/qxProj.h"
#include "masterdata/Objs.h"
#include "masterdata/SharedSettings.h"
#include "platform/core/Guard.h"
#include "reports/BizlayShldin.h"
#include "reportwindows/ReceivableWindows.h"
#include "reportwindows/ShldBook.h"
#include "reportwindows/ShldFundSet.h"
#include "reportwindows/ShldPrint.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

namespace {

// Every fixture row in this file is written through this one call on the global database, so the
// test data follows whatever database TestDatabase set up.
void exec(const QString &sql)
{
    gDatabase->Execute(sql);
}

// Writes a sale header and one detail line for quantity 1 at a price equal to the total, so header
// and detail agree; e.g. sale(1, "2024-03-01", 1, 100) gives header Id 1, code S1, and detail dlId
// 1 with Fund 100.
void sale(int id, const char *date, int client, double total)
{
    exec(QStringLiteral("insert into sale(Id, Code, BizDate, BillTime, ClientId, HouseId, "
                        "SalemanId, TypeId, TotalFund) values (%1, 'S%1', '%2', '%2 09:00:00', "
                        "%3, 1, 1, 1, %4)")
                 .arg(id)
                 .arg(QLatin1String(date))
                 .arg(client)
                 .arg(total));
    // The detail reuses the sale id as both dlId and MastId, so each id may be passed only once;
    // ware 1 and unit 1 come from firm().
    exec(QStringLiteral("insert into saledl(dlId, MastId, WareId, UnitId, Qty, Price, Discount, "
                        "Fund) values (%1, %1, 1, 1, 1, %2, 1, %2)")
                 .arg(id)
                 .arg(total));
}

// Writes a receipt with Sign 1 and only PayFund set, the discount, prepaid and other funds all
// zero, through bank 1; its BillTime of 10:00 is later than the 09:00 of a sale on the same day.
void receipt(int id, const char *date, int client, double pay)
{
    exec(QStringLiteral("insert into receipt(Id, Code, BizDate, BillTime, ClientId, Sign, "
                        "PayFund, DisFund, Prefund, OtherFund, BankId) "
                        "values (%1, 'R%1', '%2', '%2 10:00:00', %3, 1, %4, 0, 0, 0, 1)")
                 .arg(id)
                 .arg(QLatin1String(date))
                 .arg(client)
                 .arg(pay));
}

// Customer 1 owes 70.00 at the end of March 2024, customer 2 (a name with characters no file
// name may hold) 50.50; customer 3 has paid everything and customer 4 has no documents.
void firm()
{
    exec("insert into Ware(Id, Code, Name) values (1, 'A-01', '马达')");
    exec("insert into unit(Id, Name, Rate) values (1, '瓶', 1)");
    exec("insert into warehouse(Id, Name) values (1, '一部')");
    exec("insert into employee(Id, Name) values (1, '张三')");
    exec("insert into fn_bank(Id, Name) values (1, '现金')");
    exec("insert into Client(Id, Name, LookId, Tel) values (1, '华强公司', 'HQ', '0512-1234')");
    // The slash, colon, asterisk and question mark in this name are what the batch statement file
    // names must replace.
    exec("insert into Client(Id, Name, LookId, Tel) values (2, 'A/B:商*行?', 'AB', '021-5555')");
    exec("insert into Client(Id, Name, LookId, Tel) values (3, '结清客户', 'JQ', '021-7777')");
    // A null telephone keeps this customer out of the "021" telephone search, which therefore
    // finds only customers 2 and 3.
    exec("insert into Client(Id, Name, LookId, Tel) values (4, '空白客户', 'KB', null)");
    sale(1, "2024-03-01", 1, 100);
    receipt(1, "2024-03-02", 1, 30);
    sale(2, "2024-03-05", 2, 50.5);
    // Customer 3 has documents inside March whose sum is zero, so it has a zero balance but is not
    // a customer without documents.
    sale(3, "2024-03-01", 3, 20);
    receipt(2, "2024-03-02", 3, 20);
}

// The period used by the ledger, print and batch tests; it gives the "_20240301-20240331" suffix
// of the statement file names.
const QDate March1(2024, 3, 1);
const QDate March31(2024, 3, 31);

// Collects the texts of at most the first count actions, separators as "-"; a shorter menu gives a
// shorter list, so a comparison fails instead of reading past the end.
QStringList menuTexts(QMenu *menu, int count)
{
    QStringList out;
    const QList<QAction *> actions = menu->actions();
    for (int i = 0; i < count && i < actions.size(); ++i)
        out << (actions.at(i)->isSeparator() ? QStringLiteral("-") : actions.at(i)->text());
    return out;
}

// Runs pdftotext with "-" as its output, which sends the text to standard output; after 30 seconds
// without finishing, or if it never starts, it returns an empty string and the callers' contains
// checks fail.
QString pdfText(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestReceivables : public QObject
{
    Q_OBJECT

private:
    // Created anew by setUp for each test and released last in cleanup.
    std::unique_ptr<TestDatabase> db;
    // QPointer turns to null when a window was already deleted, for example with its parent, and
    // deleting a null pointer does nothing, so cleanup can delete every entry.
    QList<QPointer<QWidget>> windows;
    QList<QPair<int, int>> opened; // kind, Id asked of the document opener
    // Texts of each reported exception except EAbort; most tests end by requiring this list to be
    // empty.
    QStringList errors;
    ErrorReporter previousReporter;

    // Returns its argument unchanged so it can wrap a new expression, and records the window so
    // cleanup deletes it.
    template<class W>
    W *keep(W *w)
    {
        windows << w;
        return w;
    }

    // Returns false when the database cannot serve the test: a PostgreSQL run without
    // PELMAR_TEST_PG, or a database that is not ok. The fixture rows are written before the global
    // master data sets are created, so those sets hold the four customers ledgerWindowStarts
    // locates.
    bool setUp()
    {
        db = std::make_unique<TestDatabase>();
        if (TestUsesPostgres() && qEnvironmentVariableIsEmpty("PELMAR_TEST_PG"))
            return false;
        if (!db->ok())
            return false;
        firm();
        CreateGlobalMasterDataSets();
        BuildDisplayFormats();
        gOperator->Clear();
        gOperator->LoginId = QStringLiteral("sa");
        // Each bill kind gets a plain top-level QWidget as its window and an opener that records
        // the kind and id and keeps the window, so the drill-down tests read opened instead of
        // real document windows.
        for (int kind : {BillKind::Sale, BillKind::Receipt, BillKind::Shldin}) {
            RegisterBillWindow(kind, {[](QWidget *owner) { return new QWidget(owner, Qt::Window); },
                                      [this, kind](QWidget *w, int id) {
                                          opened.append({kind, id});
                                          keep(w);
                                      }});
        }
        // Cleared after registering, so only what a test itself triggers is recorded.
        opened.clear();
        errors.clear();
        // EAbort is left out because it stops an action without being an error.
        previousReporter = SetErrorReporter([this](QObject *, const std::exception &e) {
            if (!dynamic_cast<const EAbort *>(&e))
                errors << QString::fromUtf8(e.what());
        });
        return true;
    }

private Q_SLOTS:
    void init()
    {
        // When setUp fails, the verdict is left to PELMAR_REQUIRE_DB with the database as it was
        // created.
        if (!setUp())
            PELMAR_REQUIRE_DB(*db);
    }

    // Windows are deleted and the bill window registrations emptied before the global query set is
    // closed and the database released, so nothing created during the test outlives the database
    // it was built on.
    void cleanup()
    {
        for (const QPointer<QWidget> &w : std::as_const(windows))
            delete w.data();
        windows.clear();
        for (int kind : {BillKind::Sale, BillKind::Receipt, BillKind::Shldin})
            RegisterBillWindow(kind, {});
        SetErrorReporter(std::move(previousReporter));
        gQuerySet->DataSet()->Close();
        db.reset();
    }

    // The window starts on the customer the global customers stand on, from the first of the
    // month to today, with the statement chosen and its commands above the grid's own.
    void ledgerWindowStarts()
    {
        // Moves the global customer set to customer 2 before the window is made; the window is
        // expected to start on that customer's name.
        QVERIFY(gClientSet->DataSet()->Locate("Id", 2));
        auto *w = keep(new TShldinBookFrm);
        QCOMPARE(w->objectName(), QStringLiteral("ShldinBookFrm"));
        QCOMPARE(HelpTopicFor(w->objectName()), QStringLiteral("ShldinBook"));
        QCOMPARE(w->edtClient1->text(), QStringLiteral("A/B:商*行?"));
        // The starting period depends on the day the test runs, so it is compared with today's
        // date rather than fixed dates.
        const QDate today = QDate::currentDate();
        QCOMPARE(w->dtpBeginDate1->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(w->dtpEndDate1->date(), today);
        QVERIFY(w->LblLostTime1->text().isEmpty());
        QCOMPARE(w->ComboBox1->count(), 2);
        QCOMPARE(w->ComboBox1->itemText(0), QStringLiteral("应收对账单"));
        QCOMPARE(w->ComboBox1->itemText(1), QStringLiteral("应收明细账"));
        QCOMPARE(w->ComboBox1->currentIndex(), 0);
        QVERIFY(dynamic_cast<TShldinBook *>(w->Ledger()));
        // The ledger's Tag is the print group the print test expects for it: 12 here and 50 for
        // the detailed ledger.
        QCOMPARE(w->Ledger()->Tag, 12);
        QCOMPARE(w->DBGrid1->Tag(), 227);
        QCOMPARE(w->DBGrid1->FooterRowCount(), 1);
        // Both ledgers show the window's three commands, a separator, then the grid's own print
        // and sort items.
        const QStringList menu {"应收", "收款", "调出单据", "-", "打印", "-", "排序"};
        QCOMPARE(menuTexts(w->DBGrid1->PopupMenuQx(), 7), menu);

        // The other ledger replaces the first, its commands replace the first's.
        w->ComboBox1->setCurrentIndex(1);
        QVERIFY(dynamic_cast<TShldinBookdl *>(w->Ledger()));
        QCOMPARE(w->Ledger()->Tag, 50);
        QCOMPARE(w->DBGrid1->Tag(), 259);
        QCOMPARE(w->DBGrid1->DataSet(), w->Ledger()->DataSet());
        QCOMPARE(menuTexts(w->DBGrid1->PopupMenuQx(), 7), menu);
        // The detailed ledger's grid has a column bound to WareName.
        QVERIFY(w->DBGrid1->FindColumn(w->Ledger()->DataSet()->FieldByName("WareName")));
    }

    // ShowClient fills the ledger of a known customer at once and leaves the window alone for
    // an unknown one.
    void showClient_data()
    {
        QTest::addColumn<int>("ledger");
        QTest::addColumn<int>("client");
        QTest::addColumn<int>("rows");
        // Customer 1 in March gives three rows in both ledgers: the carried-forward row, sale 1
        // and receipt 1.
        QTest::newRow("statement") << 0 << 1 << 3;
        QTest::newRow("detailed ledger") << 1 << 1 << 3;
        // A row count of -1 marks the customer who does not exist.
        QTest::newRow("unknown customer") << 0 << 99 << -1;
    }
    void showClient()
    {
        QFETCH(int, ledger);
        QFETCH(int, client);
        QFETCH(int, rows);
        auto *w = keep(new TShldinBookFrm);
        w->ComboBox1->setCurrentIndex(ledger);
        w->Where()->BeginDateFld->setAsDateTime(QDateTime(March1, QTime()));
        w->Where()->EndDateFld->setAsDateTime(QDateTime(March31, QTime()));
        const QString before = w->edtClient1->text();
        w->ShowClient(client);
        TDataSet *ds = w->Ledger()->DataSet();
        // For an unknown customer the data set is closed or empty, and the name and the timing
        // label keep what they showed before.
        if (rows < 0) {
            QVERIFY(!ds->Active() || ds->IsEmpty());
            QCOMPARE(w->edtClient1->text(), before);
            QVERIFY(w->LblLostTime1->text().isEmpty());
            return;
        }
        QCOMPARE(ds->RecordCount(), rows);
        QCOMPARE(w->edtClient1->text(), QStringLiteral("华强公司"));
        QVERIFY(w->LblLostTime1->text().startsWith(QStringLiteral("用时 ")));
        QVERIFY(w->LblLostTime1->text().endsWith(QStringLiteral(" 秒")));
        QVERIFY(w->ProgressBar1->isHidden());
        // The last row holds the running balance: nothing carried forward, plus 100 sold, minus 30
        // received, gives 70.
        ds->Last();
        QCOMPARE(ds->FieldByName("BalanceFund")->AsFloat(), 70.0);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    }

    // Without a template of its own, the print window lays the ledger out with the customer and
    // the period above it and no total under its running balance.
    void printedLayoutWithoutTemplate_data()
    {
        QTest::addColumn<int>("ledger");
        QTest::addColumn<int>("group");
        QTest::newRow("statement") << 0 << 12;
        // The groups match the Tag values checked in ledgerWindowStarts.
        QTest::newRow("detailed ledger") << 1 << 50;
    }
    void printedLayoutWithoutTemplate()
    {
        QFETCH(int, ledger);
        QFETCH(int, group);
        auto *w = keep(new TShldinBookFrm);
        w->ComboBox1->setCurrentIndex(ledger);
        w->Where()->BeginDateFld->setAsDateTime(QDateTime(March1, QTime()));
        w->Where()->EndDateFld->setAsDateTime(QDateTime(March31, QTime()));
        w->ShowClient(1);
        int shownGroup = -1;
        TReportTemplate layout;
        QString clientName;
        // ModalScript runs this on the dialog PrintClick opens: it records the group, builds the
        // generated layout from the data sets and title, reads the ClientName variable, then
        // rejects so nothing is printed; script.done counts the runs.
        ModalScript script{[&](QWidget *d) {
            auto *frm = qobject_cast<TReporterFrm *>(d);
            QVERIFY(frm);
            shownGroup = frm->GroupId();
            // With no template of its own, the print window must have a generated layout, or the
            // call below would have nothing to call.
            QVERIFY(frm->Reper()->GeneratedLayout());
            layout = frm->Reper()->GeneratedLayout()(frm->Reper()->DataSets(),
                                                      frm->Reper()->ReportTitle());
            clientName = frm->Reper()->Variable(QStringLiteral("ClientName")).value_or(QString());
            frm->reject();
        }};
        w->PrintClick();
        QCOMPARE(script.done, 1);
        QCOMPARE(shownGroup, group);
        QCOMPARE(clientName, QStringLiteral("华强公司"));
        QString titles;
        QString sums;
        // Title band texts and summary band texts are gathered apart so each can be searched.
        for (const TReportBand &band : layout.bands)
            for (const TReportItem &item : band.items) {
                if (band.kind == TBandKind::ReportTitle)
                    titles += item.text + QLatin1Char('\n');
                if (band.kind == TBandKind::Summary)
                    sums += item.text + QLatin1Char('\n');
            }
        QVERIFY2(titles.contains(QStringLiteral("[ClientName]")), qPrintable(titles));
        QVERIFY2(titles.contains(QStringLiteral("[BeginDate]")), qPrintable(titles));
        QVERIFY2(sums.contains(QStringLiteral("InFund")), qPrintable(sums));
        // A sum of a running balance would add every intermediate balance: 100 and 70 would total
        // 170, not the 70 owed.
        QVERIFY2(!sums.contains(QStringLiteral("BalanceFund")), qPrintable(sums));
    }

    // A double click opens the row's document; on the carried-forward row it does nothing.
    // "收款" and "应收" open new documents.
    void drillDown()
    {
        auto *w = keep(new TShldinBookFrm);
        w->Where()->BeginDateFld->setAsDateTime(QDateTime(March1, QTime()));
        w->Where()->EndDateFld->setAsDateTime(QDateTime(March31, QTime()));
        // The window is shown at a real size so visualRect gives cells that mouse events can hit.
        w->resize(900, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->ShowClient(1);
        QCOMPARE(w->Ledger()->DataSet()->RecordCount(), 3);
        QAbstractItemView *grid = w->DBGrid1;
        // A single click first makes the row current, then the double click on column 1 acts on
        // that row.
        auto doubleClick = [grid](int row) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        };
        doubleClick(0);
        // Row 0 is the carried-forward row, which has no document, so opened must stay empty.
        QCOMPARE(w->Ledger()->DataSet()->FieldByName("Brief")->AsString(), QStringLiteral("结存"));
        QVERIFY(opened.isEmpty());
        doubleClick(1);
        // Row 1 is sale 1 and row 2 receipt 1, each opened with its own id.
        QCOMPARE(opened, (QList<QPair<int, int>> {{BillKind::Sale, 1}}));
        doubleClick(2);
        QCOMPARE(opened.last(), qMakePair(int(BillKind::Receipt), 1));

        opened.clear();
        QMenu *menu = w->DBGrid1->PopupMenuQx();
        // Triggered receipt first, so opened lists the kinds in that order; an id of -1 is what
        // the opener receives for a new document.
        menu->actions().at(1)->trigger(); // 收款
        menu->actions().at(0)->trigger(); // 应收
        QCOMPARE(opened, (QList<QPair<int, int>> {{BillKind::Receipt, -1}, {BillKind::Shldin, -1}}));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    }

    // "调出单据" before any search: the grid's guard speaks, nothing opens.
    void drillDownBeforeSearch()
    {
        // The recorder is made before the window so it catches the grid's message.
        MessageRecorder messages;
        auto *w = keep(new TShldinBookFrm);
        w->OpenBillClick();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.texts().first().trimmed(), QStringLiteral("系统提示: 请先打开数据再操作!"));
        QVERIFY(opened.isEmpty());
    }

    void balanceWindowStarts()
    {
        auto *w = keep(new TShldinSetFrm);
        QCOMPARE(w->objectName(), QStringLiteral("ShldinSetFrm"));
        QCOMPARE(HelpTopicFor(w->objectName()), QStringLiteral("ShldinSet"));
        QCOMPARE(w->LblTitle1->text(), QStringLiteral("应收款汇总"));
        QCOMPARE(w->DBGrid1->Tag(), 228);
        QCOMPARE(w->DBGrid1->FooterRowCount(), 1);
        for (TField *f : {static_cast<TField *>(w->FundSet()->PreoutFundFld),
                          static_cast<TField *>(w->FundSet()->ShldinFundFld),
                          static_cast<TField *>(w->FundSet()->BalanceFundFld)})
            QCOMPARE(w->DBGrid1->FindColumn(f)->FooterValueType(), fvtSum);
        // The balance window offers only "查阅明细" before the grid's print and sort items.
        QCOMPARE(menuTexts(w->DBGrid1->PopupMenuQx(), 4),
                 (QStringList {"查阅明细", "打印", "-", "排序"}));
        QVERIFY(w->edtCompanyName1->text().isEmpty());
        // The cancel button stays hidden until a search offers it.
        QVERIFY(w->btnCancel1->isHidden());
        w->edtCompanyName1->setText(QStringLiteral("华强"));
        w->btnClear1->click();
        QVERIFY(w->edtCompanyName1->text().isEmpty());
    }

    // The search: every customer with empty texts, the matching ones otherwise, typed text
    // taken literally.
    void balanceSearch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tel");
        QTest::addColumn<int>("rows");
        // With both texts empty all four customers are listed, the one without documents too.
        QTest::newRow("all") << "" << "" << 4;
        QTest::newRow("name") << "华强" << "" << 1;
        QTest::newRow("telephone") << "" << "021" << 2;
        // Only customer 2's name holds a literal asterisk, so one row shows the asterisk is not a
        // wildcard.
        QTest::newRow("wildcard typed") << "*" << "" << 1;
        // A single quote finds no customer and must still raise no error.
        QTest::newRow("nothing") << "'" << "" << 0;
    }
    void balanceSearch()
    {
        QFETCH(QString, name);
        QFETCH(QString, tel);
        QFETCH(int, rows);
        auto *w = keep(new TShldinSetFrm);
        w->edtCompanyName1->setText(name);
        w->edtCompanyTel1->setText(tel);
        // After the search the timing label is filled, the progress bar hidden and the tool panel
        // and grid enabled again.
        w->SpeedButton1->click();
        QCOMPARE(w->FundSet()->DataSet()->RecordCount(), rows);
        QVERIFY(w->LblLostTime1->text().startsWith(QStringLiteral("用时 ")));
        QVERIFY(w->ProgressBar1->isHidden());
        QVERIFY(w->ToolPanel1->isEnabled());
        QVERIFY(w->DBGrid1->isEnabled());
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    }

    // A search that runs longer than the cancel delay offers "取消"; it and Esc stop it, with
    // an empty list and the window usable again.
    // Enter in any search text runs the search with what was typed (Chinese too).
    void balanceSearchByEnter()
    {
        auto *w = keep(new TShldinSetFrm);
        w->show();
        w->activateWindow();
        // The window must be active so focus and key clicks reach the edits.
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Each edit is tried alone after the clear button empties the others; all three texts
        // match customer 1 only, and focus must stay in the edit after Enter.
        for (TqxEdit *edit : {w->edtCompanyLookId1, w->edtCompanyName1, w->edtCompanyTel1}) {
            w->btnClear1->click();
            edit->setFocus();
            // Chinese arrives committed by the input method, as a whole word.
            edit->insert(edit == w->edtCompanyName1 ? QStringLiteral("华强")
                         : edit == w->edtCompanyTel1 ? QStringLiteral("0512")
                                                     : QStringLiteral("hq"));
            QTest::keyClick(edit, Qt::Key_Return);
            QCOMPARE(w->FundSet()->DataSet()->RecordCount(), 1);
            QCOMPARE(w->FundSet()->ClientIdFld->AsInteger(), 1);
            QCOMPARE(QApplication::focusWidget(), edit);
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    }

    void balanceSearchCancelled_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("取消") << false;
        QTest::newRow("Esc") << true;
    }
    void balanceSearchCancelled()
    {
        QFETCH(bool, escape);
        // A zero delay makes the cancel offer appear at once; SetCancelDelay returns the old
        // delay, which the scope guard restores even when a check fails.
        const int oldDelay = TShldinSetFrm::SetCancelDelay(0);
        const auto restore = qScopeGuard([oldDelay] { TShldinSetFrm::SetCancelDelay(oldDelay); });
        auto *w = keep(new TShldinSetFrm);
        w->show();
        bool offered = false;
        // Queued before the click, this runs only when the search lets the event loop turn;
        // offered records whether the window was searching and showing "取消" at that moment.
        QTimer::singleShot(0, w, [&] {
            offered = w->Searching() && w->btnCancel1->isVisible();
            if (escape)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                w->btnCancel1->click();
        });
        w->SpeedButton1->click();
        QVERIFY(offered);
        QCOMPARE(w->LblLostTime1->text(), QStringLiteral("查询已取消"));
        QCOMPARE(w->FundSet()->DataSet()->RecordCount(), 0);
        QVERIFY(!w->Searching());
        QVERIFY(w->btnCancel1->isHidden());
        QVERIFY(w->ToolPanel1->isEnabled());
        QVERIFY(errors.isEmpty());
        // The next search runs to the end.
        w->SpeedButton1->click();
        // A cancelled search leaves no state behind: the next one lists all four customers.
        QCOMPARE(w->FundSet()->DataSet()->RecordCount(), 4);
    }

    // "查阅明细" (and the double click) opens the ledger window of the row's customer, filled.
    void detail()
    {
        auto *w = keep(new TShldinSetFrm);
        // With nothing listed, DetailClick returns no window.
        QVERIFY(!w->DetailClick()); // nothing listed yet
        w->SpeedButton1->click();
        // DetailClick works on the current row, so Locate chooses customer 1 first.
        QVERIFY(w->FundSet()->DataSet()->Locate("ClientId", 1));
        TShldinBookFrm *ledger = w->DetailClick();
        QVERIFY(ledger);
        // The ledger is a child of the balance window and is deleted with it.
        QCOMPARE(ledger->parentWidget(), static_cast<QWidget *>(w));
        QCOMPARE(ledger->edtClient1->text(), QStringLiteral("华强公司"));
        QVERIFY(ledger->Ledger()->DataSet()->Active());
        QVERIFY(ledger->Ledger()->DataSet()->RecordCount() >= 1);
        QVERIFY(ledger->LblLostTime1->text().startsWith(QStringLiteral("用时 ")));
        QVERIFY(ledger->isVisible());
    }

    void statementFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // The name is followed by "_", the period's dates as yyyyMMdd joined by "-", and ".pdf".
        QTest::newRow("plain") << "华强公司" << "华强公司_20240301-20240331.pdf";
        // Each of the characters backslash, slash, colon, asterisk, question mark, quote, less,
        // greater and bar becomes one "_".
        QTest::newRow("refused characters") << "A/B\\C:D*E?F\"G<H>I|J"
                                            << "A_B_C_D_E_F_G_H_I_J_20240301-20240331.pdf";
        // Tab, newline and DEL each become "_", so the name ends "X_Y_Z_" before the separating
        // "_".
        QTest::newRow("control characters") << QStringLiteral("X\tY\nZ\u007f")
                                            << "X_Y_Z__20240301-20240331.pdf";
        // Leading and trailing dots and blanks are kept as typed.
        QTest::newRow("dots and blanks stay") << "..a b." << "..a b._20240301-20240331.pdf";
    }
    void statementFileNames()
    {
        QFETCH(QString, name);
        QTEST(StatementFileName(name, March1, March31), "file");
    }

    // "批量对账单": one PDF per customer with a balance (or per selected row), replacing a file of
    // the same name, each showing the customer and its end balance; a message says how many
    // and where.
    void batchStatements_data()
    {
        QTest::addColumn<bool>("selectRows");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("texts");
        // Only customers 1 and 2 have a balance; the files are listed in name order, where "A_B"
        // sorts before "华", and the texts must be given in that same order because only files is
        // sorted below.
        QTest::newRow("customers with a balance")
                << false
                << QStringList {"A_B_商_行__20240301-20240331.pdf", "华强公司_20240301-20240331.pdf"}
                << QStringList {"A/B:商*行?\n50.50", "华强公司\n70.00"};
        // Selected rows override the balance rule: customers 3 and 4 get statements with 0.00.
        QTest::newRow("selected rows")
                << true
                << QStringList {"空白客户_20240301-20240331.pdf", "结清客户_20240301-20240331.pdf"}
                << QStringList {"空白客户\n0.00", "结清客户\n0.00"};
    }
    void batchStatements()
    {
        // The PDF contents are checked through pdftotext, so the test cannot run without it.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        QFETCH(bool, selectRows);
        QFETCH(QStringList, files);
        QFETCH(QStringList, texts);
        const QString folder = db->dir() + QStringLiteral("/对账单");
        QDir().mkpath(folder);
        // An old file of the same name is replaced.
        QFile old(folder + QLatin1Char('/') + files.last());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();

        // The hook stands in for the question: it returns false, which cancels the run, unless the
        // proposed period is the first of this month to today, then answers March and the folder.
        // SetBatchAsker returns the previous hook, restored by the guard.
        const auto asker = TShldinSetFrm::SetBatchAsker(
                [&](QWidget *, TBatchStatementRequest &r) {
                    const QDate today = QDate::currentDate();
                    if (r.BeginDate != QDate(today.year(), today.month(), 1) || r.EndDate != today)
                        return false;
                    r = {March1, March31, folder};
                    return true;
                });
        const auto restore = qScopeGuard([&] { TShldinSetFrm::SetBatchAsker(asker); });
        auto *w = keep(new TShldinSetFrm);
        if (selectRows) {
            w->SpeedButton1->click();
            TDataSet *ds = w->FundSet()->DataSet();
            for (int id : {3, 4}) {
                QVERIFY(ds->Locate("ClientId", id));
                // RecNo counts from 1 and grid rows from 0, so RecNo() - 1 selects the located
                // row.
                w->DBGrid1->SelectRow(ds->RecNo() - 1);
            }
        }
        MessageRecorder messages;
        w->btnBatch1->click();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.texts().first().trimmed(),
                 QStringLiteral("已生成 2 份对账单, 保存在 %1").arg(QDir::toNativeSeparators(folder)));
        QStringList written = QDir(folder).entryList(QDir::Files, QDir::Name);
        // Sorted so it compares with entryList in name order; the old file is replaced, not added,
        // so exactly two files remain.
        std::sort(files.begin(), files.end());
        QCOMPARE(written, files);
        // The files in name order, each with the texts expected in it.
        for (int i = 0; i < files.size(); ++i) {
            // Each line of the expected text and the period's first date must appear in the PDF's
            // extracted text.
            const QString text = pdfText(folder + QLatin1Char('/') + files.at(i));
            for (const QString &part : texts.at(i).split(QLatin1Char('\n')))
                QVERIFY2(text.contains(part), qPrintable(files.at(i) + ":\n" + text));
            QVERIFY2(text.contains(QStringLiteral("2024-03-01")), qPrintable(text));
        }
    }

    // A file that cannot be written stops the run with a message naming it.
    void batchStatementsStopOnAWriteFailure()
    {
        const QString folder = db->dir() + QStringLiteral("/坏");
        // Where the second statement would go stands a folder.
        QDir().mkpath(folder + QStringLiteral("/A_B_商_行__20240301-20240331.pdf"));
        const auto asker = TShldinSetFrm::SetBatchAsker([&](QWidget *, TBatchStatementRequest &r) {
            r = {March1, March31, folder};
            return true;
        });
        const auto restore = qScopeGuard([&] { TShldinSetFrm::SetBatchAsker(asker); });
        auto *w = keep(new TShldinSetFrm);
        MessageRecorder messages;
        w->btnBatch1->click();
        QCOMPARE(messages.count(), 1);
        const QString text = messages.texts().first();
        QVERIFY2(text.contains(QStringLiteral("A_B_商_行__20240301-20240331.pdf"))
                         && text.contains(QStringLiteral("无法写入")),
                 qPrintable(text));
        // The message also reports the one statement written before the failure.
        QVERIFY2(text.contains(QStringLiteral("已生成 1 份")), qPrintable(text));
        // The run stopped there: the customer before it has its statement, none after it.
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 QStringList {QStringLiteral("华强公司_20240301-20240331.pdf")});
    }

    // Cancelling the question writes nothing.
    void batchStatementsCancelled()
    {
        const auto asker = TShldinSetFrm::SetBatchAsker([](QWidget *, TBatchStatementRequest &) {
            // Returning false is the answer of a cancelled question: no file, and no message
            // either.
            return false;
        });
        const auto restore = qScopeGuard([&] { TShldinSetFrm::SetBatchAsker(asker); });
        auto *w = keep(new TShldinSetFrm);
        MessageRecorder messages;
        w->btnBatch1->click();
        QCOMPARE(messages.count(), 0);
    }

    // The two main menu commands open the two windows.
    void commands()
    {
        QHash<QString, std::function<void(QWidget *)>> registered;
        // Collects each registered command by caption; exactly two must be registered.
        InstallReceivableWindows(
                [&](const QString &caption, std::function<void(QWidget *)> action) {
                    registered.insert(caption, std::move(action));
                });
        QCOMPARE(registered.size(), 2);
        const QList<std::pair<QString, QString>> commands {{"应收款对账单", "ShldinBookFrm"},
                                                           {"应收款汇总表", "ShldinSetFrm"}};
        for (const auto &[caption, name] : commands) {
            QVERIFY(registered.contains(caption));
            // A fresh owner for each command; the window it opens is found among its children by
            // object name and goes with the owner at the end of the loop.
            QWidget owner;
            registered.value(caption)(&owner);
            QWidget *w = owner.findChild<QWidget *>(name);
            QVERIFY(w);
            QVERIFY(w->isVisible());
        }
    }
};

QTEST_MAIN(TestReceivables)
#include "test_receivables.moc"
