// Faults of the audio side of a session on the real GStreamer player: a missing or corrupt
// sound, no usable output, and an output that fails mid-session. Each ends in a published
// error state or a log line, never in a crash, and the handler can still run a session after.
#include "await_task.h"
#include "log_capture.h"
#include "platform/gst_audio_player.h"
#include "services/blessing_audio_handler.h"
#include "test_asset_root.h"

#include <QFile>
#include <QTest>

using namespace std::chrono_literals;

namespace {

constexpr auto kHeadless = "fakesink sync=true";

const QString formulaAsset = QStringLiteral("assets/audio/formulas/Binecv_fiinta_defuncta.mp3");
const QString musicAsset = QStringLiteral("assets/audio/binecuvantare_45_sec.mp3");

// Two cycles of formula2 with the gong: every kind of step is reached.
SessionConfig twoCycles() {
    return SessionConfig(45s, 2, QStringLiteral("formula2"), true, false, false, true, false);
}

struct Published {
    explicit Published(BlessingAudioHandler& handler) {
        QObject::connect(&handler, &BlessingAudioHandler::playbackStateChanged, &context,
                         [this](const PlaybackState& s) { states << s; });
    }
    bool settled() const {
        return !states.isEmpty() && (states.last().phase() == PlaybackPhase::Complete ||
                                     states.last().errorMessage().has_value());
    }
    QObject context;
    QList<PlaybackState> states;
};

} // namespace

class TstFaultsAudio : public QObject {
    Q_OBJECT

private slots:
    void faultEndsInErrorState_data() {
        QTest::addColumn<QString>("sink");
        QTest::addColumn<QString>("damagedAsset");
        QTest::addColumn<QByteArray>("damage"); // empty: the file is removed
        QTest::addColumn<QString>("expectedError");
        QTest::addColumn<QString>("expectedLog");

        QTest::newRow("missing music asset")
            << kHeadless << musicAsset << QByteArray() << "Failed to play music: "
            << "Failed to play music";
        QTest::newRow("corrupt formula file")
            << kHeadless << formulaAsset << QByteArray("ID3\x03garbage, not an mp3 stream", 30)
            << "Failed to play formula: "
            << "Failed to play formula";
        QTest::newRow("truncated formula file")
            << kHeadless << formulaAsset << QByteArray(1, '\xff') << "Failed to play formula: "
            << "Failed to play formula";
        QTest::newRow("no such output device") << "alsasink device=nonexistent" << QString()
                                               << QByteArray() << "Failed to play formula: "
                                               << "Failed to play formula";
        QTest::newRow("output is not an element")
            << "no-such-audio-sink" << QString() << QByteArray() << "Failed to play formula: "
            << "Failed to play formula";
    }
    void faultEndsInErrorState() {
        QFETCH(QString, sink);
        QFETCH(QString, damagedAsset);
        QFETCH(QByteArray, damage);
        QFETCH(QString, expectedError);
        QFETCH(QString, expectedLog);

        TestAssetRoot assets;
        QVERIFY(assets.isValid());
        QByteArray original;
        if (!damagedAsset.isEmpty()) {
            QFile file(assets.file(damagedAsset));
            QVERIFY(file.open(QIODevice::ReadWrite));
            original = file.readAll();
            file.close();
            if (damage.isEmpty()) {
                QVERIFY(file.remove());
            } else {
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write(damage);
            }
        }

        LogCapture log;
        BlessingAudioHandler handler(std::make_shared<GstAudioPlayer>(assets.path(), sink));
        Published seen(handler);
        awaitTask(handler.startSession(twoCycles(), std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(seen.settled(), 20000);
        const PlaybackState failed = seen.states.last();
        QVERIFY2(failed.errorMessage() && failed.errorMessage()->startsWith(expectedError),
                 qPrintable(failed.errorMessage().value_or("no error")));
        QVERIFY(log.contains("BlessingAudioHandler", expectedLog));

        // Stop returns to idle whatever broke.
        awaitTask(handler.stopPlayback());
        QCOMPARE(seen.states.last().phase(), PlaybackPhase::Idle);
        QCOMPARE(seen.states.last().errorMessage(), std::nullopt);

        // Once the file is back, the same handler and player run a whole session.
        if (!damagedAsset.isEmpty()) {
            QFile file(assets.file(damagedAsset));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(original);
            file.close();
            seen.states.clear();
            awaitTask(handler.startSession(twoCycles(), std::nullopt));
            QTRY_VERIFY_WITH_TIMEOUT(seen.settled(), 20000);
            QCOMPARE(seen.states.last().errorMessage(), std::nullopt);
            QCOMPARE(seen.states.last().phase(), PlaybackPhase::Complete);
        }
    }

    // The output breaks after a few buffers of a playing sound: the failure is logged with the
    // player's error and published as the user's error state (not playing), the session does
    // not report a completion it never reached, and stop still returns to idle.
    void outputFailingMidSessionIsReported() {
        TestAssetRoot assets(1.0);
        QVERIFY(assets.isValid());
        LogCapture log;
        BlessingAudioHandler handler(std::make_shared<GstAudioPlayer>(
            assets.path(), QStringLiteral("identity error-after=15 ! fakesink sync=true")));
        Published seen(handler);
        awaitTask(handler.startSession(twoCycles(), std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("BlessingAudioHandler", "Player error"), 20000);
        for (const LogEntry& entry : log.from("BlessingAudioHandler")) {
            if (entry.message == QLatin1String("Player error"))
                QVERIFY(entry.error && !entry.error->isEmpty());
        }
        QTRY_VERIFY(seen.states.last().errorMessage().has_value());
        QCOMPARE(seen.states.last().errorMessage(), QStringLiteral("Ieșirea audio s-a întrerupt."));
        QVERIFY(!seen.states.last().isPlaying());
        QTest::qWait(1500);
        for (const PlaybackState& state : seen.states)
            QVERIFY(state.phase() != PlaybackPhase::Complete);
        awaitTask(handler.stopPlayback());
        QCOMPARE(seen.states.last().phase(), PlaybackPhase::Idle);
    }
};

int main(int argc, char** argv) {
    // No sound server and no real device, whatever the machine has.
    qputenv("PULSE_SERVER", "unix:/nonexistent/velamor-test");
    QCoreApplication app(argc, argv);
    TstFaultsAudio test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults_audio.moc"
