/*
 * Drives the document facade shared by seven document kinds through data-driven Qt Test slots:
 * delivery note, order, quotation, plan, receipt, other receivable and expense. Each test builds a
 * document with makeDocument or a concrete manager and runs its commands: New, Copy, Save, Check,
 * UnCheck, Drop, Prior/Next, Find, Print, Cancel. It then checks the in-memory header and lines
 * and the rows read back through DocumentsFixture queries. The FacadeFixture member is set up
 * before and torn down after each test row, so rows do not see each other's documents.
 * MessageRecorder captures what the code shows the user, and logInAs switches operator and rights
 * partway through a test.
 */
#include "FacadeFixture.h"
#include "data/Reporter.h"
#include "data/qxRep.h"

namespace {

// Thin forwarder to DocumentsFixture::column; lineIds compares its results as lists, so their
// order matters.
QStringList dbColumn(const QString &sql)
{
    return DocumentsFixture::column(sql);
}

// Reads a single value; QVariant::toInt turns a null or non-numeric result into 0, so a missing
// row reads as a count of 0.
int count(const QString &sql)
{
    return DocumentsFixture::scalar(sql).toInt();
}

QString money(TField *f)
{
    return f->IsNull() ? QString() : QString::number(f->AsFloat(), 'f', 2);
}

const char *tableOf(const QString &kind)
{
    // Header table per kind string; QHash::value gives a null pointer for a kind not listed here.
    static const QHash<QString, const char *> tables = {
            {"sale", "sale"},       {"order", "orderfrm"},     {"quotation", "quotationfrm"},
            {"plan", "planfrm"},    {"receipt", "receipt"},    {"shldin", "shouldin"},
            {"outlay", "outlay"}};
    return tables.value(kind);
}

const char *lineTableOf(const QString &kind)
{
    // Only five kinds have line tables; shldin and outlay have none, so callers reach lineIds only
    // after checking doc->Lines().
    static const QHash<QString, const char *> tables = {{"sale", "saledl"},
                                                        {"order", "orderfrmdl"},
                                                        {"quotation", "quotationfrmdl"},
                                                        {"plan", "planfrmdl"},
                                                        {"receipt", "receiptdl"}};
    return tables.value(kind);
}

QStringList lineIds(const QString &kind, int mastId)
{
    // Ordering by dlId makes two reads of the same document yield equal lists, which newThenCopy
    // and drop rely on.
    return dbColumn(QStringLiteral("select dlId from %1 where MastId=%2 order by dlId")
                            .arg(lineTableOf(kind))
                            .arg(mastId));
}

} // namespace

class TestFacade : public QObject
{
    Q_OBJECT

private:
    // One fixture per test object, brought to its starting state by init and released by cleanup
    // around every row.
    FacadeFixture f;

private Q_SLOTS:
    // Qt Test calls init before each row of each test function.
    void init() { FACADE_SETUP(f); }
    // Runs after each row, even after a failed comparison, so the next row starts clean.
    void cleanup() { f.tearDown(); }

    // New: today's date and the maker from this workstation, the stamp from the server, the
    // document's defaults. Copy: a new document stamped by the workstation, approval gone;
    // saved, it gets its own Id, number and lines and leaves its source alone.
    void newThenCopy_data()
    {
        QTest::addColumn<QString>("kind");
        // An empty value means the kind has no New default to check.
        QTest::addColumn<QString>("defaults"); // field=value that New sets
        // Expected start of the saved Code, before the server's year and month.
        QTest::addColumn<QString>("prefix");
        QTest::newRow("delivery note") << "sale" << "TypeId=1" << "CG";
        QTest::newRow("order") << "order" << "TypeId=1" << "CD";
        QTest::newRow("quotation") << "quotation" << "" << "CD";
        QTest::newRow("plan") << "plan" << "" << "PL";
        QTest::newRow("receipt") << "receipt" << "Sign=1" << "FK";
        QTest::newRow("other receivable") << "shldin" << "Sign=1" << "YF";
        QTest::newRow("expense") << "outlay" << "Sign=1" << "FY";
    }
    void newThenCopy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, defaults);
        QFETCH(QString, prefix);
        // Receipt lines refer to delivery notes by Id, so notes 1 and 2 must exist before lines
        // can be added.
        if (kind == "receipt") {
            insertSaleNote(1, "CG99990001");
            insertSaleNote(2, "CG99990002");
        }
        auto doc = makeDocument(kind);
        int newEvents = 0;
        // Copy must fire the same event as New, which the count of 2 after Copy checks.
        doc->OnAfterNew = [&] { ++newEvents; };
        doc->New();
        QCOMPARE(newEvents, 1);
        QVERIFY(doc->IsEditing());
        TBillMaster &h = doc->Header();
        QCOMPARE(h.IdFld->AsInteger(), 0);
        // The business date comes from the workstation clock kWorkstationNow, while BillTime below
        // comes from the server, which the test compares with the real clock within two minutes.
        QCOMPARE(h.BizDateFld->AsDateTime().date(), kWorkstationNow.date());
        QCOMPARE(h.BillmanFld->AsString(), QStringLiteral("sa"));
        QVERIFY2(qAbs(h.BillTimeFld->AsDateTime().secsTo(QDateTime::currentDateTime())) < 120,
                 "a new document is stamped with the server's time");
        if (!defaults.isEmpty()) {
            // "TypeId=1" splits into the field name and the expected text "1".
            const QStringList kv = defaults.split('=');
            QCOMPARE(h.DataSet()->FieldByName(kv[0])->AsString(), kv[1]);
        }
        // A new receipt starts with PayFund at 0.00, not null.
        if (kind == "receipt")
            QCOMPARE(money(headerField(*doc, "PayFund")), QStringLiteral("0.00"));

        fillHeader(*doc);
        if (kind == "receipt") {
            addLine(*doc, 1, 30);
            addLine(*doc, 2, 20);
        } else if (doc->Lines()) {
            addLine(*doc, 1, 2, 4);
            addLine(*doc, 2, 3, 5);
        }
        doc->Save();
        QVERIFY(doc->IsOpen() && !doc->IsEditing());
        const int sourceId = h.IdFld->AsInteger();
        const QString sourceCode = h.CodeFld->AsString();
        QVERIFY(sourceId > 0);
        // The number is the prefix, then the server's two-digit year and month, so a note saved in
        // a given month starts with "CG" followed by those four digits.
        QVERIFY2(sourceCode.startsWith(prefix + gDatabase->ServerNow().toString("yyMM")),
                 qPrintable(sourceCode));
        // The source's line Ids are taken before Copy, so the checks at the end can show the copy
        // inserted new lines and left these untouched.
        const QStringList sourceLines = doc->Lines() ? lineIds(kind, sourceId) : QStringList();
        // The source is approved so that Copy can be seen to clear approval on the new document.
        doc->Check();
        QCOMPARE(h.CheckmanFld->AsString(), QStringLiteral("sa"));

        doc->Copy();
        QCOMPARE(newEvents, 2);
        QVERIFY(doc->IsEditing());
        QCOMPARE(h.IdFld->AsInteger(), 0);
        QVERIFY(h.CodeFld->IsNull());
        QVERIFY(h.CheckmanFld->IsNull() && h.CheckTimeFld->IsNull());
        // Unlike New, Copy stamps BillTime with the workstation time, and saving keeps that stamp.
        QCOMPARE(h.BillTimeFld->AsDateTime(), kWorkstationNow);
        doc->Save();
        QVERIFY(doc->IsOpen() && !doc->IsEditing());
        const int copyId = h.IdFld->AsInteger();
        // A larger Id shows the copy was inserted as a new row rather than written over the
        // source.
        QVERIFY(copyId > sourceId);
        QVERIFY(h.CodeFld->AsString() != sourceCode);
        QVERIFY(h.CheckmanFld->IsNull());
        QCOMPARE(h.BillTimeFld->AsDateTime(), kWorkstationNow);
        // Exactly two headers, source and copy.
        QCOMPARE(count(QStringLiteral("select count(*) from %1").arg(tableOf(kind))), 2);
        // The source keeps its approval in the database after the copy is saved.
        QCOMPARE(DocumentsFixture::scalar(QStringLiteral("select Checkman from %1 where Id=%2")
                                                  .arg(tableOf(kind))
                                                  .arg(sourceId))
                         .toString(),
                 QStringLiteral("sa"));
        if (doc->Lines()) {
            // Same count as the source but no shared Id: each line was inserted anew.
            QCOMPARE(lineIds(kind, sourceId), sourceLines);
            const QStringList copied = lineIds(kind, copyId);
            QCOMPARE(copied.size(), sourceLines.size());
            for (const QString &id : copied)
                QVERIFY(!sourceLines.contains(id));
        }
    }

    // Lines deleted before Copy were lines of the source: saving the copy keeps them there.
    void copyForgetsDeletedLines_data()
    {
        QTest::addColumn<QString>("kind");
        // One row per kind in kGoodsKinds.
        for (const QString &kind : kGoodsKinds)
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void copyForgetsDeletedLines()
    {
        QFETCH(QString, kind);
        auto doc = makeDocument(kind);
        // Three lines saved, so after one deletion the copy should hold two.
        const int sourceId = saveNew(*doc, {1, 2, 3});
        QCOMPARE(lineIds(kind, sourceId).size(), 3);
        doc->Lines()->DataSet()->First();
        // The deletion is only pending until Save and is kept in DeletedIds.
        doc->Lines()->Delete();
        doc->Copy();
        // Copy must empty DeletedIds; otherwise saving the copy would delete the source's line
        // from the database.
        QVERIFY(doc->Lines()->DeletedIds.isEmpty());
        doc->Save();
        // The source still has all three lines, and the copy has the two that remained on screen.
        QCOMPARE(lineIds(kind, sourceId).size(), 3);
        QCOMPARE(lineIds(kind, doc->Header().IdFld->AsInteger()).size(), 2);
    }

    // A refused write rolls everything back and leaves what was entered: the header in edit
    // state with its previous Id, the lines as they were. A new document is inserted afresh
    // at the next attempt.
    void failedSaveKeepsTheEntry_data()
    {
        QTest::addColumn<QString>("kind");
        // When true, the document is saved once and then put back in edit before the refused
        // write.
        QTest::addColumn<bool>("saved"); // the document was saved before
        // Only the sale rows set this, since the refused field is then taken from goods lines.
        QTest::addColumn<bool>("lineRefused"); // the line write fails, not the header's
        QTest::newRow("new note, header refused") << "sale" << false << false;
        QTest::newRow("new note, line refused") << "sale" << false << true;
        QTest::newRow("saved note, line refused") << "sale" << true << true;
        QTest::newRow("new plan, header refused") << "plan" << false << false;
        QTest::newRow("new receipt, header refused") << "receipt" << false << false;
        QTest::newRow("saved expense, header refused") << "outlay" << true << false;
    }
    void failedSaveKeepsTheEntry()
    {
        QFETCH(QString, kind);
        QFETCH(bool, saved);
        QFETCH(bool, lineRefused);
        MessageRecorder messages;
        auto doc = makeDocument(kind);
        const QString table = tableOf(kind);
        int savedId = 0;
        if (saved) {
            // saveNew leaves the document open, and Edit puts its header back into edit state.
            savedId = saveNew(*doc);
            QVERIFY(savedId > 0);
            doc->Header().DataSet()->Edit();
        } else {
            doc->New();
            fillHeader(*doc);
            // Receipts are tried here without lines.
            if (kind != "receipt" && doc->Lines())
                addLine(*doc, 1, 2, 4);
        }
        // Row count before the attempt, to show the refused save left the table as it was.
        const QString before = DocumentsFixture::scalar(
                                       QStringLiteral("select count(*) from %1").arg(table))
                                       .toString();
        // A reference to a row that does not exist: the database refuses the write.
        const char *headerColumn = kind == "plan" ? "HouseId" : kind == "sale" ? "ClientId" : "HandmanId";
        // The cast to TWareDetail holds only for goods lines, which is why only sale rows set
        // lineRefused.
        TField *refused = lineRefused
                ? static_cast<TField *>(static_cast<TWareDetail *>(doc->Lines())->UnitIdFld)
                : headerField(*doc, headerColumn);
        // Edit and Post go to whichever dataset owns the field, header or lines.
        TDataSet *refusedSet = refused->DataSet();
        refusedSet->Edit();
        refused->setAsInteger(999);
        refusedSet->Post();
        doc->Save();
        // One message: the database's refusal.
        QCOMPARE(messages.count(), 1);
        QVERIFY(doc->IsEditing());
        // After the rollback the Id is the one held before Save: 0 for a new document, savedId for
        // a saved one.
        QCOMPARE(doc->Header().IdFld->AsInteger(), savedId);
        // The entered value is still there, so the user can correct it instead of typing it again.
        QCOMPARE(refused->AsInteger(), 999);
        QCOMPARE(DocumentsFixture::scalar(QStringLiteral("select count(*) from %1").arg(table))
                         .toString(),
                 before);
        // The new document's single line survives the failed write.
        if (!saved && doc->Lines() && kind != "receipt")
            QCOMPARE(doc->Lines()->DataSet()->RecordCount(), 1);

        // Second attempt with Id 1, which exists.
        refusedSet->Edit();
        refused->setAsInteger(1);
        refusedSet->Post();
        doc->Save();
        // Still one message: the successful save shows nothing.
        QCOMPARE(messages.count(), 1);
        QVERIFY(!doc->IsEditing());
        // A new document gets Id 1 and a Code ending in 0001, so the refused attempt used up
        // neither an Id nor a number.
        QCOMPARE(doc->Header().IdFld->AsInteger(), saved ? savedId : 1);
        QVERIFY(doc->Header().CodeFld->AsString().endsWith("0001"));
        // One row in all: the failed attempt left nothing behind and the retry did not duplicate
        // it.
        QCOMPARE(count(QStringLiteral("select count(*) from %1").arg(table)), 1);
    }

    // A loaded document nobody changed is not written again: a change made elsewhere since
    // it was loaded stays, and nobody is asked anything (neither maker nor approval rule).
    void unchangedSaveDoesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        // Runs once for every kind in kAllKinds.
        for (const QString &kind : kAllKinds)
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void unchangedSaveDoesNothing()
    {
        QFETCH(QString, kind);
        auto doc = makeDocument(kind);
        const int id = saveNew(*doc);
        QVERIFY(id > 0);
        // Approved, so that a real write would meet the approval rule for some kinds.
        doc->Check();
        // A change made behind the document's back, which a write would overwrite with the loaded
        // Note.
        FacadeFixture::exec(QStringLiteral("update %1 set Note='elsewhere' where Id=%2")
                                    .arg(tableOf(kind))
                                    .arg(id));
        // The clerk is not the maker, so a write would raise the maker message.
        FacadeFixture::logInAs("clerk");
        MessageRecorder messages;
        doc->Save();
        // No message at all, so neither the maker nor the approval rule was consulted.
        QCOMPARE(shown(messages), QStringList());
        // The outside change survives, which proves nothing was written.
        QCOMPARE(DocumentsFixture::scalar(
                         QStringLiteral("select Note from %1 where Id=%2").arg(tableOf(kind)).arg(id))
                         .toString(),
                 QStringLiteral("elsewhere"));
    }

    // Only the maker saves or deletes a document.
    void makerOnly_data()
    {
        QTest::addColumn<QString>("kind");
        // True deletes the document, false edits its note and saves.
        QTest::addColumn<bool>("drop");
        QTest::newRow("save a note") << "sale" << false;
        QTest::newRow("delete a note") << "sale" << true;
        QTest::newRow("save a plan") << "plan" << false;
        QTest::newRow("delete an other receivable") << "shldin" << true;
    }
    void makerOnly()
    {
        QFETCH(QString, kind);
        QFETCH(bool, drop);
        auto doc = makeDocument(kind);
        const int id = saveNew(*doc);
        // The document was made by the first operator; the clerk now tries to change it.
        FacadeFixture::logInAs("clerk");
        MessageRecorder messages;
        if (drop) {
            doc->Drop();
        } else {
            doc->Header().DataSet()->Edit();
            doc->Header().NoteFld->setAsString("改过");
            doc->Save();
        }
        // Saving and deleting are refused with the same message.
        QCOMPARE(shown(messages), QStringList{"不能改变该单据,因为您不是该单据的编制人."});
        // The row still exists and its Note is unchanged; coalesce counts a null Note as empty.
        QCOMPARE(count(QStringLiteral("select count(*) from %1 where Id=%2 and coalesce(Note,'')=''")
                               .arg(tableOf(kind))
                               .arg(id)),
                 1);
        // After a refusal the document stays shown.
        QCOMPARE(doc->IsOpen(), true);
    }

    // Approved delivery notes, orders and quotations are refused; plans and the money
    // documents are saved and keep their approval.
    void approvedDocuments_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("refused");
        // refused is true only for sale, order and quotation.
        for (const QString &kind : kAllKinds)
            QTest::newRow(qPrintable(kind))
                    << kind << (kind == "sale" || kind == "order" || kind == "quotation");
    }
    void approvedDocuments()
    {
        QFETCH(QString, kind);
        QFETCH(bool, refused);
        auto doc = makeDocument(kind);
        const int id = saveNew(*doc);
        // Approve first, then edit the approved document.
        doc->Check();
        doc->Header().DataSet()->Edit();
        doc->Header().NoteFld->setAsString("改过");
        MessageRecorder messages;
        doc->Save();
        const QString note = DocumentsFixture::scalar(
                                     QStringLiteral("select Note from %1 where Id=%2")
                                             .arg(tableOf(kind))
                                             .arg(id))
                                     .toString();
        if (refused) {
            QCOMPARE(shown(messages), QStringList{"不能保存操作,因为该单据已经审核."});
            // The refused kinds leave the stored Note empty.
            QCOMPARE(note, QString());
            // The edit stays open so the typed change is not lost.
            QVERIFY(doc->IsEditing());
        } else {
            QCOMPARE(shown(messages), QStringList());
            QCOMPARE(note, QStringLiteral("改过"));
            // The accepted kinds keep their approver after the save.
            QCOMPARE(doc->Header().CheckmanFld->AsString(), QStringLiteral("sa"));
        }
    }

    // Approval writes the approver and the server's time; only the approver withdraws it,
    // and a document that is not approved answers as if another had approved it.
    void approval_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::addColumn<QString>("withdrawer");
        QTest::addColumn<bool>("withdrawn");
        // Only the operator who approved can withdraw.
        QTest::newRow("by the approver") << true << "sa" << true;
        QTest::newRow("by another operator") << true << "clerk" << false;
        // A document that was never approved is refused with the same message as when someone else
        // approved it.
        QTest::newRow("not approved") << false << "sa" << false;
    }
    void approval()
    {
        QFETCH(bool, approve);
        QFETCH(QString, withdrawer);
        QFETCH(bool, withdrawn);
        // A concrete delivery note manager, whose fields are reached directly.
        TSaleMgr doc;
        const int id = saveNew(doc);
        if (approve) {
            doc.Check();
            QCOMPARE(DocumentsFixture::scalar(QStringLiteral("select Checkman from sale where Id=%1").arg(id))
                             .toString(),
                     QStringLiteral("sa"));
            // CheckTime is the server's time, within two minutes of the test machine's clock.
            QVERIFY(qAbs(doc.CheckTimeFld->AsDateTime().secsTo(QDateTime::currentDateTime())) < 120);
        }
        // Switching operator after approving is what tells the approver apart from another
        // operator.
        FacadeFixture::logInAs(withdrawer);
        MessageRecorder messages;
        doc.UnCheck();
        const QVariant checkman =
                DocumentsFixture::scalar(QStringLiteral("select Checkman from sale where Id=%1").arg(id));
        if (withdrawn) {
            QCOMPARE(shown(messages), QStringList());
            QVERIFY(checkman.isNull());
            QVERIFY(doc.CheckmanFld->IsNull());
        } else {
            QCOMPARE(shown(messages), QStringList{"不能反审核该单据,因为您不是该单据的审核人."});
            // When nothing was approved, the null Checkman reads as an empty string.
            QCOMPARE(checkman.toString(), approve ? QStringLiteral("sa") : QString());
        }
    }

    // A command without its right says which right it needs and leaves the document shown.
    void rights_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("right");
        // Each row pairs a command with the right number it needs; the number is checked only
        // against the message.
        QTest::newRow("new note") << "sale" << "New" << 16;
        QTest::newRow("copy note") << "sale" << "Copy" << 16;
        QTest::newRow("approve note") << "sale" << "Check" << 17;
        QTest::newRow("new order") << "order" << "New" << 54;
        QTest::newRow("approve order") << "order" << "Check" << 55;
        QTest::newRow("new quotation") << "quotation" << "New" << 59;
        QTest::newRow("approve quotation") << "quotation" << "Check" << 58;
        QTest::newRow("new plan") << "plan" << "New" << 57;
        QTest::newRow("approve plan") << "plan" << "Check" << 56;
        QTest::newRow("new receipt") << "receipt" << "New" << 24;
        QTest::newRow("approve receipt") << "receipt" << "Check" << 26;
        QTest::newRow("new other receivable") << "shldin" << "New" << 23;
        QTest::newRow("approve other receivable") << "shldin" << "Check" << 25;
        QTest::newRow("new expense") << "outlay" << "New" << 63;
        QTest::newRow("approve expense") << "outlay" << "Check" << 64;
    }
    void rights()
    {
        QFETCH(QString, kind);
        QFETCH(QString, command);
        QFETCH(int, right);
        auto doc = makeDocument(kind);
        const int id = saveNew(*doc);
        // The clerk gets every right from 1 to 99 except the one under test, so only that right is
        // missing.
        QList<int> others;
        for (int n = 1; n < 100; ++n) {
            if (n != right)
                others << n;
        }
        FacadeFixture::logInAs("clerk", others);
        MessageRecorder messages;
        bool aborted = false;
        // A refused command throws EAbort, which is caught so the test can check the state it
        // left.
        try {
            if (command == "New")
                doc->New();
            else if (command == "Copy")
                doc->Copy();
            else
                doc->Check();
        } catch (const EAbort &) {
            aborted = true;
        }
        QVERIFY(aborted);
        QCOMPARE(shown(messages),
                 QStringList{QStringLiteral("对不起,您没有该功能的操作权限,请与管理员联系(%1).").arg(right)});
        // The saved document is still shown, not put in edit, and not approved.
        QVERIFY(doc->IsOpen() && !doc->IsEditing());
        QCOMPARE(doc->Header().IdFld->AsInteger(), id);
        QVERIFY(doc->Header().CheckmanFld->IsNull());
    }

    // Browsing by Id stops at both ends on the same document; while a search result is open,
    // browsing walks the documents found.
    void priorAndNext()
    {
        TSaleMgr doc;
        QList<int> ids;
        // Each save leaves the newest note open, so the document starts on ids[2].
        for (int i = 0; i < 3; ++i)
            ids << saveNew(doc);
        // The middle note moves to customer 2, so a search for customer 1 finds only the first and
        // last notes.
        FacadeFixture::exec("update sale set ClientId=2 where Id=:Id", {{"Id", ids[1]}});
        QCOMPARE(doc.IdFld->AsInteger(), ids[2]);
        int opened = 0;
        // Counts loads from here on.
        doc.OnAfterOpen = [&] { ++opened; };
        // Next at the last note stays on it but loads it again once.
        doc.Next();
        QCOMPARE(doc.IdFld->AsInteger(), ids[2]);
        QCOMPARE(opened, 1);
        doc.Prior();
        // Two steps back from ids[2] reach ids[0].
        doc.Prior();
        QCOMPARE(doc.IdFld->AsInteger(), ids[0]);
        // Prior at the first note stays there.
        doc.Prior();
        QCOMPARE(doc.IdFld->AsInteger(), ids[0]);
        doc.Next();
        QCOMPARE(doc.IdFld->AsInteger(), ids[1]);

        // Customer 1's notes only: the first and the last.
        doc.SaleWhere->ClientIdFld->setAsInteger(1);
        // Once a result is open, Prior and Next walk its rows instead of Ids: sorted by Id with
        // ids[0] and ids[2], First then Next gives ids[2].
        doc.SaleBillSums->Query(doc.SaleWhere.get());
        doc.SaleBillSums->GetDataSet()->setSort("Id");
        doc.SaleBillSums->GetDataSet()->First();
        doc.Next();
        QCOMPARE(doc.IdFld->AsInteger(), ids[2]);
        // The end of the result stops browsing just as the end of the table does.
        doc.Next();
        QCOMPARE(doc.IdFld->AsInteger(), ids[2]);
        doc.Prior();
        // Prior goes back over the skipped note ids[1] straight to ids[0].
        QCOMPARE(doc.IdFld->AsInteger(), ids[0]);
    }

    // Find goes through the finder window of its kind; until one is registered, the command
    // says it is not open yet.
    void find()
    {
        TOrderMgr doc;
        // The first order's Id is kept; the second order is left open.
        const int first = saveNew(doc);
        saveNew(doc);
        {
            MessageRecorder messages;
            // No finder is registered yet for orders.
            doc.Find();
            QCOMPARE(shown(messages), QStringList{CommandNotOpenText});
        }
        bool chosen = false;
        // SetFinderWindow returns the finder it replaces. This finder queries, places the result
        // on the first order and returns chosen, which says whether the user picked it.
        const auto previous = SetFinderWindow(TDocumentKind::Order, [&](TBillOps &d) {
            auto &order = dynamic_cast<TOrderMgr &>(d);
            order.OrderBillSums->Query(order.OrderWhere.get());
            order.OrderBillSums->GetDataSet()->Locate("Id", first);
            return chosen;
        });
        // Puts the earlier finder back when the test ends, even if a check fails, so other tests
        // see the registry as before.
        const auto restore = qScopeGuard([&] { SetFinderWindow(TDocumentKind::Order, previous); });
        // The finder returns false, so the document stays on the second order.
        doc.Find();
        QVERIFY(doc.IdFld->AsInteger() != first);
        chosen = true;
        // Now the finder returns true, and the located row is loaded.
        doc.Find();
        QCOMPARE(doc.IdFld->AsInteger(), first);
    }

    // Loading a document that is gone closes the document and says so; Cancel of a new
    // document goes back to the last one, or closes when there is none.
    void openingAndCancel()
    {
        TQuotationMgr doc;
        QStringList events;
        doc.OnAfterOpen = [&] { events << "open"; };
        doc.OnAfterClose = [&] { events << "close"; };
        doc.OnAfterNew = [&] { events << "new"; };
        {
            MessageRecorder messages;
            // No quotation exists, so Id 42 cannot be found and the message includes that Id.
            doc.OpenBill(42);
            QCOMPARE(shown(messages), QStringList{"对不起,找不到单据(42),请刷新检查."});
        }
        // The current document is closed before loading, and OnAfterOpen still fires even though
        // the document ends closed.
        QCOMPARE(events, (QStringList{"close", "open"}));
        QVERIFY(!doc.IsOpen());
        // OpenLast returns false when the table has no document.
        QVERIFY(!doc.OpenLast());
        doc.New();
        // Cancelling a new document with nothing saved leaves nothing open.
        doc.Cancel();
        QVERIFY(!doc.IsOpen());
        const int id = saveNew(doc);
        doc.New();
        doc.Cancel();
        // With a saved document, Cancel of a new one reopens the last saved document, not in edit.
        QCOMPARE(doc.IdFld->AsInteger(), id);
        QVERIFY(!doc.IsEditing());
        doc.DataSet()->Edit();
        doc.NoteFld->setAsString("不要了");
        doc.Cancel();
        // Cancel of an edit restores the stored Note, which is empty.
        QCOMPARE(doc.NoteFld->AsString(), QString());
    }

    // A delivery note a receipt refers to cannot be deleted: the user reads why and the note
    // stays. An unreferenced one goes with its lines after the confirmation.
    void drop_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("referenced");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("referenced note") << "sale" << true << true;
        QTest::newRow("note, not confirmed") << "sale" << false << false;
        QTest::newRow("note") << "sale" << false << true;
        // Approval does not stop an order from being deleted.
        QTest::newRow("approved order") << "order" << false << true;
        QTest::newRow("plan") << "plan" << false << true;
        QTest::newRow("receipt") << "receipt" << false << true;
    }
    void drop()
    {
        QFETCH(QString, kind);
        QFETCH(bool, referenced);
        QFETCH(bool, confirmed);
        auto doc = makeDocument(kind);
        const int id = saveNew(*doc);
        if (kind == "order")
            doc->Check();
        if (referenced) {
            // A receipt line pointing at the note through SaleId makes the note referenced.
            FacadeFixture::exec("insert into receipt(Id, Code, ClientId, Sign) values (1, 'FK1', 1, 1)");
            FacadeFixture::exec("insert into receiptdl(MastId, SaleId, SaleCode, dlPayFund) "
                                "values (1, :Id, 'x', 1)",
                                {{"Id", id}});
        }
        // The recorder's argument is the answer given to the delete confirmation.
        MessageRecorder messages(confirmed);
        int closed = 0;
        doc->OnAfterClose = [&] { ++closed; };
        doc->Drop();
        // Deleted only when the user confirms and nothing refers to the note.
        const bool gone = confirmed && !referenced;
        QCOMPARE(count(QStringLiteral("select count(*) from %1 where Id=%2").arg(tableOf(kind)).arg(id)),
                 gone ? 0 : 1);
        QCOMPARE(doc->IsOpen(), !gone);
        // OnAfterClose fires once exactly when the document is deleted.
        QCOMPARE(closed, gone ? 1 : 0);
        // Drop always asks first, whatever happens next.
        QCOMPARE(messages.messages.first().kind, MsgKind::ConfirmDelete);
        if (referenced) {
            // Two messages: the confirmation and the refusal.
            QCOMPARE(messages.count(), 2);
            const QString text = shown(messages).last();
            // The refusal wraps the database's own text between a fixed opening and closing.
            QVERIFY2(text.startsWith("不能删除该单据,可能的原因是其他业务已经引用过该单据.\r\n"
                                     "如果您有疑问,请将以下原文转达给我们的技术支持:\r\n\r\n"),
                     qPrintable(text));
            QVERIFY(text.endsWith("\r\n\r\n谢谢支持!"));
            // The refused note keeps the two lines saveNew gave it.
            QCOMPARE(lineIds(kind, id).size(), 2);
        }
        if (gone && doc->Lines())
            QCOMPARE(lineIds(kind, id).size(), 0);
    }

    // A delivery note from an order: the order's parties and every line with its goods,
    // attributes, unit, quantity, price and discount; no notes; amounts computed anew.
    void newFromOrder()
    {
        TOrderMgr order;
        order.New();
        fillHeader(order);
        order.ClientIdFld->setAsInteger(2);
        order.OldCodeFld->setAsString("纸质单号");
        // AddWare takes the goods Id and three attribute strings, all of which must reach the
        // note.
        order.Detail->AddWare(2, "蓝", "铜", "B-7");
        TDataSet *ol = order.Detail->DataSet();
        // The first line gets unit 2, quantity 3, price 10, discount 0.85 and a line note.
        ol->Edit();
        order.Detail->UnitIdFld->setAsInteger(2);
        order.Detail->QtyFld->setAsFloat(3);
        order.Detail->PriceFld->setAsFloat(10);
        order.Detail->DiscountFld->setAsFloat(0.85);
        order.Detail->dlNoteFld->setAsString("急");
        ol->Post();
        // The second line is goods 1, quantity 4, price 2.5.
        addLine(order, 1, 4, 2.5);
        order.Save();
        QVERIFY(order.IdFld->AsInteger() > 0);

        TSaleMgr note;
        note.NewFromOrder(order);
        QVERIFY(note.IsEditing());
        QCOMPARE(note.IdFld->AsInteger(), 0);
        QCOMPARE(note.ClientIdFld->AsInteger(), 2);
        // Department and salesman are carried over from what fillHeader set on the order.
        QCOMPARE(note.HouseIdFld->AsInteger(), 1);
        QCOMPARE(note.SalemanIdFld->AsInteger(), 1);
        // OldCode is not carried over to the note.
        QVERIFY(note.OldCodeFld->IsNull());
        TDataSet *nl = note.Detail->DataSet();
        QCOMPARE(nl->RecordCount(), 2);
        QCOMPARE(nl->RecNo(), 1);
        QCOMPARE(note.Detail->WareIdFld->AsInteger(), 2);
        QCOMPARE(note.Detail->WareColorFld->AsString(), QStringLiteral("蓝"));
        QCOMPARE(note.Detail->WareSizeFld->AsString(), QStringLiteral("铜"));
        QCOMPARE(note.Detail->WarePropFld->AsString(), QStringLiteral("B-7"));
        QCOMPARE(note.Detail->UnitIdFld->AsInteger(), 2);
        QCOMPARE(money(note.Detail->DiscountFld), QStringLiteral("0.85"));
        // The amount is computed anew: 3 × 10 × 0.85 = 25.50.
        QCOMPARE(money(note.Detail->FundFld), QStringLiteral("25.50"));
        // Line notes are not carried over.
        QCOMPARE(note.Detail->dlNoteFld->AsString(), QString());
        QCOMPARE(money(note.Detail->CostPriceFld), QStringLiteral("1.25"));
        nl->Next();
        // Second line: 4 × 2.5 = 10.00.
        QCOMPARE(money(note.Detail->FundFld), QStringLiteral("10.00"));
        note.Save();
        QVERIFY(note.IdFld->AsInteger() > 0);
        // Total after saving: 25.50 + 10.00 = 35.50.
        QCOMPARE(money(note.TotalFundFld), QStringLiteral("35.50"));
    }

    // An order from a quotation: every line undiscounted, so its amount is quantity x price
    // wherever it is computed again.
    void newFromQuotation()
    {
        TQuotationMgr quotation;
        quotation.New();
        quotation.ClientIdFld->setAsInteger(2);
        quotation.HouseIdFld->setAsInteger(1);
        quotation.SalemanIdFld->setAsInteger(2);
        quotation.Detail->AddWare(1, "红", "钢", "A-1");
        TDataSet *ql = quotation.Detail->DataSet();
        ql->Edit();
        quotation.Detail->UnitIdFld->setAsInteger(2);
        quotation.Detail->QtyFld->setAsFloat(3);
        // 3 × 19.99 = 59.97.
        quotation.Detail->PriceFld->setAsFloat(19.99);
        ql->Post();
        quotation.Save();
        QCOMPARE(money(quotation.Detail->FundFld), QStringLiteral("59.97"));

        TOrderMgr order;
        order.NewFromQuotation(quotation);
        QCOMPARE(order.ClientIdFld->AsInteger(), 2);
        QCOMPARE(order.SalemanIdFld->AsInteger(), 2);
        QCOMPARE(order.Detail->DataSet()->RecordCount(), 1);
        QCOMPARE(order.Detail->WareSizeFld->AsString(), QStringLiteral("钢"));
        QCOMPARE(order.Detail->UnitIdFld->AsInteger(), 2);
        // Quotation lines arrive undiscounted, so the order's amount stays quantity × price.
        QCOMPARE(money(order.Detail->DiscountFld), QStringLiteral("1.00"));
        QCOMPARE(money(order.Detail->FundFld), QStringLiteral("59.97"));
        order.Save();
        const int id = order.IdFld->AsInteger();
        QVERIFY(id > 0);
        // The stored factors still give 59.97; QCOMPARE on doubles allows for binary rounding.
        QCOMPARE(DocumentsFixture::scalar(
                         QStringLiteral("select Qty*Price*Discount from orderfrmdl where MastId=%1").arg(id))
                         .toDouble(),
                 59.97);
    }

    // Totals equal the sum of the lines as they are shown, to the cent.
    void totals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QList<double>>("prices");
        QTest::addColumn<double>("freight");
        QTest::addColumn<double>("allowance");
        QTest::addColumn<QString>("total");
        QTest::newRow("note with freight and allowance")
                << "sale" << QList<double>{1, 1} << QList<double>{100, 50.5} << 20.0 << 10.0
                << "160.50";
        // 120 + 80.5 = 200.50, no header adjustments.
        QTest::newRow("order") << "order" << QList<double>{1, 1} << QList<double>{120, 80.5} << 0.0
                               << 0.0 << "200.50";
        // 3 x 0.335 is 1.005 on paper, a hair less in binary: each line shows 1.01.
        QTest::newRow("half cents of three lines")
                << "sale" << QList<double>{3, 3, 3} << QList<double>{0.335, 0.335, 0.335} << 0.0
                << 0.0 << "3.03";
        // 3 × 19.99 = 59.97 plus a 0.005 line that shows as 0.01, giving 59.98; summing the raw
        // values would round to 59.97.
        QTest::newRow("quotation") << "quotation" << QList<double>{3, 1}
                                   << QList<double>{19.99, 0.005} << 0.0 << 0.0 << "59.98";
    }
    void totals()
    {
        QFETCH(QString, kind);
        QFETCH(QList<double>, quantities);
        QFETCH(QList<double>, prices);
        QFETCH(double, freight);
        QFETCH(double, allowance);
        QFETCH(QString, total);
        // Prices are kept to three decimals so 0.335 and 0.005 survive entry unrounded.
        gPriceFormat = QStringLiteral("0.000");
        auto doc = makeDocument(kind);
        doc->New();
        fillHeader(*doc);
        for (int i = 0; i < quantities.size(); ++i)
            addLine(*doc, 1, quantities[i], prices[i]);
        // Only delivery notes have freight and allowance fields.
        if (kind == "sale") {
            headerField(*doc, "Transcosts")->setAsFloat(freight);
            headerField(*doc, "DiscountFund")->setAsFloat(allowance);
        }
        doc->Save();
        QVERIFY(doc->Header().IdFld->AsInteger() > 0);
        // The shown total and the stored total must both match.
        QCOMPARE(money(headerField(*doc, "TotalFund")), total);
        QCOMPARE(QString::number(DocumentsFixture::scalar(
                                         QStringLiteral("select TotalFund from %1").arg(tableOf(kind)))
                                         .toDouble(),
                                 'f', 2),
                 total);
    }

    // Goods lines without a packaging unit are refused: the reports join lines to units.
    void unitRequired_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sale") << "sale";
        QTest::newRow("order") << "order";
        QTest::newRow("quotation") << "quotation";
    }
    void unitRequired()
    {
        QFETCH(QString, kind);
        auto doc = makeDocument(kind);
        doc->New();
        fillHeader(*doc);
        addLine(*doc, 1, 2, 3);
        // Two lines, then the unit of the last one is cleared.
        addLine(*doc, 2, 2, 3);
        auto *lines = static_cast<TWareDetail *>(doc->Lines());
        lines->DataSet()->Last();
        lines->DataSet()->Edit();
        lines->UnitIdFld->Clear();
        lines->DataSet()->Post();
        // Moving to the first line lets the check show that Save moves the cursor to the line at
        // fault.
        lines->DataSet()->First();
        MessageRecorder messages;
        doc->Save();
        QCOMPARE(shown(messages), QStringList{"必须填写包装单位"});
        // The cursor now rests on the second line, the one without a unit.
        QCOMPARE(lines->DataSet()->RecNo(), 2);
        // Nothing is written, not even the header.
        QCOMPARE(count(QStringLiteral("select count(*) from %1").arg(tableOf(kind))), 0);
        QVERIFY(doc->IsEditing());
    }

    // Required fields, in their order, and the refusal of a document without lines.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<QString>("message");
        // An empty message means the document must save with no message at all.
        QTest::newRow("note without department") << "sale" << "HouseId" << true << "必须填写部门";
        QTest::newRow("note without lines") << "sale" << "" << false
                                            << "明细不能为空,至少需要添加一条记录.";
        QTest::newRow("order without customer") << "order" << "ClientId" << true << "必须填写客户";
        // The order saves without TypeId, as the quotation does without a customer.
        QTest::newRow("order without type") << "order" << "TypeId" << true << "";
        QTest::newRow("quotation without customer") << "quotation" << "ClientId" << true << "";
        QTest::newRow("note without salesman") << "sale" << "SalemanId" << true << "必须填写销售员";
        QTest::newRow("other receivable without handler") << "shldin" << "HandmanId" << false
                                                          << "必须填写经手人";
        QTest::newRow("quotation without date") << "quotation" << "BizDate" << true << "必须填写日期";
        QTest::newRow("plan without lines") << "plan" << "" << false << "";
        QTest::newRow("receipt without account") << "receipt" << "BankId" << false
                                                 << "必须填写账户";
        // A receipt with only a prefund and no lines is accepted.
        QTest::newRow("receipt of advance money only") << "receipt" << "" << false << "";
        QTest::newRow("expense without customer") << "outlay" << "ClientId" << false << "";
        QTest::newRow("expense without item") << "outlay" << "ItemId" << false << "必须填写费用名称";
    }
    void requiredFields()
    {
        QFETCH(QString, kind);
        QFETCH(QString, emptied);
        QFETCH(bool, withLines);
        QFETCH(QString, message);
        auto doc = makeDocument(kind);
        doc->New();
        fillHeader(*doc);
        // The prefund gives a receipt without lines something to record.
        if (kind == "receipt")
            headerField(*doc, "Prefund")->setAsFloat(100);
        if (withLines)
            addLine(*doc, 1, 2, 3);
        if (!emptied.isEmpty())
            doc->Header().DataSet()->FieldByName(emptied)->Clear();
        MessageRecorder messages;
        doc->Save();
        // The header table is empty at the start of each row, so a count of one means this Save
        // wrote it.
        const bool saved = count(QStringLiteral("select count(*) from %1").arg(tableOf(kind))) == 1;
        if (message.isEmpty()) {
            QCOMPARE(shown(messages), QStringList());
            QVERIFY(saved);
        } else {
            QCOMPARE(messages.count(), 1);
            // A key field is named by the caption the user sees beside its control.
            QCOMPARE(shown(messages).first(), message);
            QVERIFY(!saved);
        }
    }

    // The price a line added through AddWare suggests, by the price option of its document.
    void suggestedPrice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("fund");
        QTest::newRow("note, goods price") << "sale" << 0 << "8.00" << "16.00";
        QTest::newRow("note, last quotation") << "sale" << 1 << "7.50" << "15.00";
        QTest::newRow("order, last quotation") << "order" << 1 << "7.50" << "15.00";
        QTest::newRow("order, no suggestion") << "order" << 2 << "" << "";
        QTest::newRow("note, never quoted to the customer") << "sale" << -1 << "" << "";
    }
    void suggestedPrice()
    {
        QFETCH(QString, kind);
        QFETCH(int, option);
        QFETCH(QString, price);
        QFETCH(QString, fund);
        // Two quotations of the same day to customer 1: the later line decides.
        FacadeFixture::exec("insert into quotationfrm(Id, Code, ClientId, BizDate) values (1, 'Q1', 1, '2024-05-01')");
        FacadeFixture::exec("insert into quotationfrm(Id, Code, ClientId, BizDate) values (2, 'Q2', 1, '2024-05-01')");
        FacadeFixture::exec("insert into quotationfrmdl(dlId, MastId, WareId, Price) values (5, 2, 1, 6.5)");
        FacadeFixture::exec("insert into quotationfrmdl(dlId, MastId, WareId, Price) values (9, 1, 1, 7.5)");
        // A negative option means option 1 with a customer who has no quotation, so there is
        // nothing to suggest.
        gSalePriceOption = gOrderPriceOption = option < 0 ? 1 : option;
        auto doc = makeDocument(kind);
        doc->New();
        fillHeader(*doc);
        if (option < 0)
            headerField(*doc, "ClientId")->setAsInteger(2);
        auto *lines = static_cast<TWareDetail *>(doc->Lines());
        lines->AddWare(1, "", "", "");
        TDataSet *ds = lines->DataSet();
        // A new line starts undiscounted.
        QCOMPARE(money(ds->FieldByName("Discount")), QStringLiteral("1.00"));
        ds->Edit();
        // Quantity 2 makes the amount twice the price, e.g. 2 × 7.50 = 15.00; with no price both
        // stay empty.
        lines->QtyFld->setAsFloat(2);
        ds->Post();
        QCOMPARE(money(ds->FieldByName("Price")), price);
        QCOMPARE(money(ds->FieldByName("Fund")), fund);
    }

    // The header of a receipt follows its lines: PayFund and DisFund are their sums.
    void receiptSums()
    {
        insertSaleNote(1, "CG24010001");
        insertSaleNote(2, "CG24010002");
        TReceiptBill doc;
        doc.New();
        fillHeader(doc);
        doc.PrefundFld->setAsFloat(100);
        // AddSale takes the note's Id, its Code and the amount paid against it.
        doc.Detail->AddSale(1, "CG24010001", 300);
        doc.Detail->AddSale(2, "CG24010002", 200.5);
        doc.Detail->DataSet()->Edit();
        // The discount goes on the current line, the second one added.
        doc.Detail->dlDisFundFld->setAsFloat(0.5);
        doc.Detail->DataSet()->Post();
        // PayFund is 300 + 200.5 = 500.50, updated while the lines are entered.
        QCOMPARE(money(doc.PayFundFld), QStringLiteral("500.50"));
        QCOMPARE(money(doc.DisFundFld), QStringLiteral("0.50"));
        // 600.50 is the prefund of 100 plus PayFund 500.50.
        QCOMPARE(money(doc.TotalFundCalcFld), QStringLiteral("600.50"));
        doc.Save();
        QCOMPARE(money(doc.PayFundFld), QStringLiteral("500.50"));
        // After saving, the lines are back on their first row.
        QCOMPARE(doc.Detail->SaleCodeFld->AsString(), QStringLiteral("CG24010001"));
        doc.Detail->Delete();
        // Deleting both lines puts the saved receipt into edit and brings both sums to zero.
        doc.Detail->Delete();
        QVERIFY(doc.IsEditing());
        QCOMPARE(money(doc.PayFundFld), QStringLiteral("0.00"));
        QCOMPARE(money(doc.DisFundFld), QStringLiteral("0.00"));
    }

    // Print hands the header (and the lines) to the print window of the document's group.
    void print_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("group");
        // The kinds without lines hand over only their header, so they show one dataset.
        QTest::addColumn<int>("sets");
        QTest::newRow("note") << "sale" << 1 << 2;
        QTest::newRow("order") << "order" << 48 << 2;
        QTest::newRow("quotation") << "quotation" << 55 << 2;
        QTest::newRow("plan") << "plan" << 54 << 2;
        QTest::newRow("receipt") << "receipt" << 5 << 2;
        QTest::newRow("other receivable") << "shldin" << 6 << 1;
        QTest::newRow("expense") << "outlay" << 59 << 1;
    }
    void print()
    {
        QFETCH(QString, kind);
        QFETCH(int, group);
        QFETCH(int, sets);
        auto doc = makeDocument(kind);
        saveNew(*doc);
        int shownGroup = -1;
        QList<TDataSet *> shown;
        // ModalScript handles the modal print window: it records what it was given and rejects it
        // so Print returns.
        ModalScript script({[&](QWidget *w) {
            auto *frm = qobject_cast<TReporterFrm *>(w);
            // A failed QVERIFY here only returns from the lambda; the checks after Print still
            // report the failure.
            QVERIFY(frm);
            shownGroup = frm->GroupId();
            shown = frm->Reper()->DataSets();
            frm->reject();
        }});
        doc->Print();
        QCOMPARE(shownGroup, group);
        QCOMPARE(shown.size(), sets);
        // The print window gets the document's own dataset objects, compared by pointer.
        QCOMPARE(shown.first(), doc->Header().DataSet());
        if (sets == 2)
            QCOMPARE(shown.last(), doc->Lines()->DataSet());
    }
};

// Generates main() for this test object; the .moc include supplies its Q_OBJECT code.
QTEST_MAIN(TestFacade)
#include "test_facade.moc"
