#include "session_end_time.h"

#include "models/session_length.h"
#include "providers/audio_handler_provider.h"
#include "providers/playback_provider.h"
#include "providers/state_scope.h"
#include "services/blessing_audio_handler.h"

#include <QJSEngine>

using namespace std::chrono;

namespace {

// The text changes by the minute; a tick each second keeps it at most a second late.
constexpr milliseconds tickPeriod{1000};
constexpr qint64 msPerMinute = 60'000;

bool sessionActive(const PlaybackState& state) {
    // A failed session keeps its phase, so the error message has to be tested as well.
    return state.phase() != PlaybackPhase::Idle && state.phase() != PlaybackPhase::Complete &&
           !state.errorMessage();
}

} // namespace

SessionEndTime::SessionEndTime(PlaybackStateProvider& playback, const BlessingAudioHandler& handler,
                               PeriodicTimer::Factory timers, Clock clock, QTimeZone zone,
                               QObject* parent)
    : QObject(parent)
    , m_playback(playback)
    , m_handler(handler)
    , m_clock(clock ? std::move(clock) : Clock(&QDateTime::currentDateTimeUtc))
    , m_zone(std::move(zone))
    , m_timer(timers())
    , m_stateAt(m_clock()) {
    connect(&m_playback, &PlaybackStateProvider::stateChanged, this,
            &SessionEndTime::_onPlaybackState);
    connect(m_timer.get(), &PeriodicTimer::tick, this, &SessionEndTime::_update);
    // Fills in the text for a session that is already running when this object is created.
    _update();
}

SessionEndTime* SessionEndTime::create(QQmlEngine*, QJSEngine*) {
    auto* endTime = &sessionEndTimeProvider(*StateScope::root());
    QJSEngine::setObjectOwnership(endTime, QJSEngine::CppOwnership);
    return endTime;
}

void SessionEndTime::_onPlaybackState() {
    // Stamped before _update, because endsAt reads it. Timer ticks go straight to _update and
    // leave the stamp alone.
    m_stateAt = m_clock();
    _update();
}

// Playing, the sounds left count from the moment the state was published; paused, from now.
std::optional<QDateTime> SessionEndTime::endsAt() const {
    const PlaybackState& state = m_playback.state();
    const std::optional<SessionConfig>& config = m_handler.sessionConfig();
    if (!config || !sessionActive(state))
        return std::nullopt;
    const microseconds left =
        SessionLength::remaining(*config, m_handler.sessionRecording(), state);
    // With five minutes left in a state published at 10:00, playing gives 10:05 whenever it is
    // asked; paused and asked at 10:02 it gives 10:07.
    const QDateTime from = state.isPlaying() ? m_stateAt : m_clock();
    return from.addMSecs(duration_cast<milliseconds>(left).count());
}

void SessionEndTime::_update() {
    const std::optional<QDateTime> end = endsAt();
    if (end && !m_playback.state().isPlaying())
        m_timer->start(tickPeriod);
    else
        m_timer->stop();
    // While it plays, each publication puts the end at about the same moment: only another
    // minute needs the zone's time and a new text (zones are offset by whole minutes).
    const std::optional<qint64> minute =
        end ? std::optional(end->toMSecsSinceEpoch() / msPerMinute) : std::nullopt;
    if (minute == m_minute)
        return;
    m_minute = minute;
    const QString text = end ? QStringLiteral("Se încheie la ") +
                                   end->toTimeZone(m_zone).toString(QStringLiteral("HH:mm"))
                             : QString();
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}

SessionEndTime& sessionEndTimeProvider(StateScope& scope) {
    return scope.obtain<SessionEndTime>(
        QStringLiteral("sessionEndTimeProvider"), [](StateScope& s) {
            return std::make_shared<SessionEndTime>(
                playbackStateProvider(s), audioHandlerProvider(s), PeriodicTimer::qtFactory());
        });
}
