/*
 * Follows one microphone recording from its start to its stop or cancellation and publishes the
 * state for the view. The elapsed time is read from the recording service at each tick, not
 * counted here, while the input levels gather in m_amplitudes until the gain is computed.
 * Starting, pausing and resuming change the state only after the service has done its part, so a
 * failure there leaves it as it was. Stopping and cancelling first cut the timer and the
 * subscriptions, then wait for the service, and reset the state last.
 */
#include "recording_session_notifier.h"

#include "constants/recording_constants.h"
#include "providers/recording_provider.h"
#include "providers/state_scope.h"
#include "services/recording_service.h"

#include <QDateTime>
#include <QJSEngine>

using namespace std::chrono_literals;

RecordingSessionNotifier::RecordingSessionNotifier(StateScope& scope, PeriodicTimer::Factory timers,
                                                   Clock clock, QObject* parent)
    : QObject(parent)
    , m_scope(scope)
    , m_timers(std::move(timers))
    , m_clock(clock ? std::move(clock)
                    : Clock([] { return QDateTime::currentMSecsSinceEpoch(); })) {}

// The time shown stops with the microphone; the dialog decides what becomes of the file.
void RecordingSessionNotifier::onInterrupted() {
    if (m_state.isIdle())
        return;
    m_timer.reset();
    // The nullopt leaves the status alone: the session still holds its file path until
    // stopRecording() or cancelRecording() ends it.
    setState(m_state.copyWith(std::nullopt, recordedSoFar()));
    emit interrupted();
}

RecordingSessionNotifier::~RecordingSessionNotifier() {
    dispose();
}

RecordingSessionNotifier* RecordingSessionNotifier::create(QQmlEngine*, QJSEngine*) {
    auto* notifier = &recordingSessionProvider(*StateScope::root());
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}

void RecordingSessionNotifier::setState(RecordingSessionState state) {
    m_state = std::move(state);
    emit stateChanged();
}

// Runs before the service is told to stop or cancel, so signals it sends while ending no longer
// reach this object. A repeated call changes nothing, which matters because both the scope and the
// destructor call dispose().
void RecordingSessionNotifier::cancelTimerAndSubscription() {
    m_timer.reset();
    disconnect(m_amplitudeSubscription);
    disconnect(m_interruptionSubscription);
}

void RecordingSessionNotifier::dispose() {
    cancelTimerAndSubscription();
}

QCoro::Task<> RecordingSessionNotifier::startRecording() {
    RecordingService& service = recordingServiceProvider(m_scope);
    const QString id = recordingIdPrefix + QString::number(m_clock());
    const QString path = service.generateFilePath(id);
    m_amplitudes.clear();
    co_await service.startRecording(path);
    // Connected only after a successful start, so a failed one adds no subscription. The old
    // connection is cut first, or each level would be appended twice.
    disconnect(m_amplitudeSubscription);
    m_amplitudeSubscription = connect(&service, &RecordingService::amplitudeSampled, this,
                                      [this](double dbfs) { m_amplitudes.append(dbfs); });
    disconnect(m_interruptionSubscription);
    m_interruptionSubscription = connect(&service, &RecordingService::interrupted, this,
                                         &RecordingSessionNotifier::onInterrupted);
    // cancelRecording() later takes the file to discard from this state.
    setState(RecordingSessionState(RecordingSessionStatus::recording, 0us, path));
    _startTimer();
}

// The file's length in whole tenths of a second: a late or missed tick shows the time later,
// never shorter.
std::chrono::microseconds RecordingSessionNotifier::recordedSoFar() const {
    // 2,340,000 µs loses its remainder of 40,000 and shows as 2.3 s. The cap applies to the time
    // shown; stopRecording() reads the length directly.
    const std::chrono::microseconds recorded = recordingServiceProvider(m_scope).recorded();
    return std::min<std::chrono::microseconds>(recorded - recorded % 100ms, maxRecordingDuration);
}

void RecordingSessionNotifier::_startTimer() {
    // Assigning the new timer destroys any earlier one along with its connection, so two never
    // tick together.
    m_timer = m_timers();
    connect(m_timer.get(), &PeriodicTimer::tick, this,
            [this] { setState(m_state.copyWith(std::nullopt, recordedSoFar())); });
    m_timer->start(100ms);
}

QCoro::Task<> RecordingSessionNotifier::pauseRecording() {
    co_await recordingServiceProvider(m_scope).pauseRecording();
    // The ticks end only once the service has paused; if pausing throws, the time shown keeps
    // moving. The subscriptions stay, so an interruption during the pause is still noticed.
    m_timer.reset();
    setState(m_state.copyWith(RecordingSessionStatus::paused, recordedSoFar()));
}

QCoro::Task<> RecordingSessionNotifier::resumeRecording() {
    co_await recordingServiceProvider(m_scope).resumeRecording();
    setState(m_state.copyWith(RecordingSessionStatus::recording));
    _startTimer();
}

QCoro::Task<RecordingResult> RecordingSessionNotifier::stopRecording() {
    cancelTimerAndSubscription();
    RecordingService& service = recordingServiceProvider(m_scope);
    const std::optional<QString> path = co_await service.stopRecording();
    // Read after the stop, when the length no longer grows, and neither rounded nor capped like
    // the time shown.
    const std::chrono::microseconds duration = service.recorded();
    const double gain = RecordingService::computeGain(m_amplitudes);
    m_amplitudes.clear();
    setState({});
    co_return RecordingResult{duration, path, gain};
}

QCoro::Task<> RecordingSessionNotifier::cancelRecording() {
    cancelTimerAndSubscription();
    m_amplitudes.clear();
    // Without a path there is no file to discard, so the service is left alone and only the state
    // is reset.
    if (const std::optional<QString> path = m_state.filePath())
        co_await recordingServiceProvider(m_scope).cancelRecording(*path);
    setState({});
}

RecordingSessionNotifier& recordingSessionProvider(StateScope& scope) {
    return scope.obtain<RecordingSessionNotifier>(
        QStringLiteral("recordingSessionProvider"),
        [](StateScope& s) { return std::make_shared<RecordingSessionNotifier>(s); },
        [](RecordingSessionNotifier& notifier) { notifier.dispose(); });
}
