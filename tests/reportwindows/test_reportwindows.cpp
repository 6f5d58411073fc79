// What the five report windows share and how each is made: captions, criteria controls with
// their captions and fields, the report choices with their layouts, footer sums and menus,
// "重置", the "..." pickers, printing, and the main menu commands.

#include "ReportWindowsFixture.h"
#include "WindowMaker.h"
#include "data/qxRep.h"
#include "docwindows/BillFrm.h"
#include "reportwindows/ReportWindows.h"

#include <QCalendarWidget>
#include <QCheckBox>

namespace {

// Qt Test cases that build each of the five report windows from its object name with
// makeReportWindow and check them against data tables. Each slot with a _data companion runs once
// per row, reading that row's columns back with QFETCH. init runs before every row: it sets up the
// fixture and swaps in renamed goods captions, and cleanup restores them and tears the fixture
// down, so no row sees another's state. The five name constants serve both as the key for
// makeReportWindow and as the objectName the windows must carry, including when the main menu
// opens them.
const QString kSale = QStringLiteral("SaleReportsFrm");
const QString kOrder = QStringLiteral("OrderReportsFrm");
const QString kOrderSum = QStringLiteral("OrderSumReportFrm");
const QString kPlan = QStringLiteral("PlanReportsFrm");
const QString kQuot = QStringLiteral("QuotReportsFrm");

// "control|caption|field" for each criteria control; the goods captions as renamed below.
QStringList controls(std::initializer_list<const char *> rows)
{
    // face splits each row on '|' and reads parts 0 to 2, so every row passed here needs at least
    // two bars; the UTF-8 conversion keeps the Chinese captions intact.
    QStringList out;
    for (const char *r : rows)
        out << QString::fromUtf8(r);
    return out;
}

} // namespace

// One test object serves every row; the fixture member f is set up in init and torn down in
// cleanup, so it is fresh for each data row.
class TestReportWindows : public QObject
{
    Q_OBJECT
    ReportWindowsFixture f;
    // Copy of the global gWareLabels taken in init, so cleanup can put the program's own captions
    // back after each row.
    TWareLabels m_labels;

private slots:
    void init()
    {
        // Pairs with f.tearDown() in cleanup; every row starts from a newly set-up fixture.
        REPORTWINDOWS_SETUP(f);
        // The firm renamed the captions of the goods name and part number: the windows follow.
        m_labels = gWareLabels;
        // The criteria tables in face_data expect these two words as captions of the goods name
        // and part number controls, so changing them here means changing those rows too.
        gWareLabels.Name = QStringLiteral("货名");
        gWareLabels.PartNo = QStringLiteral("型号");
    }
    void cleanup()
    {
        // Restores the captions saved in init before the fixture goes, so a later row never sees
        // the renamed labels.
        gWareLabels = m_labels;
        f.tearDown();
    }

    // Columns per row: the object name, the window caption, the banner title, the chooser's items
    // in order (empty for a window without a chooser), and the criteria rows in the
    // "control|caption|field" form.
    void face_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("criteria");

        QTest::newRow("sales")
                << kSale << "销售发货报表" << "请选择一个报表"
                << QStringList {"销售明细表", "单据列表", "收款汇总表"}
                << controls({"dtpBeginDate1|日期(始)|BeginDate", "dtpEndDate1|日期(止)|EndDate",
                             "edtClient1|客户|ClientName", "lkpHouse1|部门|HouseName",
                             "lkpSaleman1|销售员|SalemanName", "lkpSign1|类型|TypeName",
                             "lkpWareClass1|货品类别|WareClassPathX",
                             "lkpWareName1|货名|WareName", "lkpWarePartNo1|型号|WarePartNo",
                             "edtWareCode1|货号|WareCodeX", "edtWareLookId1|助查码|WareLookIdX",
                             "edtWareName1|货名含|WareNameX"});
        QTest::newRow("orders")
                << kOrder << "销售订单报表" << "请选择一个报表"
                << QStringList {"订单执行明细表", "订单列表"}
                << controls({"dtpBeginDate1|时间段|BeginDate", "dtpEndDate1|至|EndDate",
                             "edtClient1|客户|ClientName", "cmbHouse1|部门|HouseName",
                             "cmbSaleman1|销售员|SalemanName",
                             "edtWareClass1|货品类别|WareClassPathX",
                             "edtWareNameLkp1|货名|WareName", "edtWarePartNoLkp1|型号|WarePartNo",
                             "edtWareCodeX1|货号|WareCodeX", "edtWareLookIdX1|助查码|WareLookIdX",
                             "edtWareNameX1|货名含|WareNameX", "edtUserCode1|单号|UserCode",
                             "cbUnFinished1|未完成|UnFinished", "dtpTimeLimit1|交货期|TimeLimit",
                             "cmbType1|类别|TypeName"});
        // The order summary has a single fixed report, so it has no chooser items and its banner
        // shows that report's name instead of the prompt.
        QTest::newRow("order summary")
                << kOrderSum << "采购订单报表" << "订单执行汇总表" << QStringList()
                << controls({"dtpBeginDate1|日期(始)|BeginDate", "dtpEndDate1|日期(止)|EndDate",
                             "edtClient1|客户|ClientName", "cmbHouse1|部门|HouseName",
                             "cmbSaleman1|销售员|SalemanName",
                             "edtWareClass1|货品类别|WareClassPathX",
                             "cbUnFinished1|未完成|UnFinished"});
        // Unlike the other windows, the plan window binds its code, look-up and name boxes to
        // WareCode, WareLookId and WareName without the X suffix, and captions the name box "货名"
        // rather than "货名含".
        QTest::newRow("plans")
                << kPlan << "销售计划报表" << "请选择一个报表" << QStringList {"计划执行汇总表"}
                << controls({"dtpBeginDate1|开始日期|BeginDate", "cmbHouse1|部门|HouseName",
                             "edtWareClass1|货品类别|WareClassPathX",
                             "edtWareCodeX1|货号|WareCode", "edtWareLookIdX1|助查码|WareLookId",
                             "edtWareNameX1|货名|WareName", "edtBatchNo1|批号|BatchNo",
                             "dtpTimeLimit1|交货期|TimeLimit"});
        // Here edtUserCode1 binds BillCode rather than UserCode, and the salesman box is captioned
        // "报价人".
        QTest::newRow("quotations")
                << kQuot << "报价查询表" << "请选择一个报表"
                << QStringList {"报价明细表", "报价列表"}
                << controls({"dtpBeginDate1|时间段|BeginDate", "dtpEndDate1|至|EndDate",
                             "edtClient1|客户|ClientName", "cmbHouse1|部门|HouseName",
                             "cmbSaleman1|报价人|SalemanName",
                             "edtWareClass1|分类|WareClassPathX",
                             "edtWareNameLkp1|货名|WareName", "edtWarePartNoLkp1|型号|WarePartNo",
                             "edtWareCodeX1|货号|WareCodeX", "edtWareLookIdX1|助查码|WareLookIdX",
                             "edtWareNameX1|货名含|WareNameX", "edtUserCode1|单号|BillCode",
                             "edtNote1|备注|Note"});
    }

    void face()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QString, title);
        QFETCH(QStringList, choices);
        QFETCH(QStringList, criteria);
        TReportTblFrm *w = makeReportWindow(window);
        // The window is shown before any isVisible check, since a child of a hidden window never
        // reports itself visible.
        w->show();
        QCOMPARE(w->objectName(), window);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->LblTitle1->text(), title);
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        QVERIFY(!w->isModal());
        QCOMPARE(w->SpeedButton1->text(), QStringLiteral("查找"));
        QCOMPARE(w->Button7->text(), QStringLiteral("重置"));
        QCOMPARE(w->Button1->text(), QStringLiteral("功能 ▼"));
        // The progress bar must be hidden when the window first appears, before any search runs.
        QVERIFY(w->ProgressBar1->isHidden());
        // The title can be read: the banner without a picture is as tall as the title.
        QVERIFY(w->LblTitle1->isVisible());
        // Compares against the title's size hint, so the banner passes only if it is at least as
        // tall as the title needs.
        QVERIFY(w->Image1->height() >= w->LblTitle1->sizeHint().height());

        // The chooser offers the window's reports with the first chosen; a window with one
        // fixed report has none.
        QCOMPARE(w->ComboBox1->isVisible(), !choices.isEmpty());
        // Collecting the items in combo order makes the comparison check their order as well as
        // their text; a window without choices must have a count of zero.
        QStringList offered;
        for (int i = 0; i < w->ComboBox1->count(); ++i)
            offered << w->ComboBox1->itemText(i);
        QCOMPARE(offered, choices);
        if (!choices.isEmpty()) {
            QCOMPARE(w->ComboBox1->currentIndex(), 0);
            // Only checked when there are choices; 12 is the number of rows the drop-down list
            // shows before scrolling.
            QCOMPARE(w->ComboBox1->maxVisibleItems(), 12);
        }

        for (const QString &row : std::as_const(criteria)) {
            const QStringList parts = row.split(QLatin1Char('|'));
            // child looks the control up by object name; a missing one fails with the name as
            // message instead of crashing on a null pointer below.
            QWidget *control = child(w, parts[0]);
            QVERIFY2(control, qPrintable(parts[0]));
            QVERIFY2(control->isVisible(), qPrintable(parts[0]));
            // A check box carries its caption as its own text; any other control has its caption
            // taken from captionOf, so both kinds compare against the same column.
            const QString shown = qobject_cast<QCheckBox *>(control)
                    ? qobject_cast<QCheckBox *>(control)->text()
                    : captionOf(w, control);
            QCOMPARE(shown, parts[1]);
            // The third part is the criteria field the control is bound to.
            QCOMPARE(boundField(control), parts[2]);
        }
        // The looked-up names come from a picker, not from typing.
        for (const QString &name : {QStringLiteral("edtClient1"), QStringLiteral("lkpWareClass1"),
                                    QStringLiteral("edtWareClass1"), QStringLiteral("lkpWareName1"),
                                    QStringLiteral("edtWareNameLkp1")}) {
            // Only names that exist as a QLineEdit in this window are checked; child returns null
            // otherwise and the name is skipped, so one list serves all five windows.
            if (auto *edit = child<QLineEdit>(w, name))
                QVERIFY2(edit->isReadOnly(), qPrintable(name));
        }
    }

    // Columns: the window, the report to choose, the grid layout key it must set, the footer
    // fields expected to carry sums, and whether the menu gets "调出单据" above "打印".
    void choices_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("layoutKey");
        QTest::addColumn<QStringList>("sums");
        QTest::addColumn<bool>("drillDown");

        QTest::newRow("sales lines") << kSale << "销售明细表" << 215
                                     << QStringList {"Qty", "Fund"} << true;
        QTest::newRow("sales notes") << kSale << "单据列表" << 244
                                     << QStringList {"Qty", "Fund", "TotalFund"} << true;
        QTest::newRow("sales settlement")
                << kSale << "收款汇总表" << 252
                << QStringList {"TotalFund", "PaymentFund", "DiscountFund", "BalanceFund"} << true;
        QTest::newRow("order execution")
                << kOrder << "订单执行明细表" << 257
                << QStringList {"OrderQty", "CompleteQty", "ResidualQty", "Fund"} << true;
        QTest::newRow("order list") << kOrder << "订单列表" << 256
                                    << QStringList {"Qty", "Fund", "TotalFund"} << true;
        // The quotation list has no sums, so choices skips the footer check for that row.
        QTest::newRow("quotation lines") << kQuot << "报价明细表" << 284 << QStringList {"Qty"}
                                         << true;
        QTest::newRow("quotation list") << kQuot << "报价列表" << 285 << QStringList() << true;
    }

    // Each report shows its data under its layout key with its footer sums, and the menu gets
    // the window's items above the grid's own, once, whichever report came before.
    void choices()
    {
        QFETCH(QString, window);
        QFETCH(QString, choice);
        QFETCH(int, layoutKey);
        QFETCH(QStringList, sums);
        QFETCH(bool, drillDown);
        TReportTblFrm *w = makeReportWindow(window);
        w->show();
        // The window's own menu items, separators included, which must come before the grid's
        // kGridMenu items.
        const QStringList ownItems = drillDown
                ? QStringList {"调出单据", "-", "打印", "-"}
                : QStringList {"打印", "-"};
        // Every other report first, then this one, then every other again and back.
        for (int round = 0; round < 2; ++round) {
            // Choosing every report in combo order before this one means the check runs after
            // switching away from another report; the second round repeats the switches to catch
            // items that pile up over time.
            for (int i = 0; i < w->ComboBox1->count(); ++i)
                choose(w, w->ComboBox1->itemText(i));
            choose(w, choice);
            // The layout key must be set both on the grid's Tag and on the current table entry;
            // e.g. choosing "单据列表" sets 244 in both.
            QCOMPARE(w->DBGrid1->Tag(), layoutKey);
            QCOMPARE(w->CurrentTable().layoutKey, layoutKey);
            QVERIFY(w->DBGrid1->DataSet());
            QVERIFY(!w->DBGrid1->Columns().isEmpty());
            // An exact list match, so the window's items appended a second time after a switch
            // would fail here.
            QCOMPARE(menuTexts(w), ownItems + kGridMenu);
            // Runs the search; any error the fixture catches fails the row, and the grid's data
            // set must then be open.
            w->SpeedButton1->click();
            QCOMPARE(f.errors, QStringList());
            QVERIFY(w->DBGrid1->DataSet()->Active());
            if (!sums.isEmpty()) {
                QStringList shown = footerSums(w);
                // Both lists are sorted because only which fields carry sums matters, not their
                // footer order.
                shown.sort();
                QStringList expected = sums;
                expected.sort();
                QCOMPARE(shown, expected);
            }
        }
    }

    // A layout stored under a report's key is what the grid shows when that report is chosen.
    void storedLayoutIsLoaded()
    {
        // Stores a layout under key 244, the key of "单据列表" in choices_data; the asserts below
        // expect Code as the first column with width 77 once that report is chosen.
        gDatabase->Execute("insert into syscols (F02, F06) values (:Id, :S)",
                           {{"Id", 244},
                            {"S", QStringLiteral("Code=True77\r\nId=False40\r\n")}});
        auto *w = new TSaleReportsFrm;
        w->show();
        choose(w, QStringLiteral("单据列表"));
        QCOMPARE(w->DBGrid1->Columns().first()->FieldName(), QStringLiteral("Code"));
        QCOMPARE(w->DBGrid1->Columns().first()->Width(), 77);
        // Switching to "销售明细表" (key 215) must load that report's own layout rather than keep the
        // stored one.
        choose(w, QStringLiteral("销售明细表"));
        QCOMPARE(w->DBGrid1->Tag(), 215);
        // Passes if either the first field or its width differs, i.e. the stored layout for 244
        // was not carried over to 215.
        QVERIFY(w->DBGrid1->Columns().first()->FieldName() != QStringLiteral("Code")
                || w->DBGrid1->Columns().first()->Width() != 77);
    }

    // An empty date criterion opens its calendar on the current month (it is held as the
    // lowest date the box knows); a chosen date opens on its own month.
    void emptyDateCalendarOpensToday()
    {
        auto *w = new TSaleReportsFrm;
        w->show();
        // Waiting until the window is exposed makes sure the mouse clicks below reach a mapped
        // widget.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (::TDBDateTimeEditEh *date : {static_cast<::TDBDateTimeEditEh *>(w->dtpBeginDate1),
                                          static_cast<::TDBDateTimeEditEh *>(w->dtpEndDate1)}) {
            QCalendarWidget *calendar = date->calendarWidget();
            QVERIFY(calendar);
            // Clicks 6 pixels in from the right edge at mid height, where the box's drop-down
            // arrow sits, to open the calendar popup.
            QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 6, date->height() / 2));
            // The popup can appear after the click returns, so the check is polled rather than
            // made once.
            QTRY_VERIFY(calendar->isVisible());
            QCOMPARE(calendar->yearShown(), QDate::currentDate().year());
            QCOMPARE(calendar->monthShown(), QDate::currentDate().month());
            // The popup is closed before the next box, so each box's calendar is checked on its
            // own.
            calendar->window()->hide();
        }
        // Setting the criteria field and not the box checks that the box follows its field:
        // 2024-02-05 must open the calendar on year 2024, month 2.
        w->Where()->BeginDateFld->setAsDateTime(QDateTime(QDate(2024, 2, 5), QTime(0, 0)));
        QTest::mouseClick(w->dtpBeginDate1, Qt::LeftButton, {},
                          QPoint(w->dtpBeginDate1->width() - 6, w->dtpBeginDate1->height() / 2));
        QCalendarWidget *calendar = w->dtpBeginDate1->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->yearShown(), 2024);
        QCOMPARE(calendar->monthShown(), 2);
        calendar->window()->hide();
    }

    // The summaries by goods show their figures beside the goods' number and name, before the
    // goods' other looked-up columns, until the user arranges the grid.
    void goodsSummaryFiguresFirst_data()
    {
        // first holds the field names that must lead the visible columns, in order.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("first");
        QTest::newRow("order summary")
                << kOrderSum
                << QStringList {"WareCode", "WareName", "WarePartNo", "WareUnit", "OrderQty",
                                "SaleQty", "ResidualQty", "OrderFund", "SaleFund"};
        QTest::newRow("plan") << kPlan
                              << QStringList {"WareCode", "WareName", "WarePartNo", "WareUnit",
                                              "PlanQty", "Quotations", "OrderQty", "ArriveQty"};
    }
    void goodsSummaryFiguresFirst()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, first);
        TReportTblFrm *w = makeReportWindow(window);
        w->show();
        QStringList shown;
        // Hidden columns are left out, so only what the user sees is compared.
        for (TColumnEh *column : w->DBGrid1->Columns())
            if (column->Visible())
                shown << column->FieldName();
        // Only the leading part of the list is compared; a grid with fewer visible columns than
        // expected gives a shorter list and fails.
        QCOMPARE(shown.mid(0, first.size()), first);
    }

    void reset_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("kept"); // fields "重置" leaves as they were

        QTest::newRow("sales") << kSale << QStringList();
        QTest::newRow("orders") << kOrder << QStringList();
        QTest::newRow("order summary") << kOrderSum << QStringList();
        // The plans window must keep ClassId after "重置"; every other field of every window must be
        // cleared.
        QTest::newRow("plans") << kPlan << QStringList {"ClassId"};
        QTest::newRow("quotations") << kQuot << QStringList();
    }

    // "重置" empties the criteria as the window's criteria set clears them: the plans keep
    // their goods class, "未完成" is unticked.
    void reset()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, kept);
        TReportTblFrm *w = makeReportWindow(window);
        w->show();
        // criteriaOf gives the data set behind the criteria controls.
        TDataSet *ds = criteriaOf(w);
        // The criteria set must already be in Insert or Edit state, so its fields can be written
        // below without calling Edit.
        QVERIFY(ds->State() == TDataSetState::Insert || ds->State() == TDataSetState::Edit);
        // Every data field gets a value.
        for (TField *field : ds->Fields()) {
            // Only stored data fields are filled; calculated and looked-up fields are skipped both
            // here and in the check after the reset.
            if (field->FieldKind() != TFieldKind::Data)
                continue;
            switch (field->DataType()) {
            case TFieldType::DateTime:
                field->setAsDateTime(QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
                break;
            case TFieldType::Boolean:
                field->setAsBoolean(true);
                break;
            case TFieldType::Integer:
                field->setAsInteger(1);
                break;
            default:
                // Every other type gets a string; ClassId gets "01" and every other field gets
                // "x".
                field->setAsString(field->FieldName() == QLatin1String("ClassId")
                                           ? QStringLiteral("01")
                                           : QStringLiteral("x"));
            }
        }
        // Clicks "重置" after every data field has a value, so any field still holding one
        // afterwards was not cleared.
        w->Button7->click();
        for (TField *field : ds->Fields()) {
            if (field->FieldKind() != TFieldKind::Data)
                continue;
            const QString name = field->FieldName();
            // Fields in kept must still hold a value, UnFinished must be false rather than null,
            // and all others must be null.
            if (kept.contains(name))
                QVERIFY2(!field->IsNull(), qPrintable(name));
            else if (name == QLatin1String("UnFinished"))
                QCOMPARE(field->AsBoolean(), false);
            else
                QVERIFY2(field->IsNull(), qPrintable(name));
        }
        // Only a window whose cbUnFinished1 is bound to a field is checked, and its box must then
        // show unticked after the reset.
        if (auto *box = child<::TDBCheckBox>(w, QStringLiteral("cbUnFinished1"));
            box && !box->DataField().isEmpty())
            QVERIFY(!box->isChecked());
    }

    void pickers_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("shown");

        // The customer row is added for four windows; the plans window is not among them.
        for (const QString &w : {kSale, kOrder, kOrderSum, kQuot}) {
            // addRow puts the window's object name into the row name, so failing rows can be told
            // apart.
            QTest::addRow("%s customer", qPrintable(w)) << w << "btnClient1" << "edtClient1"
                                                        << "远大商行";
        }
        QTest::newRow("sales goods") << kSale << "btnWare1" << "lkpWareName1" << "50%折扣件";
        QTest::newRow("sales class") << kSale << "btnWareClass1" << "lkpWareClass1" << "电机";
        QTest::newRow("order goods") << kOrder << "btnWare1" << "edtWareNameLkp1" << "50%折扣件";
        QTest::newRow("order class") << kOrder << "btnWareClass1" << "edtWareClass1" << "电机";
        QTest::newRow("summary class") << kOrderSum << "btnWareClass1" << "edtWareClass1"
                                       << "电机";
        QTest::newRow("plan class") << kPlan << "btnWareClass1" << "edtWareClass1" << "电机";
        QTest::newRow("quotation goods") << kQuot << "btnWare1" << "edtWareNameLkp1"
                                         << "50%折扣件";
        QTest::newRow("quotation class") << kQuot << "btnWareClass1" << "edtWareClass1"
                                         << "电机";
    }

    // "..." picks the criterion with the key field's picker and the box shows its name;
    // Delete in the box takes the criterion away again.
    void pickers()
    {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, shown);
        // The pickers are replaced by functions that always return customer or goods id 2 and
        // class "0105", so no dialog opens; the data rows expect the names for those ids.
        TClientIdFld::setPicker([](int) { return std::optional<int>(2); });
        TWareIdFld::setPicker([](int) { return std::optional<int>(2); });
        TWareClassIdFld::setPicker([](const QString &) { return std::optional<QString>("0105"); });
        // The guard empties all three pickers when the slot returns, including an early return
        // from a failing check, so later tests get the normal pickers.
        const auto restore = qScopeGuard([] {
            TClientIdFld::setPicker({});
            TWareIdFld::setPicker({});
            TWareClassIdFld::setPicker({});
        });
        TReportTblFrm *w = makeReportWindow(window);
        w->show();
        auto *box = child<::TDBEdit>(w, edit);
        QVERIFY(box);
        child<QPushButton>(w, button)->click();
        QCOMPARE(f.errors, QStringList());
        // Uses contains rather than equality, so the box may show more than the name; the failure
        // message prints the whole text.
        QVERIFY2(box->text().contains(shown), qPrintable(box->text()));
        // The box shows a name while its data link targets the key field; it is the key that must
        // be set and then cleared.
        TField *key = box->dataLink()->TargetField();
        QVERIFY(!key->IsNull());
        box->setFocus();
        // Delete in the focused box must set the key field to null and empty the shown text.
        QTest::keyClick(box, Qt::Key_Delete);
        QVERIFY(key->IsNull());
        QCOMPARE(box->text(), QString());
    }

    // "打印" on a grid without an open result says so and prints nothing.
    void printWithoutResult_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("sales") << kSale;
        QTest::newRow("orders") << kOrder;
        QTest::newRow("order summary") << kOrderSum;
        QTest::newRow("plans") << kPlan;
        QTest::newRow("quotations") << kQuot;
    }
    void printWithoutResult()
    {
        QFETCH(QString, window);
        TReportTblFrm *w = makeReportWindow(window);
        w->show();
        // The script closes any modal dialog that appears and counts it in done, so a print dialog
        // would not block the test.
        ModalScript script {[](QWidget *d) { d->close(); }};
        // Called directly without running a search, so the grid has no open result.
        w->PrintClick();
        QCOMPARE(f.messages->count(), 1);
        QCOMPARE(f.messages->texts().first().trimmed(), QStringLiteral("系统提示: 请先打开数据再操作!"));
        // done at zero proves no print dialog was shown.
        QCOMPARE(script.done, 0);
    }

    void print_data()
    {
        // Columns: the window, the report to choose, the report group the print dialog must show,
        // and a field that must be in the criteria data set sent to it.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("criteriaField");

        QTest::newRow("sales lines") << kSale << "销售明细表" << 7 << "WareCodeX";
        QTest::newRow("sales notes") << kSale << "单据列表" << 41 << "WareCodeX";
        QTest::newRow("sales settlement") << kSale << "收款汇总表" << 47 << "WareCodeX";
        QTest::newRow("order execution") << kOrder << "订单执行明细表" << 51 << "UnFinished";
        QTest::newRow("order list") << kOrder << "订单列表" << 53 << "UnFinished";
        QTest::newRow("quotation lines") << kQuot << "报价明细表" << 62 << "BillCode";
        QTest::newRow("quotation list") << kQuot << "报价列表" << 63 << "BillCode";
    }

    // "打印" of the menu prints the result first and the criteria second under the report's
    // group.
    void print()
    {
        QFETCH(QString, window);
        QFETCH(QString, choice);
        QFETCH(int, group);
        QFETCH(QString, criteriaField);
        TReportTblFrm *w = makeReportWindow(window);
        w->show();
        choose(w, choice);
        // The search runs first so printing has an open result to send.
        w->SpeedButton1->click();
        int shownGroup = -1;
        QList<TDataSet *> sent;
        // The script checks that the modal dialog is the report printer, records its group and the
        // data sets it got, and rejects it so the test goes on.
        ModalScript script {[&](QWidget *d) {
            auto *frm = qobject_cast<TReporterFrm *>(d);
            QVERIFY(frm);
            shownGroup = frm->GroupId();
            sent = frm->Reper()->DataSets();
            frm->reject();
        }};
        QAction *print = nullptr;
        // Picks the menu action captioned "打印"; when several share the caption, the last one wins.
        for (QAction *a : w->DBGrid1->PopupMenuQx()->actions())
            if (a->text() == QStringLiteral("打印"))
                print = a;
        QVERIFY(print);
        print->trigger();
        QCOMPARE(script.done, 1);
        QCOMPARE(shownGroup, group);
        // Exactly two data sets: the grid's result first, then the criteria set, which must carry
        // the row's criteria field.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0], w->DBGrid1->DataSet());
        QCOMPARE(sent[1], criteriaOf(w));
        QVERIFY(sent[1]->FindField(criteriaField));
        QCOMPARE(f.errors, QStringList());
    }

    void drillDown_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("byMenu"); // "调出单据", else a double click
        QTest::addColumn<QString>("opened");

        // The settlement report is tested both by double click and by menu, so both ways of
        // drilling down are covered for one report.
        QTest::newRow("settlement, double click")
                << kSale << "收款汇总表" << "S3" << false << "SaleBillFrm";
        QTest::newRow("settlement, menu") << kSale << "收款汇总表" << "S5" << true << "SaleBillFrm";
        QTest::newRow("sales lines") << kSale << "销售明细表" << "S2" << true << "SaleBillFrm";
        QTest::newRow("sales notes") << kSale << "单据列表" << "S5" << false << "SaleBillFrm";
        QTest::newRow("order execution")
                << kOrder << "订单执行明细表" << "O3" << false << "OrderBillFrm";
        QTest::newRow("order list") << kOrder << "订单列表" << "O2" << true << "OrderBillFrm";
        QTest::newRow("quotation lines")
                << kQuot << "报价明细表" << "Q2" << false << "QuotationBillFrm";
        QTest::newRow("quotation list") << kQuot << "报价列表" << "Q2" << true
                                        << "QuotationBillFrm";
    }

    // The drill-down opens the document of the row the user is on, in its own window.
    void drillDown()
    {
        QFETCH(QString, window);
        QFETCH(QString, choice);
        QFETCH(QString, code);
        QFETCH(bool, byMenu);
        QFETCH(QString, opened);
        TReportTblFrm *w = makeReportWindow(window);
        w->show();
        choose(w, choice);
        w->SpeedButton1->click();
        QCOMPARE(f.errors, QStringList());
        TDataSet *ds = w->DBGrid1->DataSet();
        // Locate moves the current row to the given code; a code missing from the result fails
        // here.
        QVERIFY(ds->Locate(QStringLiteral("Code"), code));
        if (byMenu) {
            QAction *open = nullptr;
            for (QAction *a : w->DBGrid1->PopupMenuQx()->actions())
                if (a->text() == QStringLiteral("调出单据"))
                    open = a;
            QVERIFY(open);
            open->trigger();
        } else {
            doubleClickRow(w);
        }
        QCOMPARE(f.errors, QStringList());
        // Exactly one window of that name must exist, so a single drill-down opens one document
        // window.
        const QList<QWidget *> bills = windowsNamed(opened);
        QCOMPARE(bills.size(), 1);
        auto *bill = qobject_cast<TBillFrm *>(bills.first());
        QVERIFY(bill);
        // The opened document's current Code must be the row the user was on, e.g. "S3" for the
        // first settlement row.
        QCOMPARE(bill->mDataSource1->DataSet()->FieldByName(QStringLiteral("Code"))->AsString(),
                 code);
        // The report stays where it was.
        QCOMPARE(ds->FieldByName(QStringLiteral("Code"))->AsString(), code);
    }

    // Each main menu command opens a window of its own, not modally; a second command opens
    // a second window.
    void menuCommands()
    {
        // Collects each command's caption and action as InstallReportWindows registers them.
        QHash<QString, std::function<void(QWidget *)>> commands;
        InstallReportWindows([&](const QString &caption, std::function<void(QWidget *)> action) {
            commands.insert(caption, std::move(action));
        });
        // The menu captions differ from the window captions for four of the five windows, e.g.
        // "订单明细表" opens the window captioned "销售订单报表".
        const QList<QPair<QString, QString>> expected = {
                {QStringLiteral("销售发货报表"), kSale},
                {QStringLiteral("订单明细表"), kOrder},
                {QStringLiteral("订单汇总表"), kOrderSum},
                {QStringLiteral("计划进度表"), kPlan},
                {QStringLiteral("报价明细表"), kQuot}};
        // Equal sizes mean no command is registered beyond the five expected.
        QCOMPARE(commands.size(), expected.size());
        for (const auto &[caption, name] : expected) {
            QVERIFY2(commands.contains(caption), qPrintable(caption));
            // Each command is run twice with a null parent; both runs must leave their own window
            // open, so two windows carry the name.
            commands[caption](nullptr);
            commands[caption](nullptr);
            // The windows are counted per name; the names are distinct, so the windows opened for
            // earlier commands do not enter this count.
            const QList<QWidget *> opened = windowsNamed(name);
            QCOMPARE(opened.size(), 2);
            for (QWidget *w : opened) {
                QVERIFY(w->isVisible());
                QVERIFY(!w->isModal());
                QVERIFY(w->windowState() & Qt::WindowMaximized);
            }
        }
        QCOMPARE(f.errors, QStringList());
    }
};

// Builds the application object and runs every private slot with its data rows; the moc include
// after it is what the Q_OBJECT class defined in this source file needs.
QTEST_MAIN(TestReportWindows)
#include "test_reportwindows.moc"
