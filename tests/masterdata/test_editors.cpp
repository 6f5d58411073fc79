/*
 * Tests the master-data editor dialogs for customers, departments (house), employees and goods
 * against a fixture seeded with a class and subclass, one goods item and one customer. Factory
 * commands show these dialogs modally. ModalScript drives each showing with the next of its steps
 * and counts the showings handled in done. MessageRecorder captures the messages and supplies
 * answers to questions. Results are checked through the fixture's scalar queries on the tables and
 * through the global data sets' rows. init seeds the tables and opens the sets through the
 * fixture; cleanup tears it down.
 */
#include "MasterDataFixture.h"
#include "controls/qxCtrls.h"
#include "data/qxProj.h"
#include "masterdata/ClientEditor.h"
#include "masterdata/EmpEditor.h"
#include "masterdata/HouseEditor.h"
#include "masterdata/WareEditor.h"

#include <QLabel>
#include <QtTest>

namespace {

// True when every QLineEdit child at any depth is empty; this includes the line edits inside
// editable combo boxes.
bool dialogEmpty(QWidget *w)
{
    for (QLineEdit *edit : w->findChildren<QLineEdit *>()) {
        if (!edit->text().isEmpty())
            return false;
    }
    return true;
}

// Any kind not listed gives the goods dialog, which the "ware" rows rely on.
std::unique_ptr<TMasterEditorFrm> makeDialog(const QString &kind)
{
    if (kind == "client")
        return std::make_unique<TClientEditorFrm>();
    if (kind == "house")
        return std::make_unique<THouseEditorFrm>();
    if (kind == "employee")
        return std::make_unique<TEmployeeEditorFrm>();
    return std::make_unique<TWareEditorFrm>();
}

} // namespace

class TestEditors : public QObject
{
    Q_OBJECT

private:
    // One fixture object for all tests, set up in init and torn down in cleanup.
    MasterDataFixture f;

private Q_SLOTS:
    void init()
    {
        MASTERDATA_SETUP(f);
        f.exec("insert into wareclass(Code, Name) values ('01', '机电')");
        f.exec("insert into wareclass(Code, Name) values ('0101', '电机')");
        // The goods item sits in subclass 0101, which goodsPresetWithCurrentClass expects as the
        // current class.
        f.exec("insert into Ware(Id, ClassId, Code, Name, PartNo) "
               "values (1, '0101', 'A-01', '马达', 'M1')");
        f.exec("insert into Client(Id, Name, LookId, Tel) values (1, '华强', 'hq', '0755')");
        f.openSets();
    }
    void cleanup() { f.tearDown(); }

    // The add dialog stays open for the next customer, empty each time; Cancel ends.
    void twoCustomersInARow()
    {
        // Starts with no customers, so a count of 2 means both showings saved.
        f.exec("delete from Client");
        gClientSet->Open();
        MessageRecorder rec;
        QString caption;
        QList<bool> emptyWhenShown;
        // The first two showings fill in a customer and press OK; the third cancels, which ends
        // the add loop.
        ModalScript script {
                [&](QWidget *w) {
                    caption = w->windowTitle();
                    emptyWhenShown << dialogEmpty(w);
                    setText(w, "edtName1", "远东贸易");
                    setText(w, "edtLookId1", "ydmy");
                    pressOk(w);
                },
                [&](QWidget *w) {
                    emptyWhenShown << dialogEmpty(w);
                    setText(w, "edtName1", "华南五金");
                    setText(w, "edtTel1", "020-1234");
                    pressOk(w);
                },
                [&](QWidget *w) {
                    emptyWhenShown << dialogEmpty(w);
                    pressCancel(w);
                }};
        // After each accepted customer the dialog is shown again, empty, until Cancel.
        gFactory->AddClient();
        QCOMPARE(script.done, 3);
        QCOMPARE(caption, QStringLiteral("添加新客户"));
        // The dialog was empty at each of the three showings.
        QCOMPARE(emptyWhenShown, QList<bool>({true, true, true}));
        QCOMPARE(rec.texts(), QStringList());
        QCOMPARE(f.scalar("select count(*) from Client").toInt(), 2);
        QCOMPARE(f.scalar("select LookId from Client where Name='远东贸易'").toString(),
                 QStringLiteral("ydmy"));
        QCOMPARE(f.scalar("select Tel from Client where Name='华南五金'").toString(),
                 QStringLiteral("020-1234"));
        // The global customer set holds both new rows as well as the table.
        QCOMPARE(gClientSet->DataSet()->RecordCount(), 2);
    }

    // OK with a missing name keeps the dialog open with its message and the focus on the
    // name; each dialog starts in its own box.
    void closeChecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focusWhenShown");
        // The goods dialog starts in the code box, the others in the name box; after a refused OK
        // every dialog ends in the name box.
        QTest::newRow("customer") << "client" << "名称不能为空" << "edtName1";
        QTest::newRow("department") << "house" << "名称不能为空" << "edtName1";
        QTest::newRow("employee") << "employee" << "姓名不能为空" << "edtName1";
        QTest::newRow("goods") << "ware" << "品名必须填写\t" << "edtCode1";
    }
    void closeChecks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, focusWhenShown);
        MessageRecorder rec;
        auto dlg = makeDialog(kind);
        dlg->show();
        QVERIFY(dlg->focusWidget());
        QCOMPARE(dlg->focusWidget()->objectName(), focusWhenShown);
        // Focus is put on OK first, so the check itself has to move focus back to the name box.
        dlg->OkBtn1->setFocus();
        dlg->OkBtn1->click();
        QVERIFY(dlg->isVisible());
        QCOMPARE(rec.texts(), QStringList {message});
        // The missing-name message is of the plain kind, not a question.
        QCOMPARE(rec.messages.first().kind, MsgKind::Plain);
        QCOMPARE(dlg->focusWidget()->objectName(), QStringLiteral("edtName1"));

        // With a name filled in, the second click accepts and adds no message.
        setText(dlg.get(), "edtName1", "某某");
        dlg->OkBtn1->click();
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(rec.count(), 1);
    }

    // The boxes take no more than their columns hold.
    void boxesLimitedToColumns_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("width");
        // Each expected width is the maxLength the box must allow.
        QTest::newRow("customer zip") << "client" << "edtZip1" << 6;
        QTest::newRow("customer name") << "client" << "edtName1" << 50;
        QTest::newRow("department name") << "house" << "edtName1" << 20;
        QTest::newRow("goods part number") << "ware" << "edtPartNo1" << 200;
        QTest::newRow("goods unit") << "ware" << "cmbUnit1" << 30;
    }
    void boxesLimitedToColumns()
    {
        QFETCH(QString, kind);
        QFETCH(QString, box);
        QFETCH(int, width);
        auto dlg = makeDialog(kind);
        QWidget *w = dlg->findChild<QWidget *>(box);
        QVERIFY(w);
        auto *edit = qobject_cast<QLineEdit *>(w);
        // For a combo box the limit is checked on its line edit. A combo that is not editable has
        // no line edit and fails the QVERIFY.
        if (auto *combo = qobject_cast<QComboBox *>(w))
            edit = combo->lineEdit();
        QVERIFY(edit);
        QCOMPARE(edit->maxLength(), width);
    }

    // A duplicate name and part number asks; Cancel returns to the filled dialog, OK saves a
    // second record.
    void goodsDuplicateQuestion()
    {
        MessageRecorder rec;
        // The first duplicate question is answered Cancel, which shows the filled dialog again.
        // The second is answered OK, which saves.
        rec.answers = {false, true};
        QString nameWhenShownAgain;
        ModalScript script {
                [&](QWidget *w) {
                    setText(w, "edtName1", "马达");
                    setText(w, "edtPartNo1", "M1");
                    pressOk(w);
                },
                [&](QWidget *w) {
                    nameWhenShownAgain = text(w, "edtName1");
                    pressOk(w);
                }};
        // Adds goods through the goods dialog for the global goods set.
        AddWareTo(gWareSet, false);
        QCOMPARE(script.done, 2);
        QCOMPARE(nameWhenShownAgain, QStringLiteral("马达"));
        QCOMPARE(rec.count(), 2);
        QCOMPARE(rec.messages.at(0).kind, MsgKind::OkCancel);
        QVERIFY2(rec.messages.at(0).text.contains("已经存货相同品名与型号的货品,要继续保存吗?"),
                 qPrintable(rec.messages.at(0).text));
        // The seeded item plus the new one with the same name and part number give 2.
        QCOMPARE(f.scalar("select count(*) from Ware where Name='马达' and PartNo='M1'").toInt(),
                 2);
    }

    // A new goods takes the class of the goods that was current; with keepAdding the next
    // one keeps it while the rest is emptied.
    void goodsPresetWithCurrentClass()
    {
        // The seeded goods item in class 0101 becomes current, so new goods take its class.
        QVERIFY(gWareSet->DataSet()->Locate("Id", 1));
        QString classShown;
        QString classOfSecond;
        bool restEmpty = false;
        ModalScript script {
                [&](QWidget *w) {
                    classShown = text(w, "edtClassName1");
                    setText(w, "edtName1", "风扇");
                    setText(w, "edtCode1", "F-1");
                    pressOk(w);
                },
                [&](QWidget *w) {
                    classOfSecond = static_cast<TWareEditorFrm *>(w)->ClassId();
                    restEmpty = text(w, "edtName1").isEmpty() && text(w, "edtCode1").isEmpty();
                    pressCancel(w);
                }};
        gFactory->AddWare();
        QCOMPARE(script.done, 2);
        // The class box shows the path of names, not the code.
        QCOMPARE(classShown, QStringLiteral("\\\\机电\\电机"));
        // The second showing keeps class 0101 while the name and code are emptied.
        QCOMPARE(classOfSecond, QStringLiteral("0101"));
        QVERIFY(restEmpty);
        QCOMPARE(f.scalar("select ClassId from Ware where Name='风扇'").toString(),
                 QStringLiteral("0101"));
    }

    // A refused write cancels the record, says so without any statement, and shows the
    // dialog again with what was entered; nothing of it stays in the set's rows.
    void saveErrorShowsDialogAgain_data()
    {
        QTest::addColumn<bool>("adding");
        QTest::newRow("add") << true;
        QTest::newRow("change") << false;
    }
    void saveErrorShowsDialogAgain()
    {
        QFETCH(bool, adding);
        QVERIFY(gClientSet->DataSet()->Locate("Id", 1));
        // Refuses inserts when adding and updates when changing.
        f.refuseWrites("Client", adding ? "insert" : "update");
        MessageRecorder rec;
        QString nameShownAgain;
        QString telShownAgain;
        // -1 stays if the second step never runs.
        int rowsWhileShownAgain = -1;
        QString cachedNameWhileShownAgain;
        bool browsingWhileShownAgain = false;
        QList<ModalScript::Step> steps {
                [&](QWidget *w) {
                    setText(w, "edtName1", "新名称");
                    setText(w, "edtTel1", "8888");
                    pressOk(w);
                },
                [&](QWidget *w) {
                    nameShownAgain = text(w, "edtName1");
                    telShownAgain = text(w, "edtTel1");
                    TDataSet *ds = gClientSet->DataSet();
                    rowsWhileShownAgain = ds->RecordCount();
                    browsingWhileShownAgain = ds->State() == TDataSetState::Browse;
                    cachedNameWhileShownAgain = gClientSet->NameFld->AsString();
                    f.allowWrites("Client");
                    pressOk(w);
                },
                [&](QWidget *w) { pressCancel(w); }};
        ModalScript script {steps[0], steps[1], steps[2]};
        if (adding)
            gFactory->AddClient();
        else
            gFactory->EditClient();

        // Adding takes 3 showings: the failure, the retry that saves, then a new empty dialog that
        // is cancelled. Changing ends after the retry saves, so it takes 2.
        QCOMPARE(script.done, adding ? 3 : 2);
        QCOMPARE(nameShownAgain, QStringLiteral("新名称"));
        QCOMPARE(telShownAgain, QStringLiteral("8888"));
        // While the dialog is shown again, the set holds only the seeded row in browse state, so
        // the failed record was cancelled.
        QCOMPARE(rowsWhileShownAgain, 1);
        QVERIFY(browsingWhileShownAgain);
        if (!adding)
            QCOMPARE(cachedNameWhileShownAgain, QStringLiteral("华强"));
        QCOMPARE(rec.count(), 1);
        const QString shown = rec.texts().first();
        // The message contains no SQL words, table name or refusal text.
        for (const char *word : {"insert", "update", "Client", "refused", "select"})
            QVERIFY2(!shown.contains(QLatin1String(word), Qt::CaseInsensitive), qPrintable(shown));
        // The retry saved the new name exactly once.
        QCOMPARE(f.scalar("select count(*) from Client where Name='新名称'").toInt(), 1);
        // Adding leaves 2 rows in the set; changing leaves 1.
        QCOMPARE(gClientSet->DataSet()->RecordCount(), adding ? 2 : 1);
    }

    // A malformed price is reported like a save error and the dialog comes back.
    void goodsMalformedPrice()
    {
        MessageRecorder rec;
        QString costShownAgain;
        ModalScript script {
                [&](QWidget *w) {
                    setText(w, "edtName1", "螺丝");
                    // A cost with two decimal points, which cannot be parsed as a number.
                    setText(w, "edtCostPrice1", "1.2.3");
                    pressOk(w);
                },
                [&](QWidget *w) {
                    costShownAgain = text(w, "edtCostPrice1");
                    setText(w, "edtCostPrice1", "2.5");
                    pressOk(w);
                }};
        AddWareTo(gWareSet, false);
        QCOMPARE(script.done, 2);
        // The malformed text is shown again as typed so it can be corrected.
        QCOMPARE(costShownAgain, QStringLiteral("1.2.3"));
        QCOMPARE(rec.count(), 1);
        QVERIFY2(rec.texts().first().contains("\"1.2.3\" 不是有效的数字."),
                 qPrintable(rec.texts().first()));
        QCOMPARE(f.scalar("select CostPrice from Ware where Name='螺丝'").toDouble(), 2.5);
        // The seeded item plus the one saved on the retry give 2.
        QCOMPARE(f.scalar("select count(*) from Ware").toInt(), 2);
    }

    // Changing goods without touching a price keeps it as it was: no price stays no price,
    // a price of 0 stays 0.
    void goodsPricesKeptOnChange_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // The stored value is spliced into the SQL: "null" stores SQL NULL and shows an empty box,
        // and "0" shows as 0.
        QTest::newRow("none") << "null" << "";
        QTest::newRow("zero") << "0" << "0";
        QTest::newRow("some") << "2.5" << "2.5";
    }
    void goodsPricesKeptOnChange()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        f.exec("update Ware set CostPrice=" + stored + " where Id=1");
        gWareSet->Open();
        QVERIFY(gWareSet->DataSet()->Locate("Id", 1));
        QString costShown;
        QString caption;
        ModalScript script {[&](QWidget *w) {
            caption = w->windowTitle();
            costShown = text(w, "edtCostPrice1");
            // Only the brand is changed, so the cost must go back unchanged.
            setText(w, "edtBrand1", "东风");
            pressOk(w);
        }};
        gFactory->EditWare();
        QCOMPARE(script.done, 1);
        QCOMPARE(caption, QStringLiteral("修改货品信息"));
        QCOMPARE(costShown, shown);
        const QVariant cost = f.scalar("select CostPrice from Ware where Id=1");
        // A NULL cost stays NULL; any other stored value keeps its number.
        QCOMPARE(cost.isNull(), stored == "null");
        if (!cost.isNull())
            QCOMPARE(cost.toDouble(), stored.toDouble());
        QCOMPARE(f.scalar("select Brand from Ware where Id=1").toString(), QStringLiteral("东风"));
    }

    // A customer used by a delivery note stays, with the integrity message; an unused one
    // goes. The question names the customer.
    void customerDelete_data()
    {
        QTest::addColumn<bool>("used");
        QTest::newRow("used by a delivery note") << true;
        QTest::newRow("unused") << false;
    }
    void customerDelete()
    {
        QFETCH(bool, used);
        // A sale row that refers to customer 1.
        if (used)
            f.exec("insert into sale(Id, Code, BizDate, ClientId) values (1, 'CG0001', "
                   "'2024-03-01', 1)");
        QVERIFY(gClientSet->DataSet()->Locate("Id", 1));
        MessageRecorder rec;
        gFactory->DeleteClient();
        QVERIFY(rec.count() >= 1);
        QCOMPARE(rec.messages.first().kind, MsgKind::ConfirmDelete);
        QVERIFY2(rec.texts().first().contains("您确定要删除 华强 吗?"), qPrintable(rec.texts().first()));
        // A used customer gets the question plus the integrity message; an unused one gets only
        // the question.
        QCOMPARE(rec.count(), used ? 2 : 1);
        if (used)
            QVERIFY(rec.texts().at(1).contains("为了数据的完整性"));
        QCOMPARE(f.scalar("select count(*) from Client").toInt(), used ? 1 : 0);
        QCOMPARE(gClientSet->DataSet()->RecordCount(), used ? 1 : 0);
    }

    // The goods dialog takes the user's captions and the unit list of the option lists.
    void goodsDialogCaptionsAndUnits()
    {
        gPickListSet->SetCount(1);
        // Four lines, one of them empty. The empty entry is dropped, so three units remain.
        gPickListSet->SetList(0, "个\r\n箱\r\n\r\n包");
        TWareEditorFrm dlg;
        QCOMPARE(dlg.CaptionOf(dlg.edtName1)->text(), QStringLiteral("品名"));
        QCOMPARE(dlg.CaptionOf(dlg.edtPartNo1)->text(), QStringLiteral("型号"));
        QCOMPARE(dlg.CaptionOf(dlg.cmbUnit1)->text(), QStringLiteral("单位"));
        QStringList units;
        for (int i = 0; i < dlg.cmbUnit1->count(); ++i)
            units << dlg.cmbUnit1->itemText(i);
        QCOMPARE(units, QStringList({"个", "箱", "包"}));
        // No unit is preselected.
        QVERIFY(dlg.cmbUnit1->currentText().isEmpty());
    }
};

QTEST_MAIN(TestEditors)
#include "test_editors.moc"
