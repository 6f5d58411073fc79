#pragma once

#include <QString>

// Preparing an empty database. The program never alters an existing schema.
namespace DbSetup {

// Creates the local SQLite file with the schema and its fixed rows. The file is readable
// by its owner only. Fails (and leaves no file behind) when it exists or cannot be made.
bool CreateLocalDatabase(const QString &fileName, QString *error);

// Creates the schema in the (empty) database named by a PostgreSQL connection string.
// Refuses a database that already holds the schema.
bool InitServerDatabase(const QString &connStr, QString *error);

// Checks that the connected database is one of this program's: every table with every
// column can be read. Throws EDatabaseError whose message says what is wrong with which
// database ("… 不是本系统的数据库", "数据库文件已损坏: …"); a lost connection or a
// locked file raise their own errors.
void CheckDatabase();

// Whether a connection string names the local default file and that file is missing.
bool IsMissingDefaultFile(const QString &connStr);

} // namespace DbSetup
