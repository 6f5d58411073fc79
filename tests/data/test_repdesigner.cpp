// The designer behind the print window's "设计": its commands against the report table and
// files, what the report holds when it closes, and the windows it lowers while it is open.

#include "TestSupport.h"
#include "data/Operators.h"
#include "data/RepDesigner.h"
#include "data/Reporter.h"
#include "data/qxRep.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/designer/DesignDocument.h"
#include "platform/report/designer/DesignerFrm.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Runs a scalar query on the shared database and reads the result as an int; the tests use it for
// counts such as select count(*), with no parameters unless given.
int count(const QString &sql, const TDBParameters &params = {})
{
    return gDatabase->Scalar(sql, params).toInt();
}

// Reads the Fr3File column of the report row with this Id as raw bytes. Comparing these bytes
// before and after designing shows whether a save reached the row.
QByteArray storedBytes(int id)
{
    return gDatabase->Scalar(QStringLiteral("select Fr3File from report where Id=:Id"),
                             {{QStringLiteral("Id"), id}})
            .toByteArray();
}

// Builds the smallest template the tests need: one ReportTitle band 15 high holding one text item
// at (10, 2), sized 80 by 8. Checks reach that item as bands.at(0).items.at(0), so it must stay
// first in both lists.
TReportTemplate titled(const QString &text)
{
    TReportTemplate t;
    TReportBand band;
    band.kind = TBandKind::ReportTitle;
    band.height = 15;
    TReportItem item;
    item.text = text;
    item.geometry = QRectF(10, 2, 80, 8);
    band.items = {item};
    t.bands = {band};
    return t;
}

// Writes a row in two statements: the insert sets Id, group and title, then an update puts the
// template's XML into Fr3File, passing it through TxDBParameters rather than the ordinary
// parameter list.
void storeTemplate(int id, int group, const QString &title, const TReportTemplate &t)
{
    gDatabase->Execute(QStringLiteral("insert into report(Id,GrpId,Title)values(:Id,:G,:T)"),
                       {{QStringLiteral("Id"), id}, {QStringLiteral("G"), group}, {QStringLiteral("T"), title}});
    gDatabase->Execute(QStringLiteral("update report set Fr3File=:F where Id=:Id"),
                       {{QStringLiteral("Id"), id}}, TxDBParameters {{QStringLiteral("F"), t.toXml()}});
}

// Casts the window a modal step was handed. When another window came up instead, it warns with
// that window's class name and returns null, so the caller's QVERIFY fails with a readable cause.
TDesignerFrm *designer(QWidget *w)
{
    auto *frm = qobject_cast<TDesignerFrm *>(w);
    if (!frm)
        qWarning("the active window is %s, not the designer", w ? w->metaObject()->className() : "none");
    return frm;
}

// Finds an action among the designer's children by object name and fails naming it when absent.
// QVERIFY2 returns only from this void helper, so the calling step carries on after such a
// failure.
void trigger(TDesignerFrm *frm, const char *action)
{
    QAction *a = frm->findChild<QAction *>(QLatin1String(action));
    QVERIFY2(a, action);
    a->trigger();
}

// A user edit: the title text moved 5 mm to the right.
void edit(TDesignerFrm *frm)
{
    // Shifts band 0, item 0 by 5 along x. With titled() the left edge goes from 10 to 15, which
    // the later geometry checks expect.
    frm->document()->moveItems({{0, 0}}, {5, 0});
}

// Chooses the file in the file box the designer opens.
ModalScript::Step chooseFile(const QString &path)
{
    // The path is captured by value because the step runs later, when the modal file box opens,
    // after chooseFile has returned.
    return [path](QWidget *w) {
        auto *box = qobject_cast<QFileDialog *>(w);
        QVERIFY(box);
        // The whole path typed into the name box, as a user may: it does not wait for the box
        // to have read the folder. accept() is what the "打开"/"保存" button calls.
        auto *name = box->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        QMetaObject::invokeMethod(box, "accept");
    };
}

// Round-trips bytes through the template's parser and writer, so XML read from a file or a row
// compares equal to toXml() output of the same content.
QByteArray normalised(const QByteArray &xml)
{
    return TReportTemplate::fromXml(xml).toXml();
}

} // namespace

class TestRepDesigner : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> db;
    // The hooks in place before each test, put back in cleanup so a hook set by one test cannot
    // reach the next.
    TRep::PreviewHook previousPreview;
    TRep::DesignerHook previousDesigner;

private Q_SLOTS:
    // Each test starts from a fresh database with an empty report table and an operator holding
    // only the print and design rights. Both hooks are cleared before InstallReportDesigner is
    // called, so the clearing cannot undo anything it installs.
    void init()
    {
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        gDatabase->Execute(QStringLiteral("delete from report"));
        gOperator->Clear();
        gOperator->Rights = EncodeRights({Right::Print, Right::PrintDesign});
        previousPreview = TRep::SetPreviewHook({});
        previousDesigner = TRep::SetDesignerHook({});
        InstallReportDesigner();
    }
    // Restores the saved hooks and resets the designer's static unsaved asker and error sink,
    // which would otherwise stay set for the next test; the database is released last.
    void cleanup()
    {
        TRep::SetPreviewHook(previousPreview);
        TRep::SetDesignerHook(previousDesigner);
        TDesignerFrm::setUnsavedAsker({});
        TDesignerFrm::setErrorSink({});
        gOperator->Clear();
        db.reset();
    }

    // Opening a file replaces what is designed; the plain save then writes the row that was
    // being designed, not a new one.
    void saveAfterOpeningFileKeepsTheId()
    {
        // Two rows in the same group; row 4 is the control and must come out byte for byte as it
        // went in.
        storeTemplate(3, 1, QStringLiteral("发货单A4"), titled(QStringLiteral("数据库中的样式")));
        storeTemplate(4, 1, QStringLiteral("发货单针打"), titled(QStringLiteral("另一个")));
        const QByteArray other = storedBytes(4);
        // The file sits in the test database's folder under a non-ASCII name, so opening it goes
        // through a path with Chinese characters.
        const QString path = db->dir() + QStringLiteral("/来自文件.pelrpt");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(titled(QStringLiteral("文件中的样式")).toXml());
        }
        MessageRecorder messages;
        QString caption;
        TRep rep;
        // The step runs when the designer comes up as a modal window inside rep.Design(3) below;
        // the checks after Design read what the step recorded.
        ModalScript script {[&](QWidget *w) {
            TDesignerFrm *frm = designer(w);
            QVERIFY(frm);
            caption = frm->windowTitle();
            // The nested script is set up before OpenAct fires, so it is waiting when the file box
            // opens; done == 1 proves the box appeared and was answered.
            ModalScript fileBox {chooseFile(path)};
            trigger(frm, "OpenAct");
            QCOMPARE(fileBox.done, 1);
            QCOMPARE(frm->reportTemplate().bands.at(0).items.at(0).text, QStringLiteral("文件中的样式"));
            // SaveAct must clear the modified flag, so CloseAct below closes without the unsaved
            // question; the zero message count afterwards confirms no question was asked.
            trigger(frm, "SaveAct");
            QVERIFY(!frm->document()->isModified());
            trigger(frm, "CloseAct");
        }};
        rep.Design(3);
        QCOMPARE(script.done, 1);
        // The caption comes from row 3's title, not from the opened file's name.
        QCOMPARE(caption, QStringLiteral("报表设计 - 发货单A4"));
        QCOMPARE(messages.count(), 0);
        // Still two rows, so the save replaced row 3 instead of adding one.
        QCOMPARE(count(QStringLiteral("select count(*) from report")), 2);
        QCOMPARE(TReportTemplate::fromXml(storedBytes(3)).bands.at(0).items.at(0).text,
                 QStringLiteral("文件中的样式"));
        QCOMPARE(storedBytes(4), other);
        QCOMPARE(rep.Tag(), 3);
        // The report ends up holding exactly what the designer wrote to row 3.
        QCOMPARE(rep.Report().Template().toXml(), normalised(storedBytes(3)));
    }

    // Save as writes the file only. Leaving afterwards asks, as the design is still unsaved;
    // the answer decides what the row and the report hold.
    void saveAsLeavesTheDatabase_data()
    {
        QTest::addColumn<bool>("saveOnLeaving");
        QTest::newRow("then leave without saving") << false;
        QTest::newRow("then leave saving") << true;
    }
    void saveAsLeavesTheDatabase()
    {
        QFETCH(bool, saveOnLeaving);
        storeTemplate(3, 1, QStringLiteral("发货单A4"), titled(QStringLiteral("抬头")));
        const QByteArray before = storedBytes(3);
        const QString path = db->dir() + QStringLiteral("/副本.pelrpt");
        MessageRecorder messages;
        // Answers are handed to questions in order; the single one goes to the unsaved question
        // asked on close.
        messages.answers = {saveOnLeaving};
        QByteArray designed;
        QByteArray storedAfterSaveAs;
        TRep rep;
        ModalScript script {[&](QWidget *w) {
            TDesignerFrm *frm = designer(w);
            QVERIFY(frm);
            edit(frm);
            designed = frm->reportTemplate().toXml();
            ModalScript fileBox {chooseFile(path)};
            trigger(frm, "SaveAsAct");
            QCOMPARE(fileBox.done, 1);
            // The row is read inside the designer, right after save as and before closing has any
            // chance to save.
            storedAfterSaveAs = storedBytes(3);
            // Save as must leave the design marked modified, which is why closing asks.
            QVERIFY(frm->document()->isModified());
            trigger(frm, "CloseAct");
        }};
        rep.Design(3);
        QCOMPARE(script.done, 1);
        QCOMPARE(storedAfterSaveAs, before);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the design including the edit.
        QCOMPARE(normalised(file.readAll()), designed);

        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.messages.first().kind, MsgKind::YesNoCancel);
        QVERIFY(messages.texts().first().contains(QStringLiteral("报表已修改，是否保存？")));
        // The row takes the design only when the answer was yes; otherwise it keeps its bytes.
        QCOMPARE(storedBytes(3), saveOnLeaving ? designed : before);
        // The report holds what was saved last, never the edits left unsaved.
        QCOMPARE(rep.Report().Template().toXml(), saveOnLeaving ? designed : normalised(before));
    }

    // A generated layout has no row until the designer saves it: the first save adds the row
    // in the print window's group, the next one replaces it.
    void generatedLayoutGetsItsRowOnFirstSave()
    {
        // With row 5 present, the checks below expect the designer's row to take Id 6. Row 5 is in
        // group 9, so the counts filtered on group 7 see only the row the designer adds.
        storeTemplate(5, 9, QStringLiteral("别的组"), titled(QStringLiteral("甲")));
        TRep rep;
        QString caption;
        QList<int> rows;
        ModalScript script {[&](QWidget *w) {
            TDesignerFrm *frm = designer(w);
            QVERIFY(frm);
            caption = frm->windowTitle();
            trigger(frm, "SaveAct");
            // After the first save there is one row in group 7; after the edit and the second save
            // still one, so the second save replaced it.
            rows << count(QStringLiteral("select count(*) from report where GrpId=7"));
            edit(frm);
            trigger(frm, "SaveAct");
            rows << count(QStringLiteral("select count(*) from report where GrpId=7"));
            trigger(frm, "CloseAct");
        }};
        // Hands the designer a template, title and group with no row behind them.
        rep.DesignTemplate(titled(QStringLiteral("标准格式")), QStringLiteral("标准格式"), 7);
        QCOMPARE(script.done, 1);
        QCOMPARE(caption, QStringLiteral("报表设计 - 标准格式"));
        QCOMPARE(rows, (QList<int> {1, 1}));
        QCOMPARE(rep.Tag(), 6);
        // Once saved, the report no longer holds the template as pending.
        QVERIFY(!rep.HasPendingTemplate());
        QCOMPARE(gDatabase->Scalar(QStringLiteral("select Title from report where Id=6")).toString(),
                 QStringLiteral("标准格式"));
        // 15 is the 10 from titled() plus the 5 from the edit, so the row holds the second save's
        // content.
        QCOMPARE(TReportTemplate::fromXml(storedBytes(6)).bands.at(0).items.at(0).geometry.left(), 15.0);
    }

    // The preview shows the design as it stands with the report's data; the row and the
    // report's template stay as they were.
    void previewShowsTheDesignWithTheReportsData()
    {
        storeTemplate(3, 1, QStringLiteral("发货单A4"), titled(QStringLiteral("抬头")));
        TDataSet lines;
        // One string field is enough for the data set to be listed by the report.
        new TStringField(&lines, QStringLiteral("WareName"));
        lines.CreateDataSet();
        TRep rep;
        // The added data set shows up under the name d0 in the preview.
        rep.AddDataSets({&lines});
        QList<QByteArray> previewed;
        QList<int> tags;
        QStringList dataSets;
        // Stands in for the real preview and records, once per call, the template, tag and data
        // set names it was handed.
        TRep::SetPreviewHook([&](TRep &r) {
            previewed << r.Report().Template().toXml();
            tags << r.Tag();
            dataSets = r.Report().dataSetNames();
        });
        MessageRecorder messages(false);
        QByteArray designed;
        ModalScript script {[&](QWidget *w) {
            TDesignerFrm *frm = designer(w);
            QVERIFY(frm);
            edit(frm);
            designed = frm->reportTemplate().toXml();
            trigger(frm, "PreviewAct");
            trigger(frm, "CloseAct");
        }};
        const QByteArray before = storedBytes(3);
        rep.Design(3);
        // Exactly one preview, of the edited design rather than the stored one.
        QCOMPARE(previewed, QList<QByteArray> {designed});
        QCOMPARE(tags, QList<int> {3});
        QCOMPARE(dataSets, QStringList {QStringLiteral("d0")});
        QCOMPARE(storedBytes(3), before);
        QCOMPARE(rep.Report().Template().toXml(), normalised(before));
    }

    // A save the database refuses is told in Chinese; the design stays unsaved and open.
    // What the designer saves into the row is what it was given, but for the edit: every
    // property of every kind of item, the page and the bands, and what a newer program wrote
    // that this one does not know. Read back by the report, it is the same template.
    void everyPropertyAndNewerContentSurviveTheSave()
    {
        // A 4 by 3 red PNG serves as both the page background and an image item, so binary data
        // must survive the save.
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
        }
        TReportTemplate t;
        // Quotes, an ampersand and angle brackets in the title test XML escaping.
        t.title = QStringLiteral("销售发货单 \"针打\" & <三联>");
        t.page.paper = QSizeF(241, 93);
        t.page.landscape = true;
        t.page.margins = QMarginsF(5, 6.5, 7, 8);
        t.page.continuous = true;
        t.page.background = png;
        t.copyLabels = {QStringLiteral("存根联"), QStringLiteral("客户联")};
        TReportBand rows;
        rows.kind = TBandKind::MasterData;
        rows.name = QStringLiteral("MasterData1");
        rows.dataSet = QStringLiteral("d1");
        rows.height = 6.5;
        rows.rowsPerPage = 8;
        TReportItem text;
        text.name = QStringLiteral("Brand");
        text.geometry = QRectF(10, 0.5, 30.25, 5.5);
        // Brackets, quotes, a doubled bracket and a newline in the text must come back unchanged.
        text.text = QStringLiteral("品牌: [d1.\"WareBrand\"]\n[[备注]");
        text.fontFamily = QStringLiteral("SimSun");
        text.fontSize = 10.5;
        text.bold = text.italic = text.underline = true;
        text.alignment = Qt::AlignRight | Qt::AlignBottom;
        text.wordWrap = text.stretch = true;
        text.displayFormat = QStringLiteral("#,##0.00");
        text.frame = TFrame {true, false, true, true, 0.35, QColor(200, 0, 0)};
        text.fill = QColor(240, 240, 200);
        text.color = QColor(0, 0, 128);
        TReportItem line;
        line.kind = TItemKind::Line;
        line.geometry = QRectF(0, 6, 190, 0);
        line.lineWidth = 0.5;
        // A colour with an alpha channel, so the alpha must survive as well.
        line.color = QColor(0, 0, 255, 128);
        TReportItem box;
        box.kind = TItemKind::Rect;
        box.geometry = QRectF(45, 0, 10, 6);
        box.frame = TFrame::all(0.1);
        box.fill = QColor(Qt::yellow);
        TReportItem logo;
        logo.kind = TItemKind::Image;
        logo.geometry = QRectF(60, 0, 6, 6);
        logo.image = png;
        logo.keepAspect = false;
        rows.items = {text, line, box, logo};
        TReportBand header;
        header.kind = TBandKind::PageHeader;
        header.height = 20;
        header.firstPageOnly = true;
        TReportBand footer;
        footer.kind = TBandKind::PageFooter;
        footer.lastPageOnly = true;
        // The data band is first, so bands[0].items[0] is the Brand text the edit moves.
        t.bands = {rows, header, footer};

        // A newer program's additions, in the report, the page, a band and among the items.
        QByteArray bytes = t.toXml();
        const QList<QByteArray> newer {"theme=\"dark\"", "duplex=\"long\"", "keepTogether=\"1\"",
                                       "<barcode w=\"30\" h=\"10\" symbology=\"ean13\">6901234567892</barcode>"};
        // Each insertion relies on the element being written by toXml; the loop below fails the
        // test if any piece did not land.
        bytes.replace("<report ", "<report theme=\"dark\" ");
        bytes.replace("<page ", "<page duplex=\"long\" ");
        bytes.replace("<masterData ", "<masterData keepTogether=\"1\" ");
        bytes.replace("</masterData>", newer.last() + "</masterData>");
        for (const QByteArray &piece : newer)
            QVERIFY2(bytes.contains(piece), piece.constData());
        gDatabase->Execute(QStringLiteral("insert into report(Id,GrpId,Title)values(3,1,:T)"),
                           {{QStringLiteral("T"), QStringLiteral("发货单针打")}});
        gDatabase->Execute(QStringLiteral("update report set Fr3File=:F where Id=3"), {},
                           TxDBParameters {{QStringLiteral("F"), bytes}});
        // Parsing the altered bytes keeps only what this program understands, then the same 5 mm
        // shift the edit makes is applied.
        TReportTemplate expected = TReportTemplate::fromXml(bytes);
        expected.bands[0].items[0].geometry.translate(5, 0);

        TRep rep;
        ModalScript script {[&](QWidget *w) {
            TDesignerFrm *frm = designer(w);
            QVERIFY(frm);
            edit(frm);
            trigger(frm, "SaveAct");
            trigger(frm, "CloseAct");
        }};
        rep.Design(3);
        QCOMPARE(script.done, 1);

        const QByteArray stored = storedBytes(3);
        // The unknown attributes and the barcode element are still in the stored bytes after the
        // designer's save.
        for (const QByteArray &piece : newer)
            QVERIFY2(stored.contains(piece), piece.constData());
        QCOMPARE(TReportTemplate::fromXml(stored).toXml(), expected.toXml());
        // A separate report loads row 3 afresh, so this checks the report's own read path, not the
        // designer's copy.
        TRep reader;
        reader.LoadTemplate(3);
        QCOMPARE(reader.Report().Template().toXml(), expected.toXml());
        const TReportItem &back = reader.Report().Template().bands.at(0).items.at(0);
        // x goes from 10 to 15; the fractional y, width and height come back unchanged.
        QCOMPARE(back.geometry, QRectF(15, 0.5, 30.25, 5.5));
        QCOMPARE(back.frame.color, QColor(200, 0, 0));
        QCOMPARE(reader.Report().Template().bands.at(0).items.at(3).image, png);
    }

    void refusedSaveKeepsTheDesigner()
    {
        storeTemplate(3, 1, QStringLiteral("发货单A4"), titled(QStringLiteral("抬头")));
        MessageRecorder messages;
        messages.answers = {true, false}; // the error, then "no" to saving on leaving
        bool openAfterSave = false;
        bool modifiedAfterSave = false;
        TRep rep;
        ModalScript script {[&](QWidget *w) {
            TDesignerFrm *frm = designer(w);
            QVERIFY(frm);
            edit(frm);
            // Dropping the table makes the save's write fail while the designer is still open.
            gDatabase->Execute(QStringLiteral("drop table report"));
            trigger(frm, "SaveAct");
            // Both states are read inside the designer, before closing.
            openAfterSave = frm->isVisible();
            modifiedAfterSave = frm->document()->isModified();
            trigger(frm, "CloseAct");
        }};
        rep.Design(3);
        QVERIFY(openAfterSave);
        QVERIFY(modifiedAfterSave);
        // The error, then the unsaved question on close, which shows the design stayed modified
        // after the refused save.
        QCOMPARE(messages.count(), 2);
        QCOMPARE(messages.messages.at(0).kind, MsgKind::Error);
        QVERIFY2(messages.texts().at(0).contains(QStringLiteral("数据库拒绝保存该报表样式")),
                 qPrintable(messages.texts().at(0)));
        QCOMPARE(messages.messages.at(1).kind, MsgKind::YesNoCancel);
    }

    // Three windows: a shown stay-on-top one, a stay-on-top one never shown, and an ordinary shown
    // one. While the designer is open both stay-on-top windows lose the flag and keep their
    // visibility; afterwards the flag is back.
    void stayOnTopWindowsLoweredWhileOpen()
    {
        storeTemplate(3, 1, QStringLiteral("发货单A4"), titled(QStringLiteral("抬头")));
        QWidget shown;
        shown.setWindowFlag(Qt::WindowStaysOnTopHint);
        shown.show();
        QWidget hidden;
        hidden.setWindowFlag(Qt::WindowStaysOnTopHint);
        QWidget ordinary;
        ordinary.show();
        bool loweredDuring = false;
        bool shownDuring = false;
        bool ordinaryUntouched = false;
        TRep rep;
        ModalScript script {[&](QWidget *w) {
            TDesignerFrm *frm = designer(w);
            QVERIFY(frm);
            loweredDuring = !(shown.windowFlags() & Qt::WindowStaysOnTopHint)
                    && !(hidden.windowFlags() & Qt::WindowStaysOnTopHint);
            // Changing window flags on a Qt widget hides it, so the shown window must have been
            // shown again and the hidden one not shown.
            shownDuring = shown.isVisible() && !hidden.isVisible();
            ordinaryUntouched = !(ordinary.windowFlags() & Qt::WindowStaysOnTopHint) && ordinary.isVisible();
            // No edit was made, so close() returns without a question.
            frm->close();
        }};
        rep.Design(3);
        QCOMPARE(script.done, 1);
        QVERIFY(loweredDuring);
        QVERIFY(shownDuring);
        QVERIFY(ordinaryUntouched);
        QVERIFY(shown.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(hidden.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(shown.isVisible());
        QVERIFY(!hidden.isVisible());
        QVERIFY(!(ordinary.windowFlags() & Qt::WindowStaysOnTopHint));
    }

    void designFromThePrintWindow()
    {
        storeTemplate(3, 1, QStringLiteral("发货单A4"), titled(QStringLiteral("抬头")));
        TRep rep;
        TReporterFrm frm;
        frm.setReper(&rep);
        frm.setGroupId(1);
        frm.show();
        QString opened;
        QString caption;
        ModalScript script {[&](QWidget *w) {
            opened = w->objectName();
            caption = w->windowTitle();
            w->close();
        }};
        // The print window's design button opens the designer; the step records its object name
        // and caption, then closes it.
        frm.findChild<QToolButton *>(QStringLiteral("DesignBtn1"))->click();
        QCOMPARE(script.done, 1);
        QCOMPARE(opened, QStringLiteral("DesignerFrm"));
        QCOMPARE(caption, QStringLiteral("报表设计 - 发货单A4"));
        // The print window stays open for the next template.
        QVERIFY(frm.isVisible());
        // Row 3 is the only row in group 1, and the report ends up tagged with it.
        QCOMPARE(rep.Tag(), 3);
    }
};

// Runs every private slot as a test, with init before and cleanup after each one.
QTEST_MAIN(TestRepDesigner)
#include "test_repdesigner.moc"
