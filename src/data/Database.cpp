#include "data/Database.h"

#include "data/Dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimeZone>

namespace {

TDatabase s_database;

// Names of the ":Name" placeholders of a statement, in order of first appearance.
// Text inside quotes is not looked at.
QStringList placeholders(const QString &sql)
{
    QStringList out;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(':') && i + 1 < sql.size()
                   && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))
                   && (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            qsizetype j = i + 1;
            while (j < sql.size()
                   && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!out.contains(name, Qt::CaseInsensitive))
                out << name;
            i = j - 1;
        }
    }
    return out;
}

QString bareName(const QString &name)
{
    return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
}

QString errorText(const QSqlError &e)
{
    const QString db = e.databaseText().trimmed();
    return db.isEmpty() ? e.text().trimmed() : db;
}

} // namespace

TDatabase *const gDatabase = &s_database;

TDatabase::TDatabase() = default;

TDatabase::~TDatabase()
{
    // At static destruction Qt's driver registry may already be gone.
    if (QCoreApplication::instance())
        Shutdown();
}

QSqlDatabase TDatabase::connection() const
{
    return QSqlDatabase::database(connectionName(), false);
}

void TDatabase::Shutdown()
{
    if (!m_created)
        return;
    {
        QSqlDatabase db = connection();
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName());
    m_created = false;
    m_inTransaction = false;
}

bool TDatabase::TryConnect(const QString &connectionString, QString *error)
{
    Shutdown();
    m_connStr = connectionString;
    const QString provider = GetProvider();
    QString err;
    if (provider.compare(ProviderSqlite, Qt::CaseInsensitive) != 0
        && provider.compare(ProviderPostgres, Qt::CaseInsensitive) != 0) {
        err = provider.isEmpty() ? QStringLiteral("未指定数据库提供者")
                                 : QStringLiteral("不支持的数据库提供者: %1").arg(provider);
    } else if (!QSqlDatabase::isDriverAvailable(provider.toUpper())) {
        err = QStringLiteral("未安装数据库驱动 %1").arg(provider.toUpper());
    }
    if (!err.isEmpty()) {
        if (error)
            *error = err;
        return false;
    }

    QSqlDatabase db = QSqlDatabase::addDatabase(provider.toUpper(), connectionName());
    m_created = true;
    const QString source = GetDataSource();
    if (IsSqlite()) {
        // Opening a missing file would silently create an empty database without tables.
        if (source.isEmpty() || !QFileInfo(source).isFile()) {
            if (error)
                *error = QStringLiteral("数据库文件不存在: %1").arg(source);
            return false;
        }
        db.setDatabaseName(source);
        // Wait for a lock as long as a statement may run.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=120000"));
    } else {
        QString host = source;
        QString port = ConnStrValue(connectionString, QStringLiteral("Port"));
        // "host,port" as the server field has always been written
        if (host.contains(QLatin1Char(','))) {
            port = host.section(QLatin1Char(','), 1).trimmed();
            host = host.section(QLatin1Char(','), 0, 0).trimmed();
        }
        db.setHostName(host);
        if (!port.isEmpty())
            db.setPort(port.toInt());
        db.setUserName(ConnStrValue(connectionString, QStringLiteral("User ID")));
        db.setPassword(ConnStrValue(connectionString, QStringLiteral("Password")));
        db.setDatabaseName(ConnStrValue(connectionString, QStringLiteral("Initial Catalog")));
        db.setConnectOptions(QStringLiteral("connect_timeout=60;application_name=pelmar;options='-"
                                            "c statement_timeout=120000'"));
    }
    if (!db.open()) {
        if (error)
            *error = errorText(db.lastError());
        return false;
    }
    QSqlQuery q(db);
    if (IsSqlite()) {
        if (!q.exec(QStringLiteral("PRAGMA foreign_keys=ON"))) {
            if (error)
                *error = errorText(q.lastError());
            db.close();
            return false;
        }
    }
    ++m_generation;
    return true;
}

bool TDatabase::Connect(const QString &connectionString)
{
    QString error;
    if (TryConnect(connectionString, &error))
        return true;
    ShowInfo(QStringLiteral("连接时失败,提示如下:\r\n%1").arg(error));
    return false;
}

bool TDatabase::Connected() const
{
    return m_created && connection().isOpen();
}

void TDatabase::SetConnected(bool flag)
{
    if (flag == Connected())
        return;
    if (flag) {
        QString error;
        if (!TryConnect(m_connStr, &error))
            throw Exception(QStringLiteral("连接时失败,提示如下:\r\n%1").arg(error));
    } else {
        Shutdown();
    }
}

void TDatabase::ensureOpen()
{
    if (!Connected())
        SetConnected(true);
}

QVariant TDatabase::toDbValue(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return value.isValid() ? value : QVariant();
    if (!IsSqlite())
        return value;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    default:
        return value;
    }
}

QSqlQuery TDatabase::runBound(const QString &sql, const TDBParameters &params,
                              const TxDBParameters &blobs, QString *error)
{
    ensureOpen();
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    const QStringList names = placeholders(sql);
    if (names.isEmpty()) {
        // Statements without parameters run as they are: PostgreSQL cannot prepare DDL.
        if (!q.exec(sql))
            *error = errorText(q.lastError());
        return q;
    }
    if (!q.prepare(sql)) {
        *error = errorText(q.lastError());
        return q;
    }
    for (const QString &name : names) {
        bool found = false;
        for (const TDBParameter &p : params) {
            if (bareName(p.Name).compare(name, Qt::CaseInsensitive) == 0) {
                q.bindValue(QLatin1Char(':') + name, toDbValue(p.Value));
                found = true;
                break;
            }
        }
        for (const TxDBParameter &b : blobs) {
            if (!found && bareName(b.Name).compare(name, Qt::CaseInsensitive) == 0) {
                q.bindValue(QLatin1Char(':') + name, b.Stream, QSql::In | QSql::Binary);
                found = true;
            }
        }
        if (!found) {
            *error = QStringLiteral("参数 %1 没有值").arg(name);
            return q;
        }
    }
    if (!q.exec())
        *error = errorText(q.lastError());
    return q;
}

void TDatabase::Execute(const QString &sql, const TDBParameters &params,
                        const TxDBParameters &blobs)
{
    ExecSql(sql, params, blobs);
}

int TDatabase::ExecSql(const QString &sql, const TDBParameters &params, const TxDBParameters &blobs)
{
    QString error;
    QSqlQuery q = runBound(sql, params, blobs, &error);
    if (!error.isEmpty())
        throw Exception(error + QStringLiteral("\r\n") + sql);
    return q.numRowsAffected();
}

QSqlQuery TDatabase::OpenQuery(const QString &sql, const TDBParameters &params)
{
    QString error;
    QSqlQuery q = runBound(sql, params, {}, &error);
    if (!error.isEmpty())
        throw Exception(error);
    return q;
}

QString TDatabase::GetDataSource() const
{
    return ConnStrValue(m_connStr, QStringLiteral("Data Source"));
}

QString TDatabase::GetProvider() const
{
    return ConnStrValue(m_connStr, QStringLiteral("Provider"));
}

bool TDatabase::IsSqlServer() const
{
    return GetProvider() != ProviderSqlite;
}

QString TDatabase::SqlDate(const QDate &date) const
{
    return QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

QDateTime TDatabase::ServerNow()
{
    QSqlQuery q = OpenQuery(QStringLiteral("select CURRENT_TIMESTAMP"));
    if (!q.next())
        throw Exception(QStringLiteral("无法读取服务器时间"));
    const QVariant v = q.value(0);
    QDateTime dt;
    if (v.typeId() == QMetaType::QDateTime) {
        dt = v.toDateTime();
    } else {
        // SQLite answers UTC as "yyyy-MM-dd HH:mm:ss".
        dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        dt.setTimeZone(QTimeZone::utc());
    }
    // Stamps are kept in the firm's local time, whole seconds.
    dt = dt.toLocalTime();
    return QDateTime(dt.date(), QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
}

void TDatabase::BeginTrans()
{
    ensureOpen();
    if (m_inTransaction)
        throw Exception(QStringLiteral("不支持嵌套事务"));
    if (!connection().transaction())
        throw Exception(
                QStringLiteral("无法开始事务: %1").arg(errorText(connection().lastError())));
    m_inTransaction = true;
}

void TDatabase::CommitTrans()
{
    if (!m_inTransaction)
        throw Exception(QStringLiteral("没有进行中的事务"));
    m_inTransaction = false;
    if (!connection().commit()) {
        const QString err = errorText(connection().lastError());
        connection().rollback();
        throw Exception(QStringLiteral("提交事务失败: %1").arg(err));
    }
}

void TDatabase::RollbackTrans()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    connection().rollback();
}

QVariant TDatabase::Scalar(const QString &sql, const TDBParameters &params)
{
    QSqlQuery q = OpenQuery(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

// TTransaction -------------------------------------------------------------------------------

namespace {
int s_savepoints = 0;
}

TTransaction::TTransaction(TDatabase *database)
    : m_database(database)
{
    if (m_database->InTransaction()) {
        m_savepoint = QStringLiteral("sp%1").arg(++s_savepoints);
        m_database->Execute(QStringLiteral("savepoint ") + m_savepoint);
    } else {
        m_database->BeginTrans();
    }
}

TTransaction::~TTransaction()
{
    if (m_done)
        return;
    try {
        if (m_savepoint.isEmpty()) {
            m_database->RollbackTrans();
        } else if (m_database->InTransaction()) {
            m_database->Execute(QStringLiteral("rollback to savepoint ") + m_savepoint);
            m_database->Execute(QStringLiteral("release savepoint ") + m_savepoint);
        }
    } catch (...) {
        // Already unwinding from the error that matters; a lost connection has rolled back.
    }
}

void TTransaction::Commit()
{
    m_done = true;
    if (m_savepoint.isEmpty())
        m_database->CommitTrans();
    else
        m_database->Execute(QStringLiteral("release savepoint ") + m_savepoint);
}
