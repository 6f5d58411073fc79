// Report templates in the database, the report manager, the print window and the layout
// generated for print groups without a template.

#include "TestSupport.h"
#include "data/Operators.h"
#include "data/Paths.h"
#include "data/PrinterSetup.h"
#include "data/Reporter.h"
#include "data/StandardReport.h"
#include "data/qxProj.h"
#include "data/qxRep.h"
#include "platform/dataset/DataSet.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

namespace {

// Runs a query that should return one value and reads it as an int; the tests use it for row
// counts of the report table.
int count(const QString &sql, const TDBParameters &params = {})
{
    return gDatabase->Scalar(sql, params).toInt();
}

// Inserts a row directly, without going through TRep::AddTemplate, so a test can choose the ids.
// The template bytes column is left unset.
void insertTemplate(int id, int group, const QString &title)
{
    gDatabase->Execute(QStringLiteral("insert into report(Id,GrpId,Title)values(:Id,:G,:T)"),
                       {{QStringLiteral("Id"), id}, {QStringLiteral("G"), group}, {QStringLiteral("T"), title}});
}

// Reads the raw template bytes of one report row, converted to a byte array.
QByteArray storedBytes(int id)
{
    return gDatabase->Scalar(QStringLiteral("select Fr3File from report where Id=:Id"),
                             {{QStringLiteral("Id"), id}})
            .toByteArray();
}

// A template with a single title band and no items. It is not empty, so a test can tell whether a
// load replaced it or left it alone. Its XML is also the expected stored form after a save.
TReportTemplate oneBandTemplate()
{
    TReportTemplate t;
    TReportBand band;
    band.kind = TBandKind::ReportTitle;
    t.bands << band;
    return t;
}

// Delivery lines as a document hands them to the printer, with a field of each kind the
// generated layout treats differently.
struct Lines
{
    // Document header: three visible fields and a hidden Id. The generated layout must leave the
    // hidden Id out of its label: value items.
    TDataSet header;
    // Table rows: a wide name, a quantity, a price with its own display format, an amount, an
    // integer code, a hidden column and a blob. generatedLayout expects the hidden and blob
    // columns to be dropped, and the integer code to be shown but not summed.
    TDataSet lines;

    // Fields are added to each set before its CreateDataSet. setDisplayWidth(30) on the name makes
    // it the widest column, which generatedLayout checks still holds after fitting.
    Lines()
    {
        field(new TStringField(&header, QStringLiteral("Code")), "单号");
        field(new TDateTimeField(&header, QStringLiteral("BizDate")), "日期");
        field(new TStringField(&header, QStringLiteral("ClientName")), "客户");
        field(new TIntegerField(&header, QStringLiteral("Id")), "Id")->setVisible(false);
        header.CreateDataSet();

        field(new TStringField(&lines, QStringLiteral("WareName")), "品名")->setDisplayWidth(30);
        field(new TFloatField(&lines, QStringLiteral("Qty")), "数量");
        field(new TCurrencyFieldBase(&lines, QStringLiteral("Price")), "单价")->setDisplayFormat(",0.00");
        field(new TCurrencyFieldBase(&lines, QStringLiteral("Fund")), "金额");
        field(new TIntegerField(&lines, QStringLiteral("WareId")), "商品编号");
        field(new TIntegerField(&lines, QStringLiteral("Hidden")), "隐藏")->setVisible(false);
        field(new TBlobField(&lines, QStringLiteral("Pic")), "图片");
        lines.CreateDataSet();
    }

    // Sets the caption from a UTF-8 literal and returns the same field, so a setter can be chained
    // on the same line.
    static TField *field(TField *f, const char *label)
    {
        f->setDisplayLabel(QString::fromUtf8(label));
        return f;
    }
};

// Returns the first band of the given kind, or null if there is none.
const TReportBand *findBand(const TReportTemplate &t, TBandKind kind)
{
    for (const TReportBand &b : t.bands) {
        if (b.kind == kind)
            return &b;
    }
    return nullptr;
}

// Collects item texts in band order. A null band yields an empty list, so findBand's result can be
// passed straight in.
QStringList texts(const TReportBand *band)
{
    QStringList list;
    if (band) {
        for (const TReportItem &i : band->items)
            list << i.text;
    }
    return list;
}

// Takes over the active modal window in a test: the print window, then the input box.
TReporterFrm *asPrintWindow(QWidget *w)
{
    // Null when the window is not the print window; the caller's QVERIFY turns that into a
    // failure.
    return qobject_cast<TReporterFrm *>(w);
}

// Answers an input box handed over by a ModalScript. With ok false it rejects and ignores text;
// otherwise it fills the box's line edit and accepts. If w is not an input box, the QVERIFY fails
// and returns from this helper only.
void answerInputBox(QWidget *w, const QString &text, bool ok = true)
{
    auto *box = qobject_cast<QInputDialog *>(w);
    QVERIFY(box);
    if (!ok) {
        box->reject();
        return;
    }
    box->findChild<QLineEdit *>()->setText(text);
    box->accept();
}

} // namespace

// Each test gets a fresh database and operator from init. The preview hook records the template
// and tag instead of showing anything, so tests inspect previewed and previewedTags. cleanup puts
// the earlier hooks back.
class TestRep : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and reset in cleanup, so no test sees another test's rows.
    std::unique_ptr<TestDatabase> db;
    // The hooks that were in force before init replaced them. cleanup restores both, so the test's
    // hooks do not outlive the test.
    TRep::PreviewHook previousPreview;
    TRep::DesignerHook previousDesigner;
    // Template and tag of each preview, in order; both lists are cleared in init.
    QList<TReportTemplate> previewed;
    QList<int> previewedTags;

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        // Clears the report rows, so id numbering and list contents start from nothing in each
        // test.
        gDatabase->Execute(QStringLiteral("delete from report"));
        gOperator->Clear();
        gOperator->LoginId = QStringLiteral("clerk");
        // Both rights are granted by default; printWindowRights overrides them per row.
        gOperator->Rights = EncodeRights({Right::Print, Right::PrintDesign});
        previewed.clear();
        previewedTags.clear();
        // Appending to the list keeps a copy of the template as it was at preview time.
        previousPreview = TRep::SetPreviewHook([this](TRep &rep) {
            previewed << rep.Report().Template();
            previewedTags << rep.Tag();
        });
        // An empty designer hook makes Design take its fallback path, which designWithoutDesigner
        // checks by counting one message. Tests that need a designer set their own hook.
        previousDesigner = TRep::SetDesignerHook({});
    }
    void cleanup()
    {
        TRep::SetPreviewHook(previousPreview);
        TRep::SetDesignerHook(previousDesigner);
        // Operator and company are globals. Both are reset here because tests such as
        // projectVariables change them.
        gOperator->Clear();
        *gCompany = TCompany();
        db.reset();
    }

    // The expected id is the highest present plus one, not the first free one. With only 5
    // present, 6 is taken rather than 1; with no rows, 1 is taken.
    void addTemplateTakesNextId_data()
    {
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty table") << QList<int> {} << 1;
        QTest::newRow("1, 2, 7") << QList<int> {1, 2, 7} << 8;
        QTest::newRow("gap at the start") << QList<int> {5} << 6;
    }
    void addTemplateTakesNextId()
    {
        QFETCH(QList<int>, present);
        QFETCH(int, expected);
        // Rows are put in group 99, so the next id is counted across all groups, not only group 1,
        // which the new template joins.
        for (int id : present)
            insertTemplate(id, 99, QStringLiteral("旧%1").arg(id));
        QCOMPARE(TRep::AddTemplate(QStringLiteral("发货单A4"), 1), expected);
        QCOMPARE(gDatabase->Scalar(QStringLiteral("select Title from report where Id=:Id and GrpId=1"),
                                   {{QStringLiteral("Id"), expected}})
                         .toString(),
                 QStringLiteral("发货单A4"));
        // A newly added template has no bytes until it is saved.
        QVERIFY(storedBytes(expected).isEmpty());
    }

    void renameAndDelete()
    {
        const int a = TRep::AddTemplate(QStringLiteral("甲"), 1);
        const int b = TRep::AddTemplate(QStringLiteral("乙"), 1);
        TRep::RenameTemplate(a, QStringLiteral("丙"));
        TRep::DeleteTemplate(b);
        TRepSet set;
        // OpenGroup returns the number of rows in the group. One row remains after deleting b, and
        // it carries the new title and a's id.
        QCOMPARE(set.OpenGroup(1), 1);
        QCOMPARE(set.TitleField->AsString(), QStringLiteral("丙"));
        QCOMPARE(set.IdField->AsInteger(), a);
        // The caption of the title field comes from TRepSet, not from this test.
        QCOMPARE(set.TitleField->DisplayLabel(), QStringLiteral("标题"));
    }

    void variables_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("answer"); // "<none>": unanswered
        QTest::newRow("plain") << QStringList {"u_Tel"} << QStringList {"0571-1"} << "u_Tel"
                               << "0571-1";
        // An empty value is stored as one blank, not as an empty string.
        QTest::newRow("empty value is a blank") << QStringList {"u_Fax"} << QStringList {""} << "u_Fax"
                                                << " ";
        QTest::newRow("empty name ignored") << QStringList {""} << QStringList {"x"} << ""
                                            << "<none>";
        // Names compare without regard to case: U_ZIP replaces u_Zip, and asking for u_zip finds
        // the later value.
        QTest::newRow("later value replaces") << QStringList {"u_Zip", "U_ZIP"}
                                              << QStringList {"1", "2"} << "u_zip" << "2";
        QTest::newRow("unknown name unanswered") << QStringList {"u_Tel"} << QStringList {"1"}
                                                 << "u_Fax" << "<none>";
    }
    void variables()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, values);
        QFETCH(QString, asked);
        QFETCH(QString, answer);
        TRep rep;
        for (int i = 0; i < names.size(); ++i)
            rep.SetVariable(names.at(i), values.at(i));
        const auto got = rep.Variable(asked);
        // value_or turns an unanswered lookup into the marker used in the data column.
        QCOMPARE(got.value_or(QStringLiteral("<none>")), answer);
        // At most one entry after any row: setting the same name twice replaces the value, and an
        // empty name adds nothing.
        QVERIFY(rep.Variables().size() <= 1);
    }

    void projectVariables()
    {
        gCompany->CompanyName = QStringLiteral("澄川贸易有限公司");
        gCompany->Tel = QStringLiteral("0571-88886666");
        gCompany->Address = QStringLiteral("杭州市文一路1号");
        gCompany->Zip = QStringLiteral("310000");
        gCompany->Fax.clear();
        TProjRep rep;
        // The name is changed after the TProjRep is built, yet the old name is expected. So the
        // company values are taken when the object is constructed.
        gCompany->CompanyName = QStringLiteral("后来改的名");
        QCOMPARE(rep.Variable("u_Company").value_or(""), QStringLiteral("澄川贸易有限公司"));
        QCOMPARE(rep.Variable("u_Tel").value_or(""), QStringLiteral("0571-88886666"));
        // The cleared fax comes back as one blank, as an empty SetVariable value does.
        QCOMPARE(rep.Variable("u_Fax").value_or(""), QStringLiteral(" "));
        QCOMPARE(rep.Variable("u_Address").value_or(""), QStringLiteral("杭州市文一路1号"));
        QCOMPARE(rep.Variable("u_Zip").value_or(""), QStringLiteral("310000"));
        // u_Operator comes from the LoginId set in init.
        QCOMPARE(rep.Variable("u_Operator").value_or(""), QStringLiteral("clerk"));
    }

    void dataSetsAreNumbered()
    {
        Lines l;
        TDataSet third;
        TRep rep;
        rep.AddDataSets({&l.header, &l.lines, &third});
        // Sets are named d0, d1, d2 by their position in the list passed in. Generated templates
        // refer to them by these names.
        QCOMPARE(rep.Report().dataSetNames(), (QStringList {"d0", "d1", "d2"}));
        QCOMPARE(rep.Report().dataSet("d1"), &l.lines);
        QCOMPARE(rep.DataSets(), (QList<TDataSet *> {&l.header, &l.lines, &third}));
        // ClearDataSets removes the names along with the sets.
        rep.ClearDataSets();
        QVERIFY(rep.Report().dataSetNames().isEmpty());
    }

    void emptyTemplateLoadsEmpty_data()
    {
        QTest::addColumn<bool>("withRow");
        QTest::newRow("row never designed") << true;
        QTest::newRow("no row") << false;
    }
    void emptyTemplateLoadsEmpty()
    {
        QFETCH(bool, withRow);
        // Id 42 has no row at all. Both cases must load as an empty template.
        const int id = withRow ? TRep::AddTemplate(QStringLiteral("空"), 1) : 42;
        TRep rep;
        // Starts from a non-empty template, so the check below shows that the load replaced it.
        rep.Report().setTemplate(oneBandTemplate());
        rep.LoadTemplate(id);
        QVERIFY(rep.Report().Template().isEmpty());
        // Tag follows the id even though nothing was stored.
        QCOMPARE(rep.Tag(), id);
        // Preview goes through the hook set in init, which records one empty template.
        rep.Preview(id);
        QCOMPARE(previewed.size(), 1);
        QVERIFY(previewed.first().isEmpty());
    }

    void unreadableTemplateLeavesEverything()
    {
        const QByteArray garbage("这不是报表模板 <<<");
        // Confirms the bytes really fail to parse before they are stored.
        QVERIFY_THROWS_EXCEPTION(EReportError, TReportTemplate::fromXml(garbage));
        const int id = TRep::AddTemplate(QStringLiteral("坏"), 1);
        gDatabase->Execute(QStringLiteral("update report set Fr3File=:F where Id=:Id"),
                           {{QStringLiteral("Id"), id}}, {{QStringLiteral("F"), garbage}});
        TRep rep;
        rep.Report().setTemplate(oneBandTemplate());
        rep.setTag(3);
        // The parse failure reaches the caller of LoadTemplate as ETemplateError.
        QVERIFY_THROWS_EXCEPTION(ETemplateError, rep.LoadTemplate(id));
        // A failed load changes nothing: the template, the tag and the stored bytes stay as they
        // were.
        QVERIFY(!rep.Report().Template().isEmpty());
        QCOMPARE(rep.Tag(), 3);
        QCOMPARE(storedBytes(id), garbage);
    }

    void plainSaveAfterOpeningFileKeepsId()
    {
        // A first row makes the target id 2, so the test shows the save goes to the tag's row
        // rather than to the first row.
        TRep::AddTemplate(QStringLiteral("甲"), 1);
        const int id = TRep::AddTemplate(QStringLiteral("乙"), 1);
        const QString file = db->dir() + QStringLiteral("/样式.pelrpt");
        {
            // The file is written by a separate TRep in its own scope, so rep's state comes only
            // from LoadTemplate and LoadTemplateFile.
            TRep other;
            other.Report().setTemplate(oneBandTemplate());
            other.SaveTemplateFile(file);
        }
        TRep rep;
        rep.LoadTemplate(id);
        // Loading from a file replaces the template but keeps the tag from the database load, as
        // the next check shows.
        rep.LoadTemplateFile(file);
        QCOMPARE(rep.Tag(), id);
        // SaveTemplate writes to the row of Tag(). No row is added and the title stays; only the
        // bytes change, to the file's template.
        rep.SaveTemplate();
        QCOMPARE(count(QStringLiteral("select count(*) from report")), 2);
        QCOMPARE(storedBytes(id), oneBandTemplate().toXml());
        QCOMPARE(gDatabase->Scalar(QStringLiteral("select Title from report where Id=:Id"),
                                   {{QStringLiteral("Id"), id}})
                         .toString(),
                 QStringLiteral("乙"));
    }

    void plainSaveAddsMissingRow()
    {
        TRep rep;
        // No row has id 9. SaveTemplate creates one with that id rather than failing.
        rep.setTag(9);
        rep.SaveTemplate();
        QCOMPARE(count(QStringLiteral("select count(*) from report where Id=9")), 1);
    }

    void saveAsWritesOnlyTheFile()
    {
        const int id = TRep::AddTemplate(QStringLiteral("甲"), 1);
        const QByteArray stored("stored template bytes");
        gDatabase->Execute(QStringLiteral("update report set Fr3File=:F where Id=:Id"),
                           {{QStringLiteral("Id"), id}}, {{QStringLiteral("F"), stored}});
        TRep rep;
        rep.Report().setTemplate(oneBandTemplate());
        rep.setTag(id);
        const QString file = db->dir() + QStringLiteral("/另存.pelrpt");
        // SaveTemplateFile writes only the file: the row's bytes and the row count stay as they
        // were.
        rep.SaveTemplateFile(file);
        QVERIFY(QFile::exists(file));
        QCOMPARE(storedBytes(id), stored);
        QCOMPARE(count(QStringLiteral("select count(*) from report")), 1);
        // A missing directory on save and a missing file on load both raise ETemplateError.
        QVERIFY_THROWS_EXCEPTION(ETemplateError,
                                 rep.SaveTemplateFile(db->dir() + QStringLiteral("/无此目录/x.pelrpt")));
        QVERIFY_THROWS_EXCEPTION(ETemplateError,
                                 rep.LoadTemplateFile(db->dir() + QStringLiteral("/无此文件.pelrpt")));
    }

    void fileFilter_data()
    {
        QTest::addColumn<QString>("pipe");
        QTest::addColumn<QString>("qt");
        // The pipe form holds caption|patterns pairs. In the expected Qt form the patterns sit in
        // parentheses, each ';' between patterns becomes a space, and pairs are joined by ';;'.
        QTest::newRow("templates") << TemplateFileFilter
                                   << QStringLiteral("报表模板文件 (*.pelrpt);;所有文件 (*)");
        QTest::newRow("several patterns") << QStringLiteral("图片|*.png;*.jpg")
                                          << QStringLiteral("图片 (*.png *.jpg)");
        // A caption with no pattern part yields an empty filter.
        QTest::newRow("caption without patterns") << QStringLiteral("图片") << QString();
    }
    void fileFilter()
    {
        QFETCH(QString, pipe);
        QFETCH(QString, qt);
        QCOMPARE(QtFileFilter(pipe), qt);
    }

    void designWithoutDesigner()
    {
        MessageRecorder messages;
        const int id = TRep::AddTemplate(QStringLiteral("甲"), 1);
        TRep rep;
        // init cleared the designer hook, so Design records the tag and reports one message
        // instead of opening a designer.
        rep.Design(id);
        QCOMPARE(rep.Tag(), id);
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.texts().first().contains(QStringLiteral("该功能尚未开放.")));
    }

    void groupsNeverSeeEachOther_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("delivery notes") << 1 << QStringList {"发货单A4", "发货单针打"};
        QTest::newRow("orders") << 48 << QStringList {"订单"};
        // Group 5 has no rows. Its list then holds only the entry for the generated standard
        // layout.
        QTest::newRow("receipts, none") << 5 << QStringList {StandardReportTitle};
    }
    void groupsNeverSeeEachOther()
    {
        QFETCH(int, group);
        QFETCH(QStringList, titles);
        // The first template inserted gets a lower id than the last one, yet the expected list
        // puts the last one first. So the window does not list templates by id.
        TRep::AddTemplate(QStringLiteral("发货单针打"), 1);
        TRep::AddTemplate(QStringLiteral("订单"), 48);
        TRep::AddTemplate(QStringLiteral("发货单A4"), 1);
        TRep rep;
        TReporterFrm frm;
        frm.setReper(&rep);
        frm.setGroupId(group);
        auto *list = frm.findChild<QListWidget *>("ListBox1");
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->item(i)->text();
        QCOMPARE(shown, titles);
        // The first entry is selected when the window opens.
        QCOMPARE(list->currentRow(), 0);
    }

    void printWindowRights_data()
    {
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("tools");
        // Print opens the window, and the design tools also need PrintDesign. PrintDesign alone
        // cannot open the window.
        QTest::newRow("print and design") << QList<int> {Right::Print, Right::PrintDesign} << true << true;
        QTest::newRow("print only") << QList<int> {Right::Print} << true << false;
        QTest::newRow("design only") << QList<int> {Right::PrintDesign} << false << false;
        QTest::newRow("none") << QList<int> {} << false << false;
    }
    void printWindowRights()
    {
        QFETCH(QList<int>, rights);
        QFETCH(bool, opens);
        QFETCH(bool, tools);
        gOperator->Rights = EncodeRights(rights);
        TRep::AddTemplate(QStringLiteral("甲"), 1);
        MessageRecorder messages;
        Lines l;
        QList<bool> enabled;
        bool previewEnabled = false;
        QString caption;
        // ModalScript is given one handler per expected modal window. Here the print window is
        // read and rejected; done counts how many handlers ran.
        ModalScript script {[&](QWidget *w) {
            TReporterFrm *frm = asPrintWindow(w);
            QVERIFY(frm);
            caption = frm->windowTitle();
            // The five tool buttons, which share one expected enabled state per row.
            for (const char *name : {"NewBtn1", "DeleteBtn1", "RenameBtn1", "DesignBtn1", "CalibrateBtn1"})
                enabled << frm->findChild<QToolButton *>(name)->isEnabled();
            previewEnabled = frm->findChild<QPushButton *>("PreviewBtn1")->isEnabled();
            // Rejecting closes the window, so PrintDataSets returns.
            frm->reject();
        }};
        bool aborted = false;
        // Without the Print right, PrintDataSets throws EAbort after one message carrying code
        // 10002. With the right, a rejected window returns normally.
        try {
            PrintDataSets({&l.header, &l.lines}, 1);
        } catch (const EAbort &) {
            aborted = true;
        }
        QCOMPARE(aborted, !opens);
        QCOMPARE(script.done, opens ? 1 : 0);
        if (!opens) {
            QCOMPARE(messages.count(), 1);
            QVERIFY(messages.texts().first().contains(QStringLiteral("(10002)")));
            return;
        }
        QCOMPARE(caption, QStringLiteral("打印"));
        QCOMPARE(enabled, QList<bool>(5, tools));
        QVERIFY(previewEnabled);
        QCOMPARE(messages.count(), 0);
    }

    void placement_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        // In this row the expected spot is 150 left of and 50 above the pointer: (400,300) gives
        // (250,250). The second-screen row gives (1530,250) for (1680,300) the same way.
        const QRect screen(0, 0, 1280, 800);
        QTest::newRow("near the pointer") << QSize(300, 200) << QPoint(400, 300) << screen
                                          << QPoint(250, 250);
        // Pointer y 700 plus height 200 passes 800, and the expected spot is centred:
        // ((1280-300)/2, (800-200)/2) = (490, 300).
        QTest::newRow("would cross the bottom: centred") << QSize(300, 200) << QPoint(400, 700)
                                                         << screen << QPoint(490, 300);
        // Pointer x 1100 plus width 300 passes 1280, and the same centred spot is expected. This
        // holds although the 150-left spot of the first row would end at 1250, inside the screen.
        QTest::newRow("would cross the right: centred") << QSize(300, 200) << QPoint(1100, 100)
                                                        << screen << QPoint(490, 300);
        // Pointer (100,20) would place the window at (-50,-30); each axis instead ends 10 inside
        // the screen edge.
        QTest::newRow("off the top and left: 10 in") << QSize(300, 200) << QPoint(100, 20)
                                                     << screen << QPoint(10, 10);
        // A window 900 high on an 800-high screen: x is centred at 490, and y is 800 - 900 = -100.
        // The bottom edge meets the screen's bottom and the top runs off.
        QTest::newRow("taller than the screen ends at the bottom")
                << QSize(300, 900) << QPoint(400, 100) << screen << QPoint(490, -100);
        QTest::newRow("second screen to the right")
                << QSize(300, 200) << QPoint(1680, 300) << QRect(1280, 0, 1024, 768)
                << QPoint(1530, 250);
        // This screen starts at x 1280. 1300 - 150 = 1150 lies left of it, so x becomes 1280 + 10
        // = 1290, while y stays 100 - 50 = 50.
        QTest::newRow("second screen, off its left edge")
                << QSize(300, 200) << QPoint(1300, 100) << QRect(1280, 0, 1024, 768)
                << QPoint(1290, 50);
    }
    void placement()
    {
        QFETCH(QSize, window);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        QCOMPARE(PlaceNearPointer(window, pointer, screen), expected);
    }

    void commandsNeedSelection_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("preview") << "PreviewBtn1";
        QTest::newRow("design") << "DesignBtn1";
        QTest::newRow("rename") << "RenameBtn1";
        QTest::newRow("delete") << "DeleteBtn1";
    }
    void commandsNeedSelection()
    {
        QFETCH(QString, button);
        TRep::AddTemplate(QStringLiteral("甲"), 1);
        TRep rep;
        TReporterFrm frm;
        frm.setReper(&rep);
        frm.setGroupId(1);
        auto *list = frm.findChild<QListWidget *>("ListBox1");
        // Both the selection and the current item are cleared, so the commands see nothing chosen.
        list->clearSelection();
        list->setCurrentItem(nullptr);
        MessageRecorder messages;
        // The button is clicked through the meta-object by object name, because preview is a push
        // button and the others are tool buttons.
        QMetaObject::invokeMethod(frm.findChild<QAbstractButton *>(button), "click");
        QCOMPARE(messages.count(), 1);
        // The refusal is a plain message. Nothing is previewed, and no row is added or removed.
        QCOMPARE(messages.messages.first().kind, MsgKind::Plain);
        QCOMPARE(messages.texts().first(), QStringLiteral("请先从左框列表中选中您要操作的项目."));
        QVERIFY(previewed.isEmpty());
        QCOMPARE(count(QStringLiteral("select count(*) from report")), 1);
    }

    void previewClosesWindowDesignKeepsIt()
    {
        const int id = TRep::AddTemplate(QStringLiteral("甲"), 1);
        int designed = 0;
        // The designer hook checks that the tag was set to the selected template before design
        // began.
        TRep::SetDesignerHook([&](TRep &rep) {
            QCOMPARE(rep.Tag(), id);
            ++designed;
        });
        TRep rep;
        TReporterFrm frm;
        frm.setReper(&rep);
        frm.setGroupId(1);
        // Shown so that visibility after each command can be checked.
        frm.show();
        frm.findChild<QToolButton *>("DesignBtn1")->click();
        QCOMPARE(designed, 1);
        QVERIFY(frm.isVisible());
        // Preview records one tag through the init hook and accepts the window, hiding it. Design
        // left the window open.
        frm.findChild<QPushButton *>("PreviewBtn1")->click();
        QCOMPARE(previewedTags, QList<int> {id});
        QVERIFY(!frm.isVisible());
        QCOMPARE(frm.result(), int(QDialog::Accepted));
    }

    void newRenameDelete()
    {
        const int id = TRep::AddTemplate(QStringLiteral("甲"), 1);
        TRep rep;
        TReporterFrm frm;
        frm.setReper(&rep);
        frm.setGroupId(1);
        auto *list = frm.findChild<QListWidget *>("ListBox1");
        QString newTitle, newPrompt, renameTitle, renameText;
        {
            // Three handlers for three input boxes, in the order they appear: one answered with a
            // name, one cancelled, one answered with blanks.
            ModalScript script {[&](QWidget *w) {
                                    newTitle = w->windowTitle();
                                    newPrompt = qobject_cast<QInputDialog *>(w)->labelText();
                                    answerInputBox(w, QStringLiteral("乙"));
                                },
                                [&](QWidget *w) { answerInputBox(w, QString(), false); },
                                [&](QWidget *w) { answerInputBox(w, QStringLiteral("   ")); }};
            // Only the blank answer produces a message; the cancel is silent.
            MessageRecorder blank;
            frm.NewBtn1Click();
            frm.NewBtn1Click();
            frm.NewBtn1Click();
            // finished confirms that every handler ran.
            QVERIFY(script.finished());
            QCOMPARE(blank.count(), 1);
            QCOMPARE(blank.texts().first().trimmed(), QStringLiteral("报表名称不能为空."));
        }
        QCOMPARE(newTitle, QStringLiteral("添加报表"));
        QCOMPARE(newPrompt, QStringLiteral("请输入报表名称:\t\t"));
        // Only the answered name added a row, making two rows in group 1.
        QCOMPARE(count(QStringLiteral("select count(*) from report where GrpId=1")), 2);
        QCOMPARE(list->count(), 2);

        // Rename and delete act on the current item, so it is set before each command.
        list->setCurrentItem(list->findItems(QStringLiteral("甲"), Qt::MatchExactly).value(0));
        {
            ModalScript script {[&](QWidget *w) {
                renameTitle = w->windowTitle();
                // The rename box opens with the current title filled in.
                renameText = qobject_cast<QInputDialog *>(w)->textValue();
                answerInputBox(w, QStringLiteral("丙"));
            }};
            frm.RenameBtn1Click();
        }
        QCOMPARE(renameTitle, QStringLiteral("修改报表标题"));
        QCOMPARE(renameText, QStringLiteral("甲"));
        QCOMPARE(gDatabase->Scalar(QStringLiteral("select Title from report where Id=:Id"),
                                   {{QStringLiteral("Id"), id}})
                         .toString(),
                 QStringLiteral("丙"));
        // The list entry is retitled in place, with no stale entry left behind.
        QCOMPARE(list->findItems(QStringLiteral("丙"), Qt::MatchExactly).size(), 1);
        QVERIFY(list->findItems(QStringLiteral("甲"), Qt::MatchExactly).isEmpty());

        list->setCurrentItem(list->findItems(QStringLiteral("丙"), Qt::MatchExactly).value(0));
        // The recorder begins by answering questions with no, as the later switch of defaultAnswer
        // to true shows. The first delete therefore asks and keeps the row.
        MessageRecorder messages(false);
        frm.DeleteBtn1Click();
        QCOMPARE(messages.texts().value(0).trimmed(), QStringLiteral("确定要删除丙吗?"));
        QCOMPARE(count(QStringLiteral("select count(*) from report where Id=:Id"), {{"Id", id}}), 1);
        // With a yes answer, the same command deletes both the row and its list entry.
        messages.defaultAnswer = true;
        frm.DeleteBtn1Click();
        QCOMPARE(count(QStringLiteral("select count(*) from report where Id=:Id"), {{"Id", id}}), 0);
        QCOMPARE(list->count(), 1);
    }

    // OK on a name that is empty or blanks says why nothing happens; a cancel says nothing.
    void emptyNameIsRefused_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::newRow("new, empty") << false << QString() << true;
        // Blanks and tabs count as empty, like the third new-name answer in newRenameDelete.
        QTest::newRow("new, blanks") << false << QStringLiteral(" \t ") << true;
        QTest::newRow("new, cancelled") << false << QString() << false;
        QTest::newRow("rename, empty") << true << QString() << true;
        QTest::newRow("rename, cancelled") << true << QString() << false;
    }
    void emptyNameIsRefused()
    {
        QFETCH(bool, rename);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        const int id = TRep::AddTemplate(QStringLiteral("甲"), 1);
        TRep rep;
        TReporterFrm frm;
        frm.setReper(&rep);
        frm.setGroupId(1);
        MessageRecorder messages;
        {
            ModalScript script {[&](QWidget *w) { answerInputBox(w, typed, ok); }};
            if (rename)
                frm.RenameBtn1Click();
            else
                frm.NewBtn1Click();
            QVERIFY(script.finished());
        }
        if (ok) {
            QCOMPARE(messages.count(), 1);
            // An Info message, unlike the Plain one shown for a missing selection.
            QCOMPARE(messages.messages.first().kind, MsgKind::Info);
            QCOMPARE(messages.texts().first().trimmed(), QStringLiteral("报表名称不能为空."));
        } else {
            QCOMPARE(messages.count(), 0);
        }
        // In every row the table still holds only the original row, with its original title.
        QCOMPARE(count(QStringLiteral("select count(*) from report")), 1);
        QCOMPARE(gDatabase->Scalar(QStringLiteral("select Title from report where Id=:Id"),
                                   {{QStringLiteral("Id"), id}})
                         .toString(),
                 QStringLiteral("甲"));
    }

    // A variable set empty prints one blank, not an error marker, through loading a stored
    // template and preparing it.
    void emptyVariablePrintsBlank_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        // The expected output is a single blank whether the variable fills the whole text or sits
        // inside it.
        QTest::newRow("alone") << QStringLiteral("[u_X]") << QStringLiteral(" ");
        QTest::newRow("inside text") << QStringLiteral("传真:[u_X]号") << QStringLiteral("传真: 号");
    }
    void emptyVariablePrintsBlank()
    {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        // The template is built in code and stored as XML in the row, so the database load path is
        // exercised.
        TReportTemplate t;
        TReportBand band;
        band.kind = TBandKind::ReportTitle;
        TReportItem item;
        item.geometry = QRectF(0, 0, 60, 8);
        item.text = text;
        band.items << item;
        t.bands << band;
        const int id = TRep::AddTemplate(QStringLiteral("变量"), 1);
        gDatabase->Execute(QStringLiteral("update report set Fr3File=:F where Id=:Id"),
                           {{QStringLiteral("Id"), id}}, {{QStringLiteral("F"), t.toXml()}});
        TRep rep;
        rep.SetVariable(QStringLiteral("u_X"), QString());
        rep.LoadTemplate(id);
        // prepare renders the pages. Only text primitives are counted, and the one text must not
        // be flagged as an error.
        const TRenderedReport report = rep.Report().prepare();
        QCOMPARE(report.pages.size(), 1);
        QList<TPrimitive> texts;
        for (const TPrimitive &p : report.pages.first().items) {
            if (p.kind == TPrimitive::Text)
                texts << p;
        }
        QCOMPARE(texts.size(), 1);
        QCOMPARE(texts.first().text, printed);
        QVERIFY(!texts.first().isError);
    }

    void standardLayoutForEmptyGroup()
    {
        // A template in another group keeps group 1 empty. The row count at the end then shows
        // that previewing stored nothing.
        TRep::AddTemplate(QStringLiteral("别组的"), 2);
        Lines l;
        // One posted row with quantity 2 gives the table data to render.
        l.lines.Append();
        l.lines.FieldByName("Qty")->setAsFloat(2);
        l.lines.Post();
        TProjRep rep;
        rep.AddDataSets({&l.lines});
        rep.setReportTitle(QStringLiteral("客户列表"));
        TReporterFrm frm;
        frm.setReper(&rep);
        frm.setGroupId(1);
        auto *list = frm.findChild<QListWidget *>("ListBox1");
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), StandardReportTitle);
        // The standard entry has no id, and with it rename and delete are disabled while design
        // stays enabled.
        QVERIFY(!TReporterFrm::EntryId(list->item(0)));
        QVERIFY(!frm.findChild<QToolButton *>("DeleteBtn1")->isEnabled());
        QVERIFY(!frm.findChild<QToolButton *>("RenameBtn1")->isEnabled());
        QVERIFY(frm.findChild<QToolButton *>("DesignBtn1")->isEnabled());

        // Preview builds the layout on the fly. The only set passed becomes d0, and the title
        // given to setReportTitle appears in the title band.
        frm.PreviewBtn1Click();
        QCOMPARE(previewed.size(), 1);
        const TReportBand *master = findBand(previewed.first(), TBandKind::MasterData);
        QVERIFY(master);
        QCOMPARE(master->dataSet, QStringLiteral("d0"));
        QVERIFY(texts(findBand(previewed.first(), TBandKind::ReportTitle)).contains("客户列表"));
        // Still one row: previewing the generated layout does not store it.
        QCOMPARE(count(QStringLiteral("select count(*) from report")), 1);
    }

    void standardLayoutStoredOnlyWhenSaved()
    {
        TRep::AddTemplate(QStringLiteral("别组的"), 2);
        Lines l;
        TRep rep;
        rep.AddDataSets({&l.header, &l.lines});
        bool save = false;
        // During design a generated, non-empty template is pending. Only saving inside the
        // designer stores it.
        TRep::SetDesignerHook([&](TRep &r) {
            QVERIFY(r.HasPendingTemplate());
            QVERIFY(!r.Report().Template().isEmpty());
            if (save) {
                r.SaveTemplate();
                r.SaveTemplate(); // a second save replaces, it does not add
            }
        });
        TReporterFrm frm;
        frm.setReper(&rep);
        frm.setGroupId(5);
        auto *list = frm.findChild<QListWidget *>("ListBox1");
        // A first design without saving stores nothing, and the list still shows the standard
        // entry.
        frm.DesignBtn1Click();
        QCOMPARE(count(QStringLiteral("select count(*) from report where GrpId=5")), 0);
        QCOMPARE(list->item(0)->text(), StandardReportTitle);

        // The second design saves twice, yet one row results. Its id is 2, the next after the
        // existing id 1 of group 2, and the list entry takes that id.
        save = true;
        frm.DesignBtn1Click();
        QCOMPARE(count(QStringLiteral("select count(*) from report where GrpId=5")), 1);
        QCOMPARE(rep.Tag(), 2);
        // Saving clears the pending state.
        QVERIFY(!rep.HasPendingTemplate());
        QCOMPARE(gDatabase->Scalar(QStringLiteral("select Title from report where Id=2")).toString(),
                 StandardReportTitle);
        QCOMPARE(list->count(), 1);
        QCOMPARE(TReporterFrm::EntryId(list->item(0)), std::optional<int>(2));
    }

    // Which set is the table: documents hand header then lines, report windows their result
    // then the criteria; the other set prints as "label: value" lines above the table.
    void generatedLayout_data()
    {
        QTest::addColumn<QStringList>("sets");
        QTest::addColumn<bool>("headerFirst");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("headerLine"); // empty: none
        // A single set is always the table d0 with no label items, whatever headerFirst says.
        QTest::newRow("a list") << QStringList {"lines"} << false << "d0" << "";
        // Header first: the lines, d1, are the table, and the header set, d0, gives the label
        // items.
        QTest::newRow("a document") << QStringList {"header", "lines"} << true << "d1"
                                    << "单号: [d0.\"Code\"]";
        // Result then criteria: the lines stay d0, and the criteria, d1, give the label items.
        QTest::newRow("a report and its criteria") << QStringList {"lines", "header"} << false << "d0"
                                                   << "单号: [d1.\"Code\"]";
        QTest::newRow("header first, one set") << QStringList {"lines"} << true << "d0" << "";
    }
    void generatedLayout()
    {
        QFETCH(QStringList, sets);
        QFETCH(bool, headerFirst);
        QFETCH(QString, table);
        QFETCH(QString, headerLine);
        Lines l;
        QList<TDataSet *> dataSets;
        // Row names map to the Lines sets in the given order, so their positions fix d0 and d1.
        for (const QString &set : sets)
            dataSets << (set == QLatin1String("header") ? &l.header : &l.lines);
        const QString d = table;
        // Only title and headerFirst are set; the other options keep their defaults, under which
        // the title holds [u_Company].
        const TReportTemplate t = BuildStandardReport(
                dataSets, {.title = QStringLiteral("销售发货单"), .headerFirst = headerFirst});

        const TReportBand *header = findBand(t, TBandKind::PageHeader);
        const TReportBand *master = findBand(t, TBandKind::MasterData);
        const TReportBand *summary = findBand(t, TBandKind::Summary);
        const TReportBand *title = findBand(t, TBandKind::ReportTitle);
        const TReportBand *footer = findBand(t, TBandKind::PageFooter);
        QVERIFY(header && master && summary && title && footer);
        // Column captions: the hidden field and the blob are dropped, and the rest keep their
        // field order.
        QCOMPARE(texts(header), (QStringList {"品名", "数量", "单价", "金额", "商品编号"}));
        QCOMPARE(master->dataSet, d);
        QCOMPARE(texts(master).first(), QStringLiteral("[%1.\"WareName\"]").arg(d));
        // Summary: the first column carries the total caption, Qty and Fund are summed, and Price
        // and the integer WareId get empty cells.
        QCOMPARE(texts(summary),
                 (QStringList {"合计", QStringLiteral("[SUM(%1.\"Qty\")]").arg(d),
                               "",
                               QStringLiteral("[SUM(%1.\"Fund\")]").arg(d), ""}));
        // Price's own ',0.00' display format appears on its column as '#,##0.00'.
        QCOMPARE(master->items.at(2).displayFormat, QStringLiteral("#,##0.00"));
        QCOMPARE(texts(footer), QStringList {"第 [PAGE] 页 / 共 [PAGES] 页"});
        QVERIFY(texts(title).contains("[u_Company]"));
        QVERIFY(texts(title).contains("销售发货单"));
        QStringList lines;
        // Header fields print as 'label: [dN."Field"]' items in the title band; these are the
        // texts that contain ': ['.
        for (const QString &text : texts(title)) {
            if (text.contains(QLatin1String(": [")))
                lines << text;
        }
        if (headerLine.isEmpty()) {
            QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('|'))));
        } else {
            // The visible header fields, two to a line; the hidden Id is left out.
            QCOMPARE(lines.size(), 3);
            // Three visible header fields give three such items, the code coming first.
            QCOMPARE(lines.first(), headerLine);
        }

        // The table spans the page between the margins, each column beside the last.
        const double width = t.page.size().width() - t.page.margins.left() - t.page.margins.right();
        // Columns must run edge to edge from the left margin, each with a frame, and end at the
        // printable width, to within 0.01.
        double x = 0;
        for (const TReportItem &i : master->items) {
            QVERIFY(qAbs(i.geometry.left() - x) < 0.01);
            QVERIFY(i.frame.any());
            x = i.geometry.right();
        }
        QVERIFY(qAbs(x - width) < 0.01);
        // Five columns still fit on a portrait page.
        QVERIFY(!t.page.landscape);
        // The wide name column stays wider than a number column after fitting.
        QVERIFY(master->items.at(0).geometry.width() > master->items.at(1).geometry.width());
    }

    // Money and quantities are summed; factors, whose sum means nothing, are not.
    void summedFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("currency");
        QTest::addColumn<bool>("summed");
        QTest::newRow("quantity") << "Qty" << false << true;
        QTest::newRow("amount") << "Fund" << true << true;
        // A currency price and float factors are not summed, while a currency amount and a float
        // quantity are. So the field type alone does not decide.
        QTest::newRow("unit price") << "SalePrice" << true << false;
        QTest::newRow("discount") << "Discount" << false << false;
        QTest::newRow("profit rate") << "ProfitRate" << false << false;
        QTest::newRow("unit conversion rate") << "rate" << false << false;
    }
    void summedFields()
    {
        QFETCH(QString, name);
        QFETCH(bool, currency);
        QFETCH(bool, summed);
        TDataSet ds;
        // A string column comes first, so the tested field is the second column. In
        // generatedLayout the first summary cell holds the caption.
        new TStringField(&ds, QStringLiteral("Name"));
        TField *f = currency ? static_cast<TField *>(new TCurrencyFieldBase(&ds, name))
                             : static_cast<TField *>(new TFloatField(&ds, name));
        ds.CreateDataSet();
        // IsSummedField and the generated summary band must agree.
        QCOMPARE(IsSummedField(f), summed);
        const TReportTemplate t = BuildStandardReport({&ds}, {.title = "表"});
        const QStringList totals = texts(findBand(t, TBandKind::Summary));
        QCOMPARE(totals.contains(QStringLiteral("[SUM(d0.\"%1\")]").arg(name)), summed);
    }

    // The print window builds a document's layout header first, any other group's result first.
    void generatedLayoutFollowsGroup_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("table");
        // These group ids expect the header first, so the lines, d1, become the table.
        for (int group : {1, 5, 6, 48, 54, 55, 59})
            QTest::addRow("document group %d", group) << group << "d1";
        // The other groups take their first set as the table.
        for (int group : {2, 11, 30})
            QTest::addRow("report group %d", group) << group << "d0";
    }
    void generatedLayoutFollowsGroup()
    {
        QFETCH(int, group);
        QFETCH(QString, table);
        Lines l;
        TRep rep;
        // The header is always passed before the lines, so the group alone decides which set
        // becomes the table.
        rep.AddDataSets({&l.header, &l.lines});
        TReporterFrm frm;
        frm.setReper(&rep);
        frm.setGroupId(group);
        frm.PreviewBtn1Click();
        QCOMPARE(previewed.size(), 1);
        const TReportBand *master = findBand(previewed.first(), TBandKind::MasterData);
        QVERIFY(master);
        QCOMPARE(master->dataSet, table);
    }

    void manyColumnsPrintAcross()
    {
        TDataSet ds;
        for (int i = 0; i < 12; ++i)
            new TStringField(&ds, QStringLiteral("F%1").arg(i));
        // A caption containing brackets, which is checked below to come out escaped.
        ds.Fields().first()->setDisplayLabel(QStringLiteral("规格[mm]"));
        ds.CreateDataSet();
        const TReportTemplate t
                = BuildStandardReport({&ds}, {.title = "出库[甲]", .companyVariable = ""});
        // Brackets of captions print as brackets.
        QCOMPARE(texts(findBand(t, TBandKind::PageHeader)).first(), QStringLiteral("规格[[mm]"));
        // Only the opening bracket is doubled: '[甲]' becomes '[[甲]'.
        QVERIFY(texts(findBand(t, TBandKind::ReportTitle)).contains(QStringLiteral("出库[[甲]")));
        // Twelve columns switch the page to landscape, and the last column ends at 277.
        QVERIFY(t.page.landscape);
        const TReportBand *master = findBand(t, TBandKind::MasterData);
        QCOMPARE(master->items.size(), 12);
        QVERIFY(qAbs(master->items.last().geometry.right() - 277) < 0.01);
        // There are only string columns, so no summary band is built.
        QVERIFY(!findBand(t, TBandKind::Summary)); // nothing to sum
        QVERIFY(!texts(findBand(t, TBandKind::ReportTitle)).contains("[]"));
    }

    // Fitting a wide table narrows the wide columns, never a short one below its title: a post
    // code between long addresses must not stand one digit a line. Long texts wrap instead.
    void narrowColumnsKeepTheirTitles()
    {
        TDataSet ds;
        for (int i = 0; i < 12; ++i) {
            auto *f = new TStringField(&ds, QStringLiteral("Addr%1").arg(i));
            // Size 100 makes each address column wide, while the zip's size 6 keeps its natural
            // width small.
            f->setSize(100);
            f->setDisplayLabel(QStringLiteral("联系地址"));
        }
        auto *zip = new TStringField(&ds, QStringLiteral("Zip"));
        zip->setSize(6);
        zip->setDisplayLabel(QStringLiteral("邮编"));
        ds.CreateDataSet();
        const TReportTemplate t = BuildStandardReport({&ds}, {.title = "客户资料"});
        const TReportBand *master = findBand(t, TBandKind::MasterData);
        // The zip column stays at least 12 wide after fitting, to within 0.01.
        QVERIFY(master->items.last().geometry.width() >= 12 - 0.01);
        // Wide text columns wrap and stretch in height instead of being cut off.
        QVERIFY(master->items.first().wordWrap && master->items.first().stretch);
        QVERIFY(qAbs(master->items.last().geometry.right() - 277) < 0.01);
    }

    // The calibration dialog shows the stored values of the printer chosen and stores what
    // the user sets for it.
    void calibrationDialog()
    {
        // Calibration is read and written beside the program, redirected here to the test
        // directory. The scope guard undoes the redirect even when a check returns early.
        Paths::setExeDirOverride(db->dir());
        const auto restore = qScopeGuard([] { Paths::setExeDirOverride(QString()); });
        TPrinterCalibration epson;
        epson.offsetMm = QPointF(1.5, -2.3);
        epson.topOfFormMm = 0.4;
        // Stored before the dialog opens, so the dialog must show these values for the preselected
        // printer.
        QVERIFY(WritePrinterCalibration(QStringLiteral("EPSON LQ-630K"), epson));

        TPrinterSetupFrm frm(nullptr, {QStringLiteral("OKI 5100F"), QStringLiteral("EPSON LQ-630K")},
                             QStringLiteral("EPSON LQ-630K"));
        QCOMPARE(frm.windowTitle(), QStringLiteral("打印机校准"));
        // Given a printer list, the choice is fixed rather than typed.
        QVERIFY(!frm.cbPrinter1->isEditable());
        QCOMPARE(frm.PrinterName(), QStringLiteral("EPSON LQ-630K"));
        QCOMPARE(frm.edtOffsetX1->value(), 1.5);
        QCOMPARE(frm.edtOffsetY1->value(), -2.3);
        QCOMPARE(frm.edtTopOfForm1->value(), 0.4);
        // Each field is limited to -50 to 50, in steps of 0.1.
        for (QDoubleSpinBox *box : {frm.edtOffsetX1, frm.edtOffsetY1, frm.edtTopOfForm1}) {
            QCOMPARE(box->minimum(), -50.0);
            QCOMPARE(box->maximum(), 50.0);
            QCOMPARE(box->singleStep(), 0.1);
        }

        // Another printer: its own values (none stored yet).
        frm.cbPrinter1->setCurrentText(QStringLiteral("OKI 5100F"));
        // Switching printer reloads the fields. This printer has nothing stored, so they show
        // zeros.
        QCOMPARE(frm.edtOffsetX1->value(), 0.0);
        QCOMPARE(frm.edtTopOfForm1->value(), 0.0);
        frm.edtOffsetY1->setValue(3.2);
        frm.edtTopOfForm1->setValue(-0.3);
        // OK stores the fields for the current printer only: X stays 0 there, and the other
        // printer's values are untouched.
        frm.OkBtn1Click();
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        const TPrinterCalibration oki = ReadPrinterCalibration(QStringLiteral("OKI 5100F"));
        QCOMPARE(oki.offsetMm, QPointF(0, 3.2));
        QCOMPARE(oki.topOfFormMm, -0.3);
        QCOMPARE(ReadPrinterCalibration(QStringLiteral("EPSON LQ-630K")).offsetMm, QPointF(1.5, -2.3));
    }

    // Without any printer installed the name is typed: values typed before it stay unless
    // the name has stored ones, and no name keeps the dialog open.
    void calibrationDialogTypedPrinter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("offsetX"); // after the name was typed
        // A typed name with no stored values keeps the 2.5 typed beforehand, and a stored name
        // loads its 1.5. A blank name keeps 2.5 but cannot be accepted.
        QTest::newRow("new printer keeps the values") << QStringLiteral("LQ-1600K") << true << 2.5;
        QTest::newRow("calibrated printer brings its values") << QStringLiteral("EPSON LQ-630K") << true << 1.5;
        QTest::newRow("no name") << QStringLiteral("  ") << false << 2.5;
    }
    void calibrationDialogTypedPrinter()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(double, offsetX);
        Paths::setExeDirOverride(db->dir());
        const auto restore = qScopeGuard([] { Paths::setExeDirOverride(QString()); });
        TPrinterCalibration epson;
        epson.offsetMm = QPointF(1.5, 0);
        QVERIFY(WritePrinterCalibration(QStringLiteral("EPSON LQ-630K"), epson));

        TPrinterSetupFrm frm(nullptr, {}, QString());
        QVERIFY(frm.cbPrinter1->isEditable());
        QCOMPARE(frm.PrinterName(), QString());
        frm.edtOffsetX1->setValue(2.5);
        frm.cbPrinter1->lineEdit()->setText(typed);
        // The lookup runs on editingFinished. The signal is emitted by hand because no focus
        // change happens in the test.
        emit frm.cbPrinter1->lineEdit()->editingFinished();
        QCOMPARE(frm.edtOffsetX1->value(), offsetX);

        MessageRecorder messages;
        frm.OkBtn1Click();
        // With a blank name there is one message and the dialog stays unaccepted. Otherwise the
        // value shown is stored under the typed name.
        QCOMPARE(frm.result() == QDialog::Accepted, accepted);
        if (!accepted) {
            QCOMPARE(messages.count(), 1);
            QCOMPARE(messages.texts().first().trimmed(), QStringLiteral("请选择或输入要校准的打印机."));
            return;
        }
        QCOMPARE(messages.count(), 0);
        QCOMPARE(ReadPrinterCalibration(typed).offsetMm.x(), offsetX);
    }

    // "校准" in the print window opens the dialog.
    void printWindowOpensCalibration()
    {
        // Set so that the dialog opened from the window reads and writes calibration in the test
        // directory.
        Paths::setExeDirOverride(db->dir());
        const auto restore = qScopeGuard([] { Paths::setExeDirOverride(QString()); });
        TRep rep;
        TReporterFrm frm;
        frm.setReper(&rep);
        frm.setGroupId(1);
        auto *button = frm.findChild<QToolButton *>("CalibrateBtn1");
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("校准"));
        QString opened;
        // Records the dialog's object name and caption, then rejects it so that click returns.
        ModalScript script {[&](QWidget *w) {
            opened = w->objectName() + QLatin1Char('/') + w->windowTitle();
            qobject_cast<QDialog *>(w)->reject();
        }};
        button->click();
        QVERIFY(script.finished());
        QCOMPARE(opened, QStringLiteral("PrinterSetupFrm/打印机校准"));
    }

    void printerCalibration()
    {
        // An explicit ini path is used here. Two printers written to the same file read back
        // independently.
        const QString ini = db->dir() + QStringLiteral("/cfg.ini");
        TPrinterCalibration epson;
        epson.offsetMm = QPointF(1.5, -2.25);
        epson.topOfFormMm = 3;
        QVERIFY(WritePrinterCalibration(QStringLiteral("EPSON LQ-630K"), epson, ini));
        TPrinterCalibration other;
        other.offsetMm = QPointF(0.5, 0);
        QVERIFY(WritePrinterCalibration(QStringLiteral("OKI 5100F"), other, ini));

        const TPrinterCalibration read = ReadPrinterCalibration(QStringLiteral("EPSON LQ-630K"), ini);
        QCOMPARE(read.offsetMm, QPointF(1.5, -2.25));
        QCOMPARE(read.topOfFormMm, 3.0);
        QCOMPARE(ReadPrinterCalibration(QStringLiteral("OKI 5100F"), ini).offsetMm, QPointF(0.5, 0));
        // An unknown printer reads as a zero offset.
        QCOMPARE(ReadPrinterCalibration(QStringLiteral("无此打印机"), ini).offsetMm, QPointF());

        // What the preview prints with comes from cfg.ini beside the program.
        Paths::setExeDirOverride(db->dir());
        const auto restore = qScopeGuard([] { Paths::setExeDirOverride(QString()); });
        TRep rep;
        // calibrationFor takes no path. It finds the values written above because cfg.ini in the
        // redirected program directory is the same file.
        QCOMPARE(ReportOutput::calibrationFor(QStringLiteral("EPSON LQ-630K")).topOfFormMm, 3.0);
    }
};

// QTEST_MAIN supplies main, which creates the application object the widgets need and runs every
// private slot as a test.
QTEST_MAIN(TestRep)
#include "test_rep.moc"
