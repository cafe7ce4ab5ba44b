/*
 * Plays one real session into a private sound server and hands back what was heard, or throws. The
 * recorder starts before the handler exists and stops after the session has ended, so the whole
 * session lies inside the recording. The handler's state signal writes into local variables and
 * quits a local event loop, which turns the asynchronous session into one blocking call. The tone
 * table gives such a session the sounds it loads.
 */
#include "recorded_session.h"

#include "constants/duration_preset.h"
#include "models/formulas.h"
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

// Blocks the caller but keeps an event loop turning, so the player's timers and queued signals are
// still served during the wait.
void wait(milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

const std::map<QChar, SessionSound>& toneSessionSounds() {
    using Codec = ToneFile::Codec;
    // Built on first use and then kept, so the returned reference stays valid for later callers.
    static const std::map<QChar, SessionSound> all{
        {u'R', {QStringLiteral("recordings/tone.m4a"), {330, 1.5, 44100, 1, Codec::AacInMp4}}},
        {u'F',
         {findFormula(QStringLiteral("formula1"))->audioAssetMale(),
          {770, 1.5, 48000, 1, Codec::Mp3}}},
        {u'M', {*musicAssetByCycleSeconds(45), {440, 2.5, 44100, 2, Codec::Mp3}}},
        {u'G', {QStringLiteral("assets/audio/gong.mp3"), {550, 1.0, 22050, 1, Codec::Mp3}}},
        {u'T', {thanksgivingFormulaAsset, {660, 1.5, 48000, 2, Codec::Mp3}}},
    };
    return all;
}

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
    // Quits the same loop as the signal handler. If it fires first, neither error nor
    // completeAfter is set, and that is how a timeout is recognised below.
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    clock.start();
    handler.startSession(config, recording);
    // A session refused at once has already published its error.
    if (!error && !completeAfter)
        loop.exec();
    if (completeAfter)
        wait(lastSoundHeard);

    // The recorder is stopped before anything is thrown, so a failed session does not leave a
    // recording running on the caller's server.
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
