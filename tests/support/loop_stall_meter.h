#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>

// Measures how long the event loop of the thread it lives on stood still: a timer that should
// fire every few milliseconds, and the longest gap between two of its ticks beyond that.
class LoopStallMeter {
public:
    LoopStallMeter() {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(interval);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTick.restart() - interval.count());
        });
        m_sinceTick.start();
        m_tick.start();
    }

    // The longest stall so far, counting one still under way.
    std::chrono::milliseconds longest() const {
        return std::chrono::milliseconds(
            std::max(m_longest, m_sinceTick.elapsed() - interval.count()));
    }

private:
    static constexpr std::chrono::milliseconds interval{5};

    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};
