/*
 * A thread naps 5 ms at a time and measures how far each nap overran. Overruns of 30 ms or more go
 * into a list under a lock, from which callers get copies by time range.
 */
#include "machine_stall_monitor.h"

#include "mark_reader.h"

#include <chrono>

using namespace std::chrono_literals;

namespace {
constexpr auto kNap = 5ms;
// Longer than any wake-up delay of an idle machine, shorter than what a sink's queue absorbs.
constexpr qint64 kStallNs = 30'000'000;
// Old enough to belong to no running schedule.
constexpr qint64 kKeepNs = 600'000'000'000;
} // namespace

// The thread can start here because m_thread is declared last: the flag, lock and list it uses
// already exist.
MachineStallMonitor::MachineStallMonitor()
    : m_thread([this] { watch(); }) {}

MachineStallMonitor::~MachineStallMonitor() {
    m_stop = true;
    m_thread.join();
}

void MachineStallMonitor::watch() {
    const qint64 napNs = std::chrono::nanoseconds(kNap).count();
    while (!m_stop) {
        const qint64 before = MarkReader::nowNs();
        std::this_thread::sleep_for(kNap);
        const qint64 late = MarkReader::nowNs() - before - napNs;
        if (late < kStallNs)
            continue;
        std::lock_guard guard(m_lock);
        while (!m_stalls.isEmpty() && m_stalls.first().fromNs < before - kKeepNs)
            m_stalls.removeFirst();
        // The stall begins where the nap should have ended: a nap of 45 ms is noted as 40 ms,
        // starting 5 ms after before.
        m_stalls.append({before + napNs, late});
    }
}

QList<MachineStallMonitor::Stall> MachineStallMonitor::stallsBetween(qint64 fromNs,
                                                                     qint64 toNs) const {
    std::lock_guard guard(m_lock);
    QList<Stall> found;
    for (const Stall& stall : m_stalls)
        if (stall.fromNs <= toNs && stall.fromNs + stall.lengthNs >= fromNs)
            found.append(stall);
    return found;
}
