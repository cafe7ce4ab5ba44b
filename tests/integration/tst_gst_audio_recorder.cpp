/*
 * Runs a GStreamer audio recorder against synthetic sources and checks both what it reports and
 * the file it leaves behind. Tests drive the recorder's tasks through awaitTask and let recorded
 * time pass with QTest::qWait, which keeps the event loop turning. Finished files are then
 * measured with ffprobe through probeMedia and, in one test, loaded into the player as well. The
 * other tests cover overlapping stops, cancel and release, targets that cannot be written, and
 * sources that fail or do not exist.
 */
#include "await_task.h"
#include "fake_app_directories.h"
#include "media_probe.h"

#include "platform/gst_audio_player.h"
#include "platform/gst_audio_recorder.h"
#include "platform/platform_error.h"
#include "services/recording_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <cmath>

#include <unistd.h>

namespace {

// Being live, the source delivers samples at clock speed, so a wait of 1000 ms yields about 1 s of
// audio. The duration and level-count checks below rely on that.
QString testSource(double volume) {
    return QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=%1").arg(volume);
}

} // namespace

// Qt Test runs initTestCase first, then the other slots as tests; a slot ending in _data supplies
// the rows for its namesake. The class has no fields: each test builds its own directories and
// recorder.
class TstGstAudioRecorder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A skip raised in initTestCase skips every test in the class, including those that never
        // probe a file.
        if (QStandardPaths::findExecutable("ffprobe").isEmpty())
            QSKIP("ffprobe is needed to inspect the recorded file");
    }

    void recordsPausesAndFinishesAPlayableFile_data() {
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("minGain");
        QTest::addColumn<double>("maxGain");
        // A sine at 0.5 is about -9 dBFS before gain control, at 0.05 about -29 dBFS.
        QTest::newRow("loud source") << 0.5 << 0.8 << 1.4;
        // The two gain ranges do not overlap, so a computeGain that ignored the levels and
        // returned one constant could not pass both rows.
        QTest::newRow("quiet source") << 0.05 << 2.5 << 3.0;
    }

    void recordsPausesAndFinishesAPlayableFile() {
        QFETCH(double, volume);
        QFETCH(double, minGain);
        QFETCH(double, maxGain);
        FakeAppDirectories dirs;
        auto recorder = std::make_shared<GstAudioRecorder>(testSource(volume));
        QCOMPARE(awaitTask(recorder->microphoneAccess()), MicrophoneAccess::granted);
        const QString path = dirs.documentsDirectory() + "/recording_1.m4a";
        QList<double> levels;
        // Collects the levels that computeGain gets later; the slot runs while the event loop
        // turns in the waits and in awaitTask.
        connect(recorder.get(), &AudioRecorder::amplitudeSampled, this,
                [&](double dbfs) { levels << dbfs; });

        awaitTask(recorder->start(path));
        // These 2 s and the 1 s after resume make 3 s of recorded time, or about 15 levels at one
        // per 200 ms. Were the 1 s pause recorded too, there would be about 20 levels and 4 s of
        // audio, beyond the limits of 18 and 3.5 checked below.
        QTest::qWait(2000);
        awaitTask(recorder->pause());
        const qsizetype levelsAtPause = levels.size();
        QTest::qWait(1000);
        // One late level is tolerated, as it may already be on its way when pause completes. A
        // meter that kept running would add about five in this second.
        QVERIFY2(levels.size() <= levelsAtPause + 1, "levels keep coming while paused");
        awaitTask(recorder->resume());
        QTest::qWait(1000);
        QCOMPARE(awaitTask(recorder->stop()), std::optional<QString>(path));

        // One level every 200 ms of recorded time, none for the pause.
        QVERIFY2(levels.size() >= 12 && levels.size() <= 18,
                 qPrintable(QString::number(levels.size())));
        const double gain = RecordingService::computeGain(levels);
        QVERIFY2(gain >= minGain && gain <= maxGain, qPrintable(QString::number(gain)));

        const QJsonObject info = probeMedia(path);
        const QJsonObject stream = info["streams"].toArray().first().toObject();
        QCOMPARE(stream["codec_name"].toString(), "aac");
        QCOMPARE(stream["profile"].toString(), "LC");
        // ffprobe writes the sample rate and the duration as JSON strings but the channel count as
        // a number, hence the different conversions.
        QCOMPARE(stream["sample_rate"].toString(), "44100");
        QCOMPARE(stream["channels"].toInt(), 1);
        const double seconds = info["format"].toObject()["duration"].toString().toDouble();
        QVERIFY2(seconds > 2.7 && seconds < 3.5, qPrintable(QString::number(seconds)));
        // Its fragments joined under one index: of a file left in fragments, the player would
        // take the first fragment's length for the whole.
        GstAudioPlayer player(QString(), QStringLiteral("fakesink"));
        // The fakesink lets the player load the file without an audio device. Its length comes in
        // microseconds, so it is divided by 1e6 to compare with ffprobe's seconds.
        const std::optional<std::chrono::microseconds> length = awaitTask(player.setFilePath(path));
        QVERIFY(length.has_value());
        QVERIFY2(std::abs(double(length->count()) / 1e6 - seconds) < 0.05,
                 qPrintable(QString::number(double(length->count()) / 1e6)));
        // The length the recorder counted is the file's, pause included.
        const double recorded = double(recorder->recorded().count()) / 1e6;
        QVERIFY2(std::abs(recorded - seconds) < 0.1,
                 qPrintable(
                     QStringLiteral("%1 s counted, %2 s in the file").arg(recorded).arg(seconds)));
    }

    // A cancel while a stop finishes the file stops a second time; that second stop must neither
    // wait for an end-of-stream of its own nor leave a failure that fails the next start.
    void secondStopWaitsForTheFirstAndTheNextStartWorks() {
        FakeAppDirectories dirs;
        GstAudioRecorder recorder(testSource(0.3));
        const QString path = dirs.documentsDirectory() + "/recording_10.m4a";
        awaitTask(recorder.start(path));
        QTest::qWait(500);
        QElapsedTimer clock;
        clock.start();
        // A QCoro task starts running when it is called, so this first stop is already under way,
        // though not yet awaited, when the second one is made.
        QCoro::Task<std::optional<QString>> first = recorder.stop();
        // The overlapping stop yields no path; only the first caller receives the file. The 3000
        // ms limit below covers both stops together.
        QCOMPARE(awaitTask(recorder.stop()), std::optional<QString>());
        QCOMPARE(awaitTask(std::move(first)), std::optional<QString>(path));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));

        const QString next = dirs.documentsDirectory() + "/recording_11.m4a";
        awaitTask(recorder.start(next));
        QTest::qWait(300);
        QCOMPARE(awaitTask(recorder.stop()), std::optional<QString>(next));
    }

    void stopFromPauseFinishesTheFile() {
        FakeAppDirectories dirs;
        GstAudioRecorder recorder(testSource(0.3));
        const QString path = dirs.documentsDirectory() + "/recording_2.m4a";
        awaitTask(recorder.start(path));
        QTest::qWait(1000);
        awaitTask(recorder.pause());
        // Stops without resuming first, so the file must hold just the second recorded before the
        // pause.
        QCOMPARE(awaitTask(recorder.stop()), std::optional<QString>(path));
        const double seconds =
            probeMedia(path)["format"].toObject()["duration"].toString().toDouble();
        QVERIFY2(seconds > 0.7 && seconds < 1.4, qPrintable(QString::number(seconds)));
        // Nothing is left to stop.
        QCOMPARE(awaitTask(recorder.stop()), std::optional<QString>());
    }

    void cancelDeletesThePartialFile() {
        auto dirs = std::make_shared<FakeAppDirectories>();
        RecordingService service(std::make_shared<GstAudioRecorder>(testSource(0.3)), dirs);
        const QString path = service.generateFilePath("recording_3");
        awaitTask(service.startRecording(path));
        QTest::qWait(500);
        // The file has to be there before the cancel, or its absence afterwards would prove
        // nothing.
        QVERIFY(QFile::exists(path));
        awaitTask(service.cancelRecording(path));
        QVERIFY(!QFile::exists(path));
    }

    void releaseDiscardsARecordingInProgress() {
        FakeAppDirectories dirs;
        GstAudioRecorder recorder(testSource(0.3));
        const QString path = dirs.documentsDirectory() + "/recording_4.m4a";
        awaitTask(recorder.start(path));
        QTest::qWait(300);
        // No stop comes first: release alone has to end the recording and delete its file.
        awaitTask(recorder.release());
        QVERIFY(!QFile::exists(path));
    }

    void unwritableTargetFailsCleanly_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("read-only directory") << "readonly";
        QTest::newRow("directory is a file") << "notadir";
    }

    void unwritableTargetFailsCleanly() {
        QFETCH(QString, kind);
        FakeAppDirectories dirs;
        const QString dir = dirs.documentsDirectory() + "/target";
        if (kind == "readonly") {
            if (geteuid() == 0)
                QSKIP("permissions do not bind root");
            // Read and execute without write let the owner enter the directory but not create a
            // file in it.
            QVERIFY(QDir().mkpath(dir));
            QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
        } else {
            // With a plain file in the directory's place, no path below it can be opened.
            QFile file(dir);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        GstAudioRecorder recorder(testSource(0.3));
        const QString path = dir + "/recording_5.m4a";
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(recorder.start(path)));
        QVERIFY(!QFile::exists(path));
        // The recorder is free for the next attempt.
        const QString good = dirs.documentsDirectory() + "/recording_6.m4a";
        awaitTask(recorder.start(good));
        QTest::qWait(300);
        QCOMPARE(awaitTask(recorder.stop()), std::optional<QString>(good));
        // Gives the owner write permission back after the read-only row.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void writeFailureLeavesNoFile() {
        FakeAppDirectories dirs;
        // Every write to /dev/full fails as on a full disk; the link stands for the file.
        const QString path = dirs.documentsDirectory() + "/recording_7.m4a";
        QVERIFY(QFile::link("/dev/full", path));
        GstAudioRecorder recorder(testSource(0.3));
        // The write error may surface in start or only in stop, when remaining data is written, so
        // both calls sit in one try block and either may throw.
        bool failed = false;
        try {
            awaitTask(recorder.start(path));
            QTest::qWait(500);
            awaitTask(recorder.stop());
        } catch (const PlatformError&) {
            failed = true;
        }
        QVERIFY(failed);
        // Asks about the link itself, since an existence check would follow it to /dev/full. The
        // next check makes sure that the link was removed and not its target.
        QVERIFY(!QFileInfo(path).isSymLink());
        QVERIFY(QFileInfo::exists("/dev/full"));
    }

    void lostSourcePausesAndKeepsTheAudio() {
        FakeAppDirectories dirs;
        // The source dies after one second of audio, like an unplugged microphone.
        GstAudioRecorder recorder(QStringLiteral("audiotestsrc is-live=true samplesperbuffer=4410 "
                                                 "volume=0.3 ! identity error-after=10"));
        // The spy is attached before start so that it is listening from the first moment of the
        // recording.
        QSignalSpy interrupted(&recorder, &AudioRecorder::interrupted);
        const QString path = dirs.documentsDirectory() + "/recording_9.m4a";
        awaitTask(recorder.start(path));
        QVERIFY(interrupted.wait(5000));
        // Resuming fails because the source is gone, yet that failure must not cost the audio: the
        // stop after it still returns the path.
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(recorder.resume()));
        QCOMPARE(awaitTask(recorder.stop()), std::optional<QString>(path));
        const double seconds =
            probeMedia(path)["format"].toObject()["duration"].toString().toDouble();
        // At 44100 Hz a buffer of 4410 samples lasts 0.1 s, so the ten buffers let through before
        // the error make about 1 s.
        QVERIFY2(seconds > 0.7 && seconds < 1.3, qPrintable(QString::number(seconds)));
    }

    void missingSourceIsNoPermissionAndFailsToStart() {
        FakeAppDirectories dirs;
        GstAudioRecorder recorder(QStringLiteral("nosuchcapturesource"));
        // An element that cannot be created must be reported as a missing device, not as refused
        // access.
        QCOMPARE(awaitTask(recorder.microphoneAccess()), MicrophoneAccess::noDevice);
        const QString path = dirs.documentsDirectory() + "/recording_8.m4a";
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(recorder.start(path)));
        QVERIFY(!QFile::exists(path));
    }
};

// The tests need an event loop for timers and signals but no display. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstGstAudioRecorder)
#include "tst_gst_audio_recorder.moc"
