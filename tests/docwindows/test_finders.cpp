/*
 * Exercises the document finder dialogs through their own widgets, as a user would. Each test
 * saves documents through the fixture helpers, and findWith hands the open finder to a callback.
 * The callback clicks the query button, edits criteria or presses keys, then compares the Ids in
 * ResultSet with the saved ones. Afterwards the test checks which document the owning object
 * holds. QtTest runs init before and cleanup after every test function, so each one starts from
 * FINDER_SETUP on the shared fixture.
 */
#include "FinderFixture.h"
#include "docwindows/FnBillFinder.h"
#include "docwindows/PlanFinder.h"
#include "platform/dataset/DBCtrls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

namespace {

// Types text into a control as the keyboard would, Chinese included.
void typeInto(QWidget *w, const QString &text)
{
    // Focus comes first so the control takes the events as keyboard input. Key_unknown with the
    // character as event text lets characters through that have no key code of their own, such as
    // Chinese.
    w->setFocus(Qt::OtherFocusReason);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The current record's Id of a result.
int currentId(TDataSet *ds)
{
    // Reads only the current record, so the caller must position the data set first.
    return ds->FieldByName(QStringLiteral("Id"))->AsInteger();
}

} // namespace

class TestFinders : public QObject
{
    Q_OBJECT

private:
    // One fixture serves every test function; init and cleanup bracket each use of it.
    FinderFixture f;

private Q_SLOTS:
    void init() { FINDER_SETUP(f); }
    void cleanup() { f.tearDown(); }

    // Every document's Find opens its own finder: "打开" does nothing before a query; after
    // "查询" the chosen row closes the finder and the document class loads that document.
    void findOpensChosenDocument_data()
    {
        // kind is passed to makeDocument, window and caption are the expected objectName and
        // title, and layoutKey is compared with the result grid's Tag.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("layoutKey");
        QTest::newRow("sale") << "sale" << "SaleFinderFrm" << "发货查找" << 212;
        QTest::newRow("order") << "order" << "OrderFinderFrm" << "订单查找" << 253;
        QTest::newRow("quotation") << "quotation" << "QuotationFinderFrm" << "报价查找" << 262;
        QTest::newRow("plan") << "plan" << "PlanFinderFrm" << "计划查找" << 260;
        // The three money kinds share one finder class and caption, so only the grid Tag tells
        // their rows apart.
        QTest::newRow("receipt") << "receipt" << "FnBillFinderFrm" << "查找" << 229;
        QTest::newRow("shldin") << "shldin" << "FnBillFinderFrm" << "查找" << 230;
        QTest::newRow("outlay") << "outlay" << "FnBillFinderFrm" << "查找" << 281;
    }
    void findOpensChosenDocument()
    {
        QFETCH(QString, kind);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(int, layoutKey);
        auto doc = makeDocument(kind);
        QList<int> ids;
        // Three documents on consecutive days; ids keeps them in save order, which is also the
        // order the query is expected to list them.
        for (int day : {5, 6, 7})
            ids << saveDocument(*doc, 1, QDate(2024, 3, day));
        // A 0 Id would make the later list comparisons meaningless, so every save must have
        // produced one.
        QVERIFY(!ids.contains(0));
        // The document now holds the last save, ids[2], so loading ids[0] later is a visible
        // change.
        QCOMPARE(doc->Header().IdFld->AsInteger(), ids[2]);

        // QVERIFY inside the lambda returns only from the lambda, so the outcome is carried out in
        // this flag and verified after findWith returns.
        bool closed = false;
        findWith(*doc, [&](TFinderBaseFrm *finder) {
            QCOMPARE(finder->objectName(), window);
            QCOMPARE(finder->windowTitle(), caption);
            QCOMPARE(finder->DBGrid1->Tag(), layoutKey);
            // Open before any query: the dialog must stay up.
            finder->btnOk1->click();
            QVERIFY(finder->isVisible());
            finder->Button2->click();
            QCOMPARE(listedIds(finder->ResultSet()), ids);
            // Locate makes ids[0] the current record, which the next click on open should load.
            QVERIFY(finder->ResultSet()->Locate(QStringLiteral("Id"), ids[0]));
            finder->btnOk1->click();
            // Closing alone is not enough; the dialog must also have ended as Accepted.
            closed = !finder->isVisible() && finder->result() == QDialog::Accepted;
        });
        QVERIFY(closed);
        QCOMPARE(doc->Header().IdFld->AsInteger(), ids[0]);
        // Loading through the finder leaves the document in browse, not in edit.
        QVERIFY(!doc->IsEditing());
    }

    // A result without documents opens nothing, neither by button nor by keyboard; the
    // document stays as it was.
    void emptyResultOpensNothing()
    {
        TSaleMgr doc;
        const int id = saveDocument(doc, 1, QDate(2024, 3, 5));
        // The stub always returns customer 2, and only customer 1 has a document here, so the
        // query finds nothing.
        TClientIdFld::setPicker([](int) { return std::optional<int>(2); });
        findWith(doc, [&](TFinderBaseFrm *finder) {
            part<QPushButton>(finder, "btnClient1")->click();
            finder->Button2->click();
            TDataSet *ds = finder->ResultSet();
            // Active but empty separates "queried, nothing found" from "never queried".
            QVERIFY(ds->Active());
            QVERIFY(ds->IsEmpty());
            finder->btnOk1->click();
            QVERIFY(finder->isVisible());
            // The grid's Enter path is checked separately from the button, because it is a second
            // way to open.
            finder->DBGrid1->setFocus();
            QTest::keyClick(finder->DBGrid1, Qt::Key_Return);
            QVERIFY(finder->isVisible());
        });
        QCOMPARE(doc.IdFld->AsInteger(), id);
        QVERIFY(!doc.IsEditing());
    }

    // The customer chosen with "..." narrows the result to that customer's documents;
    // Delete in the customer box takes it away again; "重置" empties every criterion.
    void customerNarrowsAndResetClears_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("sale") << "sale";
        QTest::newRow("order") << "order";
        QTest::newRow("quotation") << "quotation";
    }
    void customerNarrowsAndResetClears()
    {
        QFETCH(QString, kind);
        auto doc = makeDocument(kind);
        // a and c belong to customer 1 and b to customer 2; the stub picks customer 2, so the
        // first query must list only b.
        const int a = saveDocument(*doc, 1, QDate(2024, 3, 5));
        const int b = saveDocument(*doc, 2, QDate(2024, 3, 6));
        const int c = saveDocument(*doc, 1, QDate(2024, 3, 7));
        TClientIdFld::setPicker([](int) { return std::optional<int>(2); });

        findWith(*doc, [&](TFinderBaseFrm *finder) {
            auto *client = part<TDBEdit>(finder, "edtClient1");
            QVERIFY(client);
            part<QPushButton>(finder, "btnClient1")->click();
            QCOMPARE(client->text(), QStringLiteral("客户2"));
            finder->Button2->click();
            QCOMPARE(listedIds(finder->ResultSet()), QList<int>{b});

            client->setFocus();
            // Delete in the customer box clears the customer; with no customer, all three
            // documents come back.
            QTest::keyClick(client, Qt::Key_Delete);
            QVERIFY(client->text().isEmpty());
            finder->Button2->click();
            QCOMPARE(listedIds(finder->ResultSet()), (QList<int>{a, b, c}));

            // Several criteria at once, then all of them gone.
            part<QPushButton>(finder, "btnClient1")->click();
            // The criteria live in the data set behind DataSource2, so BeginDate is written
            // directly to its field rather than through a widget.
            TDataSet *where = finder->DataSource2->DataSet();
            where->FieldByName(QStringLiteral("BeginDate"))
                    ->setAsDateTime(QDateTime(QDate(2024, 3, 6), QTime(0, 0)));
            // The goods-number box has one of two names depending on the finder, so both are
            // tried.
            auto *code = finder->findChild<TDBEdit *>(QStringLiteral("edtWareCode1"));
            if (!code)
                code = finder->findChild<TDBEdit *>(QStringLiteral("edtWareCodeX1"));
            QVERIFY(code);
            typeInto(code, QStringLiteral("无此货号"));
            finder->Button2->click();
            // A goods number that matches nothing empties the result whatever the other criteria
            // say.
            QVERIFY(finder->ResultSet()->IsEmpty());
            finder->Button3->click();
            // Only Data fields are stored criteria; calculated or lookup fields are skipped.
            // UnFinished resets to false, and every other field resets to null.
            for (TField *field : where->Fields()) {
                if (field->FieldKind() != TFieldKind::Data)
                    continue;
                if (field->FieldName() == QLatin1String("UnFinished"))
                    QCOMPARE(field->AsBoolean(), false);
                else
                    QVERIFY2(field->IsNull(), qPrintable(field->FieldName()));
            }
            QVERIFY(client->text().isEmpty());
            finder->Button2->click();
            QCOMPARE(listedIds(finder->ResultSet()), (QList<int>{a, b, c}));
        });
        // Nothing was opened from the finder, so the document still holds c, the last one saved.
        QCOMPARE(doc->Header().IdFld->AsInteger(), c);
    }

    // What is typed into a text criterion narrows the result once Enter is pressed in it.
    void textCriteriaNarrow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("first"); // the document with goods 1, else the one with goods 2
        QTest::newRow("sale goods number") << "sale" << "edtWareCode1" << "LS" << true;
        QTest::newRow("sale goods name") << "sale" << "edtWareName1" << "螺母" << false;
        QTest::newRow("sale search code") << "sale" << "edtWareLookId1" << "ls" << true;
        QTest::newRow("order search code") << "order" << "edtWareLookIdX1" << "lm" << false;
        QTest::newRow("order goods name") << "order" << "edtWareNameX1" << "螺丝" << true;
        QTest::newRow("quotation document number") << "quotation" << "edtCode1" << "0002" << false;
        QTest::newRow("quotation goods name") << "quotation" << "edtWareName1" << "螺丝" << true;
        QTest::newRow("plan document number") << "plan" << "edtCode1" << "0001" << true;
        QTest::newRow("plan goods number") << "plan" << "edtWareCode1" << "LM" << false;
    }
    void textCriteriaNarrow()
    {
        QFETCH(QString, kind);
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(bool, first);
        // Goods 1 gets a number and search code starting "LS"/"ls", and goods 2 gets "LM"/"lm".
        // Each text row therefore picks exactly one of the two documents below.
        FinderFixture::exec("update ware set Code='LS-01', LookId='ls' where Id=1");
        FinderFixture::exec("update ware set Code='LM-02', LookId='lm' where Id=2");
        auto doc = makeDocument(kind);
        // The last argument lists the goods of the lines: a has goods 1, b has goods 2.
        const int a = saveDocument(*doc, 1, QDate(2024, 3, 5), {1});
        const int b = saveDocument(*doc, 1, QDate(2024, 3, 6), {2});
        findWith(*doc, [&](TFinderBaseFrm *finder) {
            auto *edit = finder->findChild<TDBEdit *>(control);
            QVERIFY2(edit, qPrintable(control));
            typeInto(edit, text);
            // Confirms every typed character arrived before Enter is pressed.
            QCOMPARE(edit->text(), text);
            QTest::keyClick(edit, Qt::Key_Return);
            // Enter in a criterion runs the query; it does not open a document or close the
            // dialog.
            QVERIFY(finder->isVisible());
            QCOMPARE(listedIds(finder->ResultSet()), QList<int>{first ? a : b});
        });
    }

    // The shared finder's dates: unchecked they limit nothing; a checked one limits from or
    // to its day, whatever the time of day the picker holds.
    void moneyFinderDateBounds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QDate>("from"); // null: not checked
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("expected"); // indexes of the documents of 10 Jan, Feb, Mar
        QTest::newRow("neither") << "shldin" << QDate() << QDate() << QList<int>{0, 1, 2};
        // From 10 Feb at 15:30 still includes the 10 Feb document, so the result is indexes 1 and
        // 2. With the upper bound at 10 Feb the Jan and Feb documents remain.
        QTest::newRow("first only") << "shldin" << QDate(2024, 2, 10) << QDate() << QList<int>{1, 2};
        QTest::newRow("second only") << "shldin" << QDate() << QDate(2024, 2, 10) << QList<int>{0, 1};
        QTest::newRow("both") << "shldin" << QDate(2024, 2, 1) << QDate(2024, 2, 28) << QList<int>{1};
        QTest::newRow("receipts from") << "receipt" << QDate(2024, 3, 10) << QDate() << QList<int>{2};
        QTest::newRow("expenses, neither") << "outlay" << QDate() << QDate() << QList<int>{0, 1, 2};
    }
    void moneyFinderDateBounds()
    {
        QFETCH(QString, kind);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, expected);
        auto doc = makeDocument(kind);
        QList<int> ids;
        for (int month : {1, 2, 3})
            ids << saveDocument(*doc, 1, QDate(2024, month, 10));
        QList<int> wanted;
        for (int i : expected)
            wanted << ids[i];

        findWith(*doc, [&](TFinderBaseFrm *window) {
            // The cast fails for any finder other than the shared money one; every row here uses a
            // money kind.
            auto *finder = qobject_cast<TFnBillFinderFrm *>(window);
            QVERIFY(finder);
            for (TDateTimePicker *picker : {finder->dtpBeginDate1, finder->dtpEndDate1}) {
                QVERIFY(!picker->Checked());
                // Both pickers start unchecked on the fixture's fixed clock value.
                QCOMPARE(picker->DateTime(), kWorkstationNow);
            }
            // A bound checked by mistake is gone after "重置".
            finder->dtpBeginDate1->setChecked(true);
            finder->Button3->click();
            QVERIFY(!finder->dtpBeginDate1->Checked());

            // A time well into the bound day makes the expected rows hold only if the bound is
            // taken as the whole day.
            const QTime afternoon(15, 30);
            if (from.isValid()) {
                // Clicking the picker's own check box follows the user's path. The reset above
                // left it unchecked, so one click checks it.
                finder->dtpBeginDate1->CheckBox->click();
                finder->dtpBeginDate1->setDateTime(QDateTime(from, afternoon));
            }
            if (to.isValid()) {
                finder->dtpEndDate1->CheckBox->click();
                finder->dtpEndDate1->setDateTime(QDateTime(to, afternoon));
            }
            finder->Button2->click();
            QCOMPARE(listedIds(finder->ResultSet()), wanted);
        });
    }

    // Enter in the result grid and a double click open the current document; Esc cancels.
    void keyboardAndMouse_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("opens");
        QTest::newRow("enter in grid") << "enter" << true;
        QTest::newRow("double click") << "double" << true;
        QTest::newRow("escape") << "escape" << false;
    }
    void keyboardAndMouse()
    {
        QFETCH(QString, action);
        QFETCH(bool, opens);
        TSaleMgr doc;
        QList<int> ids;
        for (int day : {5, 6, 7})
            ids << saveDocument(doc, 1, QDate(2024, 3, day));
        int chosen = 0;
        findWith(doc, [&](TFinderBaseFrm *finder) {
            finder->Button2->click();
            TDataSet *ds = finder->ResultSet();
            // Sorting by Id and going to First makes the lowest Id current, ids[0]. That differs
            // from ids[2], which the document holds, so opening it can be observed.
            ds->setSort(QStringLiteral("Id"));
            ds->First();
            chosen = currentId(ds);
            QVERIFY(chosen != ids[2]);
            if (action == u"enter") {
                finder->DBGrid1->setFocus();
                QTest::keyClick(finder->DBGrid1, Qt::Key_Return);
            } else if (action == u"double") {
                // The cell in column 1 of row 0 is clicked; an invalid rect would mean the grid
                // has no such visible cell.
                const QRect cell = finder->DBGrid1->visualRect(finder->DBGrid1->model()->index(0, 1));
                QVERIFY(cell.isValid());
                QWidget *viewport = finder->DBGrid1->viewport();
                // A press and release precede the double click, as they do when a real double
                // click arrives.
                QTest::mousePress(viewport, Qt::LeftButton, {}, cell.center());
                QTest::mouseRelease(viewport, Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(viewport, Qt::LeftButton, {}, cell.center());
            } else {
                // Escape goes to the dialog itself, not to the grid.
                QTest::keyClick(finder, Qt::Key_Escape);
            }
            QVERIFY(!finder->isVisible());
        });
        // Enter and double click load chosen; after Escape the document keeps ids[2].
        QCOMPARE(doc.IdFld->AsInteger(), opens ? chosen : ids[2]);
    }

    // The plan finder starts from cleared criteria, except the goods class the caller chose.
    void planFinderStartsCleared()
    {
        TPlanMgr doc;
        const int id = saveDocument(doc, 0, QDate(2024, 3, 5));
        // Criteria set on the document before the finder opens. The number must come back empty
        // while the goods class survives.
        doc.PlanWhere->CodeFld->setAsString(QStringLiteral("PL-无"));
        doc.PlanWhere->WareClassIdFld->setAsString(QStringLiteral("01"));
        findWith(doc, [&](TFinderBaseFrm *finder) {
            QVERIFY(part<TDBEdit>(finder, "edtCode1")->text().isEmpty());
            QCOMPARE(doc.PlanWhere->WareClassIdFld->AsString(), QStringLiteral("01"));
            finder->Button2->click();
            // The class limits nothing in the plan list: every plan is there.
            QCOMPARE(listedIds(finder->ResultSet()), QList<int>{id});
        });
    }
};

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT class lives in this
// .cpp.
QTEST_MAIN(TestFinders)
#include "test_finders.moc"
