/*
 * Runs backup and restore for either engine, leaving the dump, check and restore themselves to
 * SqliteBackup or PgBackup. BackupDatabase writes a ".part" file beside the target, reads it back,
 * compares the row count of each document table, and only then renames it over the target.
 * BackupIntoFolder names the file by date and prunes older backups. RestoreDatabase checks the
 * chosen file, saves a safety backup of the current data, restores, and then re-reads every cached
 * setting and set. A settable probe is told each restore step that is reached.
 */
#include "maintenance/DatabaseBackup.h"

#include "data/Database.h"
#include "data/Operators.h"
#include "data/qxProj.h"
#include "maintenance/PgBackup.h"
#include "maintenance/SqliteBackup.h"
#include "masterdata/Objs.h"
#include "masterdata/SharedSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Empty until SetRestoreProbe installs one; RestoreProbe does nothing while it is empty.
TRestoreProbe &probe()
{
    static TRestoreProbe p;
    return p;
}

// The files PruneBackups may delete: the plan's and the restores' own backups.
const QRegularExpression &backupName()
{
    // Matches "bak" plus eight digits, or "restore-before-" plus eight digits, a dash and six
    // digits with an optional dash and counter, each ending in ".bak". Any other file in the
    // folder is never pruned.
    static const QRegularExpression re(
            QStringLiteral("^(bak\\d{8}|restore-before-\\d{8}-\\d{6}(-\\d+)?)\\.bak$"));
    return re;
}

QString verifyFailedText(const QString &file)
{
    return QStringLiteral("备份文件校验失败, 已删除该文件 %1:\r\n").arg(QFileInfo(file).fileName());
}

// Replaces `to` by `from` in one step.
bool renameOver(const QString &from, const QString &to)
{
    // QFile::encodeName gives the file-system byte form of each path that std::rename needs.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

const QStringList &DocumentTables()
{
    // Lines before their documents: the order in which clearing deletes them.
    static const QStringList tables = {
            QStringLiteral("outlay"),       QStringLiteral("receiptdl"),
            QStringLiteral("receipt"),      QStringLiteral("saledl"),
            QStringLiteral("sale"),         QStringLiteral("orderfrmdl"),
            QStringLiteral("orderfrm"),     QStringLiteral("quotationfrmdl"),
            QStringLiteral("quotationfrm"), QStringLiteral("planfrmdl"),
            QStringLiteral("planfrm"),      QStringLiteral("shouldin"),
    };
    return tables;
}

QString BackupFileName(const QString &dir, const QDate &date)
{
    // dir must already end in a separator, as NormalizedBackupDir makes it: "/b/" gives "/b/bak"
    // followed by the date and ".bak".
    return QStringLiteral("%1bak%2.bak").arg(dir, date.toString(QStringLiteral("yyyyMMdd")));
}

QString RestoreBeforeFileName(const QString &dir, const QDateTime &when)
{
    // Never the name of a file that exists: two restores within a second must not write
    // over the first one's safety backup, which may be the very file being restored.
    const QString stem = QStringLiteral("%1restore-before-%2")
                                 .arg(dir, when.toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString name = stem + QStringLiteral(".bak");
    // The counter starts at 2: a second restore in the same second gets "-2.bak", and a third gets
    // "-3.bak".
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QStringLiteral("%1-%2.bak").arg(stem).arg(n);
    return name;
}

QString NormalizedBackupDir(const QString &dir)
{
    // Only a lone "~" or a leading "~/" is expanded against the home folder; any other "~" form is
    // kept as typed.
    QString d = QDir::fromNativeSeparators(dir.trimmed());
    if (d.isEmpty())
        return d;
    if (d == QLatin1String("~"))
        d = QDir::homePath();
    else if (d.startsWith(QLatin1String("~/")))
        d = QDir::homePath() + d.mid(1);
    // The trailing '/' lets BackupFileName and RestoreBeforeFileName append a file name directly.
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

QString BackupCopyFailedText()
{
    return QStringLiteral("备份时,复制文件失败,请检查备份路径是否正确,应该类似于e:\\mybak\\");
}

QString RestoreCopyFailedText()
{
    return QStringLiteral("恢复时,复制文件失败,请检查数据文件是否正在使用.");
}

TRestoreProbe SetRestoreProbe(TRestoreProbe p)
{
    return std::exchange(probe(), std::move(p));
}

void RestoreProbe(TRestoreStep step)
{
    if (probe())
        probe()(step);
}

TRowCounts CheckBackupFile(const QString &fileName, const TBackupProgress &progress)
{
    const QString name = QFileInfo(fileName).fileName();
    // The checks run from the cheapest up (existence, readability, engine mismatch) before the
    // engine's own check opens the file.
    if (!QFileInfo(fileName).isFile())
        throw EBackupError(QStringLiteral("备份文件 %1 不存在.").arg(fileName));
    if (!QFileInfo(fileName).isReadable())
        throw EBackupError(QStringLiteral("没有读取备份文件 %1 的权限.").arg(fileName));
    // Connects first if needed, so that IsSqlite reflects the engine actually in use.
    if (!gDatabase->Connected())
        gDatabase->SetConnected(true);
    const bool sqlite = gDatabase->IsSqlite();
    // A backup of the other engine cannot be restored here; moving between the engines is
    // the migration's work.
    if (sqlite && PgBackup::LooksLikeDump(fileName))
        throw EBackupError(
                QStringLiteral(
                        "文件 %1 是 PostgreSQL 数据库服务器的备份, 不能恢复到本地数据库文件.\r\n"
                        "要在两种数据库之间转移数据, 请使用\"数据迁移\".")
                        .arg(name));
    if (!sqlite && SqliteBackup::LooksLikeDatabase(fileName))
        throw EBackupError(
                QStringLiteral(
                        "文件 %1 是本地数据库文件的备份, 不能恢复到 PostgreSQL 数据库服务器.\r\n"
                        "要在两种数据库之间转移数据, 请使用\"数据迁移\".")
                        .arg(name));
    if (progress)
        progress(QStringLiteral("正在检查备份文件..."), 0, 0);
    // Returns the row count of each document table as found in the file.
    return sqlite ? SqliteBackup::Check(fileName, DocumentTables(), progress)
                  : PgBackup::Check(fileName, DocumentTables(), progress);
}

TBackupResult BackupDatabase(const QString &fileName, const TBackupProgress &progress)
{
    const QString target = QFileInfo(fileName).absoluteFilePath();
    const QString dir = QFileInfo(target).absolutePath();
    // mkpath also creates any missing parent folders.
    if (!QDir().mkpath(dir))
        throw EBackupError(BackupCopyFailedText(), QStringLiteral("cannot make ") + dir);
    if (!gDatabase->Connected())
        gDatabase->SetConnected(true);

    // Written beside its name and checked there: a backup that fails leaves the older file of
    // the same name as it was.
    const QString part = target + QStringLiteral(".part");
    // A ".part" left over by an earlier failed run is removed before writing.
    QFile::remove(part);
    {
        QFile f(part);
        // The empty file is created and restricted before the engine writes into it, so the data
        // is never in a file with wider permissions.
        if (!f.open(QIODevice::WriteOnly))
            throw EBackupError(BackupCopyFailedText(), f.errorString());
        // The firm's whole business is in the file: its owner alone may read it.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Deletes the ".part" on any exception until it is dismissed after the rename.
    auto removePart = qScopeGuard([&part] { QFile::remove(part); });

    TBackupResult result;
    result.file = target;
    result.counts = gDatabase->IsSqlite() ? SqliteBackup::Backup(part, DocumentTables(), progress)
                                          : PgBackup::Backup(part, DocumentTables(), progress);

    // Read back: the file must be intact and hold what the database held.
    TRowCounts found;
    try {
        found = gDatabase->IsSqlite() ? SqliteBackup::Check(part, DocumentTables(), progress)
                                      : PgBackup::Check(part, DocumentTables(), progress);
    } catch (const EBackupError &e) {
        // The error now names the target and says the file was deleted, which the scope guard does
        // as the exception leaves.
        throw EBackupError(verifyFailedText(target) + e.message(), e.detail());
    }
    for (auto it = result.counts.constBegin(); it != result.counts.constEnd(); ++it) {
        // A table the check did not report counts as -1 and fails; for example, saledl with 120
        // rows in the database and 119 in the file throws. Tables found only in the file are not
        // compared.
        if (found.value(it.key(), -1) != it.value())
            throw EBackupError(
                    verifyFailedText(target)
                    + QStringLiteral("数据表 %1 在数据库中有 %2 行, 备份文件中却有 %3 行.")
                              .arg(it.key())
                              .arg(it.value())
                              .arg(found.value(it.key(), -1)));
    }
    // errno here holds the error that std::rename just set.
    if (!renameOver(part, target))
        throw EBackupError(BackupCopyFailedText(), QString::fromLocal8Bit(std::strerror(errno)));
    removePart.dismiss();
    // The size is read after the rename, from the final file.
    result.bytes = QFileInfo(target).size();
    return result;
}

TBackupResult BackupIntoFolder(const QString &dir, int keep, const QDate &today,
                               const TBackupProgress &progress)
{
    const QString folder = NormalizedBackupDir(dir);
    // The error quotes the folder as given, not its normalized form.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        throw EBackupError(
                QStringLiteral("没有设置备份目录, 或者备份目录不是完整的路径: \"%1\".\r\n"
                               "请在\"备份设置与恢复\"中选择备份目录.")
                        .arg(dir));
    TBackupResult result = BackupDatabase(BackupFileName(folder, today), progress);
    // Pruning runs only after a verified backup, and the new file is passed so it is never
    // deleted.
    PruneBackups(folder, keep, result.file);
    return result;
}

TRestoreResult RestoreDatabase(const QString &fileName, const QString &safetyDir,
                               const TBackupProgress &progress)
{
    // A restore is refused while a transaction is open on the shared connection.
    if (gDatabase->InTransaction())
        throw EBackupError(QStringLiteral("正在保存数据, 请稍候再恢复."));
    const QString file = QFileInfo(fileName).absoluteFilePath();
    // 1. Nothing happens with a file that is not a sound backup of this engine.
    const TRowCounts expected = CheckBackupFile(file, progress);
    RestoreProbe(TRestoreStep::Checked);

    // 2. The data about to be replaced becomes a backup of its own.
    QString dir = NormalizedBackupDir(safetyDir);
    // With no safety folder given, the safety backup goes beside the file being restored.
    if (dir.isEmpty())
        dir = NormalizedBackupDir(QFileInfo(file).absolutePath());
    TRestoreResult result;
    try {
        result.safetyFile
                = BackupDatabase(RestoreBeforeFileName(dir, QDateTime::currentDateTime()), progress)
                          .file;
    } catch (const EBackupError &e) {
        // When the safety backup fails, the restore has not started, and the message says so.
        throw EBackupError(QStringLiteral("恢复前无法备份当前的数据, 没有恢复:\r\n") + e.message(),
                           e.detail());
    }
    RestoreProbe(TRestoreStep::SafetySaved);

    // 3. Into a new database, switched in when complete.
    if (gDatabase->IsSqlite())
        SqliteBackup::Restore(file, expected, progress);
    else
        PgBackup::Restore(file, expected, progress);
    // The counts reported are those read from the file, not queried again from the restored
    // database.
    result.counts = expected;

    // 4. Everything read at start-up comes from the restored data now.
    try {
        ReloadCachedData();
    } catch (const std::exception &e) {
        // At this point the data is already restored, so a reload failure asks for a restart
        // instead of reporting a failed restore.
        throw EBackupError(
                QStringLiteral("数据已经恢复, 但是重新读取资料和设置时出错, 请重新启动程序:\r\n")
                + QString::fromUtf8(e.what()));
    }
    return result;
}

QStringList PruneBackups(const QString &dir, int keep, const QString &justWritten)
{
    QDir folder(dir);
    QFileInfoList files;
    // Only regular files whose names match backupName are candidates.
    for (const QFileInfo &fi : folder.entryInfoList(QDir::Files, QDir::NoSort)) {
        if (backupName().match(fi.fileName()).hasMatch())
            files << fi;
    }
    // Newest first; the file just written is the newest whatever the clock says.
    const QString kept = QFileInfo(justWritten).absoluteFilePath();
    // Sort order: the file just written first, then newer modification times first, then names in
    // descending order as the tie-break when the times are equal.
    std::sort(files.begin(), files.end(), [&kept](const QFileInfo &a, const QFileInfo &b) {
        const bool aKept = a.absoluteFilePath() == kept;
        const bool bKept = b.absoluteFilePath() == kept;
        if (aKept != bKept)
            return aKept;
        if (a.lastModified() != b.lastModified())
            return a.lastModified() > b.lastModified();
        return a.fileName() > b.fileName();
    });
    QStringList removed;
    // A keep below 1 counts as 1. With keep 3 and five matching files, the files at positions 3
    // and 4 are removed.
    const qsizetype limit = std::max(1, keep);
    for (qsizetype i = limit; i < files.size(); ++i) {
        if (files.at(i).absoluteFilePath() == kept)
            continue;
        // A file that cannot be removed is skipped silently; only the paths that were removed are
        // returned.
        if (QFile::remove(files.at(i).absoluteFilePath()))
            removed << files.at(i).absoluteFilePath();
    }
    return removed;
}

void ReloadCachedData()
{
    LoadSharedSettings();
    gCompany->Load();
    // The operator is reloaded only when someone is logged in.
    if (!gOperator->LoginId.isEmpty())
        gOperator->Load(gOperator->LoginId);
    gPickListSet->EnsureOpen(true);
    // The key-value set is refreshed only when it is already open.
    if (gKeyValues->DataSet()->Active())
        gKeyValues->Refresh();
    // The sets that exist, each reopened as start-up opened it.
    auto reopen = [](auto *set) {
        if (set)
            set->Open();
    };
    reopen(gClientSet);
    reopen(gEmployeeSet);
    reopen(gHouseSet);
    reopen(gWareSet);
    reopen(gSaleTypeSet);
    reopen(gOrderTypeSet);
    reopen(gUnitSet);
    reopen(gBankSet);
    // The goods classes are reloaded with Load rather than reopened with Open.
    if (gWareClassSet)
        gWareClassSet->Load();
    // The display formats are rebuilt last, after the settings and the sets have been read again.
    BuildDisplayFormats();
}
