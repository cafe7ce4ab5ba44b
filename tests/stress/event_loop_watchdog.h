#pragma once

#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

// Notices an event loop that stopped turning (a deadlock in the player would do that): after
// the limit it prints the report last given to it and every thread's stack, and ends the
// process with exit code 3.
class EventLoopWatchdog {
public:
    explicit EventLoopWatchdog(std::chrono::seconds limit);
    ~EventLoopWatchdog();

    // What to print should the loop stop; set from the loop's thread, as often as it changes.
    void setReport(QString report);

private:
    void watch();

    std::chrono::seconds m_limit;
    QTimer m_beat;
    std::atomic<qint64> m_lastBeatMs{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    QString m_report;
    std::thread m_thread;
};
