#pragma once

// Backing up and restoring the connected database, on either engine, in the safe way: every
// backup is read back and checked before it counts, and a restore checks its file first, keeps
// the current data as a backup of its own, builds the restored database beside the current one
// and switches to it only when it is complete. Whatever fails, the current data stays as it was.
//
// SQLite: the online backup API on the program's own connection (a consistent copy while the
// program runs); PostgreSQL: pg_dump in custom format and pg_restore, found on the PATH.

#include "platform/core/Exception.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// A backup, check or restore that did not happen. Its message is the user's, in Chinese;
// `detail` keeps the engine's or the tool's own words for an error report. The current
// database is unchanged when one is raised.
class EBackupError : public Exception
{
public:
    explicit EBackupError(QString message, QString detail = QString())
        : Exception(std::move(message))
        , m_detail(std::move(detail))
    { }
    bool expected() const noexcept override { return true; }
    const QString &detail() const noexcept { return m_detail; }

private:
    QString m_detail;
};

// Where a long step is: `done` of `total` (total 0 while the end is unknown), and what it
// does ("正在复制数据库..."). The windows turn it into a progress dialog that keeps painting.
using TBackupProgress = std::function<void(const QString &step, qint64 done, qint64 total)>;

// Rows per table.
using TRowCounts = QMap<QString, qint64>;

// The document tables: what clearing business data empties, and whose row counts every
// backup is checked against.
const QStringList &DocumentTables();

// "<dir>bak<yyyymmdd>.bak"; dir is taken as it is (with its trailing separator).
QString BackupFileName(const QString &dir, const QDate &date);
// "<dir>restore-before-<yyyymmdd-hhmmss>.bak": the data a restore replaced; with "-2", "-3"
// ... before ".bak" when that file exists.
QString RestoreBeforeFileName(const QString &dir, const QDateTime &when);
// The folder as the backup settings keep it: trimmed, "~/" for the home folder, and with a
// trailing separator; empty stays empty.
QString NormalizedBackupDir(const QString &dir);

// The text of a backup that could not be written to its folder.
QString BackupCopyFailedText();
// The text of a restore that could not replace the database (another program uses it).
QString RestoreCopyFailedText();

struct TBackupResult
{
    QString file;
    qint64 bytes = 0;
    // The document tables' rows in the database at the moment of the backup; the file holds
    // exactly these.
    TRowCounts counts;
};

// One verified backup of the connected database into `fileName`. The backup is written
// beside its name first, read back and checked (integrity, the program's tables, the row
// counts of the document tables equal to the database's at the moment of the backup), and
// only then takes the name, replacing an older file of that name. A backup that fails its
// check is deleted and the error says so.
TBackupResult BackupDatabase(const QString &fileName, const TBackupProgress &progress = {});

// BackupDatabase into BackupFileName(dir, today), then PruneBackups with `keep`.
TBackupResult BackupIntoFolder(const QString &dir, int keep, const QDate &today,
                               const TBackupProgress &progress = {});

// Checks a backup file of the connected engine without changing anything: that it is a
// backup of this engine, intact, and holds the program's tables. Returns the rows of the
// document tables it holds; raises EBackupError saying what is wrong.
TRowCounts CheckBackupFile(const QString &fileName, const TBackupProgress &progress = {});

struct TRestoreResult
{
    QString safetyFile; // the backup of the data that the restore replaced
    TRowCounts counts; // the document tables' rows now in the database
};

// One restore from `fileName`: the file is checked first; the current database is saved as
// RestoreBeforeFileName in `safetyDir` (the folder of the file when empty); the backup is
// restored into a new database file (SQLite) or a new database (PostgreSQL), checked, and
// switched in for the current one; the program reconnects and every set it keeps for the
// whole run reloads. Raises EBackupError when anything fails; the current data is then
// exactly as before.
TRestoreResult RestoreDatabase(const QString &fileName, const QString &safetyDir = QString(),
                               const TBackupProgress &progress = {});

// Deletes the oldest backups of the folder (the plan's "bak<yyyymmdd>.bak" and the
// "restore-before-…" files, nothing else) so that `keep` remain; `justWritten`, a good backup,
// is never deleted. Returns the files deleted.
QStringList PruneBackups(const QString &dir, int keep, const QString &justWritten);

// Reads everything that lives for the whole run anew from the connected database: the
// shared settings and formats, the company profile, the operator's row, the option lists
// and the global master-data sets that exist. After a restore, after clearing, after moving
// to another database.
void ReloadCachedData();

// The steps of a restore at which a test may hold it (and kill the program there).
enum class TRestoreStep {
    Checked, // the backup file passed its check
    SafetySaved, // the current data is saved
    Copying, // the new database is being written
    Switching, // the new database is complete; the current one is about to be replaced
};
using TRestoreProbe = std::function<void(TRestoreStep)>;
TRestoreProbe SetRestoreProbe(TRestoreProbe probe);
// Calls the probe (the engine units' side).
void RestoreProbe(TRestoreStep step);
