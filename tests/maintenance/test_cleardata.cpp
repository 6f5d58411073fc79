// Clearing business data or all data through "数据清理", on both engines.

#include "MaintenanceFixtures.h"
#include "TestSupport.h"
#include "data/Operators.h"
#include "maintenance/ClearData.h"
#include "maintenance/DatabaseBackup.h"
#include "masterdata/Objs.h"
#include "platform/core/Guard.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace {

// The tables that clearing never touches.
const QStringList Kept
        = {"saletype", "orderfrmtype", "unit",   "shouldin_item", "operator", "options",
           "keyvalue", "Company",      "report", "link",          "backup"};

// Builds a table-to-row-count map. Whole maps are compared, so a change in any listed table fails
// the check.
QMap<QString, qint64> counts(const QStringList &tables)
{
    QMap<QString, qint64> out;
    for (const QString &t : tables)
        out.insert(t, fixtures::count(t));
    return out;
}

} // namespace

class TestClearData : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        // "sa" is loaded first because ExecClearData checks the operator's rights before opening
        // the dialog, as needsRight9 shows.
        QVERIFY(gOperator->Load(QStringLiteral("sa")));
        PELMAR_FILL_FIRM(20);
        // Every table is filled, so that "kept" and "emptied" say something.
        for (const QString &t : DocumentTables() + MasterDataTables() + Kept)
            QVERIFY2(fixtures::count(t) > 0, qPrintable(t));
    }
    void cleanup()
    {
        // The operator is cleared before the database goes, so the next test starts with nobody
        // logged in.
        gOperator->Clear();
        db.reset();
    }

    // The dialog refuses to close without a range and while the user does not confirm; then
    // nothing is deleted.
    void refusals_data()
    {
        QTest::addColumn<int>("choice"); // 0 none, 1 business, 2 all
        QTest::addColumn<QStringList>("messages");
        // Choice 0 clicks no radio button before OK. Choice 2 picks all data and then meets the
        // confirmation.
        QTest::newRow("no range chosen") << 0 << QStringList {"\r\n必须选择要清除的数据范围!\t"};
        QTest::newRow("confirmation cancelled")
                << 2 << QStringList {"\r您确定要删除 所选中的数据 吗?\t\t"};
    }
    void refusals()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, messages);
        const QMap<QString, qint64> before = counts(DocumentTables() + MasterDataTables());
        // The false given here is the answer the confirmation receives, which is how the
        // "confirmation cancelled" row declines it.
        MessageRecorder recorder(false);
        bool stayedOpen = false;
        // The first step picks the range and presses OK. The second step sees which window is
        // modal next: if it is still the dialog, the refusal kept it open, and Cancel closes it so
        // ExecClearData returns.
        ModalScript script {[&](QWidget *w) {
                                auto *frm = qobject_cast<TClearDataFrm *>(w);
                                if (!frm)
                                    return;
                                if (choice == 1)
                                    frm->RadioButton1->click();
                                else if (choice == 2)
                                    frm->RadioButton2->click();
                                frm->OkBtn1->click();
                            },
                            [&](QWidget *w) {
                                stayedOpen = qobject_cast<TClearDataFrm *>(w) != nullptr;
                                if (auto *frm = qobject_cast<TClearDataFrm *>(w))
                                    frm->CancelBtn1->click();
                            }};
        ExecClearData();
        // finished() shows both steps ran, so the dialog really came back after the refusal.
        QVERIFY(script.finished());
        QVERIFY(stayedOpen);
        QCOMPARE(recorder.texts(), messages);
        // Document and master data counts must match the snapshot taken before the dialog.
        QCOMPARE(counts(DocumentTables() + MasterDataTables()), before);
    }

    // Business data: the documents go, the master data stays. All data: the master data goes
    // too; the fixed rows and settings stay in both.
    void clearing_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("business data only") << false;
        QTest::newRow("all data") << true;
    }
    void clearing()
    {
        QFETCH(bool, all);
        // The customer set is opened so the end of the test can see whether the in-memory copy is
        // refreshed after clearing.
        OpenGlobalSet(gClientSet);
        const QMap<QString, qint64> master = counts(MasterDataTables());
        const QMap<QString, qint64> kept = counts(Kept);
        const QStringList fixed = {"saletype", "orderfrmtype", "operator", "backup"};
        // true answers the confirmation, so the clearing goes ahead.
        MessageRecorder recorder(true);
        ModalScript script {[&](QWidget *w) {
            auto *frm = qobject_cast<TClearDataFrm *>(w);
            if (!frm)
                return;
            (all ? frm->RadioButton2 : frm->RadioButton1)->click();
            frm->OkBtn1->click();
        }};
        ExecClearData();
        QVERIFY(script.finished());
        // The confirmation is the only message: a successful clearing shows nothing else.
        QCOMPARE(recorder.texts(), QStringList {"\r您确定要删除 所选中的数据 吗?\t\t"});
        for (const QString &t : DocumentTables())
            QCOMPARE(fixtures::count(t), 0);
        for (const QString &t : MasterDataTables())
            QCOMPARE(fixtures::count(t), all ? 0 : master.value(t));
        // The Kept tables must keep their counts in both rows.
        QCOMPARE(counts(Kept), kept);
        // The customers the program keeps in memory follow.
        QCOMPARE(qint64(gClientSet->DataSet()->RecordCount()),
                 fixtures::count(QStringLiteral("Client")));
    }

    // A statement that fails takes the whole clearing back and keeps the dialog open.
    void failureRollsEverythingBack()
    {
        // Something outside the program refers to a goods row, so "delete from ware" fails
        // after the documents are already deleted in the transaction.
        gDatabase->Execute(
                QStringLiteral("create table keepsware (WareId integer references Ware (Id))"));
        // This row refers to the Ware row with Id 1, so deleting goods breaks the reference only
        // after the document deletes have already run.
        gDatabase->Execute(QStringLiteral("insert into keepsware (WareId) values (1)"));
        // The snapshot is taken after keepsware exists, so the comparison also covers the foreign
        // table and its row.
        const QStringList before = fixtures::dumpDatabase();
        try {
            // ClearData is called directly first, to see the EIntegrityError the failing statement
            // raises.
            ClearData(true);
            QFAIL("the clearing went through");
        } catch (const EIntegrityError &) { }
        // Equal dumps mean the document deletes made before the failure were rolled back too.
        QCOMPARE(fixtures::dumpDatabase(), before);

        MessageRecorder recorder(true);
        QStringList reported;
        // The reporter collects the exception instead of showing it. The lambda holds "reported"
        // by reference, so the old reporter is put back right after ExecClearData, before any
        // check can leave this function.
        const ErrorReporter previous = SetErrorReporter([&](QObject *, const std::exception &e) {
            reported << QString::fromUtf8(e.what());
        });
        bool stayedOpen = false;
        ModalScript script {[&](QWidget *w) {
                                auto *frm = qobject_cast<TClearDataFrm *>(w);
                                if (!frm)
                                    return;
                                frm->RadioButton2->click();
                                frm->OkBtn1->click();
                            },
                            [&](QWidget *w) {
                                stayedOpen = qobject_cast<TClearDataFrm *>(w) != nullptr;
                                if (auto *frm = qobject_cast<TClearDataFrm *>(w))
                                    frm->CancelBtn1->click();
                            }};
        ExecClearData();
        SetErrorReporter(previous);
        QVERIFY(stayedOpen);
        // Exactly one error is reported for the one failing clearing.
        QCOMPARE(reported.size(), 1);
        // After the dialog path, the database must again match the snapshot.
        QCOMPARE(fixtures::dumpDatabase(), before);
    }

    void needsRight9()
    {
        // The clerk's rights hold only 10005, not 9.
        gDatabase->Execute(QStringLiteral("insert into operator (LoginId, Password, Name, Rights) "
                                          "values ('clerk', '', 'clerk', ',10005,')"));
        QVERIFY(gOperator->Load(QStringLiteral("clerk")));
        MessageRecorder recorder;
        // EAbort comes after the message; the dialog is never shown.
        QVERIFY_THROWS_EXCEPTION(EAbort, ExecClearData());
        QCOMPARE(recorder.texts(),
                 QStringList {"\r\n对不起,您没有该功能的操作权限,请与管理员联系(9).\t"});
    }
};

QTEST_MAIN(TestClearData)
#include "test_cleardata.moc"
