#include "data/Database.h"

#include "data/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QCursor>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QThread>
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

// How long one SQLite statement waits for another program's lock before it is tried again.
constexpr int kBusyTryMs = 250;

// SQLite's primary result codes that the program answers in its own words.
enum SqliteCode {
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteIoErr = 10,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteConstraint = 19,
    SqliteNotADb = 26,
};

int sqliteCode(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// The column a constraint message of SQLite names: "CHECK constraint failed: length(Tel) <= 50",
// "NOT NULL constraint failed: Company.Tel", "UNIQUE constraint failed: sale.Code".
QString sqliteConstraintColumn(const QString &text)
{
    static const QRegularExpression length(QStringLiteral("length\\((\\w+)\\)"));
    static const QRegularExpression qualified(QStringLiteral("failed: \\w+\\.(\\w+)"));
    QRegularExpressionMatch m = length.match(text);
    if (m.hasMatch())
        return m.captured(1);
    m = qualified.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The column of a PostgreSQL constraint error, from the detail the server adds:
// 'null value in column "tel" of relation ...', 'Key (code)=(...) already exists'.
QString postgresConstraintColumn(const QString &text)
{
    static const QRegularExpression column(QStringLiteral("column \"(\\w+)\""));
    static const QRegularExpression key(QStringLiteral("Key \\((\\w+)\\)"));
    QRegularExpressionMatch m = column.match(text);
    if (m.hasMatch())
        return m.captured(1);
    m = key.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

// What the user reads when the schema refuses a write. The engine's words and the statement
// stay with the error for reports; neither is shown.
QString integrityText(EIntegrityError::Rule rule, const QString &column)
{
    const QString field = column.isEmpty() ? QString() : QStringLiteral("字段 \"%1\" ").arg(column);
    switch (rule) {
    case EIntegrityError::Rule::Reference:
        return QStringLiteral("保存失败: 引用的资料不存在, 或者该记录正被其他资料或单据使用.");
    case EIntegrityError::Rule::Unique:
        return QStringLiteral("保存失败: %1与已有的记录重复.")
                .arg(field.isEmpty() ? QStringLiteral("编号") : field);
    case EIntegrityError::Rule::NotNull:
        return QStringLiteral("保存失败: 必须填写%1.")
                .arg(field.isEmpty() ? QStringLiteral("所有必填的项目") : field.trimmed());
    case EIntegrityError::Rule::Check:
        break;
    }
    return QStringLiteral("保存失败: %1输入的内容太长或不符合要求.").arg(field);
}

bool isPostgresConnectionState(const QString &state)
{
    // Class 08 (connection exception) and the server's own shutdown states.
    return state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01")
            || state == QLatin1String("57P02") || state == QLatin1String("57P03");
}

} // namespace

QString TDatabase::lostConnectionText(bool reconnected)
{
    return reconnected ? QStringLiteral("与数据库服务器的连接曾经断开,现已重新连接.\r\n"
                                        "刚才的操作可能没有完成,请检查后重做.")
                       : QStringLiteral("与数据库服务器的连接已断开,请检查网络和数据库服务器"
                                        "是否正常,然后重试.");
}

QString TDatabase::busyText()
{
    return QStringLiteral("数据库正被其他程序使用,暂时无法读写.\r\n"
                          "请稍候重试,或关闭正在使用该数据库的程序.");
}

QString TDatabase::databaseName() const
{
    if (IsSqlite())
        return GetDataSource();
    const QString catalog = ConnStrValue(m_connStr, QStringLiteral("Initial Catalog"));
    return QStringLiteral("%1 上的数据库 %2").arg(GetDataSource(), catalog);
}

namespace {
[[noreturn]] void throwIntegrity(EIntegrityError::Rule rule, const QString &column,
                                 const QString &engine, const QString &sql, const QString &code)
{
    throw EIntegrityError(rule, column, integrityText(rule, column), engine, sql, code);
}
} // namespace

void TDatabase::raiseError(const QSqlError &e, const QString &sql, bool withStatement)
{
    const QString engine = errorText(e);
    const QString code = e.nativeErrorCode();
    const QString full = withStatement ? engine + QStringLiteral("\r\n") + sql : engine;
    if (IsSqlite()) {
        switch (sqliteCode(e)) {
        case SqliteBusy:
        case SqliteLocked:
            throw EDatabaseBusy(busyText(), engine, sql, code);
        case SqliteReadOnly:
            throw EStorageError(QStringLiteral("数据库文件是只读的,不能保存修改: %1")
                                        .arg(GetDataSource()),
                                engine, sql, code);
        case SqliteFull:
            throw EStorageError(QStringLiteral("磁盘已满,不能保存修改到数据库文件 %1.\r\n"
                                               "请腾出磁盘空间后重试.")
                                        .arg(GetDataSource()),
                                engine, sql, code);
        case SqliteIoErr:
        case SqliteCantOpen:
            // A file that may not grow (a full disk, a size limit) ends here as well as a
            // failing disk; either way the change was not saved.
            throw EStorageError(QStringLiteral("读写数据库文件 %1 时出错, 修改没有保存.\r\n"
                                               "请检查磁盘是否已满或出现故障.")
                                        .arg(GetDataSource()),
                                engine, sql, code);
        case SqliteCorrupt:
        case SqliteNotADb:
            throw EDatabaseError(QStringLiteral("数据库文件已损坏: %1").arg(GetDataSource()),
                                 engine, sql, code);
        case SqliteConstraint: {
            EIntegrityError::Rule rule = EIntegrityError::Rule::Check;
            if (engine.contains(QLatin1String("FOREIGN KEY")))
                rule = EIntegrityError::Rule::Reference;
            else if (engine.contains(QLatin1String("UNIQUE"))
                     || engine.contains(QLatin1String("PRIMARY KEY")))
                rule = EIntegrityError::Rule::Unique;
            else if (engine.contains(QLatin1String("NOT NULL")))
                rule = EIntegrityError::Rule::NotNull;
            const QString column = sqliteConstraintColumn(engine);
            throw EIntegrityError(rule, column, integrityText(rule, column), engine, sql, code);
        }
        default:
            throw EStatementError(full, engine, sql, code);
        }
    }
    if (code == QLatin1String("23503"))
        throwIntegrity(EIntegrityError::Rule::Reference, postgresConstraintColumn(engine), engine,
                       sql, code);
    if (code == QLatin1String("23505"))
        throwIntegrity(EIntegrityError::Rule::Unique, postgresConstraintColumn(engine), engine, sql,
                       code);
    if (code == QLatin1String("23502"))
        throwIntegrity(EIntegrityError::Rule::NotNull, postgresConstraintColumn(engine), engine,
                       sql, code);
    // 22001: a text longer than its column; the server does not say which column.
    if (code == QLatin1String("23514") || code == QLatin1String("22001"))
        throwIntegrity(EIntegrityError::Rule::Check, postgresConstraintColumn(engine), engine, sql,
                       code);
    if (code == QLatin1String("53100"))
        throw EStorageError(QStringLiteral("数据库服务器的磁盘已满,不能保存修改."), engine, sql,
                            code);
    if (code == QLatin1String("25006"))
        throw EStorageError(QStringLiteral("数据库服务器只允许读取,不能保存修改."), engine, sql,
                            code);
    throw EStatementError(full, engine, sql, code);
}

void TDatabase::raiseTransactionError(const QSqlError &error, const QString &statement)
{
    // Whatever the transaction held is gone; say why as any statement would.
    m_inTransaction = false;
    if (isConnectionFailure(error))
        throw EConnectionLost(lostConnectionText(false), errorText(error), statement,
                              error.nativeErrorCode());
    raiseError(error, statement, false);
}

bool TDatabase::isConnectionFailure(const QSqlError &e)
{
    if (IsSqlite())
        return false;
    const QString state = e.nativeErrorCode();
    if (isPostgresConnectionState(state))
        return true;
    if (!state.isEmpty())
        return false;
    // No answer at all from the server: ask it something trivial; a broken connection
    // fails that too.
    QSqlQuery probe(connection());
    return !probe.exec(QStringLiteral("select 1"));
}

TDatabase *const gDatabase = &s_database;

int TDatabase::s_busyPatienceMs = 2000;
int TDatabase::s_serverPatienceMs = 130000;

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
    m_prepared.clear();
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
        err = connectionString.trimmed().isEmpty()
                ? QStringLiteral("还没有设置数据库连接参数")
                : provider.isEmpty() ? QStringLiteral("未指定数据库提供者")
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
        // A short wait per try: a longer lock is answered by the retry question (see run).
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTryMs);
        // "Mode=Read", as connection strings have always said it: a copy on a read-only
        // medium, or a look at a database without any chance of changing it.
        if (ConnStrValue(connectionString, QStringLiteral("Mode")).compare(
                    QLatin1String("Read"), Qt::CaseInsensitive)
            == 0)
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        db.setConnectOptions(options);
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
        // A server that takes the connection but never answers, or a network that goes
        // away, must end in a message rather than a window that hangs: the connection
        // time-out covers the log-in, keep-alives and the TCP time-out cover a connection
        // that goes quiet during work, and the statement time-out a statement that runs on.
        bool ok = false;
        int timeout = ConnStrValue(connectionString, QStringLiteral("Connect Timeout")).toInt(&ok);
        if (!ok || timeout <= 0)
            timeout = 60;
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=pelmar;"
                                            "keepalives=1;keepalives_idle=30;"
                                            "keepalives_interval=10;keepalives_count=3;"
                                            "tcp_user_timeout=%2;"
                                            "options='-c statement_timeout=120000'")
                                     .arg(timeout)
                                     .arg(130000));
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
            throw EConnectionLost(QStringLiteral("连接时失败,提示如下:\r\n%1").arg(error), error);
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
                              const TxDBParameters &blobs, QSqlError *error, bool reuse)
{
    const QStringList names = placeholders(sql);
    reuse = reuse && !names.isEmpty() && blobs.isEmpty();
    if (reuse) {
        if (auto it = m_prepared.find(sql); it != m_prepared.end()) {
            const std::shared_ptr<QSqlQuery> q = *it;
            if (bindAll(*q, names, params, blobs, error) && !q->exec()) {
                *error = q->lastError();
                // A statement that failed is prepared afresh next time.
                m_prepared.remove(sql);
            }
            m_lastRowsAffected = q->numRowsAffected();
            q->finish();
            return QSqlQuery();
        }
    }
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (names.isEmpty()) {
        // Statements without parameters run as they are: PostgreSQL cannot prepare DDL.
        if (!q.exec(sql))
            *error = q.lastError();
        else
            m_lastRowsAffected = q.numRowsAffected();
        return q;
    }
    if (!q.prepare(sql)) {
        *error = q.lastError();
        return q;
    }
    if (!bindAll(q, names, params, blobs, error))
        return q;
    if (!q.exec()) {
        *error = q.lastError();
        return q;
    }
    m_lastRowsAffected = q.numRowsAffected();
    if (reuse) {
        if (m_prepared.size() >= 64)
            m_prepared.clear();
        q.finish();
        m_prepared.insert(sql, std::make_shared<QSqlQuery>(std::move(q)));
        return QSqlQuery();
    }
    return q;
}

bool TDatabase::bindAll(QSqlQuery &q, const QStringList &names, const TDBParameters &params,
                        const TxDBParameters &blobs, QSqlError *error) const
{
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
            *error = QSqlError(QStringLiteral("参数 %1 没有值").arg(name), QString(),
                               QSqlError::StatementError);
            return false;
        }
    }
    return true;
}

QSqlQuery TDatabase::run(const QString &sql, const TDBParameters &params,
                         const TxDBParameters &blobs, bool isRead, bool withStatement)
{
    // Qt's connections belong to the thread that opened them; the program has one.
    if (QCoreApplication::instance()
        && QThread::currentThread() != QCoreApplication::instance()->thread())
        throw Exception(QStringLiteral("数据库只能在程序的主线程中使用"));
    ensureOpen();

    bool retriedRead = false;
    QElapsedTimer busySince;
    bool cursorSet = false;
    auto restoreCursor = qScopeGuard([&] {
        if (cursorSet)
            QGuiApplication::restoreOverrideCursor();
    });
    for (;;) {
        QSqlError error;
        {
            // The server's statement time-out, and a little more for the answer to travel.
            const auto watched = m_watchdog.arm(connection(), s_serverPatienceMs);
            QSqlQuery q = runBound(sql, params, blobs, &error, !isRead);
            if (error.type() == QSqlError::NoError)
                return q;
        }
        if (IsSqlite()
            && (sqliteCode(error) == SqliteBusy || sqliteCode(error) == SqliteLocked)) {
            // Another program holds the file. Each try waits the short busy time-out; after
            // about two seconds the user decides, instead of a window that seems to hang.
            if (!busySince.isValid()) {
                busySince.start();
                if (!cursorSet && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
                    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
                    cursorSet = true;
                }
            }
            if (busySince.elapsed() < s_busyPatienceMs)
                continue;
            if (cursorSet) {
                QGuiApplication::restoreOverrideCursor();
                cursorSet = false;
            }
            if (AskRetryCancel(busyText())) {
                busySince.invalidate();
                continue;
            }
            // Not the silent abort: a window that was saving must stay open with what was
            // typed, and it learns so from an error it knows.
            throw EDatabaseBusy(QStringLiteral("数据库正被其他程序使用, 这次操作没有完成."),
                                errorText(error), sql, error.nativeErrorCode());
        }
        if (isConnectionFailure(error)) {
            // Whatever the transaction had written is gone with the connection.
            const bool wasInTransaction = m_inTransaction;
            m_inTransaction = false;
            QString reconnectError;
            const bool reconnected = TryConnect(m_connStr, &reconnectError);
            // A read may simply be asked again; a write whose outcome is unknown never is.
            if (reconnected && isRead && !wasInTransaction && !retriedRead) {
                retriedRead = true;
                continue;
            }
            throw EConnectionLost(lostConnectionText(reconnected && (!isRead || wasInTransaction)),
                                  errorText(error), sql, error.nativeErrorCode());
        }
        raiseError(error, sql, withStatement);
    }
}

void TDatabase::Execute(const QString &sql, const TDBParameters &params,
                        const TxDBParameters &blobs)
{
    ExecSql(sql, params, blobs);
}

int TDatabase::ExecSql(const QString &sql, const TDBParameters &params, const TxDBParameters &blobs)
{
    m_lastRowsAffected = -1;
    run(sql, params, blobs, false, true);
    return m_lastRowsAffected;
}

QSqlQuery TDatabase::OpenQuery(const QString &sql, const TDBParameters &params)
{
    return run(sql, params, {}, true, false);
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
        raiseTransactionError(connection().lastError(), QStringLiteral("begin"));
    m_inTransaction = true;
}

void TDatabase::CommitTrans()
{
    if (!m_inTransaction)
        throw Exception(QStringLiteral("没有进行中的事务"));
    m_inTransaction = false;
    if (!connection().commit()) {
        const QSqlError error = connection().lastError();
        connection().rollback();
        raiseTransactionError(error, QStringLiteral("commit"));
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
