#pragma once

#include "platform/core/Exception.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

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

// Reads the value of one key of a "Key=Value;" connection string: the text after the key
// name and its "=" up to the next ";" (keys compared without regard to case and spaces).
QString ConnStrValue(const QString &connStr, const QString &key);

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

private:
    void ensureOpen();
    QSqlQuery runBound(const QString &sql, const TDBParameters &params, const TxDBParameters &blobs,
                       QString *error);

    QString m_connStr;
    bool m_inTransaction = false;
    bool m_created = false;
    quint64 m_generation = 0;
};

extern TDatabase *const gDatabase;
