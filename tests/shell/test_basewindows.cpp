// Keyboard, help, closing and border rules of the base windows.
#include "data/Paths.h"
#include "platform/core/Exception.h"
#include "platform/core/Guard.h"
#include "shell/Help.h"
#include "shell/Win.h"
#include "shell/a.h"
#include "shell/aDlg.h"
#include "shell/aInfoDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

// Registers HitArea with Qt's meta-type system, so hitTest_data can use it as a column type and
// hitTest can read it back with QFETCH.
Q_DECLARE_METATYPE(HitArea)

namespace {

// What a close check that fails raises: an error, or the silent abort of a refused right.
void raiseFailure(const QString &failure)
{
    // The rows named "silent abort" use "abort", which throws EAbort and is expected to reach the
    // error reporter zero times. Any other non-empty text throws an Exception, which is expected
    // to be reported once.
    if (failure == u"abort")
        throw EAbort();
    throw Exception(QStringLiteral("保存失败: 数据库连接已断开"));
}

// A dialog with two edits, a memo and a grid, whose OK check can be switched off.
class EditDlg : public TADlgFrm
{
public:
    // Creates the fields in the order edit1, edit2, combo, memo, grid inside ClientArea(). The
    // focus tests rely on this creation order: Enter walks from edit1 to edit2, then to combo and
    // memo, and the grid is the last field before the buttons.
    EditDlg()
    {
        setObjectName(QStringLiteral("EditDlgFrm"));
        auto *lay = new QVBoxLayout(ClientArea());
        edit1 = new QLineEdit(ClientArea());
        edit2 = new QLineEdit(ClientArea());
        combo = new QComboBox(ClientArea());
        combo->setEditable(true);
        memo = new QPlainTextEdit(ClientArea());
        grid = new QTableView(ClientArea());
        // With three rows and two columns, the grid has a real cell (0, 0) that
        // enterInGridKeepsFocus can make current before pressing Return.
        model.setRowCount(3);
        model.setColumnCount(2);
        grid->setModel(&model);
        for (QWidget *w : {static_cast<QWidget *>(edit1), static_cast<QWidget *>(edit2),
                           static_cast<QWidget *>(combo), static_cast<QWidget *>(memo),
                           static_cast<QWidget *>(grid)})
            lay->addWidget(w);
    }
    // Counts every call, so a test can tell whether OK, Cancel, Esc or close() asked for the
    // check. A set failure throws after the count is raised and before allowClose is read.
    bool CloseQuery() override
    {
        ++queries;
        if (!failure.isEmpty())
            raiseFailure(failure);
        return allowClose;
    }
    QLineEdit *edit1;
    QLineEdit *edit2;
    QComboBox *combo;
    QPlainTextEdit *memo;
    QTableView *grid;
    // The model is held by value in the dialog. setModel does not give it to the grid, and the
    // model lives exactly as long as the dialog object.
    QStandardItemModel model;
    bool allowClose = true;
    int queries = 0;
    QString failure; // raised by the close check while set
};

// A plain window whose close check refuses by default (allow is false). It shares raiseFailure
// with EditDlg, and failure is checked before allow, so a set failure wins even when allow is
// true.
class RefusingWin : public TWinFrm
{
public:
    bool CloseQuery() override
    {
        if (!failure.isEmpty())
            raiseFailure(failure);
        return allow;
    }
    bool allow = false;
    QString failure;
};

// Key clicks only reach a window that is active. The wait returns false on timeout, and every
// caller wraps the call in QVERIFY so the test stops there.
bool showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Runs pending deleteLater requests without entering an event loop. A QPointer to a window that
// freed itself on close therefore becomes null at once, and a window that was not freed is still
// alive afterwards.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The help pages that the build puts beside the program (tests run from <build>/tests/bin).
QString shippedHelpDir()
{
    return QDir(QCoreApplication::applicationDirPath())
            .absoluteFilePath(QStringLiteral("../../bin/help"));
}

} // namespace

// QTest runs each private slot in turn. It calls init before and cleanup after every test
// function, and for a data-driven test, for every data row.
class TestBaseWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void escCancelsDialogs_data();
    void escCancelsDialogs();
    void enterMovesToNextField();
    void enterInMemoBreaksLine();
    void enterInGridKeepsFocus();
    void enterOnFocusedButtonPressesIt();
    void firstFieldHasFocus();

    void closeQueryGuardsOk();
    void closeQueryOfPlainWindows();
    void failingCloseQueryKeepsWindowOpen_data();
    void failingCloseQueryKeepsWindowOpen();
    void winFrmFreesItselfAndBelongsToMain();

    void helpTopicFor_data();
    void helpTopicFor();
    void f1ShowsTopic_data();
    void f1ShowsTopic();
    void helpButtons();
    void helpFromModalDialog();
    void shippedPages();

    void platformWindowTitle_data();
    void platformWindowTitle();
    void windowTitleNamesTheProgramOnce();

    void hitTest_data();
    void hitTest();
    void borderlessWindowShowsResizeCursors();

private:
    // A fresh scratch folder for each test. It is held through unique_ptr so that cleanup can
    // destroy it, removing its files, before the next init makes a new one.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestBaseWindows::init()
{
    // Help pages come from a scratch folder: "main" has a page, nothing else does.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QDir(m_home->path()).mkpath(QStringLiteral("help"));
    QFile page(m_home->path() + QStringLiteral("/help/main.htm"));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>主窗口</title></head><body><p>主窗口的帮助</p></body></html>");
    page.close();
    // Points the program folder at the scratch folder, so help lookups find help/main.htm there
    // and no other page.
    Paths::setExeDirOverride(m_home->path());
}

void TestBaseWindows::cleanup()
{
    // Deletes the shared help window, if there is one, so every test starts without it.
    // helpFromModalDialog checks that Instance() is null. Deleting a null pointer does nothing.
    delete THelpFrm::Instance();
    // An empty string clears the override set in init or in shippedPages.
    Paths::setExeDirOverride(QString());
    m_home.reset();
}

void TestBaseWindows::escCancelsDialogs_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("edit") << "edit";
    QTest::newRow("memo") << "memo";
    QTest::newRow("dialog itself") << "";
}

void TestBaseWindows::escCancelsDialogs()
{
    QFETCH(QString, focus);
    EditDlg dlg;
    // -1 is neither Accepted nor Rejected. The later compare therefore proves that Esc set the
    // result, rather than the result being left at a value that happened to match.
    dlg.setResult(-1);
    QVERIFY(showActive(&dlg));
    // The row with empty focus keeps the dialog itself as the target, which tests Esc when no
    // field has focus.
    QWidget *target = &dlg;
    if (focus == QLatin1String("edit"))
        target = dlg.edit1;
    else if (focus == QLatin1String("memo"))
        target = dlg.memo;
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.queries, 0); // a cancel checks nothing

    // The info dialog is checked with focus left wherever showing it put it.
    TAInfoDlgFrm info;
    info.setResult(-1);
    QVERIFY(showActive(&info));
    QTest::keyClick(&info, Qt::Key_Escape);
    QCOMPARE(info.result(), int(QDialog::Rejected));
    QVERIFY(!info.isVisible());
}

void TestBaseWindows::enterMovesToNextField()
{
    EditDlg dlg;
    dlg.setResult(-1);
    QVERIFY(showActive(&dlg));
    dlg.edit1->setFocus();
    // Return in a line edit moves focus on like Tab, and does not press OK. Keypad Enter, which is
    // Key_Enter with KeypadModifier, does the same on the next line.
    QTest::keyClick(dlg.edit1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.edit2);
    QTest::keyClick(dlg.edit2, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), dlg.combo);
    // An editable combo box (the login name) passes Enter on like an edit.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("sa"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.memo);
    // The typed text survives the Return, so moving focus on neither cleared nor replaced the
    // combo's text.
    QCOMPARE(dlg.combo->currentText(), QStringLiteral("sa"));
    QVERIFY(dlg.isVisible());
    // A result still at -1 and a query count of 0 show that none of the Returns triggered OK.
    QCOMPARE(dlg.result(), -1);
    QCOMPARE(dlg.queries, 0);

    // After the last field the focus comes to the buttons, OK first, without pressing it.
    dlg.grid->setFocus();
    // Walks the focus chain from the grid and skips widgets that Tab cannot reach, to find the
    // next Tab stop. It is expected to be OK.
    QWidget *next = dlg.grid->nextInFocusChain();
    while (next && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    QCOMPARE(next, dlg.OkBtn1);
    dlg.edit2->setFocus();
    // Places OK directly after edit2 in the tab order, so Return on edit2 lands on the button. The
    // dialog stays open and queries stays 0, so landing on a button does not press it.
    QWidget::setTabOrder(dlg.edit2, dlg.OkBtn1);
    QTest::keyClick(dlg.edit2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.OkBtn1);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.queries, 0);
}

void TestBaseWindows::enterInMemoBreaksLine()
{
    EditDlg dlg;
    QVERIFY(showActive(&dlg));
    dlg.memo->setFocus();
    QTest::keyClicks(dlg.memo, QStringLiteral("ab"));
    // In a plain text edit, Return inserts a line break: the text becomes "ab\ncd" and focus stays
    // in the memo.
    QTest::keyClick(dlg.memo, Qt::Key_Return);
    QTest::keyClicks(dlg.memo, QStringLiteral("cd"));
    QCOMPARE(dlg.memo->toPlainText(), QStringLiteral("ab\ncd"));
    QCOMPARE(QApplication::focusWidget(), dlg.memo);
    QVERIFY(dlg.isVisible());
}

void TestBaseWindows::enterInGridKeepsFocus()
{
    EditDlg dlg;
    QVERIFY(showActive(&dlg));
    dlg.grid->setFocus();
    dlg.grid->setCurrentIndex(dlg.model.index(0, 0));
    // With cell (0, 0) current, Return leaves focus in the grid instead of moving on to the
    // buttons.
    QTest::keyClick(dlg.grid, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.grid);
    QVERIFY(dlg.isVisible());
}

void TestBaseWindows::enterOnFocusedButtonPressesIt()
{
    EditDlg dlg;
    dlg.setResult(-1);
    QVERIFY(showActive(&dlg));
    dlg.CancelBtn1->setFocus();
    // With focus on Cancel, Return presses the focused button, giving Rejected, instead of moving
    // on or pressing OK.
    QTest::keyClick(dlg.CancelBtn1, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TestBaseWindows::firstFieldHasFocus()
{
    EditDlg dlg;
    QVERIFY(showActive(&dlg));
    // Asks the dialog's own focusWidget, so the check does not depend on the application's focus.
    // Showing the dialog puts focus on the first field.
    QCOMPARE(dlg.focusWidget(), dlg.edit1);
}

void TestBaseWindows::closeQueryGuardsOk()
{
    EditDlg dlg;
    dlg.setResult(-1);
    dlg.allowClose = false;
    QVERIFY(showActive(&dlg));
    // allowClose is false, so the first OK runs the check once and the dialog stays open with its
    // result untouched at -1.
    QTest::mouseClick(dlg.OkBtn1, Qt::LeftButton);
    QCOMPARE(dlg.queries, 1);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.result(), -1);

    dlg.allowClose = true;
    // The second OK passes the check: queries goes to 2 and the dialog closes as Accepted.
    QTest::mouseClick(dlg.OkBtn1, Qt::LeftButton);
    QCOMPARE(dlg.queries, 2);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    // Cancel and the title bar's close button never ask.
    dlg.allowClose = false;
    QVERIFY(showActive(&dlg));
    // Cancel and close() both leave queries at 2. The final result is Rejected, from close().
    QTest::mouseClick(dlg.CancelBtn1, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QVERIFY(showActive(&dlg));
    dlg.close();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.queries, 2);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TestBaseWindows::closeQueryOfPlainWindows()
{
    // The QPointer tracks the window, which frees itself on an allowed close. The test expects
    // this through flushDeletes and !win.
    QPointer<RefusingWin> win = new RefusingWin;
    QVERIFY(showActive(win));
    // close() returns false when CloseQuery refuses. Flushing posted deletes then shows that no
    // deferred deletion was queued.
    QVERIFY(!win->close());
    flushDeletes();
    QVERIFY(win);
    QVERIFY(win->isVisible());
    // Esc does not close a window that is not a dialog.
    QTest::keyClick(win, Qt::Key_Escape);
    QVERIFY(win->isVisible());
    win->allow = true;
    // Once the check allows it, close() returns true, and the window is gone after the posted
    // deletes run.
    QVERIFY(win->close());
    flushDeletes();
    QVERIFY(!win);
}

void TestBaseWindows::failingCloseQueryKeepsWindowOpen_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("reports");
    QTest::newRow("dialog OK, error") << true << "error" << 1;
    QTest::newRow("dialog OK, silent abort") << true << "abort" << 0;
    QTest::newRow("window close, error") << false << "error" << 1;
    QTest::newRow("window close, silent abort") << false << "abort" << 0;
}

void TestBaseWindows::failingCloseQueryKeepsWindowOpen()
{
    QFETCH(bool, dialog);
    QFETCH(QString, failure);
    QFETCH(int, reports);
    QList<QObject *> senders;
    // Replaces the reporter with one that only records senders. The scope guard puts the previous
    // reporter back even when a failed QVERIFY or QCOMPARE returns early.
    const ErrorReporter previous
            = SetErrorReporter([&](QObject *sender, const std::exception &) { senders << sender; });
    const auto restore = qScopeGuard([&] { SetErrorReporter(previous); });

    if (dialog) {
        EditDlg dlg;
        dlg.setResult(-1);
        dlg.failure = failure;
        QVERIFY(showActive(&dlg));
        QTest::mouseClick(dlg.OkBtn1, Qt::LeftButton);
        QCOMPARE(dlg.queries, 1);
        // QList(reports, &dlg) holds `reports` copies of the dialog pointer. So "error" expects
        // one report sent by the dialog, and "abort" expects none.
        QCOMPARE(senders, QList<QObject *>(reports, &dlg));
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), -1);
        // The dialog goes on working: once the check passes, OK closes it.
        dlg.failure.clear();
        QTest::mouseClick(dlg.OkBtn1, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The second, passing OK adds no report; the count is the same as after the failure.
        QCOMPARE(senders.size(), reports);
    } else {
        QPointer<RefusingWin> win = new RefusingWin;
        // allow is set to true, so only the thrown failure keeps the window open.
        win->allow = true;
        win->failure = failure;
        QVERIFY(showActive(win));
        QVERIFY(!win->close());
        flushDeletes();
        QVERIFY(win);
        QVERIFY(win->isVisible());
        // The sender is the window whose close check threw, once for "error" and never for
        // "abort".
        QCOMPARE(senders, QList<QObject *>(reports, win.data()));
        win->failure.clear();
        QVERIFY(win->close());
        flushDeletes();
        QVERIFY(!win);
        QCOMPARE(senders.size(), reports);
    }
}

void TestBaseWindows::winFrmFreesItselfAndBelongsToMain()
{
    // Named "mainFrm" because the test expects a TWinFrm made without a parent to attach itself to
    // that widget. mainWin is deleted at the end, through second's parent.
    auto *mainWin = new QWidget;
    mainWin->setObjectName(QStringLiteral("mainFrm"));
    mainWin->show();

    QPointer<TWinFrm> first = new TWinFrm;
    QCOMPARE(first->parentWidget(), mainWin);
    QVERIFY(first->isWindow());
    QVERIFY(!first->isModal());
    first->show();
    // first has a parent yet is still its own window and not modal. Closing it frees it after the
    // posted deletes run.
    QVERIFY(first->close());
    flushDeletes();
    QVERIFY(first.isNull());

    // The owner takes an open window with it.
    QPointer<TWinFrm> second = new TWinFrm(mainWin);
    second->show();
    QVERIFY(second->isVisible());
    // Deleting the owner deletes its child windows at once, with no event loop needed, so second
    // is null right away.
    delete second->parentWidget();
    QVERIFY(second.isNull());
}

void TestBaseWindows::helpTopicFor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("topic");
    // The expected topics match dropping the last three characters of the object name.
    // "SaleBillFrm" gives "SaleBill" and "Login1Dlg" gives "Login1", while names of three
    // characters or fewer, such as "Frm", "ab" and "", give an empty topic.
    QTest::newRow("main") << "mainFrm"
                          << "main";
    QTest::newRow("delivery note") << "SaleBillFrm"
                                   << "SaleBill";
    QTest::newRow("short") << "Frm"
                           << "";
    QTest::newRow("shorter") << "ab"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("not Frm") << "Login1Dlg"
                             << "Login1";
}

void TestBaseWindows::helpTopicFor()
{
    QFETCH(QString, name);
    QFETCH(QString, topic);
    QCOMPARE(HelpTopicFor(name), topic);
}

void TestBaseWindows::f1ShowsTopic_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<bool>("hasPage");
    QTest::addColumn<QString>("text");
    QTest::newRow("page") << "mainFrm"
                          << "main" << true << "主窗口的帮助";
    // Only main.htm exists in the scratch folder. So the second row expects HasPage to be false
    // and the help text to contain NoPageText().
    QTest::newRow("no page") << "NoSuchWindowFrm"
                             << "NoSuchWindow" << false << THelpFrm::NoPageText();
}

void TestBaseWindows::f1ShowsTopic()
{
    QFETCH(QString, name);
    QFETCH(QString, topic);
    QFETCH(bool, hasPage);
    QFETCH(QString, text);

    // The help topic is taken from the window's object name, which is set per row.
    TaFrm frm;
    frm.setObjectName(name);
    auto *edit = new QLineEdit(&frm);
    auto *memo = new QPlainTextEdit(&frm);
    // Moves the memo down so the two children do not lie on top of each other.
    memo->move(0, 40);
    QVERIFY(showActive(&frm));
    // F1 works wherever the focus is, memos included.
    for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(memo)}) {
        // Deletes the help window before each key press, so each F1 must create a fresh help
        // window.
        delete THelpFrm::Instance();
        w->setFocus();
        QTest::keyClick(w, Qt::Key_F1);
        THelpFrm *help = THelpFrm::Instance();
        QVERIFY(help);
        QVERIFY(help->isVisible());
        QCOMPARE(help->Topic(), topic);
        QCOMPARE(help->HasPage(), hasPage);
        QVERIFY2(help->Browser()->toPlainText().contains(text),
                 qPrintable(help->Browser()->toPlainText()));
    }
    // F1 in the memo inserted no text.
    QVERIFY(memo->toPlainText().isEmpty());
}

void TestBaseWindows::helpButtons()
{
    TADlgFrm dlg;
    dlg.setObjectName(QStringLiteral("LoginFrm"));
    dlg.show();
    // The help button uses the dialog's object name, so "LoginFrm" gives the topic "Login".
    QTest::mouseClick(dlg.HelpBtn1, Qt::LeftButton);
    QVERIFY(THelpFrm::Instance());
    QCOMPARE(THelpFrm::Instance()->Topic(), QStringLiteral("Login"));
    QVERIFY(dlg.isVisible()); // help leaves the dialog open

    TAInfoDlgFrm info;
    info.setObjectName(QStringLiteral("aboutFrm"));
    info.show();
    QTest::mouseClick(info.HelpBtn1, Qt::LeftButton);
    QCOMPARE(THelpFrm::Instance()->Topic(), QStringLiteral("about"));

    // One help window serves every request.
    THelpFrm *help = THelpFrm::Instance();
    // An explicit topic passed to ShowHelp reuses the existing instance and switches its topic.
    // "main" has a page in the scratch folder.
    dlg.ShowHelp(QStringLiteral("main"));
    QCOMPARE(THelpFrm::Instance(), help);
    QCOMPARE(help->Topic(), QStringLiteral("main"));
    QVERIFY(help->HasPage());
}

void TestBaseWindows::helpFromModalDialog()
{
    QPointer<THelpFrm> help;
    {
        TADlgFrm dlg;
        dlg.setObjectName(QStringLiteral("LoginFrm"));
        // A zero-delay single shot runs only after exec() has entered the dialog's event loop, so
        // the checks happen while the dialog is modal. accept() or reject() makes exec() return
        // the verdict.
        QTimer::singleShot(0, &dlg, [&] {
            QTest::keyClick(&dlg, Qt::Key_F1);
            help = THelpFrm::Instance();
            // Inside a modal dialog the help window must belong to it, or the dialog would
            // block it.
            if (help && help->parentWidget() == &dlg)
                dlg.accept();
            else
                dlg.reject();
        });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QVERIFY(help);
        QCOMPARE(help->Topic(), QStringLiteral("Login"));
    }
    // The dialog took its help window with it; the next request opens a new one.
    QVERIFY(help.isNull());
    QVERIFY(!THelpFrm::Instance());
    TaFrm frm;
    frm.setObjectName(QStringLiteral("mainFrm"));
    // ShowHelp() with no argument uses the topic from the object name, "main", which has a page.
    frm.ShowHelp();
    QVERIFY(THelpFrm::Instance());
    QVERIFY(THelpFrm::Instance()->HasPage());
}

void TestBaseWindows::shippedPages()
{
    const QDir dir(shippedHelpDir());
    if (!dir.exists())
        QSKIP("the help pages have not been copied beside the program (build target all)");
    // The override is set to the parent of the shipped help folder, the same layout that init
    // builds around the scratch "help" folder.
    Paths::setExeDirOverride(QFileInfo(dir.absolutePath()).absolutePath());

    const QStringList topics = {QStringLiteral("main"),
                                QStringLiteral("Login"),
                                QStringLiteral("PasswordChanger"),
                                QStringLiteral("Operators"),
                                QStringLiteral("OperatorEditor"),
                                QStringLiteral("CompanyInfo"),
                                QStringLiteral("Tools"),
                                QStringLiteral("ToolEditor"),
                                QStringLiteral("Tips"),
                                QStringLiteral("about"),
                                QStringLiteral("Feedback"),
                                QStringLiteral("Bugger"),
                                QStringLiteral("DBConfig"),
                                QStringLiteral("faq"),
                                QStringLiteral("index")};
    for (const QString &topic : topics) {
        // ShowTopic returns the shared help window. Each listed topic must have a page, and that
        // page must have a non-empty title.
        THelpFrm *help = THelpFrm::ShowTopic(topic);
        QVERIFY2(help->HasPage(), qPrintable(topic));
        QVERIFY2(!help->Browser()->documentTitle().isEmpty(), qPrintable(topic));
    }
    THelpFrm *help = THelpFrm::ShowTopic(QStringLiteral("NoSuchWindow"));
    QVERIFY(!help->HasPage());
    QVERIFY(help->Browser()->toPlainText().contains(THelpFrm::NoPageText()));

    // Every link between the pages leads to a page that exists.
    const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+\\.htm)"));
    const auto files = dir.entryList({QStringLiteral("*.htm")});
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        for (auto it = href.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            // A relative target is resolved against the help folder.
            QVERIFY2(dir.exists(target), qPrintable(name + " -> " + target));
        }
    }
}

void TestBaseWindows::platformWindowTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no name") << "公司信息"
                             << "公司信息";
    // The expected titles move the name to the end only when it is a whole part between " - " or "
    // — " separators, and the separator found is kept. Parts that are not the name keep their
    // order. A title already ending with the name, the name inside other words, and a hyphen with
    // no spaces around it all leave the text as it is.
    QTest::newRow("name at the end") << "X - 澄川销售管理系统"
                                     << "X - 澄川销售管理系统";
    QTest::newRow("name alone") << "澄川销售管理系统"
                                << "澄川销售管理系统";
    QTest::newRow("name first") << "澄川销售管理系统 - 单机版 1.65"
                                << "单机版 1.65 - 澄川销售管理系统";
    QTest::newRow("name between") << "销售发货单 - 澄川销售管理系统 - 单机版"
                                  << "销售发货单 - 单机版 - 澄川销售管理系统";
    QTest::newRow("other dash") << "澄川销售管理系统 — 网络版"
                                << "网络版 — 澄川销售管理系统";
    QTest::newRow("inside other words") << "关于澄川销售管理系统的帮助"
                                        << "关于澄川销售管理系统的帮助";
    QTest::newRow("hyphen inside a part") << "澄川销售管理系统 - 2007-01-05"
                                          << "2007-01-05 - 澄川销售管理系统";
}

void TestBaseWindows::platformWindowTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QCOMPARE(PlatformWindowTitle(title, QStringLiteral("澄川销售管理系统")), shown);
    // With an empty name, every title comes back exactly as given.
    QCOMPARE(PlatformWindowTitle(title, QString()), title);
}

// The window system appends the display name to every title not ending with it; a window
// never hands it a title that names the program elsewhere, also after its window was made anew.
void TestBaseWindows::windowTitleNamesTheProgramOnce()
{
    const QString previous = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("澄川销售管理系统"));
    const auto restore = qScopeGuard([&] { QGuiApplication::setApplicationDisplayName(previous); });
    TaFrm frm;
    frm.setWindowTitle(QStringLiteral("澄川销售管理系统 - 单机版 1.65"));
    frm.show();
    QVERIFY(frm.windowHandle());
    // The native window gets the reordered title, while windowTitle() keeps the text as it was
    // set.
    QCOMPARE(frm.windowHandle()->title(), QStringLiteral("单机版 1.65 - 澄川销售管理系统"));
    QCOMPARE(frm.windowTitle(), QStringLiteral("澄川销售管理系统 - 单机版 1.65"));
    // The title is checked again after switching to borderless, and again after each later
    // setWindowTitle.
    frm.SetBorderless(true);
    QCOMPARE(frm.windowHandle()->title(), QStringLiteral("单机版 1.65 - 澄川销售管理系统"));
    frm.setWindowTitle(QStringLiteral("公司信息"));
    QCOMPARE(frm.windowHandle()->title(), QStringLiteral("公司信息"));
    frm.setWindowTitle(QStringLiteral("澄川销售管理系统 - 网络版 1.65"));
    QCOMPARE(frm.windowHandle()->title(), QStringLiteral("网络版 1.65 - 澄川销售管理系统"));
}

void TestBaseWindows::hitTest_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<HitArea>("area");
    // A window of 200 x 100.
    QTest::newRow("top-left") << 0 << 0 << HitArea::TopLeft;
    QTest::newRow("top-left inner") << 9 << 9 << HitArea::TopLeft;
    QTest::newRow("top-right") << 191 << 9 << HitArea::TopRight;
    QTest::newRow("x 190 is no corner") << 190 << 4 << HitArea::Top;
    QTest::newRow("bottom-right") << 199 << 99 << HitArea::BottomRight;
    QTest::newRow("bottom-left") << 9 << 91 << HitArea::BottomLeft;
    QTest::newRow("left") << 4 << 50 << HitArea::Left;
    QTest::newRow("left x 5 is client") << 5 << 50 << HitArea::Client;
    QTest::newRow("left below corner") << 0 << 10 << HitArea::Left;
    QTest::newRow("top") << 100 << 4 << HitArea::Top;
    QTest::newRow("top y 5 is client") << 100 << 5 << HitArea::Client;
    QTest::newRow("right") << 196 << 50 << HitArea::Right;
    QTest::newRow("right x 195 is client") << 195 << 50 << HitArea::Client;
    QTest::newRow("bottom") << 100 << 96 << HitArea::Bottom;
    QTest::newRow("bottom y 95 is client") << 100 << 95 << HitArea::Client;
    QTest::newRow("middle") << 100 << 50 << HitArea::Client;
}

void TestBaseWindows::hitTest()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(HitArea, area);
    // HitTest is given only a point and a size, so no window is needed.
    QCOMPARE(HitTest(x, y, 200, 100), area);
}

void TestBaseWindows::borderlessWindowShowsResizeCursors()
{
    TaFrm frm;
    frm.resize(200, 100);
    frm.SetBorderless(true);
    QVERIFY(frm.IsBorderless());
    QVERIFY(showActive(&frm));
    // Edges give the horizontal or vertical resize cursor. The top-left corner gives the falling
    // diagonal, the top-right corner the rising diagonal, and the middle the arrow.
    const struct
    {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {{{2, 50}, Qt::SizeHorCursor},
                 {{100, 98}, Qt::SizeVerCursor},
                 {{1, 1}, Qt::SizeFDiagCursor},
                 {{198, 2}, Qt::SizeBDiagCursor},
                 {{100, 50}, Qt::ArrowCursor}};
    for (const auto &c : cases) {
        QTest::mouseMove(&frm, c.at);
        QCOMPARE(frm.cursor().shape(), c.shape);
    }
    // A window with a border leaves its frame to the window manager.
    QTest::mouseMove(&frm, QPoint(2, 50));
    frm.SetBorderless(false);
    QCOMPARE(frm.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(&frm, QPoint(2, 50));
    QCOMPARE(frm.cursor().shape(), Qt::ArrowCursor);
}

// Creates the application object that the widgets need and runs the test slots.
QTEST_MAIN(TestBaseWindows)
#include "test_basewindows.moc"
