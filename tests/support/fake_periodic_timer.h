#pragma once

#include "platform/periodic_timer.h"

#include <QList>
#include <QPointer>

// Timers that tick only when a test fires them. The factory remembers every timer it made.
class FakePeriodicTimers {
public:
    class Timer : public PeriodicTimer {
    public:
        void start(std::chrono::milliseconds period) override {
            m_period = period;
            m_active = true;
        }
        void stop() override { m_active = false; }
        bool active() const { return m_active; }
        std::chrono::milliseconds period() const { return m_period; }
        void fire() {
            if (m_active)
                emit tick();
        }

    private:
        bool m_active = false;
        std::chrono::milliseconds m_period{0};
    };

    PeriodicTimer::Factory factory() {
        return [this] {
            auto timer = std::make_unique<Timer>();
            m_made.append(timer.get());
            return timer;
        };
    }
    // The most recent timer while it still exists, else nullptr.
    Timer* current() const { return m_made.isEmpty() ? nullptr : m_made.last().data(); }
    qsizetype made() const { return m_made.size(); }

private:
    QList<QPointer<Timer>> m_made;
};
