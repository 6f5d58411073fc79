// The delivery note window: its controls and what they are bound to, a whole note entered with
// the keyboard alone, the order-line picker, scanning, the customer and goods choices, and the
// ways in (main menu command, document opener, ShowSaleBill).

#include "DocWindowsFixture.h"
#include "data/BillOpener.h"
#include "docwindows/DocWindows.h"
#include "masterdata/Picker.h"
#include "masterdata/WarePicker.h"
#include "reports/Bizlay.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

namespace {

// The caption shown beside a control (its buddy label).
QString captionOf(QWidget *control)
{
    QWidget *window = control->window();
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->buddy() == control)
            return label->text();
    return QString();
}

// A saved order of customer 1 with two lines of goods 1 and 2: 5 and 4 pieces in the first
// unit (个), at 8 and 2.5, discounts 0.9 and 1. Returns its Id.
int savedOrder(int unitOfSecondLine = 1)
{
    TOrderMgr order;
    order.New();
    fillHeader(order);
    const struct
    {
        int ware;
        double qty, price, discount;
    } lines[] = {{1, 5, 8, 0.9}, {2, 4, 2.5, 1}};
    for (const auto &l : lines) {
        order.Detail->AddWare(l.ware, QStringLiteral("红"), QStringLiteral("钢"),
                              QStringLiteral("A-1"));
        TDataSet *ds = order.Detail->DataSet();
        ds->Edit();
        order.Detail->QtyFld->setAsFloat(l.qty);
        order.Detail->PriceFld->setAsFloat(l.price);
        order.Detail->DiscountFld->setAsFloat(l.discount);
        if (l.ware == 2)
            order.Detail->UnitIdFld->setAsInteger(unitOfSecondLine);
        ds->Post();
    }
    order.Save();
    return order.IdFld->AsInteger();
}

// A delivery note to customer 1 of the goods and quantity, in the first unit.
void delivered(int ware, double qty)
{
    TSaleMgr note;
    note.New();
    fillHeader(note);
    note.Detail->AddWare(ware, {}, {}, {});
    note.Detail->DataSet()->Edit();
    note.Detail->QtyFld->setAsFloat(qty);
    note.Detail->DataSet()->Post();
    note.Save();
}

QStringList column(TDataSet *ds, const QString &field)
{
    QStringList out;
    for (int i = 0; i < ds->rowCountInView(); ++i) {
        TDataSet::ActiveRowScope scope(ds, ds->viewRow(i));
        out << ds->FieldByName(field)->AsString();
    }
    return out;
}

// Waits until the window is the active one (the pickers and the note pass it around).
// Waits for the window to become the active one by itself.
bool activeSoon(QWidget *w)
{
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
}

// The same, where a window manager would give the window back the activation after another
// one was hidden (the test platform has no window manager).
bool becomesActive(QWidget *w)
{
    if (QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 200))
        return true;
    w->activateWindow();
    return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; });
}

} // namespace

class TestSaleBill : public QObject
{
    Q_OBJECT

private:
    DocWindowsFixture f;

private Q_SLOTS:
    void init() { DOCWINDOWS_SETUP(f); }
    void cleanup() { f.tearDown(); }

    // Every control with its caption and the field of the note it shows.
    void controls_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("field");
        QTest::newRow("salesman") << "lkpSaleman1" << "销售" << "SalemanName";
        QTest::newRow("date") << "edtBizDate1" << "日期" << "BizDate";
        QTest::newRow("customer") << "lkpClient1" << "客户" << "ClientName";
        QTest::newRow("department") << "lkpHouse1" << "部门" << "HouseName";
        QTest::newRow("type") << "lkpType1" << "类型" << "TypeName";
        QTest::newRow("own number") << "DBEdit3" << "单号" << "OldCode";
        QTest::newRow("carrier") << "DBComboBox1" << "运输商" << "Conveyancer";
        QTest::newRow("freight") << "DBEdit1" << "运费" << "Transcosts";
        QTest::newRow("waybill") << "DBEdit2" << "运单号" << "Transcode";
        QTest::newRow("allowance") << "DBEdit4" << "折让" << "DiscountFund";
        QTest::newRow("total") << "DBEdit5" << "合计" << "TotalFund";
        QTest::newRow("remark") << "edtNote1" << "备注" << "Note";
    }
    void controls()
    {
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QFETCH(QString, field);
        TSaleBillFrm *w = f.openWindow();
        auto *c = w->findChild<QWidget *>(control);
        QVERIFY(c);
        QCOMPARE(captionOf(c), caption);
        TField *shown = nullptr;
        if (auto *e = qobject_cast<::TDBEdit *>(c))
            shown = e->Field();
        else if (auto *l = qobject_cast<::TDBLookupComboBoxEh *>(c))
            shown = l->Field();
        else if (auto *d = qobject_cast<::TDBDateTimeEditEh *>(c))
            shown = d->Field();
        else if (auto *b = qobject_cast<::TDBComboBox *>(c))
            shown = b->Field();
        QVERIFY(shown);
        QCOMPARE(shown->FieldName().toLower(), field.toLower());
        QCOMPARE(shown->DataSet(), w->SaleMgr()->DataSet());
    }

    // The line buttons, the status texts, the grid's layout key and footer sums.
    void linesAndStatus()
    {
        DocWindowsFixture::savedNote({2, 3});
        TSaleBillFrm *w = f.openWindow();
        QStringList buttons;
        for (QPushButton *b : {w->btnPickOrder1, w->btnAddLine1, w->btnDelLine1,
                               w->btnChangeWare1})
            buttons << b->text();
        QCOMPARE(buttons, QStringList({"选择订单", "增加明细", "删除该行", "更换货品"}));
        QCOMPARE(w->DBGridEh1->Tag(), 2);
        TSaleDetail *lines = w->SaleMgr()->Detail.get();
        QCOMPARE(w->DBGridEh1->ColumnSum(w->DBGridEh1->FindColumn(lines->QtyFld)), 5.0);
        QCOMPARE(w->DBGridEh1->ColumnSum(w->DBGridEh1->FindColumn(lines->FundFld)), 20.0);
        QCOMPARE(w->DBGridEh1->FindColumn(lines->FundFld)->FooterValueType(), fvtSum);
        QCOMPARE(w->DBGridEh1->FindColumn(lines->QtyFld)->FooterValueType(), fvtSum);
        QCOMPARE(w->txtBillman1->text(), QStringLiteral("sa"));
        QVERIFY(!w->txtBillTime1->text().isEmpty());
        QCOMPARE(w->txtCheckman1->text(), QString());
        QCOMPARE(w->lblCheckman1->text(), QStringLiteral("审核人:"));
        w->CheckAction1->trigger();
        QCOMPARE(w->txtCheckman1->text(), QStringLiteral("sa"));
        QVERIFY(!w->txtCheckTime1->text().isEmpty());
    }

    // Until a layout is saved the lines show the goods, their attributes and figures; a saved
    // layout is what the next window shows.
    void lineLayout()
    {
        auto shownCaptions = [](TqxDBGrid *grid) {
            QStringList captions;
            for (const TColumnEh *c : grid->Columns())
                if (c->Visible())
                    captions << c->Field()->DisplayLabel();
            return captions;
        };
        TSaleBillFrm *w = f.openWindow();
        QCOMPARE(shownCaptions(w->DBGridEh1),
                 QStringList({"货号", "品名", "规格", "颜色", "材料", "图号", "包装单位", "数量",
                              "单价", "折率", "金额", "备注"}));
        w->DBGridEh1->FindColumn(w->SaleMgr()->Detail->WareIdFld->PartNoFld)->setVisible(false);
        QVERIFY(w->DBGridEh1->SaveLayout(2));
        TSaleBillFrm *next = f.openWindow();
        QVERIFY(!shownCaptions(next->DBGridEh1).contains(QStringLiteral("规格")));
        QCOMPARE(shownCaptions(next->DBGridEh1).size(), 11);
    }

    // The carriers come from option list 2, one per line.
    void carriers()
    {
        // The third list in key order, as the options window keeps it.
        DocumentsFixture::exec("update options set List=:List where Key=3",
                               {{"List", QStringLiteral("顺丰快运\r\n德邦物流\r\n")}});
        TSaleBillFrm *w = f.openWindow();
        QStringList items;
        for (int i = 0; i < w->DBComboBox1->count(); ++i)
            items << w->DBComboBox1->itemText(i);
        QCOMPARE(items, QStringList({"顺丰快运", "德邦物流"}));
    }

    // Prices in the lines are the operator's to change only with right 68.
    void priceNeedsItsRight_data()
    {
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<bool>("priceEditable");
        QTest::newRow("with right 68") << QList<int>{16, 68} << true;
        QTest::newRow("without") << QList<int>{16} << false;
    }
    void priceNeedsItsRight()
    {
        QFETCH(QList<int>, rights);
        QFETCH(bool, priceEditable);
        FacadeFixture::logInAs(QStringLiteral("lisi"), rights);
        TSaleBillFrm *w = f.openWindow();
        TSaleDetail *lines = w->SaleMgr()->Detail.get();
        QCOMPARE(!w->DBGridEh1->FindColumn(lines->PriceFld)->ReadOnly(), priceEditable);
        QVERIFY(!w->DBGridEh1->FindColumn(lines->QtyFld)->ReadOnly());
        // Enter passes the price by when it is not the operator's to change.
        lines->AddWare(1, {}, {}, {});
        w->DBGridEh1->setSelectedIndex(
                int(w->DBGridEh1->Columns().indexOf(w->DBGridEh1->FindColumn(lines->QtyFld))));
        const int next = NextEditableColumn(w->DBGridEh1);
        QCOMPARE(w->DBGridEh1->Column(next)->Field() == lines->PriceFld, priceEditable);
    }

    // A whole note with the keyboard alone: the header from the first box on, three lines
    // through the goods picker, save, approve, withdraw the approval.
    void wholeNoteByKeyboard()
    {
        MessageRecorder messages;
        TSaleBillFrm *w = f.openWindow();
        w->show();
        QVERIFY(becomesActive(w));
        QCOMPARE(QApplication::focusWidget(), w->lkpSaleman1);

        // Header: salesman, date (today's stays), customer, department, type (stays), number.
        QTest::keyClick(w->lkpSaleman1, Qt::Key_Down);
        pressEnter(w->lkpSaleman1);
        QCOMPARE(QApplication::focusWidget(), w->edtBizDate1);
        pressEnter(w->edtBizDate1);
        QCOMPARE(QApplication::focusWidget(), w->lkpClient1);
        QTest::keyClick(w->lkpClient1, Qt::Key_Down);
        QTest::keyClick(w->lkpClient1, Qt::Key_Down);
        pressEnter(w->lkpClient1);
        QCOMPARE(QApplication::focusWidget(), w->lkpHouse1);
        QTest::keyClick(w->lkpHouse1, Qt::Key_Down);
        pressEnter(w->lkpHouse1);
        pressEnter(w->lkpType1);
        QCOMPARE(QApplication::focusWidget(), w->DBEdit3);
        typeText(w->DBEdit3, QStringLiteral("K-001"));
        pressEnter(w->DBEdit3);
        QCOMPARE(QApplication::focusWidget(), w->edtScan1);
        pressEnter(w->edtScan1);
        QCOMPARE(QApplication::focusWidget(), w->DBGridEh1);

        TSaleMgr *m = w->SaleMgr();
        QCOMPARE(m->SalemanIdFld->AsInteger(), 1);
        QCOMPARE(m->ClientIdFld->AsInteger(), 2);
        QCOMPARE(m->HouseIdFld->AsInteger(), 1);
        QCOMPARE(m->TypeIdFld->AsInteger(), 1);
        QCOMPARE(m->OldCodeFld->AsString(), QStringLiteral("K-001"));

        // Three lines: from the grid Tab to "增加明细", Enter opens the goods picker; Down into
        // its list, Down to the goods, Enter takes it and the quantity cell has the focus.
        const struct
        {
            int row; // of the goods in the picker's list
            const char *qty;
        } picks[] = {{0, "3"}, {1, "10"}, {0, "1.5"}};
        TSaleDetail *lines = m->Detail.get();
        for (const auto &pick : picks) {
            QVERIFY(becomesActive(w));
            w->DBGridEh1->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), w->btnAddLine1);
            pressEnter(w->btnAddLine1);
            TWarePickerFrm *picker = w->WarePicker();
            QVERIFY(picker->isVisible());
            QVERIFY(activeSoon(picker));
            QCOMPARE(QApplication::focusWidget(), picker->edtValue1);
            QTest::keyClick(picker->edtValue1, Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), picker->DBGrid1);
            picker->WareSet()->DataSet()->First();
            for (int i = 0; i < pick.row; ++i)
                QTest::keyClick(picker->DBGrid1, Qt::Key_Down);
            pressEnter(picker->DBGrid1);
            // The note's quantity cell takes the typing.
            QVERIFY(activeSoon(w));
            QCOMPARE(w->DBGridEh1->SelectedColumn()->Field(), lines->QtyFld);
            QVERIFY(w->DBGridEh1->editorOpen());
            typeText(QApplication::focusWidget(), QString::fromLatin1(pick.qty));
            pressEnter(QApplication::focusWidget());
            QCOMPARE(lines->QtyFld->AsString(), QString::fromLatin1(pick.qty));
            QVERIFY(becomesActive(picker));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!picker->isVisible());
        }
        QCOMPARE(lines->DataSet()->RecordCount(), 3);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));

        // Save, approve, withdraw.
        QVERIFY(becomesActive(w));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(messages.count() == 0, qPrintable(shown(messages).join('\n')));
        QCOMPARE(w->BillState(), TBillState::Browse);
        const int id = m->IdFld->AsInteger();
        QVERIFY(id > 0);
        QCOMPARE(DocumentsFixture::scalar("select count(*) from saledl where MastId=" +
                                          QString::number(id))
                         .toInt(),
                 3);
        // 3 and 1.5 of 螺丝 at 8, 10 of 螺母 at 2.
        QCOMPARE(DocumentsFixture::scalar("select TotalFund from sale where Id=" +
                                          QString::number(id))
                         .toDouble(),
                 56.0);
        QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(w->txtCheckman1->text(), QStringLiteral("sa"));
        QCOMPARE(w->tbCheck1->defaultAction(), w->UnChkAction1);
        QVERIFY(!w->IsEditable());
        QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(w->txtCheckman1->text(), QString());
        QCOMPARE(w->tbCheck1->defaultAction(), w->CheckAction1);
        QVERIFY(w->IsEditable());
        QVERIFY(DocumentsFixture::scalar("select Checkman from sale").isNull());
        QCOMPARE(messages.count(), 0);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // "选择订单" lists the customer's order lines still to deliver; a chosen line comes over
    // with the quantity still to deliver, the order's price, discount and unit, no remark.
    void orderLines()
    {
        savedOrder(2);
        delivered(1, 5); // the first order line is fully delivered
        TSaleBillFrm *w = f.openWindow();
        w->NewAction1->trigger();
        TSaleMgr *m = w->SaleMgr();
        m->ClientIdFld->setAsInteger(1);
        m->HouseIdFld->setAsInteger(1);
        w->btnPickOrder1->click();
        TSalePickerFrm *picker = w->SalePicker();
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->windowTitle(), QStringLiteral("从订单中选择货品"));
        TDataSet *list = picker->DataSource1->DataSet();
        QCOMPARE(column(list, "WareId"), QStringList({"2"}));
        QCOMPARE(column(list, "ResidualQty"), QStringList({"4"}));

        picker->Button1->click();
        TSaleDetail *lines = m->Detail.get();
        QCOMPARE(lines->DataSet()->RecordCount(), 1);
        QCOMPARE(lines->WareIdFld->AsInteger(), 2);
        QCOMPARE(lines->QtyFld->AsFloat(), 4.0);
        QCOMPARE(lines->PriceFld->AsFloat(), 2.5);
        QCOMPARE(lines->DiscountFld->AsFloat(), 1.0);
        QCOMPARE(lines->FundFld->AsFloat(), 10.0);
        QCOMPARE(lines->UnitIdFld->AsInteger(), 2); // the order line's own unit
        QVERIFY(lines->dlNoteFld->AsString().isEmpty());
        QCOMPARE(lines->WareColorFld->AsString(), QStringLiteral("红"));
        QCOMPARE(lines->WareSizeFld->AsString(), QStringLiteral("钢"));
        QCOMPARE(lines->WarePropFld->AsString(), QStringLiteral("A-1"));
        QCOMPARE(w->BillState(), TBillState::New);
        // The picker stays for the next line.
        QVERIFY(picker->isVisible());
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // The list is read again when the customer changed; for the same customer it stays as it
    // was until "刷新".
    void orderLinesFollowTheCustomer()
    {
        savedOrder();
        TSaleBillFrm *w = f.openWindow();
        TSaleMgr *m = w->SaleMgr();
        TSalePickerFrm *picker = w->SalePicker();
        TDataSet *list = picker->DataSource1->DataSet();
        m->ClientIdFld->setAsInteger(1);
        w->PickFromOrders();
        QCOMPARE(list->RecordCount(), 2);

        delivered(2, 4); // now only the first line is open
        w->PickFromOrders();
        QCOMPARE(list->RecordCount(), 2);
        picker->btnRefresh1->click();
        QCOMPARE(column(list, "WareId"), QStringList({"1"}));

        m->ClientIdFld->setAsInteger(2);
        w->PickFromOrders();
        QCOMPARE(list->RecordCount(), 0);
        QCOMPARE(picker->OrderWhere()->ClientIdFld->AsInteger(), 2);
        QVERIFY(picker->OrderWhere()->UnFinishedFld->AsBoolean());
        // Choosing from an empty list adds nothing.
        picker->Button1->click();
        QCOMPARE(m->Detail->DataSet()->RecordCount(), 0);
    }

    // A letter typed in the picker's list starts a search on the order number; an empty
    // search shows every line again. The chosen search field is kept (settings key 8).
    void orderLinesSearch()
    {
        savedOrder();
        const QString code = DocumentsFixture::scalar("select Code from orderfrm").toString();
        TSaleBillFrm *w = f.openWindow();
        w->SaleMgr()->ClientIdFld->setAsInteger(1);
        w->PickFromOrders();
        TSalePickerFrm *picker = w->SalePicker();
        QCOMPARE(picker->cmbItem1->itemText(0), QStringLiteral("编号"));
        TDataSet *list = picker->DataSource1->DataSet();
        picker->DBGrid1->setFocus();
        QTest::keyClick(picker->DBGrid1, Qt::Key_X);
        QCOMPARE(picker->edtValue1->text(), QStringLiteral("x"));
        QCOMPARE(list->RecordCount(), 0);
        picker->edtValue1->setText(code.right(4));
        QCOMPARE(list->RecordCount(), 2);
        picker->edtValue1->clear();
        QCOMPARE(list->RecordCount(), 2);
        picker->DBGrid1->setFocus();
        QTest::keyClick(picker->DBGrid1, Qt::Key_F3);
        QCOMPARE(picker->focusWidget(), picker->edtValue1);
        picker->cmbItem1Select(0);
        QCOMPARE(gKeyValues->GetInt(SettingKey::SalePickerSearchField), 0);
    }

    // Without a note the picker chooses one line and closes with OK.
    void orderLinePickerAlone()
    {
        savedOrder();
        TSalePickerFrm picker;
        picker.ShowForClient(1);
        QVERIFY(picker.isVisible());
        picker.Button1->click();
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.height(), 500);
    }

    // Scanning: the same code twice makes one line of two; a goods code works where there is no
    // barcode; an unknown code adds nothing, says so without a box, and leaves the focus in the
    // scan field.
    void scanning()
    {
        MessageRecorder messages;
        TSaleBillFrm *w = f.openWindow();
        w->show();
        QVERIFY(becomesActive(w));
        TSaleDetail *lines = w->SaleMgr()->Detail.get();
        w->edtScan1->setFocus();

        auto scan = [&](const QString &code) {
            typeText(w->edtScan1, code);
            pressEnter(w->edtScan1);
        };
        scan(kScrewBarcode);
        scan(kScrewBarcode);
        QCOMPARE(lines->DataSet()->RecordCount(), 1);
        QCOMPARE(lines->QtyFld->AsFloat(), 2.0);
        QCOMPARE(lines->PriceFld->AsFloat(), 8.0);
        QCOMPARE(lines->FundFld->AsFloat(), 16.0);
        QCOMPARE(lines->UnitIdFld->AsInteger(), 1);
        QCOMPARE(QApplication::focusWidget(), w->edtScan1);
        QVERIFY(w->edtScan1->text().isEmpty());

        scan(kNutCode);
        QCOMPARE(lines->DataSet()->RecordCount(), 2);
        QCOMPARE(lines->WareIdFld->AsInteger(), 2);
        QCOMPARE(lines->QtyFld->AsFloat(), 1.0);

        scan(QStringLiteral("0000"));
        QCOMPARE(lines->DataSet()->RecordCount(), 2);
        QCOMPARE(w->lblHint1->text(), QStringLiteral("条码不存在: 0000"));
        QCOMPARE(QApplication::focusWidget(), w->edtScan1);
        QCOMPARE(w->edtScan1->selectedText(), QStringLiteral("0000"));
        // The next scan replaces the selected text.
        scan(kScrewBarcode);
        QCOMPARE(lines->DataSet()->RecordCount(), 3);
        QCOMPARE(lines->WareIdFld->AsInteger(), 1);

        // A unit changed on the last line makes the next scan a line of its own.
        w->UnitMenu1->actions().at(1)->trigger();
        scan(kScrewBarcode);
        QCOMPARE(lines->DataSet()->RecordCount(), 4);
        QCOMPARE(messages.count(), 0);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        // Still the unsaved note, to be saved.
        QCOMPARE(w->SaleMgr()->IdFld->AsInteger(), 0);
        QVERIFY(w->SaveAction1->isEnabled());
    }

    // A note that may not be changed takes no scans, and says why.
    void scanningRefused_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("hint");
        QTest::newRow("another's note") << "another" << "您不是该单据的编制人,不能扫入条码";
        QTest::newRow("approved") << "approved" << "该单据已经审核,不能扫入条码";
        QTest::newRow("closed") << "closed" << "没有打开的单据,不能扫入条码";
    }
    void scanningRefused()
    {
        QFETCH(QString, situation);
        QFETCH(QString, hint);
        MessageRecorder messages;
        if (situation == "another")
            DocWindowsFixture::noteOf(QStringLiteral("lisi"));
        else
            DocWindowsFixture::savedNote();
        TSaleBillFrm *w = f.openWindow();
        if (situation == "approved")
            w->CheckAction1->trigger();
        else if (situation == "closed")
            w->DropAction1->trigger();
        const int lines = w->SaleMgr()->Detail->DataSet()->Active()
                ? w->SaleMgr()->Detail->DataSet()->RecordCount()
                : 0;
        messages.clear();
        w->ScanCode(kScrewBarcode);
        QCOMPARE(w->lblHint1->text(), hint);
        QCOMPARE(messages.count(), 0); // told in the status bar, no box
        if (situation != "closed")
            QCOMPARE(w->SaleMgr()->Detail->DataSet()->RecordCount(), lines);
        QCOMPARE(w->BillState(), situation == "closed" ? TBillState::Closed : TBillState::Browse);
    }

    // "增加明细" shows the goods picker beside the note; a chosen goods becomes a line with the
    // suggested price and the first unit.
    void goodsPicker()
    {
        TSaleBillFrm *w = f.openWindow();
        w->btnAddLine1->click();
        TWarePickerFrm *picker = w->WarePicker();
        QVERIFY(picker->isVisible());
        QVERIFY(picker->Detail());
        picker->WareSet()->DataSet()->Locate("Id", 2);
        picker->Button1->click();
        TSaleDetail *lines = w->SaleMgr()->Detail.get();
        QCOMPARE(lines->DataSet()->RecordCount(), 1);
        QCOMPARE(lines->WareIdFld->AsInteger(), 2);
        QCOMPARE(lines->PriceFld->AsFloat(), 2.0);
        QCOMPARE(lines->UnitIdFld->AsInteger(), 1);
        // The window closes; the picker goes with it.
        QPointer<TWarePickerFrm> gone = picker;
        delete w;
        QVERIFY(gone.isNull());
    }

    // "..." beside the customer: the customer picker on the note's customer; a choice takes the
    // customer and changes the note.
    void customerChoice()
    {
        DocWindowsFixture::savedNote();
        TSaleBillFrm *w = f.openWindow();
        w->show();
        int offered = 0;
        ModalScript script {[&](QWidget *dialog) {
            auto *picker = qobject_cast<TClientPickerFrm *>(dialog);
            QVERIFY(picker);
            QCOMPARE(picker->windowTitle(), QStringLiteral("选择客户"));
            offered = picker->GetSelectedId();
            picker->DataSource1->DataSet()->Locate("Id", 2);
            picker->Button1->click();
        }};
        w->Button1->click();
        QCOMPARE(script.done, 1);
        QCOMPARE(offered, 1);
        QCOMPARE(w->SaleMgr()->ClientIdFld->AsInteger(), 2);
        QCOMPARE(w->lkpClient1->currentText(), QStringLiteral("客户2"));
        QCOMPARE(w->BillState(), TBillState::Edit);
    }

    // "更换货品" puts the goods chosen in the goods picker on the current line.
    void changeGoods()
    {
        DocWindowsFixture::savedNote({2});
        TSaleBillFrm *w = f.openWindow();
        w->show();
        TSaleDetail *lines = w->SaleMgr()->Detail.get();
        const int before = lines->WareIdFld->AsInteger();
        const int other = before == 1 ? 2 : 1;
        ModalScript script {[&](QWidget *dialog) {
            auto *picker = qobject_cast<TWarePicker2Frm *>(dialog);
            QVERIFY(picker);
            QCOMPARE(picker->GetSelectedId(), before);
            picker->DataSource1->DataSet()->Locate("Id", other);
            picker->Button1->click();
        }};
        w->btnChangeWare1->click();
        QCOMPARE(script.done, 1);
        QCOMPARE(lines->WareIdFld->AsInteger(), other);
        QCOMPARE(w->BillState(), TBillState::Edit);
    }

    // "删除该行" deletes the current line; the save deletes it from the table.
    void deleteLine()
    {
        const int id = DocWindowsFixture::savedNote({2, 3});
        TSaleBillFrm *w = f.openWindow();
        w->SaleMgr()->Detail->DataSet()->First();
        w->btnDelLine1->click();
        QCOMPARE(w->SaleMgr()->Detail->DataSet()->RecordCount(), 1);
        QCOMPARE(w->BillState(), TBillState::Edit);
        w->SaveAction1->trigger();
        QCOMPARE(DocumentsFixture::scalar("select count(*) from saledl where MastId=" +
                                          QString::number(id))
                         .toInt(),
                 1);
    }

    // The ways in: the main menu command, the document opener on a note and on a new one, and
    // ShowSaleBill.
    void waysIn()
    {
        const int first = DocWindowsFixture::savedNote();
        DocWindowsFixture::savedNote();
        QHash<QString, std::function<void(QWidget *)>> commands;
        InstallGoodsBillWindows([&](const QString &caption, std::function<void(QWidget *)> action) {
            commands.insert(caption, std::move(action));
        });
        QCOMPARE(commands.keys(), QStringList({"销售发货单"}));

        QWidget owner;
        commands.value("销售发货单")(&owner);
        auto *fromMenu = owner.findChild<TSaleBillFrm *>();
        QVERIFY(fromMenu);
        f.keep(fromMenu);
        QVERIFY(fromMenu->isVisible());
        QCOMPARE(fromMenu->BillState(), TBillState::Browse);

        auto *opened = qobject_cast<TSaleBillFrm *>(OpenBillWindow(BillKind::Sale, nullptr, first));
        QVERIFY(opened);
        f.keep(opened);
        QVERIFY(opened->isVisible());
        QCOMPARE(opened->SaleMgr()->IdFld->AsInteger(), first);

        auto *fresh = qobject_cast<TSaleBillFrm *>(OpenBillWindow(BillKind::Sale, nullptr, -1));
        QVERIFY(fresh);
        f.keep(fresh);
        QCOMPARE(fresh->BillState(), TBillState::New);

        QVERIFY(!OpenBillWindow(4, nullptr, first));

        TSaleBillFrm *shown = ShowSaleBill(&owner, first);
        f.keep(shown);
        QCOMPARE(shown->parentWidget(), &owner);
        QCOMPARE(shown->SaleMgr()->IdFld->AsInteger(), first);
        QVERIFY(QApplication::overrideCursor() == nullptr);
        RegisterBillWindow(BillKind::Sale, {});
    }

    // What a box cannot hold never reaches the note: letters in an amount, a minus in freight
    // or allowance, more characters than the field keeps. Nothing is reported as an error.
    void wrongInputIsRefused_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letters in the freight") << "DBEdit1" << "abc35x" << "35";
        QTest::newRow("minus in the allowance") << "DBEdit4" << "-5.5" << "5.5";
        QTest::newRow("two points") << "DBEdit1" << "1.2.3" << "1.23";
        QTest::newRow("own number too long") << "DBEdit3" << QString(40, QLatin1Char('8'))
                                             << QString(30, QLatin1Char('8'));
        QTest::newRow("remark too long") << "edtNote1" << QString(60, QChar(0x8d27))
                                         << QString(50, QChar(0x8d27));
    }
    void wrongInputIsRefused()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        MessageRecorder messages;
        TSaleBillFrm *w = f.openWindow();
        w->show();
        QVERIFY(becomesActive(w));
        auto *edit = w->findChild<QLineEdit *>(control);
        QVERIFY(edit);
        edit->setFocus();
        typeText(edit, typed);
        QCOMPARE(edit->text(), kept);
        pressEnter(edit); // leaves the box, which writes it
        QVERIFY(QApplication::focusWidget() != edit);
        TField *field = static_cast<::TDBEdit *>(edit)->Field();
        QCOMPARE(field->AsString(), kept);
        QCOMPARE(messages.count(), 0);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // A number cell of the lines takes digits, a point and a minus only.
    void wrongInputInTheLines()
    {
        TSaleBillFrm *w = f.openWindow();
        w->show();
        QVERIFY(becomesActive(w));
        TSaleDetail *lines = w->SaleMgr()->Detail.get();
        lines->AddWare(1, {}, {}, {});
        QVERIFY(w->DBGridEh1->editorOpen());
        QCOMPARE(w->DBGridEh1->SelectedColumn()->Field(), lines->QtyFld);
        typeText(QApplication::focusWidget(), QStringLiteral("x2件"));
        pressEnter(QApplication::focusWidget());
        QCOMPARE(lines->QtyFld->AsFloat(), 2.0);
        QCOMPARE(lines->FundFld->AsFloat(), 16.0);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // Opening a note that is gone says so and leaves the window closed.
    void openingANoteThatIsGone()
    {
        DocWindowsFixture::savedNote();
        MessageRecorder messages;
        TSaleBillFrm *w = ShowSaleBill(nullptr, 999);
        f.keep(w);
        QCOMPARE(shown(messages), QStringList({"对不起,找不到单据(999),请刷新检查."}));
        QCOMPARE(w->BillState(), TBillState::Closed);
        QCOMPARE(w->lblStatus1->text(), QStringLiteral("关闭"));
    }
};

QTEST_MAIN(TestSaleBill)
#include "test_salebill.moc"
