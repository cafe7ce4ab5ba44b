// Recordings that end badly: the process killed while it records, the microphone or the sound
// server gone while it records. What was captured up to a second before stays playable.
#include "await_task.h"
#include "fake_app_directories.h"
#include "fake_preferences_store.h"
#include "heard_session.h"
#include "log_capture.h"
#include "media_probe.h"
#include "private_sound_server.h"

#include "platform/gst_audio_player.h"
#include "platform/gst_audio_recorder.h"
#include "platform/library_audio_format.h"
#include "providers/recording_dialog_controller.h"
#include "providers/recording_provider.h"
#include "providers/recordings_notifier.h"
#include "providers/state_scope.h"
#include "services/recording_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr auto kRecordUntilKilled = "--record-until-killed";
constexpr QByteArrayView kStarted = "recording\n";
const QString kMicrophoneGone =
    QStringLiteral("Microfonul nu mai este disponibil, așa că înregistrarea s-a oprit. Ce s-a "
                   "înregistrat până atunci poate fi salvat.");

QString testSource() {
    return QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=0.3");
}

// The child's side: records into the given file, pausing after the given milliseconds (none if
// negative), until the parent kills it. Tells the parent when the recorder has started.
int recordUntilKilled(const QString& path, int pauseAfterMs) {
    GstAudioRecorder recorder(testSource());
    try {
        awaitTask(recorder.start(path));
    } catch (const std::exception&) {
        return 1;
    }
    std::fwrite(kStarted.data(), 1, size_t(kStarted.size()), stdout);
    std::fflush(stdout);
    if (pauseAfterMs >= 0)
        QTimer::singleShot(pauseAfterMs, &recorder, [&recorder] { recorder.pause(); });
    return QCoreApplication::exec();
}

// A child recording into path; kill() ends it as a crash would.
class RecordingChild {
public:
    explicit RecordingChild(const QString& path, int pauseAfterMs = -1) {
        m_process.start(QCoreApplication::applicationFilePath(),
                        {kRecordUntilKilled, path, QString::number(pauseAfterMs)});
    }
    // True once the child records; the recording's clock starts then.
    bool waitUntilRecording() {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(15000))
                return false;
        m_recording.start();
        return m_process.readLine() == kStarted;
    }
    // Kills the child without warning and returns how long it recorded, in seconds.
    double kill() {
        m_process.kill();
        const double seconds = double(m_recording.nsecsElapsed()) / 1e9;
        m_process.waitForFinished();
        return m_process.exitStatus() == QProcess::CrashExit ? seconds : -1;
    }

private:
    QProcess m_process;
    QElapsedTimer m_recording;
};

// Seconds of audio in the file, decoded as the player decodes it; 0 when it cannot be.
double decodedSeconds(const QString& path) {
    try {
        const HeardSession::Sound sound = HeardSession(LibraryAudioFormat::rate, 1).decode(path);
        return double(sound.frames) / LibraryAudioFormat::rate;
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        return 0;
    }
}

// The library's own format, as a media prober reads it; the prober's length in seconds.
double probedLibraryFile(const QString& path) {
    const QJsonObject info = probeMedia(path);
    const QJsonObject stream = info["streams"].toArray().first().toObject();
    const bool ours = stream["codec_name"] == "aac" && stream["profile"] == "LC" &&
                      stream["sample_rate"] == "44100" && stream["channels"] == 1;
    return ours ? info["format"].toObject()["duration"].toString().toDouble() : 0;
}

// The player's length for the file, after it has played it to the end; 0 when it could not.
double playedWhole(const QString& path) {
    GstAudioPlayer player(QString(), QStringLiteral("fakesink sync=true"));
    bool completed = false;
    bool failed = false;
    QObject::connect(&player, &AudioPlayer::playerStateChanged, [&](PlayerState state) {
        completed = completed || state.processingState == ProcessingState::Completed;
    });
    QObject::connect(&player, &AudioPlayer::errorOccurred, [&] { failed = true; });
    try {
        const std::optional<std::chrono::microseconds> length = awaitTask(player.setFilePath(path));
        awaitTask(player.play());
        if (!QTest::qWaitFor([&] { return completed || failed; }, 15000) || failed || !length)
            return 0;
        return double(length->count()) / 1e6;
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
        return 0;
    }
}

} // namespace

class TstFaultsInterruptedRecording : public QObject {
    Q_OBJECT

private slots:
    void killedRecordingKeepsAllButItsLastSecond_data() {
        QTest::addColumn<int>("killAfterMs");
        QTest::addColumn<int>("pauseAfterMs");
        QTest::newRow("killed after 3 s") << 3000 << -1;
        QTest::newRow("killed after 6 s") << 6000 << -1;
        QTest::newRow("killed 2 s into a pause after 3 s") << 5000 << 3000;
    }

    void killedRecordingKeepsAllButItsLastSecond() {
        QFETCH(int, killAfterMs);
        QFETCH(int, pauseAfterMs);
        FakeAppDirectories dirs;
        const QString path = dirs.documentsDirectory() + "/recording_1.m4a";
        RecordingChild child(path, pauseAfterMs);
        QVERIFY(child.waitUntilRecording());
        QTest::qWait(killAfterMs);
        const double recorded = child.kill();
        QVERIFY(recorded > 0);

        const double captured = pauseAfterMs < 0 ? recorded : pauseAfterMs / 1000.0;
        const double decoded = decodedSeconds(path);
        const QString figures =
            QStringLiteral("%1 s captured, %2 s decoded").arg(captured).arg(decoded);
        QVERIFY2(decoded >= captured - 1.0, qPrintable(figures));
        // Nothing of the pause is in the file.
        QVERIFY2(decoded <= captured + 0.1, qPrintable(figures));
        QVERIFY2(std::abs(probedLibraryFile(path) - decoded) < 0.1, qPrintable(figures));
    }

    // At the next start, the file of a killed recording that nobody saved goes; one that a saved
    // recording refers to is finished and plays whole; finished files stay, saved or not.
    void nextStartRemovesTheUnsavedAndFinishesTheSaved() {
        auto dirs = std::make_shared<FakeAppDirectories>();
        RecordingService service(std::make_shared<GstAudioRecorder>(testSource()), dirs);
        const QString saved = service.generateFilePath("recording_1");
        const QString unsaved = service.generateFilePath("recording_2");
        const QString killedSaved = service.generateFilePath("recording_3");
        const QString killedUnsaved = service.generateFilePath("recording_4");
        for (const QString& path : {saved, unsaved}) {
            awaitTask(service.startRecording(path));
            QTest::qWait(400);
            QCOMPARE(awaitTask(service.stopRecording()), std::optional<QString>(path));
        }
        {
            RecordingChild first(killedSaved);
            RecordingChild second(killedUnsaved);
            QVERIFY(first.waitUntilRecording());
            QVERIFY(second.waitUntilRecording());
            QTest::qWait(3000);
            QVERIFY(first.kill() > 0);
            QVERIFY(second.kill() > 0);
        }
        const double killedLength = decodedSeconds(killedSaved);
        QVERIFY2(killedLength >= 2.0, qPrintable(QString::number(killedLength)));
        QVERIFY(QFileInfo(killedUnsaved).size() > 0);

        // The next start, with a library that holds the first and the third recording.
        LogCapture log;
        RecordingService next(std::make_shared<GstAudioRecorder>(testSource()), dirs);
        next.removeUnfinishedFiles({saved, killedSaved});
        QVERIFY(!QFile::exists(killedUnsaved));
        QVERIFY(log.contains("RecordingService",
                             "Removed unfinished recording file: " + killedUnsaved));
        QTRY_VERIFY(
            log.contains("RecordingService", "Finished unfinished recording file: " + killedSaved));
        for (const QString& path : {saved, unsaved})
            QVERIFY(probedLibraryFile(path) > 0.3);

        // All of its audio, played to its end at the length the player reports.
        QCOMPARE(decodedSeconds(killedSaved), killedLength);
        const double played = playedWhole(killedSaved);
        QVERIFY2(std::abs(played - killedLength) < 0.05,
                 qPrintable(QStringLiteral("%1 s played of %2 s").arg(played).arg(killedLength)));
        QVERIFY2(std::abs(probedLibraryFile(killedSaved) - killedLength) < 0.05,
                 qPrintable(QString::number(probedLibraryFile(killedSaved))));
        // Finished now: the start after leaves it alone.
        log.clear();
        next.removeUnfinishedFiles({saved, killedSaved});
        QTest::qWait(200);
        QVERIFY(log.entries().isEmpty());

        // A saved recording is never removed, not even one that cannot be finished.
        QFile cut(killedSaved);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        const QByteArray cutOff("\0\0\0\x18"
                                "ftypM4A ",
                                12);
        cut.write(cutOff);
        cut.close();
        next.removeUnfinishedFiles({saved, killedSaved});
        QTRY_COMPARE(log.from("RecordingService").size(), 1);
        QCOMPARE(log.entries().first().message, "Failed to finish recording file " + killedSaved);
        QVERIFY(!QFile::exists(killedSaved + ".joined"));
        QFile kept(killedSaved);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), cutOff);
    }

    // The microphone goes away while it records, at a real sound server: the dialog offers what
    // was captured, which once saved plays whole at its stored length.
    void vanishedMicrophoneOffersWhatWasCaptured_data() {
        QTest::addColumn<bool>("serverGone");
        QTest::newRow("microphone unplugged") << false;
        QTest::newRow("sound server gone") << true;
    }

    void vanishedMicrophoneOffersWhatWasCaptured() {
        QFETCH(bool, serverGone);
        auto server = std::make_unique<PrivateSoundServer>();
        QVERIFY2(server->isRunning(), qPrintable(server->error()));
        const QString address = server->address();
        // Something for the microphone to hear: a tone played into the sink it monitors.
        QProcess tone;
        tone.start("gst-launch-1.0",
                   {"-q", "audiotestsrc", "is-live=true", "wave=sine", "freq=440", "volume=0.3",
                    "!", "pulsesink", "server=" + address, "device=" + server->sinkName()});
        QVERIFY(tone.waitForStarted());
        // The application's own default source, at the private server.
        qputenv("PULSE_SERVER", address.toUtf8());
        auto unsetServer = qScopeGuard([] { qunsetenv("PULSE_SERVER"); });
        auto endTone = qScopeGuard([&tone] {
            tone.kill();
            tone.waitForFinished();
        });

        StateScope scope;
        scope.overrideWith<PreferencesStore>(QStringLiteral("sharedPreferencesProvider"),
                                             std::make_shared<FakePreferencesStore>());
        scope.overrideWith<RecordingService>(
            QStringLiteral("recordingServiceProvider"),
            std::make_shared<RecordingService>(std::make_shared<GstAudioRecorder>(),
                                               std::make_shared<FakeAppDirectories>()));
        RecordingDialogController dialog(scope);
        dialog.startRecording();
        QTRY_COMPARE_WITH_TIMEOUT(dialog.view(), QString("recorder"), 5000);
        QTest::qWait(3000);
        if (serverGone) {
            server.reset();
        } else {
            QProcess pactl;
            pactl.start("pactl", {"--server=" + address, "unload-module", "module-null-sink"});
            QVERIFY(pactl.waitForFinished());
            QCOMPARE(pactl.exitCode(), 0);
        }

        QTRY_COMPARE_WITH_TIMEOUT(dialog.view(), QString("naming"), 10000);
        QCOMPARE(dialog.message(), kMicrophoneGone);
        dialog.saveRecording(dialog.proposedName());
        const QList<CustomRecording> saved = recordingsProvider(scope).state();
        QCOMPARE(saved.size(), 1);
        const double stored = double(saved.first().durationMs()) / 1000;
        QVERIFY2(stored >= 2.5 && stored <= 3.5, qPrintable(QString::number(stored)));
        const QString path = saved.first().filePath();
        const double decoded = decodedSeconds(path);
        const QString figures = QStringLiteral("%1 s stored, %2 s decoded, %3 s probed")
                                    .arg(stored)
                                    .arg(decoded)
                                    .arg(probedLibraryFile(path));
        QVERIFY2(std::abs(decoded - stored) < 0.1, qPrintable(figures));
        QVERIFY2(std::abs(probedLibraryFile(path) - stored) < 0.1, qPrintable(figures));
        QVERIFY2(std::abs(playedWhole(path) - stored) < 0.1, qPrintable(figures));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], kRecordUntilKilled) == 0)
        return recordUntilKilled(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    TstFaultsInterruptedRecording test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults_interrupted_recording.moc"
