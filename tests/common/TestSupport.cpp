/*
 * Test helpers shared by the suites. TestDatabase gives each test its own database: a SQLite file
 * in a temporary folder, or a new PostgreSQL database when PELMAR_TEST_ENGINE asks for it. It
 * connects the global gDatabase to that database for its lifetime, then shuts the connection down
 * and drops any server database it created. MessageRecorder swaps in a message responder that logs
 * each box and answers from a queue, and puts the old one back when it dies. LocalHttpServer
 * answers loopback requests from a path table and keeps every request it parsed, and ModalScript
 * polls every 10 ms for an active modal window and feeds it the next queued step.
 */
#include "TestSupport.h"

#include "data/Database.h"
#include "data/Schema.h"

#include <QApplication>
#include <QAtomicInt>
#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QUuid>

bool TestUsesPostgres()
{
    // Only the exact value "pg" selects PostgreSQL; an unset variable or any other value runs the
    // suite on SQLite.
    return qEnvironmentVariable("PELMAR_TEST_ENGINE") == QLatin1String("pg");
}

namespace {

// Rebuilds a connection string with a new Initial Catalog. Every part whose key matches Initial
// Catalog, ignoring case and surrounding blanks, is dropped, and the new one is appended. For
// example, "Data Source=h;Initial Catalog=postgres" with catalog x gives "Data Source=h;x;" with
// Initial Catalog=x in place of the old value, always ending in a semicolon.
QString withCatalog(const QString &connStr, const QString &catalog)
{
    QStringList parts;
    // SkipEmptyParts keeps a trailing or doubled semicolon in the input from producing an empty
    // part.
    for (const QString &p : connStr.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (p.section(QLatin1Char('='), 0, 0)
                    .trimmed()
                    .compare(QLatin1String("Initial Catalog"), Qt::CaseInsensitive)
            != 0)
            parts << p;
    }
    parts << QStringLiteral("Initial Catalog=") + catalog;
    return parts.join(QLatin1Char(';')) + QLatin1Char(';');
}

// Runs one statement on a short-lived admin connection to the PostgreSQL server.
QString adminExec(const QString &adminConnStr, const QString &sql)
{
    // A fresh name for each call keeps this connection apart from gDatabase's and from any other
    // connection Qt has registered.
    const QString name = QStringLiteral("pelmar-admin-") + QUuid::createUuid().toString();
    QString err;
    {
        // The handle lives in this inner block so that it is destroyed before removeDatabase; Qt
        // warns and keeps the connection if a handle to it is still alive.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(ConnStrValue(adminConnStr, QStringLiteral("Data Source")));
        db.setPort(ConnStrValue(adminConnStr, QStringLiteral("Port")).toInt());
        db.setUserName(ConnStrValue(adminConnStr, QStringLiteral("User ID")));
        db.setPassword(ConnStrValue(adminConnStr, QStringLiteral("Password")));
        // Here Initial Catalog names the database to log into for administration, not the one
        // being created or dropped.
        db.setDatabaseName(ConnStrValue(adminConnStr, QStringLiteral("Initial Catalog")));
        if (!db.open()) {
            err = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // The failing statement is appended to the driver's message, so the test output shows
            // which SQL went wrong.
            if (!q.exec(sql))
                err = q.lastError().text() + QStringLiteral("\n") + sql;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // An empty string means success; callers treat any text as the error.
    return err;
}

} // namespace

// An early return leaves m_error set, so ok() is false. The object is still fully constructed, so
// the destructor runs and calls Shutdown.
TestDatabase::TestDatabase(bool withSchema)
    : m_postgres(TestUsesPostgres())
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (m_postgres) {
        m_adminConnStr = qEnvironmentVariable("PELMAR_TEST_PG");
        if (m_adminConnStr.isEmpty()) {
            m_error = QStringLiteral("PELMAR_TEST_PG is not set");
            return;
        }
        // The process id plus a process-wide counter gives each TestDatabase a distinct name, such
        // as pelmar_t_4211_0 and then pelmar_t_4211_1. Separate test processes sharing one server
        // therefore never ask for the same database.
        static QAtomicInt counter;
        m_dbName = QStringLiteral("pelmar_t_%1_%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(counter.fetchAndAddRelaxed(1));
        // Because m_dbName is already set, the destructor still tries "drop database if exists"
        // even when the create failed.
        m_error = adminExec(m_adminConnStr, QStringLiteral("create database ") + m_dbName);
        if (!m_error.isEmpty())
            return;
        // The new string keeps the admin server and login but points at the database just created.
        m_connStr = withCatalog(m_adminConnStr, m_dbName);
    } else {
        m_connStr = QStringLiteral("Provider=QSQLITE;Data Source=%1;")
                            .arg(m_dir.filePath(QStringLiteral("test.db")));
        // An empty file: the connection refuses to create a missing one.
        QFile f(m_dir.filePath(QStringLiteral("test.db")));
        // Opening write-only creates the file empty; it is closed when f leaves scope, before the
        // connection opens it.
        if (!f.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("cannot create the test database file");
            return;
        }
    }
    // TryConnect writes its reason into m_error on failure, which turns ok() false.
    if (!gDatabase->TryConnect(m_connStr, &m_error))
        return;
    if (withSchema) {
        // The schema is built on the connection gDatabase just opened; any failure lands in
        // m_error.
        QSqlDatabase db = gDatabase->connection();
        Schema::create(db, &m_error);
    }
}

TestDatabase::~TestDatabase()
{
    // Shutdown comes first because PostgreSQL will not drop a database that still has an open
    // connection.
    gDatabase->Shutdown();
    if (m_postgres && !m_dbName.isEmpty())
        adminExec(m_adminConnStr, QStringLiteral("drop database if exists ") + m_dbName);
}

MessageRecorder::MessageRecorder(bool defaultAnswer)
    : defaultAnswer(defaultAnswer)
{
    // Each box is logged, then answered from the queue in order. Once the queue is empty, every
    // further box gets defaultAnswer; for example, answers {false} answers the first box false and
    // later ones with defaultAnswer.
    m_previous = SetMessageResponder([this](MsgKind kind, const QString &text) {
        messages.append({kind, text});
        // this->defaultAnswer reads the member at each call, so a test may change it after
        // construction.
        return answers.isEmpty() ? this->defaultAnswer : answers.takeFirst();
    });
}

MessageRecorder::~MessageRecorder()
{
    // Restoring the saved responder lets recorders nest, provided they are destroyed in reverse
    // order of creation.
    SetMessageResponder(m_previous);
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const Message &m : messages)
        out << m.text;
    return out;
}

LocalHttpServer::LocalHttpServer()
{
    // Port 0 lets the system choose a free port; port() and baseUrl() read the chosen one back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
}

QString LocalHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void LocalHttpServer::setAnswer(const QString &path, const QByteArray &body, int status)
{
    m_answers.insert(path, {body, status});
}

void LocalHttpServer::onConnection()
{
    while (QTcpSocket *sock = m_server.nextPendingConnection()) {
        // Each connection gets its own buffer, shared with its lambda, because one request may
        // arrive over several readyRead signals.
        auto buffer = std::make_shared<QByteArray>();
        connect(sock, &QTcpSocket::disconnected, sock, &QObject::deleteLater);
        connect(sock, &QTcpSocket::readyRead, this, [this, sock, buffer] {
            buffer->append(sock->readAll());
            // Nothing is answered until the blank line after the headers has arrived; until then
            // the slot returns and waits for more data.
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QByteArray head = buffer->left(headerEnd);
            qsizetype contentLength = 0;
            for (const QByteArray &line : head.split('\n')) {
                const QByteArray l = line.trimmed();
                // Header names are matched without case; 15 is the length of "content-length:". A
                // request with no such header has an empty body.
                if (l.toLower().startsWith("content-length:"))
                    contentLength = l.mid(15).trimmed().toLongLong();
            }
            // The whole body must be buffered too. For example, headers ending at offset 60 with
            // Content-Length: 5 need 60 + 4 + 5 = 69 bytes.
            if (buffer->size() < headerEnd + 4 + contentLength)
                return;
            // The request line, e.g. "POST /api?x=1 HTTP/1.1", yields method and target; value()
            // gives empty arrays for a short line instead of failing.
            const QList<QByteArray> first = head.left(head.indexOf("\r\n")).split(' ');
            Request req;
            req.method = first.value(0);
            req.target = first.value(1);
            req.body = buffer->mid(headerEnd + 4, contentLength);
            requests.append(req);
            // Answers are looked up by path alone, so /api?x=1 and /api share one answer. An
            // unknown path gets status 404 with the body "not found".
            const QString path = QString::fromUtf8(req.target.left(
                    req.target.indexOf('?') < 0 ? req.target.size() : req.target.indexOf('?')));
            const Answer a = m_answers.value(path, Answer {QByteArray("not found"), 404});
            // Every status other than 200 gets the reason phrase "Error".
            QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status)
                    + (a.status == 200 ? " OK" : " Error") + "\r\n";
            out += "Content-Type: text/plain; charset=utf-8\r\n";
            out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
            // Connection: close together with disconnectFromHost ends each exchange after one
            // request; the socket then deletes itself on disconnected.
            out += "Connection: close\r\n\r\n";
            out += a.body;
            sock->write(out);
            sock->disconnectFromHost();
        });
    }
}

ModalScript::ModalScript(std::initializer_list<Step> steps)
    : m_steps(steps)
{
    // Every 10 ms the timer looks for a visible active modal window. Ticks with no such window, or
    // with no steps left, do nothing, so each step waits until the code under test opens a dialog.
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || m_steps.empty())
            return;
        // The step is taken off the queue before it runs. A step that closes the dialog, letting a
        // new one open inside its own event loop, therefore cannot be played twice, and done
        // counts the steps started.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        ++done;
        step(w);
    });
    m_timer.start();
}
