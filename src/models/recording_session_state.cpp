/*
 * Builds recording states and derives changed copies from them, leaving the original untouched.
 */
#include "recording_session_state.h"

RecordingSessionState::RecordingSessionState(RecordingSessionStatus status,
                                             std::chrono::microseconds elapsed,
                                             std::optional<QString> filePath)
    : m_status(status)
    , m_elapsed(elapsed)
    , m_filePath(std::move(filePath)) {}

// Truncates to whole milliseconds, so 1999 us gives 1.
qint64 RecordingSessionState::elapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_elapsed).count();
}

RecordingSessionState
RecordingSessionState::copyWith(std::optional<RecordingSessionStatus> status,
                                std::optional<std::chrono::microseconds> elapsed) const {
    // An argument without a value keeps the current one, so pausing can change the status and
    // leave the elapsed time alone.
    return {status.value_or(m_status), elapsed.value_or(m_elapsed), m_filePath};
}
