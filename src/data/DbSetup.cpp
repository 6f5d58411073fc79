/*
 * Sets up and checks this program's database. A new local SQLite file is created empty and
 * owner-only, filled by Schema::create through a throwaway connection, and removed again if
 * anything fails. A PostgreSQL database gets the schema only when it has none yet. CheckDatabase
 * test-reads every schema table and column on the shared gDatabase connection, so it must run
 * after a successful connect.
 */
#include "data/DbSetup.h"

#include "data/Database.h"
#include "data/Paths.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace DbSetup {

bool CreateLocalDatabase(const QString &fileName, QString *error)
{
    // An existing file is refused before anything is written, so a working database is never
    // overwritten or removed by the clean-up below.
    if (QFileInfo::exists(fileName)) {
        *error = QStringLiteral("数据库文件已存在: %1").arg(fileName);
        return false;
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    {
        // Create the file empty and private first, so it is never readable by others.
        QFile f(fileName);
        if (!f.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("无法创建数据库文件 %1: %2").arg(fileName, f.errorString());
            return false;
        }
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // A fresh UUID-suffixed connection name keeps this setup connection apart from the program's
    // shared one and from any other setup run.
    const QString name = QStringLiteral("pelmar-setup-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        // The QSqlDatabase handle lives only inside this block, so no copy of the connection is
        // still held when removeDatabase runs after it.
        QSqlDatabase db = QSqlDatabase::addDatabase(ProviderSqlite, name);
        db.setDatabaseName(fileName);
        if (!db.open()) {
            *error = db.lastError().text();
        } else {
            ok = Schema::create(db, error);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // Whether the open or the schema failed, the half-made file goes, so a retry does not hit the
    // "already exists" refusal above.
    if (!ok)
        QFile::remove(fileName);
    return ok;
}

bool InitServerDatabase(const QString &connStr, QString *error)
{
    // The provider must match ProviderPostgres exactly; a string naming SQLite, or no provider at
    // all, is refused before any connection is tried.
    if (ConnStrValue(connStr, QStringLiteral("Provider")) != ProviderPostgres) {
        *error = QStringLiteral("只能在 PostgreSQL 数据库服务器上创建数据库结构");
        return false;
    }
    // TryConnect replaces the program's shared connection, so after this call gDatabase stays
    // connected to this string whatever follows.
    if (!gDatabase->TryConnect(connStr, error))
        return false;
    QSqlDatabase db = gDatabase->connection();
    if (Schema::exists(db)) {
        *error = QStringLiteral("数据库中已经有数据表,没有做任何改动");
        return false;
    }
    return Schema::create(db, error);
}

void CheckDatabase()
{
    const QString who = gDatabase->databaseName();
    // A zero-byte SQLite file is reported as damaged here rather than left to the table checks
    // below, which would call it a foreign database.
    if (gDatabase->IsSqlite() && QFileInfo(gDatabase->GetDataSource()).size() == 0)
        throw EDatabaseError(QStringLiteral("数据库文件已损坏(文件是空的): %1").arg(who));
    for (const Schema::Table &table : Schema::tables()) {
        QStringList columns;
        for (const Schema::Column &c : table.columns)
            columns << c.name;
        // "where 1=0" returns no rows, so each statement only proves that the table and every
        // listed column exist.
        const QString sql = QStringLiteral("select %1 from %2 where 1=0")
                                    .arg(columns.join(QLatin1Char(',')), table.name);
        // Only a refused statement means a foreign schema; a damaged, locked or lost database
        // raises its own error, which passes through.
        try {
            gDatabase->OpenQuery(sql);
        } catch (const EStatementError &e) {
            const QString hint = gDatabase->IsSqlite()
                    ? QString()
                    : QStringLiteral("\r\n新建的空数据库请先用 \"pelmar --init-db\" 创建数据库结构.");
            throw EDatabaseError(QStringLiteral("%1 不是本系统的数据库(缺少数据表 %2 或其中的列).%3")
                                         .arg(who, table.name, hint),
                                 e.engineText(), sql, e.nativeCode());
        }
    }
}

bool IsMissingDefaultFile(const QString &connStr)
{
    if (ConnStrValue(connStr, QStringLiteral("Provider")) != ProviderSqlite)
        return false;
    const QString file = ConnStrValue(connStr, QStringLiteral("Data Source"));
    // Both sides are made absolute, so a relative and an absolute name for the same file compare
    // equal.
    return QFileInfo(file).absoluteFilePath()
            == QFileInfo(Paths::defaultDatabaseFile()).absoluteFilePath()
            && !QFileInfo::exists(file);
}

} // namespace DbSetup
