/*
 * Collects an error report, shows it as editable text and sends it when the dialog is accepted.
 * TBugReport::Capture records the product, system, company, active window and named focus control
 * at the moment of the error. Lines turns that record into padded labels followed by a
 * questionnaire the user fills in. The system line comes from os-release text and the kernel
 * release through OsDescription. TBuggerFrm puts the lines in a fixed-width memo and, in
 * CloseQuery, sends the memo text with CRLF line ends, keeping the dialog open when sending fails.
 */
#include "shell/Bugger.h"

#include "data/Dialogs.h"
#include "data/qxProj.h"
#include "shell/Pub.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSysInfo>
#include <QVBoxLayout>

namespace {

// The first name in the chain from `w` upward that a person gave (Qt's inner widgets, such as
// a memo's viewport, are named "qt_..." or not at all).
QString designedName(const QWidget *w)
{
    // Walks up the parent chain; the result is empty when the start is null or no widget in the
    // chain has a usable name.
    for (; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            return name;
    }
    return QString();
}

QString unquote(QString value)
{
    value = value.trimmed();
    // Quotes are stripped only when the same quote character opens and closes the value:
    // "\"Debian\"" becomes Debian and 'x' becomes x, while "\"x'" is kept whole. The size check
    // stops a lone quote from matching itself.
    if (value.size() >= 2
        && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\'')))
        && value.endsWith(value.at(0)))
        value = value.mid(1, value.size() - 2);
    return value;
}

// The long time format without its time-zone name, which a report does not need.
QString longTime(const QTime &time)
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Removing every 't' drops the time-zone pattern letters; for example "HH:mm:ss t" trims to
    // "HH:mm:ss". An empty result falls back to a fixed 24-hour pattern.
    format.remove(QLatin1Char('t'));
    format = format.trimmed();
    if (format.isEmpty())
        format = QStringLiteral("HH:mm:ss");
    return QLocale::system().toString(time, format);
}

} // namespace

QString OsDescription(const QString &osRelease, const QString &kernelRelease)
{
    QString pretty, name, version;
    const QStringList lines = osRelease.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines with no '=' and lines that start with it, because those have no key.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unquote(line.mid(eq + 1));
        if (key == QLatin1String("PRETTY_NAME"))
            pretty = value;
        else if (key == QLatin1String("NAME"))
            name = value;
        else if (key == QLatin1String("VERSION"))
            version = value;
    }
    // PRETTY_NAME wins; otherwise NAME and VERSION are joined, so NAME=Debian with VERSION="12"
    // gives "Debian 12". When only the kernel is known, "Linux" stands as the system name.
    QString system = pretty;
    if (system.isEmpty())
        system = version.isEmpty() ? name : name + QLatin1Char(' ') + version;
    const QString kernel = kernelRelease.trimmed();
    if (system.isEmpty() && kernel.isEmpty())
        return QStringLiteral("Unknown");
    if (system.isEmpty())
        system = QStringLiteral("Linux");
    if (kernel.isEmpty())
        return system;
    // Example: "Debian GNU/Linux 12 (bookworm)" with kernel "6.1.0-18-amd64" gives "Debian
    // GNU/Linux 12 (bookworm) Version 6.1.0-18-amd64".
    return system + QStringLiteral(" Version ") + kernel;
}

QString CurrentOsDescription()
{
    QString text;
    // The first file that opens is used, even if it is empty; when neither opens, only the kernel
    // release describes the system.
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly)) {
            text = QString::fromUtf8(f.readAll());
            break;
        }
    }
    return OsDescription(text, QSysInfo::kernelVersion());
}

TBugReport TBugReport::Capture(const QString &message, const QString &className)
{
    TBugReport r;
    r.productName = gProductName;
    r.productVersion = gEdition + QLatin1Char(' ') + gBuild;
    r.os = CurrentOsDescription();
    // The company name stays empty when gCompany is null.
    r.companyName = gCompany ? gCompany->CompanyName : QString();
    QWidget *window = QApplication::activeWindow();
    // When no window is active, the active modal widget is used instead; if both are null, the
    // form name stays empty.
    if (!window)
        window = QApplication::activeModalWidget();
    r.activeForm = window ? window->objectName() : QString();
    QWidget *focus = QApplication::focusWidget();
    // Without an application-wide focus widget, the chosen window's own focus child is used.
    if (!focus && window)
        focus = window->focusWidget();
    r.activeControl = designedName(focus);
    r.exceptionClass = className;
    r.exceptionMessage = message;
    r.time = QDateTime::currentDateTime();
    return r;
}

QStringList TBugReport::Lines() const
{
    const QString rule = QStringLiteral("=========================================");
    const QString dashes = QStringLiteral("-----------------------------------------");
    return {QStringLiteral("运行期异常："),
            rule,
            QStringLiteral("ProductName：      ") + productName,
            QStringLiteral("ProductVersion：   ") + productVersion,
            QStringLiteral("OS：               ") + os,
            QStringLiteral("CompanyName：      ") + companyName,
            QStringLiteral("ActiveForm：       ") + activeForm,
            QStringLiteral("ActiveControl：    ") + activeControl,
            QStringLiteral("ExceptionClass：   ") + exceptionClass,
            QStringLiteral("ExceptionDescribe：") + exceptionMessage,
            QStringLiteral("ExceptionTime：    ")
                    + time.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
                    + longTime(time.time()),
            rule,
            QString(),
            QStringLiteral("请您选择描述以下问题："),
            dashes,
            QStringLiteral("1.出现以异常时,您曾做过哪些操作?"),
            QStringLiteral("2.您认为是什么原因导致此异常的发生?"),
            QStringLiteral("3.此异常是否经常发生,是否有规律性?"),
            QStringLiteral("4.以及其他您需要描述的问题："),
            QString(),
            QStringLiteral("请留下联系方式,以便我们能及时与您联系并请教："),
            dashes,
            QStringLiteral("电话："),
            QStringLiteral("电子邮件："),
            QStringLiteral("QQ："),
            QStringLiteral("MSN：")};
}

TBuggerFrm::TBuggerFrm(const TBugReport &report, QWidget *parent)
    : TADlgFrm(parent)
{
    setObjectName(QStringLiteral("BuggerFrm"));
    setWindowTitle(QStringLiteral("错误与缺陷报告"));
    Memo1 = new QPlainTextEdit(ClientArea());
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Turning off wrapping keeps long lines from breaking the padded label columns.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The labels are padded for a fixed-width font.
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The captured text is only the starting content; the user may edit it, and ReportText sends
    // whatever the memo holds at that time.
    Memo1->setPlainText(report.Lines().join(QLatin1Char('\n')));
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    resize(640, 500);
}

QString TBuggerFrm::ReportText() const
{
    // The memo separates lines with '\n', and each becomes "\r\n", so three lines give two CRLF
    // pairs and no trailing one.
    return Memo1->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

bool TBuggerFrm::CloseQuery()
{
    QString answer;
    bool sent;
    {
        // The wait cursor lives only inside this block, so it is restored before any message box
        // appears.
        TWaitCursor wait;
        sent = SendReport(ReportText(), answer);
    }
    if (sent) {
        ShowInfo(QStringLiteral("报告成功！我们会尽快处理并与您联系，谢谢！"));
        return true;
    }
    // Returning false keeps the dialog open. The sender's answer is shown when there is one,
    // otherwise the standard failure text.
    ShowInfo(answer.isEmpty() ? FeedbackFailureText() : answer);
    return false;
}
