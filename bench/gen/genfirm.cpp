// Writes a synthetic firm into a database:
//   pelmar-genfirm <file.db | connection string> [--goods N] [--classes N] [--customers N]
//                  [--employees N] [--departments N] [--notes N] [--lines N] [--years N]
//                  [--orders N] [--order-lines N] [--seed N]
// A SQLite file that does not exist is created with the schema; a PostgreSQL database
// ("Provider=QPSQL;Data Source=...;Initial Catalog=...;") gets the schema when it has none.
// The master-data and document tables must be empty.

#include "data/Database.h"
#include "data/Schema.h"
#include "gen/FirmGenerator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: pelmar-genfirm <file.db | connection string> [--goods N] [--classes N]\n"
                 "       [--customers N] [--employees N] [--departments N] [--notes N]\n"
                 "       [--lines N] [--years N] [--orders N] [--order-lines N] [--receipts N]\n"
                 "       [--others N] [--expenses N] [--seed N]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        return usage();

    benchgen::FirmSize size;
    quint32 seed = 1;
    struct Option
    {
        const char *name;
        int *value;
    };
    const Option options[] = {{"--goods", &size.goods},
                              {"--classes", &size.wareClasses},
                              {"--customers", &size.customers},
                              {"--employees", &size.employees},
                              {"--departments", &size.departments},
                              {"--notes", &size.deliveryNotes},
                              {"--lines", &size.linesPerNote},
                              {"--years", &size.years},
                              {"--orders", &size.orders},
                              {"--order-lines", &size.linesPerOrder},
                              {"--receipts", &size.receipts},
                              {"--others", &size.otherReceivables},
                              {"--expenses", &size.expenses}};
    for (qsizetype i = 1; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return usage();
        bool ok = false;
        const int value = args.at(i + 1).toInt(&ok);
        if (!ok || value < 0)
            return usage();
        bool known = false;
        for (const Option &o : options) {
            if (args.at(i) == QLatin1String(o.name)) {
                *o.value = value;
                known = true;
            }
        }
        if (args.at(i) == QLatin1String("--seed")) {
            seed = quint32(value);
            known = true;
        }
        if (!known)
            return usage();
    }

    QString target = args.first();
    if (!target.contains(QLatin1Char('='))) {
        if (!QFileInfo::exists(target))
            QFile(target).open(QIODevice::WriteOnly); // an empty file is an empty database
        target = QStringLiteral("Provider=QSQLITE;Data Source=%1;")
                         .arg(QFileInfo(target).absoluteFilePath());
    }
    QString error;
    if (!gDatabase->TryConnect(target, &error)) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(error));
        return 1;
    }
    QSqlDatabase db = gDatabase->connection();
    if (!Schema::exists(db) && !Schema::create(db, &error)) {
        std::fprintf(stderr, "cannot create the schema: %s\n", qPrintable(error));
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    benchgen::FirmGenerator generator(db, seed);
    if (!generator.generate(size, &error)) {
        std::fprintf(stderr, "nothing written: %s\n", qPrintable(error));
        return 1;
    }
    for (const auto &[table, rows] : generator.written())
        std::printf("%-14s %9d rows\n", qPrintable(table), rows);
    std::printf("written in %.1f s\n", double(timer.elapsed()) / 1000);
    db = QSqlDatabase(); // the handle goes before the connection is closed
    gDatabase->Shutdown();
    return 0;
}
