#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <unistd.h>
#include <vector>

// Runs the event loop until the condition holds or the time is up. It sleeps in the event loop
// between events (a short poll only as a safety net), so a waiting benchmark leaves the CPU to the
// server it measures instead of spinning.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(std::min(timeoutMs, 50));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        wake.setInterval(int(std::clamp<qint64>(deadline.remainingTime(), 1, 50)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for a span that is itself the point: a pace, a flood under way, a span measured.
inline void runEventsFor(int ms)
{
    waitUntil([] { return false; }, ms);
}

inline double percentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(q * double(values.size() - 1))];
}

// A line of /proc/PID/status in KiB: "VmRSS" for all resident memory, "RssAnon" for the heap and
// other private memory (not the libraries' mapped code).
// The CPU time a process has used on all its threads, in nanoseconds: the scheduler's own count,
// much finer than the clock ticks of /proc/PID/stat.
inline qint64 processCpuNs(qint64 pid)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').first().toLongLong();
    }
    return total;
}

inline qint64 statusKiB(const char* field = "VmRSS", qint64 pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// The median and the 99th percentile of single measurements, as counters of the report.
inline void reportPercentiles(benchmark::State& state, const std::vector<double>& microseconds, const char* prefix = "")
{
    state.counters[std::string(prefix) + "p50_us"] = percentile(microseconds, 0.50);
    state.counters[std::string(prefix) + "p99_us"] = percentile(microseconds, 0.99);
}

// The application's objects print their lines (per tap, per window) as they do in use; while one
// of these lives they go to /dev/null, so that the report stays readable.
class QuietStdout {
public:
    QuietStdout()
    {
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        m_devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(m_devNull, STDOUT_FILENO);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        ::close(m_devNull);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    int m_saved = -1;
    int m_devNull = -1;
};

// The main() of every benchmark program, once its Qt application object exists.
inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
