/*
 * Maps a session's state to what media controls display, an item with a status text and a playback
 * state with its buttons, working from the arguments alone and keeping nothing between calls.
 */
#include "session_media.h"

#include "models/formulas.h"

namespace {

const QString mediaItemId = QStringLiteral("velamor_session");
const QString mediaTitle = QStringLiteral("Velamor");

} // namespace

MediaItem SessionMedia::item(const PlaybackState& state, const SessionConfig& config,
                             const std::optional<CustomRecording>& recording) {
    QString status;
    // A recording takes precedence even when the configuration also holds a formula id.
    if (state.phase() == PlaybackPhase::Formula && recording) {
        status = QStringLiteral("Înregistrare: ") + recording->name();
    } else if (state.phase() != PlaybackPhase::Formula || !config.formulaId()) {
        // Also reached in the formula phase when no id is set. On cycle 2 of 3 this gives "Ciclu 2
        // din 3"; a total below 2 shows no count.
        status = state.totalCycles() < 2 ? QStringLiteral("Sesiune de binecuvântare")
                                         : QStringLiteral("Ciclu %1 din %2")
                                               .arg(state.currentCycle())
                                               .arg(state.totalCycles());
    } else {
        const Formula* formula = findFormula(*config.formulaId());
        // An id without a match takes the first formula, so the list must never be empty.
        if (!formula)
            formula = &formulas().first();
        status = QStringLiteral("Formulă: ") + formula->variant(config.isMale()).title;
    }
    return MediaItem{mediaItemId, mediaTitle, status, state.totalDuration(), true};
}

MediaPlaybackState SessionMedia::playback(const PlaybackState& state) {
    MediaPlaybackState playback;
    const bool active =
        state.phase() != PlaybackPhase::Idle && state.phase() != PlaybackPhase::Complete;
    if (active) {
        playback.controls = {state.isPlaying() ? MediaControl::Pause : MediaControl::Play,
                             MediaControl::Stop};
    }
    playback.playing = state.isPlaying();
    playback.position = state.position();
    switch (state.phase()) {
    case PlaybackPhase::Idle:
        playback.processingState = MediaProcessingState::Idle;
        break;
    case PlaybackPhase::Complete:
        playback.processingState = MediaProcessingState::Completed;
        break;
    // A paused session is Ready too; only the playing flag tells it from a running one.
    default:
        playback.processingState = MediaProcessingState::Ready;
        break;
    }
    return playback;
}
