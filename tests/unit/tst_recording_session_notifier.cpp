/*
 * Follows a recording session through start, pause, resume, stop, cancel and interruption, with a
 * real RecordingService over a fake recorder. Time never passes by itself: tests add captured
 * audio to the recorder and fire the ticker by hand. This keeps apart the two lengths the session
 * deals with, the elapsed time shown, in whole tenths and up to a minute, and the exact duration
 * returned by stopRecording. Id times come from a clock the tests can move.
 */
#include "await_task.h"
#include "fake_app_directories.h"
#include "fake_audio_recorder.h"
#include "fake_periodic_timer.h"

#include "platform/platform_error.h"
#include "providers/recording_session_notifier.h"
#include "providers/state_scope.h"
#include "services/recording_service.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

class TstRecordingSessionNotifier : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeAudioRecorder> recorder;
    std::shared_ptr<FakeAppDirectories> dirs;
    std::unique_ptr<StateScope> scope;
    FakePeriodicTimers timers;
    // Read again at each start through the lambda given in init, so a test can move it between two
    // recordings.
    qint64 now = 1700000000000;
    std::unique_ptr<RecordingSessionNotifier> notifier;

    // Each tick comes after another 100 ms of captured audio.
    void fire(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            // The audio comes before the tick, because the tick reads the captured length. A
            // ticker must be running here: after a pause or a stop, current() is null.
            recorder->capture(100ms);
            timers.current()->fire();
        }
    }

private slots:
    void init() {
        recorder = std::make_shared<FakeAudioRecorder>();
        dirs = std::make_shared<FakeAppDirectories>();
        scope = std::make_unique<StateScope>();
        scope->overrideWith<RecordingService>(QStringLiteral("recordingServiceProvider"),
                                              std::make_shared<RecordingService>(recorder, dirs));
        // The member outlives a single test, so its count of timers made has to start again, and
        // before the notifier takes its factory.
        timers = FakePeriodicTimers();
        notifier = std::make_unique<RecordingSessionNotifier>(*scope, timers.factory(),
                                                              [this] { return now; });
    }

    void cleanup() {
        // The notifier holds on to the scope, and the scope to the service, so they go in this
        // order.
        notifier.reset();
        scope.reset();
        recorder.reset();
        dirs.reset();
    }

    void startsRecordingWithATimeBasedId() {
        QSignalSpy changes(notifier.get(), &RecordingSessionNotifier::stateChanged);
        awaitTask(notifier->startRecording());
        const QString path = dirs->recordingsDirectory() + "/recording_1700000000000.m4a";
        QCOMPARE(notifier->state(),
                 RecordingSessionState(RecordingSessionStatus::recording, 0us, path));
        // One change only: observers see no state between idle and recording.
        QCOMPARE(changes.size(), 1);
        QVERIFY(QFile::exists(path));
        QCOMPARE(timers.current()->period(), 100ms);
    }

    // The dialog asked before; asking again would hold up the microphone for nothing.
    void startAsksNoPermission() {
        awaitTask(notifier->startRecording());
        QVERIFY(notifier->state().isRecording());
        QCOMPARE(recorder->permissionChecks(), 0);
    }

    // The exception reaches the caller, and because the ticker is made only after the recorder has
    // started, there is none to clean up.
    void failedStartPassesOutAndKeepsIdle() {
        recorder->setFailing(FakeAudioRecorder::Operation::start, true);
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(notifier->startRecording()));
        QCOMPARE(notifier->state(), RecordingSessionState());
        QCOMPARE(timers.made(), 0);
    }

    void elapsedIsCappedAtSixtySeconds() {
        awaitTask(notifier->startRecording());
        // Made after the start, whose own change is therefore not counted below.
        QSignalSpy changes(notifier.get(), &RecordingSessionNotifier::stateChanged);
        // 599 ticks of 100 ms give 59.9 s, the last value below the cap.
        fire(599);
        QCOMPARE(notifier->state().elapsed(), std::chrono::microseconds(59900ms));
        fire(1);
        QCOMPARE(notifier->state().elapsed(), std::chrono::microseconds(60s));
        fire(5);
        QCOMPARE(notifier->state().elapsed(), std::chrono::microseconds(60s));
        // 599 + 1 + 5 ticks.
        QCOMPARE(changes.size(), 605); // every tick replaces the state, also at the cap
        QVERIFY(notifier->state().isRecording());
    }

    // The time shown is the file's length in whole tenths; the part of a tick before a pause
    // stays in the file and in the stored duration.
    void pauseAndResumeLoseNothing() {
        awaitTask(notifier->startRecording());
        fire(123);
        recorder->capture(50ms);
        awaitTask(notifier->pauseRecording());
        // 12350 ms are captured and shown as 12300, cut down and not rounded.
        QCOMPARE(notifier->state().elapsed(), std::chrono::microseconds(12300ms));
        QVERIFY(notifier->state().isPaused());
        QVERIFY(timers.current() == nullptr); // the ticker is gone

        awaitTask(notifier->resumeRecording());
        QVERIFY(notifier->state().isRecording());
        QCOMPARE(notifier->state().elapsed(), std::chrono::microseconds(12300ms));
        // Resuming makes a new ticker; the one from the start is not used again.
        QCOMPARE(timers.made(), 2);
        QCOMPARE(timers.current()->period(), 100ms);
        fire(1);
        // 12450 ms are in the file by now. Counting ticks would show 12400 as well, but only the
        // recorder's length gives the 12450 returned below.
        QCOMPARE(notifier->state().elapsed(), std::chrono::microseconds(12400ms));
        QCOMPARE(awaitTask(notifier->stopRecording()).duration, std::chrono::microseconds(12450ms));
    }

    // A busy event loop delays or drops ticks; the time shown catches up with the file.
    void lateTicksShowTheWholeRecording() {
        awaitTask(notifier->startRecording());
        recorder->capture(1730ms);
        // A single tick after 1730 ms shows 1700 ms, so the time is read from the recorder and not
        // added up tick by tick.
        timers.current()->fire();
        QCOMPARE(notifier->state().elapsed(), std::chrono::microseconds(1700ms));
        recorder->capture(1270ms);
        // The last 1270 ms had no tick at all and still count: 1730 + 1270 = 3000 ms.
        QCOMPARE(awaitTask(notifier->stopRecording()).duration, std::chrono::microseconds(3s));
    }

    // The ticker may go only once the recorder has really paused; if it went first, the time shown
    // would freeze while the microphone still ran.
    void failedPauseKeepsTicking() {
        awaitTask(notifier->startRecording());
        recorder->setFailing(FakeAudioRecorder::Operation::pause, true);
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(notifier->pauseRecording()));
        QVERIFY(notifier->state().isRecording());
        fire(1);
        QCOMPARE(notifier->state().elapsed(), std::chrono::microseconds(100ms));
    }

    void stopReturnsTheRecordingAndGoesIdle() {
        awaitTask(notifier->startRecording());
        // Read before the stop, which resets the state and with it the path.
        const QString path = *notifier->state().filePath();
        fire(42);
        // The sample at -70 is left out; the other three have a mean of -20 dB, which gives the
        // gain below.
        for (double level : {-20.0, -20.0, -20.0, -70.0})
            recorder->emitLevel(level);
        const RecordingResult result = awaitTask(notifier->stopRecording());
        QCOMPARE(result.duration, std::chrono::microseconds(4200ms));
        QCOMPARE(result.filePath, std::optional<QString>(path));
        QCOMPARE(result.volumeGain, 1.5848931924611136);
        QCOMPARE(notifier->state(), RecordingSessionState());
        // Going idle clears the session, not the file: it now belongs to whoever receives the
        // result.
        QVERIFY(QFile::exists(path));
        QVERIFY(timers.current() == nullptr);
    }

    // The time shown stops with the microphone; what was captured stays the recording's.
    void interruptionStopsTheTimeAndKeepsTheRecording() {
        awaitTask(notifier->startRecording());
        fire(20);
        recorder->capture(70ms);
        QSignalSpy interrupted(notifier.get(), &RecordingSessionNotifier::interrupted);
        recorder->interrupt("The device went away");
        QCOMPARE(interrupted.size(), 1);
        QVERIFY(timers.current() == nullptr);
        // 2070 ms were captured, shown as 2 s; the remaining 70 ms appear in the result's
        // duration.
        QCOMPARE(notifier->state().elapsed(), std::chrono::microseconds(2s));
        // An interruption does not end the session: stopRecording must still be called to get the
        // file and to go idle.
        const RecordingResult result = awaitTask(notifier->stopRecording());
        QCOMPARE(result.duration, std::chrono::microseconds(2070ms));
        QVERIFY(result.filePath.has_value());
        // Once idle, a late report concerns no recording.
        recorder->interrupt("The device went away");
        QCOMPARE(interrupted.size(), 1);
    }

    void quietRecordingGetsUnitGain() {
        awaitTask(notifier->startRecording());
        // No sample lies above -50 dB, so there is nothing to compute a gain from.
        for (double level : {-50.0, -60.0, -80.0, -50.0})
            recorder->emitLevel(level);
        QCOMPARE(awaitTask(notifier->stopRecording()).volumeGain, 1.0);
    }

    void failedStopKeepsStatusAndElapsed() {
        awaitTask(notifier->startRecording());
        fire(10);
        recorder->setFailing(FakeAudioRecorder::Operation::stop, true);
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(notifier->stopRecording()));
        QVERIFY(notifier->state().isRecording());
        QCOMPARE(notifier->state().elapsed(), std::chrono::microseconds(1s));
        // The ticker is gone although the status is still recording, so the time shown stays at 1
        // s.
        QVERIFY(timers.current() == nullptr);
    }

    void cancelWhilePausedDeletesTheFile() {
        awaitTask(notifier->startRecording());
        const QString path = *notifier->state().filePath();
        // The pause shows that cancelling needs no resume first: the recorder is stopped straight
        // from there and the file is then deleted.
        awaitTask(notifier->pauseRecording());
        awaitTask(notifier->cancelRecording());
        QCOMPARE(notifier->state(), RecordingSessionState());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(recorder->calls().last(), QStringLiteral("stop"));
    }

    void cancelWhenIdleOnlyResets() {
        QSignalSpy changes(notifier.get(), &RecordingSessionNotifier::stateChanged);
        awaitTask(notifier->cancelRecording());
        QCOMPARE(notifier->state(), RecordingSessionState());
        // A change is announced even though the new state equals the old one.
        QCOMPARE(changes.size(), 1);
        // Without a session there is no path to delete, so the recorder is not even asked to stop.
        QVERIFY(recorder->calls().isEmpty());
    }

    void secondStartBeginsAfresh() {
        awaitTask(notifier->startRecording());
        fire(30);
        recorder->emitLevel(-10.0);
        recorder->emitLevel(-10.0);
        awaitTask(notifier->stopRecording());

        // Five seconds on, the new id ends in 5000 and the second file cannot take the place of
        // the first.
        now += 5000;
        awaitTask(notifier->startRecording());
        QCOMPARE(notifier->state().elapsed(), std::chrono::microseconds(0us));
        QVERIFY(notifier->state().filePath()->endsWith("/recording_1700000005000.m4a"));
        // Samples of the first recording must not count: two new loud ones are too few.
        recorder->emitLevel(-10.0);
        recorder->emitLevel(-10.0);
        fire(1);
        const RecordingResult result = awaitTask(notifier->stopRecording());
        QCOMPARE(result.duration, std::chrono::microseconds(100ms));
        // With the earlier samples kept there would be four at -10 dB and a gain of about 0.5.
        QCOMPARE(result.volumeGain, 1.0);
    }
};

QTEST_GUILESS_MAIN(TstRecordingSessionNotifier)
#include "tst_recording_session_notifier.moc"
