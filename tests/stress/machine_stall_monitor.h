#pragma once

#include <QList>

#include <atomic>
#include <mutex>
#include <thread>

// Tells a fault of the player from a machine that stopped running it: a thread that asks to
// sleep a few milliseconds notes every wake-up that came much later than asked. A schedule that
// failed while the machine stalled is reported with those stalls beside it. Times are
// CLOCK_MONOTONIC nanoseconds, as in ScheduleRecord.
class MachineStallMonitor {
public:
    struct Stall {
        qint64 fromNs = 0;
        qint64 lengthNs = 0;
    };

    MachineStallMonitor();
    ~MachineStallMonitor();
    MachineStallMonitor(const MachineStallMonitor&) = delete;
    MachineStallMonitor& operator=(const MachineStallMonitor&) = delete;

    // The stalls that overlap [fromNs, toNs].
    QList<Stall> stallsBetween(qint64 fromNs, qint64 toNs) const;

private:
    void watch();

    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    QList<Stall> m_stalls;
    std::thread m_thread;
};
