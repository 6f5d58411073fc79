#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

// Blocking HTTP requests for the few places that need one (the DIP connection page, error
// reports and feedback). Each call runs a local event loop until the answer arrives, an
// error occurs or the time-out passes, so windows keep painting meanwhile.
struct HttpResult
{
    bool ok = false; // a complete answer with an HTTP success status
    int status = 0; // HTTP status code, 0 when none arrived
    QByteArray body;
    QString error; // what went wrong, in the network layer's words
};

namespace Http {

constexpr int DefaultTimeoutMs = 30000;

HttpResult get(const QUrl &url, int timeoutMs = DefaultTimeoutMs);

// POST of form fields as application/x-www-form-urlencoded (UTF-8 values).
HttpResult postForm(const QUrl &url, const QList<QPair<QString, QString>> &fields,
                    int timeoutMs = DefaultTimeoutMs);

} // namespace Http
