// The process is killed while it records. The next start finds the unfinished file, which no
// saved recording refers to, and removes it; finished recordings stay, saved or not.
#include "await_task.h"
#include "fake_app_directories.h"
#include "log_capture.h"
#include "platform/gst_audio_recorder.h"
#include "services/recording_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {

constexpr auto kRecordUntilKilled = "--record-until-killed";

QString testSource() {
    return QStringLiteral("audiotestsrc is-live=true wave=sine freq=440 volume=0.3");
}

// The child's side: records into the given file until the parent kills it.
int recordUntilKilled(const QString& path) {
    GstAudioRecorder recorder(testSource());
    try {
        awaitTask(recorder.start(path));
    } catch (const std::exception&) {
        return 1;
    }
    return QCoreApplication::exec();
}

} // namespace

class TstFaultsInterruptedRecording : public QObject {
    Q_OBJECT

private slots:
    void nextStartRemovesOnlyTheUnfinishedFile() {
        auto dirs = std::make_shared<FakeAppDirectories>();
        RecordingService service(std::make_shared<GstAudioRecorder>(testSource()), dirs);
        const QString saved = service.generateFilePath("recording_1");
        const QString unsaved = service.generateFilePath("recording_2");
        const QString interrupted = service.generateFilePath("recording_3");
        for (const QString& path : {saved, unsaved}) {
            awaitTask(service.startRecording(path));
            QTest::qWait(400);
            QCOMPARE(awaitTask(service.stopRecording()), std::optional<QString>(path));
        }

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {kRecordUntilKilled, interrupted});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(interrupted).size() > 4096, 15000);
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFile::exists(interrupted));

        // The next start, with a library that holds only the first recording.
        LogCapture log;
        RecordingService next(std::make_shared<GstAudioRecorder>(testSource()), dirs);
        next.removeUnfinishedFiles({saved});
        QVERIFY(!QFile::exists(interrupted));
        QVERIFY(
            log.contains("RecordingService", "Removed unfinished recording file: " + interrupted));
        QVERIFY(QFileInfo(saved).size() > 0);
        QVERIFY(QFileInfo(unsaved).size() > 0);

        // A saved recording is never removed, finished or not.
        QFile cut(interrupted);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(QByteArray("\0\0\0\x18"
                             "ftypM4A ",
                             12));
        cut.close();
        next.removeUnfinishedFiles({saved, interrupted});
        QVERIFY(QFile::exists(interrupted));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], kRecordUntilKilled) == 0)
        return recordUntilKilled(QString::fromLocal8Bit(argv[2]));
    TstFaultsInterruptedRecording test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults_interrupted_recording.moc"
