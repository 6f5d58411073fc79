// The copy behind "数据迁移": the schema into an empty target, every row of every table with its
// keys, the next values of the generated keys, and the comparison of both sides.

#include "maintenance/Migration.h"

#include "data/ConnStr.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "maintenance/PgBackup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

using Schema::ColumnType;

QString failedText()
{
    return QStringLiteral("数据迁移失败, 目标数据库中没有留下任何数据.");
}

// A connection of the move's own, closed and removed when done.
class Link
{
public:
    explicit Link(const QString &driver)
        : m_name(QStringLiteral("pelmar-move-")
                 + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase::addDatabase(driver, m_name);
    }
    // The handle is fetched and closed inside an inner block so that no QSqlDatabase copy is still
    // alive when removeDatabase runs; Qt warns and leaves the connection in use otherwise.
    ~Link()
    {
        {
            QSqlDatabase d = db();
            if (d.isOpen())
                d.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;
    // The false argument fetches the handle without opening it; callers set the target's
    // parameters and open it themselves.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// Sets every connection parameter but takes the database name from the argument, so the same
// target settings can reach either its own database or the server's management database.
void setServer(QSqlDatabase db, const TMigrationTarget &target, const QString &database)
{
    db.setHostName(target.server);
    db.setPort(target.port);
    db.setUserName(target.user);
    db.setPassword(target.password);
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("connect_timeout=60;application_name=pelmar"));
}

// Runs a statement on a connection; raises the move's error with the engine's words kept.
QSqlQuery exec(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool done;
    // Without values the statement runs directly; with them it is prepared and bound by position
    // in ? order, and a failure in prepare or exec reaches the one throw below.
    if (values.isEmpty()) {
        done = q.exec(sql);
    } else {
        done = q.prepare(sql);
        for (int i = 0; done && i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        done = done && q.exec();
    }
    // The failing SQL is added to the engine's message in the detail, so the statement at fault
    // can be found.
    if (!done)
        throw EBackupError(failedText(), q.lastError().text() + QStringLiteral("\n") + sql);
    return q;
}

QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q = exec(db, sql, values);
    // An empty result gives a null QVariant, which callers read as 0 or an empty string.
    return q.next() ? q.value(0) : QVariant();
}

bool isPostgres(const QSqlDatabase &db)
{
    return db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

// The select of a table's rows. PostgreSQL gives its dates and stamps as ISO text, whatever
// the server's date style, so that they travel as text like SQLite's.
QString selectOf(const Schema::Table &table, bool postgres)
{
    QStringList columns;
    for (const Schema::Column &c : table.columns) {
        // to_char fixes the text form: a date becomes YYYY-MM-DD and a stamp always carries six
        // fractional digits, which convert later trims.
        if (postgres && c.type == ColumnType::Date)
            columns << QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(c.name);
        else if (postgres && c.type == ColumnType::Stamp)
            columns << QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS.US')").arg(c.name);
        else
            columns << c.name;
    }
    QString sql
            = QStringLiteral("select %1 from %2").arg(columns.join(QLatin1Char(',')), table.name);
    // Ordering by the key makes the target receive rows in key order; a table without a key is
    // read in whatever order the engine returns.
    if (!table.key.isEmpty())
        sql += QStringLiteral(" order by ") + table.key;
    return sql;
}

// A value read from the source as the target stores it: dates and stamps as text (SQLite keeps
// a stamp at midnight as the date alone, as the program writes it), booleans as 0/1 on SQLite.
QVariant convert(const QVariant &v, ColumnType type, bool toSqlite)
{
    // A null stays null whatever the column type.
    if (v.isNull())
        return QVariant();
    switch (type) {
    case ColumnType::Integer:
        return v.toLongLong();
    case ColumnType::Float:
        return v.toDouble();
    case ColumnType::Money:
        // PostgreSQL's numeric comes as its exact text; SQLite's as a number.
        return v;
    case ColumnType::Boolean: {
        // A boolean arriving as text is true for "1" or anything starting with t, such as "t" or
        // "true"; "f", "0" and all else give false.
        const bool b = v.typeId() == QMetaType::QString
                ? (v.toString() == QLatin1String("1") || v.toString().startsWith(QLatin1Char('t')))
                : v.toBool();
        return toSqlite ? QVariant(b ? 1 : 0) : QVariant(b);
    }
    case ColumnType::Date:
        return v.toString();
    case ColumnType::Stamp: {
        QString s = v.toString();
        // Microseconds only where there are any.
        if (s.size() > 19 && s.at(19) == QLatin1Char('.')) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        // A stamp reading YYYY-MM-DD 00:00:00 after trimming loses its last nine characters on
        // SQLite, leaving the date alone; on PostgreSQL the time stays.
        if (toSqlite && s.endsWith(QLatin1String(" 00:00:00")))
            s.chop(9);
        return s;
    }
    case ColumnType::Text:
    case ColumnType::Memo:
        return v.toString();
    case ColumnType::Blob:
        return v.toByteArray();
    }
    // Reached only by a type value outside the listed cases; the value passes unchanged.
    return v;
}

// Writes rows through one prepared statement of many rows: a round trip per batch.
class BatchInsert
{
public:
    // Rows per statement is the parameter limit divided by the column count, at least 1: with 990
    // parameters and 7 columns that is 141 rows, 987 values in each full statement.
    BatchInsert(QSqlDatabase db, const Schema::Table &table, int maxParameters)
        : m_db(std::move(db))
        , m_table(table)
        , m_perStatement(std::max(1, maxParameters / int(table.columns.size())))
    { }

    // Rows are appended flat; a flush fires exactly when a full statement's worth has gathered, so
    // pending never holds more than one statement.
    void add(QVariantList row)
    {
        m_pending += std::move(row);
        if (m_pending.size() == qsizetype(m_perStatement) * m_table.columns.size())
            flush();
    }

    // Must run after the last row, or the final partial batch is never written.
    void finish()
    {
        if (!m_pending.isEmpty())
            flush();
    }

private:
    // Builds insert into t (a,b) values (?,?),(?,?)... with one group of placeholders per row.
    QString statement(int rows) const
    {
        QStringList names;
        for (const Schema::Column &c : m_table.columns)
            names << c.name;
        QString one = QStringLiteral("(?");
        for (qsizetype c = 1; c < names.size(); ++c)
            one += QStringLiteral(",?");
        one += QLatin1Char(')');
        return QStringLiteral("insert into %1 (%2) values %3")
                .arg(m_table.name, names.join(QLatin1Char(',')),
                     QStringList(rows, one).join(QLatin1Char(',')));
    }

    // A full batch reuses one statement kept in m_full and prepared once per table; a shorter last
    // batch gets a statement of its own size, prepared just for that flush.
    void flush()
    {
        const int rows = int(m_pending.size() / m_table.columns.size());
        QSqlQuery *q = nullptr;
        QSqlQuery tail(m_db);
        if (rows == m_perStatement) {
            if (!m_full) {
                m_full = std::make_unique<QSqlQuery>(m_db);
                prepare(*m_full, rows);
            }
            q = m_full.get();
        } else {
            prepare(tail, rows);
            q = &tail;
        }
        // Positional binding holds because values lie in row order and, within a row, in the
        // table's column order, matching the placeholders.
        for (qsizetype i = 0; i < m_pending.size(); ++i)
            q->bindValue(int(i), m_pending.at(i));
        if (!q->exec())
            throw EBackupError(
                    failedText() + QStringLiteral("\r\n写入数据表 %1 时出错.").arg(m_table.name),
                    q->lastError().text());
        // Cleared only after success; on failure the throw leaves the target transaction for the
        // caller to roll back.
        m_pending.clear();
    }

    void prepare(QSqlQuery &q, int rows)
    {
        if (!q.prepare(statement(rows)))
            throw EBackupError(failedText(), q.lastError().text());
    }

    QSqlDatabase m_db;
    const Schema::Table &m_table;
    int m_perStatement;
    std::unique_ptr<QSqlQuery> m_full;
    QVariantList m_pending;
};

// Returns the column named as the table's key, or null when the table has no key or no column
// carries that name.
const Schema::Column *keyColumn(const Schema::Table &table)
{
    for (const Schema::Column &c : table.columns) {
        if (!table.key.isEmpty() && c.name == table.key)
            return &c;
    }
    return nullptr;
}

// Rows and keys of a table: the sum of an integer key, a digest of the sorted text keys.
QPair<qint64, QString> tableStats(QSqlDatabase db, const Schema::Table &table)
{
    // Without a key only the count is compared; the keys text stays empty on both sides and so
    // always matches.
    const Schema::Column *key = keyColumn(table);
    if (!key)
        return {scalar(db, QStringLiteral("select count(*) from %1").arg(table.name)).toLongLong(),
                QString()};
    // For an integer key one query gives count and sum; an empty table sums to null, read as 0, so
    // both sides give "0".
    if (key->type == ColumnType::Integer) {
        QSqlQuery q = exec(
                db, QStringLiteral("select count(*), sum(%1) from %2").arg(key->name, table.name));
        q.next();
        return {q.value(0).toLongLong(), QString::number(q.value(1).toLongLong())};
    }
    // Text keys are read, sorted, joined with newlines and hashed with SHA-1; the first 16 hex
    // digits are kept, so the same keys in any read order give the same text.
    QStringList keys;
    QSqlQuery q = exec(db, QStringLiteral("select %1 from %2").arg(key->name, table.name));
    while (q.next())
        keys << q.value(0).toString();
    // An empty text-keyed table gives 0 rows and an empty digest.
    if (keys.isEmpty())
        return {0, QString()};
    std::sort(keys.begin(), keys.end());
    const QByteArray digest = QCryptographicHash::hash(keys.join(QLatin1Char('\n')).toUtf8(),
                                                       QCryptographicHash::Sha1);
    return {qint64(keys.size()), QString::fromLatin1(digest.toHex().left(16))};
}

// The value the next generated key of a table would take.
qint64 nextGenerated(QSqlDatabase db, const Schema::Table &table)
{
    // One past the largest key present; on an empty table max is null, read as 0, giving 1.
    const qint64 afterMax
            = scalar(db, QStringLiteral("select max(%1) from %2").arg(table.key, table.name))
                      .toLongLong()
            + 1;
    qint64 next = 1;
    if (isPostgres(db)) {
        // The names are passed in lower case, the form PostgreSQL keeps for unquoted names; an
        // empty result means the key has no sequence, and next stays 1 before the max decides.
        const QString sequence = scalar(db, QStringLiteral("select pg_get_serial_sequence(?, ?)"),
                                        {table.name.toLower(), table.key.toLower()})
                                         .toString();
        if (!sequence.isEmpty()) {
            QSqlQuery q = exec(
                    db, QStringLiteral("select last_value, is_called from %1").arg(sequence));
            // is_called says whether last_value was already handed out: 41 with true gives 42, an
            // unused sequence at 1 with false gives 1.
            if (q.next())
                next = q.value(0).toLongLong() + (q.value(1).toBool() ? 1 : 0);
        }
    } else {
        // SQLite keeps the highest key given in sqlite_sequence, once it has given one.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select seq from sqlite_sequence where name = ?"));
        q.addBindValue(table.name);
        // Without a row, as for a table that never generated a key, next stays 1 and the largest
        // key decides.
        if (q.exec() && q.next())
            next = q.value(0).toLongLong() + 1;
    }
    // The larger value wins, so the target never hands out a key already present even if the
    // source's counter lags behind its rows.
    return std::max(next, afterMax);
}

void setNextGenerated(QSqlDatabase db, const Schema::Table &table, qint64 next)
{
    // setval with false makes the next generated value exactly next rather than next + 1.
    if (isPostgres(db)) {
        exec(db, QStringLiteral("select setval(pg_get_serial_sequence(?, ?), ?, false)"),
             {table.name.toLower(), table.key.toLower(), next});
    } else if (next > 1) {
        // SQLite stores the last key given, so next - 1 replaces any existing row; for next 1
        // nothing is written, since a table without a row starts at 1 anyway.
        exec(db, QStringLiteral("delete from sqlite_sequence where name = ?"), {table.name});
        exec(db, QStringLiteral("insert into sqlite_sequence (name, seq) values (?, ?)"),
             {table.name, next - 1});
    }
}

// Opens the PostgreSQL target, creating the database when there is none.
void openServerTarget(QSqlDatabase db, const TMigrationTarget &target)
{
    // The first attempt goes straight to the named database; only if it fails does the code find
    // out why.
    setServer(db, target, target.database);
    if (db.open())
        return;
    // The first refusal is kept so that, when the database turns out to exist, the user sees the
    // server's real reason.
    const QSqlError refused = db.lastError();
    const QString unreachable
            = QStringLiteral("无法连接目标数据库 %1:\r\n请检查服务器、端口、用户名和密码.")
                      .arg(target.describe());
    // Whether the database is missing, the server's management database can tell.
    {
        Link admin(QStringLiteral("QPSQL"));
        QSqlDatabase a = admin.db();
        setServer(a, target, QStringLiteral("postgres"));
        // If even the management database refuses, the server, port or credentials are wrong, and
        // the first error is reported.
        if (!a.open())
            throw EBackupError(unreachable, refused.text());
        // A database that exists but refused the connection is never created over; only a missing
        // one is.
        if (scalar(a, QStringLiteral("select count(*) from pg_database where datname = ?"),
                   {target.database})
                    .toInt()
            > 0)
            throw EBackupError(unreachable, refused.text());
        QSqlQuery q(a);
        // The quoted name keeps case and odd characters; the first create asks for UTF8 from
        // template0, and if the server rejects that a plain create is tried, its encoding checked
        // later by the caller.
        const QString name = PgBackup::QuoteIdent(target.database);
        // UTF8 whatever the server's default, so that Chinese text fits.
        if (!q.exec(QStringLiteral("create database %1 template template0 encoding 'UTF8'")
                            .arg(name))
            && !q.exec(QStringLiteral("create database %1").arg(name)))
            throw EBackupError(
                    QStringLiteral(
                            "数据库 %1 不存在, 也无法创建它. 请检查该用户是否有创建数据库的权限.")
                            .arg(target.database),
                    q.lastError().text());
    }
    // The admin connection is already closed and removed at the block's end when this second open
    // reaches the new database.
    if (!db.open())
        throw EBackupError(unreachable, db.lastError().text());
}

} // namespace

// Every value is quoted with ConnStrQuote; the SQLite file is made absolute so the string works
// from any working directory.
QString TMigrationTarget::connStr() const
{
    if (postgres)
        return QStringLiteral("Provider=QPSQL;Persist Security Info=False;User ID=%1;Password=%2;"
                              "Initial Catalog=%3;Data Source=%4;Port=%5;Workstation ID=PELMAR")
                .arg(ConnStrQuote(user), ConnStrQuote(password), ConnStrQuote(database),
                     ConnStrQuote(server), QString::number(port));
    return QStringLiteral(
                   "Provider=QSQLITE;Mode = ReadWrite;Data Source=%1;Persist Security Info=True")
            .arg(ConnStrQuote(QFileInfo(file).absoluteFilePath()));
}

QString TMigrationTarget::describe() const
{
    if (postgres)
        return QStringLiteral("%1 上的数据库 %2").arg(server, database);
    return QDir::toNativeSeparators(file);
}

// An empty report never matches, so a move that produced no table list cannot pass as verified.
bool TMigrationReport::matches() const
{
    return !tables.isEmpty()
            && std::all_of(tables.begin(), tables.end(),
                           [](const TMigrationTable &t) { return t.matches(); });
}

// Only source rows are summed: the amount the move set out to copy.
qint64 TMigrationReport::rows() const
{
    qint64 n = 0;
    for (const TMigrationTable &t : tables)
        n += t.sourceRows;
    return n;
}

// The order is fixed: open and check the target, begin the source snapshot, count the source,
// create the schema and copy in one target transaction, commit both, recount the target and, for
// SQLite, rename the finished file into place.
TMigrationReport MigrateDatabase(const TMigrationTarget &target, const TBackupProgress &progress)
{
    QElapsedTimer timer;
    timer.start();
    // Refused while the program's own transaction is open, since the begin below runs on that same
    // connection.
    if (gDatabase->InTransaction())
        throw EBackupError(QStringLiteral("正在保存数据, 请稍候再迁移."));
    if (!gDatabase->Connected())
        gDatabase->SetConnected(true);
    QSqlDatabase source = gDatabase->connection();
    const bool fromPostgres = !gDatabase->IsSqlite();

    // The target: a new file, or an empty database of the server.
    Link link(target.postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
    QSqlDatabase db = link.db();
    // For SQLite the rows go into file + ".part"; the requested name appears only through the
    // rename at the end, after verification.
    const QString file = target.postgres ? QString() : QFileInfo(target.file).absoluteFilePath();
    const QString part = file + QStringLiteral(".part");
    // On any throw the guard closes the target and deletes the part file, so a failed move leaves
    // no file; PostgreSQL targets rely on the rollback instead.
    auto removePart = qScopeGuard([&] {
        if (!target.postgres) {
            db.close();
            QFile::remove(part);
        }
    });
    if (target.postgres) {
        openServerTarget(db, target);
        // The encoding is checked after opening because an existing database, or one made by the
        // plain fallback create, may not be UTF8.
        const QString encoding = scalar(db, QStringLiteral("show server_encoding")).toString();
        if (encoding.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0)
            throw EBackupError(QStringLiteral("目标数据库 %1 的字符集是 %2, 不能保存中文. "
                                              "请使用 UTF8 字符集的数据库.")
                                       .arg(target.describe(), encoding));
        // Any table in the current schema refuses the target: the copy writes only into an empty
        // database.
        if (scalar(db,
                   QStringLiteral("select count(*) from information_schema.tables "
                                  "where table_schema = current_schema()"))
                    .toLongLong()
            > 0)
            throw EBackupError(QStringLiteral("目标数据库 %1 中已经有数据表. 为了不覆盖已有的数据, "
                                              "迁移只能在一个空的数据库中进行.")
                                       .arg(target.describe()));
    } else {
        // An empty path or an existing file is refused; the file is never overwritten.
        if (file.isEmpty() || QFileInfo::exists(file))
            throw EBackupError(
                    QStringLiteral("文件 %1 已经存在. 为了不覆盖已有的数据, 请选择一个新的文件名.")
                            .arg(QDir::toNativeSeparators(file)));
        QDir().mkpath(QFileInfo(file).absolutePath());
        // A part file left by an earlier failure is removed so the copy starts from an empty file.
        QFile::remove(part);
        QFile f(part);
        if (!f.open(QIODevice::WriteOnly))
            throw EBackupError(QStringLiteral("无法创建文件 %1: %2")
                                       .arg(QDir::toNativeSeparators(file), f.errorString()));
        // The firm's whole business: readable by its owner only, as the program's own file.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.close();
        db.setDatabaseName(part);
        if (!db.open())
            throw EBackupError(
                    QStringLiteral("无法打开文件 %1.").arg(QDir::toNativeSeparators(file)),
                    db.lastError().text());
        exec(db, QStringLiteral("PRAGMA foreign_keys=ON"));
    }

    // The source in one snapshot: what other workstations write meanwhile is not half in it.
    exec(source,
         fromPostgres ? QStringLiteral("begin transaction isolation level repeatable read, "
                                       "read only")
                      : QStringLiteral("begin"));
    // If anything fails, the guard ends the read transaction so the program's connection is not
    // left inside it.
    auto endSource = qScopeGuard([&source] { QSqlQuery(source).exec(QStringLiteral("commit")); });
    // The program's statement time-out would cut a large table's read short.
    if (fromPostgres)
        exec(source, QStringLiteral("set local statement_timeout = 0"));
    // Counts and keys of the source are taken inside the snapshot, so they describe exactly the
    // rows copied below; their sum is also the progress total.
    TMigrationReport report;
    qint64 total = 0;
    for (const Schema::Table &table : Schema::tables()) {
        const auto [rows, keys] = tableStats(source, table);
        report.tables.append({table.name, rows, 0, keys, QString()});
        total += rows;
    }

    // Everything on the target in one transaction.
    if (!db.transaction())
        throw EBackupError(failedText(), db.lastError().text());
    // Until dismissed after commit, the guard rolls back the target, which on PostgreSQL also
    // undoes the created tables.
    auto rollback = qScopeGuard([&db] { db.rollback(); });
    const Schema::Engine engine
            = target.postgres ? Schema::Engine::Postgres : Schema::Engine::Sqlite;
    // The tables, references and indexes; the rows come from the source, fixed rows included.
    for (const QString &sql : Schema::createStatements(engine)) {
        // The schema's insert statements are skipped: those fixed rows are copied from the source
        // with the rest and would otherwise arrive twice.
        if (!sql.startsWith(QLatin1String("insert into")))
            exec(db, sql);
    }
    qint64 done = 0;
    // 990 stays below SQLite's long-standing default limit of 999 host parameters; 8000 keeps
    // PostgreSQL statements to a moderate size.
    const int maxParameters = target.postgres ? 8000 : 990;
    for (const Schema::Table &table : Schema::tables()) {
        const QString step = QStringLiteral("正在复制数据表 %1 ...").arg(table.name);
        if (progress)
            progress(step, done, total);
        QSqlQuery rows(source);
        rows.setForwardOnly(true);
        // Exact numbers: PostgreSQL's as its text, SQLite's doubles as they are stored.
        rows.setNumericalPrecisionPolicy(fromPostgres ? QSql::HighPrecision
                                                      : QSql::LowPrecisionDouble);
        if (!rows.exec(selectOf(table, fromPostgres)))
            throw EBackupError(failedText()
                                       + QStringLiteral("\r\n无法读取数据表 %1.").arg(table.name),
                               rows.lastError().text());
        // Each table gets its own batch writer, since statements are built from that table's
        // columns.
        BatchInsert insert(db, table, maxParameters);
        const qsizetype columns = table.columns.size();
        while (rows.next()) {
            QVariantList values;
            values.reserve(columns);
            // The third argument tells convert the target is SQLite, which changes how booleans
            // and midnight stamps are written.
            for (qsizetype c = 0; c < columns; ++c)
                values << convert(rows.value(int(c)), table.columns.at(c).type, !target.postgres);
            insert.add(std::move(values));
            // Progress counts rows across all tables, reported every 5000, so the bar also moves
            // through one large table.
            if (++done % 5000 == 0 && progress)
                progress(step, done, total);
        }
        // next() returning false can mean an error as well as the end, so the query's error is
        // checked before the table counts as read.
        if (rows.lastError().type() != QSqlError::NoError)
            throw EBackupError(failedText()
                                       + QStringLiteral("\r\n无法读取数据表 %1.").arg(table.name),
                               rows.lastError().text());
        insert.finish();
        // The generated-key counter is read from the source while its snapshot is still open, so
        // it agrees with the rows just copied.
        if (table.keyKind == Schema::KeyKind::Generated)
            setNextGenerated(db, table, nextGenerated(source, table));
    }
    // The target commits first; the source's read transaction ends only after that, and both
    // guards are dismissed so neither runs again.
    if (!db.commit())
        throw EBackupError(failedText(), db.lastError().text());
    rollback.dismiss();
    QSqlQuery(source).exec(QStringLiteral("commit"));
    endSource.dismiss();

    // Both sides compared, table by table.
    if (progress)
        progress(QStringLiteral("正在核对数据..."), total, total);
    // The target is recounted after commit with the same tableStats, giving each table values
    // directly comparable to the source's.
    for (TMigrationTable &t : report.tables) {
        const auto [rows, keys] = tableStats(db, *Schema::table(t.table));
        t.targetRows = rows;
        t.targetKeys = keys;
    }
    if (!target.postgres) {
        db.close();
        // The part file is renamed only after the connection is closed and the counts taken; if
        // the rename fails, the guard still deletes the part.
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData())
            != 0)
            throw EBackupError(QStringLiteral("无法把迁移好的数据保存为文件 %1.")
                                       .arg(QDir::toNativeSeparators(file)),
                               QString::fromLocal8Bit(std::strerror(errno)));
    }
    removePart.dismiss();
    // The elapsed time covers everything, verification included.
    report.seconds = double(timer.elapsed()) / 1000;
    return report;
}
