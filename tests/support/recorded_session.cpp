/*
 * Plays one session through the real handler and player into the test's sound server, and returns
 * what the server played with the time to completion. Recording starts before the handler exists
 * and stops after the last sound. In between, a local event loop waits for an error, the complete
 * phase or the timeout, whichever comes first, and the two optionals set by the state callback
 * tell these ends apart.
 */
#include "recorded_session.h"

#include "platform/gst_audio_player.h"
#include "services/blessing_audio_handler.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <stdexcept>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// The player reports a sound complete shortly before its last samples are heard, and the
// server plays what it was sent a little later still.
constexpr milliseconds lastSoundHeard{1000};

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

void wait(milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

RecordedSession RecordedSession::record(PrivateSoundServer& server, const QString& assetRoot,
                                        const QString& sinkDescription, const SessionConfig& config,
                                        const std::optional<CustomRecording>& recording,
                                        milliseconds timeout) {
    if (!server.startRecording())
        fail(server.error());
    BlessingAudioHandler handler(std::make_shared<GstAudioPlayer>(assetRoot, sinkDescription));

    QEventLoop loop;
    QElapsedTimer clock;
    std::optional<QString> error;
    std::optional<milliseconds> completeAfter;
    QObject::connect(&handler, &BlessingAudioHandler::playbackStateChanged, &loop,
                     [&](const PlaybackState& state) {
                         if (state.errorMessage()) {
                             error = *state.errorMessage();
                             loop.quit();
                         } else if (state.phase() == PlaybackPhase::Complete) {
                             completeAfter = milliseconds(clock.elapsed());
                             loop.quit();
                         }
                     });
    // The timeout just quits the loop and leaves both optionals empty, which is how it is
    // recognised further down.
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    // Started before startSession because a session can publish within that call, and the callback
    // reads this clock.
    clock.start();
    handler.startSession(config, recording);
    // A session refused at once has already published its error.
    if (!error && !completeAfter)
        loop.exec();
    if (completeAfter)
        wait(lastSoundHeard);

    // Stopped ahead of the session's throws, so a failed session does not leave a recorder running
    // on a server that takes one recording at a time.
    std::optional<Pcm> heard = server.stopRecording();
    if (error)
        fail(QStringLiteral("The session failed: ") + *error);
    if (!completeAfter)
        fail(QStringLiteral("The session did not complete within %1 s")
                 .arg(duration_cast<seconds>(timeout).count()));
    if (!heard)
        fail(server.error());
    return {std::move(*heard), *completeAfter};
}
