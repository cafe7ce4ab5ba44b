#include "blessing_audio_handler.h"

#include "session_media.h"

#include "platform/app_log.h"
#include "platform/platform_registry.h"

#include <QFileInfo>

#include <utility>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

const QString source = QStringLiteral("BlessingAudioHandler");
constexpr milliseconds positionInterval{100};
// What the user is told when the sound server goes away and while it stays away, and when the
// sound it was playing cannot be taken up again.
const QString outputLostText = QStringLiteral("Ieșirea audio s-a întrerupt.");
const QString outputUnavailableText =
    QStringLiteral("Ieșirea audio nu este disponibilă. Încercați din nou.");
const QString notResumableText = QStringLiteral("Sesiunea nu poate fi reluată. Porniți-o din nou.");

// Starts a step as its own chain; nobody waits for it.
void launch(QCoro::Task<>&&) {}

QString errorText(const std::exception& error) {
    return QString::fromStdString(error.what());
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A steady clock, because a change of the wall clock would make the throttling in _onPosition drop
// reports or let too many through.
milliseconds steadyNow() {
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch());
}

QCoro::Task<std::optional<microseconds>> load(AudioPlayer& player, const CuePlan::Cue& cue) {
    return cue.source == CuePlan::Source::File ? player.setFilePath(cue.path)
                                               : player.setAsset(cue.path);
}

// How the log and the error states name what a cue plays.
struct CueTexts {
    QString playingLog;
    QString failureLog;
    QString failurePrefix;
};

CueTexts textsFor(const CuePlan::Cue& cue, int cycles) {
    QString what = QStringLiteral("thanksgiving formula");
    QString playing; // the logged line's end once it plays
    QString failure; // the failure's logged line's end
    if (cue.source == CuePlan::Source::File) {
        what = QStringLiteral("custom recording");
        playing = QStringLiteral(": ") + cue.title;
        failure = QStringLiteral(": ") + cue.path;
    } else if (cue.phase == PlaybackPhase::Formula) {
        what = QStringLiteral("formula");
        playing = QStringLiteral(": ") + cue.title;
    } else if (cue.phase == PlaybackPhase::Music) {
        what = QStringLiteral("music");
        // Silent mode plays the music at volume 0.
        playing = QStringLiteral(": cycle %1/%2, silent: %3")
                      .arg(cue.cycle)
                      .arg(cycles)
                      .arg(boolText(cue.volume == 0.0));
    } else if (cue.phase == PlaybackPhase::Bell) {
        what =
            cue.cycle < cycles ? QStringLiteral("bell") : QStringLiteral("bell after last cycle");
    }
    return {QStringLiteral("Playing ") + what + playing,
            QStringLiteral("Failed to play ") + what + failure,
            QStringLiteral("Failed to play ") + what + QStringLiteral(": ")};
}

} // namespace

BlessingAudioHandler::BlessingAudioHandler(std::shared_ptr<AudioPlayer> player, Clock clock,
                                           QObject* parent)
    : MediaSessionHandler(parent)
    , m_player(std::move(player))
    , m_clock(clock ? std::move(clock) : Clock(steadyNow))
    , m_lastPositionUpdate(m_clock()) {
    connect(m_player.get(), &AudioPlayer::positionChanged, this,
            &BlessingAudioHandler::_onPosition);
    connect(m_player.get(), &AudioPlayer::errorOccurred, this,
            &BlessingAudioHandler::_onPlayerError);
    connect(m_player.get(), &AudioPlayer::outputFailed, this,
            &BlessingAudioHandler::_onOutputFailed);
}

bool BlessingAudioHandler::isToldAsIs(const QString& errorMessage) {
    return errorMessage == outputLostText || errorMessage == outputUnavailableText ||
           errorMessage == notResumableText;
}

bool BlessingAudioHandler::leavesSessionResumable(const QString& errorMessage) {
    return errorMessage == outputLostText || errorMessage == outputUnavailableText;
}

BlessingAudioHandler& BlessingAudioHandler::instance() {
    // Lives to the end of the process, like its player.
    static auto* handler = new BlessingAudioHandler(
        PlatformRegistry::instance().create<AudioPlayer>(PlatformRegistry::Kind::AudioPlayer));
    return *handler;
}

QCoro::Task<> BlessingAudioHandler::startSession(SessionConfig config,
                                                 std::optional<CustomRecording> recording) {
    try {
        if (const std::optional<QString> refusal = CuePlan::refusal(config, recording)) {
            _emitError(*refusal);
            co_return;
        }

        // Whatever an earlier session still has in flight yields to this one.
        ++m_generation;
        m_pausedByUser = false;
        m_outputLost = false;
        m_config = config;
        m_recording = recording;
        m_plan = CuePlan(config, recording);
        m_cursor = 0;
        m_currentPhase = PlaybackPhase::Idle;

        AppLog::info(source,
                     QStringLiteral("Starting session: %1 cycles, duration: %2s, recording: %3")
                         .arg(config.repetitions())
                         .arg(config.cycleDurationSeconds())
                         .arg(recording ? recording->name() : QStringLiteral("null")));
        emit sessionStarted(config, recording);
        co_await _playCue(0);
    } catch (const std::exception& error) {
        AppLog::error(source, QStringLiteral("Failed to start session"), errorText(error));
        _emitError(QStringLiteral("Failed to start session: ") + errorText(error));
    }
}

// Plays the plan's cue at index, or completes the session past the last one. Listen, load, set
// the volume, publish, play: every sound starts this way. A stop or a new session while it
// waits ends it quietly; a pause leaves the sound loaded and paused.
QCoro::Task<> BlessingAudioHandler::_playCue(qsizetype index) {
    if (index >= m_plan.cues().size()) {
        co_await _transitionToComplete();
        co_return;
    }
    m_cursor = index;
    const CuePlan::Cue cue = m_plan.cues().at(index);
    if (cue.source == CuePlan::Source::File && !QFileInfo::exists(cue.path)) {
        _emitError(QStringLiteral("Recording file not found: ") + cue.path);
        co_return;
    }
    const CueTexts texts = textsFor(cue, m_plan.cycles());
    const quint64 generation = m_generation;
    // Set once the sound is asked to play: a failure from then on may be for want of an output.
    bool starting = false;
    try {
        _listenForCompletion([this, next = index + 1] { launch(_playCue(next)); });
        const auto loaded = co_await load(*m_player, cue);
        if (_superseded(generation))
            co_return;
        co_await m_player->setVolume(cue.volume);
        if (_superseded(generation))
            co_return;

        m_currentPhase = cue.phase;
        m_totalDuration = cue.shown(loaded);
        _emitState(
            {.phase = cue.phase,
             .position = cue.phase == PlaybackPhase::Bell ? std::nullopt : std::optional(0us),
             .totalDuration = m_totalDuration,
             .isPlaying = !m_pausedByUser});

        if (!m_pausedByUser) {
            starting = true;
            co_await m_player->play();
            if (_superseded(generation))
                co_return;
            m_outputLost = false;
        }
        AppLog::info(source, texts.playingLog);
    } catch (const std::exception& error) {
        if (_superseded(generation))
            co_return;
        AppLog::error(source, texts.failureLog, errorText(error));
        if (starting && m_outputLost)
            _emitOutputError(outputUnavailableText);
        else
            _emitError(texts.failurePrefix + errorText(error));
    }
}

QCoro::Task<> BlessingAudioHandler::_transitionToComplete() {
    const quint64 generation = m_generation;
    try {
        co_await m_player->stop();
        if (_superseded(generation))
            co_return;

        const microseconds length = m_plan.cycleLength();
        const int cycles = m_plan.cycles();
        m_currentPhase = PlaybackPhase::Complete;
        m_totalDuration = length;
        emit playbackStateChanged(
            PlaybackState(PlaybackPhase::Complete, 0us, length, cycles, cycles, false));
        _clearMediaSession(MediaProcessingState::Completed);
        AppLog::info(source, QStringLiteral("Session complete"));

        m_config.reset();
        m_recording.reset();
        m_cursor = m_plan.cues().size();
    } catch (const std::exception& error) {
        if (_superseded(generation))
            co_return;
        AppLog::error(source, QStringLiteral("Failed to complete session"), errorText(error));
    }
}

QCoro::Task<> BlessingAudioHandler::pausePlayback() {
    // A finished session has nothing to pause, and its completion stays as it was published.
    if (m_currentPhase == PlaybackPhase::Complete) {
        AppLog::info(source, QStringLiteral("Nothing to pause"));
        co_return;
    }
    // Set before the wait, so that a step still loading sees it when it comes to play.
    m_pausedByUser = true;
    try {
        co_await m_player->pause();
        // Given explicitly instead of being asked of the player; position, phase and length fall
        // back on the current ones.
        _emitState({.isPlaying = false});
        AppLog::info(source, QStringLiteral("Playback paused"));
    } catch (const std::exception& error) {
        AppLog::error(source, QStringLiteral("Failed to pause"), errorText(error));
        _emitError(QStringLiteral("Failed to pause: ") + errorText(error));
    }
}

QCoro::Task<> BlessingAudioHandler::resumePlayback() {
    m_pausedByUser = false;
    const ProcessingState processing = m_player->playerState().processingState;
    // Only a loaded sound or one being loaded can play. After a failed step, a finished session
    // or with no session there is nothing: nothing is replayed, and an error shown stays.
    if (processing == ProcessingState::Idle || processing == ProcessingState::Completed) {
        AppLog::info(source, QStringLiteral("Nothing to resume"));
        co_return;
    }
    const quint64 generation = m_generation;
    try {
        co_await m_player->play();
        if (_superseded(generation))
            co_return;
        m_outputLost = false;
        // A step still loading its sound publishes when it plays it.
        if (processing != ProcessingState::Loading)
            _emitState({.isPlaying = true});
        AppLog::info(source, QStringLiteral("Playback resumed"));
    } catch (const std::exception& error) {
        if (_superseded(generation))
            co_return;
        AppLog::error(source, QStringLiteral("Failed to resume"), errorText(error));
        // The sound waits, as it was, for the output to come back.
        if (m_outputLost)
            _emitOutputError(outputUnavailableText);
        else
            _emitError(QStringLiteral("Failed to resume: ") + errorText(error));
    }
}

QCoro::Task<> BlessingAudioHandler::stopPlayback() {
    // Steps still between their waits see the new generation and give up.
    const quint64 generation = ++m_generation;
    m_pausedByUser = false;
    m_outputLost = false;
    try {
        co_await m_player->stop();
        // A session started while the player was stopping keeps its own state.
        if (_superseded(generation))
            co_return;

        m_config.reset();
        m_recording.reset();
        m_plan = CuePlan();
        m_cursor = 0;
        m_currentPhase = PlaybackPhase::Idle;
        m_totalDuration = 0us;
        emit playbackStateChanged(PlaybackState::idle());
        _clearMediaSession(MediaProcessingState::Idle);
        AppLog::info(source, QStringLiteral("Playback stopped"));
    } catch (const std::exception& error) {
        if (_superseded(generation))
            co_return;
        AppLog::error(source, QStringLiteral("Failed to stop"), errorText(error));
        _emitError(QStringLiteral("Failed to stop: ") + errorText(error));
    }
}

void BlessingAudioHandler::_listenForCompletion(std::function<void()> callback) {
    // One listener at a time: the previous sound's callback would otherwise run again when the new
    // sound completes.
    disconnect(m_completionSubscription);
    // The player still holds the previous sound's completed state; only a completion that
    // follows a ready or buffering report belongs to the new source.
    auto started = std::make_shared<bool>(false);
    const quint64 generation = m_generation;
    // connect stores its own copy of this lambda, so the flag sits behind a shared pointer that
    // the copy and the direct call below both see. For reports of completed, loading, ready,
    // completed, the callback runs at the last one only.
    auto onState = [this, started, generation, callback = std::move(callback)](PlayerState state) {
        if (state.processingState == ProcessingState::Ready ||
            state.processingState == ProcessingState::Buffering)
            *started = true;
        if (*started && state.processingState == ProcessingState::Completed &&
            !_superseded(generation))
            callback();
    };
    m_completionSubscription =
        connect(m_player.get(), &AudioPlayer::playerStateChanged, this, onState);
    // The signal tells of later reports, so the state held now is passed in by hand. A completed
    // state left by the previous sound does nothing, as the flag is still false.
    onState(m_player->playerState());
}

void BlessingAudioHandler::_onPosition(microseconds position) {
    const milliseconds now = m_clock();
    // After an update at 1000 ms, a report at 1060 ms is dropped and one at 1100 ms goes through.
    if (now - m_lastPositionUpdate < positionInterval)
        return;
    // The bell's shown position is fixed and must not be overwritten; the thanksgiving formula
    // publishes no running position either.
    if (m_currentPhase != PlaybackPhase::Formula && m_currentPhase != PlaybackPhase::Music)
        return;
    _emitState({.position = position});
    m_lastPositionUpdate = now;
}

void BlessingAudioHandler::_onPlayerError(const QString& message, const QString& stackTrace) {
    AppLog::error(source, QStringLiteral("Player error"), message, stackTrace);
    // The player has stopped and no completion will come: a session left looking as if it
    // still played would never move on.
    if (!_sessionRunning())
        return;
    // The sound a lost output was playing could not be taken up again.
    if (std::exchange(m_outputLost, false))
        _emitError(notResumableText);
    else
        _emitError(QStringLiteral("Player error: ") + message);
}

// The session stops where it was heard to and resumes from there once an output opens again,
// on a resume from the screen or the media controls. The media controls stop saying it plays.
void BlessingAudioHandler::_onOutputFailed(const QString& message, const QString& detail) {
    AppLog::error(source, QStringLiteral("Player error"), message, detail);
    if (!_sessionRunning())
        return;
    m_outputLost = true;
    _emitOutputError(outputLostText);
}

bool BlessingAudioHandler::_sessionRunning() const {
    return m_config && m_currentPhase != PlaybackPhase::Idle &&
           m_currentPhase != PlaybackPhase::Complete;
}

microseconds BlessingAudioHandler::_shownPosition() const {
    // The gong publishes the cycle's length as its own.
    return m_currentPhase == PlaybackPhase::Bell ? m_totalDuration : m_player->position();
}

void BlessingAudioHandler::_emitState(const StateChanges& changes) {
    const microseconds position = changes.position ? *changes.position : _shownPosition();
    const PlaybackState state(changes.phase.value_or(m_currentPhase), position,
                              changes.totalDuration.value_or(m_totalDuration), _currentCycle(),
                              m_plan.cycles(), changes.isPlaying.value_or(m_player->playing()));
    emit playbackStateChanged(state);
    _updateMediaMetadata(state);
}

// Nothing plays for want of an output: the media controls stop saying it plays, too.
void BlessingAudioHandler::_emitOutputError(const QString& message) {
    _updateMediaMetadata(_emitError(message));
}

PlaybackState BlessingAudioHandler::_emitError(const QString& message) {
    AppLog::warning(source, message);
    // Without a session, also once one is complete, an error counts no cycles.
    const PlaybackState state(m_currentPhase, _shownPosition(), m_totalDuration, _currentCycle(),
                              m_config ? m_plan.cycles() : 0, false, message);
    emit playbackStateChanged(state);
    return state;
}

void BlessingAudioHandler::_updateMediaMetadata(const PlaybackState& state) {
    if (!m_config)
        return;
    publishMediaItem(SessionMedia::item(state, *m_config, m_recording));
    publishMediaPlaybackState(SessionMedia::playback(state));
}

// Publishes a state without controls and then withdraws the item, so the session ends as either
// idle or completed.
void BlessingAudioHandler::_clearMediaSession(MediaProcessingState processingState) {
    MediaPlaybackState playback;
    playback.processingState = processingState;
    publishMediaPlaybackState(playback);
    publishMediaItem(std::nullopt);
}
