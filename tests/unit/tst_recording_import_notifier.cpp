/*
 * Checks how RecordingImportNotifier turns files from outside into library recordings. The
 * importer, the recorder, the folders and the preferences are fakes, while the library and
 * RecordingService are the real ones, reached through a StateScope. A conversion ends only when a
 * test calls finish or fail on the fake importer, so the tests can look at the state, the queue
 * and the library between two files. The clock stands still, which makes ids and target paths
 * predictable.
 */
#include "fake_app_directories.h"
#include "fake_audio_importer.h"
#include "fake_audio_recorder.h"
#include "fake_preferences_store.h"
#include "log_capture.h"

#include "providers/recording_import_notifier.h"
#include "providers/recordings_notifier.h"
#include "providers/state_scope.h"
#include "services/recording_service.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// Lets the two types serve as columns of the data-driven tests below.
Q_DECLARE_METATYPE(ImportFailure)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The ids of imported recordings are built from this time in milliseconds.
constexpr qint64 kNow = 1734300000000;
const QString kSource = QStringLiteral("RecordingImportNotifier");

// Five equal samples have that level as their mean and are enough for a gain to be computed, as
// long as the level is above -50 dB.
ImportedAudio audio(std::chrono::microseconds duration, double level) {
    return {duration, QList<double>(5, level)};
}

} // namespace

class TstRecordingImportNotifier : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeAudioImporter> importer;
    // Shared with the RecordingService made in init, so that expected paths are built from the
    // same folder.
    std::shared_ptr<FakeAppDirectories> dirs;
    std::unique_ptr<StateScope> scope;
    std::unique_ptr<RecordingImportNotifier> notifier;

    RecordingsNotifier& library() { return recordingsProvider(*scope); }

    // The file need not exist, as the fake importer only notes the request; the folder's name
    // checks that letters outside ASCII survive the trip from URL to path.
    QUrl file(const QString& name) { return QUrl::fromLocalFile("/home/ana/Muzică/" + name); }

    // Numbers go on from the library's present size, so fillLibrary(9) followed later by
    // fillLibrary(1) adds recording_10 and not a second recording_1.
    void fillLibrary(int count) {
        for (int i = 0; i < count; ++i) {
            const qsizetype n = library().state().size() + 1;
            library().add(CustomRecording(QStringLiteral("recording_%1").arg(n),
                                          QStringLiteral("R%1").arg(n), "/r/x.m4a", 3s,
                                          LocalDateTime::now()));
        }
    }

private slots:
    // Runs before each test and each data row. The overrides have to be in place before the
    // notifier is made, since it works with the providers of this scope.
    void init() {
        importer = std::make_shared<FakeAudioImporter>();
        dirs = std::make_shared<FakeAppDirectories>();
        scope = std::make_unique<StateScope>();
        scope->overrideWith<PreferencesStore>(QStringLiteral("sharedPreferencesProvider"),
                                              std::make_shared<FakePreferencesStore>());
        scope->overrideWith<RecordingService>(
            QStringLiteral("recordingServiceProvider"),
            std::make_shared<RecordingService>(std::make_shared<FakeAudioRecorder>(), dirs));
        notifier = std::make_unique<RecordingImportNotifier>(*scope, importer, [] { return kNow; });
    }

    void cleanup() {
        // The notifier was given a reference to the scope, so it goes first.
        notifier.reset();
        scope.reset();
    }

    void importsFilesOneAfterAnother() {
        QSignalSpy changes(notifier.get(), &RecordingImportNotifier::stateChanged);
        notifier->importFiles({file("Formula de la profesor.mp3"), file("a doua.ogg")});
        QCOMPARE(notifier->state().importing(), "Formula de la profesor.mp3");
        // Only one conversion is under way; the second file waits in the queue.
        QCOMPARE(importer->pending(), 1);
        const FakeAudioImporter::Request first = importer->requests().first();
        QCOMPARE(first.source, "/home/ana/Muzică/Formula de la profesor.mp3");
        QCOMPARE(first.target, dirs->recordingsDirectory() + "/recording_1734300000000.m4a");
        QCOMPARE(first.maxDuration, std::chrono::microseconds(60s));

        importer->finish(audio(3200ms, -20.0));
        QCOMPARE(library().state().size(), 1);
        const CustomRecording imported = library().state().first();
        QCOMPARE(imported.id(), "recording_1734300000000");
        QCOMPARE(imported.name(), "Formula de la profesor");
        QCOMPARE(imported.filePath(), first.target);
        QCOMPARE(imported.duration(), std::chrono::microseconds(3200ms));
        // As for a microphone recording at -20 dBFS.
        QCOMPARE(imported.volumeGain(), 1.5848931924611136);
        QCOMPARE(notifier->state().importing(), "a doua.ogg");
        // The clock has not moved: the second recording takes the next free id.
        QCOMPARE(importer->requests().last().target,
                 dirs->recordingsDirectory() + "/recording_1734300000001.m4a");

        // Samples at -60 dB are too quiet to count, so the gain stays at 1.0 and is not raised.
        importer->finish(audio(59s, -60.0));
        QCOMPARE(library().state().size(), 2);
        QCOMPARE(library().state().last().name(), "a doua");
        QCOMPARE(library().state().last().volumeGain(), 1.0);
        QVERIFY(!notifier->state().isBusy());
        QCOMPARE(notifier->state().message(), QString());
        // One change names the first file, one names the second, and the last returns to idle.
        QCOMPARE(changes.count(), 3);
    }

    void aFileThatFailsAddsNothingAndSaysWhy_data() {
        QTest::addColumn<ImportFailure>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("too long") << ImportFailure::tooLong
                                  << "Fișierul „cântec.mp3” este mai lung de 1:00.";
        QTest::newRow("unreadable")
            << ImportFailure::unreadable << "Fișierul „cântec.mp3” nu poate fi citit.";
        QTest::newRow("no audio") << ImportFailure::noAudio
                                  << "Fișierul „cântec.mp3” nu conține sunet.";
        QTest::newRow("not written")
            << ImportFailure::notWritten
            << "Fișierul „cântec.mp3” nu a putut fi salvat ca înregistrare.";
    }

    void aFileThatFailsAddsNothingAndSaysWhy() {
        QFETCH(ImportFailure, failure);
        QFETCH(QString, message);
        LogCapture log;
        // The good file after the bad one shows that a failure neither stops the queue nor has its
        // message wiped by a later success.
        notifier->importFiles({file("cântec.mp3"), file("bun.wav")});
        importer->fail(failure);
        importer->finish(audio(5s, -16.0));
        QCOMPARE(library().state().size(), 1);
        QCOMPARE(library().state().first().name(), "bun");
        QCOMPARE(notifier->state().message(), message);
        const QList<LogEntry> entries = log.from(kSource);
        // One entry for the failure, with its error, and one for the import that followed.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].message, "Failed to import recording: /home/ana/Muzică/cântec.mp3");
        QVERIFY(entries[0].error.has_value());
        QVERIFY(entries[1].message.startsWith("Recording imported: "));

        // One line per failed file; a new batch starts with a clean slate.
        notifier->importFiles({file("x.wav"), file("y.wav")});
        // The old message goes as soon as the batch begins, before either file has ended.
        QCOMPARE(notifier->state().message(), QString());
        importer->fail(ImportFailure::noAudio);
        importer->fail(ImportFailure::unreadable);
        QCOMPARE(notifier->state().message(),
                 "Fișierul „x.wav” nu conține sunet.\nFișierul „y.wav” nu poate fi citit.");
        notifier->dismissMessage();
        QCOMPARE(notifier->state().message(), QString());
    }

    void aFullLibraryTakesNothing() {
        // Ten recordings are the limit. The refusal comes before the importer is asked, so no time
        // goes into a conversion that could not be kept.
        fillLibrary(10);
        LogCapture log;
        notifier->importFiles({file("a.mp3")});
        QCOMPARE(importer->requests().size(), 0);
        QCOMPARE(library().state().size(), 10);
        QCOMPARE(notifier->state().message(),
                 "Biblioteca este plină (10 înregistrări): fișierul „a.mp3” nu a fost adăugat.");
        QVERIFY(!notifier->state().isBusy());
        QVERIFY(
            log.contains(kSource, "Import refused, the library is full: /home/ana/Muzică/a.mp3"));
    }

    // The recording dialog saves the tenth recording while a file is being converted.
    void aLibraryFilledDuringTheConversionTakesNothing() {
        // Nine leave one place free, so the check at the start lets the file through; the place is
        // gone when the conversion ends, and a second check has to catch that.
        fillLibrary(9);
        notifier->importFiles({file("a.mp3")});
        const QString target = importer->requests().first().target;
        fillLibrary(1);
        importer->finish(audio(5s, -16.0));
        QCOMPARE(library().state().size(), 10);
        QVERIFY(!library().findById("recording_1734300000000"));
        // No recording refers to the converted file, so it must not stay on the disk.
        QVERIFY(!QFile::exists(target));
        QVERIFY(notifier->state().message().startsWith("Biblioteca este plină"));
    }

    void filesWaitForTheOneBeingConverted() {
        notifier->importFiles({file("a.mp3")});
        // A call made during a conversion adds to the running batch: it neither starts a second
        // conversion nor clears the messages gathered so far.
        notifier->importFiles({file("b.mp3")});
        QCOMPARE(importer->pending(), 1);
        importer->fail(ImportFailure::tooLong);
        QCOMPARE(notifier->state().importing(), "b.mp3");
        importer->finish(audio(5s, -16.0));
        QCOMPARE(library().state().size(), 1);
        // The failure of the first belongs to the same batch.
        QVERIFY(notifier->state().message().contains("a.mp3"));
    }

    // openFiles takes plain paths, starts the import like importFiles and also emits filesOpened.
    void filesFromOutsideAreAnnounced() {
        QSignalSpy opened(notifier.get(), &RecordingImportNotifier::filesOpened);
        notifier->openFiles({"/tmp/formulă nouă.flac"});
        QCOMPARE(opened.count(), 1);
        QCOMPARE(importer->requests().first().source, "/tmp/formulă nouă.flac");
        // An empty list opens nothing, so the count stays at 1.
        notifier->openFiles({});
        QCOMPARE(opened.count(), 1);
    }

    // A URL that is not a local file is turned down without a request to the importer, with the
    // message of an unreadable file; only the last part of the URL is shown.
    void aFileOutsideThisComputerIsNotRead() {
        notifier->importFiles({QUrl("https://example.org/formula.mp3")});
        QCOMPARE(importer->requests().size(), 0);
        QCOMPARE(notifier->state().message(), "Fișierul „formula.mp3” nu poate fi citit.");
    }

    void nameFor_data() {
        QTest::addColumn<QString>("fileName");
        // An empty optional means that the file name yields no usable name.
        QTest::addColumn<std::optional<QString>>("name");
        QTest::newRow("extension dropped")
            << "Formula mea.mp3" << std::optional<QString>("Formula mea");
        QTest::newRow("only the last extension")
            << "lecția 1.varianta.ogg" << std::optional<QString>("lecția 1.varianta");
        // Tabs count as white space too, and the space left before the extension is trimmed.
        QTest::newRow("white space made single")
            << "  prea   multe\tspații .wav" << std::optional<QString>("prea multe spații");
        // The line feed, the zero-width space and the bell character each become a space, so the
        // words around them stay apart.
        QTest::newRow("control characters") << QString("rând\nnou\u200Bși\u0007clopoțel.wav")
                                            << std::optional<QString>("rând nou și clopoțel");
        QTest::newRow("nothing but an extension") << ".wav" << std::optional<QString>();
        QTest::newRow("nothing but spaces") << "   .mp3" << std::optional<QString>();
        QTest::newRow("cut at 50 characters")
            << QString(60, u'a') + ".mp3" << std::optional<QString>(QString(50, u'a'));
        // The emoji takes two UTF-16 units, so the name has 51; a cut at 50 would keep half a
        // surrogate pair, and the whole emoji goes instead, leaving 49.
        QTest::newRow("never half a character")
            << QString(49, u'a') + QString::fromUtf8("🙏") + ".mp3"
            << std::optional<QString>(QString(49, u'a'));
    }

    void nameFor() {
        QFETCH(QString, fileName);
        QFETCH(std::optional<QString>, name);
        QCOMPARE(RecordingImportNotifier::nameFor(QUrl::fromLocalFile("/a/" + fileName)), name);
    }

    // Whatever the file is called, its recording lives inside the recordings folder under an id.
    void aFileWithoutANameGetsTheDefaultOne() {
        // nameFor gives nothing for ".mp3", and the import goes on under a default name instead of
        // failing.
        notifier->importFiles({file(".mp3")});
        importer->finish(audio(5s, -16.0));
        QCOMPARE(library().state().first().name(), "Înregistrare 1");
    }
};

QTEST_GUILESS_MAIN(TstRecordingImportNotifier)
#include "tst_recording_import_notifier.moc"
