#pragma once

#include "data/ConnStr.h"
#include "data/ServerWatchdog.h"
#include "platform/core/Exception.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QHash>
#include <memory>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// What went wrong in the database. Every such error is one the user can read and act on:
// it is shown once, in Chinese, and never offers a bug report.
class EDatabaseError : public Exception
{
public:
    EDatabaseError(QString message, QString engineText = QString(), QString statement = QString(),
                   QString nativeCode = QString())
        : Exception(std::move(message))
        , m_engineText(std::move(engineText))
        , m_statement(std::move(statement))
        , m_nativeCode(std::move(nativeCode))
    { }
    bool expected() const noexcept override { return true; }
    // The engine's own text, the statement that failed and the engine's error code
    // (SQLSTATE on PostgreSQL, the result code on SQLite).
    const QString &engineText() const noexcept { return m_engineText; }
    const QString &statement() const noexcept { return m_statement; }
    const QString &nativeCode() const noexcept { return m_nativeCode; }

private:
    QString m_engineText;
    QString m_statement;
    QString m_nativeCode;
};

// A statement the engine refused. Its message is the engine's text, "\r\n" and the statement.
class EStatementError : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

// A write refused by a rule of the schema: a reference, a width or value check, a unique key
// or a required column. `column()` names the column where the engine says which.
class EIntegrityError : public EStatementError
{
public:
    enum class Rule { Reference, Check, Unique, NotNull };
    EIntegrityError(Rule rule, QString column, QString message, QString engineText,
                    QString statement, QString nativeCode)
        : EStatementError(std::move(message), std::move(engineText), std::move(statement),
                          std::move(nativeCode))
        , m_rule(rule)
        , m_column(std::move(column))
    { }
    Rule rule() const noexcept { return m_rule; }
    const QString &column() const noexcept { return m_column; }

private:
    Rule m_rule;
    QString m_column;
};

// The connection to the server broke (server stopped or restarted, network gone, no answer
// within the time-out). Whether a write reached the database is unknown.
class EConnectionLost : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

// Another program holds the database file locked.
class EDatabaseBusy : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

// The database cannot take the write: a read-only file or a full disk.
class EStorageError : public EDatabaseError
{
public:
    using EDatabaseError::EDatabaseError;
};

// A named value parameter of a statement. The name may be written with or without the
// leading colon.
struct TDBParameter
{
    QString Name;
    QVariant Value;
};
using TDBParameters = QList<TDBParameter>;

// A named blob parameter (report templates).
struct TxDBParameter
{
    QString Name;
    QByteArray Stream;
};
using TxDBParameters = QList<TxDBParameter>;

// Provider names in connection strings. A connection string keeps the "Key=Value;" form;
// "Provider" names the Qt driver.
inline const QString ProviderPostgres = QStringLiteral("QPSQL");
inline const QString ProviderSqlite = QStringLiteral("QSQLITE");



// The one connection of the program, shared by every record set.
class TDatabase
{
public:
    TDatabase();
    ~TDatabase();
    TDatabase(const TDatabase &) = delete;
    TDatabase &operator=(const TDatabase &) = delete;

    // Closes the connection, takes the new string and opens it. A failure shows
    // "连接时失败,提示如下:\r\n%s" once and returns false.
    bool Connect(const QString &connectionString);
    // The same without the message; the error text goes to *error.
    bool TryConnect(const QString &connectionString, QString *error);

    bool Connected() const;
    void SetConnected(bool flag);
    // Closes and forgets the connection (program end, tests).
    void Shutdown();

    // Runs a statement that returns no rows. Errors raise Exception with the database's
    // message, "\r\n" and the statement.
    void Execute(const QString &sql, const TDBParameters &params = {},
                 const TxDBParameters &blobs = {});
    // The same, returning the number of rows affected.
    int ExecSql(const QString &sql, const TDBParameters &params = {},
                const TxDBParameters &blobs = {});

    // Runs a query and leaves it positioned before the first row, for record sets.
    // Errors raise Exception with the database's message only (callers add the statement).
    QSqlQuery OpenQuery(const QString &sql, const TDBParameters &params = {});

    QString ConnectionString() const { return m_connStr; }
    QString GetDataSource() const;
    QString GetProvider() const;
    bool IsSqlServer() const;
    bool IsSqlite() const { return !IsSqlServer(); }

    QString SqlDate(const QDate &date) const;
    QDateTime ServerNow();

    // The first column of the first row, or an invalid value when there is no row. For the
    // one-off questions that used to borrow the shared scratch set.
    QVariant Scalar(const QString &sql, const TDBParameters &params = {});

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return m_inTransaction; }
    // Counts the connections opened so far. Sets that keep rows for the program's whole life
    // (settings, option lists) reload when it changed: another database, or the same one
    // after a restore, may hold other rows.
    quint64 ConnectionGeneration() const { return m_generation; }

    QSqlDatabase connection() const;

    // A value as this engine stores it: dates and stamps as ISO text on SQLite, booleans
    // as 0/1 there; unchanged on PostgreSQL.
    QVariant toDbValue(const QVariant &value) const;

    // The folder-independent path of a SQLite database file named in the connection.
    static QString connectionName() { return QStringLiteral("pelmar"); }

    // Who the database is, for messages: the file, or the server and database name.
    QString databaseName() const;
    // The messages of a lost connection (with whether it was re-established) and of a
    // database locked by another program.
    static QString lostConnectionText(bool reconnected);
    static QString busyText();
    // How long a statement keeps trying against another program's lock before the user is
    // asked whether to go on waiting (milliseconds; tests shorten it).
    static void setBusyPatience(int ms) { s_busyPatienceMs = ms; }
    static int busyPatience() { return s_busyPatienceMs; }
    // How long a statement waits for a server that does not answer at all before the
    // connection counts as lost (milliseconds; tests shorten it).
    static void setServerPatience(int ms) { s_serverPatienceMs = ms; }
    static int serverPatience() { return s_serverPatienceMs; }

private:
    void ensureOpen();
    QSqlQuery runBound(const QString &sql, const TDBParameters &params, const TxDBParameters &blobs,
                       QSqlError *error, bool reuse = false);
    bool bindAll(QSqlQuery &q, const QStringList &names, const TDBParameters &params,
                 const TxDBParameters &blobs, QSqlError *error) const;
    // Runs a statement: waits out a short lock, reconnects after a lost connection (asking a
    // read again once), and raises the typed error of whatever else went wrong.
    QSqlQuery run(const QString &sql, const TDBParameters &params, const TxDBParameters &blobs,
                  bool isRead, bool withStatement);
    [[noreturn]] void raiseError(const QSqlError &error, const QString &sql, bool withStatement);
    bool isConnectionFailure(const QSqlError &error);
    [[noreturn]] void raiseTransactionError(const QSqlError &error, const QString &statement);

    static int s_busyPatienceMs;
    static int s_serverPatienceMs;
    TServerWatchdog m_watchdog;

    QString m_connStr;
    bool m_inTransaction = false;
    bool m_created = false;
    quint64 m_generation = 0;
    // Writes the program sends again and again (a row saved per imported line, a document's
    // lines) keep their prepared statement for the life of the connection: Shutdown, which
    // every connect and reconnect passes through, forgets them.
    QHash<QString, std::shared_ptr<QSqlQuery>> m_prepared;
    // The rows the last write changed; a reused statement is not handed back to its caller.
    int m_lastRowsAffected = -1;
};

extern TDatabase *const gDatabase;

// Brackets a write of more than one statement: begins a transaction, commits when told,
// and rolls back in its destructor when the work ended early. Inside another transaction it
// works on a savepoint, so a routine that guards its own writes can be called from one that
// guards a larger write.
class TTransaction
{
public:
    explicit TTransaction(TDatabase *database = gDatabase);
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;

    void Commit();

private:
    TDatabase *m_database;
    QString m_savepoint; // empty for the outermost transaction
    bool m_done = false;
};
