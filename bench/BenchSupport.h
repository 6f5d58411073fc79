#pragma once

// What both benchmarks share: a scratch SQLite database behind gDatabase, the bare QtSql loop
// that every figure is compared with, and figures kept as several timed runs.
//
// A figure is the median of its runs with the spread (fastest-slowest run). Each run is timed
// twice: wall-clock, which is what a user waits, and the CPU time of the main thread, which is
// what the work costs. The development machine is shared, so wall-clock runs stretch while
// another program has the cores; the CPU time hardly moves with the load and is the one to
// compare between runs made on different days.

#include "data/Database.h"
#include "data/Dialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace bench {

[[noreturn]] inline void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

// A message box of the program is a fault here: nobody is there to read it.
inline void failOnMessages()
{
    SetMessageResponder([](MsgKind, const QString &text) -> bool { fail(text); });
}

// Opens gDatabase on an empty SQLite file in the folder.
inline void connectScratch(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    QFile(file).open(QIODevice::WriteOnly); // an empty file is an empty database
    QString error;
    if (!gDatabase->TryConnect(QStringLiteral("Provider=QSQLITE;Data Source=%1;").arg(file),
                               &error))
        fail(QStringLiteral("no SQLite connection: ") + error);
}

inline double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Times one run: wall-clock and the main thread's CPU time, in milliseconds.
class Stopwatch
{
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_cpu = threadCpuMs();
        m_wall.start();
    }
    double wallMs() const { return double(m_wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return threadCpuMs() - m_cpu; }

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

// The runs of one figure, in milliseconds.
class Figure
{
public:
    void add(const Stopwatch &w) { add(w.wallMs(), w.cpuMs()); }
    void add(double wallMs, double cpuMs)
    {
        m_wall.push_back(wallMs);
        m_cpu.push_back(cpuMs);
    }
    int runs() const { return int(m_wall.size()); }
    double median() const { return medianOf(m_wall); }
    double cpuMedian() const { return medianOf(m_cpu); }
    double min() const { return *std::min_element(m_wall.begin(), m_wall.end()); }
    double max() const { return *std::max_element(m_wall.begin(), m_wall.end()); }

private:
    static double medianOf(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    std::vector<double> m_wall;
    std::vector<double> m_cpu;
};

// One line: median wall-clock with its spread, median CPU time, and both as ratios to the
// bare loop's medians. `scale` and `bareScale` turn the milliseconds of a run of the figure
// and of the bare loop into the unit printed; a per-row figure passes 1e6 / rows for both,
// so that a row's lookup compares with reading one row in the bare loop.
inline void print(const char *name, const Figure &f, const Figure &bare, const char *unit = "ms",
                  double scale = 1, double bareScale = 1)
{
    std::printf("%-44s %9.2f %-2s [%9.2f - %9.2f]  cpu %9.2f   x bare %7.3g (cpu %7.3g)  n=%d\n",
                name, f.median() * scale, unit, f.min() * scale, f.max() * scale,
                f.cpuMedian() * scale, f.median() * scale / (bare.median() * bareScale),
                f.cpuMedian() * scale / (bare.cpuMedian() * bareScale), f.runs());
}

inline void printHeader()
{
    std::printf("%-44s %9s    [%9s - %9s]  %13s   ratio of the medians to the bare loop's\n", "",
                "median", "fastest", "slowest", "cpu median");
}

inline void printBare(const char *name, const Figure &bare)
{
    std::printf("%-44s %9.2f ms [%9.2f - %9.2f]  cpu %9.2f   (reference)            n=%d\n", name,
                bare.median(), bare.min(), bare.max(), bare.cpuMedian(), bare.runs());
}

// The reference of every figure: the statement run forward-only on gDatabase's connection
// and every value of every row read once with the accessor of its type, as a hand-written
// QtSql loop does. Returns a checksum so that the reads cannot be dropped.
inline qint64 bareLoop(const QString &sql)
{
    QSqlQuery q(gDatabase->connection());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(q.lastError().text());
    const int columns = q.record().count();
    qint64 sum = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c) {
            const QVariant v = q.value(c);
            switch (v.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Int:
                sum += v.toLongLong();
                break;
            case QMetaType::Double:
                sum += qint64(v.toDouble());
                break;
            default:
                sum += v.toString().size();
            }
        }
    }
    return sum;
}

} // namespace bench
