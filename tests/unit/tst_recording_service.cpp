/*
 * Checks RecordingService over a fake recorder and a temporary set of folders: the gain computed
 * from sampled levels, the paths made for ids, the calls passed to the recorder with their log
 * entries, and the care taken before a file is deleted. Asynchronous calls are run to their end
 * with awaitTask, which also hands on their exceptions. The box helper and the constants made with
 * it build small MP4 files, finished and unfinished, for the clean-up done at startup.
 */
#include "await_task.h"
#include "fake_app_directories.h"
#include "fake_audio_recorder.h"
#include "log_capture.h"

#include "platform/platform_error.h"
#include "services/recording_service.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

const QString kSource = QStringLiteral("RecordingService");

// A failed QVERIFY returns from this helper only, not from the test that called it.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// An MP4 box: its size, its type, its content; a wide one gives its size in 64 bits.
QByteArray box(const char* type, const QByteArray& content = {}, bool wide = false) {
    QByteArray header;
    // Writes the number with its highest byte first, as MP4 wants it: 308 in four bytes becomes 00
    // 00 01 34.
    const auto append = [&header](quint64 value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            header.append(char(value >> (8 * i) & 0xff));
    };
    // The size counts the header too: 300 bytes of content make a box of 308, or 316 with the wide
    // header.
    const qsizetype size = (wide ? 16 : 8) + content.size();
    // A 32-bit size of 1 is the MP4 mark for a wide box, whose real size follows the type.
    append(wide ? 1 : quint64(size), 4);
    header.append(type, 4);
    if (wide)
        append(quint64(size), 8);
    return header + content;
}

const QByteArray kHead = box("ftyp", "M4A mp42isom") + box("free");
const QByteArray kAudio = box("mdat", QByteArray(300, 'a'));
// These constants are built at run time in the order they are written, so kTrack has to stand
// above the two indexes that contain it.
const QByteArray kTrack = box("trak", box("tkhd", QByteArray(84, 0)));
const QByteArray kIndex = box("moov", box("mvhd", QByteArray(100, 0)) + kTrack);
// The first fragment's index, which says that more follow.
const QByteArray kFirstIndex =
    box("moov", box("mvhd", QByteArray(100, 0)) + kTrack + box("mvex", box("trex")));
// Audio followed by its own small index (moof); a file that holds such pieces has not been
// finished.
const QByteArray kFragment = box("mdat", QByteArray(300, 'b')) + box("moof", box("mfhd"));

} // namespace

class TstRecordingService : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeAudioRecorder> recorder;
    // The service shares this object, so tests can ask it for the folder that the service uses.
    std::shared_ptr<FakeAppDirectories> dirs;
    std::unique_ptr<RecordingService> service;

private slots:
    void init() {
        recorder = std::make_shared<FakeAudioRecorder>();
        dirs = std::make_shared<FakeAppDirectories>();
        service = std::make_unique<RecordingService>(recorder, dirs);
    }

    void cleanup() {
        service.reset();
        recorder.reset();
        dirs.reset();
    }

    // The rows pin these rules: only finite levels above -50 dB count, at least three must remain
    // or the gain is 1.0, and their mean in decibels is brought to -16 dB, within 0.5 and 3.0. For
    // -20 that is 10^(4/20), about 1.585.
    void computeGain_data() {
        QTest::addColumn<QList<double>>("levels");
        QTest::addColumn<double>("gain");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("empty") << QList<double>{} << 1.0;
        QTest::newRow("two loud samples") << QList<double>{-6, -6} << 1.0;
        // 10 dB are missing, which would be a factor of about 3.16.
        QTest::newRow("-26 clamps to 3.0") << QList<double>{-26, -26, -26} << 3.0;
        QTest::newRow("-20") << QList<double>{-20, -20, -20} << 1.5848931924611136;
        QTest::newRow("-16") << QList<double>{-16, -16, -16} << 1.0;
        QTest::newRow("-10") << QList<double>{-10, -10, -10} << 0.5011872336272722;
        // Unclamped, the 10 dB too many would give about 0.32.
        QTest::newRow("-6 clamps to 0.5") << QList<double>{-6, -6, -6} << 0.5;
        QTest::newRow("only two above -50") << QList<double>{-60, -55, -20, -20} << 1.0;
        // Were the three samples at -50 counted, the mean would be -35 and the gain would hit the
        // limit of 3.0.
        QTest::newRow("exactly -50 dropped")
            << QList<double>{-50, -50, -50, -20, -20, -20} << 1.5848931924611136;
        // Two usable samples remain, one short of the three needed; a NaN or an infinity let into
        // the mean would spoil it.
        QTest::newRow("infinities and NaN dropped before counting")
            << QList<double>{-inf, -inf, nan, inf, -20, -20} << 1.0;
        // The mean of -10, -25 and -25 is -20 dB; averaging amplitudes would give about -16.9 dB
        // and a gain near 1.1.
        QTest::newRow("mean of decibels, not of amplitudes")
            << QList<double>{-10, -25, -25} << 1.5848931924611136;
    }

    void computeGain() {
        QFETCH(QList<double>, levels);
        QFETCH(double, gain);
        // QCOMPARE compares doubles with a small relative tolerance, so the last digits may
        // differ.
        QCOMPARE(RecordingService::computeGain(levels), gain);
    }

    void generateFilePathCreatesTheDirectoryOnce() {
        QVERIFY(!QDir(dirs->recordingsDirectory()).exists());
        const QString first = service->generateFilePath(QStringLiteral("recording_1700000000000"));
        QCOMPARE(first, dirs->recordingsDirectory() + "/recording_1700000000000.m4a");
        QVERIFY(QDir(dirs->recordingsDirectory()).exists());
        // This file shows that the second call leaves the existing directory and its content
        // alone.
        touch(dirs->recordingsDirectory() + "/keep.txt");
        const QString second = service->generateFilePath(QStringLiteral("recording_2"));
        QCOMPARE(second, dirs->recordingsDirectory() + "/recording_2.m4a");
        QVERIFY(QFile::exists(dirs->recordingsDirectory() + "/keep.txt"));
    }

    // An id becomes part of a path, so only "recording_" followed by digits to the very end is
    // accepted.
    void generateFilePathRefusesForeignIds_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("traversal") << "recording_1/../../evil";
        QTest::newRow("separator") << "recording_1/x";
        QTest::newRow("no digits") << "recording_";
        QTest::newRow("letters") << "recording_12a";
        QTest::newRow("catalogue id") << "formula1";
        // In a regular expression "$" also matches before a final line feed, so this row guards
        // the end of the pattern.
        QTest::newRow("trailing newline") << "recording_1\n";
    }

    void generateFilePathRefusesForeignIds() {
        QFETCH(QString, id);
        // The refusal is an exception, so no path comes back that a caller could go on to use.
        QVERIFY_THROWS_EXCEPTION(PlatformError, service->generateFilePath(id));
    }

    void startLogsAndStarts() {
        LogCapture log;
        const QString path = service->generateFilePath("recording_5");
        awaitTask(service->startRecording(path));
        QCOMPARE(recorder->calls(), QStringList{"start " + path});
        QCOMPARE(log.messages(), QStringList{"Recording started: " + path});
        QCOMPARE(log.entries().first().source, kSource);
    }

    // The recorder's report has to reach both the log, with its reason, and those connected to the
    // service's signal.
    void interruptionIsLoggedAndPassedOn() {
        QSignalSpy interrupted(service.get(), &RecordingService::interrupted);
        LogCapture log;
        recorder->interrupt("Could not read from the device");
        QCOMPARE(interrupted.size(), 1);
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries().first().source, kSource);
        QCOMPARE(log.entries().first().message, "Recording interrupted");
        QCOMPARE(log.entries().first().error,
                 std::optional<QString>("Could not read from the device"));
    }

    void failuresAreLoggedAndPassedOn_data() {
        // The operation travels as an int, which needs no metatype of its own, and is cast back in
        // the test.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("start") << int(FakeAudioRecorder::Operation::start)
                               << "Failed to start recording";
        QTest::newRow("pause") << int(FakeAudioRecorder::Operation::pause)
                               << "Failed to pause recording";
        QTest::newRow("resume") << int(FakeAudioRecorder::Operation::resume)
                                << "Failed to resume recording";
        QTest::newRow("stop") << int(FakeAudioRecorder::Operation::stop)
                              << "Failed to stop recording";
    }

    void failuresAreLoggedAndPassedOn() {
        QFETCH(int, operation);
        QFETCH(QString, message);
        const auto op = static_cast<FakeAudioRecorder::Operation>(operation);
        recorder->setFailing(op, true);
        LogCapture log;
        bool thrown = false;
        try {
            switch (op) {
            case FakeAudioRecorder::Operation::start:
                awaitTask(service->startRecording(service->generateFilePath("recording_1")));
                break;
            case FakeAudioRecorder::Operation::pause:
                // Pause, resume and stop are called without a start: the fake is set to fail, so
                // the outcome doesn't hang on a running recording.
                awaitTask(service->pauseRecording());
                break;
            case FakeAudioRecorder::Operation::resume:
                awaitTask(service->resumeRecording());
                break;
            case FakeAudioRecorder::Operation::stop:
                awaitTask(service->stopRecording());
                break;
            }
        } catch (const PlatformError&) {
            thrown = true;
        }
        QVERIFY(thrown);
        // The failure is logged once and still reaches the caller; making the path for the start
        // row adds no entry.
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries().first().message, message);
        QCOMPARE(log.entries().first().source, kSource);
        QVERIFY(log.entries().first().error.has_value());
    }

    void pauseResumeStopLog() {
        const QString path = service->generateFilePath("recording_7");
        awaitTask(service->startRecording(path));
        // Made after the start, so that its message is not among those compared below.
        LogCapture log;
        awaitTask(service->pauseRecording());
        awaitTask(service->resumeRecording());
        QCOMPARE(awaitTask(service->stopRecording()), std::optional<QString>(path));
        // With nothing left to stop, the result is an empty optional, logged as "null", and not an
        // error.
        QCOMPARE(awaitTask(service->stopRecording()), std::optional<QString>());
        QCOMPARE(log.messages(),
                 (QStringList{"Recording paused", "Recording resumed", "Recording stopped: " + path,
                              "Recording stopped: null"}));
    }

    void cancelDeletesTheFileEvenWhenStopFails() {
        const QString path = service->generateFilePath("recording_8");
        awaitTask(service->startRecording(path));
        // cancelRecording keeps the failed stop to itself: awaitTask would throw here otherwise,
        // and the deletion would never be reached.
        recorder->setFailing(FakeAudioRecorder::Operation::stop, true);
        LogCapture log;
        awaitTask(service->cancelRecording(path));
        QVERIFY(!QFile::exists(path));
        // The failed stop leaves no entry of its own.
        QCOMPARE(log.messages(), QStringList{"Deleted recording file: " + path});
    }

    void cancelWhenNotRecordingStillDeletes() {
        const QString path = service->generateFilePath("recording_9");
        touch(path);
        awaitTask(service->cancelRecording(path));
        QVERIFY(!QFile::exists(path));
        // The recorder is told to stop even though nothing was started.
        QCOMPARE(recorder->calls(), QStringList{"stop"});
    }

    // A file that is already gone counts as deleted, with neither an error nor a log entry.
    void deleteFileOfMissingFileIsSilent() {
        LogCapture log;
        awaitTask(service->deleteFile(service->generateFilePath("recording_3")));
        QVERIFY(log.entries().isEmpty());
    }

    // A path is accepted only if it leads to a file directly in the recordings directory whose
    // name is that of a recording. Each row breaks one part of this.
    void deleteFileRefusesPathsOutsideTheRecordingsDirectory_data() {
        QTest::addColumn<QString>("target");  // file that must survive, relative to documents
        QTest::addColumn<QString>("request"); // path handed to deleteFile
        QTest::newRow("sibling directory") << "recording_1.m4a"
                                           << "%1/recording_1.m4a";
        // The text of the path begins with the recordings directory, so comparing beginnings would
        // let it through.
        QTest::newRow("dot-dot") << "recording_1.m4a"
                                 << "%1/recordings/../recording_1.m4a";
        QTest::newRow("other name in the directory") << "recordings/notes.txt"
                                                     << "%1/recordings/notes.txt";
        // Name and place are right, but the link leads to a file in the documents folder.
        QTest::newRow("symlink out of the directory") << "precious.m4a"
                                                      << "%1/recordings/recording_2.m4a";
        // A relative path depends on the working directory, so it is refused even when the name is
        // that of a recording.
        QTest::newRow("relative path") << "recordings/recording_3.m4a"
                                       << "recording_3.m4a";
        QTest::newRow("nested below the directory") << "recordings/sub/recording_4.m4a"
                                                    << "%1/recordings/sub/recording_4.m4a";
    }

    void deleteFileRefusesPathsOutsideTheRecordingsDirectory() {
        QFETCH(QString, target);
        QFETCH(QString, request);
        const QString docs = dirs->documentsDirectory();
        service->generateFilePath("recording_1"); // makes the directory
        // Has to exist before touch can create the file of the nested row.
        QDir(docs).mkpath("recordings/sub");
        touch(docs + "/" + target);
        // Made for every row, though only the symlink row requests it; elsewhere its target may be
        // missing, which does no harm.
        QFile::link(docs + "/precious.m4a", docs + "/recordings/recording_2.m4a");
        // %1 stands for the documents folder, known only once the fake directories exist.
        const QString path = request.contains("%1") ? request.arg(docs) : request;
        LogCapture log;
        awaitTask(service->deleteFile(path));
        QVERIFY(QFile::exists(docs + "/" + target));
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries().first().message,
                 "Refused to delete a file outside the recordings directory: " + path);
    }

    // At startup: what a recording left unfinished goes, unless a saved recording refers to it,
    // which has the recorder finish it; finished files and others' files stay.
    void unfinishedFilesAreRemovedOrRecovered_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // Says whether the path is in the list of saved recordings handed to the service.
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("recovered");
        // A finished file ends in one whole index without "mvex"; that box announces fragments,
        // and the second file has it together with two of them.
        const QByteArray finished = kHead + kAudio + kIndex;
        const QByteArray fragments = kHead + kAudio + kFirstIndex + kFragment + kFragment;
        const QString ours = "recording_1.m4a";
        QTest::newRow("finished") << ours << finished << false << true << false;
        QTest::newRow("finished, saved") << ours << finished << true << true << false;
        // Whoever walks the boxes must read the 64-bit size here to find the index behind the
        // audio.
        QTest::newRow("finished, 64-bit sizes")
            << ours << kHead + box("mdat", QByteArray(300, 'a'), true) + kIndex << false << true
            << false;
        QTest::newRow("fragments") << ours << fragments << false << false << false;
        QTest::newRow("fragments, saved") << ours << fragments << true << true << true;
        // No fragment follows yet, but "mvex" in the index is enough to mark the file as
        // unfinished.
        QTest::newRow("first fragment only")
            << ours << kHead + kAudio + kFirstIndex << false << false << false;
        // A size of 0 means that the box runs to the end of the file, so no index can come after
        // it.
        QTest::newRow("before the first index")
            << ours << kHead + QByteArray::fromHex("00000000") + "mdat" + QByteArray(300, 'a')
            << false << false << false;
        // The index claims 216 bytes and only 206 are there, so finding its type is not enough: it
        // must also fit in the file.
        QTest::newRow("cut inside its index")
            << ours << finished.chopped(10) << false << false << false;
        QTest::newRow("empty") << ours << QByteArray() << false << false << false;
        // The content is unfinished, but the name isn't one the service gives, so the file is left
        // alone.
        QTest::newRow("not a recording's name")
            << "notes.m4a" << fragments << false << true << false;
    }

    void unfinishedFilesAreRemovedOrRecovered() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, saved);
        QFETCH(bool, kept);
        QFETCH(bool, recovered);
        const QString path = dirs->recordingsDirectory() + "/" + name;
        QVERIFY(QDir().mkpath(dirs->recordingsDirectory()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out the buffered bytes; otherwise the service could see a shorter file.
        file.close();
        LogCapture log;
        service->removeUnfinishedFiles(saved ? QStringList{path} : QStringList{});
        QCOMPARE(QFile::exists(path), kept);
        QCOMPARE(recorder->calls(), recovered ? QStringList{"recover " + path} : QStringList{});
        // The message may come only after the call has returned, once the recorder has finished
        // the file, so this waits for it.
        QTRY_COMPARE(log.messages(),
                     recovered ? QStringList{"Finished unfinished recording file: " + path}
                     : kept    ? QStringList{}
                               : QStringList{"Removed unfinished recording file: " + path});
    }

    void forwardsLevels() {
        QSignalSpy spy(service.get(), &RecordingService::amplitudeSampled);
        recorder->emitLevel(-23.5);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toDouble(), -23.5);
    }

    void disposeReleasesTheRecorder() {
        // Disposing passes a single release on to the recorder, and no stop, when nothing is being
        // recorded.
        awaitTask(service->dispose());
        QCOMPARE(recorder->calls(), QStringList{"release"});
    }
};

QTEST_GUILESS_MAIN(TstRecordingService)
#include "tst_recording_service.moc"
