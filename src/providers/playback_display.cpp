#include "playback_display.h"

#include "app/state_scope.h"
#include "providers/playback_provider.h"

#include <QJSEngine>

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
    const auto positionMs = static_cast<qint64>(state.positionMs());
    const auto totalMs = static_cast<qint64>(state.totalDurationMs());
    return {positionMs / 1000, positionMs >= totalMs, totalMs};
}

void PlaybackDisplay::_onState() {
    const PlaybackState& state = m_playback.state();
    if (const Cycle cycle = cycleOf(state); cycle != m_cycle) {
        m_cycle = cycle;
        emit cycleChanged();
    }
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

// The texts read only whole seconds; the bar is full from the total on.
double PlaybackDisplay::progressFraction() const {
    const qint64 shownMs = m_progress.ended ? m_progress.totalMs : m_progress.seconds * 1000;
    return m_format.progressFraction(shownMs, m_progress.totalMs);
}

QString PlaybackDisplay::progressText() const {
    return m_format.progressText(m_progress.seconds * 1000, m_progress.totalMs);
}

QString PlaybackDisplay::progressLabel() const {
    return m_format.progressLabel(m_progress.seconds * 1000, m_progress.totalMs);
}

PlaybackDisplay& playbackDisplayProvider(StateScope& scope) {
    return scope.obtain<PlaybackDisplay>(
        QStringLiteral("playbackDisplayProvider"),
        [](StateScope& s) { return std::make_shared<PlaybackDisplay>(playbackStateProvider(s)); });
}
