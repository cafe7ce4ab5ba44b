/*
 * Adds up the stretches during which the output played and compares the sum with the sound's
 * length plus a margin, arming a single-shot timer for the remainder while the limit is not
 * reached.
 */
#include "stall_watch.h"

using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

// Playing time past a sound's length after which it is taken as stalled.
constexpr auto kStallMargin = 2s;

} // namespace

StallWatch::StallWatch(std::function<void()> check) {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, std::move(check));
}

void StallWatch::run() {
    if (!m_runningSince.isValid())
        m_runningSince.start();
}

void StallWatch::rest() {
    if (m_runningSince.isValid()) {
        m_playedBefore += milliseconds(m_runningSince.elapsed());
        m_runningSince.invalidate();
    }
}

void StallWatch::stop() {
    m_timer.stop();
    m_runningSince.invalidate();
}

void StallWatch::restart() {
    m_playedBefore = 0ms;
    if (m_runningSince.isValid())
        m_runningSince.start();
}

bool StallWatch::overdue(std::chrono::microseconds length) {
    const milliseconds played =
        m_playedBefore + milliseconds(m_runningSince.isValid() ? m_runningSince.elapsed() : 0);
    // Rounded up to whole milliseconds: a length of 1500.2 ms gives 1501 + 2000 = 3501 ms, so
    // after 3000 ms played the timer is set for 501 ms.
    const milliseconds limit = std::chrono::ceil<milliseconds>(length) + kStallMargin;
    if (played >= limit)
        return true;
    m_timer.start(limit - played);
    return false;
}
