/*
 * Runs Http::get and Http::postForm against a LocalHttpServer that answers the paths given to
 * setAnswer and records each request, and against a bare QTcpServer that accepts connections but
 * never replies. Each test checks the ok flag, status, body or error of the returned HttpResult,
 * and the recorded request where the bytes sent matter.
 */
#include "TestSupport.h"
#include "platform/net/Http.h"

#include <QTcpServer>
#include <QTest>

class TestHttp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void getReturnsBodyAndStatus()
    {
        LocalHttpServer server;
        server.setAnswer("/a", "hello\n");
        const HttpResult r = Http::get(QUrl(server.baseUrl() + "/a?x=1"));
        QVERIFY(r.ok);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("hello\n"));
        // The recorded target keeps the query string as sent.
        QCOMPARE(server.requests.first().target, QByteArray("/a?x=1"));
    }

    void httpErrorIsNotOk()
    {
        LocalHttpServer server;
        // No answer is registered for this path, and the test expects status 404 with ok false and
        // a non-empty error.
        const HttpResult r = Http::get(QUrl(server.baseUrl() + "/missing"));
        QVERIFY(!r.ok);
        QCOMPARE(r.status, 404);
        QVERIFY(!r.error.isEmpty());
    }

    void postSendsOneEncodedField()
    {
        LocalHttpServer server;
        server.setAnswer("/back.asp", "ok");
        // Spaces, '+', '=', '&', CRLF and non-ASCII text must all be percent-encoded, or the body
        // would no longer parse as one field.
        const QString data = QStringLiteral("错误 a+b=c&d\r\n第二行");
        const HttpResult r = Http::postForm(QUrl(server.baseUrl() + "/back.asp"), {{"Data", data}});
        QVERIFY(r.ok);
        QCOMPARE(r.body, QByteArray("ok"));
        const QByteArray body = server.requests.first().body;
        QCOMPARE(server.requests.first().method, QByteArray("POST"));
        QVERIFY(body.startsWith("Data="));
        // mid(5) skips the five bytes of "Data=", and decoding the rest must give back the value
        // unchanged.
        QCOMPARE(QUrl::fromPercentEncoding(body.mid(5)), data);
    }

    void silentServerTimesOut()
    {
        QTcpServer silent; // accepts, never answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // A 300 ms timeout: the server never writes, so only the timer can end the request.
        const HttpResult r = Http::get(
                QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort())), 300);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("请求超时"));
    }

    void invalidAddress()
    {
        const HttpResult r = Http::get(QUrl(QStringLiteral("not a url")));
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
    }
};

QTEST_MAIN(TestHttp)
#include "test_http.moc"
