#include "gst_audio_player.h"

#include "gst_support.h"
#include "platform/gst/decoded_sound.h"
#include "platform/gst/output_stream.h"
#include "platform/gst/pending_load.h"
#include "platform_error.h"

#include <QFileInfo>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <utility>

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::milliseconds;
using Phase = DecodedSound::Phase;

namespace {

constexpr auto kPositionInterval = 50ms;

bool in(const std::shared_ptr<DecodedSound>& sound, Phase phase) {
    return sound && sound->phase == phase;
}

} // namespace

GstAudioPlayer::GstAudioPlayer(QString assetRoot, QString sinkDescription, QObject* parent)
    : AudioPlayer(parent)
    , m_assetRoot(std::move(assetRoot))
    , m_sinkDescription(std::move(sinkDescription))
    , m_stallWatch([this] { updateWatchdog(); }) {
    m_positionTimer.setTimerType(Qt::PreciseTimer);
    m_positionTimer.setInterval(kPositionInterval);
    connect(&m_positionTimer, &QTimer::timeout, this, [this] { emit positionChanged(position()); });
    m_timelineTimer.setTimerType(Qt::PreciseTimer);
    m_timelineTimer.setSingleShot(true);
    connect(&m_timelineTimer, &QTimer::timeout, this, &GstAudioPlayer::checkTimeline);
}

void GstAudioPlayer::prepare() {
    QThreadPool::globalInstance()->start(GstSupport::init);
}

GstAudioPlayer::~GstAudioPlayer() {
    closeOutput();
    dropSound();
}

QCoro::Task<std::optional<microseconds>> GstAudioPlayer::setAsset(const QString& assetPath) {
    return load(m_assetRoot + QLatin1Char('/') + assetPath);
}

QCoro::Task<std::optional<microseconds>> GstAudioPlayer::setFilePath(const QString& path) {
    return load(path);
}

QCoro::Task<> GstAudioPlayer::setVolume(double volume) {
    if (!std::isfinite(volume) || volume < 0)
        throw PlatformError(QStringLiteral("Invalid volume: %1").arg(volume));
    // Applied to samples as they enter the output, so a sound loaded but not yet playing
    // takes it from its first sample.
    m_volume = std::min(volume, 10.0);
    if (m_output)
        m_output->setVolume(m_volume);
    co_return;
}

QCoro::Task<> GstAudioPlayer::play() {
    // A sound left waiting by a failed output needs a new one; while none opens, nothing changes.
    if (m_sound && !m_output)
        openOutput();
    setState({true, m_state.processingState});
    run();
    co_return;
}

// What play() asks for, now that the state says playing: the sound loaded starts once it is ready,
// and whatever is left to hear plays on.
void GstAudioPlayer::run() {
    const bool start = in(m_sound, Phase::Ready);
    // What is queued before it no longer ends the timeline.
    if (start)
        m_queuedEnd.reset();
    // Nothing loaded and nothing left to hear: the request is taken, and nothing plays.
    setRunning(m_running || start || in(m_sound, Phase::Playing) || m_queuedEnd.has_value());
    // Fed once the output runs: a source without a stream refuses audio.
    if (start)
        release();
}

QCoro::Task<> GstAudioPlayer::pause() {
    setState({false, m_state.processingState});
    // After a stop only the tail of a finished sound can be left; it belongs to nothing that
    // could be resumed, so it plays out.
    if (m_sound)
        setRunning(false);
    co_return;
}

QCoro::Task<> GstAudioPlayer::stop() {
    settleLoad(QStringLiteral("Loading was interrupted by stop"));
    // The tail of a completed sound plays out; a sound still playing is cut. The tail ends the
    // output's stream: the output closes when its sink reports that it has played the last
    // sample, not when its clock says so. A sound server's clock reads a little ahead of what it
    // has played (PulseAudio was seen 2 ms ahead), and a stream paused at the clock's reading
    // kept its last samples for the start of the next session; a last buffer that came late
    // under load was cut.
    const bool tailOnly = m_running && !in(m_sound, Phase::Playing);
    if (tailOnly)
        m_output->drain();
    else
        closeOutput();
    dropSound();
    setState({false, ProcessingState::Idle});
    co_return;
}

microseconds GstAudioPlayer::position() const {
    if (!m_sound)
        return 0us;
    if (!m_output)
        return m_sound->from;
    const FrameTimeline::Span span = m_output->spanOf(*m_sound);
    const auto heard = m_output->heardNs();
    const auto played = heard ? span.heardNs(*heard) : std::nullopt;
    return m_sound->from + microseconds(played.value_or(0) / 1000);
}

QCoro::Task<std::optional<microseconds>> GstAudioPlayer::load(QString path) {
    if (!QFileInfo(path).isFile())
        throw PlatformError(QStringLiteral("Audio file not found: ") + path);
    settleLoad(QStringLiteral("Loading was interrupted by another source"));
    // A sound still playing gives way; the tail of a completed one plays on, and this one
    // follows it, unless the output's clock broke (then a new output starts a sound clock) or
    // a stop ended its stream.
    if (in(m_sound, Phase::Playing) ||
        (m_output && (m_output->clockBroken() || m_output->draining())))
        closeOutput();
    dropSound();
    try {
        openOutput();
    } catch (const PlatformError&) {
        // Whatever was loaded is gone with the failed attempt.
        setState({false, ProcessingState::Idle});
        throw;
    }

    m_sound = makeSound(path);
    m_duration.reset();
    auto pending = std::make_shared<PendingLoad>();
    m_pendingLoad = pending;
    setState({false, ProcessingState::Loading});
    if (!m_sound->start()) {
        dropSound();
        settleLoad(QStringLiteral("Cannot open %1").arg(path));
        setState({false, ProcessingState::Idle});
    }
    co_await pending->settled();
    co_return m_duration;
}

std::shared_ptr<DecodedSound> GstAudioPlayer::makeSound(const QString& path) {
    return std::make_shared<DecodedSound>(
        path, DecodedSound::Callbacks{
                  .ready = [this](DecodedSound& sound) { soundReady(sound); },
                  .failed = [this](DecodedSound& sound, const QString& message,
                                   const QString& detail) { failSound(sound, message, detail); },
              });
}

// The sound that was heard when its output failed, decoded again from where it was heard to.
// It needs no output until play(), which opens one. Returns why it cannot be, when it cannot.
std::optional<QString> GstAudioPlayer::takeUp(const QString& path, microseconds from) {
    try {
        m_sound = makeSound(path);
    } catch (const PlatformError& error) {
        return error.text();
    }
    m_sound->from = from;
    m_sound->takenUp = true;
    if (!m_sound->start()) {
        dropSound();
        return QStringLiteral("Cannot open %1").arg(path);
    }
    return std::nullopt;
}

void GstAudioPlayer::openOutput() {
    if (m_output)
        return;
    m_output = std::make_unique<OutputStream>(
        m_sinkDescription, m_volume, this,
        OutputStream::Callbacks{
            .stateChanged = [this] { checkTimeline(); },
            .ended = [this] { closeOutput(); },
            .failed =
                [this](const QString& text, const QString& detail) {
                    failOutput(QStringLiteral("Audio output failed: ") + text, detail);
                },
            .drained = [this](const std::shared_ptr<DecodedSound>& sound,
                              std::uint64_t endNs) { soundDrained(sound, endNs); },
        });
}

// Ends the timeline with its output; the next sound opens a new one, its running time and its
// sink's clock starting at zero. A sound fed to it goes too: stopping its decoder ends a pull the
// feeder may wait in. One not yet fed never needed the output, and stays.
void GstAudioPlayer::closeOutput() {
    if (!m_output)
        return;
    m_positionTimer.stop();
    m_timelineTimer.stop();
    m_stallWatch.stop();
    if (in(m_sound, Phase::Playing) || in(m_sound, Phase::Tail))
        dropSound();
    m_output.reset();
    m_running = false;
    m_queuedEnd.reset();
}

void GstAudioPlayer::dropSound() {
    m_duration.reset();
    const std::shared_ptr<DecodedSound> sound = std::exchange(m_sound, nullptr);
    if (!sound)
        return;
    if (m_output)
        m_output->stopFeeding(*sound);
    sound->shutDown();
    updateWatchdog();
}

void GstAudioPlayer::release() {
    if (!in(m_sound, Phase::Ready))
        return;
    m_sound->phase = Phase::Playing;
    m_output->feed(m_sound);
    m_stallWatch.restart();
    updateWatchdog();
}

void GstAudioPlayer::setRunning(bool running) {
    if (!m_output)
        running = false;
    m_running = running;
    if (running) {
        m_positionTimer.start();
        m_stallWatch.run();
    } else {
        m_positionTimer.stop();
        m_timelineTimer.stop();
        m_stallWatch.rest();
    }
    if (m_output)
        m_output->setPlaying(running);
    updateWatchdog();
    checkTimeline();
}

void GstAudioPlayer::settleLoad(std::optional<QString> error) {
    const auto pending = std::exchange(m_pendingLoad, nullptr);
    if (!pending)
        return;
    pending->settle(this, std::move(error));
}

void GstAudioPlayer::setState(PlayerState state) {
    if (state == m_state)
        return;
    m_state = state;
    emit playerStateChanged(m_state);
}

void GstAudioPlayer::soundReady(DecodedSound& sound) {
    if (&sound != m_sound.get())
        return;
    if (const auto length = sound.length())
        m_duration = length;
    setState({m_state.playing, ProcessingState::Ready});
    settleLoad(std::nullopt);
    if (sound.takenUp && m_state.playing)
        run();
}

void GstAudioPlayer::soundDrained(const std::shared_ptr<DecodedSound>& sound, std::uint64_t endNs) {
    if (sound != m_sound)
        return;
    sound->endNs = endNs;
    updateWatchdog();
    checkTimeline();
}

void GstAudioPlayer::failSound(DecodedSound& sound, const QString& message, const QString& detail) {
    if (&sound != m_sound.get())
        return;
    const bool loading = m_pendingLoad != nullptr;
    if (in(m_sound, Phase::Playing))
        closeOutput();
    dropSound();
    setState({false, ProcessingState::Idle});
    if (loading)
        settleLoad(message);
    else
        emit errorOccurred(message, detail);
}

// The output goes (reopened by the next play or load), the sounds stay: the one being heard is
// taken up again from where it was heard to, and one not yet fed to the output, loading or
// ready, stays as it is.
void GstAudioPlayer::failOutput(const QString& message, const QString& detail) {
    const bool heard = in(m_sound, Phase::Playing);
    const QString path = heard ? m_sound->path() : QString();
    const microseconds heardTo = position();
    const std::optional<microseconds> duration = m_duration;
    closeOutput();
    ProcessingState processing = m_sound ? m_state.processingState : ProcessingState::Idle;
    std::optional<QString> notTakenUp;
    if (heard) {
        notTakenUp = takeUp(path, heardTo);
        if (!notTakenUp) {
            m_duration = duration;
            processing = ProcessingState::Ready;
        }
    }
    setState({false, processing});
    emit outputFailed(message, detail);
    if (notTakenUp)
        emit errorOccurred(*notTakenUp, {});
}

// Completion and the output's running dry are read from what is heard; the timer only says
// when to look again, so an output whose clock runs slow or stands still is never overtaken.
void GstAudioPlayer::checkTimeline() {
    m_timelineTimer.stop();
    if (!m_output || !m_running || !m_output->isPlaying())
        return; // looked at again when the output plays
    const std::uint64_t heard = m_output->heardNs().value_or(0);
    std::optional<std::uint64_t> due;
    if (in(m_sound, Phase::Playing) && m_sound->endNs &&
        m_state.processingState == ProcessingState::Ready && m_state.playing) {
        const std::uint64_t at = FrameTimeline::completionDue(
            *m_sound->endNs, std::chrono::nanoseconds(completionLead).count());
        if (heard >= at) {
            complete();
            return;
        }
        due = at;
    }
    if (m_queuedEnd && !m_output->draining()) {
        // Everything queued has been heard and nothing follows: the output rests, so a sound
        // that loads late still follows without a gap.
        if (heard >= *m_queuedEnd) {
            m_queuedEnd.reset();
            setRunning(false);
            return;
        }
        due = std::min(due.value_or(*m_queuedEnd), *m_queuedEnd);
    }
    if (due)
        m_timelineTimer.start(
            std::max(1ms, std::chrono::ceil<milliseconds>(std::chrono::nanoseconds(*due - heard))));
}

void GstAudioPlayer::complete() {
    m_sound->phase = Phase::Tail;
    m_queuedEnd = m_sound->endNs;
    updateWatchdog();
    // Listeners may load the next sound from inside this call.
    setState({m_state.playing, ProcessingState::Completed});
    checkTimeline();
}

void GstAudioPlayer::updateWatchdog() {
    m_stallWatch.cancel();
    if (!m_running || !in(m_sound, Phase::Playing))
        return;
    std::optional<microseconds> length;
    if (m_duration)
        length = std::max(*m_duration - m_sound->from, 0us);
    if (m_sound->endNs)
        length = microseconds(FrameTimeline::nsOf(m_output->spanOf(*m_sound).frames) / 1000);
    if (length && m_stallWatch.overdue(*length))
        stalled();
}

void GstAudioPlayer::stalled() {
    const QString path = m_sound->path();
    const auto heard = position();
    closeOutput();
    dropSound();
    setState({false, ProcessingState::Idle});
    emit errorOccurred(QStringLiteral("Playback stalled: %1 did not finish (%2 ms heard)")
                           .arg(path)
                           .arg(heard.count() / 1000),
                       {});
}
