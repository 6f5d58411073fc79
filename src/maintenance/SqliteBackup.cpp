#include "maintenance/SqliteBackup.h"

#include "data/Database.h"
#include "data/Schema.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QVariant>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace SqliteBackup {

namespace {

// Pages copied per step of the backup API; between steps the progress dialog paints.
constexpr int PagesPerStep = 1024;
// How long a statement or a copy step waits for another connection's lock before it gives up.
constexpr int BusyPatienceMs = 10000;

QString errorOf(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// A database file on a connection of its own, closed when done.
class Connection
{
public:
    Connection(const QString &file, int flags)
    {
        m_rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
        if (m_db)
            sqlite3_busy_timeout(m_db, 250);
    }
    ~Connection()
    {
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3 *handle() const { return m_db; }
    QString error() const { return m_db ? errorOf(m_db) : QString::fromUtf8(sqlite3_errstr(m_rc)); }

private:
    sqlite3 *m_db = nullptr;
    int m_rc = SQLITE_ERROR;
};

bool isBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

// Runs one statement and hands each row to `row`, waiting out other connections' locks.
// Returns SQLite's result code (SQLITE_OK when the statement ran to its end).
int run(sqlite3 *db, const QByteArray &sql, const std::function<void(sqlite3_stmt *)> &row = {})
{
    QElapsedTimer since;
    since.start();
    for (;;) {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                if (row)
                    row(stmt);
            }
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (!isBusy(rc) || since.elapsed() > BusyPatienceMs)
            return rc;
        sqlite3_sleep(50);
    }
}

// The program's own connection, as SQLite knows it.
sqlite3 *programHandle()
{
    if (!gDatabase->Connected())
        gDatabase->SetConnected(true);
    const QVariant v = gDatabase->connection().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.constData());
    throw EBackupError(QStringLiteral("无法取得数据库连接, 没有备份."));
}

QString busyText()
{
    return QStringLiteral("数据库正被其他程序长时间占用, 这次操作没有完成.\r\n"
                          "请关闭正在使用该数据库的程序后重试.");
}

TRowCounts countRows(sqlite3 *db, const QStringList &tables, const QString &file)
{
    TRowCounts counts;
    for (const QString &table : tables) {
        qint64 n = -1;
        const int rc = run(db, QStringLiteral("select count(*) from %1").arg(table).toUtf8(),
                           [&n](sqlite3_stmt *s) { n = sqlite3_column_int64(s, 0); });
        if (isBusy(rc))
            throw EBackupError(busyText(), errorOf(db));
        if (rc != SQLITE_OK || n < 0)
            throw EBackupError(QStringLiteral("文件 %1 不是本系统的数据库(无法读取数据表 %2).")
                                       .arg(file, table),
                               errorOf(db));
        counts.insert(table, n);
    }
    return counts;
}

// Copies every page of `from` into `to` with the backup API, a few megabytes per step.
// `afterFirstStep` runs once the copy has begun. A failure to write says `writeFailed`.
void copyPages(sqlite3 *to, sqlite3 *from, const TBackupProgress &progress, const QString &step,
               const QString &writeFailed, const std::function<void()> &afterFirstStep = {})
{
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        throw EBackupError(writeFailed, errorOf(to));
    QElapsedTimer busySince;
    bool first = true;
    int rc = SQLITE_OK;
    for (;;) {
        rc = sqlite3_backup_step(backup, PagesPerStep);
        if (rc == SQLITE_OK || rc == SQLITE_DONE) {
            busySince.invalidate();
            if (progress) {
                const int total = sqlite3_backup_pagecount(backup);
                progress(step, total - sqlite3_backup_remaining(backup), total);
            }
            if (first) {
                first = false;
                if (afterFirstStep)
                    afterFirstStep();
            }
            if (rc == SQLITE_DONE)
                break;
            continue;
        }
        if (isBusy(rc)) {
            if (!busySince.isValid())
                busySince.start();
            if (busySince.elapsed() < BusyPatienceMs) {
                sqlite3_sleep(50);
                continue;
            }
        }
        break;
    }
    const QString detail = errorOf(to);
    const int finished = sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE && finished == SQLITE_OK)
        return;
    const int code = rc != SQLITE_DONE ? rc : finished;
    if (isBusy(code))
        throw EBackupError(busyText(), detail);
    if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB)
        throw EBackupError(QStringLiteral("数据库文件已损坏, 无法复制."), detail);
    if ((code & 0xff) == SQLITE_FULL)
        throw EBackupError(QStringLiteral("磁盘已满, 无法写入.\r\n") + writeFailed, detail);
    throw EBackupError(writeFailed, detail);
}

// Makes the rename of a file in the folder durable.
void syncFolder(const QString &dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool LooksLikeDatabase(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

TRowCounts Backup(const QString &file, const QStringList &countTables,
                  const TBackupProgress &progress)
{
    if (gDatabase->InTransaction())
        throw EBackupError(QStringLiteral("正在保存数据, 请稍候再备份."));
    sqlite3 *source = programHandle();
    // One read transaction for the counts and the copy: the file holds the database as it was
    // at one moment, the moment the counts show.
    if (const int rc = run(source, "BEGIN"); rc != SQLITE_OK)
        throw EBackupError(isBusy(rc) ? busyText() : QStringLiteral("无法读取数据库, 没有备份."),
                           errorOf(source));
    const auto end = qScopeGuard([source] { run(source, "COMMIT"); });
    const TRowCounts counts = countRows(source, countTables, gDatabase->GetDataSource());

    Connection target(file, SQLITE_OPEN_READWRITE);
    if (!target.ok())
        throw EBackupError(BackupCopyFailedText(), target.error());
    copyPages(target.handle(), source, progress, QStringLiteral("正在备份数据库..."),
              BackupCopyFailedText());
    return counts;
}

TRowCounts Check(const QString &file, const QStringList &countTables,
                 const TBackupProgress &progress)
{
    const QString name = QFileInfo(file).fileName();
    if (!LooksLikeDatabase(file))
        throw EBackupError(
                QStringLiteral("文件 %1 不是本地数据库的备份文件, 不能用于恢复.").arg(name));
    Connection db(file, SQLITE_OPEN_READONLY);
    if (!db.ok())
        throw EBackupError(QStringLiteral("无法打开文件 %1.").arg(name), db.error());

    // SQLite calls back every so many steps of its work; the check of a large file takes a
    // while.
    struct Ticker
    {
        const TBackupProgress *progress;
        static int tick(void *self)
        {
            const auto *t = static_cast<Ticker *>(self);
            (*t->progress)(QStringLiteral("正在检查备份文件..."), 0, 0);
            return 0;
        }
    } ticker {&progress};
    if (progress)
        sqlite3_progress_handler(db.handle(), 100000, &Ticker::tick, &ticker);

    QStringList problems;
    const int rc = run(db.handle(), "PRAGMA integrity_check", [&problems](sqlite3_stmt *s) {
        problems << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    });
    if (isBusy(rc))
        throw EBackupError(busyText(), db.error());
    if (rc != SQLITE_OK || problems != QStringList {QStringLiteral("ok")})
        throw EBackupError(QStringLiteral("文件 %1 已损坏, 不能用于恢复.").arg(name),
                           rc != SQLITE_OK ? db.error()
                                           : problems.mid(0, 5).join(QLatin1Char('\n')));

    for (const Schema::Table &table : Schema::tables()) {
        QStringList columns;
        for (const Schema::Column &c : table.columns)
            columns << c.name;
        const QString sql = QStringLiteral("select %1 from %2 where 1=0")
                                    .arg(columns.join(QLatin1Char(',')), table.name);
        if (run(db.handle(), sql.toUtf8()) != SQLITE_OK)
            throw EBackupError(QStringLiteral("文件 %1 不是本系统的备份(缺少数据表 %2 或其中的列).")
                                       .arg(name, table.name),
                               db.error());
    }
    return countRows(db.handle(), countTables, name);
}

void Restore(const QString &file, const TRowCounts &expected, const TBackupProgress &progress)
{
    const QString connStr = gDatabase->ConnectionString();
    const QString dbFile = QFileInfo(gDatabase->GetDataSource()).absoluteFilePath();
    const QString folder = QFileInfo(dbFile).absolutePath();
    // Beside the database, so that the finished file can take its name in one rename.
    const QString fresh = dbFile + QStringLiteral(".restoring");
    const QString writeFailed
            = QStringLiteral("无法在数据库文件所在的目录 %1 中写入新的数据库文件, 没有恢复.\r\n"
                             "请检查磁盘空间和目录的写入权限.")
                      .arg(folder);
    // A file left by a restore that was interrupted is of no use.
    QFile::remove(fresh);
    auto removeFresh = qScopeGuard([&fresh] { QFile::remove(fresh); });
    {
        QFile f(fresh);
        if (!f.open(QIODevice::WriteOnly))
            throw EBackupError(writeFailed, f.errorString());
        f.setPermissions(QFile::permissions(dbFile) | QFileDevice::ReadOwner
                         | QFileDevice::WriteOwner);
    }
    {
        Connection from(file, SQLITE_OPEN_READONLY);
        if (!from.ok())
            throw EBackupError(QStringLiteral("无法打开文件 %1.").arg(file), from.error());
        Connection to(fresh, SQLITE_OPEN_READWRITE);
        if (!to.ok())
            throw EBackupError(writeFailed, to.error());
        copyPages(to.handle(), from.handle(), progress, QStringLiteral("正在恢复数据库..."),
                  writeFailed, [] { RestoreProbe(TRestoreStep::Copying); });
    }
    // The new file must hold what the backup holds before it replaces anything.
    if (Check(fresh, expected.keys(), progress) != expected)
        throw EBackupError(QStringLiteral("恢复出的数据与备份文件不一致, 没有恢复."));

    // Nobody else may be reading or writing the database while it is replaced.
    sqlite3 *current = programHandle();
    if (run(current, "BEGIN EXCLUSIVE") != SQLITE_OK)
        throw EBackupError(RestoreCopyFailedText(), errorOf(current));
    run(current, "ROLLBACK");
    gDatabase->Shutdown();
    auto reconnectOld = qScopeGuard([&connStr] { gDatabase->TryConnect(connStr, nullptr); });
    // A journal beside the file belongs to the old data: it would be played into the new.
    for (const char *suffix : {"-journal", "-wal"}) {
        if (QFileInfo::exists(dbFile + QLatin1String(suffix)))
            throw EBackupError(RestoreCopyFailedText());
    }
    RestoreProbe(TRestoreStep::Switching);
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(dbFile).constData()) != 0)
        throw EBackupError(RestoreCopyFailedText(), QString::fromLocal8Bit(std::strerror(errno)));
    syncFolder(folder);
    removeFresh.dismiss();
    reconnectOld.dismiss();
    QString error;
    if (!gDatabase->TryConnect(connStr, &error))
        throw EBackupError(QStringLiteral("数据已经恢复, 但是无法重新连接数据库:\r\n%1").arg(error),
                           error);
}

} // namespace SqliteBackup
