/*
 * Imitates a microphone recorder, logging each recording call before it can fail so that tests
 * also see refused attempts. start() creates a file and keeps its path, which marks a recording in
 * progress until stop() hands the path over or release() drops it. Gated calls suspend until the
 * test emits the matching signal.
 */
#include "fake_audio_recorder.h"

#include "platform/platform_error.h"

#include <QCoro/QCoroSignal>
#include <QFile>

namespace {

void failIf(bool fail, const char* what) {
    if (fail)
        throw PlatformError(QStringLiteral("Simulated %1 failure").arg(QLatin1String(what)));
}

} // namespace

void FakeAudioRecorder::setFailing(Operation operation, bool fail) {
    if (fail)
        m_failing.insert(operation);
    else
        m_failing.remove(operation);
}

QCoro::Task<MicrophoneAccess> FakeAudioRecorder::microphoneAccess() {
    ++m_permissionChecks;
    // The flag is read once, on entry: clearing it later does not wake a waiting call. m_access is
    // read after the wait, so the test can still choose the answer meanwhile.
    if (m_accessGated)
        co_await qCoro(this, &FakeAudioRecorder::accessGateOpened);
    co_return m_access;
}

QCoro::Task<> FakeAudioRecorder::start(QString path) {
    m_calls << QStringLiteral("start ") + path;
    failIf(m_failing.contains(Operation::start), "start");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw PlatformError(file.errorString());
    file.write("fake audio");
    // Reached only once the file has opened, so a failed start leaves the previous path and length
    // alone.
    m_path = path;
    m_recorded = {};
    co_return;
}

QCoro::Task<> FakeAudioRecorder::pause() {
    m_calls << QStringLiteral("pause");
    failIf(m_failing.contains(Operation::pause), "pause");
    co_return;
}

QCoro::Task<> FakeAudioRecorder::resume() {
    m_calls << QStringLiteral("resume");
    failIf(m_failing.contains(Operation::resume), "resume");
    co_return;
}

QCoro::Task<std::optional<QString>> FakeAudioRecorder::stop() {
    m_calls << QStringLiteral("stop");
    if (m_stopGated)
        co_await qCoro(this, &FakeAudioRecorder::stopGateOpened);
    // Checked after the gate, so a test can decide on failure while stop() waits. A failed stop
    // keeps the path, and recording() stays true.
    failIf(m_failing.contains(Operation::stop), "stop");
    // Empties m_path as it returns it, so a second stop() yields nullopt.
    co_return std::exchange(m_path, std::nullopt);
}

QCoro::Task<> FakeAudioRecorder::release() {
    m_calls << QStringLiteral("release");
    m_path.reset();
    co_return;
}

QCoro::Task<> FakeAudioRecorder::recoverUnfinished(QString path) {
    m_calls << QStringLiteral("recover ") + path;
    co_return;
}
