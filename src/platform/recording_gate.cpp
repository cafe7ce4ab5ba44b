/*
 * Maps capture time to recording time by checking each buffer against the pause, resume and cut
 * marks and subtracting the paused time passed so far.
 */
#include "recording_gate.h"

void RecordingGate::reset() {
    const std::lock_guard guard(m_lock);
    m_pausedAt = m_resumedAt = m_cutAt = none;
    m_removed = 0;
    m_cutReached = false;
}

void RecordingGate::pause(quint64 time) {
    const std::lock_guard guard(m_lock);
    m_pausedAt = time;
    m_resumedAt = none;
}

void RecordingGate::resume(quint64 time) {
    const std::lock_guard guard(m_lock);
    m_resumedAt = time;
}

void RecordingGate::cut(quint64 time) {
    const std::lock_guard guard(m_lock);
    m_cutAt = time;
}

RecordingGate::Passage RecordingGate::pass(quint64 time) {
    const std::lock_guard guard(m_lock);
    if (m_cutAt != none && time >= m_cutAt)
        return {.firstPastCut = !m_cutReached.exchange(true)};
    if (m_pausedAt != none) {
        if (m_resumedAt == none || time < m_resumedAt) {
            // A buffer captured before the pause may be asked about after pause() was called, and
            // still passes.
            if (time >= m_pausedAt)
                return {};
        } else {
            // The first buffer after the resume: the pause is behind.
            m_removed += m_resumedAt - m_pausedAt;
            m_pausedAt = m_resumedAt = none;
        }
    }
    // Pause at 100, resume at 160: a buffer at 130 is dropped, one at 170 raises m_removed to 60
    // and lands at 110.
    return {.at = time - m_removed};
}
