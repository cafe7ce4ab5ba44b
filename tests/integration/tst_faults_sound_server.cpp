// The sound server dies in the middle of a session and comes back: the real sequencer on the real
// player, heard at a sound server of the test's own, watched and steered through the real media
// session on the session bus, as the desktop's media controls see it. Run inside
// dbus-run-session.
#include "await_task.h"
#include "counting_wav.h"
#include "private_sound_server.h"

#include "constants/duration_preset.h"
#include "platform/gst_audio_player.h"
#include "platform/mpris_media_session_service.h"
#include "services/blessing_audio_handler.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// The output's own rate, so the server converts nothing and every count is heard whole.
constexpr int rate = 44100;
constexpr qint64 musicFrames = 4 * rate;
// Heard of the first cycle's music when the server dies.
constexpr microseconds killedAt = 1500ms;
// The sink writes to the server a few times in every tenth of a second; the first write after
// the death fails (it was reported 51 ms after the kill).
constexpr qint64 reportedWithinMs = 250;
// Where the session resumes may be off what was heard last: by what the server had been sent
// but not played when it died (lost), by how far the sink's clock trails what the server played
// (heard twice), and by what a new stream loses of its first samples.
constexpr double resumeToleranceMs = 60;

const QString lostText = QStringLiteral("Ieșirea audio s-a întrerupt.");
const QString unavailableText = QStringLiteral("Ieșirea audio nu este disponibilă. Încercați din "
                                               "nou.");
const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Two cycles of music alone: "M1 M2 C2".
SessionConfig twoCycles() {
    return SessionConfig(45s, 2, std::nullopt, false, false, false, true, false);
}

struct Published {
    explicit Published(BlessingAudioHandler& handler) {
        QObject::connect(&handler, &BlessingAudioHandler::playbackStateChanged, &context,
                         [this](const PlaybackState& s) { states << s; });
    }
    QObject context;
    QList<PlaybackState> states;
};

// The first and the last file frame heard in a recording.
struct Span {
    std::optional<qint64> first;
    std::optional<qint64> last;
};

Span heardSpan(const Pcm& heard) {
    Span span;
    for (qint64 frame = 0; frame < heard.frames(); ++frame) {
        if (const auto counted = CountingWav::frameHeard(heard, frame)) {
            if (!span.first)
                span.first = counted;
            span.last = counted;
        }
    }
    return span;
}

double msOf(qint64 frames) {
    return 1000.0 * double(frames) / rate;
}

} // namespace

class TstFaultsSoundServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Another process on the bus, as the desktop's media controls are.
    QDBusConnection m_client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));

    QDBusMessage ask(const QString& service, const QString& interface, const QString& method,
                     const QVariantList& args = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            service, QStringLiteral("/org/mpris/MediaPlayer2"), interface, method);
        call.setArguments(args);
        QDBusPendingCall pending = m_client.asyncCall(call);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 5000))
            return {};
        return pending.reply();
    }

    QVariantMap mediaControls(const QString& service) {
        const QDBusMessage reply = ask(service, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("GetAll"), {playerInterface});
        if (reply.arguments().isEmpty())
            return {};
        return qdbus_cast<QVariantMap>(reply.arguments().first());
    }

private slots:
    void initTestCase() {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside dbus-run-session");
        QVERIFY(m_client.isConnected());
        QVERIFY(m_root.isValid());
        const QString music = m_root.filePath(*musicAssetByCycleSeconds(45));
        QVERIFY(QDir().mkpath(QFileInfo(music).path()));
        QVERIFY(CountingWav::write(music, rate, musicFrames));
    }

    // The server is killed while the first cycle's music plays. The player reports it at once
    // and the session shows, on screen and in the media controls, that it stopped where it was
    // heard. While the server is away the controls say why nothing plays; once it is back the
    // session resumes where it stopped and plays to its end, or a new session starts from the
    // beginning.
    void sessionGoesOnOnceTheServerIsBack_data() {
        QTest::addColumn<bool>("startAgain");
        QTest::newRow("resumed from the media controls") << false;
        QTest::newRow("stopped and started again") << true;
    }
    void sessionGoesOnOnceTheServerIsBack() {
        QFETCH(bool, startAgain);
        PrivateSoundServer server(rate, 2);
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        BlessingAudioHandler handler(
            std::make_shared<GstAudioPlayer>(m_root.path(), server.sinkDescription()));
        MprisMediaSessionService media({});
        QCOMPARE(awaitTask(media.init([&] { return &handler; })), &handler);
        Published seen(handler);

        QVERIFY2(server.startRecording(), qPrintable(server.error()));
        handler.startSession(twoCycles(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(
            !seen.states.isEmpty() && seen.states.last().position() >= killedAt, 5000);
        QCOMPARE(mediaControls(media.busName()).value("PlaybackStatus").toString(), "Playing");

        QElapsedTimer sinceKill;
        sinceKill.start();
        server.kill();
        QTRY_VERIFY_WITH_TIMEOUT(seen.states.last().errorMessage().has_value(), 5000);
        const qint64 reportedAfterMs = sinceKill.elapsed();
        const PlaybackState lost = seen.states.last();
        const QVariantMap controls = mediaControls(media.busName());
        const std::optional<Pcm> beforeKill = server.stopRecording();
        QVERIFY2(beforeKill, qPrintable(server.error()));
        const Span heardBefore = heardSpan(*beforeKill);
        QVERIFY(heardBefore.last);
        qInfo("reported %lld ms after the kill: \"%s\", position %lld ms, %d/%d, %s; media "
              "controls %s at %lld ms; last heard %.1f ms",
              reportedAfterMs, qPrintable(*lost.errorMessage()),
              qint64(duration_cast<milliseconds>(lost.position()).count()), lost.currentCycle(),
              lost.totalCycles(), lost.isPlaying() ? "playing" : "not playing",
              qPrintable(controls.value("PlaybackStatus").toString()),
              controls.value("Position").toLongLong() / 1000, msOf(*heardBefore.last));

        QStringList failures;
        if (reportedAfterMs > reportedWithinMs)
            failures << QStringLiteral("reported %1 ms after the kill").arg(reportedAfterMs);
        if (lost.errorMessage() != lostText)
            failures << QStringLiteral("the error reads \"%1\"").arg(*lost.errorMessage());
        if (lost.phase() != PlaybackPhase::Music || lost.currentCycle() != 1 || lost.isPlaying())
            failures << QStringLiteral("the session shows %1 in cycle %2, %3")
                            .arg(int(lost.phase()))
                            .arg(lost.currentCycle())
                            .arg(lost.isPlaying() ? "playing" : "not playing");
        if (std::abs(double(lost.position().count()) / 1000 - msOf(*heardBefore.last)) >
            resumeToleranceMs)
            failures << QStringLiteral("it shows %1 ms where %2 ms had been heard")
                            .arg(lost.position().count() / 1000)
                            .arg(msOf(*heardBefore.last), 0, 'f', 1);
        if (controls.value("PlaybackStatus").toString() != "Paused" ||
            !controls.value("CanPlay").toBool())
            failures << QStringLiteral("the media controls show %1")
                            .arg(controls.value("PlaybackStatus").toString());
        if (controls.value("Position").toLongLong() != lost.position().count())
            failures << QStringLiteral("the media controls are at %1 µs, the session at %2 µs")
                            .arg(controls.value("Position").toLongLong())
                            .arg(lost.position().count());
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));

        // While the server is away, the controls say why nothing plays, and nothing changes.
        ask(media.busName(), playerInterface, QStringLiteral("Play"));
        QTRY_COMPARE(seen.states.last().errorMessage(), unavailableText);
        QVERIFY(!seen.states.last().isPlaying());
        QCOMPARE(seen.states.last().position(), lost.position());
        QCOMPARE(mediaControls(media.busName()).value("PlaybackStatus").toString(), "Paused");

        QVERIFY2(server.restart(), qPrintable(server.error()));
        QVERIFY2(server.startRecording(), qPrintable(server.error()));
        if (startAgain) {
            awaitTask(handler.stopPlayback());
            handler.startSession(twoCycles(), std::nullopt);
        } else {
            ask(media.busName(), playerInterface, QStringLiteral("Play"));
        }
        QTRY_COMPARE(mediaControls(media.busName()).value("PlaybackStatus").toString(), "Playing");
        QCOMPARE(seen.states.last().errorMessage(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(seen.states.last().phase() == PlaybackPhase::Complete, 15000);
        QTest::qWait(1000); // the last samples reach the server after the completion
        const std::optional<Pcm> afterRestart = server.stopRecording();
        QVERIFY2(afterRestart, qPrintable(server.error()));

        // Every frame follows the one before it, except where the second cycle starts again at
        // the file's first frame.
        const Span heardAfter = heardSpan(*afterRestart);
        QVERIFY(heardAfter.first);
        const double resumedAtMs = msOf(*heardAfter.first);
        qInfo("heard again from %.1f ms of the music", resumedAtMs);
        const double expectedMs = startAgain ? 0 : msOf(*heardBefore.last);
        QVERIFY2(std::abs(resumedAtMs - expectedMs) <= resumeToleranceMs,
                 qPrintable(QStringLiteral("heard again from %1 ms, expected %2 ms")
                                .arg(resumedAtMs, 0, 'f', 1)
                                .arg(expectedMs, 0, 'f', 1)));
        const QStringList jumps = CountingWav::jumps(*afterRestart);
        QVERIFY2(jumps.size() == 1, qPrintable(jumps.join(QStringLiteral(", "))));
        QCOMPARE(heardAfter.last, musicFrames - 1);
    }

    // A paused output tells nothing of a server that died meanwhile: the loss shows when the
    // session resumes, and the next resume plays on from where it was paused.
    void serverLostWhilePausedShowsAtTheResume() {
        PrivateSoundServer server(rate, 2);
        QVERIFY2(server.isRunning(), qPrintable(server.error()));
        BlessingAudioHandler handler(
            std::make_shared<GstAudioPlayer>(m_root.path(), server.sinkDescription()));
        Published seen(handler);
        handler.startSession(twoCycles(), std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(
            !seen.states.isEmpty() && seen.states.last().position() >= killedAt, 5000);
        awaitTask(handler.pausePlayback());
        const microseconds pausedAt = seen.states.last().position();
        server.kill();
        QVERIFY2(server.restart(), qPrintable(server.error()));
        QVERIFY2(server.startRecording(), qPrintable(server.error()));

        awaitTask(handler.resumePlayback());
        QTRY_COMPARE_WITH_TIMEOUT(seen.states.last().errorMessage(), lostText, 1000);
        QVERIFY(!seen.states.last().isPlaying());
        QCOMPARE(handler.mediaPlaybackState().playing, false);
        awaitTask(handler.resumePlayback());
        QTRY_VERIFY_WITH_TIMEOUT(seen.states.last().phase() == PlaybackPhase::Complete, 15000);
        QTest::qWait(1000);
        const std::optional<Pcm> heard = server.stopRecording();
        QVERIFY2(heard, qPrintable(server.error()));
        const Span span = heardSpan(*heard);
        QVERIFY(span.first);
        const double pausedMs = double(pausedAt.count()) / 1000;
        QVERIFY2(std::abs(msOf(*span.first) - pausedMs) <= resumeToleranceMs,
                 qPrintable(QStringLiteral("heard again from %1 ms, paused at %2 ms")
                                .arg(msOf(*span.first), 0, 'f', 1)
                                .arg(pausedMs, 0, 'f', 1)));
        QCOMPARE(span.last, musicFrames - 1);
    }
};

QTEST_GUILESS_MAIN(TstFaultsSoundServer)
#include "tst_faults_sound_server.moc"
