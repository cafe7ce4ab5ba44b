// Faults of the data directory while recording: a full disk and a read-only directory. The
// failure reaches the caller and the log; recordings stored before stay intact.
#include "await_task.h"
#include "fake_app_directories.h"
#include "log_capture.h"
#include "platform/gst_audio_recorder.h"
#include "platform/platform_error.h"
#include "services/recording_service.h"
#include "small_filesystem.h"

#include <QFile>
#include <QTest>

namespace {

// A live source is paced by the clock, so the recording grows in real time and the waits in the
// tests decide how much is written.
QString testSource() {
    return QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=0.3");
}

// A file that cannot be opened reads as empty, so a lost recording fails the comparison with the
// 16 KiB of m_earlier.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstFaultsStorage : public QObject {
    Q_OBJECT

    QByteArray m_earlier = QByteArray(16 * 1024, 'r');

    // A recordings directory on its own small filesystem, holding one earlier recording.
    bool prepare(SmallFilesystem& fs, const FakeAppDirectories& dirs) {
        // Without the mount the earlier recording would land on the ordinary disk, where neither
        // fault can be produced, so the caller skips the test.
        if (!fs.mounted())
            return false;
        QFile earlier(dirs.recordingsDirectory() + "/recording_1.m4a");
        // The file is flushed and closed when it goes out of scope here, before a caller turns the
        // filesystem read-only.
        return earlier.open(QIODevice::WriteOnly) && earlier.write(m_earlier) == m_earlier.size();
    }

private slots:
    void recordingOnFullDiskFailsAndKeepsEarlierRecordings() {
        auto dirs = std::make_shared<FakeAppDirectories>();
        SmallFilesystem fs(dirs->recordingsDirectory(), "64k");
        if (!prepare(fs, *dirs))
            QSKIP("cannot mount a small filesystem here");
        LogCapture log;
        RecordingService service(std::make_shared<GstAudioRecorder>(testSource()), dirs);
        const QString path = service.generateFilePath("recording_2");
        // 128 kbit/s fills the remaining 48 KiB in about three seconds.
        bool failed = false;
        // The full disk may show up while recording starts or only when it is stopped, so both
        // calls share one flag. Another exception type is not caught and fails the test.
        try {
            awaitTask(service.startRecording(path));
            // At 16000 bytes a second, 48 KiB lasts about 3.1 s; five seconds leaves a margin of
            // nearly two.
            QTest::qWait(5000);
            awaitTask(service.stopRecording());
        } catch (const PlatformError&) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(log.contains("RecordingService", "Failed to stop recording") ||
                log.contains("RecordingService", "Failed to start recording"));
        // The failed attempt may leave a partial file. Cancelling has to clear it away without
        // throwing, and without touching the earlier recording.
        awaitTask(service.cancelRecording(path));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(readAll(dirs->recordingsDirectory() + "/recording_1.m4a"), m_earlier);
        // The recorder is usable again once there is room.
        QVERIFY(QFile::remove(dirs->recordingsDirectory() + "/recording_1.m4a"));
        awaitTask(service.startRecording(path));
        // 300 ms comes to roughly 5 KB at this bitrate, far below the space just freed.
        QTest::qWait(300);
        QCOMPARE(awaitTask(service.stopRecording()), std::optional<QString>(path));
        QVERIFY(QFileInfo(path).size() > 0);
    }

    void recordingIntoReadOnlyDirectoryFails() {
        auto dirs = std::make_shared<FakeAppDirectories>();
        SmallFilesystem fs(dirs->recordingsDirectory(), "1m");
        // The order matters: prepare() has to write the earlier recording while the directory
        // still accepts files. With 1 MiB of room, lack of space cannot be what makes the start
        // fail.
        if (!prepare(fs, *dirs) || !fs.makeReadOnly())
            QSKIP("cannot mount a small filesystem here");
        LogCapture log;
        RecordingService service(std::make_shared<GstAudioRecorder>(testSource()), dirs);
        const QString path = service.generateFilePath("recording_2");
        // Here the start itself must fail, unlike on the full disk, where the error may wait until
        // the stop.
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(service.startRecording(path)));
        QVERIFY(log.contains("RecordingService", "Failed to start recording"));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(readAll(dirs->recordingsDirectory() + "/recording_1.m4a"), m_earlier);
    }
};

QTEST_GUILESS_MAIN(TstFaultsStorage)
#include "tst_faults_storage.moc"
