#include "recording_session_notifier.h"

#include "app/state_scope.h"
#include "constants/recording_constants.h"
#include "providers/recording_provider.h"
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

void RecordingSessionNotifier::cancelTimerAndSubscription() {
    _timer.reset();
    disconnect(_amplitudeSubscription);
}

void RecordingSessionNotifier::dispose() {
    cancelTimerAndSubscription();
}

QCoro::Task<> RecordingSessionNotifier::startRecording() {
    RecordingService& service = recordingServiceProvider(m_scope);
    if (!co_await service.hasPermission())
        co_return;
    const QString id = recordingIdPrefix + QString::number(m_clock());
    const QString path = service.generateFilePath(id);
    _amplitudes.clear();
    co_await service.startRecording(path);
    disconnect(_amplitudeSubscription);
    _amplitudeSubscription = connect(&service, &RecordingService::amplitudeSampled, this,
                                     [this](double dbfs) { _amplitudes.append(dbfs); });
    setState(RecordingSessionState(RecordingSessionStatus::recording, 0us, path));
    _startTimer();
}

void RecordingSessionNotifier::_startTimer() {
    _timer = m_timers();
    connect(_timer.get(), &PeriodicTimer::tick, this, [this] {
        const std::chrono::microseconds next = m_state.elapsed() + 100ms;
        setState(m_state.copyWith(std::nullopt,
                                  std::min<std::chrono::microseconds>(next, maxRecordingDuration)));
    });
    _timer->start(100ms);
}

QCoro::Task<> RecordingSessionNotifier::pauseRecording() {
    co_await recordingServiceProvider(m_scope).pauseRecording();
    _timer.reset();
    setState(m_state.copyWith(RecordingSessionStatus::paused));
}

QCoro::Task<> RecordingSessionNotifier::resumeRecording() {
    co_await recordingServiceProvider(m_scope).resumeRecording();
    setState(m_state.copyWith(RecordingSessionStatus::recording));
    _startTimer();
}

QCoro::Task<RecordingResult> RecordingSessionNotifier::stopRecording() {
    cancelTimerAndSubscription();
    const std::optional<QString> path = co_await recordingServiceProvider(m_scope).stopRecording();
    const std::chrono::microseconds duration = m_state.elapsed();
    const double gain = RecordingService::computeGain(_amplitudes);
    _amplitudes.clear();
    setState({});
    co_return RecordingResult{duration, path, gain};
}

QCoro::Task<> RecordingSessionNotifier::cancelRecording() {
    cancelTimerAndSubscription();
    _amplitudes.clear();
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
