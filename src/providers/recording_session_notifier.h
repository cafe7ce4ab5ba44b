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

// The one recording in progress: drives the recording service, shows the recorded length every
// 100 ms up to the maximum length and collects the input levels for the gain. A stopped
// recording's duration is its file's length.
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
    // The recording cannot go on; the elapsed time has stopped. stopRecording() keeps what was
    // captured, when the recorder could keep it.
    void interrupted();

private:
    void setState(RecordingSessionState state);
    void _startTimer();
    std::chrono::microseconds recordedSoFar() const;
    void cancelTimerAndSubscription();
    void onInterrupted();

    StateScope& m_scope;
    PeriodicTimer::Factory m_timers;
    Clock m_clock;
    RecordingSessionState m_state;
    std::unique_ptr<PeriodicTimer> m_timer;
    QMetaObject::Connection m_amplitudeSubscription;
    QMetaObject::Connection m_interruptionSubscription;
    QList<double> m_amplitudes;
};

RecordingSessionNotifier& recordingSessionProvider(StateScope& scope);
