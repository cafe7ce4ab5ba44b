/*
 * Reduces the stream of playback states to two small snapshots, the cycle and the progress, and
 * signals a change only when one of them compares different. The text, label and fraction getters
 * format those snapshots rather than the live state, so what a binding reads always matches the
 * last signal.
 */
#include "playback_display.h"

#include "providers/playback_provider.h"
#include "providers/state_scope.h"

#include <QJSEngine>

// Both snapshots start from the state already published, so the getters have values before the
// first signal, and a first publication equal to them emits nothing.
PlaybackDisplay::PlaybackDisplay(PlaybackStateProvider& playback, QObject* parent)
    : QObject(parent)
    , m_playback(playback)
    , m_cycle(cycleOf(playback.state()))
    , m_progress(progressOf(playback.state())) {
    connect(&m_playback, &PlaybackStateProvider::stateChanged, this, &PlaybackDisplay::_onState);
}

PlaybackDisplay* PlaybackDisplay::create(QQmlEngine*, QJSEngine*) {
    auto* display = &playbackDisplayProvider(*StateScope::root());
    QJSEngine::setObjectOwnership(display, QJSEngine::CppOwnership);
    return display;
}

PlaybackDisplay::Cycle PlaybackDisplay::cycleOf(const PlaybackState& state) {
    return {state.currentCycle(), state.totalCycles()};
}

PlaybackDisplay::Progress PlaybackDisplay::progressOf(const PlaybackState& state) {
    return {static_cast<qint64>(state.positionMs()), static_cast<qint64>(state.totalDurationMs())};
}

void PlaybackDisplay::_onState() {
    const PlaybackState& state = m_playback.state();
    if (const Cycle cycle = cycleOf(state); cycle != m_cycle) {
        m_cycle = cycle;
        emit cycleChanged();
    }
    // With a total of 12500 ms, going from 12100 to 12400 stays in second 12 and emits nothing,
    // while 12500 does emit: the second is the same, but the total has been reached.
    if (const Progress progress = progressOf(state); progress != m_progress) {
        m_progress = progress;
        emit progressChanged();
    }
}

QString PlaybackDisplay::cycleText() const {
    return m_format.cycleCounterText(m_cycle.current, m_cycle.total);
}

QString PlaybackDisplay::cycleLabel() const {
    return m_format.cycleCounterLabel(m_cycle.current, m_cycle.total);
}

double PlaybackDisplay::progressFraction() const {
    return m_format.progressFraction(m_progress.positionMs, m_progress.totalMs);
}

QString PlaybackDisplay::progressText() const {
    return m_format.progressText(m_progress.positionMs, m_progress.totalMs);
}

QString PlaybackDisplay::progressLabel() const {
    return m_format.progressLabel(m_progress.positionMs, m_progress.totalMs);
}

PlaybackDisplay& playbackDisplayProvider(StateScope& scope) {
    return scope.obtain<PlaybackDisplay>(
        QStringLiteral("playbackDisplayProvider"),
        [](StateScope& s) { return std::make_shared<PlaybackDisplay>(playbackStateProvider(s)); });
}
