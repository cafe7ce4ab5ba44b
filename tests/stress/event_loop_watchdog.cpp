/*
 * A timer on the event loop stamps the time every 100 ms, and a second thread compares that stamp
 * with the clock about every 200 ms. Once the stamp is as old as the limit, the second thread
 * prints the stored report and the stacks, then ends the process.
 */
#include "event_loop_watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>
#include <unistd.h>

using namespace std::chrono;

namespace {

qint64 nowMs() {
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

EventLoopWatchdog::EventLoopWatchdog(seconds limit)
    : m_limit(limit) {
    // Stamped before the thread starts; measured from the initial zero, the silence could pass the
    // limit at the first look.
    m_lastBeatMs = nowMs();
    m_beat.setInterval(100);
    QObject::connect(&m_beat, &QTimer::timeout, [this] { m_lastBeatMs = nowMs(); });
    m_beat.start();
    // Lets the debugger started below read this process's threads.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
    m_thread = std::thread([this] { watch(); });
}

EventLoopWatchdog::~EventLoopWatchdog() {
    m_stop = true;
    m_thread.join();
}

void EventLoopWatchdog::setReport(QString report) {
    std::lock_guard guard(m_lock);
    m_report = std::move(report);
}

void EventLoopWatchdog::watch() {
    while (!m_stop) {
        std::this_thread::sleep_for(200ms);
        const qint64 silentMs = nowMs() - m_lastBeatMs;
        if (silentMs < duration_cast<milliseconds>(m_limit).count())
            continue;
        QString report;
        {
            std::lock_guard guard(m_lock);
            report = m_report;
        }
        std::fprintf(stdout, "\nFAIL: the event loop has not turned for %lld ms (deadlock)\n%s\n",
                     static_cast<long long>(silentMs), qPrintable(report));
        std::fflush(stdout);
        const QString gdb = QStringLiteral("gdb -p %1 -batch -nx -ex 'thread apply all bt' "
                                           "2>/dev/null | grep -v '^\\[' 1>&2")
                                .arg(getpid());
        if (std::system(qPrintable(gdb)) != 0)
            std::fprintf(stderr, "(no stacks: gdb failed)\n");
        std::fflush(stderr);
        // Runs no destructors or exit handlers, which could wait on the stuck threads; stdio isn't
        // flushed either, hence the flushes above.
        _exit(3);
    }
}
