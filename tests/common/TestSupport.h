#pragma once

#include "data/Dialogs.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

// Which engine this run of a SQL suite uses (PELMAR_TEST_ENGINE, "sqlite" by default).
bool TestUsesPostgres();

// A fresh database with the schema for one test: a SQLite file in a temporary folder, or a
// new database on the PostgreSQL server of PELMAR_TEST_PG (dropped again afterwards).
// gDatabase is connected to it while the object lives.
class TestDatabase
{
public:
    explicit TestDatabase(bool withSchema = true);
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    bool isPostgres() const { return m_postgres; }
    QString connStr() const { return m_connStr; }
    // The folder of the SQLite file (a scratch folder on PostgreSQL too).
    QString dir() const { return m_dir.path(); }

private:
    bool m_postgres = false;
    QTemporaryDir m_dir;
    QString m_connStr;
    QString m_adminConnStr;
    QString m_dbName;
    QString m_error;
};

// Skips the test (or the whole suite, in initTestCase) when the PostgreSQL run has no
// server, and fails it when the database could not be prepared.
#define PELMAR_REQUIRE_DB(db)                                                                      \
    do {                                                                                           \
        if (TestUsesPostgres() && qEnvironmentVariableIsEmpty("PELMAR_TEST_PG"))                   \
            QSKIP("PELMAR_TEST_PG is not set");                                                    \
        QVERIFY2((db).ok(), qPrintable((db).error()));                                             \
    } while (false)

// Records the texts of the message boxes and answers them from a queue (true = OK/Yes;
// the default answer when the queue is empty). Restores the previous responder when done.
class MessageRecorder
{
public:
    explicit MessageRecorder(bool defaultAnswer = true);
    ~MessageRecorder();

    struct Message
    {
        MsgKind kind;
        QString text;
    };
    QList<Message> messages;
    QList<bool> answers;
    bool defaultAnswer;

    QStringList texts() const;
    int count() const { return int(messages.size()); }
    void clear() { messages.clear(); }

private:
    MessageResponder m_previous;
};

// A tiny HTTP server on a free loopback port: answers each path with a fixed body and
// keeps the requests it received.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    LocalHttpServer();
    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const;

    void setAnswer(const QString &path, const QByteArray &body, int status = 200);

    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QByteArray body;
    };
    QList<Request> requests;

private:
    void onConnection();

    struct Answer
    {
        QByteArray body;
        int status = 200;
    };
    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
};

// Plays steps against the modal windows the code under test opens: each tick runs the next
// step on the active modal window, so a dialog shown again after a refusal gets the next one.
class ModalScript
{
public:
    using Step = std::function<void(QWidget *)>;
    explicit ModalScript(std::initializer_list<Step> steps);
    int done = 0;
    bool finished() const { return m_steps.empty(); }

private:
    std::deque<Step> m_steps;
    QTimer m_timer;
};
