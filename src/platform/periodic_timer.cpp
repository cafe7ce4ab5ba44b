/*
 * Implements PeriodicTimer with a QTimer whose timeout is forwarded as tick().
 */
#include "periodic_timer.h"

#include <QTimer>

namespace {

class QtPeriodicTimer : public PeriodicTimer {
public:
    QtPeriodicTimer() {
        // Qt's default coarse timers may be off by up to five percent of the period.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &PeriodicTimer::tick);
    }
    void start(std::chrono::milliseconds period) override { m_timer.start(period); }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

} // namespace

PeriodicTimer::Factory PeriodicTimer::qtFactory() {
    return [] { return std::make_unique<QtPeriodicTimer>(); };
}
