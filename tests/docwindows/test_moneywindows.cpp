// The money document windows: the receipt window with its picker of delivery notes, the
// other-receivable and expense windows, and how the main menu and the document opener reach
// them.

#include "DocWindowsFixture.h"
#include "data/BillOpener.h"
#include "docwindows/BillPicker.h"
#include "docwindows/DocWindows.h"
#include "docwindows/MoneyWindows.h"
#include "docwindows/OutlayEditor.h"
#include "docwindows/ReceiptBill.h"
#include "docwindows/ShldEditor.h"
#include "reports/Bizlay.h"

#include <QGroupBox>
#include <QMenu>

namespace {

// A delivery note of the customer and delivery type (1 销售, 2 退货) with goods lines of the
// quantities given at 4.00 each; returns its Id.
int saveNote(int clientId, int typeId, const QList<double> &quantities)
{
    TSaleMgr note;
    note.New();
    fillHeader(note);
    // The customer and type are set after fillHeader, so they replace whatever it filled in.
    note.ClientIdFld->setAsInteger(clientId);
    note.TypeIdFld->setAsInteger(typeId);
    for (double q : quantities)
        addLine(note, 1, q, 4);
    note.Save();
    return note.IdFld->AsInteger();
}

QString codeOf(int saleId)
{
    // Receipt lines carry the note's number beside its Id, so tests read the number as stored.
    return DocumentsFixture::scalar("select Code from sale where Id=:Id", {{"Id", saleId}})
            .toString();
}

// A saved receipt of customer 1 settling the note with the amount; approved when asked.
int saveReceipt(int saleId, double amount, bool approved)
{
    // A receipt settles a single note with one line; fillHeader supplies the rest of the header.
    TReceiptBill receipt;
    receipt.New();
    fillHeader(receipt);
    receipt.Detail->AddSale(saleId, codeOf(saleId), amount);
    receipt.Save();
    // Approval only follows a successful save, since Check acts on the stored receipt.
    if (approved)
        receipt.Check();
    return receipt.IdFld->AsInteger();
}

// The open balance the picker lists for a note; null when the note is not listed.
QVariant listedBalance(TPayPickerFrm *picker, int saleId)
{
    TSaleGathering *view = picker->SaleGathering();
    // Locate also moves the picker's current record onto the note, so a later click on Button1
    // takes that note.
    if (!view->GetDataSet()->Locate(QStringLiteral("Id"), saleId))
        return QVariant();
    return view->BalanceFundFld->AsFloat();
}

int listedCount(TPayPickerFrm *picker)
{
    // Counts the rows currently listed, after any search filter.
    return picker->SaleGathering()->GetDataSet()->RecordCount();
}

// The sale windows a window opened (they belong to it).
QList<TSaleBillFrm *> saleWindowsOf(QWidget *w)
{
    // findChildren searches the whole subtree, so sale windows parented anywhere beneath w are
    // found.
    return w->findChildren<TSaleBillFrm *>();
}

} // namespace

class TestMoneyWindows : public QObject
{
    Q_OBJECT

private:
    // Windows are handed to f.keep, so the fixture holds them rather than each test.
    DocWindowsFixture f;

    TReceiptBillFrm *openReceipt()
    {
        auto *w = new TReceiptBillFrm;
        f.keep(w);
        return w;
    }

    // One of the three money windows, by name.
    TBillFrm *openMoneyWindow(const QString &kind)
    {
        // Any kind other than "receipt" or "shldin" opens the expense window.
        TBillFrm *w = nullptr;
        if (kind == "receipt")
            w = new TReceiptBillFrm;
        else if (kind == "shldin")
            w = new TShldinEditorFrm;
        else
            w = new TOutlayEditorFrm;
        f.keep(w);
        return w;
    }

private Q_SLOTS:
    void init() { DOCWINDOWS_SETUP(f); }
    void cleanup()
    {
        // The stub is cleared because customerChoice installs one that captures its locals by
        // reference. Left installed, it would point at dead stack values in the next test.
        TClientIdFld::setPicker(nullptr);
        f.tearDown();
    }

    // "选择单据" lists the customer's notes with money open on them: none for a customer
    // without notes or whose notes are settled; without a customer it asks for one first.
    void pickerListsOpenNotesOnly_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("client");
        QTest::addColumn<int>("listed");
        QTest::addColumn<bool>("visible");
        QTest::newRow("no notes") << "none" << 2 << 0 << true;
        // A 20.00 note settled by an unapproved receipt of 20 is already off the list, so even
        // unapproved receipts count against the open balance.
        QTest::newRow("settled note") << "settled" << 1 << 0 << true;
        QTest::newRow("open and settled") << "mixed" << 1 << 1 << true;
        QTest::newRow("other customer's notes") << "mixed" << 2 << 0 << true;
        // Customer 0 stands for none chosen: the picker stays hidden and the message appears
        // instead.
        QTest::newRow("no customer chosen") << "mixed" << 0 << 0 << false;
    }
    void pickerListsOpenNotesOnly()
    {
        QFETCH(QString, situation);
        QFETCH(int, client);
        QFETCH(int, listed);
        QFETCH(bool, visible);

        MessageRecorder messages;
        // Every situation except "none" saves a note for customer 1 together with a receipt that
        // settles it.
        if (situation != "none") {
            const int settled = saveNote(1, 1, {5});
            saveReceipt(settled, 20, false);
        }
        if (situation == "mixed")
            saveNote(1, 1, {2});

        TReceiptBillFrm *w = openReceipt();
        w->show();
        TReceiptBill *b = w->ReceiptBill();
        // With receipts saved, the window may open in browse on one of them, and the customer can
        // only be set in edit.
        if (w->BillState() == TBillState::Browse)
            b->DataSet()->Edit();
        b->ClientIdFld->setAsInteger(client);
        // Messages raised while the window opened are discarded, so only those from the button
        // count.
        messages.clear();
        w->btnAddLine1->click();

        QCOMPARE(w->PayPicker()->isVisible(), visible);
        if (visible) {
            QCOMPARE(listedCount(w->PayPicker()), listed);
            QCOMPARE(messages.count(), 0);
        } else {
            QCOMPARE(shown(messages), QStringList{QStringLiteral("请先选择单位,再选择要结算的销售单据.")});
        }
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // The amount a chosen note adds is its whole open balance, positive also for a credit
    // (a return note, whose balance is negative).
    void chosenNoteAddsItsOpenBalance_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("settledBefore");
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("added");
        // A 20.00 note lists 20. After 7.5 is settled it lists 12.5. A return note lists -20 yet
        // adds +20.
        QTest::newRow("sale") << 1 << 0.0 << 20.0 << 20.0;
        QTest::newRow("sale partly settled") << 1 << 7.5 << 12.5 << 12.5;
        QTest::newRow("return (credit)") << 2 << 0.0 << -20.0 << 20.0;
    }
    void chosenNoteAddsItsOpenBalance()
    {
        QFETCH(int, type);
        QFETCH(double, settledBefore);
        QFETCH(double, balance);
        QFETCH(double, added);

        const int note = saveNote(1, type, {5});
        // The earlier settlement is approved, which the picker's open balance must also take into
        // account.
        if (settledBefore != 0)
            saveReceipt(note, settledBefore, true);

        TReceiptBillFrm *w = openReceipt();
        w->NewAction1->trigger();
        w->ReceiptBill()->ClientIdFld->setAsInteger(1);
        // PickSales is called directly, skipping the add-line button.
        w->PickSales();
        TPayPickerFrm *picker = w->PayPicker();
        QCOMPARE(listedBalance(picker, note), QVariant(balance));
        // listedBalance left the note current, so Button1 adds exactly that note.
        picker->Button1->click();

        TReceiptDetail *lines = w->ReceiptBill()->Detail.get();
        QCOMPARE(lines->DataSet()->RecordCount(), 1);
        QCOMPARE(lines->SaleIdFld->AsInteger(), note);
        QCOMPARE(lines->SaleCodeFld->AsString(), codeOf(note));
        QCOMPARE(lines->dlPayFundFld->AsFloat(), added);
        // Choosing a note fills only the paid amount; the discount stays null.
        QVERIFY(lines->dlDisFundFld->IsNull());
        QCOMPARE(w->ReceiptBill()->PayFundFld->AsFloat(), added);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // A receipt settling two notes, one in full and one in part with a discount, saved and
    // approved: the fully settled note leaves the picker, the other one keeps its remainder.
    void receiptSettlesTwoNotes()
    {
        MessageRecorder messages;
        const int first = saveNote(1, 1, {5}); // 20.00
        const int second = saveNote(1, 1, {10}); // 40.00
        saveNote(2, 1, {1}); // another customer's

        TReceiptBillFrm *w = openReceipt();
        w->show();
        // No receipt exists yet, so the window opens on a new one.
        QCOMPARE(w->BillState(), TBillState::New);
        TReceiptBill *b = w->ReceiptBill();
        b->ClientIdFld->setAsInteger(1);
        b->BankIdFld->setAsInteger(1);
        b->HandmanIdFld->setAsInteger(2);
        b->PrefundFld->setAsFloat(5);

        w->btnAddLine1->click();
        TPayPickerFrm *picker = w->PayPicker();
        QCOMPARE(listedCount(picker), 2);
        // Each note is made current and then added, giving lines of 20 and 40, their full open
        // balances.
        for (int note : {first, second}) {
            QVERIFY(picker->SaleGathering()->GetDataSet()->Locate(QStringLiteral("Id"), note));
            picker->Button1->click();
        }
        TReceiptDetail *lines = b->Detail.get();
        QCOMPARE(lines->DataSet()->RecordCount(), 2);
        // The second note: 30 paid and 4 granted as discount.
        lines->DataSet()->Edit();
        lines->dlPayFundFld->setAsFloat(30);
        lines->dlDisFundFld->setAsFloat(4);
        lines->DataSet()->Post();
        // Paid is 20 + 30 = 50 and discount is 4. The total of 55 is 50 paid plus the 5 prefund,
        // without the discount.
        QCOMPARE(b->PayFundFld->AsFloat(), 50.0);
        QCOMPARE(b->DisFundFld->AsFloat(), 4.0);
        QCOMPARE(b->TotalFundCalcFld->AsFloat(), 55.0);
        QCOMPARE(w->edtTotalFund1->text(), QStringLiteral("55.00"));
        // The grid's column sum must agree with the header's paid total.
        QCOMPARE(w->DBGridEh1->ColumnSum(w->DBGridEh1->FindColumn(lines->dlPayFundFld)), 50.0);

        w->SaveAction1->trigger();
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        QCOMPARE(w->BillState(), TBillState::Browse);
        QVERIFY(b->CodeFld->AsString().startsWith(QStringLiteral("FK")));
        // Approval only after the save has put the receipt in browse.
        w->CheckAction1->trigger();
        QCOMPARE(w->txtCheckman1->text(), QStringLiteral("sa"));
        QVERIFY(!w->IsEditable());
        // Once approved, no lines can be added.
        QVERIFY(!w->btnAddLine1->isEnabled());

        // What is still open on the customer's notes, read anew.
        TPayPickerFrm other;
        // A fresh picker reads the stored balances. The second note keeps 40 - 30 - 4 = 6, and the
        // first, paid in full, drops off the list.
        other.ShowForClient(1);
        QCOMPARE(listedCount(&other), 1);
        QCOMPARE(listedBalance(&other, second), QVariant(6.0));
        QVERIFY(listedBalance(&other, first).isNull());
        QCOMPARE(messages.count(), 0);
    }

    // The search narrows the open notes and never brings back a settled one.
    void searchKeepsToOpenNotes()
    {
        const int settled = saveNote(1, 1, {5});
        saveReceipt(settled, 20, true);
        const int open = saveNote(1, 1, {2});

        TPayPickerFrm picker;
        picker.ShowForClient(1);
        // The search offers a single field, the document number.
        QCOMPARE(picker.cmbItem1->count(), 1);
        QCOMPARE(picker.cmbItem1->currentText(), QStringLiteral("编号"));
        QCOMPARE(listedCount(&picker), 1);

        // The settled note's exact number finds nothing, because the search only looks within open
        // notes.
        picker.edtValue1->setText(codeOf(settled));
        QCOMPARE(listedCount(&picker), 0);
        // The last four characters are enough, so the search matches part of the number.
        picker.edtValue1->setText(codeOf(open).right(4));
        QCOMPARE(listedCount(&picker), 1);
        // A quote and a percent sign must match nothing; the error check at the end shows they
        // raised no error either.
        picker.edtValue1->setText(QStringLiteral("'%"));
        QCOMPARE(listedCount(&picker), 0);
        // Clearing the text brings the unfiltered list back.
        picker.edtValue1->clear();
        QCOMPARE(listedCount(&picker), 1);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // The direction of a new document switches between its two words and is saved so.
    void directionSwitch_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("receipt") << "receipt" << QStringList{"收入", "支出"};
        QTest::newRow("other receivable") << "shldin" << QStringList{"增加", "减少"};
        QTest::newRow("expense") << "outlay" << QStringList{"增加", "减少"};
    }
    void directionSwitch()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, words);

        TBillFrm *w = openMoneyWindow(kind);
        w->NewAction1->trigger();
        QCOMPARE(w->BillState(), TBillState::New);
        auto *sign = w->findChild<TDBRadioGroup *>(QStringLiteral("rgSign1"));
        QVERIFY(sign);
        // Item 0 stores Sign 1 and item 1 stores Sign -1, in both directions.
        QCOMPARE(sign->Items(), words);
        TField *signField = w->Document()->Header().DataSet()->FieldByName(QStringLiteral("Sign"));
        QCOMPARE(sign->ItemIndex(), 0);
        QCOMPARE(signField->AsInteger(), 1);

        sign->setItemIndex(1);
        QCOMPARE(signField->AsInteger(), -1);
        sign->setItemIndex(0);
        QCOMPARE(signField->AsInteger(), 1);
        // Left at the second word so the save must store -1.
        sign->setItemIndex(1);

        fillHeader(*w->Document());
        if (auto *receipt = dynamic_cast<TReceiptBillFrm *>(w))
            receipt->ReceiptBill()->PrefundFld->setAsFloat(10); // money received in advance only
        w->SaveAction1->trigger();
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        QCOMPARE(w->BillState(), TBillState::Browse);
        const QString table = w->Document()->Header().TableName();
        // The query takes the first row of the table; this test saved only this one document
        // there.
        QCOMPARE(DocumentsFixture::scalar("select Sign from " + table).toInt(), -1);
        // Saving does not reset the radio group.
        QCOMPARE(sign->ItemIndex(), 1);
    }

    // An approved document is shown read-only in cream, while the receipt's "调出单据" stays.
    void approvedIsReadOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("receipt") << "receipt";
        QTest::newRow("other receivable") << "shldin";
        QTest::newRow("expense") << "outlay";
    }
    void approvedIsReadOnly()
    {
        QFETCH(QString, kind);
        {
            // The scope ends the document object before the window opens on the approved document.
            std::unique_ptr<TBillOps> doc = makeDocument(kind);
            saveNew(*doc);
            doc->Check();
        }
        TBillFrm *w = openMoneyWindow(kind);
        QCOMPARE(w->BillState(), TBillState::Browse);
        QVERIFY(!w->IsEditable());
        auto *group = w->findChild<QGroupBox *>(QStringLiteral("GroupBox1"));
        QVERIFY(!group->isEnabled());
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("Button1"))->isEnabled());
        // These four controls exist on all three windows and must all show the cream read-only
        // look.
        for (const char *name : {"rgSign1", "edtBizDate1", "lkpClient1", "edtNote1"})
            QVERIFY2(isCream(w->findChild<QWidget *>(QLatin1String(name))), name);
        if (auto *receipt = dynamic_cast<TReceiptBillFrm *>(w)) {
            QVERIFY(receipt->DBGridEh1->ReadOnly());
            QVERIFY(isCream(receipt->lkpBank1));
            QVERIFY(!receipt->btnAddLine1->isEnabled());
            QVERIFY(!receipt->btnDelLine1->isEnabled());
            // Showing the line's note is reading, so it stays enabled on an approved receipt.
            QVERIFY(receipt->btnShowBill1->isEnabled());
        }

        // Withdrawing approval makes the window editable again and takes the cream off.
        w->UnChkAction1->trigger();
        QVERIFY(w->IsEditable());
        QVERIFY(group->isEnabled());
        QVERIFY(!isCream(w->findChild<QWidget *>(QStringLiteral("edtBizDate1"))));
    }

    // "..." beside the customer takes the customer chosen in the picker; a cancelled choice
    // changes nothing.
    void customerChoice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("chosen"); // 0: cancelled
        QTest::newRow("receipt") << "receipt" << 2;
        QTest::newRow("other receivable") << "shldin" << 2;
        QTest::newRow("expense") << "outlay" << 2;
        QTest::newRow("expense, cancelled") << "outlay" << 0;
    }
    void customerChoice()
    {
        QFETCH(QString, kind);
        QFETCH(int, chosen);
        {
            std::unique_ptr<TBillOps> doc = makeDocument(kind);
            saveNew(*doc);
        }
        // -1 shows whether the picker was called at all.
        int offered = -1;
        // The stub captures offered and chosen by reference, which is why cleanup clears it.
        TClientIdFld::setPicker([&](int current) -> std::optional<int> {
            offered = current;
            if (chosen == 0)
                return std::nullopt;
            return chosen;
        });
        TBillFrm *w = openMoneyWindow(kind);
        QCOMPARE(w->BillState(), TBillState::Browse);
        w->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        // The picker is offered the saved document's customer, 1.
        QCOMPARE(offered, 1);
        TField *client = w->Document()->Header().DataSet()->FieldByName(QStringLiteral("ClientId"));
        QCOMPARE(client->AsInteger(), chosen == 0 ? 1 : chosen);
        // A real choice switches the window to edit; a cancelled one leaves it in browse with
        // customer 1.
        QCOMPARE(w->BillState(), chosen == 0 ? TBillState::Browse : TBillState::Edit);
        auto *box = w->findChild<QComboBox *>(QStringLiteral("lkpClient1"));
        QCOMPARE(box->currentText(), chosen == 0 ? QStringLiteral("客户1") : QStringLiteral("客户2"));
    }

    // "调出单据" opens the note of the current line in its own window, also from an approved
    // receipt; the picker's grid menu opens the current listed note through the opener.
    void showLineSale_data()
    {
        QTest::addColumn<bool>("approved");
        QTest::newRow("own receipt") << false;
        QTest::newRow("approved receipt") << true;
    }
    void showLineSale()
    {
        QFETCH(bool, approved);
        const int note = saveNote(1, 1, {5});
        // A partial payment of 8 on a 20.00 note gives the receipt a line to show.
        saveReceipt(note, 8, approved);

        TReceiptBillFrm *w = openReceipt();
        QCOMPARE(w->IsEditable(), !approved);
        QVERIFY(w->btnShowBill1->isEnabled());
        w->btnShowBill1->click();
        // The sale window is created as a child of the receipt window, so it is looked for there.
        QList<TSaleBillFrm *> opened = saleWindowsOf(w);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first()->SaleMgr()->IdFld->AsInteger(), note);
        QVERIFY(opened.first()->isVisible());
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    void pickerMenuOpensTheNote()
    {
        // Sale windows are installed so the opener can make one. The guard clears the registration
        // on every way out, including a failed QVERIFY.
        InstallGoodsBillWindows(nullptr);
        const auto unregister = qScopeGuard([] { RegisterBillWindow(BillKind::Sale, {}); });
        // An extra note for the same customer makes the Locate below actually choose between two
        // rows.
        saveNote(1, 1, {5});
        const int note = saveNote(1, 1, {2});

        TPayPickerFrm picker;
        picker.ShowForClient(1);
        QVERIFY(picker.SaleGathering()->GetDataSet()->Locate(QStringLiteral("Id"), note));
        QMenu *menu = picker.DBGrid1->PopupMenuQx();
        // The grid's context menu starts with "调出单据", followed by a separator.
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("调出单据"));
        QVERIFY(menu->actions().at(1)->isSeparator());
        menu->actions().at(0)->trigger();
        // The opened sale window is parented to the picker.
        QList<TSaleBillFrm *> opened = saleWindowsOf(&picker);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first()->SaleMgr()->IdFld->AsInteger(), note);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // Enter in the last cell of the last line opens the picker; of another line it moves on;
    // a receipt that cannot be changed opens no picker.
    void enterPastTheLastLine_data()
    {
        QTest::addColumn<bool>("approved");
        QTest::newRow("own receipt") << false;
        QTest::newRow("approved receipt") << true;
    }
    void enterPastTheLastLine()
    {
        QFETCH(bool, approved);
        const int a = saveNote(1, 1, {5});
        const int b = saveNote(1, 1, {2});
        {
            TReceiptBill receipt;
            receipt.New();
            fillHeader(receipt);
            // Two lines, of 3 and 4, so there is a last line and another one.
            receipt.Detail->AddSale(a, codeOf(a), 3);
            receipt.Detail->AddSale(b, codeOf(b), 4);
            receipt.Save();
            if (approved)
                receipt.Check();
        }
        TReceiptBillFrm *w = openReceipt();
        w->show();
        // Key events only reach the grid once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(w));
        TBillDBGrid *grid = w->DBGridEh1;
        TDataSet *lines = w->ReceiptBill()->Detail->DataSet();
        const int columns = int(grid->Columns().size());
        QVERIFY(columns > 2);
        // The note's number column is read-only, which matters for where Enter lands below.
        QVERIFY(grid->FindColumn(w->ReceiptBill()->Detail->SaleCodeFld)->ReadOnly());

        lines->First();
        grid->setFocus();
        // On the first line's last column, Enter moves to the second line and opens no picker.
        grid->setSelectedIndex(columns - 1);
        pressEnter(grid);
        QCOMPARE(lines->RecNo(), 2);
        QVERIFY(!w->PayPicker()->isVisible());
        if (!approved) // the first cell that takes typing: the amount, not the note's number
            QCOMPARE(grid->SelectedColumn()->Field(), w->ReceiptBill()->Detail->dlPayFundFld);

        // The same key on the last line's last column opens the picker, but only when the receipt
        // can be changed.
        grid->setSelectedIndex(columns - 1);
        pressEnter(grid);
        QCOMPARE(lines->RecNo(), 2);
        QCOMPARE(w->PayPicker()->isVisible(), !approved);
        // Opening the picker this way does not put the receipt into edit.
        QCOMPARE(w->BillState(), TBillState::Browse);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // "删除明细" takes the current line off and the totals follow.
    void deleteLine()
    {
        const int a = saveNote(1, 1, {5});
        const int b = saveNote(1, 1, {2});
        TReceiptBillFrm *w = openReceipt();
        w->NewAction1->trigger();
        TReceiptDetail *lines = w->ReceiptBill()->Detail.get();
        lines->AddSale(a, codeOf(a), 20);
        lines->AddSale(b, codeOf(b), 8);
        // Two lines of 20 and 8 make 28.
        QCOMPARE(w->ReceiptBill()->PayFundFld->AsFloat(), 28.0);
        // The first line is made current, so the first delete removes a and leaves 8.
        lines->DataSet()->First();
        w->btnDelLine1->click();
        QCOMPARE(lines->DataSet()->RecordCount(), 1);
        QCOMPARE(lines->SaleIdFld->AsInteger(), b);
        QCOMPARE(w->ReceiptBill()->PayFundFld->AsFloat(), 8.0);
        w->btnDelLine1->click();
        w->btnDelLine1->click(); // nothing left: nothing happens
        QCOMPARE(w->ReceiptBill()->PayFundFld->AsFloat(), 0.0);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // The main menu's three commands and the opener's kinds 2 and 3, on a document and new.
    void opener_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("existing");
        QTest::newRow("receipt by Id") << int(BillKind::Receipt) << true;
        QTest::newRow("new receipt") << int(BillKind::Receipt) << false;
        QTest::newRow("other receivable by Id") << int(BillKind::Shldin) << true;
        QTest::newRow("new other receivable") << int(BillKind::Shldin) << false;
    }
    void opener()
    {
        QFETCH(int, kind);
        QFETCH(bool, existing);

        QMap<QString, std::function<void(QWidget *)>> commands;
        // Every menu command arrives through the callback as a caption and an action; the map
        // keeps them for calling below.
        InstallMoneyWindows([&](const QString &caption, std::function<void(QWidget *)> action) {
            commands.insert(caption, std::move(action));
        });
        // The guard clears both opener registrations on every way out of the test.
        const auto unregister = qScopeGuard([] {
            RegisterBillWindow(BillKind::Receipt, {});
            RegisterBillWindow(BillKind::Shldin, {});
        });
        // QMap keys come back sorted, so the expected captions are sorted too.
        QCOMPARE(QStringList(commands.keys()),
                 sorted({"销售收款单", "其他应收单", "费用开支"}));

        // Two documents, so that opening by Id is not the same as opening the latest.
        std::unique_ptr<TBillOps> doc = makeDocument(kind == BillKind::Receipt ? "receipt" : "shldin");
        if (kind == BillKind::Receipt) {
            doc->New();
            fillHeader(*doc);
            // The receipt is given a prefund of 3 before saving.
            static_cast<TReceiptBill &>(*doc).PrefundFld->setAsFloat(3);
            doc->Save();
        } else {
            saveNew(*doc);
        }
        const int first = doc->Header().IdFld->AsInteger();
        // The copy saved as a second document gets a higher Id, so the latest and the first
        // differ.
        doc->Copy();
        doc->Save();
        QVERIFY(doc->Header().IdFld->AsInteger() > first);

        // -1 asks for a new document; otherwise the window opens on first.
        QWidget *window = OpenBillWindow(kind, nullptr, existing ? first : -1);
        QVERIFY(window);
        f.keep(window);
        auto *bill = qobject_cast<TBillFrm *>(window);
        QVERIFY(bill);
        QCOMPARE(bill->objectName(), kind == BillKind::Receipt ? QStringLiteral("ReceiptBillFrm")
                                                               : QStringLiteral("ShldinEditorFrm"));
        QVERIFY(bill->isVisible());
        if (existing) {
            QCOMPARE(bill->BillState(), TBillState::Browse);
            QCOMPARE(bill->Document()->Header().IdFld->AsInteger(), first);
        } else {
            QCOMPARE(bill->BillState(), TBillState::New);
            // A new document has no Id yet, whether null or a value not above zero.
            QVERIFY(bill->Document()->Header().IdFld->IsNull()
                    || bill->Document()->Header().IdFld->AsInteger() <= 0);
        }

        // The menu commands: a fresh window each time, on the latest document of its kind.
        struct Command
        {
            // The caption keys commands, window is the expected objectName, and title is the
            // expected window title.
            QString caption;
            QString window;
            QString title;
        };
        const QList<Command> menu = {{"销售收款单", "ReceiptBillFrm", "收款单"},
                                     {"其他应收单", "ShldinEditorFrm", "应收单"},
                                     {"费用开支", "OutlayEditorFrm", "费用开支"}};
        for (const Command &c : menu) {
            QWidget owner;
            // Calling an empty std::function would throw; the keys were already checked to hold
            // all three captions.
            commands.value(c.caption)(&owner);
            // The action creates its window as a child of owner, where it is found by name.
            auto *made = owner.findChild<TBillFrm *>(c.window);
            QVERIFY2(made, qPrintable(c.caption));
            QVERIFY(made->isVisible());
            QCOMPARE(made->windowTitle(), c.title);
            // The window is deleted here, and owner itself is destroyed at the end of each loop
            // pass.
            delete made;
        }
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }
};

// QTEST_MAIN supplies main, and the moc include is needed for the Q_OBJECT class in this .cpp.
QTEST_MAIN(TestMoneyWindows)
#include "test_moneywindows.moc"
