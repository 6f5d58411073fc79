// The document window frame, driven through the delivery note window: states and the commands
// each allows, who may change a document, the close question, Enter in the line grid, the
// "设置" menu and the packaging units, the whole-number total.

#include "DocWindowsFixture.h"
#include "shell/Help.h"

#include <QGroupBox>
#include <QMenu>
#include <QMessageBox>

namespace {

const QStringList kBrowseOwn = {"CheckAction1", "CopyAction1",  "DropAction1", "FindAction1",
                                "NewAction1",   "NextAction1",  "PrintAction1", "PriorAction1"};
const QStringList kBrowseApproved = {"CopyAction1", "FindAction1",  "NewAction1",
                                     "NextAction1", "PrintAction1", "PriorAction1",
                                     "UnChkAction1"};
const QStringList kChanging = {"CancelAction1", "SaveAction1"};
const QStringList kClosed = {"FindAction1", "NewAction1", "NextAction1", "PriorAction1"};

QStringList menuCaptions(const QMenu *menu)
{
    QStringList captions;
    for (const QAction *a : menu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return captions;
}

// The header controls of the delivery note window that the frame colours.
QList<QWidget *> dataControls(TSaleBillFrm *w)
{
    return {w->edtBizDate1, w->lkpHouse1, w->lkpType1, w->lkpClient1, w->lkpSaleman1,
            w->edtNote1,    w->DBComboBox1, w->DBEdit1, w->DBEdit2,   w->DBEdit3,
            w->DBEdit4,     w->DBEdit5};
}

// The last column the user sees (hidden columns follow it in the grid's list).
int lastShownColumn(const TqxDBGrid *grid)
{
    int last = int(grid->Columns().size()) - 1;
    while (last > 0 && !grid->Column(last)->Visible())
        --last;
    return last;
}

// The note's remark changed as a bound control changes it: the header goes into edit state.
void changeNote(TSaleBillFrm *w)
{
    w->SaleMgr()->DataSet()->Edit();
    w->SaleMgr()->NoteFld->setAsString(QStringLiteral("改了"));
}

} // namespace

class TestBillFrame : public QObject
{
    Q_OBJECT

private:
    DocWindowsFixture f;

private Q_SLOTS:
    void init() { DOCWINDOWS_SETUP(f); }
    void cleanup() { f.tearDown(); }

    // Without any delivery note the window starts a new one.
    void startsNewWhenThereIsNone()
    {
        TSaleBillFrm *w = f.openWindow();
        QCOMPARE(w->BillState(), TBillState::New);
        QCOMPARE(w->lblStatus1->text(), QStringLiteral("新建"));
        QCOMPARE(enabledActions(w), kChanging);
        QVERIFY(w->IsEditable());
        QCOMPARE(w->txtBillman1->text(), QStringLiteral("sa"));
        QCOMPARE(w->windowTitle(), QStringLiteral("销售发货单"));
        QVERIFY(f.errors.isEmpty());
    }

    // With notes it shows the latest one.
    void startsOnTheLatestNote()
    {
        DocWindowsFixture::savedNote();
        const int latest = DocWindowsFixture::savedNote({5});
        TSaleBillFrm *w = f.openWindow();
        QCOMPARE(w->BillState(), TBillState::Browse);
        QCOMPARE(w->SaleMgr()->IdFld->AsInteger(), latest);
        QCOMPARE(w->txtId1->text(), w->SaleMgr()->CodeFld->AsString());
        QVERIFY(w->txtId1->text().startsWith(QStringLiteral("CG")));
        QCOMPARE(w->SaleMgr()->Detail->DataSet()->RecordCount(), 1);
    }

    // The state word, the commands, the button that approves or withdraws, and whether the
    // operator may change the document, in every state the window can show.
    void statesAndCommands_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QString>("checkButton"); // the action on tbCheck1
        QTest::addColumn<bool>("editable");
        QTest::newRow("own note") << "own" << "浏览" << kBrowseOwn << "CheckAction1" << true;
        QTest::newRow("approved note") << "approved" << "浏览" << kBrowseApproved
                                       << "UnChkAction1" << false;
        QTest::newRow("another's note") << "another" << "浏览" << kBrowseOwn << "CheckAction1"
                                        << false;
        QTest::newRow("changed") << "changed" << "修改" << kChanging << "" << true;
        QTest::newRow("new") << "new" << "新建" << kChanging << "" << true;
        QTest::newRow("copied") << "copied" << "新建" << kChanging << "" << true;
        QTest::newRow("deleted") << "deleted" << "关闭" << kClosed << "" << false;
    }
    void statesAndCommands()
    {
        QFETCH(QString, situation);
        QFETCH(QString, word);
        QFETCH(QStringList, enabled);
        QFETCH(QString, checkButton);
        QFETCH(bool, editable);

        MessageRecorder messages;
        if (situation == "another")
            DocWindowsFixture::noteOf(QStringLiteral("lisi"));
        else
            DocWindowsFixture::savedNote();
        TSaleBillFrm *w = f.openWindow();
        if (situation == "approved")
            w->CheckAction1->trigger();
        else if (situation == "changed")
            changeNote(w);
        else if (situation == "new")
            w->NewAction1->trigger();
        else if (situation == "copied")
            w->CopyAction1->trigger();
        else if (situation == "deleted")
            w->DropAction1->trigger();

        QCOMPARE(w->lblStatus1->text(), word);
        QCOMPARE(enabledActions(w), sorted(enabled));
        if (!checkButton.isEmpty())
            QCOMPARE(w->tbCheck1->defaultAction()->objectName(), checkButton);
        QCOMPARE(w->IsEditable(), editable);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // A document that may not be changed shows its header in cream, the grid read-only and the
    // line buttons off, while copying, printing, finding and browsing stay.
    void readOnlyDocument_data()
    {
        QTest::addColumn<bool>("approved");
        QTest::newRow("another operator's") << false;
        QTest::newRow("approved") << true;
    }
    void readOnlyDocument()
    {
        QFETCH(bool, approved);
        if (approved)
            DocWindowsFixture::savedNote();
        else
            DocWindowsFixture::noteOf(QStringLiteral("lisi"));
        TSaleBillFrm *w = f.openWindow();
        if (approved)
            w->CheckAction1->trigger();

        QVERIFY(!w->IsEditable());
        for (QWidget *c : dataControls(w))
            QVERIFY2(isCream(c), qPrintable(c->objectName()));
        QVERIFY(w->DBGridEh1->ReadOnly());
        QVERIFY(!w->GroupBox1->isEnabled());
        QVERIFY(!w->Panel3->isEnabled());
        for (QPushButton *b : {w->Button1, w->btnPickOrder1, w->btnAddLine1, w->btnDelLine1,
                               w->btnChangeWare1})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        for (QAction *a : {w->CopyAction1, w->PrintAction1, w->FindAction1, w->PriorAction1,
                           w->NextAction1})
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));

        // The line commands do nothing to it even when reached another way.
        const int lines = w->SaleMgr()->Detail->DataSet()->RecordCount();
        w->DeleteLine();
        w->ShowWarePicker();
        w->PickFromOrders();
        QCOMPARE(w->SaleMgr()->Detail->DataSet()->RecordCount(), lines);
        QVERIFY(!w->SalePicker()->isVisible());
        QCOMPARE(w->BillState(), TBillState::Browse);

        // Back to a document of its own, the window turns editable and white again.
        w->NewAction1->trigger();
        QVERIFY(w->IsEditable());
        QVERIFY(!w->DBGridEh1->ReadOnly());
        for (QWidget *c : dataControls(w))
            QVERIFY2(!isCream(c), qPrintable(c->objectName()));
    }

    // Typing into a header box of an editable document changes the state to "修改".
    void typingChangesTheState()
    {
        DocWindowsFixture::savedNote();
        TSaleBillFrm *w = f.openWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->DBEdit3->setFocus();
        typeText(w->DBEdit3, QStringLiteral("单-1"));
        QCOMPARE(w->lblStatus1->text(), QStringLiteral("修改"));
        QCOMPARE(enabledActions(w), kChanging);
        // Posting a line does not leave the edit state.
        TDataSet *lines = w->SaleMgr()->Detail->DataSet();
        lines->Edit();
        w->SaleMgr()->Detail->QtyFld->setAsFloat(7);
        lines->Post();
        QCOMPARE(w->BillState(), TBillState::Edit);
        w->SaveAction1->trigger();
        QCOMPARE(w->BillState(), TBillState::Browse);
        QCOMPARE(DocumentsFixture::scalar("select OldCode from sale").toString(),
                 QStringLiteral("单-1"));
    }

    // A changed line alone puts the window into the edit state too.
    void changingALineChangesTheState()
    {
        DocWindowsFixture::savedNote();
        TSaleBillFrm *w = f.openWindow();
        w->DeleteLine();
        QCOMPARE(w->BillState(), TBillState::Edit);
        QVERIFY(w->SaveAction1->isEnabled());
        w->CancelAction1->trigger();
        QCOMPARE(w->BillState(), TBillState::Browse);
        QCOMPARE(w->SaleMgr()->Detail->DataSet()->RecordCount(), 2);
    }

    // Closing a changed document asks; each answer does what it says.
    void closeQuestion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("valid"); // the note passes the save's checks
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("stored"); // the note as the table holds it afterwards
        QTest::newRow("yes") << "yes" << true << true << "改了";
        QTest::newRow("yes, but the note is incomplete") << "yes" << false << false << "";
        QTest::newRow("no") << "no" << true << true << "";
        QTest::newRow("cancel") << "cancel" << true << false << "";
    }
    void closeQuestion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, valid);
        QFETCH(bool, closes);
        QFETCH(QString, stored);

        DocWindowsFixture::savedNote();
        QPointer<TSaleBillFrm> w = f.openWindow();
        w->show();
        changeNote(w);
        if (!valid)
            w->SaleMgr()->ClientIdFld->Clear();

        QString asked;
        if (answer == "cancel") {
            // Only a person can cancel the question: the real box is answered.
            const MessageResponder previous = SetMessageResponder({});
            ModalScript script {[&](QWidget *box) {
                auto *message = qobject_cast<QMessageBox *>(box);
                QVERIFY(message);
                asked = message->text();
                for (QAbstractButton *b : message->buttons())
                    if (b->text() == QStringLiteral("取消"))
                        b->click();
            }};
            w->close();
            SetMessageResponder(previous);
            QCOMPARE(script.done, 1);
        } else {
            MessageRecorder messages;
            messages.answers = {answer == "yes", true};
            w->close();
            asked = messages.messages.value(0).text;
            QCOMPARE(messages.messages.value(0).kind, MsgKind::YesNoCancel);
            if (!valid)
                QVERIFY(shown(messages).value(1).startsWith(QStringLiteral("必须填写客户")));
        }
        QVERIFY(asked.contains(QStringLiteral("单据已修改,是否保存?")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.isNull() || !w->isVisible(), closes);
        if (!closes) {
            QVERIFY(w->SaveAction1->isEnabled());
            QCOMPARE(w->SaleMgr()->NoteFld->AsString(), QStringLiteral("改了"));
        }
        QCOMPARE(DocumentsFixture::scalar("select Note from sale").toString(), stored);
    }

    // A document shown unchanged closes without a question.
    void closingUnchangedAsksNothing()
    {
        DocWindowsFixture::savedNote();
        QPointer<TSaleBillFrm> w = f.openWindow();
        w->show();
        MessageRecorder messages;
        QVERIFY(w->close());
        QCOMPARE(messages.count(), 0);
    }

    // Enter in the line grid: on to the next editable cell; from the last column to the next
    // line's first editable cell after the first column; past the last line the window's
    // AppendLine (for a delivery note, the order-line picker).
    void enterInTheLines()
    {
        DocWindowsFixture::savedNote({2, 3});
        TSaleBillFrm *w = f.openWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        TBillDBGrid *grid = w->DBGridEh1;
        TDataSet *lines = w->SaleMgr()->Detail->DataSet();
        const int columns = int(grid->Columns().size());
        QVERIFY(columns > 3);
        lines->First();
        grid->setFocus();
        grid->setSelectedIndex(0);
        const int firstEditable = NextEditableColumn(grid);
        QVERIFY(firstEditable > 0 && firstEditable < columns);

        pressEnter(grid);
        QCOMPARE(grid->SelectedIndex(), firstEditable);
        QCOMPARE(lines->RecNo(), 1);

        // Hidden columns stay in the grid's list after the last one shown.
        QVERIFY(lastShownColumn(grid) < columns - 1);
        grid->setSelectedIndex(lastShownColumn(grid));
        pressEnter(grid);
        QCOMPARE(lines->RecNo(), 2);
        QCOMPARE(grid->SelectedIndex(), firstEditable);
        QVERIFY(!w->SalePicker()->isVisible());

        grid->setSelectedIndex(lastShownColumn(grid));
        pressEnter(grid);
        QCOMPARE(lines->RecNo(), 2);
        QVERIFY(w->SalePicker()->isVisible());
        QCOMPARE(w->BillState(), TBillState::Browse); // nothing was changed on the way
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // Past the last line of a document that may not change, Enter opens no picker.
    void enterPastTheLastLineOfAReadOnlyDocument()
    {
        DocWindowsFixture::noteOf(QStringLiteral("lisi"));
        TSaleBillFrm *w = f.openWindow();
        w->show();
        TBillDBGrid *grid = w->DBGridEh1;
        w->SaleMgr()->Detail->DataSet()->Last();
        grid->setSelectedIndex(lastShownColumn(grid));
        pressEnter(grid);
        QVERIFY(!w->SalePicker()->isVisible());
    }

    // The "设置" button drops down the line grid's own menu, which starts with the packaging
    // units (in the units' order) and a separator.
    void settingsMenuIsTheGridMenu()
    {
        TSaleBillFrm *w = f.openWindow();
        QMenu *menu = w->ToolButton3->menu();
        QCOMPARE(menu, static_cast<QMenu *>(w->DBGridEh1->PopupMenuQx()));
        const QStringList captions = menuCaptions(menu);
        QCOMPARE(captions.mid(0, 3), QStringList({"包装单位", "-", "排序"}));
        QCOMPARE(menuCaptions(w->UnitMenu1), QStringList({"个", "箱"}));
        QCOMPARE(w->ToolButton3->text(), QStringLiteral("设置"));
    }

    // A unit from the menu goes onto the current line, which is posted.
    void unitFromTheMenu()
    {
        TSaleBillFrm *w = f.openWindow();
        w->SaleMgr()->Detail->AddWare(1, {}, {}, {});
        QCOMPARE(w->SaleMgr()->Detail->UnitIdFld->AsInteger(), 1);
        w->UnitMenu1->actions().at(1)->trigger();
        TSaleDetail *lines = w->SaleMgr()->Detail.get();
        QCOMPARE(lines->UnitIdFld->AsInteger(), 2);
        QCOMPARE(lines->DataSet()->State(), TDataSetState::Browse);
        QCOMPARE(lines->UnitIdFld->NameFld->AsString(), QStringLiteral("箱"));
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("rounded");
        QTest::newRow("below half") << 10.49 << 10.0;
        QTest::newRow("above half") << 10.51 << 11.0;
        QTest::newRow("half to even below") << 2.5 << 2.0;
        QTest::newRow("half to even above") << 3.5 << 4.0;
        QTest::newRow("negative half") << -2.5 << -2.0;
        QTest::newRow("negative odd half") << -3.5 << -4.0;
        QTest::newRow("whole") << 160.0 << 160.0;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(double, rounded);
        QCOMPARE(RoundHalfEven(value), rounded);
    }

    // The whole-number total puts the header into edit state; not on a document that may not
    // change.
    void wholeTotal()
    {
        DocWindowsFixture::savedNote();
        TSaleBillFrm *w = f.openWindow();
        TSaleMgr *m = w->SaleMgr();
        m->DataSet()->Edit();
        m->TotalFundFld->setAsFloat(100.5);
        m->DataSet()->Post();
        w->SetWholeTotal(m->TotalFundFld);
        QCOMPARE(m->TotalFundFld->AsFloat(), 100.0);
        QCOMPARE(w->BillState(), TBillState::Edit);

        DocWindowsFixture::noteOf(QStringLiteral("lisi"));
        w->CancelAction1->trigger();
        w->NextAction1->trigger();
        QVERIFY(!w->IsEditable());
        const double before = m->TotalFundFld->AsFloat();
        w->SetWholeTotal(m->TotalFundFld);
        QCOMPARE(m->TotalFundFld->AsFloat(), before);
        QCOMPARE(w->BillState(), TBillState::Browse);
    }

    // An operator without the right to make notes is told so; the window keeps its note.
    void newWithoutTheRight()
    {
        const int id = DocWindowsFixture::savedNote();
        FacadeFixture::logInAs(QStringLiteral("lisi"), {17});
        TSaleBillFrm *w = f.openWindow();
        MessageRecorder messages;
        w->NewAction1->trigger();
        QCOMPARE(shown(messages),
                 QStringList({"对不起,您没有该功能的操作权限,请与管理员联系(16)."}));
        QCOMPARE(w->BillState(), TBillState::Browse);
        QCOMPARE(w->SaleMgr()->IdFld->AsInteger(), id);
        QVERIFY(f.errors.isEmpty());
    }

    // Without any note and without the right to start one, the window is not made: the rights
    // message, nothing else.
    void noNoteAndNoRight()
    {
        FacadeFixture::logInAs(QStringLiteral("lisi"), {17});
        MessageRecorder messages;
        QVERIFY_THROWS_EXCEPTION(EAbort, new TSaleBillFrm);
        QCOMPARE(shown(messages),
                 QStringList({"对不起,您没有该功能的操作权限,请与管理员联系(16)."}));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Browsing walks the notes; at either end the same note shows again.
    void browsing()
    {
        const int first = DocWindowsFixture::savedNote();
        const int second = DocWindowsFixture::savedNote();
        TSaleBillFrm *w = f.openWindow();
        QCOMPARE(w->SaleMgr()->IdFld->AsInteger(), second);
        w->NextAction1->trigger();
        QCOMPARE(w->SaleMgr()->IdFld->AsInteger(), second);
        w->PriorAction1->trigger();
        QCOMPARE(w->SaleMgr()->IdFld->AsInteger(), first);
        QCOMPARE(w->txtId1->text(), w->SaleMgr()->CodeFld->AsString());
        w->PriorAction1->trigger();
        QCOMPARE(w->SaleMgr()->IdFld->AsInteger(), first);
        QCOMPARE(w->BillState(), TBillState::Browse);
    }

    // F1 shows the window's help topic.
    void helpTopic()
    {
        TSaleBillFrm *w = f.openWindow();
        w->HelpAction1->trigger();
        QVERIFY(THelpFrm::Instance());
        QCOMPARE(THelpFrm::Instance()->Topic(), QStringLiteral("SaleBill"));
        delete THelpFrm::Instance();
    }

    // The window stays on top and frees itself when closed.
    void freesItselfWhenClosed()
    {
        DocWindowsFixture::savedNote();
        QPointer<TSaleBillFrm> w = f.openWindow();
        QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        w->show();
        w->ExitAction1->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }
};

QTEST_MAIN(TestBillFrame)
#include "test_billframe.moc"
