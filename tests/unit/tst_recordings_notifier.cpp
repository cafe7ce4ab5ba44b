/*
 * Runs a real recordings notifier and a real recording service against fakes for the preferences
 * store, recorder, directories and wake lock. A test puts text into the store where it needs some,
 * then calls library(); the first such call in a test loads the list, so the seeding and any
 * LogCapture must come before it. Changes then go through add, rename and deleteRecording, and are
 * checked in the state in memory, the stored text, the log and the files on disk. The fakes, the
 * service and the scope are made anew for each test row, so no row sees another's data.
 */
#include "await_task.h"
#include "fake_app_directories.h"
#include "fake_audio_recorder.h"
#include "fake_preferences_store.h"
#include "fake_wake_lock.h"
#include "log_capture.h"

#include "models/stored_recordings.h"
#include "platform/platform_registry.h"
#include "providers/recordings_notifier.h"
#include "providers/session_config_notifier.h"
#include "providers/session_provider.h"
#include "providers/state_scope.h"
#include "services/recording_service.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Tests write under this key directly, so it has to be the key the notifier reads; otherwise
// seeded text would go unseen.
const QString kKey = QStringLiteral("custom_recordings");

// The number alone decides id and file name: recording(2, "b") has id recording_2 and path
// /r/recording_2.m4a. Nothing is created on disk.
CustomRecording recording(int n, const QString& name, const QString& dir = QStringLiteral("/r")) {
    const QString id = QStringLiteral("recording_%1").arg(n);
    // Duration and date are fixed because some data rows edit them as text, looking for
    // "durationMs":3000 and 2025-03-14T09:26:53.000. With other values here those replacements
    // would find nothing and the rows would no longer test what they name.
    return CustomRecording(id, name, dir + "/" + id + ".m4a", 3s,
                           LocalDateTime(QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53)), 0));
}

// Gives the text the notifier itself is expected to write, character for character. The compact
// form matters: tests compare it with the store as a string, and cut off one character at each end
// to get at a bare entry.
QString storedText(const QList<CustomRecording>& recordings) {
    QJsonArray array;
    for (const CustomRecording& r : recordings)
        array.append(r.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Keeps the order of the list, so comparing ids also checks the order.
QStringList ids(const QList<CustomRecording>& recordings) {
    QStringList out;
    for (const CustomRecording& r : recordings)
        out << r.id();
    return out;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for data-driven ones
// around each row.
class TstRecordingsNotifier : public QObject {
    Q_OBJECT

    std::shared_ptr<FakePreferencesStore> store;
    std::shared_ptr<FakeAudioRecorder> recorder;
    std::shared_ptr<FakeAppDirectories> dirs;
    std::shared_ptr<RecordingService> service;
    std::unique_ptr<StateScope> scope;

    // Looks the notifier up in the current scope on each call, so no test holds a reference that
    // outlives cleanup().
    RecordingsNotifier& library() { return recordingsProvider(*scope); }

    // Has to run before the first library() call of a test, as the load has already happened after
    // that.
    void seed(const QList<CustomRecording>& recordings) {
        store->setValue(kKey, storedText(recordings));
    }

    // Real files for the given recordings inside the recordings directory.
    QList<CustomRecording> withFiles(const QList<CustomRecording>& recordings) {
        // The result must be used in place of the argument: only the returned recordings carry the
        // paths of the created files, while the given ones still point into /r.
        QList<CustomRecording> out;
        for (const CustomRecording& r : recordings) {
            // Asking the service for the path puts the file inside the directory where
            // deleteRecording() agrees to remove files.
            const QString path = service->generateFilePath(r.id());
            QFile file(path);
            // Opening for writing creates an empty file, closed when the QFile goes out of scope
            // at the end of the turn. Being empty, it has no MP4 index and counts as unfinished
            // when the library loads.
            file.open(QIODevice::WriteOnly);
            out << CustomRecording(r.id(), r.name(), path, r.duration(), r.createdAt(),
                                   r.volumeGain());
        }
        return out;
    }

private slots:
    // Done once for the whole run, because the registry is a single process-wide instance, unlike
    // the scope.
    void initTestCase() {
        // Clearing the formula goes through the session settings, which hold the wake lock.
        PlatformRegistry::instance().registerPlugin<WakeLock>(
            PlatformRegistry::Kind::WakeLock, [] { return std::make_shared<FakeWakeLock>(); });
    }

    void init() {
        store = std::make_shared<FakePreferencesStore>();
        recorder = std::make_shared<FakeAudioRecorder>();
        dirs = std::make_shared<FakeAppDirectories>();
        service = std::make_shared<RecordingService>(recorder, dirs);
        scope = std::make_unique<StateScope>();
        // Overrides are matched by provider name and go in before anything is read from the scope,
        // so the notifier is built on this store and this service.
        scope->overrideWith<PreferencesStore>(QStringLiteral("sharedPreferencesProvider"), store);
        scope->overrideWith<RecordingService>(QStringLiteral("recordingServiceProvider"), service);
    }

    void cleanup() {
        // The scope goes first, so whatever lives in it is torn down while the test still holds
        // the service. The fakes are simply replaced by the next init().
        scope.reset();
        service.reset();
    }

    void loads_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("logged");
        QTest::newRow("nothing stored") << QVariant() << QStringList() << false;
        QTest::newRow("empty array") << QVariant("[]") << QStringList() << false;
        // Number 2 stands before 1, so a load that sorted by id would fail here.
        QTest::newRow("two recordings in order")
            << QVariant(storedText({recording(2, "b"), recording(1, "a")}))
            << QStringList{"recording_2", "recording_1"} << false;
        // In these last three rows the value as a whole is no list, so the load gives an empty
        // library and one log entry instead of skipping single entries.
        QTest::newRow("object instead of array") << QVariant("{}") << QStringList() << true;
        QTest::newRow("not JSON") << QVariant("recordings!") << QStringList() << true;
        QTest::newRow("stored as another type") << QVariant(true) << QStringList() << true;
    }

    void loads() {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, ids);
        QFETCH(bool, logged);
        // An invalid variant means the key is left unset, which differs from storing an empty
        // value; reading it back at the end must then give an invalid variant again.
        if (stored.isValid())
            store->setValue(kKey, stored);
        LogCapture log;
        // The :: is needed because QFETCH has declared a local variable named ids, which hides the
        // helper.
        QCOMPARE(::ids(library().state()), ids);
        QCOMPARE(log.contains("RecordingsNotifier", "Failed to load recordings"), logged);
        QCOMPARE(log.entries().size(), logged ? 1 : 0);
        QCOMPARE(store->value(kKey), stored); // loading never rewrites the store
    }

    // Each entry that cannot be read is skipped with a log line of its own; the others load in
    // order. The stored text stays as it was until the first write, which keeps it aside first.
    void unreadableEntriesCostOnlyThemselves_data() {
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("why");
        // Strips the array's brackets, turning [{...}] into {...}. This entry has id recording_1,
        // the same as the entry before it in the test, yet the rows built from it expect the error
        // about their field: an entry is read before its id is compared.
        const QString good = storedText({recording(1, "a")}).mid(1).chopped(1);
        // Works on a copy, since QString::replace() changes the string in place and later rows
        // need the entry unchanged.
        const auto withGain = [&](const QString& gain) {
            return QString(good).replace("\"volumeGain\":1", "\"volumeGain\":" + gain);
        };
        // The largest double is about 1.8e308, so 1e309 already fails as a number in the parser,
        // before the gain is looked at.
        QTest::newRow("gain beyond double range") << withGain("1e309") << "illegal number";
        QTest::newRow("gain as a text") << withGain("\"2\"") << "\"volumeGain\" must be a number";
        QTest::newRow("missing id") << "{\"name\":\"x\"}"
                                    << "\"id\" must be a text";
        QTest::newRow("fractional duration")
            << QString(good).replace("\"durationMs\":3000", "\"durationMs\":1500.5")
            << "\"durationMs\" must be an integer";
        QTest::newRow("date that is no date")
            << QString(good).replace("2025-03-14T09:26:53.000", "yesterday")
            << "Invalid date format: yesterday";
        // Rename and delete by id would take both.
        QTest::newRow("an id already taken") << good << "duplicate id recording_1";
        QTest::newRow("a number") << "1"
                                  << "not a JSON object";
        QTest::newRow("a bare word") << "recording"
                                     << "illegal number";
        // Finding where an entry ends has to take quoted text into account. Counting the brackets
        // in this name would end the entry in the wrong place and could lose recording_3 after it;
        // the 1e999 is what makes the entry itself unreadable.
        QTest::newRow("brackets inside a name")
            << "{\"id\":\"recording_9\",\"name\":\"],[{\",\"durationMs\":1e999}"
            << "illegal number";
    }
    void unreadableEntriesCostOnlyThemselves() {
        QFETCH(QString, bad);
        QFETCH(QString, why);
        // Builds [first,bad,third] as text, because a broken entry could not be put through
        // QJsonArray. The bad one is in second place, hence "entry 2" in the expected error.
        const QString stored = "[" + storedText({recording(1, "a")}).mid(1).chopped(1) + "," + bad +
                               "," + storedText({recording(3, "c")}).mid(1);
        store->setValue(kKey, stored);
        LogCapture log;
        QCOMPARE(::ids(library().state()), (QStringList{"recording_1", "recording_3"}));
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries().first().source, "RecordingsNotifier");
        QCOMPARE(log.entries().first().message, "Skipped an unreadable recording");
        // Compares just the beginning, so the message may go on after the reason, for instance
        // with a position.
        QVERIFY2(log.entries().first().error->startsWith("entry 2: " + why),
                 qPrintable(*log.entries().first().error));
        QCOMPARE(store->value(kKey), QVariant(stored));
        QVERIFY(store->keptAside().isEmpty());

        // The first write after the load. It must keep the raw text aside, bad entry included,
        // since the new text holds just the readable recordings.
        library().add(recording(4, "d"));
        QCOMPARE(store->keptAside(), QVariantList{stored});
        QCOMPARE(::ids(StoredRecordings::decode(store->value(kKey).toString()).recordings()),
                 (QStringList{"recording_1", "recording_3", "recording_4"}));
        // Once kept, later writes do not keep the library's own text aside again.
        library().rename("recording_4", "e");
        QCOMPARE(store->keptAside().size(), 1);
    }

    // A library stored with far more entries than it can hold loads its first ten; the stored
    // text is kept aside before the next write, and the rest never reach memory as recordings.
    void aHugeStoredLibraryLoadsTheFirstTen() {
        QList<CustomRecording> many;
        for (int n = 1; n <= 10'000; ++n)
            many << recording(n, QStringLiteral("r%1").arg(n));
        const QString stored = storedText(many);
        store->setValue(kKey, stored);
        LogCapture log;
        const QList<CustomRecording> loaded = library().state();
        QCOMPARE(loaded.size(), 10);
        QCOMPARE(loaded.first().id(), "recording_1");
        QCOMPARE(loaded.last().id(), "recording_10");
        // One log entry covers all 9,990 recordings beyond the limit, while an unreadable entry
        // gets one of its own.
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(*log.entries().first().error,
                 "entries 11 to 10000: beyond the 10 a library holds");
        QVERIFY(!library().canAddMore());

        // Rename serves as the write here because add() refuses a full library and would leave the
        // store alone.
        library().rename("recording_1", "x");
        QCOMPARE(store->keptAside(), QVariantList{stored});
        QCOMPARE(StoredRecordings::decode(store->value(kKey).toString()).recordings().size(), 10);
    }

    // An entry is far longer than 20 characters, so the cut falls inside the second one and also
    // takes the closing bracket. The first is still complete and must load, and the whole damage
    // gives a single log entry.
    void textCutShortKeepsTheCompleteEntries() {
        const QString full = storedText({recording(1, "a"), recording(2, "b")});
        store->setValue(kKey, full.left(full.size() - 20));
        LogCapture log;
        QCOMPARE(::ids(library().state()), QStringList{"recording_1"});
        QCOMPARE(log.messages(), QStringList{"Skipped an unreadable recording"});
    }

    // The stored text is never replaced while it could not be kept aside.
    void failingToKeepAsideWritesNothing() {
        // A valid array whose one entry is no recording: the library loads empty, but there is
        // text to keep aside before a write.
        store->setValue(kKey, "[1]");
        store->setWritesFail(true);
        LogCapture log;
        library().add(recording(1, "a"));
        QCOMPARE(store->value(kKey), QVariant("[1]"));
        // Zero attempts shows the order of the steps: keeping aside comes first, and its failure
        // ends the save before the library's own write is tried.
        QCOMPARE(store->writeAttempts(), 0);
        // The load has already logged the skipped entry, so the save's message is the last, not
        // the sole one.
        QCOMPARE(log.messages().last(), "Failed to persist recordings");

        store->setWritesFail(false);
        // The recording added above stayed in memory, so the next change tries again: it keeps the
        // old text aside, then writes the whole list.
        library().rename("recording_1", "b");
        QCOMPARE(store->keptAside(), QVariantList{"[1]"});
        QCOMPARE(store->value(kKey).toString(), storedText(library().state()));
    }

    // A file the recorder never finished (no MP4 index) is removed when the library loads,
    // unless a saved recording refers to it or the library could not be read.
    void loadingRemovesUnfinishedFiles_data() {
        // "readable" chooses between a good library and one with an unreadable entry, "storeWhole"
        // says whether the store read all its values. The unlisted file may go just when both are
        // true.
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("orphanKept");
        QTest::addColumn<bool>("storeWhole");
        QTest::newRow("library readable") << true << false << true;
        QTest::newRow("library unreadable") << false << true << true;
        // A value set aside elsewhere in the store may be an older library naming the file.
        QTest::newRow("store not read whole") << true << true << false;
    }
    void loadingRemovesUnfinishedFiles() {
        QFETCH(bool, readable);
        QFETCH(bool, orphanKept);
        QFETCH(bool, storeWhole);
        store->setLoadedWhole(storeWhole);
        const QList<CustomRecording> saved = withFiles({recording(1, "a")});
        // Its recording never gets into the store, so nothing in the library refers to this file.
        const QString orphan = withFiles({recording(2, "b")}).first().filePath();
        if (readable)
            seed(saved);
        else
            store->setValue(kKey, QStringLiteral("[1]"));

        // This call does the load and the removal of files with it, so it has to come before the
        // checks on disk.
        QCOMPARE(library().state().size(), readable ? 1 : 0);
        // This file is as empty as the orphan. It survives in the readable rows because the
        // library lists it, and in the unreadable one because nothing is removed then.
        QVERIFY(QFile::exists(saved.first().filePath()));
        QCOMPARE(QFile::exists(orphan), orphanKept);
    }

    void addsUpToTen() {
        QList<CustomRecording> nine;
        for (int i = 1; i <= 9; ++i)
            nine << recording(i, QString::number(i));
        seed(nine);
        QVERIFY(library().canAddMore());
        // The canAddMore() call above has already caused the load, so the spy counts changes made
        // by add() alone.
        QSignalSpy changes(&library(), &RecordingsNotifier::stateChanged);

        library().add(recording(10, "zece"));
        QCOMPARE(library().state().size(), 10);
        QCOMPARE(library().state().last().name(), "zece");
        QCOMPARE(store->value(kKey).toString(), storedText(library().state()));
        QVERIFY(!library().canAddMore());

        const QVariant before = store->value(kKey);
        const int writes = store->writeAttempts();
        // An eleventh recording is refused without a trace: same list, same text, no write
        // attempt. The single signal counted below belongs to the tenth.
        library().add(recording(11, "unsprezece"));
        QCOMPARE(library().state().size(), 10);
        QCOMPARE(store->value(kKey), before);
        QCOMPARE(store->writeAttempts(), writes);
        QCOMPARE(changes.size(), 1);
    }

    // The expected name is the highest number found in the stored names plus one, or 1 if none
    // counts. Gaps are not filled: 1 and 3 give 4, not 2.
    void nextDefaultName_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty library") << QStringList() << "Înregistrare 1";
        QTest::newRow("highest plus one")
            << QStringList{"Înregistrare 1", "Înregistrare 3"} << "Înregistrare 4";
        QTest::newRow("words and negatives do not count")
            << QStringList{"Înregistrare nouă", "Formula mea", "Înregistrare -5"}
            << "Înregistrare 1";
        QTest::newRow("no space") << QStringList{"Înregistrare7"} << "Înregistrare 8";
        QTest::newRow("padded") << QStringList{"Înregistrare  7 "} << "Înregistrare 8";
        // The number is read with its base prefix: 0x10 is 16, so the next is 17.
        QTest::newRow("hexadecimal") << QStringList{"Înregistrare 0x10"} << "Înregistrare 17";
        QTest::newRow("signed") << QStringList{"Înregistrare +4"} << "Înregistrare 5";
        QTest::newRow("case-sensitive stem") << QStringList{"înregistrare 9"} << "Înregistrare 1";
        // The bytes CC 82 are a combining circumflex after a plain I. It looks like Î but is not
        // normalized before comparing, so the stem does not match and the 9 is ignored.
        QTest::newRow("decomposed Î is another text")
            << QStringList{QString::fromUtf8("I\xCC\x82nregistrare 9")} << "Înregistrare 1";
        // The name is dropped as a whole. Reading just the 2 would give 3.
        QTest::newRow("fraction is not an integer")
            << QStringList{"Înregistrare 2.5"} << "Înregistrare 1";
        // A number too large to read must not spoil the others: the 2 still counts and gives 3.
        QTest::newRow("beyond 64 bits is skipped")
            << QStringList{"Înregistrare 99999999999999999999", "Înregistrare 2"}
            << "Înregistrare 3";
        // Adding one to this value would overflow a signed 64-bit integer, so the sum has to be
        // formed in a type that holds 9223372036854775808.
        QTest::newRow("largest 64-bit value") << QStringList{"Înregistrare 9223372036854775807"}
                                              << "Înregistrare 9223372036854775808";
    }

    void nextDefaultName() {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QList<CustomRecording> recordings;
        // Each name gets its own number, as entries sharing an id would be skipped as duplicates
        // on load and their names would not count.
        for (int i = 0; i < names.size(); ++i)
            recordings << recording(i + 1, names[i]);
        seed(recordings);
        QCOMPARE(library().nextDefaultName(), expected);
    }

    void renameKeepsEverythingButTheName() {
        seed({recording(1, "a"), recording(2, "b"), recording(3, "c")});
        // Copied out before the rename, so the later comparison starts from the old values.
        const CustomRecording before = *library().findById("recording_2");
        library().rename("recording_2", "nou");
        QCOMPARE(::ids(library().state()),
                 (QStringList{"recording_1", "recording_2", "recording_3"}));
        QCOMPARE(library().state()[1], before.copyWithName("nou"));
        QCOMPARE(store->value(kKey).toString(), storedText(library().state()));
    }

    // Rename saves the list even if no entry matches, unlike deleteRecording(), which makes no
    // write attempt for an unknown id.
    void renameOfUnknownIdStillPersists() {
        seed({recording(1, "a")});
        library().rename("recording_9", "x");
        QCOMPARE(store->writeAttempts(), 1);
        QCOMPARE(library().state().first().name(), "a");
    }

    // A failed write is not rolled back: the recording stays in memory, and the store catches up
    // with the next write that succeeds.
    void failedPersistIsLoggedAndKeepsTheList() {
        store->setWritesFail(true);
        LogCapture log;
        library().add(recording(1, "a"));
        QCOMPARE(library().state().size(), 1);
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries().first().message, "Failed to persist recordings");
        QCOMPARE(log.entries().first().source, "RecordingsNotifier");
        QVERIFY(log.entries().first().error.has_value());
    }

    // The rows vary the selected formula while the test deletes recording_2 each time, so just the
    // first row may lose its selection.
    void deleteOfTheSelectedRecordingClearsTheFormula_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("selected") << "recording_2" << true;
        QTest::newRow("another one") << "recording_1" << false;
        QTest::newRow("catalogue formula") << "formula3" << false;
    }

    void deleteOfTheSelectedRecordingClearsTheFormula() {
        QFETCH(QString, selected);
        QFETCH(bool, cleared);
        const QList<CustomRecording> recordings = withFiles({recording(1, "a"), recording(2, "b")});
        seed(recordings);
        sessionConfigProvider(*scope).updateFormula(selected);
        // Deleting is asynchronous; awaitTask() sees it through, so the list, the file and the
        // session can be checked right after.
        awaitTask(library().deleteRecording("recording_2"));
        QCOMPARE(::ids(library().state()), QStringList{"recording_1"});
        QVERIFY(!QFile::exists(recordings[1].filePath()));
        QVERIFY(QFile::exists(recordings[0].filePath()));
        // An empty optional stands for no formula selected; otherwise the earlier choice must be
        // untouched.
        QCOMPARE(sessionConfigProvider(*scope).state().formulaId(),
                 cleared ? std::optional<QString>() : std::optional<QString>(selected));
        QCOMPARE(store->value(kKey).toString(), storedText(library().state()));
    }

    // A crafted library may list one file twice: deleting one entry leaves the other its sound.
    void deleteKeepsAFileAnotherEntryStillLists() {
        const QList<CustomRecording> files = withFiles({recording(1, "a")});
        const CustomRecording first = files[0];
        // A different id with the path of the first, so the two entries share one file on disk.
        const CustomRecording second("recording_2", "b", first.filePath(), 3s, first.createdAt());
        seed({first, second});
        awaitTask(library().deleteRecording("recording_1"));
        QCOMPARE(::ids(library().state()), QStringList{"recording_2"});
        QVERIFY(QFile::exists(first.filePath()));
        // No other entry lists the file any more, so this time it is removed with its entry.
        awaitTask(library().deleteRecording("recording_2"));
        QVERIFY(library().state().isEmpty());
        QVERIFY(!QFile::exists(first.filePath()));
    }

    // A file that is already missing is no failure: the entry goes and nothing is logged.
    void deleteWithTheFileAlreadyGone() {
        QList<CustomRecording> recordings = withFiles({recording(1, "a")});
        QFile::remove(recordings[0].filePath());
        seed(recordings);
        LogCapture log;
        awaitTask(library().deleteRecording("recording_1"));
        QVERIFY(library().state().isEmpty());
        QVERIFY(log.entries().isEmpty());
    }

    void deleteOfUnknownIdDoesNothing() {
        seed({recording(1, "a")});
        // Creating the spy calls library(), so the load is over before counting begins.
        QSignalSpy changes(&library(), &RecordingsNotifier::stateChanged);
        awaitTask(library().deleteRecording("recording_5"));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(store->writeAttempts(), 0);
    }

    void deleteNeverTouchesAFileOutsideTheRecordingsDirectory() {
        // A tampered preferences file may point anywhere.
        const QString victim = dirs->documentsDirectory() + "/important.txt";
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        seed({CustomRecording("recording_1", "a", victim, 3s, LocalDateTime::now())});
        LogCapture log;
        awaitTask(library().deleteRecording("recording_1"));
        QVERIFY(QFile::exists(victim));
        // The refusal concerns the file alone. The entry still leaves the list, or the user could
        // never get rid of it.
        QVERIFY(library().state().isEmpty());
        QCOMPARE(
            log.messages(),
            QStringList{"Refused to delete a file outside the recordings directory: " + victim});
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc include below
// belongs here because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstRecordingsNotifier)
#include "tst_recordings_notifier.moc"
