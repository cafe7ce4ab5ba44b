#pragma once

#include "models/recording_session_state.h"
#include "platform/periodic_timer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;
class StateScope;

// What a stopped recording yields.
struct RecordingResult {
    std::chrono::microseconds duration{0};
    std::optional<QString> filePath;
    double volumeGain = 1.0;
};

// The one recording in progress: drives the recording service, counts the elapsed time in
// 100 ms ticks up to the maximum length and collects the input levels for the gain.
class RecordingSessionNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(RecordingSessionState state READ state NOTIFY stateChanged)
public:
    // Milliseconds since the Unix epoch; gives the recording ids.
    using Clock = std::function<qint64()>;

    explicit RecordingSessionNotifier(StateScope& scope,
                                      PeriodicTimer::Factory timers = PeriodicTimer::qtFactory(),
                                      Clock clock = {}, QObject* parent = nullptr);
    ~RecordingSessionNotifier() override;

    static RecordingSessionNotifier* create(QQmlEngine*, QJSEngine* engine);

    const RecordingSessionState& state() const { return m_state; }

    QCoro::Task<> startRecording();
    QCoro::Task<> pauseRecording();
    QCoro::Task<> resumeRecording();
    QCoro::Task<RecordingResult> stopRecording();
    QCoro::Task<> cancelRecording();

    // Stops the ticker and the level subscription.
    void dispose();

signals:
    void stateChanged();

private:
    void setState(RecordingSessionState state);
    void _startTimer();
    void cancelTimerAndSubscription();

    StateScope& m_scope;
    PeriodicTimer::Factory m_timers;
    Clock m_clock;
    RecordingSessionState m_state;
    std::unique_ptr<PeriodicTimer> _timer;
    QMetaObject::Connection _amplitudeSubscription;
    QList<double> _amplitudes;
};

RecordingSessionNotifier& recordingSessionProvider(StateScope& scope);
