#pragma once

// What the maintenance tests share: a small firm with every kind of document, the whole
// content of a database as text to compare, and scratch databases of either engine.

#include "data/ConnStr.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "gen/FirmGenerator.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

namespace fixtures {

// Every row of every table of the program, one line a row, in key order. Values are written
// so that two databases of the same engine give the same text exactly when they hold the same.
inline QStringList dumpDatabase(QSqlDatabase db)
{
    QStringList out;
    for (const Schema::Table &table : Schema::tables()) {
        QStringList columns;
        for (const Schema::Column &c : table.columns)
            columns << c.name;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        const QString order = table.key.isEmpty() ? columns.join(QLatin1Char(',')) : table.key;
        if (!q.exec(QStringLiteral("select %1 from %2 order by %3")
                            .arg(columns.join(QLatin1Char(',')), table.name, order))) {
            out << QStringLiteral("ERROR %1: %2").arg(table.name, q.lastError().text());
            continue;
        }
        while (q.next()) {
            QStringList values;
            for (int c = 0; c < columns.size(); ++c) {
                const QVariant v = q.value(c);
                if (v.isNull())
                    values << QStringLiteral("<null>");
                else if (v.typeId() == QMetaType::QByteArray)
                    values << QString::fromLatin1(
                            QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Md5)
                                    .toHex());
                else if (v.typeId() == QMetaType::Double)
                    values << QString::number(v.toDouble(), 'g', 17);
                else
                    values << QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName()),
                                                          v.toString());
            }
            out << table.name + QLatin1Char('|') + values.join(QLatin1Char('|'));
        }
    }
    return out;
}

inline QStringList dumpDatabase()
{
    return dumpDatabase(gDatabase->connection());
}

inline qint64 count(const QString &table)
{
    return gDatabase->Scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
}

// A small generated firm, and on top of it one of every document the generator does not write
// (quotations, plans, receipts with lines, other receivables, expenses) and values that are
// easy to lose on the way between the engines: Chinese text, quotes, empty and null texts, a
// stamp at midnight (kept as the date alone on SQLite, as the program writes it), booleans, money
// with four decimals, generated keys.
inline QString fillFirm(int notes = 60)
{
    QSqlDatabase db = gDatabase->connection();
    benchgen::FirmSize size;
    size.goods = 120;
    size.wareClasses = 12;
    size.customers = 40;
    size.employees = 6;
    size.departments = 3;
    size.accounts = 3;
    size.units = 4;
    size.deliveryNotes = notes;
    size.linesPerNote = 3;
    size.orders = notes / 3;
    size.linesPerOrder = 3;
    QString error;
    benchgen::FirmGenerator generator(db, 7);
    if (!generator.generate(size, &error))
        return error;
    try {
        TTransaction t;
        auto run = [](const QString &sql, const TDBParameters &p = {}) {
            gDatabase->Execute(sql, p);
        };
        run(QStringLiteral("update outlay_item set Note = '' where Id = 1"));
        run(QStringLiteral("insert into quotationfrm (Id, Code, BizDate, Billman, BillTime, "
                           "ClientId, HouseId, "
                           "SalemanId, TotalFund, TimeLimit, Note) values (1, 'CD24010001', "
                           "'2024-01-03', 'sa', "
                           "'2024-01-03', 1, 1, 1, 12.5, '2024-02-03', :Note)"),
            {{QStringLiteral("Note"), QStringLiteral("报价 \"含税\" 的 O'Neil")}});
        run(QStringLiteral("insert into quotationfrmdl (dlId, MastId, WareId, UnitId, Qty, Price, "
                           "Fund, dlNote) values (1, 1, 2, 1, 2.5, 5, 12.5, '第一行')"));
        run(QStringLiteral("insert into planfrm (Id, Code, BizDate, Billman, BillTime, BatchNo, "
                           "HouseId, TimeLimit) values (1, 'PL24010001', '2024-01-04', 'sa', "
                           "'2024-01-04 09:30:00', 'B-1', 1, '2024-03-31')"));
        for (int i = 0; i < 3; ++i)
            run(QStringLiteral(
                        "insert into planfrmdl (MastId, WareId, Qty, dlNote) values (1, %1, %2, "
                        "'计划')")
                        .arg(i + 1)
                        .arg(10 * (i + 1)));
        run(QStringLiteral("delete from planfrmdl where dlId = 3"));
        run(QStringLiteral(
                "insert into receipt (Id, Code, BizDate, Billman, BillTime, Checkman, "
                "CheckTime, ClientId, Prefund, OtherFund, PayFund, DisFund, Sign, BankId, "
                "HandmanId) values (1, 'FK24010001', '2024-01-05', 'sa', '2024-01-05 "
                "10:00:00', 'sa', '2024-01-05 11:00:00', 1, 0, 0, 100.25, 0.75, 1, 1, 1)"));
        run(QStringLiteral("insert into receiptdl (MastId, SaleId, SaleCode, dlPayFund, dlDisFund) "
                           "select 1, Id, Code, 100.25, 0.75 from sale where Id = 1"));
        run(QStringLiteral("insert into shouldin (Id, Code, BizDate, Billman, BillTime, ClientId, "
                           "ItemId, Fund, Sign, HandmanId) values (1, 'YF24010001', '2024-01-06', "
                           "'sa', '2024-01-06 08:00:00', 2, 1, 30, -1, 2)"));
        run(QStringLiteral(
                "insert into outlay (Id, Code, BizDate, Billman, BillTime, ItemId, BankId, "
                "Fund, HandmanId, ClientId, Sign, HouseId, SalemanId) values (1, "
                "'FY24010001', '2024-01-07', 'sa', '2024-01-07 17:45:10', 1, 1, 1999.99, 1, "
                "3, 1, 2, 3)"));
        run(QStringLiteral("update sale set TotalFund = 1234.5678 where Id = 2"));
        run(QStringLiteral("insert into Company (Id, CompanyName, Profile, Updated) values (0, "
                           "'澄川贸易有限公司', :Profile, :Updated)"),
            {{QStringLiteral("Profile"), QStringLiteral("第一行\n第二行\t制表")},
             {QStringLiteral("Updated"), true}});
        run(QStringLiteral("insert into link (GroupId, Title, lpFile) values (1, '计算器', "
                           "'gnome-calculator')"));
        run(QStringLiteral(
                "insert into link (GroupId, Title, lpFile) values (1, '记事本', 'gedit')"));
        run(QStringLiteral("delete from link where Title = '记事本'"));
        run(QStringLiteral("update backup set TypeId = 2, BackDir = '/tmp/备份/'"));
        t.Commit();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// A database of its own for one test, apart from gDatabase's: a file in a temporary folder or
// a new database on the test server (dropped again).
class ScratchDatabase
{
public:
    explicit ScratchDatabase(bool postgres)
        : m_postgres(postgres)
    {
        if (!postgres) {
            m_file = m_dir.filePath(QStringLiteral("scratch.db"));
            return;
        }
        m_admin = qEnvironmentVariable("PELMAR_TEST_PG");
        static int counter = 0;
        m_name = QStringLiteral("pelmar_s_%1_%2")
                         .arg(QCoreApplication::applicationPid())
                         .arg(++counter);
    }
    ~ScratchDatabase()
    {
        if (m_postgres)
            admin(QStringLiteral("drop database if exists %1 with (force)").arg(m_name));
    }

    bool postgres() const { return m_postgres; }
    QString file() const { return m_file; }
    QString name() const { return m_name; }
    QString dir() const { return m_dir.path(); }
    QString host() const { return ConnStrValue(m_admin, QStringLiteral("Data Source")); }
    int port() const { return ConnStrValue(m_admin, QStringLiteral("Port")).toInt(); }
    QString user() const { return ConnStrValue(m_admin, QStringLiteral("User ID")); }
    QString password() const { return ConnStrValue(m_admin, QStringLiteral("Password")); }

    QString connStr() const
    {
        if (!m_postgres)
            return QStringLiteral("Provider=QSQLITE;Data Source=%1;").arg(m_file);
        return QStringLiteral("Provider=QPSQL;Data Source=%1;Port=%2;User ID=%3;Password=%4;"
                              "Initial Catalog=%5;")
                .arg(host())
                .arg(port())
                .arg(user(), password(), m_name);
    }

    // Runs a statement on the server's management database; the error text, or empty.
    QString admin(const QString &sql) const
    {
        const QString name = QStringLiteral("pelmar-fixture-") + QUuid::createUuid().toString();
        QString error;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(host());
            db.setPort(port());
            db.setUserName(user());
            db.setPassword(password());
            db.setDatabaseName(QStringLiteral("postgres"));
            if (!db.open()) {
                error = db.lastError().text();
            } else {
                QSqlQuery q(db);
                if (!q.exec(sql))
                    error = q.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return error;
    }

    // Whether a database of that name exists on the server.
    bool exists(const QString &database) const
    {
        const QString name = QStringLiteral("pelmar-fixture-") + QUuid::createUuid().toString();
        bool found = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
            db.setHostName(host());
            db.setPort(port());
            db.setUserName(user());
            db.setPassword(password());
            db.setDatabaseName(QStringLiteral("postgres"));
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("select 1 from pg_database where datname = ?"));
                q.addBindValue(database);
                found = q.exec() && q.next();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return found;
    }

private:
    bool m_postgres;
    QTemporaryDir m_dir;
    QString m_file;
    QString m_admin;
    QString m_name;
};

} // namespace fixtures

// Fills the connected database with the small firm, or fails the test with the reason.
#define PELMAR_FILL_FIRM(notes)                                                                    \
    do {                                                                                           \
        const QString fillError = fixtures::fillFirm(notes);                                       \
        QVERIFY2(fillError.isEmpty(), qPrintable(fillError));                                      \
    } while (false)
