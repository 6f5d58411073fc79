// Prints every ready template's page and bands as text, to look at a layout without
// rendering it: tests/bin/dump_readyreports [part of a title]

#include "data/ReadyReports.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString filter = app.arguments().value(1);
    QTextStream out(stdout);
    int id = 0;
    for (const ReadyReports::Row &row : ReadyReports::all()) {
        ++id;
        if (!filter.isEmpty() && !row.title.contains(filter))
            continue;
        out << "==== " << id << "  组 " << row.group << "  " << row.title << " ====\n"
            << ReadyReports::outline(row.report) << "\n";
    }
    return 0;
}
