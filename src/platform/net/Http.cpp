/*
 * Sends one GET or form POST and blocks the caller until it settles. Each public call rejects an
 * invalid or scheme-less URL without touching the network, builds a request with a redirect policy
 * and starts it on a QNetworkAccessManager local to the call. It then hands the reply to waitFor,
 * which spins a nested event loop until the reply finishes or a single-shot timer aborts it, and
 * folds the status, body and error text into an HttpResult.
 */
#include "platform/net/Http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrlQuery>

namespace {

// The error is chosen in order: a time-out comes first, even though the abort also sets a network
// error; then Qt's error string; only a clean reply is judged by its status, where 0 (no status
// attribute) also counts as success.
HttpResult waitFor(QNetworkReply *reply, int timeoutMs)
{
    HttpResult r;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A reply that finished before the connection was made would never emit finished again, so the
    // loop is entered only while it is still running.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        r.body = reply->readAll();
    if (timedOut) {
        r.error = QStringLiteral("请求超时");
    } else if (reply->error() != QNetworkReply::NoError) {
        r.error = reply->errorString();
    } else {
        r.ok = r.status == 0 || (r.status >= 200 && r.status < 300);
        if (!r.ok)
            r.error = QStringLiteral("HTTP %1").arg(r.status);
    }
    // deleteLater defers freeing the reply to a later pass of an event loop instead of deleting it
    // while its signals may still be in flight.
    reply->deleteLater();
    return r;
}

QNetworkRequest makeRequest(const QUrl &url)
{
    QNetworkRequest req(url);
    // NoLessSafeRedirectPolicy follows redirects except those from https to http.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     QNetworkRequest::NoLessSafeRedirectPolicy);
    return req;
}

} // namespace

namespace Http {

HttpResult get(const QUrl &url, int timeoutMs)
{
    if (!url.isValid() || url.scheme().isEmpty()) {
        HttpResult r;
        r.error = QStringLiteral("无效的网址: %1").arg(url.toString());
        return r;
    }
    QNetworkAccessManager nam;
    return waitFor(nam.get(makeRequest(url)), timeoutMs);
}

HttpResult postForm(const QUrl &url, const QList<QPair<QString, QString>> &fields, int timeoutMs)
{
    if (!url.isValid() || url.scheme().isEmpty()) {
        HttpResult r;
        r.error = QStringLiteral("无效的网址: %1").arg(url.toString());
        return r;
    }
    QUrlQuery q;
    // Encoding up front keeps '&', '=' and '+' inside a name or value from being read as
    // separators, e.g. "a&b" is sent as "a%26b"; FullyEncoded leaves these escapes as they are.
    for (const auto &f : fields)
        q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(f.first)),
                       QString::fromLatin1(QUrl::toPercentEncoding(f.second)));
    QNetworkRequest req = makeRequest(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader,
                  QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkAccessManager nam;
    return waitFor(nam.post(req, q.query(QUrl::FullyEncoded).toLatin1()), timeoutMs);
}

} // namespace Http
