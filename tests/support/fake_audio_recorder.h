#pragma once

#include "platform/audio_recorder.h"

#include <QSet>
#include <QStringList>

// Recorder for tests: writes a small placeholder file at start, reports what it was asked to do
// and fails the operations it is told to fail. The recorded length grows only by capture(). A gated
// stop waits until openStopGate().
class FakeAudioRecorder : public AudioRecorder {
    Q_OBJECT
public:
    enum class Operation { start, pause, resume, stop };

    QCoro::Task<MicrophoneAccess> microphoneAccess() override;
    QCoro::Task<> start(QString path) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> release() override;
    QCoro::Task<> recoverUnfinished(QString path) override;
    std::chrono::microseconds recorded() const override { return m_recorded; }

    void setAccess(MicrophoneAccess access) { m_access = access; }
    void setFailing(Operation operation, bool fail);
    void setStopGate(bool gated) { m_stopGated = gated; }
    // A gated answer on the microphone waits until openAccessGate().
    void setAccessGate(bool gated) { m_accessGated = gated; }
    void openAccessGate() { emit accessGateOpened(); }
    void openStopGate() { emit stopGateOpened(); }
    void emitLevel(double dbfs) { emit amplitudeSampled(dbfs); }
    void interrupt(const QString& reason) { emit interrupted(reason); }
    // Audio the file gains, as capture would add it; a new start begins from zero.
    void capture(std::chrono::microseconds audio) { m_recorded += audio; }

    // "start <path>", "pause", "resume", "stop", "release", "recover <path>" in call order.
    const QStringList& calls() const { return m_calls; }
    bool recording() const { return m_path.has_value(); }
    int permissionChecks() const { return m_permissionChecks; }

signals:
    void stopGateOpened();
    void accessGateOpened();

private:
    MicrophoneAccess m_access = MicrophoneAccess::granted;
    int m_permissionChecks = 0;
    bool m_stopGated = false;
    bool m_accessGated = false;
    QSet<Operation> m_failing;
    QStringList m_calls;
    std::optional<QString> m_path;
    std::chrono::microseconds m_recorded{0};
};
