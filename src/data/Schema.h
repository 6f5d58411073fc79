#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// The database schema, written once and turned into the statements of either engine.
namespace Schema {

enum class Engine { Sqlite, Postgres };

// The abstract column types; each engine maps them to its own (see columnType).
enum class ColumnType {
    Integer, // 32-bit signed
    Text, // Unicode text of at most Column::width characters
    Memo, // long Unicode text
    Date, // business date, no time of day
    Stamp, // date and time
    Float, // double precision
    Money, // fixed point, four decimals
    Boolean,
    Blob,
};

struct Column
{
    QString name;
    ColumnType type = ColumnType::Integer;
    int width = 0; // characters, Text only
};

enum class KeyKind {
    None, // no primary key
    Assigned, // the program assigns it (max + 1, a code, a login name)
    Generated, // the database generates it, increasing in insertion order
};

// A column that refers to the key of another table.
struct Reference
{
    QString column;
    QString table;
    QString key;
    // False for the references by text that the program does not keep consistent; they
    // are documented here but not declared to the database.
    bool enforced = true;
};

struct Index
{
    QString column;
    bool unique = false;
};

struct Table
{
    QString name;
    QList<Column> columns;
    QString key; // the primary key column; empty for KeyKind::None
    KeyKind keyKind = KeyKind::None;
    QList<Reference> references;
    // Indexes besides those of the enforced references, which always get one.
    QList<Index> indexes;
    // Rows every new database starts with: the values of rowColumns, in that order.
    QStringList rowColumns;
    QList<QVariantList> rows;
};

// Every table, referenced tables before the tables that refer to them.
const QList<Table> &tables();
// The table of that name (case-insensitive), or nullptr.
const Table *table(const QString &name);

// The engine's type of a column, e.g. "TEXT" or "varchar(30)".
QString columnType(const Column &column, Engine engine);

// Every statement that creates the tables, references, indexes and fixed rows, in the
// order they must run.
QStringList createStatements(Engine engine);

// Runs createStatements and inserts the ready report templates (data/ReadyReports.h) in one
// transaction on an open, empty database. Returns false
// and sets *error (the database's message and the statement) on failure; nothing is
// left half created.
bool create(QSqlDatabase &db, QString *error);

// Whether the database already holds the schema (the table "operator" exists).
bool exists(const QSqlDatabase &db);

} // namespace Schema
