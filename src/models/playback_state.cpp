/*
 * Builds playback values and presents them to QML and to the debug log. Times stay in microseconds
 * inside and are cut to whole milliseconds only when the views read them.
 */
#include "playback_state.h"

#include <QDebug>

using namespace std::chrono;

PlaybackState::PlaybackState(PlaybackPhase phase, microseconds position, microseconds totalDuration,
                             int currentCycle, int totalCycles, bool isPlaying,
                             std::optional<QString> errorMessage)
    : m_phase(phase)
    , m_position(position)
    , m_totalDuration(totalDuration)
    , m_currentCycle(currentCycle)
    , m_totalCycles(totalCycles)
    , m_isPlaying(isPlaying)
    , m_errorMessage(std::move(errorMessage)) {}

// Built on the first call and shared by later ones, so the reference stays valid until the program
// ends.
const PlaybackState& PlaybackState::idle() {
    static const PlaybackState state;
    return state;
}

// The cast drops the fraction before the conversion to double: 1999 us reads as 1, not 1.999.
double PlaybackState::positionMs() const {
    return static_cast<double>(duration_cast<milliseconds>(m_position).count());
}

double PlaybackState::totalDurationMs() const {
    return static_cast<double>(duration_cast<milliseconds>(m_totalDuration).count());
}

QDebug operator<<(QDebug debug, const PlaybackState& s) {
    // Restores the caller's stream settings on return; without it nospace() would carry over into
    // later output.
    QDebugStateSaver saver(debug);
    debug.nospace() << "PlaybackState(" << s.phase() << ", " << s.position().count() << "us/"
                    << s.totalDuration().count() << "us, cycle " << s.currentCycle() << "/"
                    << s.totalCycles() << ", playing " << s.isPlaying() << ", error "
                    << s.errorMessage().value_or(QStringLiteral("-")) << ")";
    return debug;
}
