#pragma once

// Qt does not let an exception unwind through its own frames: a view, an editor or an
// event loop left half-way is left inconsistent. Every place where Qt calls our code
// (slots, event handlers, model and delegate overrides, timer callbacks) runs its work
// through Guarded, which reports an error once and returns normally.

#include "platform/core/Exception.h"

#include <QDebug>
#include <QObject>
#include <functional>
#include <utility>

// Shows an error to the user. Installed by the application (the exception handler with its
// bug-report offer); tests and runs without windows install their own.
using ErrorReporter = std::function<void(QObject *sender, const std::exception &error)>;

namespace GuardDetail {

inline ErrorReporter &reporter()
{
    static ErrorReporter r;
    return r;
}

inline int &depth()
{
    static int d = 0;
    return d;
}

} // namespace GuardDetail

// Installs the reporter and returns the previous one.
inline ErrorReporter SetErrorReporter(ErrorReporter reporter)
{
    ErrorReporter old = std::move(GuardDetail::reporter());
    GuardDetail::reporter() = std::move(reporter);
    return old;
}

// Tells the user about an error; the silent abort stays silent. While one report is on
// screen, further errors (a model asked again by the repaint behind the message box) are
// only logged, so one fault brings one message. Never raises.
inline void ReportError(QObject *sender, const std::exception &error) noexcept
{
    if (dynamic_cast<const EAbort *>(&error))
        return;
    int &depth = GuardDetail::depth();
    if (depth > 0 || !GuardDetail::reporter()) {
        qWarning().noquote() << "pelmar:" << QString::fromUtf8(error.what());
        return;
    }
    ++depth;
    try {
        GuardDetail::reporter()(sender, error);
    } catch (...) {
        // The reporter is the last stop: an error while reporting an error is dropped.
    }
    --depth;
}

// Runs `work`; an error is reported and swallowed. Returns whether the work finished.
template<class Work>
bool Guarded(QObject *sender, Work &&work) noexcept
{
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::exception &error) {
        ReportError(sender, error);
    } catch (...) {
        ReportError(sender, Exception(QStringLiteral("未知错误")));
    }
    return false;
}

// The same for overrides that must return a value: `fallback` when the work failed.
template<class T, class Work>
T GuardedValue(QObject *sender, T fallback, Work &&work) noexcept
{
    try {
        return std::forward<Work>(work)();
    } catch (const std::exception &error) {
        ReportError(sender, error);
    } catch (...) {
        ReportError(sender, Exception(QStringLiteral("未知错误")));
    }
    return fallback;
}
