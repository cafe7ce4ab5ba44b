#pragma once

#include "platform/audio_recorder.h"

#include <QSet>
#include <QStringList>

// Recorder for tests: writes a small placeholder file at start, reports what it was asked to do
// and fails the operations it is told to fail. A gated stop waits until openStopGate().
class FakeAudioRecorder : public AudioRecorder {
    Q_OBJECT
public:
    enum class Operation { start, pause, resume, stop };

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<> start(QString path) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> release() override;

    void setPermission(bool granted) { m_permission = granted; }
    void setFailing(Operation operation, bool fail);
    void setStopGate(bool gated) { m_stopGated = gated; }
    void openStopGate() { emit stopGateOpened(); }
    void emitLevel(double dbfs) { emit amplitudeSampled(dbfs); }

    // "start <path>", "pause", "resume", "stop", "release" in call order.
    const QStringList& calls() const { return m_calls; }
    bool recording() const { return m_path.has_value(); }

signals:
    void stopGateOpened();

private:
    bool m_permission = true;
    bool m_stopGated = false;
    QSet<Operation> m_failing;
    QStringList m_calls;
    std::optional<QString> m_path;
};
