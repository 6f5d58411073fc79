#pragma once

// The PostgreSQL side of backup and restore: pg_dump in custom format and pg_restore, the
// tools of the workstation's PATH (the package postgresql-client). The backup files are files
// of the workstation. The password reaches a tool only through the PGPASSWORD variable of its
// own environment, never on a command line.

#include "maintenance/DatabaseBackup.h"

namespace PgBackup {

// Where a connection string points.
struct TServer
{
    QString host;
    int port = 5432;
    QString user;
    QString password;
    QString database;
};
TServer ServerOf(const QString &connStr);

// The full path of a tool on the PATH; raises EBackupError saying how to install it.
QString FindTool(const QString &name);
// Whether both tools are there.
bool ToolsInstalled();

// Whether the file starts like a dump of pg_dump's custom format.
bool LooksLikeDump(const QString &file);

// Dumps the connected database into `file`. The dump and the row counts of `countTables`
// come from one snapshot. Returns the counts.
TRowCounts Backup(const QString &file, const QStringList &countTables,
                  const TBackupProgress &progress);

// Checks a dump: pg_restore can list it, every table of the program is in it, and all its
// data can be read back. Returns the rows of `countTables`.
TRowCounts Check(const QString &file, const QStringList &countTables,
                 const TBackupProgress &progress);

// Restores the checked dump `file` (holding `expected` rows) into a new database beside the
// connected one, checks it, and puts it in the connected one's place by renaming both in
// one transaction once nobody else is connected; then reconnects.
void Restore(const QString &file, const TRowCounts &expected, const TBackupProgress &progress);

// A name for a database of the server derived from `base`, within PostgreSQL's 63 bytes.
QString DerivedName(const QString &base, const QString &suffix);
// The name as an identifier in a statement.
QString QuoteIdent(const QString &name);

} // namespace PgBackup
