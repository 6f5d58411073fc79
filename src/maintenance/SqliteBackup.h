#pragma once

// The SQLite side of backup and restore, through the sqlite3 C API: the online backup API on
// the program's own connection, so that a backup is a consistent copy while the program (or
// another connection) works, and never a plain copy of an open file.

#include "maintenance/DatabaseBackup.h"

namespace SqliteBackup {

// Whether the file starts like a SQLite database.
bool LooksLikeDatabase(const QString &file);

// Copies the connected database into `file` (which exists, empty). The copy and the row counts
// of `countTables` come from one read transaction, so both show the same moment whatever
// other connections write meanwhile. Returns the counts.
TRowCounts Backup(const QString &file, const QStringList &countTables,
                  const TBackupProgress &progress);

// Checks a database file on a connection of its own, read-only: SQLite's integrity check and
// every table of the program with every column. Returns the rows of `countTables`. A long
// check keeps calling `progress`, so that the window keeps painting.
TRowCounts Check(const QString &file, const QStringList &countTables,
                 const TBackupProgress &progress = {});

// Restores the checked backup `file` (holding `expected` rows): copies it into a new file
// beside the database, checks that, and renames it over the database file once nobody else
// holds the database; then reconnects.
void Restore(const QString &file, const TRowCounts &expected, const TBackupProgress &progress);

} // namespace SqliteBackup
