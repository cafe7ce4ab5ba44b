#pragma once

#include <QFile>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <unistd.h>

// Figures a benchmark program reports about itself, one "name value" line each on stdout.
namespace BenchProbe {

// Milliseconds since this process was started: since bench/exec_stamped executed it, or else
// since the kernel's start time of the process, which has 10 ms resolution.
inline double msSinceProcessStart() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    if (const QByteArray stamp = qgetenv("VELAMOR_BENCH_EXEC_MS"); !stamp.isEmpty())
        return nowMs - stamp.toDouble();
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which may hold spaces, start after the last ')'.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// A "VmRSS"/"VmHWM" line of /proc/self/status, in KiB.
inline qint64 statusKiB(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

inline void report(const char* name, double value) {
    std::printf("%s %.1f\n", name, value);
    std::fflush(stdout);
}

} // namespace BenchProbe
