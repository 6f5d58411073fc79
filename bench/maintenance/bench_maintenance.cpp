// Speed of backup, verified restore and moving a firm to the other engine, on the synthetic
// firm (by default 200,000 delivery notes with about 1,000,000 lines). Run by hand:
//   QT_QPA_PLATFORM=offscreen build/release/bin/bench_maintenance [notes]
// The firm is written into a scratch SQLite file, or with PELMAR_BENCH_PG set to a connection
// string of an empty PostgreSQL database, there (see BenchFirm.h). The move goes to the other
// engine: from SQLite to a new database on the server of PELMAR_BENCH_MOVE_PG (a connection
// string of that server; without it the move is not measured), from PostgreSQL to a new file.
// Each figure stands beside a bare baseline measured in turns with it in the same process: a
// plain VACUUM INTO or a plain pg_dump without any check, and a plain copy of the backup into a
// new database without any check.

#include "BenchSupport.h"
#include "common/BenchFirm.h"
#include "data/ConnStr.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/Migration.h"
#include "maintenance/PgBackup.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QUuid>

using namespace bench;

namespace {

const int kRuns = 3;

// Runs a PostgreSQL tool with the connection's server in its environment; fails the benchmark
// when it fails.
void tool(const QString &name, const QStringList &args, const QString &connStr)
{
    const PgBackup::TServer server = PgBackup::ServerOf(connStr);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), server.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(server.port));
    env.insert(QStringLiteral("PGUSER"), server.user);
    if (!server.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), server.password);
    p.setProcessEnvironment(env);
    p.start(name, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        fail(name + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError()));
}

// A statement on the management database of the connection's server.
void admin(const QString &connStr, const QString &sql)
{
    const QString name = QStringLiteral("bench-admin");
    {
        const PgBackup::TServer server = PgBackup::ServerOf(connStr);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.user);
        db.setPassword(server.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            fail(db.lastError().text());
        QSqlQuery q(db);
        if (!q.exec(sql))
            fail(q.lastError().text() + QStringLiteral("\n") + sql);
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    failOnMessages();
    benchgen::FirmSize size;
    size.deliveryNotes = argc > 1 ? QByteArray(argv[1]).toInt() : 200000;

    QTemporaryDir dir;
    const OpenedFirm firm = openFirm(dir, size);
    const bool postgres = !firm.server.isEmpty();
    const QString connStr = gDatabase->ConnectionString();
    const qint64 lines = gDatabase->Scalar(QStringLiteral("select count(*) from saledl")).toLongLong();
    std::printf("maintenance benchmark on %s: %lld delivery lines, %d runs per figure; firm "
                "written in %.1f s\n",
                firm.engine(), lines, kRuns, firm.writtenSeconds);
    const QString backups = dir.filePath(QStringLiteral("backups/"));
    QDir().mkpath(backups);
    const QString bare = backups + QStringLiteral("bare.bak");
    const QString file = backups + QStringLiteral("verified.bak");

    printHeader();
    Figure bareBackup, backup;
    for (int i = 0; i < kRuns; ++i) {
        QFile::remove(bare);
        Stopwatch b;
        if (postgres) {
            tool(QStringLiteral("pg_dump"),
                 {QStringLiteral("--format=custom"), QStringLiteral("--file=") + bare,
                  ConnStrValue(connStr, QStringLiteral("Initial Catalog"))},
                 connStr);
        } else {
            QSqlQuery q(gDatabase->connection());
            if (!q.exec(QStringLiteral("VACUUM INTO '%1'").arg(bare)))
                fail(q.lastError().text());
        }
        bareBackup.add(b);
        Stopwatch f;
        BackupDatabase(file);
        backup.add(f);
    }
    printBare(postgres ? "bare pg_dump -Fc, no check" : "bare VACUUM INTO, no check", bareBackup);
    print("BackupDatabase (checked)", backup, bareBackup);
    std::printf("  backup file %.1f MB, bare file %.1f MB\n",
                double(QFileInfo(file).size()) / 1e6, double(QFileInfo(bare).size()) / 1e6);

    Figure bareRestore, restore;
    for (int i = 0; i < kRuns; ++i) {
        // Bare: the backup into a new database, nothing checked, nothing switched.
        Stopwatch b;
        if (postgres) {
            const QString scratch = QStringLiteral("bench_bare_restore");
            admin(connStr, QStringLiteral("drop database if exists %1").arg(scratch));
            admin(connStr, QStringLiteral("create database %1").arg(scratch));
            tool(QStringLiteral("pg_restore"),
                 {QStringLiteral("--no-owner"), QStringLiteral("--single-transaction"),
                  QStringLiteral("--dbname=") + scratch, bare},
                 connStr);
            bareRestore.add(b);
            admin(connStr, QStringLiteral("drop database %1").arg(scratch));
        } else {
            const QString copy = dir.filePath(QStringLiteral("bare-restored.db"));
            QFile::remove(copy);
            if (!QFile::copy(bare, copy))
                fail(QStringLiteral("copy failed"));
            bareRestore.add(b);
        }
        Stopwatch f;
        RestoreDatabase(file, dir.filePath(QStringLiteral("safety")));
        restore.add(f);
        for (const QString &old : QDir(dir.filePath(QStringLiteral("safety"))).entryList(QDir::Files))
            QFile::remove(dir.filePath(QStringLiteral("safety/")) + old);
    }
    printBare(postgres ? "bare pg_restore into a new database" : "bare copy of the file", bareRestore);
    print("RestoreDatabase (checked, safety backup, switch)", restore, bareRestore);

    const QString moveServer = qEnvironmentVariable("PELMAR_BENCH_MOVE_PG");
    if (!postgres && moveServer.isEmpty()) {
        std::printf("the move to PostgreSQL is not measured: PELMAR_BENCH_MOVE_PG is not set\n");
        return 0;
    }
    Figure move;
    for (int i = 0; i < kRuns; ++i) {
        TMigrationTarget target;
        target.postgres = !postgres;
        if (postgres) {
            target.file = dir.filePath(QStringLiteral("moved-%1.db").arg(i));
        } else {
            const PgBackup::TServer server = PgBackup::ServerOf(moveServer);
            target.server = server.host;
            target.port = server.port;
            target.user = server.user;
            target.password = server.password;
            target.database = QStringLiteral("bench_moved_%1").arg(i);
            admin(moveServer, QStringLiteral("drop database if exists %1").arg(target.database));
        }
        Stopwatch f;
        const TMigrationReport report = MigrateDatabase(target);
        move.add(f);
        if (!report.matches())
            fail(QStringLiteral("the move does not match"));
        if (postgres)
            QFile::remove(target.file);
        else
            admin(moveServer, QStringLiteral("drop database %1").arg(target.database));
    }
    print(postgres ? "MigrateDatabase to a new SQLite file" : "MigrateDatabase to PostgreSQL", move,
          bareBackup);
    return 0;
}
