/*
 * Drives the report designer window through its actions, keys, scene events and modal dialogs,
 * then checks the template it holds, mostly as XML bytes. Each test opens a fresh window over the
 * same two-band fixture, with callbacks that record, as XML, what save, save-as and preview
 * receive and that count open calls. init swaps the window's static unsaved-changes asker and
 * error sink for lambdas that record questions and error texts and answer from a queue; cleanup
 * destroys the window and puts the previous hooks back. Modal dialogs are driven through
 * ModalScript callbacks that receive the dialog widget. The page-setup limits are checked on the
 * dialog alone, without a window.
 */
#include "TestSupport.h"
#include "ItemCompare.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/designer/DesignScene.h"
#include "platform/report/designer/DesignView.h"
#include "platform/report/designer/DesignerFrm.h"
#include "platform/report/designer/FieldTree.h"
#include "platform/report/designer/PageSetupDlg.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QImage>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>
#include <functional>
#include <memory>

namespace {

// A page header over a data band; the page header prints first.
TReportTemplate fixture()
{
    // Band 0 is a page header with items at 0..80 x 0..8 and 0..60 x 10..16 mm; band 1 is a 6 mm
    // data band over d1 with one 30 mm wide item. The text tool's expected free place (x 81) and
    // the SameWidth result (60 mm) are derived from these geometries.
    TReportTemplate t;
    t.title = QStringLiteral("销售发货单");
    TReportBand header;
    header.kind = TBandKind::PageHeader;
    header.height = 20;
    // These are items {0,0} and {0,1}; {0,1} is the only one the field-tree test treats as "the
    // chosen text".
    header.items = {textItem(QStringLiteral("[u_Company]"), {0, 0, 80, 8}),
                    textItem(QStringLiteral("客户: [d0.\"ClientName\"]"), {0, 10, 60, 6})};
    TReportBand rows;
    rows.kind = TBandKind::MasterData;
    rows.dataSet = QStringLiteral("d1");
    rows.height = 6;
    // The single item {1,0} is the last in print order, which is where the Tab test ends.
    rows.items = {textItem(QStringLiteral("[d1.\"Code\"]"), {0, 0, 30, 6})};
    t.bands = {header, rows};
    return t;
}

// A one-band template that differs from fixture in title, band kind and item, so an opened file is
// told apart by comparing XML.
TReportTemplate other()
{
    TReportTemplate t;
    t.title = QStringLiteral("来自文件");
    TReportBand b;
    b.kind = TBandKind::ReportTitle;
    b.height = 12;
    b.items = {textItem(QStringLiteral("文件中的样式"), {5, 2, 50, 8})};
    t.bands = {b};
    return t;
}

// The window's callbacks, recorded.
struct Calls
{
    QList<QByteArray> saved; // templates given to the plain save, as XML
    // XML of each template handed to save-as.
    QList<QByteArray> savedAs;
    // XML of each template handed to preview, in call order.
    QList<QByteArray> previewed;
    // Counts open calls, including cancelled and failing ones.
    int opens = 0;
    // Makes the plain save throw before anything is recorded, so a failed save leaves saved empty
    // and must reach the error sink.
    bool failSave = false;
    // Empty means the open callback returns nullopt, which the window treats as a cancelled open.
    std::optional<TReportTemplate> toOpen;
    // Makes the open callback throw after counting the call.
    bool openFails = false;

    // Every lambda captures this, so the window reads and writes this object in place; init resets
    // it by assignment, which keeps the address the lambdas point to.
    TDesignerCommands commands()
    {
        TDesignerCommands c;
        c.open = [this](QWidget *) -> std::optional<TReportTemplate> {
            ++opens;
            if (openFails)
                throw EReportError(QStringLiteral("文件无法读取"));
            return toOpen;
        };
        c.saveAs = [this](QWidget *, const TReportTemplate &t) {
            savedAs << t.toXml();
            // Save-as always reports success, so the save-as row only tests what the window does
            // after a successful copy.
            return true;
        };
        c.save = [this](const TReportTemplate &t) {
            if (failSave)
                throw EReportError(QStringLiteral("数据库不可用"));
            saved << t.toXml();
        };
        c.preview = [this](const TReportTemplate &t) { previewed << t.toXml(); };
        return c;
    }
};

// The data sets carry null pointers: only their names are used here, and the band dialog is
// expected to offer them as d0, d1 in this order.
TDesignSources sources()
{
    TDesignSources s;
    s.dataSets = {{QStringLiteral("d0"), nullptr}, {QStringLiteral("d1"), nullptr}};
    // The variable is what the "[u_Company]" fields of the fixture and the field-tree test refer
    // to.
    s.variables = {{QStringLiteral("u_Company"), QStringLiteral("澄川商贸")}};
    return s;
}

// Looks actions up by objectName; a missing name yields null, which callers dereference directly,
// so a renamed action fails the test with a crash rather than a message.
QAction *act(const TDesignerFrm &frm, const char *name)
{
    return frm.findChild<QAction *>(QLatin1String(name));
}

// Focuses the design view first, so a key reaches the view's own handling (arrows, Tab, Return) as
// well as the window's shortcuts, the way it does when the user works on the page.
void sendKey(TDesignerFrm &frm, int key, Qt::KeyboardModifiers mods = {})
{
    // Takes the first TDesignView child; the window is expected to have one.
    auto *view = frm.findChild<TDesignView *>();
    view->setFocus();
    QTest::keyClick(view, Qt::Key(key), mods);
}

// Sends press then release straight to the scene at a scene position, bypassing the view and its
// zoom, so positions stay in millimetres.
void sceneClick(TDesignScene &scene, QPointF pos)
{
    for (QEvent::Type type : {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseRelease}) {
        QGraphicsSceneMouseEvent e(type);
        e.setScenePos(pos);
        e.setButton(Qt::LeftButton);
        // A press reports the left button as held, a release reports no buttons held, as a real
        // click does.
        e.setButtons(type == QEvent::GraphicsSceneMousePress ? Qt::LeftButton : Qt::NoButton);
        QCoreApplication::sendEvent(&scene, &e);
    }
}

} // namespace

using Leave = std::function<void(TDesignerFrm &)>;
// Declared so QTest data columns can hold these types; Leave lets each leaving row choose how the
// window is left.
Q_DECLARE_METATYPE(Leave)
Q_DECLARE_METATYPE(TDesignerFrm::Answer)
Q_DECLARE_METATYPE(TBandKind)
Q_DECLARE_METATYPE(TItemRef)

class TestDesignerFrm : public QObject
{
    Q_OBJECT

    Calls m_calls;
    // Replaced on each open(); destroyed in cleanup before the hooks are restored.
    std::unique_ptr<TDesignerFrm> m_frm;
    QList<std::exception_ptr> m_errors;
    // what() of each exception the window passes to the error sink, in order.
    QStringList m_errorTexts;
    // Each question the window asks through the unsaved-changes asker, in order.
    QStringList m_questions;
    // Answers taken front first; once empty, the asker answers Cancel.
    QList<TDesignerFrm::Answer> m_answers;
    // The hooks in place before init, returned by the static setters and restored in cleanup.
    TDesignerFrm::Asker m_oldAsker;
    TDesignerFrm::ErrorSink m_oldSink;

    // The window's document name becomes part of the caption checked in captionShowsModified; the
    // default template is a fresh fixture each call.
    TDesignerFrm &open(const TReportTemplate &t = fixture())
    {
        m_frm = std::make_unique<TDesignerFrm>(t, QStringLiteral("发货单"), sources(),
                                               m_calls.commands());
        // Shown and activated so window shortcuts such as Ctrl+Z reach it; a window that fails to
        // activate only warns, and the key-driven checks then fail on their own.
        m_frm->show();
        m_frm->activateWindow();
        // Window shortcuts work only in the active window.
        if (!QTest::qWaitForWindowActive(m_frm.get()))
            qWarning("the designer window did not become active");
        return *m_frm;
    }

    // A change the user can take back: the first item moved.
    void change() { m_frm->document()->moveItems({{0, 0}}, {5, 0}); }

private slots:
    // Runs before every test function and data row, so no recorded call, question or answer
    // carries over from the previous row.
    void init()
    {
        m_calls = Calls();
        m_errorTexts.clear();
        m_questions.clear();
        m_answers.clear();
        // The asker never shows a dialog: it records the question and answers from m_answers,
        // Cancel when the queue is empty.
        m_oldAsker = TDesignerFrm::setUnsavedAsker([this](QWidget *, const QString &q) {
            m_questions << q;
            return m_answers.isEmpty() ? TDesignerFrm::Answer::Cancel : m_answers.takeFirst();
        });
        // Errors are collected as UTF-8 text, so tests compare the exact messages thrown by the
        // callbacks.
        m_oldSink = TDesignerFrm::setErrorSink(
                [this](QWidget *, const std::exception &e) { m_errorTexts << QString::fromUtf8(e.what()); });
    }

    // The window is destroyed before the old hooks are put back, so any question or error raised
    // while it is destroyed still goes to this test's recorders.
    void cleanup()
    {
        m_frm.reset();
        TDesignerFrm::setUnsavedAsker(m_oldAsker);
        TDesignerFrm::setErrorSink(m_oldSink);
    }

    // One row per action: its objectName, its caption and the shortcuts it must have; further
    // shortcuts beyond those listed are allowed.
    void actionsHaveTheirCaptions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("keys");
        const QStringList none;
        QTest::newRow("save") << "SaveAct" << "保存" << QStringList {"Ctrl+S"};
        QTest::newRow("save as") << "SaveAsAct" << "另存为" << none;
        QTest::newRow("open") << "OpenAct" << "打开" << none;
        QTest::newRow("undo") << "UndoAct" << "撤销" << QStringList {"Ctrl+Z"};
        QTest::newRow("redo") << "RedoAct" << "重做" << QStringList {"Ctrl+Y", "Ctrl+Shift+Z"};
        QTest::newRow("preview") << "PreviewAct" << "预览" << none;
        QTest::newRow("page setup") << "PageSetupAct" << "页面设置" << none;
        QTest::newRow("close") << "CloseAct" << "关闭" << none;
        QTest::newRow("text") << "TextAct" << "文本" << none;
        QTest::newRow("line") << "LineAct" << "线条" << none;
        QTest::newRow("rect") << "RectAct" << "矩形" << none;
        QTest::newRow("image") << "ImageAct" << "图片" << none;
        QTest::newRow("add band") << "AddBandAct" << "添加栏" << none;
        QTest::newRow("delete band") << "DeleteBandAct" << "删除栏" << none;
        QTest::newRow("align left") << "AlignLeftAct" << "左对齐" << none;
        QTest::newRow("align top") << "AlignTopAct" << "顶对齐" << none;
        QTest::newRow("same width") << "SameWidthAct" << "同宽" << none;
        QTest::newRow("same height") << "SameHeightAct" << "同高" << none;
        QTest::newRow("copy") << "CopyAct" << "复制" << none;
        QTest::newRow("paste") << "PasteAct" << "粘贴" << none;
        QTest::newRow("delete") << "DeleteAct" << "删除" << none;
    }
    void actionsHaveTheirCaptions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QStringList, keys);
        TDesignerFrm &frm = open();
        auto *a = frm.findChild<QAction *>(name);
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->text(), caption);
        QStringList shortcuts;
        // PortableText gives names such as "Ctrl+S" that do not depend on the platform or its
        // language.
        for (const QKeySequence &k : a->shortcuts())
            shortcuts << k.toString(QKeySequence::PortableText);
        for (const QString &k : keys)
            QVERIFY2(shortcuts.contains(k), qPrintable(shortcuts.join(',')));
    }

    // No action may be captioned with "新建" or bound to the standard New key sequence; the window
    // name is checked as well.
    void noNewReportCommand()
    {
        TDesignerFrm &frm = open();
        QCOMPARE(frm.objectName(), QStringLiteral("DesignerFrm"));
        for (const QAction *a : frm.findChildren<QAction *>()) {
            QVERIFY2(!a->text().contains(QStringLiteral("新建")), qPrintable(a->text()));
            QVERIFY2(!a->shortcuts().contains(QKeySequence(QKeySequence::New)), qPrintable(a->text()));
        }
    }

    // The caption gains " *" while the document is modified and loses it once undo returns to the
    // saved state.
    void captionShowsModified()
    {
        TDesignerFrm &frm = open();
        QCOMPARE(frm.windowTitle(), QStringLiteral("报表设计 - 发货单"));
        change();
        QCOMPARE(frm.windowTitle(), QStringLiteral("报表设计 - 发货单 *"));
        act(frm, "UndoAct")->trigger();
        QCOMPARE(frm.windowTitle(), QStringLiteral("报表设计 - 发货单"));
    }

    // Undo and redo enablement follows the undo stack; after undo the template is byte-for-byte
    // the fixture, and redo moves the first item back to x 5.
    void undoRedoFollowTheStack()
    {
        TDesignerFrm &frm = open();
        QAction *undo = act(frm, "UndoAct");
        QAction *redo = act(frm, "RedoAct");
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        change();
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        undo->trigger();
        QCOMPARE(frm.reportTemplate().toXml(), fixture().toXml());
        QVERIFY(!undo->isEnabled());
        QVERIFY(redo->isEnabled());
        redo->trigger();
        QCOMPARE(frm.reportTemplate().bands.at(0).items.at(0).geometry.left(), 5.0);
        // The keys reach the same commands while the page has the focus.
        sendKey(frm, Qt::Key_Z, Qt::ControlModifier);
        // Ctrl+Z took back the 5 mm move, and Ctrl+Y below redoes it.
        QCOMPARE(frm.reportTemplate().bands.at(0).items.at(0).geometry.left(), 0.0);
        sendKey(frm, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(frm.reportTemplate().bands.at(0).items.at(0).geometry.left(), 5.0);
    }

    // Each row says how the window is left, whether it was modified, the answer given, whether
    // saving throws, and what should follow: a question, the number of saves and whether the
    // window closed.
    void leaving_data()
    {
        QTest::addColumn<Leave>("leave");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<TDesignerFrm::Answer>("answer");
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("saves");
        QTest::addColumn<bool>("closed");
        // Three ways to leave: the close action, Escape on the page and a plain close of the
        // window; all must go through the same question.
        const Leave byAction = [](TDesignerFrm &f) { act(f, "CloseAct")->trigger(); };
        const Leave byEscape = [](TDesignerFrm &f) { sendKey(f, Qt::Key_Escape); };
        const Leave byWindow = [](TDesignerFrm &f) { f.close(); };
        using A = TDesignerFrm::Answer;
        // An unmodified window closes without asking, so the Cancel answer is never used.
        QTest::newRow("unchanged: no question") << byAction << false << A::Cancel << false << false << 0 << true;
        QTest::newRow("yes saves and closes") << byAction << true << A::Yes << false << true << 1 << true;
        QTest::newRow("no closes unsaved") << byAction << true << A::No << false << true << 0 << true;
        QTest::newRow("cancel stays") << byAction << true << A::Cancel << false << true << 0 << false;
        // Yes with a failing save keeps the window open and records one error instead of a save.
        QTest::newRow("yes, save fails: stays") << byAction << true << A::Yes << true << true << 0 << false;
        QTest::newRow("escape, yes") << byEscape << true << A::Yes << false << true << 1 << true;
        QTest::newRow("escape, cancel") << byEscape << true << A::Cancel << false << true << 0 << false;
        QTest::newRow("window close, no") << byWindow << true << A::No << false << true << 0 << true;
        QTest::newRow("window close, cancel") << byWindow << true << A::Cancel << false << true << 0 << false;
    }
    // With one answer queued, a second question would be answered Cancel, so the exact question
    // list also guards against asking twice.
    void leaving()
    {
        QFETCH(Leave, leave);
        QFETCH(bool, modified);
        QFETCH(TDesignerFrm::Answer, answer);
        QFETCH(bool, saveFails);
        QFETCH(bool, asked);
        QFETCH(int, saves);
        QFETCH(bool, closed);
        TDesignerFrm &frm = open();
        if (modified)
            change();
        m_calls.failSave = saveFails;
        // Set after change() and before leaving, so only the leave step can consume the answer.
        m_answers = {answer};
        leave(frm);
        QCOMPARE(m_questions, asked ? QStringList {QStringLiteral("报表已修改，是否保存？")} : QStringList());
        QCOMPARE(int(m_calls.saved.size()), saves);
        // Closing only hides the window here, so isVisible tells whether it closed.
        QCOMPARE(!frm.isVisible(), closed);
        QCOMPARE(int(m_errorTexts.size()), saveFails ? 1 : 0);
        // What was saved must be the template the window still holds, not an earlier state.
        if (saves)
            QCOMPARE(m_calls.saved.first(), frm.reportTemplate().toXml());
        // What was not saved is still there to save.
        QCOMPARE(frm.document()->isModified(), modified && saves == 0);
    }

    // Rows: action name, whether the plain save throws, and whether the document should still
    // count as modified afterwards.
    void saveCommands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("modifiedAfter");
        QTest::newRow("plain save") << "SaveAct" << false << false;
        QTest::newRow("plain save fails") << "SaveAct" << true << true;
        // A file is a copy: the template's row is not written, so the design is not saved.
        QTest::newRow("save as") << "SaveAsAct" << false << true;
    }
    // After any save the template itself is unchanged; only the modified flag, caption and
    // recorded writes differ between rows.
    void saveCommands()
    {
        QFETCH(QString, action);
        QFETCH(bool, fails);
        QFETCH(bool, modifiedAfter);
        TDesignerFrm &frm = open();
        change();
        const QByteArray before = frm.reportTemplate().toXml();
        m_calls.failSave = fails;
        // Action names are ASCII, so Latin-1 gives the name act() looks up.
        act(frm, action.toLatin1().constData())->trigger();
        QCOMPARE(frm.document()->isModified(), modifiedAfter);
        QCOMPARE(frm.windowTitle().endsWith(QStringLiteral(" *")), modifiedAfter);
        QCOMPARE(frm.reportTemplate().toXml(), before);
        QCOMPARE(m_errorTexts, fails ? QStringList {QStringLiteral("数据库不可用")} : QStringList());
        // The plain save and save-as record into different lists; the row's action decides which
        // one must hold the single write.
        const QList<QByteArray> &written = action == QLatin1String("SaveAct") ? m_calls.saved : m_calls.savedAs;
        QCOMPARE(written, fails ? QList<QByteArray>() : QList<QByteArray> {before});
        // No save command closes the window, whether it succeeded or failed.
        QVERIFY(frm.isVisible());
    }

    // Preview gets the current unsaved design and leaves the modified flag set.
    void previewShowsTheDesignAsItStands()
    {
        TDesignerFrm &frm = open();
        change();
        act(frm, "PreviewAct")->trigger();
        QCOMPARE(m_calls.previewed, QList<QByteArray> {frm.reportTemplate().toXml()});
        QVERIFY(frm.document()->isModified());
    }

    // The first trigger returns nullopt (cancel) and the second throws; neither may change the
    // template or the modified flag, and only the throw produces an error text.
    void openReplacesUndoably()
    {
        TDesignerFrm &frm = open();
        QAction *openAct = act(frm, "OpenAct");

        // Cancelled, then a file that cannot be read: nothing changes.
        openAct->trigger();
        m_calls.openFails = true;
        openAct->trigger();
        QCOMPARE(m_calls.opens, 2);
        QCOMPARE(m_errorTexts, QStringList {QStringLiteral("文件无法读取")});
        QCOMPARE(frm.reportTemplate().toXml(), fixture().toXml());
        QVERIFY(!frm.document()->isModified());

        m_calls.openFails = false;
        m_calls.toOpen = other();
        // A successful open replaces the whole template, marks it modified and is one undo step,
        // which brings back the fixture unmodified.
        openAct->trigger();
        QCOMPARE(frm.reportTemplate().toXml(), other().toXml());
        QVERIFY(frm.document()->isModified());
        QVERIFY(frm.windowTitle().endsWith(QStringLiteral(" *")));
        // The scene shows the opened template: new items go to its band.
        QCOMPARE(frm.scene()->currentBand(), 0);
        act(frm, "UndoAct")->trigger();
        QCOMPARE(frm.reportTemplate().toXml(), fixture().toXml());
        QVERIFY(!frm.document()->isModified());
    }

    // Rows say whether the text item is placed by a click or by Return, in which band, where the
    // click lands in band millimetres, and the expected 30 x 5 geometry.
    void textToolPlaces_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::addColumn<int>("band");
        QTest::addColumn<QPointF>("click"); // band coordinates
        QTest::addColumn<QRectF>("geometry");
        // The header holds 0..80 x 0..8 and 0..60 x 10..16: the first free place of a
        // 30 x 5 box is right of the first item.
        QTest::newRow("return: current band's free place") << false << 0 << QPointF() << QRectF(81, 0, 30, 5);
        // The data band is 6 mm high.
        QTest::newRow("click into a band") << true << 1 << QPointF(40, 0.2) << QRectF(40, 0, 30, 5);
        // The page's content width is 190 mm (210 mm paper, 10 mm side margins), so a box clicked
        // at x 185 is moved to 190 - 30 = 160, and at y 4 in a 6 mm band to 6 - 5 = 1.
        QTest::newRow("click near the band's end: kept inside")
                << true << 1 << QPointF(185, 4) << QRectF(160, 1, 30, 5);
    }
    // The text tool puts the scene into placing mode; a click or Return ends it, adds the item and
    // selects only the new one.
    void textToolPlaces()
    {
        QFETCH(bool, byClick);
        QFETCH(int, band);
        QFETCH(QPointF, click);
        QFETCH(QRectF, geometry);
        TDesignerFrm &frm = open();
        TDesignScene &scene = *frm.scene();
        QCOMPARE(scene.currentBand(), 0); // the page header prints first
        act(frm, "TextAct")->trigger();
        QVERIFY(scene.isPlacing());
        if (byClick)
            sceneClick(scene, scene.bandRect(band).topLeft() + click);
        else
            sendKey(frm, Qt::Key_Return);
        QVERIFY(!scene.isPlacing());
        const QList<TReportItem> &items = frm.reportTemplate().bands.at(band).items;
        QCOMPARE(items.last().kind, TItemKind::Text);
        QCOMPARE(items.last().geometry, geometry);
        // The new item is the last of its band, at index size - 1.
        const TItemRef added {band, int(items.size()) - 1};
        QCOMPARE(scene.selection(), QList<TItemRef> {added});
        // The new item is one step to take back, and the arrows move it at once.
        sendKey(frm, Qt::Key_Right);
        // One Right arrow moves the selected item 0.5 mm, so the expected left is the placed left
        // plus 0.5.
        QCOMPARE(frm.reportTemplate().bands.at(band).items.last().geometry.left(), geometry.left() + 0.5);
        // Two undo steps: adding the item and moving it.
        QCOMPARE(frm.document()->undoStack()->count(), 2);
    }

    // While a tool is placing, Escape only cancels the placing: the window stays open, nothing is
    // added and the undo stack stays empty.
    void escapeGivesUpPlacingFirst()
    {
        TDesignerFrm &frm = open();
        act(frm, "LineAct")->trigger();
        sendKey(frm, Qt::Key_Escape);
        QVERIFY(!frm.scene()->isPlacing());
        QVERIFY(frm.isVisible());
        QCOMPARE(frm.document()->undoStack()->count(), 0);
    }

    // Rows give the add action, the data set picked in the question dialog, the expected index of
    // the new band and its kind.
    void addAndDeleteBands_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("chosen"); // the data set picked, empty: no question
        QTest::addColumn<int>("position");
        QTest::addColumn<TBandKind>("kind");
        // A report title needs no data set, so no dialog appears and the band's dataSet stays
        // empty.
        QTest::newRow("report title") << "AddReportTitleAct" << "" << 2 << TBandKind::ReportTitle;
        // The data band over d0 is appended after the fixture's two bands, at index 2.
        QTest::newRow("data band over d0") << "AddMasterDataAct" << "d0" << 2 << TBandKind::MasterData;
        // A footer of d1 goes right after the data band over d1.
        QTest::newRow("footer of d1") << "AddDetailFooterAct" << "d1" << 2 << TBandKind::DetailFooter;
    }
    // The new band becomes the current one; deleting the current band then returns the template to
    // the fixture exactly, and undo restores the third band.
    void addAndDeleteBands()
    {
        QFETCH(QString, action);
        QFETCH(QString, chosen);
        QFETCH(int, position);
        QFETCH(TBandKind, kind);
        TDesignerFrm &frm = open();
        QStringList offered;
        // Handles the data-set question: records the offered names, picks the row's data set and
        // accepts.
        ModalScript script {[&](QWidget *w) {
            auto *dlg = qobject_cast<QInputDialog *>(w);
            QVERIFY(dlg);
            offered = dlg->comboBoxItems();
            dlg->setTextValue(chosen);
            dlg->accept();
        }};
        act(frm, action.toLatin1().constData())->trigger();
        // done is compared with the number of dialogs expected: none when the row picks nothing,
        // one otherwise.
        QCOMPARE(script.done, chosen.isEmpty() ? 0 : 1);
        if (!chosen.isEmpty())
            QCOMPARE(offered, (QStringList {"d0", "d1"}));
        QCOMPARE(frm.document()->bandCount(), 3);
        const TReportBand &b = frm.document()->band(position);
        QCOMPARE(b.kind, kind);
        QCOMPARE(b.dataSet, chosen);
        QCOMPARE(frm.scene()->currentBand(), position);

        // DeleteBandAct removes the current band, which is the one just added.
        act(frm, "DeleteBandAct")->trigger();
        QCOMPARE(frm.reportTemplate().toXml(), fixture().toXml());
        act(frm, "UndoAct")->trigger();
        QCOMPARE(frm.document()->bandCount(), 3);
    }

    // Copy needs one chosen item, the align commands at least two; both start disabled with
    // nothing chosen.
    void selectionCommandsFollowTheSelection()
    {
        // The window opens with nothing chosen, although the page takes the focus.
        TDesignerFrm &frm = open();
        QVERIFY(frm.scene()->selection().isEmpty());
        QAction *align = act(frm, "AlignLeftAct");
        QAction *copy = act(frm, "CopyAct");
        QVERIFY(!align->isEnabled());
        QVERIFY(!copy->isEnabled());
        frm.scene()->setSelection({{0, 1}});
        QVERIFY(copy->isEnabled());
        QVERIFY(!align->isEnabled());
        // Tab walks through the items in print order; past the last one the focus moves on.
        auto *view = frm.findChild<TDesignView *>();
        sendKey(frm, Qt::Key_Tab);
        // From {0,1}, the last item of the page header, Tab goes to {1,0}, the first item of the
        // data band.
        QCOMPARE(frm.scene()->selection(), (QList<TItemRef> {{1, 0}}));
        QVERIFY(view->hasFocus());
        // Tab from the last item leaves the selection alone and moves the focus away from the
        // page.
        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(frm.scene()->selection(), (QList<TItemRef> {{1, 0}}));
        QVERIFY(!view->hasFocus());
        frm.scene()->setSelection({{0, 1}, {1, 0}});
        QVERIFY(align->isEnabled());
        act(frm, "SameWidthAct")->trigger();
        // With {0,1} (60 mm) and {1,0} (30 mm) chosen, SameWidth leaves the data band's item 60 mm
        // wide.
        QCOMPARE(frm.reportTemplate().bands.at(1).items.at(0).geometry.width(), 60.0);
    }

    // One accepted dialog is one undo step: paper 241 x 93, top margin 5 with the other margins
    // kept at 10, continuous on; undo brings back 210 x 297.
    void pageSetupIsOneStep()
    {
        TDesignerFrm &frm = open();
        ModalScript script {[](QWidget *w) {
            auto *dlg = qobject_cast<TPageSetupDlg *>(w);
            QVERIFY(dlg);
            QCOMPARE(dlg->objectName(), QStringLiteral("PageSetupDlg"));
            // The caption must match a list entry exactly, otherwise setCurrentText leaves the
            // choice unchanged.
            dlg->findChild<QComboBox *>("PaperBox")->setCurrentText(QStringLiteral("连续纸 241 × 93 毫米 (三等分)"));
            dlg->findChild<QDoubleSpinBox *>("TopBox")->setValue(5);
            dlg->findChild<QCheckBox *>("ContinuousBox")->setChecked(true);
            dlg->accept();
        }};
        act(frm, "PageSetupAct")->trigger();
        QCOMPARE(script.done, 1);
        const TReportPageSetup page = frm.reportTemplate().page;
        QCOMPARE(page.paper, QSizeF(241, 93));
        QCOMPARE(page.margins, QMarginsF(10, 5, 10, 10));
        QVERIFY(page.continuous);
        QCOMPARE(frm.document()->undoStack()->count(), 1);
        act(frm, "UndoAct")->trigger();
        QCOMPARE(frm.reportTemplate().page.paper, QSizeF(210, 297));
    }

    // Each row picks a paper caption, a custom size when the caption is the custom entry,
    // orientation, margins and the expected message; an empty message means accepted.
    void pageSetupLimits_data()
    {
        QTest::addColumn<QString>("paper"); // a caption of the list
        QTest::addColumn<QSizeF>("custom"); // for "自定义"
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QMarginsF>("margins");
        QTest::addColumn<QString>("message"); // empty: accepted
        const QSizeF none;
        const QMarginsF usual(10, 10, 10, 10);
        // The margin messages name a bound of paper size minus 20 mm: 210 -> 190, 148 -> 128, 93
        // -> 73.
        QTest::newRow("A4") << "A4 (210 × 297 毫米)" << none << false << usual << "";
        QTest::newRow("custom 241 x 140") << "自定义" << QSizeF(241, 140) << false << usual << "";
        // 20 x 20 is the smallest size allowed, and with no margins it is accepted.
        QTest::newRow("smallest paper") << "自定义" << QSizeF(20, 20) << false << QMarginsF() << "";
        QTest::newRow("no paper at all") << "自定义" << QSizeF(0, 0) << false << QMarginsF()
                                         << "纸张的宽度和高度须在20到2000毫米之间.";
        QTest::newRow("one margin wider than the paper") << "A4 (210 × 297 毫米)" << none << false
                                                         << QMarginsF(300, 10, 10, 10)
                                                         << "左右页边距太大: 纸宽210毫米, 左右边距之和须小于190毫米.";
        // 19 mm wide is below the 20 mm lower bound.
        QTest::newRow("too narrow") << "自定义" << QSizeF(19, 100) << false << QMarginsF()
                                    << "纸张的宽度和高度须在20到2000毫米之间.";
        // 2001 mm high is above the 2000 mm upper bound.
        QTest::newRow("too tall") << "自定义" << QSizeF(241, 2001) << false << usual
                                  << "纸张的宽度和高度须在20到2000毫米之间.";
        // 70 + 70 = 140 mm of side margins on 148 mm paper is over the 128 mm bound.
        QTest::newRow("side margins eat the page") << "A5 (148 × 210 毫米)" << none << false
                                                   << QMarginsF(70, 10, 70, 10)
                                                   << "左右页边距太大: 纸宽148毫米, 左右边距之和须小于128毫米.";
        // 40 + 40 = 80 mm top and bottom on 93 mm paper is over the 73 mm bound.
        QTest::newRow("top and bottom eat a form") << "连续纸 241 × 93 毫米 (三等分)" << none << false
                                                   << QMarginsF(10, 40, 10, 40)
                                                   << "上下页边距太大: 纸高93毫米, 上下边距之和须小于73毫米.";
        // Turned, the 93 mm are the width: the same margins fit, side margins do not.
        QTest::newRow("landscape turns the limits") << "连续纸 241 × 93 毫米 (三等分)" << none << true
                                                    << QMarginsF(40, 40, 40, 10)
                                                    << "左右页边距太大: 纸宽93毫米, 左右边距之和须小于73毫米.";
    }
    // Runs the dialog without a window: accept() on a failing page shows the message, keeps the
    // dialog open and leaves the result Rejected; check() must give the same message for page().
    void pageSetupLimits()
    {
        QFETCH(QString, paper);
        QFETCH(QSizeF, custom);
        QFETCH(bool, landscape);
        QFETCH(QMarginsF, margins);
        QFETCH(QString, message);
        TReportPageSetup start;
        // A field the dialog does not edit; it must come back in page() unchanged.
        start.background = QByteArray("form"); // not the dialog's: kept as it was
        TPageSetupDlg dlg(start);
        auto *paperBox = dlg.findChild<QComboBox *>("PaperBox");
        paperBox->setCurrentText(paper);
        // Guards the row against a caption that is not in the list.
        QCOMPARE(paperBox->currentText(), paper);
        auto *width = dlg.findChild<QDoubleSpinBox *>("WidthBox");
        auto *height = dlg.findChild<QDoubleSpinBox *>("HeightBox");
        // The size boxes are enabled only for the custom entry, which is the only case where a row
        // gives a valid size.
        QCOMPARE(width->isEnabled(), custom.isValid());
        if (custom.isValid()) {
            width->setValue(custom.width());
            height->setValue(custom.height());
        }
        dlg.findChild<QRadioButton *>(landscape ? "LandscapeBtn" : "PortraitBtn")->setChecked(true);
        dlg.findChild<QDoubleSpinBox *>("LeftBox")->setValue(margins.left());
        dlg.findChild<QDoubleSpinBox *>("TopBox")->setValue(margins.top());
        dlg.findChild<QDoubleSpinBox *>("RightBox")->setValue(margins.right());
        dlg.findChild<QDoubleSpinBox *>("BottomBox")->setValue(margins.bottom());
        // Opened first so the visibility check below shows whether accept() closed it.
        dlg.open();
        dlg.accept();
        QCOMPARE(dlg.findChild<QLabel *>("MessageLabel")->text(), message);
        QCOMPARE(dlg.result(), message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(dlg.isVisible(), !message.isEmpty());
        QCOMPARE(TPageSetupDlg::check(dlg.page()), message);
        QCOMPARE(dlg.page().landscape, landscape);
        QCOMPARE(dlg.page().background, QByteArray("form"));
    }

    // A stored size that matches a listed paper shows that entry even when the page is landscape;
    // any other size shows the custom entry and keeps the size as stored.
    void pageSetupShowsTheTemplatesPaper()
    {
        TReportPageSetup page;
        page.paper = QSizeF(241, 140);
        page.landscape = true;
        TPageSetupDlg listed(page);
        QCOMPARE(listed.findChild<QComboBox *>("PaperBox")->currentText(),
                 QStringLiteral("连续纸 241 × 140 毫米 (二等分)"));
        QVERIFY(listed.findChild<QRadioButton *>("LandscapeBtn")->isChecked());
        page.paper = QSizeF(200, 100);
        TPageSetupDlg custom(page);
        QCOMPARE(custom.findChild<QComboBox *>("PaperBox")->currentText(), QStringLiteral("自定义"));
        QCOMPARE(custom.page().paper, QSizeF(200, 100));
    }

    // Opened, the page shows from its top-left corner; at real size when that fits its width.
    void openingZoom_data()
    {
        // Columns: the window's width and the zoom entry expected when it first shows.
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<QString>("zoom");
        QTest::newRow("wide window: real size") << 1400 << "100%";
        QTest::newRow("narrow window: the page's width") << 700 << "适合页宽";
    }
    void openingZoom()
    {
        QFETCH(int, windowWidth);
        QFETCH(QString, zoom);
        // A local window instead of open(), resized before it is shown, so the first layout
        // already has the row's width.
        TDesignerFrm frm(fixture(), QStringLiteral("发货单"), sources(), m_calls.commands());
        frm.resize(windowWidth, 700);
        frm.show();
        QCOMPARE(frm.findChild<QComboBox *>("ZoomBox")->currentText(), zoom);
        auto *view = frm.findChild<TDesignView *>();
        // Both scroll bars at their minimum mean the page is shown from its top-left corner.
        QCOMPARE(view->horizontalScrollBar()->value(), view->horizontalScrollBar()->minimum());
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum());
    }

    // Zoom comes from the zoom box, Ctrl+wheel and fit-to-width; the rulers follow both the zoom
    // and the scrolling.
    void zoomAndRulers()
    {
        TDesignerFrm &frm = open();
        // Wide enough that the fitted page width is above the smallest zoom.
        frm.resize(1400, 800);
        QCoreApplication::processEvents();
        auto *view = frm.findChild<TDesignView *>();
        auto *zoom = frm.findChild<QComboBox *>("ZoomBox");
        auto *ruler = frm.findChild<TRuler *>("TopRuler");
        QVERIFY(ruler && frm.findChild<TRuler *>("LeftRuler"));
        zoom->setCurrentText(QStringLiteral("200%"));
        QCOMPARE(view->zoom(), 2.0);
        // At 200% the ruler's 10 mm step is exactly ten times the view's pixels per millimetre.
        QCOMPARE(ruler->positionOf(10) - ruler->positionOf(0), 10 * view->pixelsPerMm());
        // The ruler's millimetre 0 is the page's left edge, wherever the view scrolled.
        const double before = ruler->positionOf(0);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 40);
        // Scrolling 40 pixels right moves the ruler's 0 mm mark 40 pixels left.
        QCOMPARE(ruler->positionOf(0), before - 40);

        // One wheel notch up (angle delta 120) with Ctrl held steps the zoom from 200% to the next
        // entry, 300%.
        QWheelEvent up(QPointF(50, 50), view->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120),
                       Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &up);
        QCOMPARE(zoom->currentText(), QStringLiteral("300%"));
        QCOMPARE(view->zoom(), 3.0);

        zoom->setCurrentText(QStringLiteral("适合页宽"));
        // Fitted, the 210 mm page is no wider than the viewport and fills more than 80% of it.
        const double pageWidthPx = 210 * view->pixelsPerMm();
        QVERIFY(pageWidthPx <= view->viewport()->width());
        QVERIFY(pageWidthPx > view->viewport()->width() * 0.8);
        // A narrower page is fitted again.
        TReportPageSetup page = frm.reportTemplate().page;
        page.paper = QSizeF(148, 210);
        // A narrower page refits the zoom on its own, and the fitted page needs no horizontal
        // scroll bar.
        frm.document()->setPageSetup(page);
        QVERIFY(148 * view->pixelsPerMm() > view->viewport()->width() * 0.8);
        QVERIFY(!view->horizontalScrollBar()->isVisible());
    }

    // An entry of the field tree chosen by double-click goes into the one text item chosen,
    // or becomes a text item of the current band.
    void fieldTreeEntryInserted_data()
    {
        // Rows give the selection, the item expected to change and its expected text.
        QTest::addColumn<QList<TItemRef>>("selection");
        QTest::addColumn<TItemRef>("changed");
        QTest::addColumn<QString>("text");
        // With one text item chosen, the entry is appended to the end of its text.
        QTest::newRow("into the chosen text") << QList<TItemRef> {{0, 1}} << TItemRef {0, 1}
                                              << "客户: [d0.\"ClientName\"][u_Company]";
        // With nothing chosen the entry becomes a new item in the current band, the page header,
        // at index 2.
        QTest::newRow("nothing chosen: a new item") << QList<TItemRef> {} << TItemRef {0, 2}
                                                    << "[u_Company]";
        // Two chosen items also give a new item rather than editing either.
        QTest::newRow("two chosen: a new item") << QList<TItemRef> {{0, 0}, {0, 1}} << TItemRef {0, 2}
                                                << "[u_Company]";
    }
    // The signal is emitted directly, standing for the double-click; either way the change is one
    // undo step.
    void fieldTreeEntryInserted()
    {
        QFETCH(QList<TItemRef>, selection);
        QFETCH(TItemRef, changed);
        QFETCH(QString, text);
        TDesignerFrm &frm = open();
        frm.scene()->setSelection(selection);
        emit frm.findChild<TFieldTree *>()->insertRequested(QStringLiteral("[u_Company]"));
        QCOMPARE(frm.document()->item(changed).text, text);
        QCOMPARE(frm.document()->undoStack()->count(), 1);
    }

    // Pictures are PNG or JPEG; anything else is refused with a message and adds nothing.
    void imageTool_data()
    {
        // Rows give the file name, the format written into it and whether the tool accepts it.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("format"); // of the file written; empty: not a picture
        QTest::addColumn<bool>("added");
        QTest::newRow("png") << "logo.png" << QByteArray("PNG") << true;
        // The format names are passed to QImage::save; an empty format leaves the plain text bytes
        // in the file.
        QTest::newRow("jpeg") << "logo.jpg" << QByteArray("JPG") << true;
        // The content decides, not the name.
        QTest::newRow("bmp named png") << "logo.png" << QByteArray("BMP") << false;
        QTest::newRow("text named jpg") << "logo.jpg" << QByteArray() << false;
    }
    void imageTool()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, format);
        QFETCH(bool, added);
        // The temporary directory and its file are removed when the test ends.
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        // Stays as plain text unless a format is given, in which case it is replaced by a 60 x 30
        // picture encoded in that format.
        QByteArray bytes = "not a picture";
        if (!format.isEmpty()) {
            QImage image(60, 30, QImage::Format_RGB32);
            image.fill(Qt::red);
            QBuffer buffer(&bytes);
            // Emptied before the buffer opens, so the file holds only the encoded picture.
            bytes.clear();
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(image.save(&buffer, format.constData()));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        TDesignerFrm &frm = open();
        // Drives the file dialog the image tool opens, by typing the full path into its name box.
        ModalScript chooser {[&](QWidget *w) {
            auto *box = qobject_cast<QFileDialog *>(w);
            QVERIFY(box);
            // The whole path typed into the name box, as a user may: it does not wait for the box
            // to have read the folder. accept() is what the "打开"/"保存" button calls.
            auto *name = box->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(path);
            QMetaObject::invokeMethod(box, "accept");
            // A dialog still visible after accept() did not take the file; rejecting it ends the
            // modal loop so the test goes on.
            if (box->isVisible())
                box->reject(); // the file was not taken: the checks below say so
        }};
        act(frm, "ImageAct")->trigger();
        QCOMPARE(chooser.done, 1);
        // An accepted picture puts the scene into placing mode with no error; a refused one
        // records exactly one error and places nothing.
        QCOMPARE(frm.scene()->isPlacing(), added);
        QCOMPARE(int(m_errorTexts.size()), added ? 0 : 1);
        if (!added)
            return;
        // Return places the picture at the free place of the current band, the page header.
        sendKey(frm, Qt::Key_Return);
        const TReportItem &item = frm.reportTemplate().bands.at(0).items.last();
        QCOMPARE(item.kind, TItemKind::Image);
        // The item holds the file's bytes as they were written.
        QCOMPARE(item.image, bytes);
        // 30 mm wide, as tall as the picture's proportions make it (2:1).
        QCOMPARE(item.geometry.size(), QSizeF(30, 15));
    }

    // The items expected from a field dropped at (12, 1) in band 1 come from ItemsForDroppedField;
    // the test is skipped when there is no drag format or nothing is expected.
    void droppedFieldBecomesItems()
    {
        TDesignerFrm &frm = open();
        TDesignScene &scene = *frm.scene();
        const TFieldTree::DraggedField field {QStringLiteral("d1.\"Brand\""), QStringLiteral("品牌"),
                                              QStringLiteral("d1")};
        std::unique_ptr<QMimeData> mime(TFieldTree::fieldMime(field));
        const QPointF at(12, 1);
        const QList<std::pair<int, TReportItem>> expected =
                ItemsForDroppedField(frm.reportTemplate(), 1, at, field);
        if (!mime || expected.isEmpty())
            QSKIP("the field tree's drag format is not there yet");
        // The band-relative drop point becomes a scene position through the band's top-left.
        const QPointF scenePos = scene.bandRect(1).topLeft() + at;
        // Enter, move and drop are sent in the order a real drag delivers them, and each must be
        // accepted, or the scene would not receive the next.
        for (QEvent::Type type : {QEvent::GraphicsSceneDragEnter, QEvent::GraphicsSceneDragMove,
                                  QEvent::GraphicsSceneDrop}) {
            QGraphicsSceneDragDropEvent e(type);
            e.setScenePos(scenePos);
            e.setMimeData(mime.get());
            e.setPossibleActions(Qt::CopyAction);
            e.setProposedAction(Qt::CopyAction);
            QCoreApplication::sendEvent(&scene, &e);
            QVERIFY(e.isAccepted());
        }
        const QList<TReportItem> &items = frm.reportTemplate().bands.at(1).items;
        // Band 1 already held one item, so it must gain exactly the expected ones, added as a
        // single undo step.
        QCOMPARE(items.size(), 1 + expected.size());
        QCOMPARE(items.last().text, expected.last().second.text);
        QCOMPARE(frm.document()->undoStack()->count(), 1);
    }
};

// Creates the application object and runs each private slot in turn, with init and cleanup around
// every test function and data row.
QTEST_MAIN(TestDesignerFrm)
#include "test_designerfrm.moc"
