// The order, quotation and plan windows: what each shows and binds, who may change the order's
// prices, the order's whole-number total, the packaging-unit menu, turning an order into a
// delivery note and a quotation into an order, the main menu commands and the document
// opener, and an order entered with the keyboard alone.

#include "DocWindowsFixture.h"
#include "data/BillOpener.h"
#include "docwindows/OrderBill.h"
#include "docwindows/OrderWindows.h"
#include "docwindows/PlanBill.h"
#include "docwindows/QuotationBill.h"
#include "masterdata/WarePicker.h"

#include <QGroupBox>
#include <QMenu>

namespace {

// A document of the kind saved by the operator logged in, for customer 2 where it has one.
int savedDocument(const QString &kind, const QList<double> &quantities = {2, 3})
{
    const std::unique_ptr<TBillOps> doc = makeDocument(kind);
    const int id = saveNew(*doc, quantities);
    if (kind != "plan")
        DocumentsFixture::exec(QStringLiteral("update %1 set ClientId=2 where Id=%2")
                                       .arg(kind == "order" ? "orderfrm" : "quotationfrm")
                                       .arg(id));
    return id;
}

// The same, made by another operator.
int savedBy(const QString &kind, const QString &maker)
{
    const QString login = gOperator->LoginId;
    FacadeFixture::logInAs(maker, {54, 55, 56, 57, 58, 59});
    const int id = savedDocument(kind);
    gOperator->Clear();
    gOperator->LoginId = login;
    return id;
}

TWareBillFrm *makeWindow(const QString &kind)
{
    if (kind == "order")
        return new TOrderBillFrm;
    if (kind == "quotation")
        return new TQuotationBillFrm;
    return new TPlanBillFrm;
}

template <class T = QWidget>
T *child(QWidget *w, const char *name)
{
    return w->findChild<T *>(QString::fromLatin1(name));
}

// The caption of each header and footer control, as its buddy label shows it.
QString captionOf(QWidget *window, QWidget *control)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy() == control)
            return label->text();
    return {};
}

// The field a data control of the header shows.
const TField *boundField(QWidget *control)
{
    if (auto *c = qobject_cast<::TDBEdit *>(control))
        return c->Field();
    if (auto *c = qobject_cast<::TDBNumberEditEh *>(control))
        return c->Field();
    if (auto *c = qobject_cast<::TDBDateTimeEditEh *>(control))
        return c->Field();
    if (auto *c = qobject_cast<::TDBLookupComboBoxEh *>(control))
        return c->Field();
    return nullptr;
}

// The document windows of a class on the screen.
template <class Window>
QList<Window *> windowsOf()
{
    QList<Window *> found;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *w = qobject_cast<Window *>(t))
            found << w;
    return found;
}

QStringList footerSums(TBillDBGrid *grid)
{
    QStringList fields;
    for (const TColumnEh *c : grid->Columns())
        if (c->FooterValueType() == fvtSum)
            fields << c->FieldName();
    fields.sort(Qt::CaseInsensitive);
    return fields;
}

} // namespace

class TestOrderWindows : public QObject
{
    Q_OBJECT

private:
    DocWindowsFixture f;

    TWareBillFrm *open(const QString &kind)
    {
        TWareBillFrm *w = makeWindow(kind);
        f.keep(w);
        return w;
    }

private Q_SLOTS:
    void init() { DOCWINDOWS_SETUP(f); }
    void cleanup()
    {
        RegisterBillWindow(BillKind::Order, {});
        RegisterBillWindow(BillKind::Quotation, {});
        f.tearDown();
    }

    // Each window: its caption, its layout key, its footer sums, its header and footer
    // controls under their captions, and a new document when there is none.
    void windowsAndTheirControls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("layoutKey");
        QTest::addColumn<QStringList>("sums");
        QTest::addColumn<QStringList>("controls"); // objectName=caption
        QTest::addColumn<QStringList>("lineButtons");
        QTest::newRow("order")
                << "order" << "销售订单" << 254 << QStringList {"Fund", "Qty"}
                << QStringList {"edtBizDate1=日期", "lkpType1=类别",   "edtOldCode1=单号",
                                "lkpClient1=客户",  "lkpHouse1=部门",  "edtTimeLimit1=交货期",
                                "edtTotalFund1=合计", "lkpSaleman1=经手人", "edtNote1=备注"}
                << QStringList {"增加明细", "删除该行", "更换货品", "生成发货"};
        QTest::newRow("quotation")
                << "quotation" << "销售报价" << 263 << QStringList {"Fund", "Qty"}
                << QStringList {"edtBizDate1=日期", "lkpClient1=客户",  "edtOldCode1=单号",
                                "lkpHouse1=部门",   "lkpSaleman1=报价", "edtTimeLimit1=期限",
                                "edtNote1=备注"}
                << QStringList {"增加明细", "删除该行", "更换货品", "生成订单"};
        QTest::newRow("plan") << "plan" << "销售计划" << 261 << QStringList {"Qty"}
                              << QStringList {"edtBizDate1=日期", "edtBatchNo1=批号",
                                              "lkpHouse1=部门", "edtTimeLimit1=期限",
                                              "edtNote1=备注"}
                              << QStringList {"增加明细", "删除该行", "更换货品"};
    }
    void windowsAndTheirControls()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(int, layoutKey);
        QFETCH(QStringList, sums);
        QFETCH(QStringList, controls);
        QFETCH(QStringList, lineButtons);

        TWareBillFrm *w = open(kind);
        QCOMPARE(w->windowTitle(), title);
        QCOMPARE(w->BillState(), TBillState::New);
        QCOMPARE(w->DBGridEh1->Tag(), layoutKey);
        QCOMPARE(footerSums(w->DBGridEh1), sums);
        for (const QString &pair : controls) {
            const QString name = pair.section('=', 0, 0);
            QWidget *control = w->findChild<QWidget *>(name);
            QVERIFY2(control, qPrintable(name));
            QCOMPARE(captionOf(w, control), pair.section('=', 1));
            // Every data control shows a field of the header.
            const TField *field = boundField(control);
            QVERIFY2(field && field->DataSet() == w->mDataSource1->DataSet(), qPrintable(name));
        }
        QStringList buttons;
        for (QPushButton *b : w->Panel2->findChildren<QPushButton *>())
            buttons << b->text();
        QCOMPARE(buttons, lineButtons);
        QCOMPARE(child(w, "Button1") != nullptr, kind != "plan");
        // The customer's "..." takes no focus from the keyboard: Enter walks on past it.
        if (QWidget *button = child(w, "Button1"))
            QCOMPARE(button->focusPolicy(), Qt::ClickFocus);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // The controls show the document's values: the customer's, department's and salesman's
    // names through their lookups, the plain fields as they are.
    void controlsShowTheDocument()
    {
        const int id = savedDocument("order");
        DocumentsFixture::exec(QStringLiteral("update orderfrm set OldCode='K-7', Note='急' "
                                              "where Id=%1")
                                       .arg(id));
        auto *w = static_cast<TOrderBillFrm *>(open("order"));
        QCOMPARE(w->lkpClient1->currentText(), QStringLiteral("客户2"));
        QCOMPARE(w->lkpHouse1->currentText(), QStringLiteral("部门1"));
        QCOMPARE(w->lkpSaleman1->currentText(), QStringLiteral("职员1"));
        QCOMPARE(w->edtOldCode1->text(), QStringLiteral("K-7"));
        QCOMPARE(w->edtNote1->text(), QStringLiteral("急"));
        QCOMPARE(w->txtId1->text(), w->OrderMgr()->CodeFld->AsString());
        QVERIFY(w->txtId1->text().startsWith(QStringLiteral("CD")));
    }

    // A document the operator may not change: the header and footer in cream, the grid
    // read-only, the line commands off; "生成发货" and "生成订单" stay on.
    void readOnlyDocument_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<QStringList>("painted");
        QTest::addColumn<QString>("stays"); // the button that stays enabled
        const QStringList order = {"edtBizDate1", "lkpHouse1",   "edtOldCode1",
                                   "lkpClient1",  "lkpType1",    "lkpSaleman1",
                                   "edtTimeLimit1", "edtNote1", "edtTotalFund1"};
        const QStringList quotation = {"edtBizDate1", "lkpHouse1",     "edtOldCode1", "lkpClient1",
                                       "lkpSaleman1", "edtTimeLimit1", "edtNote1"};
        const QStringList plan = {"edtBizDate1", "edtBatchNo1", "lkpHouse1", "edtTimeLimit1",
                                  "edtNote1"};
        QTest::newRow("another's order") << "order" << false << order << "btnArrive1";
        QTest::newRow("approved order") << "order" << true << order << "btnArrive1";
        QTest::newRow("another's quotation") << "quotation" << false << quotation << "btnOrder1";
        QTest::newRow("approved quotation") << "quotation" << true << quotation << "btnOrder1";
        QTest::newRow("another's plan") << "plan" << false << plan << "";
        QTest::newRow("approved plan") << "plan" << true << plan << "";
    }
    void readOnlyDocument()
    {
        QFETCH(QString, kind);
        QFETCH(bool, approved);
        QFETCH(QStringList, painted);
        QFETCH(QString, stays);

        if (approved)
            savedDocument(kind);
        else
            savedBy(kind, QStringLiteral("lisi"));
        MessageRecorder messages;
        TWareBillFrm *w = open(kind);
        if (approved)
            w->CheckAction1->trigger();
        QCOMPARE(w->BillState(), TBillState::Browse);
        QVERIFY(!w->IsEditable());

        for (const QString &name : painted) {
            QWidget *c = w->findChild<QWidget *>(name);
            QVERIFY2(c && isCream(c), qPrintable(name));
        }
        QVERIFY(w->DBGridEh1->ReadOnly());
        QVERIFY(!w->GroupBox1->isEnabled());
        QVERIFY(!w->Panel3->isEnabled());
        for (const char *name : {"btnAddLine1", "btnDelLine1", "btnChangeWare1", "Button1"}) {
            if (QWidget *b = child(w, name))
                QVERIFY2(!b->isEnabled(), name);
        }
        if (stays.isEmpty()) {
            QVERIFY(!w->Panel2->isEnabled());
        } else {
            QWidget *b = w->findChild<QWidget *>(stays);
            QVERIFY(b && b->isEnabled());
        }

        // Its own new document makes everything white and open again, the button included.
        w->NewAction1->trigger();
        QVERIFY(w->IsEditable());
        for (const QString &name : painted)
            QVERIFY2(!isCream(w->findChild<QWidget *>(name)), qPrintable(name));
        for (const char *name : {"btnAddLine1", "btnDelLine1", "btnChangeWare1", "Button1"}) {
            if (QWidget *b = child(w, name))
                QVERIFY2(b->isEnabled(), name);
        }
        if (!stays.isEmpty())
            QVERIFY(w->findChild<QWidget *>(stays)->isEnabled());
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // The order's prices need right 67; the quotation's are open to everybody. The plan has
    // no prices.
    void priceColumn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("order, with the right") << "order" << QList<int> {54, 67} << false;
        QTest::newRow("order, without it") << "order" << QList<int> {54} << true;
        QTest::newRow("quotation, no rights at all") << "quotation" << QList<int> {} << false;
        QTest::newRow("quotation, without 67") << "quotation" << QList<int> {59} << false;
    }
    void priceColumn()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, rights);
        QFETCH(bool, readOnly);

        savedDocument(kind);
        FacadeFixture::logInAs(QStringLiteral("lisi"), rights);
        TWareBillFrm *w = open(kind);
        TField *price = w->Lines()->DataSet()->FieldByName(QStringLiteral("Price"));
        TColumnEh *column = w->DBGridEh1->FindColumn(price);
        QVERIFY(column);
        QCOMPARE(column->ReadOnly(), readOnly);
    }

    void planHasNoPrices()
    {
        TWareBillFrm *w = open("plan");
        for (const TColumnEh *c : w->DBGridEh1->Columns())
            QVERIFY2(c->FieldName().compare("Price", Qt::CaseInsensitive) != 0
                             && c->FieldName().compare("Fund", Qt::CaseInsensitive) != 0,
                     qPrintable(c->FieldName()));
    }

    // A double click on the order's total makes it the nearest whole number, half-way to the
    // even one, and puts the order into the edit state.
    void wholeTotal_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("whole");
        QTest::newRow("1234.5") << 1234.5 << 1234.0;
        QTest::newRow("1235.5") << 1235.5 << 1236.0;
        QTest::newRow("1234.51") << 1234.51 << 1235.0;
    }
    void wholeTotal()
    {
        QFETCH(double, total);
        QFETCH(double, whole);
        const int id = savedDocument("order");
        DocumentsFixture::exec(QStringLiteral("update orderfrm set TotalFund=:t where Id=%1")
                                       .arg(id),
                               {{"t", total}});
        auto *w = static_cast<TOrderBillFrm *>(open("order"));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->OrderMgr()->TotalFundFld->AsFloat(), total);
        QTest::mouseDClick(w->edtTotalFund1, Qt::LeftButton);
        QCOMPARE(w->OrderMgr()->TotalFundFld->AsFloat(), whole);
        QCOMPARE(w->BillState(), TBillState::Edit);
        QVERIFY(w->SaveAction1->isEnabled());
    }

    // On an order the operator may not change, the double click changes nothing.
    void wholeTotalOfAReadOnlyOrder()
    {
        const int id = savedBy("order", QStringLiteral("lisi"));
        DocumentsFixture::exec(
                QStringLiteral("update orderfrm set TotalFund=10.5 where Id=%1").arg(id));
        auto *w = static_cast<TOrderBillFrm *>(open("order"));
        w->show();
        QTest::mouseDClick(w->edtTotalFund1, Qt::LeftButton);
        QCOMPARE(w->OrderMgr()->TotalFundFld->AsFloat(), 10.5);
        QCOMPARE(w->BillState(), TBillState::Browse);
    }

    // A unit from the "包装单位" menu goes onto the current line in every goods window.
    void unitMenu_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("order") << "order";
        QTest::newRow("quotation") << "quotation";
        QTest::newRow("plan") << "plan";
    }
    // A plan stores no packaging unit with its lines, so its unit menu changes nothing.
    void unitMenu()
    {
        QFETCH(QString, kind);
        const int chosen = kind == "plan" ? 1 : 2;
        TWareBillFrm *w = open(kind);
        QCOMPARE(w->ToolButton3->menu()->actions().first()->text(), QStringLiteral("包装单位"));
        TWareDetail *lines = w->Lines();
        lines->AddWare(1, {}, {}, {});
        lines->AddWare(2, {}, {}, {});
        lines->DataSet()->First();
        QCOMPARE(lines->UnitIdFld->AsInteger(), 1);
        w->UnitMenu1->actions().at(1)->trigger(); // 箱
        QCOMPARE(lines->UnitIdFld->AsInteger(), chosen);
        QCOMPARE(lines->DataSet()->State(), TDataSetState::Browse);
        // Only the current line changed.
        lines->DataSet()->Last();
        QCOMPARE(lines->UnitIdFld->AsInteger(), 1);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // Enter past the last line opens the goods picker in all three windows.
    void enterPastTheLastLineOpensTheGoodsPicker_data() { unitMenu_data(); }
    void enterPastTheLastLineOpensTheGoodsPicker()
    {
        QFETCH(QString, kind);
        savedDocument(kind);
        TWareBillFrm *w = open(kind);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->Lines()->DataSet()->Last();
        w->DBGridEh1->setFocus();
        w->DBGridEh1->setSelectedIndex(int(w->DBGridEh1->Columns().size()) - 1);
        pressEnter(w->DBGridEh1);
        QVERIFY(w->WarePicker()->isVisible());
    }

    // "生成发货": a new delivery note window in new state, 30 pixels right of and below the
    // order's, with the order's customer, department, salesman and lines; the order's window
    // keeps its order. Closing the note unsaved asks the close question.
    void arriveMakesADeliveryNote()
    {
        const int id = savedDocument("order", {2, 3});
        auto *w = static_cast<TOrderBillFrm *>(open("order"));
        w->move(140, 90);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));

        QTest::mouseClick(w->btnArrive1, Qt::LeftButton);
        const QList<TSaleBillFrm *> made = windowsOf<TSaleBillFrm>();
        QCOMPARE(made.size(), 1);
        QPointer<TSaleBillFrm> note = made.first();
        f.keep(note);
        QVERIFY(note->isVisible());
        QVERIFY(note->parentWidget() != w);
        QCOMPARE(note->pos(), w->pos() + QPoint(30, 30));
        QCOMPARE(note->BillState(), TBillState::New);
        TSaleMgr *m = note->SaleMgr();
        QCOMPARE(m->ClientIdFld->AsInteger(), 2);
        QCOMPARE(note->lkpClient1->currentText(), QStringLiteral("客户2"));
        QCOMPARE(m->HouseIdFld->AsInteger(), 1);
        QCOMPARE(m->SalemanIdFld->AsInteger(), 1);
        QStringList lines;
        TDataSet *ds = m->Detail->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            lines << QStringLiteral("%1x%2@%3")
                             .arg(m->Detail->WareIdFld->AsInteger())
                             .arg(m->Detail->QtyFld->AsFloat())
                             .arg(m->Detail->PriceFld->AsFloat());
        QCOMPARE(lines, QStringList({"2x2@4", "1x3@4"}));
        QCOMPARE(w->BillState(), TBillState::Browse);
        QCOMPARE(w->OrderMgr()->IdFld->AsInteger(), id);
        QCOMPARE(DocumentsFixture::scalar("select count(*) from sale").toInt(), 0);

        MessageRecorder messages;
        messages.answers = {false}; // 否: close without saving
        note->close();
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.messages.first().text.contains(QStringLiteral("单据已修改,是否保存?")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(note.isNull());
        QCOMPARE(DocumentsFixture::scalar("select count(*) from sale").toInt(), 0);
        QVERIFY(w->isVisible());
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // The note made from an order saves like any other, and the order stays unchanged.
    void arriveNoteSaves()
    {
        const int id = savedDocument("order", {5});
        auto *w = static_cast<TOrderBillFrm *>(open("order"));
        TSaleBillFrm *note = w->btnArrive1Click();
        f.keep(note);
        MessageRecorder messages;
        note->SaveAction1->trigger();
        QCOMPARE(shown(messages), QStringList());
        QCOMPARE(note->BillState(), TBillState::Browse);
        QCOMPARE(DocumentsFixture::scalar("select ClientId from sale").toInt(), 2);
        QCOMPARE(DocumentsFixture::scalar("select Qty from saledl").toDouble(), 5.0);
        QCOMPARE(DocumentsFixture::scalar("select count(*) from orderfrmdl where MastId=:m",
                                          {{"m", id}})
                         .toInt(),
                 1);
    }

    // An operator who may not make delivery notes is told so, and no window stays behind.
    void arriveWithoutTheRightToMakeNotes()
    {
        savedDocument("order");
        FacadeFixture::logInAs(QStringLiteral("lisi"), {54});
        auto *w = static_cast<TOrderBillFrm *>(open("order"));
        MessageRecorder messages;
        w->btnArrive1->click();
        QCOMPARE(shown(messages),
                 QStringList({"对不起,您没有该功能的操作权限,请与管理员联系(16)."}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(windowsOf<TSaleBillFrm>().isEmpty());
        QVERIFY(f.errors.isEmpty());
    }

    // "生成订单": a new order window in new state, beside the quotation's, with the
    // quotation's customer, department, quoting employee and lines (goods, unit, quantity,
    // price).
    void quotationMakesAnOrder()
    {
        const int id = savedDocument("quotation", {2, 3});
        auto *w = static_cast<TQuotationBillFrm *>(open("quotation"));
        // The second line in the larger unit.
        w->QuotationMgr()->Detail->DataSet()->Last();
        w->UnitMenu1->actions().at(1)->trigger();
        w->SaveAction1->trigger();
        w->move(200, 120);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));

        QPointer<TOrderBillFrm> order = w->btnOrder1Click();
        f.keep(order);
        QVERIFY(order->isVisible());
        QCOMPARE(order->pos(), w->pos() + QPoint(30, 30));
        QCOMPARE(order->BillState(), TBillState::New);
        QCOMPARE(order->windowTitle(), QStringLiteral("销售订单"));
        TOrderMgr *m = order->OrderMgr();
        QCOMPARE(m->ClientIdFld->AsInteger(), 2);
        QCOMPARE(m->HouseIdFld->AsInteger(), 1);
        QCOMPARE(m->SalemanIdFld->AsInteger(), 1);
        QStringList lines;
        TDataSet *ds = m->Detail->DataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            lines << QStringLiteral("%1x%2%3@%4")
                             .arg(m->Detail->WareIdFld->AsInteger())
                             .arg(m->Detail->QtyFld->AsFloat())
                             .arg(m->Detail->UnitIdFld->NameFld->AsString())
                             .arg(m->Detail->PriceFld->AsFloat());
        QCOMPARE(lines, QStringList({"2x2个@4", "1x3箱@4"}));
        QCOMPARE(w->QuotationMgr()->IdFld->AsInteger(), id);
        QCOMPARE(w->BillState(), TBillState::Browse);
        QCOMPARE(DocumentsFixture::scalar("select count(*) from orderfrm").toInt(), 0);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // The main menu commands open a window of their kind with the main window as owner.
    void menuCommands()
    {
        QHash<QString, std::function<void(QWidget *)>> commands;
        InstallOrderWindows([&](const QString &caption, std::function<void(QWidget *)> action) {
            commands.insert(caption, std::move(action));
        });
        QStringList captions = commands.keys();
        captions.sort();
        QCOMPARE(captions, sorted({"销售订单", "销售报价", "销售计划"}));

        QWidget owner;
        const QList<QPair<QString, QString>> expected = {{"销售订单", "OrderBillFrm"},
                                                          {"销售报价", "QuotationBillFrm"},
                                                          {"销售计划", "PlanBillFrm"}};
        for (const auto &[caption, name] : expected) {
            commands.value(caption)(&owner);
            auto *w = owner.findChild<TWareBillFrm *>(name, Qt::FindDirectChildrenOnly);
            QVERIFY2(w, qPrintable(caption));
            f.keep(w);
            QVERIFY(w->isVisible());
            QCOMPARE(w->windowTitle(), caption);
            QCOMPARE(w->BillState(), TBillState::New);
        }
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // The document opener opens orders (kind 0) and quotations (kind 5) on an Id or on a new
    // document; plans (kind 4) are not among its kinds.
    void opener_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("billKind");
        QTest::addColumn<bool>("existing");
        QTest::newRow("order by Id") << "order" << int(BillKind::Order) << true;
        QTest::newRow("new order") << "order" << int(BillKind::Order) << false;
        QTest::newRow("quotation by Id") << "quotation" << int(BillKind::Quotation) << true;
        QTest::newRow("new quotation") << "quotation" << int(BillKind::Quotation) << false;
    }
    void opener()
    {
        QFETCH(QString, kind);
        QFETCH(int, billKind);
        QFETCH(bool, existing);

        InstallOrderWindows({});
        const int first = savedDocument(kind);
        savedDocument(kind); // the latest, which a window shows by itself
        QWidget owner;
        QWidget *opened = OpenBillWindow(billKind, &owner, existing ? first : -1);
        auto *w = qobject_cast<TWareBillFrm *>(opened);
        QVERIFY(w);
        f.keep(w);
        QCOMPARE(w->parentWidget(), &owner);
        QVERIFY(w->isVisible());
        QCOMPARE(w->objectName(),
                 kind == "order" ? QStringLiteral("OrderBillFrm")
                                 : QStringLiteral("QuotationBillFrm"));
        if (existing) {
            QCOMPARE(w->BillState(), TBillState::Browse);
            QCOMPARE(w->Document()->Header().IdFld->AsInteger(), first);
        } else {
            QCOMPARE(w->BillState(), TBillState::New);
            QCOMPARE(w->Lines()->DataSet()->RecordCount(), 0);
        }
        QVERIFY(!OpenBillWindow(4, &owner, first));
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // An order asked of the opener that no longer exists is told in Chinese; the window
    // shows as closed and takes no changes.
    void openerOnAMissingOrder()
    {
        InstallOrderWindows({});
        savedDocument("order");
        QWidget owner;
        MessageRecorder messages;
        auto *w = qobject_cast<TOrderBillFrm *>(OpenBillWindow(BillKind::Order, &owner, 999));
        QVERIFY(w);
        f.keep(w);
        QCOMPARE(shown(messages), QStringList({"对不起,找不到单据(999),请刷新检查."}));
        QCOMPARE(w->BillState(), TBillState::Closed);
        QVERIFY(!w->IsEditable());
        QVERIFY(!w->CheckAction1->isEnabled());
        QVERIFY(!w->SaveAction1->isEnabled());
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // One order entered with the keyboard alone: the header with Enter, the goods with the
    // scan field, Tab on to the footer, Ctrl+S to save.
    void orderByKeyboard()
    {
        auto *w = static_cast<TOrderBillFrm *>(open("order"));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->BillState(), TBillState::New);

        // The keyboard starts in the first header box.
        QTRY_VERIFY(w->edtBizDate1->hasFocus());
        pressEnter(w->edtBizDate1);
        QVERIFY(w->lkpType1->hasFocus());
        pressEnter(w->lkpType1);
        QVERIFY(w->edtOldCode1->hasFocus());
        typeText(w->edtOldCode1, QStringLiteral("客单-1"));
        pressEnter(w->edtOldCode1);
        QVERIFY(w->lkpClient1->hasFocus());
        typeText(w->lkpClient1, QStringLiteral("客户2"));
        pressEnter(w->lkpClient1);
        QVERIFY(w->lkpHouse1->hasFocus());
        typeText(w->lkpHouse1, QStringLiteral("部门2"));
        pressEnter(w->lkpHouse1);
        QVERIFY(w->edtTimeLimit1->hasFocus());
        pressEnter(w->edtTimeLimit1);
        QVERIFY(w->edtScan1->hasFocus());

        // Two screws and a nut through the scan field, which keeps the focus.
        for (const QString &code : {kScrewBarcode, kScrewBarcode, kNutCode}) {
            typeText(w->edtScan1, code);
            pressEnter(w->edtScan1);
            QVERIFY(w->edtScan1->hasFocus());
        }
        QTest::keyClick(w->edtScan1, Qt::Key_Tab);
        QVERIFY(w->DBGridEh1->hasFocus());
        // From the lines over their buttons to the footer.
        for (QWidget *next : {static_cast<QWidget *>(w->btnAddLine1),
                              static_cast<QWidget *>(w->btnDelLine1),
                              static_cast<QWidget *>(w->btnChangeWare1),
                              static_cast<QWidget *>(w->btnArrive1),
                              static_cast<QWidget *>(w->edtTotalFund1)}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(next->hasFocus(), qPrintable(next->objectName()));
        }
        QTest::keyClick(w->edtTotalFund1, Qt::Key_Tab);
        QVERIFY(w->lkpSaleman1->hasFocus());
        typeText(w->lkpSaleman1, QStringLiteral("职员2"));
        QTest::keyClick(w->lkpSaleman1, Qt::Key_Tab);
        QVERIFY(w->edtNote1->hasFocus());
        typeText(w->edtNote1, QStringLiteral("电话订货"));
        MessageRecorder messages;
        QTest::keyClick(w->edtNote1, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(shown(messages), QStringList());
        QCOMPARE(w->BillState(), TBillState::Browse);

        QCOMPARE(DocumentsFixture::column("select OldCode || '|' || ClientId || '|' || HouseId "
                                          "|| '|' || SalemanId || '|' || TypeId || '|' || Note "
                                          "from orderfrm"),
                 QStringList({"客单-1|2|2|2|1|电话订货"}));
        QCOMPARE(DocumentsFixture::column("select WareId || ':' || cast(Qty as integer) || ':' "
                                          "|| UnitId from orderfrmdl order by WareId"),
                 QStringList({"1:2:1", "2:1:1"}));
        // Prices came from the goods, amounts from quantity times price; the total adds them.
        QCOMPARE(DocumentsFixture::scalar("select TotalFund from orderfrm").toDouble(), 18.0);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }
};

QTEST_MAIN(TestOrderWindows)
#include "test_orderwindows.moc"
