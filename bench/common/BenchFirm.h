#pragma once

// The synthetic firm a benchmark measures on: a scratch SQLite file, or the PostgreSQL
// database named by PELMAR_BENCH_PG, filled by the firm generator once per run.

#include "BenchSupport.h"
#include "data/Schema.h"
#include "gen/FirmGenerator.h"

#include <QString>
#include <QTemporaryDir>

namespace bench {

struct OpenedFirm
{
    QString server; // empty for the scratch SQLite file
    double writtenSeconds = 0;

    const char *engine() const { return server.isEmpty() ? "SQLite" : "PostgreSQL"; }
};

// Connects, creates the schema when the database has none and writes a firm of that size;
// any failure ends the program. dir holds the SQLite file and must outlive the connection.
inline OpenedFirm openFirm(const QTemporaryDir &dir, const benchgen::FirmSize &size)
{
    OpenedFirm firm;
    firm.server = qEnvironmentVariable("PELMAR_BENCH_PG");
    QString error;
    if (firm.server.isEmpty())
        connectScratch(dir);
    else if (!gDatabase->TryConnect(firm.server, &error))
        fail(QStringLiteral("no PostgreSQL connection: ") + error);
    QSqlDatabase db = gDatabase->connection();
    if (!Schema::exists(db) && !Schema::create(db, &error))
        fail(error);
    Stopwatch w;
    {
        benchgen::FirmGenerator generator(db, 1);
        if (!generator.generate(size, &error))
            fail(error);
    }
    firm.writtenSeconds = w.wallMs() / 1000;
    return firm;
}

} // namespace bench
