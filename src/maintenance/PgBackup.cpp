/*
 * Backs up, checks and restores the PostgreSQL database the program is connected to by running
 * pg_dump and pg_restore as child processes, the server's credentials passed through their
 * environment. Backup counts the requested tables inside a read-only transaction and gives pg_dump
 * that transaction's exported snapshot, so counts and dump show one moment. Check requires data
 * for every schema table in a dump's table of contents, then streams all data through CopyCounter
 * for row counts. Restore loads into a new database, verifies it against expected counts, then
 * disconnects the program, swaps names in one transaction and reconnects.
 */
#include "maintenance/PgBackup.h"

#include "data/ConnStr.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>

namespace PgBackup {

namespace {

// What a run of pg_dump or pg_restore came to.
struct TToolRun
{
    // A run is ok only when it started, did not crash and exited with 0; exitCode starts at -1 so
    // an unstarted run never looks successful.
    bool started = false;
    bool crashed = false;
    int exitCode = -1;
    QString errorText; // the tool's standard error (English: it runs with LC_ALL=C)

    bool ok() const { return started && !crashed && exitCode == 0; }
};

// libpq reads a value of a connection string in single quotes with backslash escapes.
QString conninfoDb(const QString &database)
{
    // Backslashes are doubled before quotes are escaped, so the added backslashes are not doubled
    // again: a database named O'Brien gives dbname='O\'Brien'.
    QString v = database;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QStringLiteral("dbname='%1'").arg(v);
}

QString quoteLiteral(const QString &value)
{
    // Single quotes inside a SQL literal are doubled: it's becomes 'it''s'.
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Runs a tool against the server of `server`. Host, port, user and password go into the
// child's environment only; `out` gets its standard output as it comes (none: discarded).
// `started` runs once the tool runs. The progress callback keeps the window painting.
TToolRun runTool(const QString &tool, const QStringList &args, const TServer &server,
                 const std::function<void(const QByteArray &)> &out,
                 const TBackupProgress &progress, const QString &step,
                 const std::function<void()> &started = {})
{
    // Every inherited PG variable that could point the tool at another server, user, password file
    // or database is cleared, so only the values set below take effect.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"PGPASSWORD", "PGPASSFILE", "PGSERVICE", "PGDATABASE", "PGHOST",
                             "PGHOSTADDR", "PGPORT", "PGUSER", "PGOPTIONS"})
        env.remove(QLatin1String(name));
    if (!server.host.isEmpty())
        env.insert(QStringLiteral("PGHOST"), server.host);
    // The port is always set, even when host or user are left to the tool's defaults.
    env.insert(QStringLiteral("PGPORT"), QString::number(server.port));
    if (!server.user.isEmpty())
        env.insert(QStringLiteral("PGUSER"), server.user);
    if (!server.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), server.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("60"));
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("pelmar"));
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    // The tool's messages in English, so that the program can tell them apart and say
    // them in its own words.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANGUAGE"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProgram(tool);
    process.setArguments(args);
    // Without a consumer, standard output goes to the null device instead of collecting in the
    // process's buffer.
    if (!out)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    TToolRun run;
    // A tool that has not started within 30 seconds gives a run with started false and Qt's error
    // text.
    if (!process.waitForStarted(30000)) {
        run.errorText = process.errorString();
        return run;
    }
    run.started = true;
    if (started)
        started();
    // Hands each available chunk of standard output to out as it arrives.
    auto drain = [&] {
        if (!out)
            return;
        const QByteArray chunk = process.readAllStandardOutput();
        if (!chunk.isEmpty())
            out(chunk);
    };
    // Each wait lasts at most 100 ms, so progress is called several times a second while the tool
    // runs; with out set it waits for output, otherwise for the end.
    while (process.state() != QProcess::NotRunning) {
        if (out)
            process.waitForReadyRead(100);
        else
            process.waitForFinished(100);
        drain();
        if (progress)
            progress(step, 0, 0);
    }
    // A last drain picks up output that arrived between the final wait and the process ending.
    drain();
    run.crashed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitCode();
    // Standard error is read once, after the end, and decoded with the local encoding.
    run.errorText = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return run;
}

// What went wrong with a tool, in the user's words. `failed` says what did not happen.
[[noreturn]] void raiseToolError(const QString &tool, const TToolRun &run, const TServer &server,
                                 const QString &failed)
{
    // The tests run in order and the first match decides, so a version mismatch wins even when the
    // text also mentions the connection; the matching relies on the English messages LC_ALL=C
    // gives.
    const QString e = run.errorText;
    QString why;
    if (!run.started)
        why = QStringLiteral("无法运行 %1.").arg(tool);
    else if (e.contains(QLatin1String("server version mismatch"))
             || e.contains(QLatin1String("unsupported version")))
        why = QStringLiteral("本机的 %1 比数据库服务器或备份文件的版本旧. "
                             "请安装与服务器版本相同或更新的 postgresql-client.")
                      .arg(tool);
    else if (e.contains(QLatin1String("password authentication failed"))
             || e.contains(QLatin1String("no password supplied")))
        why = QStringLiteral("连接数据库服务器时用户名或密码不对.");
    else if (e.contains(QLatin1String("could not connect"))
             || e.contains(QLatin1String("connection to server"))
             || e.contains(QLatin1String("could not translate host name")))
        why = QStringLiteral("无法连接到数据库服务器 %1.").arg(server.host);
    else if (e.contains(QLatin1String("No space left on device")))
        why = QStringLiteral("磁盘已满.");
    else if (e.contains(QLatin1String("could not open output file")))
        why = BackupCopyFailedText();
    else if (e.contains(QLatin1String("permission denied")))
        why = QStringLiteral("数据库用户 %1 的权限不够.").arg(server.user);
    else if (run.crashed)
        why = QStringLiteral("%1 意外中止.").arg(tool);
    else
        why = QStringLiteral("%1 执行失败(退出代码 %2).").arg(tool).arg(run.exitCode);
    // The tool's own text goes into the error's detail beside the translated reason.
    throw EBackupError(failed + QStringLiteral("\r\n") + why, e);
}

// A connection of its own to a database of the server.
class SideConnection
{
public:
    // The connection opens at construction; a failure is kept in m_error rather than thrown, so
    // callers check ok() first.
    SideConnection(const TServer &server, const QString &database)
        : m_name(QStringLiteral("pelmar-pg-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.user);
        db.setPassword(server.password);
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("connect_timeout=60;application_name=pelmar"));
        if (!db.open())
            m_error = db.lastError();
        else
            // The server's notices ("does not exist, skipping") are nobody's business here.
            QSqlQuery(db).exec(QStringLiteral("set client_min_messages = warning"));
    }
    ~SideConnection()
    {
        {
            // Fetched and closed in an inner block so no handle copy remains when removeDatabase
            // runs.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    SideConnection(const SideConnection &) = delete;
    SideConnection &operator=(const SideConnection &) = delete;

    // ok() also turns false after any failed exec, which stores its error in the same member.
    bool ok() const { return m_error.type() == QSqlError::NoError; }
    QString errorText() const { return m_error.text(); }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // Runs a statement; false with the error kept when it fails.
    bool exec(const QString &sql, const QVariantList &values = {}, QVariant *first = nullptr)
    {
        QSqlQuery q(db());
        bool done;
        if (values.isEmpty()) {
            done = q.exec(sql);
        } else {
            done = q.prepare(sql);
            for (int i = 0; done && i < values.size(); ++i)
                q.bindValue(i, values.at(i));
            done = done && q.exec();
        }
        if (!done) {
            m_error = q.lastError();
            return false;
        }
        // With first, the caller gets the first column of the first row, or a null QVariant when
        // there is none.
        if (first)
            *first = q.next() ? q.value(0) : QVariant();
        return true;
    }
    // The SQLSTATE of the last failure, such as 42501 for insufficient privilege.
    QString lastCode() const { return m_error.nativeErrorCode(); }

private:
    QString m_name;
    QSqlError m_error;
};

// Any failed count aborts with the caller's message; the counts are keyed by the table names as
// given.
TRowCounts countRows(SideConnection &c, const QStringList &tables, const QString &failed)
{
    TRowCounts counts;
    for (const QString &table : tables) {
        QVariant n;
        if (!c.exec(QStringLiteral("select count(*) from %1").arg(table), {}, &n))
            throw EBackupError(failed, c.errorText());
        counts.insert(table, n.toLongLong());
    }
    return counts;
}

// Counts the data lines of every table in the text pg_restore writes for a dump's data:
// each table's rows come between "COPY <schema>.<table> (...) FROM stdin;" and "\.", one
// line a row.
class CopyCounter
{
public:
    void feed(const QByteArray &chunk)
    {
        // Bytes after the last newline stay in m_carry for the next chunk, so a row split across
        // two chunks is counted once, when its newline arrives.
        m_carry += chunk;
        qsizetype start = 0;
        for (;;) {
            const qsizetype end = m_carry.indexOf('\n', start);
            if (end < 0)
                break;
            line(QByteArrayView(m_carry).sliced(start, end - start));
            start = end + 1;
        }
        m_carry.remove(0, start);
    }
    // Rows per table, the names in lower case.
    const QHash<QString, qint64> &counts() const { return m_counts; }

private:
    void line(QByteArrayView text)
    {
        // Inside a table's block every line up to the \. terminator is a row; COPY text format
        // escapes newlines within values, so one line is one row.
        if (!m_table.isEmpty()) {
            if (text == QByteArrayView("\\.")) {
                m_counts.insert(m_table, m_rows);
                m_table.clear();
            } else {
                ++m_rows;
            }
            return;
        }
        // Example: COPY public."Orders" (id, name) FROM stdin; gives public."Orders" up to the
        // first space, "Orders" after the last dot, Orders without quotes, stored as orders.
        if (text.startsWith("COPY ") && text.endsWith("FROM stdin;")) {
            QByteArray name = text.sliced(5).toByteArray();
            name = name.left(name.indexOf(' '));
            name = name.mid(name.lastIndexOf('.') + 1);
            name.replace('"', QByteArray());
            m_table = QString::fromUtf8(name).toLower();
            m_rows = 0;
        }
    }

    QByteArray m_carry;
    QString m_table;
    qint64 m_rows = 0;
    QHash<QString, qint64> m_counts;
};

// The server's management database, for creating, renaming and dropping databases.
QString adminDatabase(const QString &current)
{
    // Creating, renaming or dropping a database needs a session outside it; when the current
    // database is postgres itself, template1 serves instead.
    return current == QLatin1String("postgres") ? QStringLiteral("template1")
                                                : QStringLiteral("postgres");
}

} // namespace

TServer ServerOf(const QString &connStr)
{
    TServer s;
    s.host = ConnStrValue(connStr, QStringLiteral("Data Source"));
    QString port = ConnStrValue(connStr, QStringLiteral("Port"));
    // "host,port", as the server field has always been written
    if (s.host.contains(QLatin1Char(','))) {
        // Example: Data Source "db1, 5433" gives host db1 and port 5433, overriding any Port key.
        port = s.host.section(QLatin1Char(','), 1).trimmed();
        s.host = s.host.section(QLatin1Char(','), 0, 0).trimmed();
    }
    bool ok = false;
    const int p = port.toInt(&ok);
    // A missing, zero or non-numeric port leaves TServer's default in place.
    if (ok && p > 0)
        s.port = p;
    s.user = ConnStrValue(connStr, QStringLiteral("User ID"));
    s.password = ConnStrValue(connStr, QStringLiteral("Password"));
    s.database = ConnStrValue(connStr, QStringLiteral("Initial Catalog"));
    return s;
}

QString FindTool(const QString &name)
{
    // Looks the tool up on the PATH; a missing tool raises an error with install instructions
    // instead of returning empty.
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        throw EBackupError(QStringLiteral("本机没有找到 PostgreSQL 的工具 %1.\r\n"
                                          "备份和恢复 PostgreSQL 数据库需要在本机安装 "
                                          "postgresql-client (与数据库服务器相同或更新的版本),\r\n"
                                          "例如: sudo apt install postgresql-client")
                                   .arg(name));
    return path;
}

bool ToolsInstalled()
{
    // Both tools are needed: pg_dump for backups, pg_restore for checks and restores.
    return !QStandardPaths::findExecutable(QStringLiteral("pg_dump")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("pg_restore")).isEmpty();
}

bool LooksLikeDump(const QString &file)
{
    QFile f(file);
    // Custom-format dumps begin with the five bytes PGDMP; an unreadable or shorter file fails the
    // test.
    return f.open(QIODevice::ReadOnly) && f.read(5) == QByteArrayLiteral("PGDMP");
}

QString DerivedName(const QString &base, const QString &suffix)
{
    QString name = base;
    // PostgreSQL names hold at most 63 bytes, so the base loses one character at a time until it
    // fits with the suffix in UTF-8: a 60-byte base with the 9-byte __restore is cut to 54 bytes,
    // and the suffix always survives.
    while (!name.isEmpty() && (name + suffix).toUtf8().size() > 63)
        name.chop(1);
    return name + suffix;
}

QString QuoteIdent(const QString &name)
{
    QString n = name;
    // Double quotes inside the name are doubled and the whole is wrapped in quotes, so case and
    // special characters are kept.
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

TRowCounts Backup(const QString &file, const QStringList &countTables,
                  const TBackupProgress &progress)
{
    // The tool is looked up first, so a missing pg_dump fails before any connection is made.
    const QString pgDump = FindTool(QStringLiteral("pg_dump"));
    const TServer server = ServerOf(gDatabase->ConnectionString());
    const QString failed = QStringLiteral("备份数据库失败.");
    // A transaction of its own exports its snapshot to pg_dump: the counts and the dump show
    // the same moment, whatever other workstations write meanwhile.
    SideConnection snapshot(server, server.database);
    if (!snapshot.ok())
        throw EBackupError(
                failed + QStringLiteral("\r\n无法连接到数据库服务器 %1.").arg(server.host),
                snapshot.errorText());
    // pg_export_snapshot's id stays valid only while this transaction is open; pg_dump receives it
    // through --snapshot.
    QVariant id;
    if (!snapshot.exec(QStringLiteral("begin transaction isolation level repeatable read, "
                                      "read only"))
        || !snapshot.exec(QStringLiteral("select pg_export_snapshot()"), {}, &id))
        throw EBackupError(failed, snapshot.errorText());
    // The counts are taken in the same snapshot before pg_dump runs, so they describe exactly the
    // rows in the dump.
    const TRowCounts counts = countRows(snapshot, countTables, failed);
    // --no-password makes pg_dump fail instead of prompting when the password in its environment
    // is wrong or missing.
    const TToolRun run
            = runTool(pgDump,
                      {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                       QStringLiteral("--snapshot=") + id.toString(),
                       QStringLiteral("--file=") + QFileInfo(file).absoluteFilePath(),
                       QStringLiteral("--dbname=") + conninfoDb(server.database)},
                      server, {}, progress, QStringLiteral("正在备份数据库..."));
    // The transaction ends only after pg_dump has finished, keeping the exported snapshot alive
    // for the whole dump.
    snapshot.exec(QStringLiteral("commit"));
    if (!run.ok())
        raiseToolError(QStringLiteral("pg_dump"), run, server, failed);
    return counts;
}

TRowCounts Check(const QString &file, const QStringList &countTables,
                 const TBackupProgress &progress)
{
    const QString name = QFileInfo(file).fileName();
    const QString path = QFileInfo(file).absoluteFilePath();
    // The magic bytes are checked before pg_restore is looked for, so a wrong file is reported as
    // such even without the tools.
    if (!LooksLikeDump(file))
        throw EBackupError(QStringLiteral("文件 %1 不是 PostgreSQL 数据库的备份文件, 不能用于恢复.")
                                   .arg(name));
    const QString pgRestore = FindTool(QStringLiteral("pg_restore"));
    const TServer server = ServerOf(gDatabase->ConnectionString());
    const QString damaged = QStringLiteral("文件 %1 已损坏, 不能用于恢复.").arg(name);

    // The table of contents: every table of the program must have its data in the dump.
    QByteArray list;
    // The first pass collects the dump's table of contents in memory; listing a file needs no
    // server, though the server settings still fill the tool's environment.
    TToolRun run = runTool(
            pgRestore, {QStringLiteral("--list"), path}, server,
            [&list](const QByteArray &chunk) { list += chunk; }, progress,
            QStringLiteral("正在检查备份文件..."));
    if (!run.ok())
        raiseToolError(QStringLiteral("pg_restore"), run, server, damaged);
    QSet<QString> listed;
    for (const QByteArray &line : list.split('\n')) {
        // Lines are reduced to single spaces; an entry such as ... TABLE DATA public orders owner
        // has the table name three words after TABLE.
        const QList<QByteArray> words = line.simplified().split(' ');
        for (qsizetype i = 0; i + 3 < words.size(); ++i) {
            if (words.at(i) == "TABLE" && words.at(i + 1) == "DATA") {
                listed.insert(
                        QString::fromUtf8(words.at(i + 3)).remove(QLatin1Char('"')).toLower());
                break;
            }
        }
    }
    // Every schema table needs a data entry, compared in lower case.
    for (const Schema::Table &table : Schema::tables()) {
        if (!listed.contains(table.name.toLower()))
            throw EBackupError(QStringLiteral("文件 %1 不是本系统的备份(缺少数据表 %2).")
                                       .arg(name, table.name));
    }

    // Every row read back once: a damaged or cut-off dump fails here, and the rows are
    // counted on the way.
    CopyCounter counter;
    // --data-only with --file=- streams the data as SQL text to standard output, which the counter
    // reads chunk by chunk rather than holding whole.
    run = runTool(
            pgRestore, {QStringLiteral("--data-only"), QStringLiteral("--file=-"), path}, server,
            [&counter](const QByteArray &chunk) { counter.feed(chunk); }, progress,
            QStringLiteral("正在检查备份文件..."));
    if (!run.ok())
        raiseToolError(QStringLiteral("pg_restore"), run, server, damaged);
    TRowCounts counts;
    // Only the tables asked for are returned; one missing from the data stream counts as damage.
    for (const QString &table : countTables) {
        const auto found = counter.counts().constFind(table.toLower());
        if (found == counter.counts().constEnd())
            throw EBackupError(damaged, QStringLiteral("no data of ") + table);
        counts.insert(table, found.value());
    }
    return counts;
}

void Restore(const QString &file, const TRowCounts &expected, const TBackupProgress &progress)
{
    const QString pgRestore = FindTool(QStringLiteral("pg_restore"));
    const QString connStr = gDatabase->ConnectionString();
    const TServer server = ServerOf(connStr);
    const QString current = server.database;
    // Both the new database and the parked old one take the current name plus a suffix, kept
    // within 63 bytes.
    const QString fresh = DerivedName(current, QStringLiteral("__restore"));
    const QString before = DerivedName(current, QStringLiteral("__before_restore"));
    const QString failed = QStringLiteral("恢复数据库失败, 当前的数据没有改动.");

    // The management database is used because the current one cannot be renamed or replaced from a
    // session inside it.
    SideConnection admin(server, adminDatabase(current));
    if (!admin.ok())
        throw EBackupError(failed
                                   + QStringLiteral("\r\n无法连接数据库服务器 %1 的管理数据库 %2.")
                                             .arg(server.host, adminDatabase(current)),
                           admin.errorText());
    // The new database is made like the current one.
    QVariant encoding;
    // Encoding, collation and character type of the current database are read one by one; a failed
    // lookup leaves the value null.
    admin.exec(QStringLiteral("select pg_encoding_to_char(encoding) from pg_database "
                              "where datname = ?"),
               {current}, &encoding);
    QVariant collate;
    admin.exec(QStringLiteral("select datcollate from pg_database where datname = ?"), {current},
               &collate);
    QVariant ctype;
    admin.exec(QStringLiteral("select datctype from pg_database where datname = ?"), {current},
               &ctype);
    // One left by a restore that was interrupted is of no use; nobody but such a restore
    // uses that name.
    admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(QuoteIdent(fresh)));
    const QString create
            = QStringLiteral("create database %1 template template0").arg(QuoteIdent(fresh));
    bool created = false;
    // The copied settings are used only when the encoding was found; otherwise, or when that
    // create fails, a plain create from template0 is tried.
    if (!encoding.toString().isEmpty())
        created = admin.exec(create
                             + QStringLiteral(" encoding %1 lc_collate %2 lc_ctype %3")
                                       .arg(quoteLiteral(encoding.toString()),
                                            quoteLiteral(collate.toString()),
                                            quoteLiteral(ctype.toString())));
    if (!created && !admin.exec(create)) {
        // SQLSTATE 42501 means insufficient privilege: the user lacks CREATEDB, which gets its own
        // explanation.
        const QString why = admin.lastCode() == QLatin1String("42501")
                ? QStringLiteral("数据库用户 %1 没有创建数据库的权限. 恢复要先在一个新的数据库中"
                                 "进行, 完整之后才替换当前的数据库.\r\n"
                                 "请数据库管理员授予该用户 CREATEDB 权限后再试.")
                          .arg(server.user)
                : QStringLiteral("无法创建新的数据库 %1.").arg(fresh);
        throw EBackupError(failed + QStringLiteral("\r\n") + why, admin.errorText());
    }
    // From here on any failure drops the new database; WITH (FORCE) ends sessions still in it.
    auto dropFresh = qScopeGuard([&admin, &fresh] {
        admin.exec(
                QStringLiteral("drop database if exists %1 with (force)").arg(QuoteIdent(fresh)));
    });

    // --single-transaction with --exit-on-error makes the first error abort and undo the whole
    // load; --no-owner and --no-privileges leave ownership and grants with the connecting user.
    const TToolRun run = runTool(
            pgRestore,
            {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
             QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"),
             QStringLiteral("--no-password"), QStringLiteral("--dbname=") + conninfoDb(fresh),
             QFileInfo(file).absoluteFilePath()},
            server, {}, progress, QStringLiteral("正在恢复数据库..."),
            [] { RestoreProbe(TRestoreStep::Copying); });
    if (!run.ok())
        raiseToolError(QStringLiteral("pg_restore"), run, server, failed);

    // The new database must hold the program's tables and what the dump holds.
    {
        // The check connection closes at the block's end, so it no longer holds the new database
        // when the swap renames it.
        SideConnection check(server, fresh);
        if (!check.ok())
            throw EBackupError(failed, check.errorText());
        for (const Schema::Table &table : Schema::tables()) {
            QStringList columns;
            for (const Schema::Column &c : table.columns)
                columns << c.name;
            // where 1=0 reads no rows yet fails when the table or any of its columns is missing.
            if (!check.exec(QStringLiteral("select %1 from %2 where 1=0")
                                    .arg(columns.join(QLatin1Char(',')), table.name)))
                throw EBackupError(failed, check.errorText());
        }
        // Counts of the tables named in expected are taken from the new database, and the whole
        // map must equal expected exactly.
        if (countRows(check, expected.keys(), failed) != expected)
            throw EBackupError(QStringLiteral("恢复出的数据与备份文件不一致, 没有恢复."));
    }

    // Switch: both renames in one transaction, so the name always belongs to a complete
    // database. Nobody may be connected to the current one meanwhile.
    gDatabase->Shutdown();
    // If anything fails before the swap, the guard reconnects the program to the unchanged current
    // database.
    auto reconnectOld = qScopeGuard([&connStr] { gDatabase->TryConnect(connStr, nullptr); });
    // A connection that has just been closed lingers on the server for a moment.
    QVariant others;
    // Waits up to 25 times 200 ms, five seconds, for the server to show no sessions on the current
    // database.
    for (int tries = 0; tries < 25; ++tries) {
        admin.exec(QStringLiteral("select count(*) from pg_stat_activity where datname = ?"),
                   {current}, &others);
        if (others.toInt() == 0)
            break;
        QThread::msleep(200);
    }
    if (others.toInt() > 0)
        throw EBackupError(QStringLiteral("还有 %1 个连接(其他工作站上的本程序?)正在使用数据库 %2, "
                                          "没有恢复.\r\n请让它们先退出, 然后再恢复.")
                                   .arg(others.toInt())
                                   .arg(current));
    // A leftover database under the parked name is dropped so the first rename cannot collide with
    // it.
    admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(QuoteIdent(before)));
    RestoreProbe(TRestoreStep::Switching);
    QSqlDatabase db = admin.db();
    // Each step runs only if the one before succeeded; on a failure the rollback below undoes any
    // rename already made.
    const bool switched = db.transaction()
            && admin.exec(QStringLiteral("alter database %1 rename to %2")
                                  .arg(QuoteIdent(current), QuoteIdent(before)))
            && admin.exec(QStringLiteral("alter database %1 rename to %2")
                                  .arg(QuoteIdent(fresh), QuoteIdent(current)))
            && db.commit();
    if (!switched) {
        // The error text is taken before the rollback.
        const QString error = admin.errorText();
        db.rollback();
        const QString why = admin.lastCode() == QLatin1String("42501")
                ? QStringLiteral("数据库用户 %1 不是数据库 %2 的所有者, 不能替换它.")
                          .arg(server.user, current)
                : QStringLiteral("数据库 %1 正被其他连接使用.").arg(current);
        throw EBackupError(failed + QStringLiteral("\r\n") + why, error);
    }
    // After the swap the new data carries the current name, so it must not be dropped, and no
    // reconnection to the old state is wanted.
    dropFresh.dismiss();
    reconnectOld.dismiss();
    // The replaced data is kept in the backup that the restore made first.
    admin.exec(QStringLiteral("drop database if exists %1").arg(QuoteIdent(before)));
    QString error;
    // The same connection string now reaches the restored data, since only database names changed.
    if (!gDatabase->TryConnect(connStr, &error))
        throw EBackupError(QStringLiteral("数据已经恢复, 但是无法重新连接数据库:\r\n%1").arg(error),
                           error);
}

} // namespace PgBackup
