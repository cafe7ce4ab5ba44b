#pragma once

#include "models/cue_plan.h"
#include "models/custom_recording.h"
#include "models/playback_state.h"
#include "models/session_config.h"
#include "platform/audio_player.h"
#include "platform/media_session_handler.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Runs a blessing session on one audio player: plays the session's plan cue by cue, each started
// by the completion of the previous sound. Publishes every change as a PlaybackState and as the
// media session's item and playback state. Also the handler of the desktop's media controls.
class BlessingAudioHandler : public MediaSessionHandler {
    Q_OBJECT
public:
    // Monotonic time, used to space out position-driven publications.
    using Clock = std::function<std::chrono::milliseconds()>;

    explicit BlessingAudioHandler(std::shared_ptr<AudioPlayer> player, Clock clock = {},
                                  QObject* parent = nullptr);

    // The one handler of the running application, with the registered audio player.
    static BlessingAudioHandler& instance();

    // Readies the player in the background, ahead of the first session.
    void prepareOutput() { m_player->prepare(); }

    // None of these fail to the caller: failures are logged and published as error states.
    QCoro::Task<> startSession(SessionConfig config, std::optional<CustomRecording> recording);
    QCoro::Task<> pausePlayback();
    QCoro::Task<> resumePlayback();
    QCoro::Task<> stopPlayback();

    // Whether a published error message is already in the user's words, to be shown as it is;
    // the others are technical, for the log.
    static bool isToldAsIs(const QString& errorMessage);
    // Whether the session published with this error still goes on once the user resumes it (a
    // lost sound server), rather than having ended.
    static bool leavesSessionResumable(const QString& errorMessage);

    // The running session's settings and recording; nullopt when none runs.
    const std::optional<SessionConfig>& sessionConfig() const { return m_config; }
    const std::optional<CustomRecording>& sessionRecording() const { return m_recording; }

    QCoro::Task<> play() override { return resumePlayback(); }
    QCoro::Task<> pause() override { return pausePlayback(); }
    QCoro::Task<> stop() override { return stopPlayback(); }

signals:
    // Broadcast: listeners receive only what is published after they connect.
    void playbackStateChanged(const PlaybackState& state);
    // A valid session begins, before its first sound is published.
    void sessionStarted(const SessionConfig& config,
                        const std::optional<CustomRecording>& recording);

private:
    struct StateChanges {
        std::optional<PlaybackPhase> phase = {};
        std::optional<std::chrono::microseconds> position = {};
        std::optional<std::chrono::microseconds> totalDuration = {};
        std::optional<bool> isPlaying = {};
    };

    QCoro::Task<> _playCue(qsizetype index);
    QCoro::Task<> _transitionToComplete();

    void _listenForCompletion(std::function<void()> callback);
    void _onPosition(std::chrono::microseconds position);
    void _onPlayerError(const QString& message, const QString& stackTrace);
    void _onOutputFailed(const QString& message, const QString& detail);
    bool _sessionRunning() const;
    // The cycle of the cue in progress; 0 without a session and once it is complete.
    int _currentCycle() const {
        return m_cursor < m_plan.cues().size() ? m_plan.cues().at(m_cursor).cycle : 0;
    }
    // The position a publication shows: the gong shows as a full cycle.
    std::chrono::microseconds _shownPosition() const;
    void _emitState(const StateChanges& changes);
    // Publishes the error state and returns it; the media session is left as it was.
    PlaybackState _emitError(const QString& message);
    void _emitOutputError(const QString& message);
    void _updateMediaMetadata(const PlaybackState& state);
    void _clearMediaSession(MediaProcessingState processingState);
    // A stop or a new session since the step captured the generation: the step must end
    // without touching the player or the state.
    bool _superseded(quint64 generation) const { return generation != m_generation; }

    std::shared_ptr<AudioPlayer> m_player;
    Clock m_clock;

    std::optional<SessionConfig> m_config;
    std::optional<CustomRecording> m_recording;
    // Kept once the session is complete, for what its completion published; empty after a stop.
    CuePlan m_plan;
    // The cue in progress; past the last once the session is complete.
    qsizetype m_cursor = 0;
    PlaybackPhase m_currentPhase = PlaybackPhase::Idle;
    std::chrono::microseconds m_totalDuration{0};
    QMetaObject::Connection m_completionSubscription;
    std::chrono::milliseconds m_lastPositionUpdate{0};
    quint64 m_generation = 0;
    // The user paused: a step that loads its sound now leaves it paused.
    bool m_pausedByUser = false;
    // The output failed and nothing has played since: a start that fails says so.
    bool m_outputLost = false;
};
