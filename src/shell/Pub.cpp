/*
 * Sets up program-wide error handling and the shared support services. TApplication sends every
 * event through a guard and starts with a reporter that shows the message plainly. When built,
 * TPubFrm chooses an icon theme, loads the toolbar icon list and replaces that reporter with its
 * own, putting the previous one back when destroyed. The helpers name and describe exceptions;
 * THttper posts name=value fields, counting only an "ok" reply as success. SendReport uses it with
 * the feedback URL read from the configuration file.
 */
#include "shell/Pub.h"

#include "data/BillOpener.h"
#include "data/Dialogs.h"
#include "data/Paths.h"
#include "platform/core/Exception.h"
#include "platform/core/Guard.h"
#include "platform/ini/IniFile.h"
#include "platform/net/Http.h"
#include "shell/Bugger.h"

#include <QPointer>
#include <QUrl>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

// Set by TPubFrm's constructor and cleared by its destructor, but only while it still points at
// that object.
TPubFrm *PubFrm = nullptr;


TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // An empty handler makes SetExceptionHandler install the plain ShowInfo reporter, so errors
    // are shown from the first event on.
    SetExceptionHandler({});
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    // The last net under every event handler: what a handler did not guard itself is
    // reported here instead of ending the program.
    return GuardedValue(receiver, false,
                        [&] { return QApplication::notify(receiver, event); });
}

TApplication::ExceptionHandler TApplication::SetExceptionHandler(ExceptionHandler handler)
{
    // Without PubFrm an error is still shown, plainly.
    if (!handler)
        handler = [](QObject *, const std::exception &error) {
            ShowInfo(ExceptionMessage(error));
        };
    // Hands back the reporter that was replaced, which TPubFrm keeps and puts back on destruction.
    return SetErrorReporter(std::move(handler));
}

QString ExceptionClassName(const std::exception &error)
{
    // typeid on a reference to the polymorphic std::exception gives the thrown class. The
    // demangled name is freed with std::free by the unique_ptr, and the raw mangled name is used
    // when demangling fails.
    const char *mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> name(
            abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : mangled);
}

QString ExceptionMessage(const std::exception &error)
{
    // The program's own Exception supplies message(); any other exception gives what() read as
    // UTF-8.
    if (const auto *own = dynamic_cast<const Exception *>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

// THttper --------------------------------------------------------------------------------------

void THttper::SetValue(const QString &name, const QString &value)
{
    // The match is on "name=" and ignores case, and the matching line is rewritten with the name
    // as given: with Fields {"data=x"}, SetValue("Data","y") leaves {"Data=y"}.
    const QString prefix = name + QLatin1Char('=');
    for (QString &line : Fields) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = prefix + value;
            return;
        }
    }
    Fields.append(prefix + value);
}

bool THttper::Post(const QString &url, QString &answer)
{
    // The answer is emptied first, so every early false return leaves it empty.
    answer.clear();
    const QUrl target(url);
    if (url.isEmpty() || !target.isValid())
        return false;
    QList<QPair<QString, QString>> fields;
    for (const QString &line : Fields) {
        // Split at the first "=", as TNameValueList does; a line without one is sent as a name
        // with an empty value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            fields.append({line, QString()});
        else
            fields.append({line.left(eq), line.mid(eq + 1)});
    }
    const HttpResult result = Http::postForm(target, fields);
    if (!result.ok)
        return false;
    answer = QString::fromUtf8(result.body);
    // Success needs the body to be exactly "ok"; any other reply is still left in answer for the
    // caller.
    return answer == QLatin1String("ok");
}

// Feedback page --------------------------------------------------------------------------------

namespace {

QString feedbackSetting(const QString &key)
{
    // The configuration file is read anew on each call and the value trimmed.
    const IniFile ini(Paths::configFile());
    return ini.readString(QStringLiteral("feedback"), key).trimmed();
}

} // namespace

QString FeedbackUrl()
{
    return feedbackSetting(QStringLiteral("url"));
}

QString FeedbackQQ()
{
    return feedbackSetting(QStringLiteral("qq"));
}

QString FeedbackFailureText()
{
    // The QQ number from the configuration file is appended as it stands.
    return QStringLiteral("对不起,发送失败,请检查网络后重试,如果仍不成功请与我们QQ联系")
            + FeedbackQQ() + QLatin1Char('.');
}

bool SendReport(const QString &text, QString &answer)
{
    THttper httper;
    // SetValue then finds this "Data=" line and replaces it, so exactly one Data field is posted.
    httper.Fields.append(QStringLiteral("Data="));
    httper.SetValue(QStringLiteral("Data"), text);
    return httper.Post(FeedbackUrl(), answer);
}

// TPubFrm --------------------------------------------------------------------------------------

TPubFrm::TPubFrm(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("PubFrm"));
    PubFrm = this;

    // Without a desktop session Qt knows no theme; the icon theme the program depends on.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    // The position of a name here is the index that Image takes.
    static const char *const names[imgCount] = {"help-browser",
                                                "document-new",
                                                "edit-copy",
                                                "document-save",
                                                "edit-undo",
                                                "edit-delete",
                                                "document-print",
                                                "edit-find",
                                                "go-previous",
                                                "go-next",
                                                "application-exit",
                                                "emblem-ok-symbolic",
                                                "edit-redo",
                                                "view-refresh",
                                                "view-sort-ascending",
                                                "document-send",
                                                "document-open",
                                                "preferences-system",
                                                "document-properties",
                                                "folder",
                                                "list-add",
                                                "list-remove",
                                                "go-first",
                                                "go-last"};
    m_images.reserve(imgCount);
    for (const char *name : names)
        m_images.append(QIcon::fromTheme(QString::fromLatin1(name)));

    // The previous reporter is kept so the destructor can restore it.
    m_previousHandler = TApplication::SetExceptionHandler(
            [this](QObject *sender, const std::exception &error) {
                ApplicationEvents1Exception(sender, error);
            });
}

TPubFrm::~TPubFrm()
{
    TApplication::SetExceptionHandler(std::move(m_previousHandler));
    if (PubFrm == this)
        PubFrm = nullptr;
}

QIcon TPubFrm::Image(int index) const
{
    // An index out of range gives a null icon, not an error.
    return index >= 0 && index < m_images.size() ? m_images.at(index) : QIcon();
}

void TPubFrm::ApplicationEvents1Exception(QObject *, const std::exception &error)
{
    // EAbort is swallowed here without any message.
    if (dynamic_cast<const EAbort *>(&error))
        return;
    try {
        const QString message = ExceptionMessage(error);
        // A refused statement, a lost connection, a busy database: the user can act on
        // the message, and a bug report would tell the maker nothing.
        if (const auto *own = dynamic_cast<const Exception *>(&error); own && own->expected()) {
            ShowInfo(message);
            return;
        }
        // Which window and control failed, taken before the question box moves the focus.
        const TBugReport report = TBugReport::Capture(message, ExceptionClassName(error));
        const QString text = QStringLiteral("\r\n非常抱歉,系统遇到如下异常:\r\n\r\n") + message
                + QStringLiteral("\r\n\r\n请参考相关异常说明,"
                                 "如果有必要点击\"是\"将此问题发送到我们的网站上!");
        if (!AskYesNo(text))
            return;
        // QPointer becomes null if the dialog is destroyed during exec, for instance with its
        // parent, and the delete below is then a delete of nullptr.
        QPointer<TBuggerFrm> frm = new TBuggerFrm(report, QApplication::activeWindow());
        frm->exec();
        delete frm.data();
    } catch (...) {
        // Never raise from here: the program goes on.
    }
}

QWidget *TPubFrm::OpenBillWindow(int kind, QWidget *owner, int id)
{
    // Forwards to the global OpenBillWindow with the same arguments.
    return ::OpenBillWindow(kind, owner, id);
}
