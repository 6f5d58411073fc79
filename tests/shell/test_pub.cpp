// The application-wide exception handler, error reports, feedback, the HTTP poster and the
// document opener.
#include "TestSupport.h"
#include "data/BillOpener.h"
#include "data/Paths.h"
#include "data/qxProj.h"
#include "platform/core/Exception.h"
#include "platform/ini/IniFile.h"
#include "shell/Bugger.h"
#include "shell/Feedback.h"
#include "shell/Pub.h"
#include "shell/Startup.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

namespace {

// A dialog whose button raises whatever the test puts in `raise`.
class FailingDlg : public TADlgFrm
{
public:
    FailingDlg()
    {
        setObjectName(QStringLiteral("FailingDlgFrm"));
        // The layout and both widgets hang off ClientArea(), so they sit inside the frame that
        // TADlgFrm provides. That frame also supplies the OkBtn1 button the tests click.
        auto *lay = new QVBoxLayout(ClientArea());
        edtValue1 = new QLineEdit(ClientArea());
        edtValue1->setObjectName(QStringLiteral("edtValue1"));
        Button1 = new QPushButton(QStringLiteral("计算"), ClientArea());
        Button1->setObjectName(QStringLiteral("Button1"));
        lay->addWidget(edtValue1);
        lay->addWidget(Button1);
        // The counter goes up before raise runs, so a click whose handler throws is still counted.
        // The exception leaves the slot through Qt's event delivery and reaches the application's
        // exception handler rather than the test.
        connect(Button1, &QPushButton::clicked, this, [this] {
            ++clicks;
            if (raise)
                raise();
        });
    }
    QLineEdit *edtValue1;
    QPushButton *Button1;
    // While raise is empty, a click only counts. Each test swaps raise for a lambda throwing the
    // exception type it is probing.
    std::function<void()> raise;
    int clicks = 0;
};

// The feedback page of cfg.ini in a scratch folder that stands for the program's folder.
class FeedbackHome
{
public:
    // Redirecting the program folder to the scratch folder makes every Paths::besideExe lookup,
    // including cfg.ini, land there. The destructor passes an empty string to drop the override,
    // and it does so before m_dir is destroyed.
    FeedbackHome() { Paths::setExeDirOverride(m_dir.path()); }
    ~FeedbackHome() { Paths::setExeDirOverride(QString()); }
    // Both keys are written on every call, so a later set() with no qq erases an earlier one. An
    // empty url is how the tests mean "no page configured".
    void set(const QString &url, const QString &qq = QString())
    {
        IniFile ini(Paths::besideExe(QStringLiteral("cfg.ini")));
        ini.writeString(QStringLiteral("feedback"), QStringLiteral("url"), url);
        ini.writeString(QStringLiteral("feedback"), QStringLiteral("qq"), qq);
    }

private:
    // QTemporaryDir deletes the folder and the cfg.ini inside it when it goes out of scope.
    QTemporaryDir m_dir;
};

// The value of the form field "Data" in a posted body.
QString postedData(const QByteArray &body)
{
    // Form bodies encode spaces as '+', but QUrlQuery does not turn '+' back into a space, so that
    // is done first. A real plus must therefore arrive as %2B to survive. For example, "a+b%2Bc"
    // decodes to "a b+c", which is what httperPost's "c+d" checks.
    QByteArray plus = body;
    plus.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(plus))
            .queryItemValue(QStringLiteral("Data"), QUrl::FullyDecoded);
}

// An address on which nothing listens.
QString deadUrl()
{
    // Listening on port 0 lets the system pick a free local port. Closing the probe releases it,
    // so a connection to that port right afterwards finds nothing listening and fails.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/back.asp").arg(port);
}

// This is the shared start of every send-failure message. The tests append the configured qq and
// then a period, e.g. "12345678." or just "." when qq is empty.
const QString FailureStart
        = QStringLiteral("对不起,发送失败,请检查网络后重试,如果仍不成功请与我们QQ联系");

} // namespace

// Qt Test runs the private slots in declaration order. Each _data slot supplies rows to the slot
// of the same name. initTestCase runs before all of them and cleanupTestCase after.
class TestPub : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void errorInDialogButton();
    void errorInModalDialogKeepsItRunning();
    void abortIsSilent_data();
    void abortIsSilent();
    void yesOpensReport();
    void handlerNeverRaises();
    void classNames();

    void httperPost_data();
    void httperPost();
    void sendReportWithoutPage();

    void reportLines();
    void reportCapturesActiveWindow();
    void osDescription_data();
    void osDescription();
    void reportSending_data();
    void reportSending();

    void feedbackText_data();
    void feedbackText();
    void feedbackWindow();
    void feedbackSending_data();
    void feedbackSending();

    void openBillWindow();
    void openBillWindowError();

private:
    // This holds the one TPubFrm for the whole run. Creating it sets the global PubFrm and
    // destroying it clears it, as the two case slots check. The error tests rely on it staying
    // alive in between.
    std::unique_ptr<TPubFrm> m_pub;
};

void TestPub::initTestCase()
{
    // The exception handler is reached through TApplication statics, so the tests need main to
    // have built a TApplication rather than a plain QApplication.
    QVERIFY(qobject_cast<TApplication *>(qApp));
    // Product strings are set before TPubFrm is made. reportCapturesActiveWindow later compares
    // captured reports against gProductName, gEdition and gBuild.
    InitProductStrings(QString());
    m_pub = std::make_unique<TPubFrm>();
    QCOMPARE(PubFrm, m_pub.get());
}

void TestPub::cleanupTestCase()
{
    m_pub.reset();
    QVERIFY(!PubFrm);
}

void TestPub::errorInDialogButton()
{
    // With false, MessageRecorder records each message and answers No to any question.
    MessageRecorder rec(false); // answer No: no report
    FailingDlg dlg;
    // Starting from -1 lets the final check show that OK, not some earlier close, set the result
    // to Accepted.
    dlg.setResult(-1);
    dlg.raise = [] { throw Exception(QStringLiteral("库存数量不足")); };
    dlg.show();
    // The throw happens inside mouseClick, and the handler swallows it after asking its Yes/No
    // question. That is why exactly one YesNo message is recorded and the test keeps running.
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    QCOMPARE(dlg.clicks, 1);
    QCOMPARE(rec.count(), 1);
    QCOMPARE(rec.messages.at(0).kind, MsgKind::YesNo);
    // The question wraps the exception message between a "\r\r\n" lead line plus header and a
    // closing prompt asking whether to send a report.
    QCOMPARE(rec.messages.at(0).text,
             QStringLiteral("\r\r\n非常抱歉,系统遇到如下异常:\r\n\r\n库存数量不足\r\n\r\n"
                            "请参考相关异常说明,如果有必要点击\"是\"将此问题发送到我们的网站上!"));
    QVERIFY(!QApplication::activeModalWidget()); // no report window after No

    // The dialog goes on working: the button again, typing, OK.
    dlg.raise = nullptr;
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    QCOMPARE(dlg.clicks, 2);
    QTest::keyClicks(dlg.edtValue1, QStringLiteral("12"));
    QCOMPARE(dlg.edtValue1->text(), QStringLiteral("12"));
    // The dialog still accepts after an error, and no second message appears, so the earlier
    // failure left no pending state.
    QTest::mouseClick(dlg.OkBtn1, Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(rec.count(), 1);
}

void TestPub::errorInModalDialogKeepsItRunning()
{
    MessageRecorder rec(false);
    FailingDlg dlg;
    dlg.raise = [] { throw std::runtime_error("disk full"); };
    // A zero-delay timer fires only once exec() has entered its modal event loop. The two failing
    // clicks and the OK therefore all happen inside the running modal dialog.
    QTimer::singleShot(0, &dlg, [&dlg] {
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        QTest::mouseClick(dlg.OkBtn1, Qt::LeftButton);
    });
    // exec() returns Accepted only because the OK click ended the loop. The two handled exceptions
    // (clicks 2, messages 2) did not end it.
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QCOMPARE(dlg.clicks, 2);
    QCOMPARE(rec.count(), 2);
    QVERIFY(rec.messages.at(0).text.contains(QStringLiteral("disk full")));
}

void TestPub::abortIsSilent_data()
{
    QTest::addColumn<bool>("withHandler");
    QTest::newRow("PubFrm's handler") << true;
    QTest::newRow("no handler") << false;
}

void TestPub::abortIsSilent()
{
    // One row runs with PubFrm's handler installed. The other removes it and keeps the returned
    // previous handler so it can be put back.
    QFETCH(bool, withHandler);
    // true means the recorder would answer Yes. A count of zero therefore proves no question was
    // asked at all, not merely that it was declined.
    MessageRecorder rec(true);
    TApplication::ExceptionHandler saved;
    if (!withHandler)
        saved = TApplication::SetExceptionHandler({});
    FailingDlg dlg;
    // EAbort is the silent exception. In both rows it produces no message and leaves the dialog
    // open.
    dlg.raise = [] { throw EAbort(); };
    dlg.show();
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    QCOMPARE(dlg.clicks, 1);
    QCOMPARE(rec.count(), 0);
    QVERIFY(dlg.isVisible());
    if (!withHandler) {
        // Without PubFrm an error is still shown, plainly.
        dlg.raise = [] { throw Exception(QStringLiteral("出错")); };
        QTest::mouseClick(dlg.Button1, Qt::LeftButton);
        // Without a handler, the fallback shows only the message, framed as "\r\n" + text + "\t",
        // with no question.
        QCOMPARE(rec.texts(), QStringList {QStringLiteral("\r\n出错\t")});
        TApplication::SetExceptionHandler(std::move(saved));
    }
}

void TestPub::yesOpensReport()
{
    // Answering Yes makes the handler open a TBuggerFrm modally, inside the mouseClick call.
    MessageRecorder rec(true);
    FailingDlg dlg;
    dlg.raise = [] { throw Exception(QStringLiteral("单据已被删除")); };
    dlg.show();
    dlg.activateWindow();
    // The dialog must really be active, and its line edit focused, for the captured report to name
    // it as ActiveForm.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.edtValue1->setFocus();

    QString title;
    QStringList lines;
    QPointer<TBuggerFrm> seen;
    // This timer was queued before the click, so it runs inside the report window's modal loop. It
    // reads the title and memo text, then cancels so mouseClick can return. If no TBuggerFrm is
    // active it reads nothing, and the later check on lines fails.
    QTimer::singleShot(0, this, [&] {
        seen = qobject_cast<TBuggerFrm *>(QApplication::activeModalWidget());
        if (!seen)
            return;
        title = seen->windowTitle();
        lines = seen->Memo1->toPlainText().split(QLatin1Char('\n'));
        seen->CancelBtn1->click();
    });
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    QVERIFY2(!lines.isEmpty(), "no report window was opened");
    QCOMPARE(title, QStringLiteral("错误与缺陷报告"));
    // The memo holds the same 26 lines that reportLines checks field by field.
    QCOMPARE(lines.size(), 26);
    QCOMPARE(lines.at(6), QStringLiteral("ActiveForm：       FailingDlgFrm"));
    QCOMPARE(lines.at(8), QStringLiteral("ExceptionClass：   Exception"));
    QCOMPARE(lines.at(9), QStringLiteral("ExceptionDescribe：单据已被删除"));
    // The QPointer going null shows the report window was deleted once it closed.
    QVERIFY(seen.isNull()); // released after use
    QVERIFY(dlg.isVisible());
}

void TestPub::handlerNeverRaises()
{
    // A responder that fails while the question is asked: the error stays inside the handler.
    const MessageResponder previous = SetMessageResponder(
            [](MsgKind, const QString &) -> bool { throw Exception(QStringLiteral("坏了")); });
    FailingDlg dlg;
    dlg.raise = [] { throw Exception(QStringLiteral("第一个错误")); };
    dlg.show();
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    // The previous responder is restored straight after the click, so later tests get the normal
    // message handling back.
    SetMessageResponder(previous);
    QCOMPARE(dlg.clicks, 1);
    QVERIFY(dlg.isVisible());
}

void TestPub::classNames()
{
    // Qt-style exceptions report their bare class names. Standard library types keep their std::
    // qualification.
    QCOMPARE(ExceptionClassName(Exception(QStringLiteral("x"))), QStringLiteral("Exception"));
    QCOMPARE(ExceptionClassName(EAbort()), QStringLiteral("EAbort"));
    QCOMPARE(ExceptionClassName(std::runtime_error("x")), QStringLiteral("std::runtime_error"));
    QCOMPARE(ExceptionMessage(Exception(QStringLiteral("中文说明"))), QStringLiteral("中文说明"));
}

void TestPub::httperPost_data()
{
    // Only a 200 reply whose body is exactly "ok" counts as success. "OK" and "ok\r\n" fail but
    // are handed back verbatim. On a 500 the body is not passed on at all and the answer comes
    // back empty.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("answer");
    QTest::newRow("ok") << QByteArray("ok") << 200 << true << "ok";
    QTest::newRow("OK in capitals fails") << QByteArray("OK") << 200 << false << "OK";
    QTest::newRow("ok with a line break") << QByteArray("ok\r\n") << 200 << false << "ok\r\n";
    QTest::newRow("page's own words") << QByteArray("数据太长") << 200 << false << "数据太长";
    QTest::newRow("server error") << QByteArray("ok") << 500 << false << "";
}

void TestPub::httperPost()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, ok);
    QFETCH(QString, answer);

    LocalHttpServer server;
    server.setAnswer(QStringLiteral("/back.asp"), body, status);
    THttper httper;
    // Fields holds "name=value" entries. SetValue replaces the value after "Data=" with raw,
    // unencoded text. Encoding is left to Post, as the equality check on Fields shows.
    httper.Fields.append(QStringLiteral("Data="));
    // The sample text holds every character form encoding must escape: CR LF, spaces, '&', '=',
    // '+', '%', and non-ASCII.
    const QString text = QStringLiteral("第一行\r\n a&b=c+d 100%");
    httper.SetValue(QStringLiteral("Data"), text);
    QCOMPARE(httper.Fields, QStringList {QStringLiteral("Data=") + text});

    // Seeding the out-parameter with "stale" shows Post overwrites it in every row, including the
    // failing ones.
    QString got = QStringLiteral("stale");
    QCOMPARE(httper.Post(server.baseUrl() + QStringLiteral("/back.asp"), got), ok);
    QCOMPARE(got, answer);
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests.at(0).method, QByteArray("POST"));
    QCOMPARE(server.requests.at(0).target, QByteArray("/back.asp"));
    QCOMPARE(postedData(server.requests.at(0).body), text);
}

void TestPub::sendReportWithoutPage()
{
    // SendReport reads the page address from cfg.ini beside the program. The scratch home starts
    // with no cfg.ini at all.
    FeedbackHome home;
    QString answer = QStringLiteral("stale");
    // No cfg.ini at all, then an empty address: nothing is sent, nothing answers.
    QVERIFY(!SendReport(QStringLiteral("x"), answer));
    // Each way of not sending still clears the answer: no file, an empty url, and a refused
    // connection.
    QVERIFY(answer.isEmpty());
    home.set(QString());
    QVERIFY(!SendReport(QStringLiteral("x"), answer));
    QVERIFY(answer.isEmpty());
    // Nobody listening.
    home.set(deadUrl());
    QVERIFY(!SendReport(QStringLiteral("x"), answer));
    QVERIFY(answer.isEmpty());

    // The last set() left qq empty, so the failure text is FailureStart plus only a period.
    // Setting qq "12345678" inserts it before the period.
    QCOMPARE(FeedbackFailureText(), FailureStart + QStringLiteral("."));
    home.set(QString(), QStringLiteral("12345678"));
    QCOMPARE(FeedbackFailureText(), FailureStart + QStringLiteral("12345678."));
}

void TestPub::reportLines()
{
    // The report is built by hand with fixed values, so Lines() can be checked exactly without
    // depending on the running machine.
    TBugReport r;
    r.productName = QStringLiteral("澄川销售管理系统");
    r.productVersion = QStringLiteral("单机版 1.65 (Build070105)");
    r.os = QStringLiteral("Debian GNU/Linux 12 (bookworm) Version 6.1.0-18-amd64");
    r.companyName = QString(); // nothing filled in yet
    r.activeForm = QStringLiteral("SaleBillFrm");
    r.activeControl = QString();
    r.exceptionClass = QStringLiteral("Exception");
    r.exceptionMessage = QStringLiteral("违反唯一约束");
    r.time = QDateTime(QDate(2005, 2, 21), QTime(9, 5, 7));

    // Labels are padded so that every value starts in the same column after a full-width colon.
    // Empty fields such as CompanyName and ActiveControl leave the padded label with nothing after
    // it.
    const QStringList lines = r.Lines();
    QCOMPARE(lines.size(), 26);
    const QStringList expected = {
            QStringLiteral("运行期异常："),
            QStringLiteral("========================================="),
            QStringLiteral("ProductName：      澄川销售管理系统"),
            QStringLiteral("ProductVersion：   单机版 1.65 (Build070105)"),
            QStringLiteral(
                    "OS：               Debian GNU/Linux 12 (bookworm) Version 6.1.0-18-amd64"),
            QStringLiteral("CompanyName：      "),
            QStringLiteral("ActiveForm：       SaleBillFrm"),
            QStringLiteral("ActiveControl：    "),
            QStringLiteral("ExceptionClass：   Exception"),
            QStringLiteral("ExceptionDescribe：违反唯一约束"),
    };
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(lines.at(i), expected.at(i));
    // Only the date and "9:05:07" are pinned, which accepts both 9:05:07 and 09:05:07 for the
    // hour.
    QVERIFY(lines.at(10).startsWith(QStringLiteral("ExceptionTime：    2005-02-21 ")));
    QVERIFY2(lines.at(10).contains(QStringLiteral("9:05:07")), qPrintable(lines.at(10)));
    QCOMPARE(lines.at(11), lines.at(1));
    QCOMPARE(lines.at(12), QString());
    QCOMPARE(lines.at(13), QStringLiteral("请您选择描述以下问题："));
    QCOMPARE(lines.at(14), QStringLiteral("-----------------------------------------"));
    QCOMPARE(lines.at(15), QStringLiteral("1.出现以异常时,您曾做过哪些操作?"));
    QCOMPARE(lines.at(18), QStringLiteral("4.以及其他您需要描述的问题："));
    QCOMPARE(lines.at(19), QString());
    QCOMPARE(lines.at(20), QStringLiteral("请留下联系方式,以便我们能及时与您联系并请教："));
    QCOMPARE(lines.at(21), lines.at(14));
    QCOMPARE(lines.mid(22),
             (QStringList {QStringLiteral("电话："), QStringLiteral("电子邮件："),
                           QStringLiteral("QQ："), QStringLiteral("MSN：")}));
}

void TestPub::reportCapturesActiveWindow()
{
    // Capture reads the currently active window and its focused widget. The form has to be shown,
    // activated and given a focused child first.
    TaFrm frm;
    frm.setObjectName(QStringLiteral("SaleBillFrm"));
    auto *memo = new QPlainTextEdit(&frm);
    memo->setObjectName(QStringLiteral("memNote1"));
    frm.show();
    frm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    memo->setFocus();
    const TBugReport r = TBugReport::Capture(QStringLiteral("m"), QStringLiteral("Exception"));
    QCOMPARE(r.activeForm, QStringLiteral("SaleBillFrm"));
    // The memo's focus sits on the memo itself or on its inner viewport: the memo's name.
    QCOMPARE(r.activeControl, QStringLiteral("memNote1"));
    QCOMPARE(r.productName, gProductName);
    // The captured version joins the edition and build with a single space.
    QCOMPARE(r.productVersion, gEdition + QLatin1Char(' ') + gBuild);
    QVERIFY(!r.os.isEmpty());
}

void TestPub::osDescription_data()
{
    // PRETTY_NAME wins when present. Otherwise NAME and VERSION are joined, and both double and
    // single quotes are stripped. "Linux" stands in when there is no os-release text. " Version
    // <kernel>" is appended only for a non-empty kernel, and "Unknown" results when both inputs
    // are empty.
    QTest::addColumn<QString>("osRelease");
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QString>("expected");
    QTest::newRow("debian")
            << "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
               "VERSION_ID=\"12\"\n"
            << "6.1.0-18-amd64"
            << "Debian GNU/Linux 12 (bookworm) Version 6.1.0-18-amd64";
    QTest::newRow("no pretty name") << "NAME=Kylin\nVERSION='V10 (Lance)'\n"
                                    << "5.4.18"
                                    << "Kylin V10 (Lance) Version 5.4.18";
    QTest::newRow("no os-release") << ""
                                   << "6.1.0"
                                   << "Linux Version 6.1.0";
    QTest::newRow("no kernel") << "PRETTY_NAME=\"UOS 20\""
                               << ""
                               << "UOS 20";
    QTest::newRow("nothing") << ""
                             << ""
                             << "Unknown";
}

void TestPub::osDescription()
{
    QFETCH(QString, osRelease);
    QFETCH(QString, kernel);
    QFETCH(QString, expected);
    QCOMPARE(OsDescription(osRelease, kernel), expected);
}

void TestPub::reportSending_data()
{
    // An empty body also means cfg.ini gets an empty url, so nothing is posted. Only "ok" closes
    // the form. Any other answer is shown as is in the "\r\n"…"\t" frame, and a failure shows
    // FailureStart with qq.
    QTest::addColumn<QByteArray>("body"); // empty: no page configured
    QTest::addColumn<QString>("qq");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    QTest::newRow("ok") << QByteArray("ok") << ""
                        << "\r\n报告成功！我们会尽快处理并与您联系，谢谢！\t" << true;
    QTest::newRow("page's answer") << QByteArray("OK") << ""
                                   << "\r\nOK\t" << false;
    QTest::newRow("no page") << QByteArray() << ""
                             << "\r\n" + FailureStart + ".\t" << false;
    QTest::newRow("no page, qq") << QByteArray() << "800123"
                                 << "\r\n" + FailureStart + "800123.\t" << false;
}

void TestPub::reportSending()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, qq);
    QFETCH(QString, message);
    QFETCH(bool, closes);

    FeedbackHome home;
    LocalHttpServer server;
    server.setAnswer(QStringLiteral("/back.asp"), body);
    // The url points at the local server only when the row has a body to answer with.
    home.set(body.isEmpty() ? QString() : server.baseUrl() + QStringLiteral("/back.asp"), qq);

    MessageRecorder rec;
    TBugReport report = TBugReport::Capture(QStringLiteral("错误"), QStringLiteral("Exception"));
    TBuggerFrm frm(report);
    // Keeping -1 distinguishes "still open" from a rejected form, which would report 0.
    frm.setResult(-1);
    frm.show();
    frm.Memo1->appendPlainText(QStringLiteral("我在保存发货单"));
    QTest::mouseClick(frm.OkBtn1, Qt::LeftButton);
    QCOMPARE(rec.texts(), QStringList {message});
    QCOMPARE(frm.isVisible(), !closes);
    QCOMPARE(frm.result(), closes ? int(QDialog::Accepted) : -1);
    // The wait cursor set for sending is removed again in every row, success or failure.
    QVERIFY(!QApplication::overrideCursor());
    if (!body.isEmpty()) {
        QCOMPARE(server.requests.size(), 1);
        const QString sent = postedData(server.requests.at(0).body);
        // The posted Data is the memo's whole text with CRLF line ends. It starts with the report
        // heading and ends with the user's appended line after the MSN line.
        QVERIFY(sent.startsWith(QStringLiteral("运行期异常：\r\n=====")));
        QVERIFY(sent.endsWith(QStringLiteral("MSN：\r\n我在保存发货单")));
    }
}

void TestPub::feedbackText_data()
{
    // Each label is right-aligned to 13 characters, followed by ": " and CRLF. The note goes
    // between two 45-dash rules, with its "\n" turned into CRLF. An empty note leaves one blank
    // line between the rules.
    QTest::addColumn<QStringList>("boxes"); // company, address, zip, linkman, tel, email, note
    QTest::addColumn<QString>("expected");
    const QString rule = QString(45, QLatin1Char('-'));
    QTest::newRow("all empty")
            << QStringList {"", "", "", "", "", "", ""}
            << "      Company: \r\n      Address: \r\n          Zip: \r\n      Linkman: \r\n"
               "      LinkTel: \r\n        Email: \r\n         Note: \r\n"
                    + rule + "\r\n\r\n" + rule + "\r\n";
    QTest::newRow("filled")
            << QStringList {"澄川商贸",       "江苏省无锡市",      "214000", "张三", "0510-1234567",
                            "zs@example.com", "希望增加条码\n打印"}
            << "      Company: 澄川商贸\r\n      Address: 江苏省无锡市\r\n          Zip: 214000\r\n"
               "      Linkman: 张三\r\n      LinkTel: 0510-1234567\r\n        Email: "
               "zs@example.com\r\n"
               "         Note: \r\n"
                    + rule + "\r\n希望增加条码\r\n打印\r\n" + rule + "\r\n";
}

void TestPub::feedbackText()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, expected);
    QCOMPARE(FeedbackText(boxes[0], boxes[1], boxes[2], boxes[3], boxes[4], boxes[5], boxes[6]),
             expected);
}

void TestPub::feedbackWindow()
{
    // The form reads gCompany and gKeyValues, so a database is required. The macro appears to skip
    // the test when none is available.
    TestDatabase db;
    PELMAR_REQUIRE_DB(db);
    gCompany->CompanyName = QStringLiteral("澄川商贸有限公司");
    gCompany->Address = QStringLiteral("无锡市人民路1号");
    gCompany->Zip = QStringLiteral("214000");
    gCompany->Manager = QStringLiteral("李四");
    gCompany->Tel = QStringLiteral("0510-7654321");
    // Clearing the prompt before building the form gives a known unchecked state. Setting it true
    // later shows the form reads the setting when it is constructed.
    gKeyValues->SetFeedbackPrompt(false);

    TFeedbackFrm frm;
    QCOMPARE(frm.windowTitle(), QStringLiteral("用户反馈表"));
    QCOMPARE(frm.OkBtn1->text(), QStringLiteral("提交(&S)"));
    QCOMPARE(frm.edtCompany1->text(), gCompany->CompanyName);
    QCOMPARE(frm.edtAddress1->text(), gCompany->Address);
    QCOMPARE(frm.edtZip1->text(), gCompany->Zip);
    QCOMPARE(frm.edtLinkman1->text(), gCompany->Manager);
    QCOMPARE(frm.edtLinkTel1->text(), gCompany->Tel);
    QVERIFY(frm.edtEmail1->text().isEmpty());
    QVERIFY(frm.MmNote1->toPlainText().isEmpty());
    QVERIFY(!frm.CheckBox1->isChecked());

    // Each click is stored at once, without OK.
    frm.show();
    // The click is placed near the left edge, at half the checkbox height.
    QTest::mouseClick(frm.CheckBox1, Qt::LeftButton, {}, QPoint(4, frm.CheckBox1->height() / 2));
    QVERIFY(frm.CheckBox1->isChecked());
    // The setting changes on the click itself, before any OK.
    QVERIFY(gKeyValues->FeedbackPrompt());
    QTest::mouseClick(frm.CheckBox1, Qt::LeftButton, {}, QPoint(4, frm.CheckBox1->height() / 2));
    QVERIFY(!gKeyValues->FeedbackPrompt());
    gKeyValues->SetFeedbackPrompt(true);
    TFeedbackFrm again;
    QVERIFY(again.CheckBox1->isChecked());
}

void TestPub::feedbackSending_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closes");
    // Feedback success text is shown without the "\r\n"…"\t" frame that the report form uses. Only
    // "ok" closes the form.
    QTest::newRow("ok") << QByteArray("ok") << ":) 反馈成功！谢谢您的支持！" << true;
    QTest::newRow("page's answer") << QByteArray("busy") << "busy" << false;
    QTest::newRow("no page") << QByteArray() << FailureStart + "." << false;
}

void TestPub::feedbackSending()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(bool, closes);
    TestDatabase db;
    PELMAR_REQUIRE_DB(db);

    FeedbackHome home;
    LocalHttpServer server;
    server.setAnswer(QStringLiteral("/back.asp"), body);
    home.set(body.isEmpty() ? QString() : server.baseUrl() + QStringLiteral("/back.asp"));

    MessageRecorder rec;
    TFeedbackFrm frm;
    frm.setResult(-1);
    frm.show();
    // Clearing the prefilled company shows the posted text uses the current box contents, so the
    // Company line comes out empty.
    frm.edtCompany1->clear();
    frm.edtEmail1->setText(QStringLiteral("me@example.com"));
    frm.MmNote1->setPlainText(QStringLiteral("很好用"));
    QTest::mouseClick(frm.OkBtn1, Qt::LeftButton);
    QCOMPARE(rec.texts(), QStringList {message});
    QCOMPARE(frm.isVisible(), !closes);
    QVERIFY(!QApplication::overrideCursor());
    if (!body.isEmpty()) {
        QCOMPARE(server.requests.size(), 1);
        // The posted Data equals frm.Text(), the same FeedbackText layout checked in feedbackText.
        QCOMPARE(postedData(server.requests.at(0).body), frm.Text());
        QVERIFY(frm.Text().startsWith(QStringLiteral("      Company: \r\n")));
        QVERIFY(frm.Text().contains(QStringLiteral("        Email: me@example.com\r\n")));
    }
}

void TestPub::openBillWindow()
{
    QWidget owner;
    QList<QPair<QWidget *, int>> calls;
    BillWindowMaker maker;
    // create builds the window under the given owner. start then receives that window and the bill
    // id. The recorded calls show which owner and id reached start.
    maker.create = [](QWidget *o) {
        auto *w = new QWidget(o, Qt::Window);
        w->setObjectName(QStringLiteral("SaleBillFrm"));
        return w;
    };
    maker.start = [&calls](QWidget *w, int id) { calls.append({w->parentWidget(), id}); };

    // The plan window (4) and anything else is never opened, registered or not.
    QVERIFY(!RegisterBillWindow(4, maker));
    QVERIFY(!OpenBillWindow(4, &owner, 7));
    QVERIFY(!m_pub->OpenBillWindow(6, &owner, 7));
    QVERIFY(!OpenBillWindow(-1, &owner, 7));
    QVERIFY(calls.isEmpty());
    // A served kind with no window registered opens nothing either.
    QVERIFY(!OpenBillWindow(BillKind::Receipt, &owner, 7));

    QVERIFY(RegisterBillWindow(BillKind::Sale, maker));
    // Kind 1 opens once BillKind::Sale is registered. The window comes back shown, non-modal and
    // parented to the owner.
    QWidget *w = m_pub->OpenBillWindow(1, &owner, 42);
    QVERIFY(w);
    QCOMPARE(w->parentWidget(), &owner);
    QVERIFY(w->isVisible());
    QVERIFY(!w->isModal());
    // A second open builds a new window instead of reusing the first. The id, even -1, is passed
    // through to start unchanged.
    QWidget *fresh = OpenBillWindow(1, &owner, -1);
    QVERIFY(fresh && fresh != w);
    QCOMPARE(calls, (QList<QPair<QWidget *, int>> {{&owner, 42}, {&owner, -1}}));
    QVERIFY(!QApplication::overrideCursor());

    // Registering an empty maker succeeds and removes the kind, so opening it returns null again.
    QVERIFY(RegisterBillWindow(BillKind::Sale, {}));
    QVERIFY(!OpenBillWindow(1, &owner, 42));
}

void TestPub::openBillWindowError()
{
    QPointer<QWidget> made;
    BillWindowMaker maker;
    // The QPointer tracks the window create made, so the test can see whether it was destroyed.
    maker.create = [&made](QWidget *o) { return made = new QWidget(o, Qt::Window); };
    maker.start = [](QWidget *, int) { throw Exception(QStringLiteral("单据不存在")); };
    QVERIFY(RegisterBillWindow(BillKind::Order, maker));
    bool raised = false;
    try {
        // A failure in start goes back to the caller as the original Exception, not to the
        // application handler. A null owner is accepted.
        OpenBillWindow(BillKind::Order, nullptr, 9);
    } catch (const Exception &e) {
        raised = e.message() == QStringLiteral("单据不存在");
    }
    QVERIFY(raised);
    // The window built before start threw is deleted and the wait cursor is cleared.
    QVERIFY(made.isNull()); // the half-made window is gone
    QVERIFY(!QApplication::overrideCursor());
    // Unregistering keeps the failing maker from outliving this test.
    RegisterBillWindow(BillKind::Order, {});
}

int main(int argc, char *argv[])
{
    // The TApplication must exist before any widget is made. qExec then runs the slots of TestPub.
    TApplication app(argc, argv);
    TestPub test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_pub.moc"
