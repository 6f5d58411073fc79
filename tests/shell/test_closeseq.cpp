// Closing the main window with the application's message loop running, as the program does.

#include "TestSupport.h"
#include "data/Database.h"
#include "data/Operators.h"
#include "data/qxProj.h"
#include "platform/core/Exception.h"
#include "platform/core/Guard.h"
#include "shell/Commands.h"
#include "shell/Startup.h"
#include "shell/a.h"
#include "shell/main.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

enum class Refusal { IgnoresCloseEvent, CloseQueryFalse };

// A window with unsaved work: it stays open while `refuse` is set, in either way a window can.
class BusyWindow : public TaFrm
{
public:
    explicit BusyWindow(Refusal way)
        : m_way(way)
    {
        setAttribute(Qt::WA_DeleteOnClose);
    }
    bool refuse = true;
    int asked = 0;

    bool CloseQuery() override
    {
        ++asked;
        return !(refuse && m_way == Refusal::CloseQueryFalse);
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuse && m_way == Refusal::IgnoresCloseEvent) {
            ++asked;
            event->ignore();
            return;
        }
        TaFrm::closeEvent(event);
    }

private:
    Refusal m_way;
};

const QString Menus = QStringLiteral("货品资料=0,0\r\n客户资料=0,0\r\n");

} // namespace

Q_DECLARE_METATYPE(Refusal)

class TestCloseSequence : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TmainFrm> frm;
    TmainFrm::Hooks savedHooks;
    QPointer<BusyWindow> busy;
    QStringList log;

    // The main window as the program shows it, with the clerk logged in.
    void startMainWindow()
    {
        gDatabase->Execute(QStringLiteral("insert into operator(LoginId,Password,Name,Rights,"
                                          "Menus) values('clerk','','clerk','',:Menus)"),
                           {{QStringLiteral("Menus"), Menus}});
        frm = std::make_unique<TmainFrm>();
        QVERIFY(frm->DoLogin(true));
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    }

    // Runs the program's message loop; a watchdog ends a loop that nothing else ends.
    int runLoop()
    {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            log << QStringLiteral("watchdog");
            QCoreApplication::quit();
        });
        watchdog.start(30000);
        const QMetaObject::Connection c = QObject::connect(
                qApp, &QCoreApplication::aboutToQuit, [this] { log << QStringLiteral("quit"); });
        const int result = RunMainWindowLoop(*frm);
        QObject::disconnect(c);
        log << QStringLiteral("loop ended");
        return result;
    }

    // Reopens the connection the close handling closed, to read what it left.
    void reconnect() { QVERIFY(gDatabase->Connect(db->connStr())); }

private Q_SLOTS:
    void init()
    {
        InitProductStrings(QString());
        db = std::make_unique<TestDatabase>();
        PELMAR_REQUIRE_DB(*db);
        gOperator->Clear();
        gKeyValues->DataSet()->Close();
        Commands::Clear();
        savedHooks = TmainFrm::SetHooks(
                {[](bool) { return gOperator->Load(QStringLiteral("clerk")); }, {}, {}, {}});
        log.clear();
    }
    void cleanup()
    {
        delete busy; // left open by a failed test, it would refuse the next one's close
        frm.reset();
        TmainFrm::SetHooks(savedHooks);
        SetAutoBackupHook({});
        Commands::Clear();
        gOperator->Clear();
        gKeyValues->DataSet()->Close();
        db.reset();
    }

    void exitWaitsForRefusingWindowThenRunsEveryStep_data()
    {
        QTest::addColumn<Refusal>("way");
        QTest::addColumn<bool>("feedback");
        QTest::addColumn<QStringList>("steps");
        const QStringList backup {"backup", "BackupQuestion", "BackupProgress"};
        QTest::newRow("window ignores the close, feedback asked for")
                << Refusal::IgnoresCloseEvent << true << QStringList("FeedbackFrm") + backup;
        QTest::newRow("window's CloseQuery refuses, feedback asked for")
                << Refusal::CloseQueryFalse << true << QStringList("FeedbackFrm") + backup;
        QTest::newRow("no feedback") << Refusal::IgnoresCloseEvent << false << backup;
    }
    void exitWaitsForRefusingWindowThenRunsEveryStep()
    {
        QFETCH(Refusal, way);
        QFETCH(bool, feedback);
        QFETCH(QStringList, steps);
        gKeyValues->SetFeedbackPrompt(feedback);
        startMainWindow();
        if (QTest::currentTestFailed())
            return;
        busy = new BusyWindow(way);
        busy->show();

        // The backup's dialogs come without an owner, as message boxes do while the main
        // window is hidden, and the copy between them keeps the screen painting: closing the
        // first leaves no window on screen for a moment, which must not end the program.
        SetAutoBackupHook([this] {
            log << (gDatabase->Connected() ? QStringLiteral("backup")
                                           : QStringLiteral("backup without connection"));
            for (const char *name : {"BackupQuestion", "BackupProgress"}) {
                QDialog box;
                box.setObjectName(QString::fromLatin1(name));
                box.exec();
                QCoreApplication::processEvents();
            }
        });
        // Every modal window of the close is answered by closing it; the feedback window is
        // told not to come again, which it stores at once: on a connection still open.
        const ModalScript::Step answer = [this](QWidget *w) {
            log << w->objectName();
            if (auto *box = w->findChild<QCheckBox *>(QStringLiteral("CheckBox1")))
                box->click();
            w->close();
        };
        // Enough answers for every window; the log tells which ones came.
        ModalScript script {answer, answer, answer};

        struct
        {
            bool shown = false;
            bool connected = false;
            QString menus;
            int asked = 0;
        } afterRefusal;
        QAction *exit = frm->FindCommand(QStringLiteral("退出系统"));
        QVERIFY(exit);
        QTimer::singleShot(0, frm.get(), [&] {
            exit->trigger();
            afterRefusal.shown = frm->isVisible();
            afterRefusal.connected = gDatabase->Connected();
            afterRefusal.menus = ReadDesktopText(QStringLiteral("clerk"));
            afterRefusal.asked = busy ? busy->asked : -1;
            log << QStringLiteral("refused");
            QTimer::singleShot(0, frm.get(), [&] {
                if (busy)
                    busy->refuse = false;
                exit->trigger();
            });
        });
        QCOMPARE(runLoop(), 0);

        QVERIFY(afterRefusal.shown);
        QVERIFY(afterRefusal.connected);
        QCOMPARE(afterRefusal.menus, Menus);
        QCOMPARE(afterRefusal.asked, 1);

        // The loop ended only after the feedback window and the backup had run, and the
        // backup ran on the open connection.
        const QStringList expected
                = QStringList("refused") + steps + QStringList {"quit", "loop ended"};
        QCOMPARE(log, expected);
        QVERIFY(!busy);
        QVERIFY(frm->isHidden());
        QVERIFY(!gDatabase->Connected());

        reconnect();
        QVERIFY(!ReadDesktopText(QStringLiteral("clerk")).contains(QStringLiteral("=0,0")));
        gKeyValues->DataSet()->Close();
        QVERIFY(!gKeyValues->FeedbackPrompt());
    }

    void failingStepNeitherSkipsTheRestNorKeepsTheProgramRunning()
    {
        QStringList reported;
        const ErrorReporter previous = SetErrorReporter([&](QObject *, const std::exception &e) {
            reported << QString::fromUtf8(e.what());
        });
        const auto restore = qScopeGuard([&] { SetErrorReporter(previous); });
        TmainFrm::SetHooks({[](bool) { return gOperator->Load(QStringLiteral("clerk")); },
                            {},
                            [](QWidget *) { throw Exception(QStringLiteral("反馈表无法打开")); },
                            [] { return true; }});
        startMainWindow();
        if (QTest::currentTestFailed())
            return;
        SetAutoBackupHook([this] { log << QStringLiteral("backup"); });
        QTimer::singleShot(0, frm.get(),
                           [this] { frm->FindCommand(QStringLiteral("退出系统"))->trigger(); });
        runLoop();
        QCOMPARE(reported, QStringList("反馈表无法打开"));
        QCOMPARE(log, QStringList({"backup", "quit", "loop ended"}));
        QVERIFY(!gDatabase->Connected());
    }
};

QTEST_MAIN(TestCloseSequence)
#include "test_closeseq.moc"
