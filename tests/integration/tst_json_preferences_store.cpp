/*
 * Exercises JsonPreferencesStore against real files in a temporary directory, checking memory
 * through the getters and disk by parsing the file separately. Tests write through one store,
 * often close it by leaving a scope, and open a second one on the same path to see what persisted.
 * The damage tests put raw bytes on disk first, because the store is expected to deal with them on
 * opening. The crash test starts this same executable as a child that rewrites the file until it
 * is killed, so main chooses between that loop and the normal test run.
 */
#include "await_task.h"
#include "log_capture.h"
#include "session_config_printer.h"

#include "platform/json_preferences_store.h"
#include "platform/platform_error.h"
#include "services/preferences_service.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <iostream>
#include <limits>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Log entries about a damaged file are expected to carry this source name.
const QString source = QStringLiteral("JsonPreferencesStore");

// A file that cannot be opened gives the same empty array as an empty file, so a comparison with
// non-empty expected content catches both.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// WriteOnly creates the file or truncates an old one, but does not create directories. The byte
// count is compared so that a partial write counts as failure, and the permission probe in
// failedWriteLeavesMemoryAsTheFile depends on the false result.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Parsing goes through QJsonDocument, independent of the store under test. A missing file or
// invalid JSON ends up as an empty object, which cannot match the non-empty objects the tests
// expect.
QJsonObject fileObject(const QString& path) {
    return QJsonDocument::fromJson(readAll(path)).object();
}

// The text the crash test writes at a given step: long enough that a kill lands mid-write.
QString payload(qint64 step) {
    const QString unit = QStringLiteral("%1ăîșț-").arg(step);
    // size() counts UTF-16 units, so the text stays just under 100,000 of them whatever the step.
    // Step 0 gives a unit of 6, repeated 16,666 times to 99,996 units; the four accented letters
    // take two bytes each in UTF-8, which makes about 167 kB on disk. The step number in each unit
    // makes a mix of two payloads detectable.
    return unit.repeated(100'000 / unit.size());
}

// Child side of the crash test: keeps rewriting the store until it is killed.
int runWriteLoop(const QString& path) {
    JsonPreferencesStore store(path);
    // Continuing from the stored step keeps the counter rising across kills; starting again at 0
    // would break the parent's check that the step does not go back.
    qint64 step = store.getInt("step").value_or(0);
    // std::endl flushes the pipe, which the parent needs because it waits for this line before it
    // starts timing the kill.
    std::cout << "ready" << std::endl;
    for (;;) {
        ++step;
        // The payload starts a write of its own and the step joins the next one, so the file also
        // passes through a payload one step ahead.
        QCoro::Task<> write = store.setString("payload", payload(step));
        // Waiting for the later of the two requests keeps them from piling up. As writes keep
        // their order, the payload has reached the file by then as well.
        awaitTask(store.setInt("step", step));
    }
}

} // namespace

class TstJsonPreferencesStore : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each test function and again for each data row, so rows cannot see
    // one another's files.
    void init() {
        // Assigning the new directory destroys the previous QTemporaryDir, which removes its
        // directory from disk.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath("preferences.json");
    }

    void valuesKeepTheirTypesInMemoryAndFile() {
        {
            // The inner scope closes this store before the file is inspected and reopened, so the
            // later reads cannot come from its memory.
            JsonPreferencesStore store(m_path);
            awaitTask(store.setBool("flag", true));
            awaitTask(store.setBool("off", false));
            awaitTask(store.setInt("zero", 0));
            awaitTask(store.setInt("negative", -45));
            // The two limits lie far beyond 2^53, where a double stops holding every integer.
            // Passing through a double would turn 9223372036854775807 into 9223372036854775808, so
            // the exact comparison after reopening shows that integers keep full precision.
            awaitTask(store.setInt("largest", std::numeric_limits<qint64>::max()));
            awaitTask(store.setInt("smallest", std::numeric_limits<qint64>::min()));
            awaitTask(store.setString("text", "Binecuvântare \"în\" {json} [ș ț]\n"));
            awaitTask(store.setString("empty", ""));
            QCOMPARE(store.getBool("flag"), true);
            QCOMPARE(store.getInt("largest"), std::numeric_limits<qint64>::max());
            QCOMPARE(store.getString("text"), "Binecuvântare \"în\" {json} [ș ț]\n");
        }

        const QJsonObject file = fileObject(m_path);
        QCOMPARE(file.size(), 8);
        QVERIFY(file["flag"].isBool());
        // QJsonValue reports integers as isDouble too, so this checks for a JSON number as opposed
        // to a string or boolean.
        QVERIFY(file["zero"].isDouble());
        QVERIFY(file["text"].isString());
        QVERIFY(file["empty"].isString());

        JsonPreferencesStore reopened(m_path);
        QCOMPARE(reopened.getBool("flag"), true);
        QCOMPARE(reopened.getBool("off"), false);
        QCOMPARE(reopened.getInt("zero"), 0);
        QCOMPARE(reopened.getInt("negative"), -45);
        QCOMPARE(reopened.getInt("largest"), std::numeric_limits<qint64>::max());
        QCOMPARE(reopened.getInt("smallest"), std::numeric_limits<qint64>::min());
        QCOMPARE(reopened.getString("text"), "Binecuvântare \"în\" {json} [ș ț]\n");
        // An empty string is a stored value and must come back as one, unlike the missing key
        // below, which gives nullopt.
        QCOMPARE(reopened.getString("empty"), QString(""));
        QCOMPARE(reopened.getString("missing"), std::nullopt);
        QCOMPARE(reopened.getInt("missing"), std::nullopt);
        QCOMPARE(reopened.getBool("missing"), std::nullopt);
    }

    void removeDropsTheKeyFromMemoryAndFile() {
        JsonPreferencesStore store(m_path);
        awaitTask(store.setString("formula_id", "formula1"));
        awaitTask(store.setInt("repetitions", 3));
        awaitTask(store.remove("formula_id"));
        // Removing a key that does not exist must complete without an exception.
        awaitTask(store.remove("never_written"));
        QCOMPARE(store.getString("formula_id"), std::nullopt);
        // Comparing the whole object shows both that the removed key is gone and that its
        // neighbour was kept.
        QCOMPARE(fileObject(m_path), (QJsonObject{{"repetitions", 3}}));
    }

    void readOfAnotherTypeThrows_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QVariant>("expected"); // invalid: the read throws

        QTest::newRow("text as integer") << QByteArray("\"5\"") << "int" << QVariant();
        QTest::newRow("fraction as integer") << QByteArray("1.5") << "int" << QVariant();
        // The number is whole and fits a double but exceeds the qint64 range, so it must be
        // refused and not clamped.
        QTest::newRow("huge number as integer") << QByteArray("1e300") << "int" << QVariant();
        QTest::newRow("boolean as integer") << QByteArray("true") << "int" << QVariant();
        // What counts is the value and not its spelling: 6e1 is exactly 60 and has to be accepted
        // as an integer.
        QTest::newRow("whole number in exponent form")
            << QByteArray("6e1") << "int" << QVariant(qint64(60));
        QTest::newRow("integer as boolean") << QByteArray("1") << "bool" << QVariant();
        QTest::newRow("text as boolean") << QByteArray("\"true\"") << "bool" << QVariant();
        QTest::newRow("null as boolean") << QByteArray("null") << "bool" << QVariant();
        QTest::newRow("integer as text") << QByteArray("3") << "string" << QVariant();
        QTest::newRow("array as text") << QByteArray("[\"a\"]") << "string" << QVariant();
        QTest::newRow("object as text") << QByteArray("{}") << "string" << QVariant();
        QTest::newRow("null as text") << QByteArray("null") << "string" << QVariant();
    }

    void readOfAnotherTypeThrows() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, read);
        QFETCH(QVariant, expected);
        // The raw value is spliced into the object text, so the row 1.5 becomes {"key": 1.5}.
        // Going through the setters could not produce such mismatches.
        QVERIFY(writeAll(m_path, "{\"key\": " + stored + "}"));
        JsonPreferencesStore store(m_path);

        // The variant stays invalid unless a read returns, which lets one comparison at the end
        // cover both outcomes. If a getter gave nullopt, value() would throw
        // std::bad_optional_access, which is not caught below and fails the test.
        QVariant got;
        try {
            if (read == "int")
                got = store.getInt("key").value();
            else if (read == "bool")
                got = store.getBool("key").value();
            else
                got = store.getString("key").value();
        } catch (const PlatformError& error) {
            // The message has to name the offending key.
            QVERIFY2(error.text().contains("key"), qPrintable(error.text()));
        }
        QCOMPARE(got, expected);
    }

    void unusableFileOpensEmptyAndIsKeptAside_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("repetitions=3\n");
        QTest::newRow("empty file") << QByteArray();
        // The explicit length is needed because the data starts with a zero byte, where a plain C
        // string would end.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe{", 4);
        // This row and the two after it are valid JSON whose top level is not an object, so
        // successful parsing alone must not make a file usable. The last is a string that merely
        // contains the text of an object.
        QTest::newRow("array") << QByteArray("[{\"repetitions\": 3}]");
        QTest::newRow("number") << QByteArray("42");
        QTest::newRow("text") << QByteArray("\"{}\"");
    }

    void unusableFileOpensEmptyAndIsKeptAside() {
        QFETCH(QByteArray, content);
        QVERIFY(writeAll(m_path, content));

        // The capture has to exist before the store, or the entry logged while the file is loaded
        // would be missed.
        LogCapture log;
        JsonPreferencesStore store(m_path);
        QCOMPARE(store.getInt("repetitions"), std::nullopt);
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries()[0].source, source);
        QVERIFY(log.entries()[0].error.has_value());

        const QStringList aside =
            QDir(m_dir->path()).entryList({"preferences.json.corrupt-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        const QString asidePath = m_dir->filePath(aside[0]);
        // The log message must give the full path of the copy, so that the old content can be
        // found again.
        QVERIFY2(log.entries()[0].message.contains(asidePath),
                 qPrintable(log.entries()[0].message));
        QCOMPARE(readAll(asidePath), content);

        // The store has to remain usable after the damage: the next write creates a fresh object
        // holding just the new key, and the copy keeps its bytes.
        awaitTask(store.setInt("repetitions", 5));
        QCOMPARE(fileObject(m_path), (QJsonObject{{"repetitions", 5}}));
        QCOMPARE(readAll(asidePath), content);
    }

    // One value the reader refuses costs only its key: the others keep theirs, and the file as it
    // was is copied aside before the next write leaves the bad value out.
    void unreadableValueCostsOnlyItsKey_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        // The neighbouring value is itself JSON text inside a string, with escaped quotes and
        // brackets, so recovery cannot simply split the file at commas or braces.
        const QByteArray library = "\"custom_recordings\": \"[{\\\"id\\\":\\\"recording_1\\\"}]\"";
        // The largest double is about 1.8e308, so 1e309 follows the JSON grammar but has no finite
        // value.
        QTest::newRow("a number beyond double range")
            << QByteArray("{\"repetitions\": 3, \"volume\": 1e309, " + library + "}")
            << "\"volume\"";
        QTest::newRow("a bare word")
            << QByteArray("{\"repetitions\": 3, \"is_male\": yes, " + library + "}")
            << "\"is_male\"";
        // The text ends inside a key, so there is no complete name to report and the problem is
        // described as an unterminated string. The members before the cut must still be recovered.
        QTest::newRow("cut short")
            << QByteArray("{\"repetitions\": 3, " + library + ", \"is_m") << "unterminated string";
        QTest::newRow("a member without a key")
            << QByteArray("{\"repetitions\": 3, 7, " + library + "}") << "a member";
    }
    void unreadableValueCostsOnlyItsKey() {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        QVERIFY(writeAll(m_path, content));

        LogCapture log;
        JsonPreferencesStore store(m_path);
        QVERIFY(!store.loadedWhole());
        QCOMPARE(store.getInt("repetitions"), std::optional<qint64>(3));
        QCOMPARE(store.getString("custom_recordings"),
                 std::optional<QString>(R"([{"id":"recording_1"}])"));
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(log.entries()[0].source, source);
        QVERIFY2(log.entries()[0].error->contains(problem), qPrintable(*log.entries()[0].error));
        const QStringList aside =
            QDir(m_dir->path()).entryList({"preferences.json.corrupt-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(m_dir->filePath(aside[0])), content);
        // Opening a damaged file copies it but leaves the original alone; it changes with the
        // first write below.
        QCOMPARE(readAll(m_path), content);

        awaitTask(store.setBool("bell_enabled", true));
        QCOMPARE(fileObject(m_path),
                 (QJsonObject{{"repetitions", 3},
                              {"custom_recordings", R"([{"id":"recording_1"}])"},
                              {"bell_enabled", true}}));
        QCOMPARE(readAll(m_dir->filePath(aside[0])), content);
        // After that write the bad value is gone from the file, so a new store loads it without
        // complaint.
        QVERIFY(JsonPreferencesStore(m_path).loadedWhole());
    }

    // A store that only reads (the daily reminder's) leaves a damaged file exactly as it is, for
    // the program to set aside and tell the user about, and reads what it can.
    void aStoreThatOnlyReadsLeavesDamageAlone_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<qint64>>("repetitions");
        QTest::newRow("not JSON") << QByteArray("repetitions=3\n") << std::optional<qint64>();
        QTest::newRow("array") << QByteArray("[{\"repetitions\": 3}]") << std::optional<qint64>();
        QTest::newRow("one bad member")
            << QByteArray("{\"repetitions\": 3, \"is_male\": yes}") << std::optional<qint64>(3);
        QTest::newRow("whole") << QByteArray("{\"repetitions\": 4}") << std::optional<qint64>(4);
    }
    void aStoreThatOnlyReadsLeavesDamageAlone() {
        QFETCH(QByteArray, content);
        QFETCH(std::optional<qint64>, repetitions);
        QVERIFY(writeAll(m_path, content));

        // The second argument opens the store for reading alone. Getters work as usual, while
        // setInt and keepAside must throw PlatformError.
        JsonPreferencesStore store(m_path, true);
        QCOMPARE(store.getInt("repetitions"), repetitions);
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(store.setInt("repetitions", 5)));
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(store.keepAside("repetitions")));
        // Hidden files are listed as well, so a leftover temporary file with a leading dot would
        // also fail the test.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"preferences.json"});
        QCOMPARE(readAll(m_path), content);
    }

    void repeatedCorruptionKeepsEveryCopy() {
        // The two stores open in quick succession, so the copies need names that differ without
        // relying on time passing between them.
        for (const QByteArray& content : {QByteArray("first ["), QByteArray("second [")}) {
            QVERIFY(writeAll(m_path, content));
            JsonPreferencesStore store(m_path);
        }
        const QStringList aside =
            QDir(m_dir->path()).entryList({"preferences.json.corrupt-*"}, QDir::Files);
        QCOMPARE(aside.size(), 2);
        // A set is compared because the order of the file names need not match the order in which
        // the copies were made.
        QSet<QByteArray> contents;
        for (const QString& name : aside)
            contents.insert(readAll(m_dir->filePath(name)));
        QCOMPARE(contents, (QSet<QByteArray>{"first [", "second ["}));
    }

    // A value kept aside twice gets two files; later writes touch neither, nor the key's value.
    void keptAsideValueSurvivesLaterWrites() {
        // The text is a valid preference string but not valid JSON, the kind of value its reader
        // could refuse although the store itself loads it.
        const QString text = QStringLiteral("[{\"volumeGain\":1e309}, ăîșț]");
        {
            JsonPreferencesStore store(m_path);
            awaitTask(store.setString("custom_recordings", text));
            awaitTask(store.setInt("repetitions", 3));
        }
        JsonPreferencesStore store(m_path);
        awaitTask(store.keepAside("custom_recordings"));
        awaitTask(store.keepAside("custom_recordings"));
        awaitTask(store.keepAside("repetitions"));
        // A key without a value must neither throw nor leave a file, which the search for *absent*
        // below confirms.
        awaitTask(store.keepAside("absent"));
        awaitTask(store.setString("custom_recordings", "[]"));

        QDir dir(m_dir->path());
        const QStringList texts =
            dir.entryList({"preferences.json.custom_recordings.unreadable-*"}, QDir::Files);
        QCOMPARE(texts.size(), 2);
        // A string is kept as its bare text, without JSON quoting, so the file can be compared
        // with it directly. The integer further down is kept as an object holding its key.
        for (const QString& name : texts)
            QCOMPARE(QString::fromUtf8(readAll(dir.filePath(name))), text);
        const QStringList numbers =
            dir.entryList({"preferences.json.repetitions.unreadable-*"}, QDir::Files);
        QCOMPARE(numbers.size(), 1);
        QCOMPARE(fileObject(dir.filePath(numbers[0])), (QJsonObject{{"repetitions", 3}}));
        QCOMPARE(dir.entryList({"*absent*"}, QDir::Files), QStringList());
        QCOMPARE(store.getString("custom_recordings"), std::optional<QString>("[]"));
    }

    void keepAsideIntoAnUnwritableDirectoryThrows() {
        // Root can write regardless of permission bits, so the failure this test needs would not
        // happen.
        if (geteuid() == 0)
            QSKIP("permissions do not bind root");
        JsonPreferencesStore store(m_path);
        // The key needs a value first, since keepAside has nothing to write for an absent one and
        // would succeed.
        awaitTask(store.setString("custom_recordings", "[1]"));
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(store.keepAside("custom_recordings")));
        // Write permission is given back so that QTemporaryDir can delete its contents.
        QFile::setPermissions(m_dir->path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void missingDirectoryIsCreatedOnFirstWrite() {
        // Two directory levels are missing here, so the write has to create the whole path and not
        // just the last directory.
        const QString path = m_dir->filePath("config/velamor/preferences.json");
        JsonPreferencesStore store(path);
        awaitTask(store.setBool("keep_screen_on", true));
        QCOMPARE(fileObject(path), (QJsonObject{{"keep_screen_on", true}}));
    }

    void failedWriteLeavesMemoryAsTheFile_data() {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("read-only directory") << "chmod";
        QTest::newRow("directory replaced by a file") << "file";
    }

    void failedWriteLeavesMemoryAsTheFile() {
        QFETCH(QString, blocker);
        const QString dir = m_dir->filePath("config");
        const QString path = dir + "/preferences.json";
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(writeAll(path, R"({"repetitions": 3, "formula_id": "formula2"})"));
        JsonPreferencesStore store(path);

        const QString moved = m_dir->filePath("config-moved");
        if (blocker == "chmod") {
            QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
            // The probe tests the permissions by their effect: if a file can still be created, the
            // store's writes would succeed too and the row is skipped.
            if (writeAll(dir + "/probe", "x")) {
                QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("permissions do not restrict this user (root)");
            }
        } else {
            // With an ordinary file where the directory was, no path below it can be opened. The
            // real directory is moved and not deleted, so its preferences file can come back
            // later.
            QVERIFY(QDir().rename(dir, moved));
            QVERIFY(writeAll(dir, "not a directory"));
        }

        // An exception of another type is not caught here and fails the test, so a true result
        // means a PlatformError.
        auto expectFailure = [](QCoro::Task<> task) {
            try {
                awaitTask(std::move(task));
                return false;
            } catch (const PlatformError&) {
                return true;
            }
        };
        // The three failures cover changing a value, adding one and removing one. Each has to
        // leave the getters at what the file still holds.
        QVERIFY(expectFailure(store.setInt("repetitions", 9)));
        QVERIFY(expectFailure(store.setBool("bell_enabled", true)));
        QVERIFY(expectFailure(store.remove("formula_id")));
        QCOMPARE(store.getInt("repetitions"), 3);
        QCOMPARE(store.getBool("bell_enabled"), std::nullopt);
        QCOMPARE(store.getString("formula_id"), "formula2");

        if (blocker == "chmod") {
            QVERIFY(
                QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        } else {
            QVERIFY(QFile::remove(dir));
            QVERIFY(QDir().rename(moved, dir));
        }
        // Once writing works again, the file must gain just this change. A 9 for repetitions, a
        // bell_enabled key or a missing formula_id would mean that a failed change had stayed
        // queued.
        awaitTask(store.setBool("is_male", false));
        QCOMPARE(fileObject(path),
                 (QJsonObject{{"repetitions", 3}, {"formula_id", "formula2"}, {"is_male", false}}));
    }

    // What is still waiting or under way when the store goes is written before it goes.
    void changesAskedForJustBeforeTheEndAreKept() {
        {
            JsonPreferencesStore store(m_path);
            // None of the tasks is awaited. Locals are destroyed in reverse order, so the task
            // objects go first and the store last, and its destructor has to finish the writes.
            // Setting repetitions and then removing it leaves bell_enabled alone if the order is
            // kept.
            QCoro::Task<> first = store.setInt("repetitions", 5);
            QCoro::Task<> second = store.setBool("bell_enabled", true);
            QCoro::Task<> third = store.remove("repetitions");
        }
        QCOMPARE(fileObject(m_path), (QJsonObject{{"bell_enabled", true}}));
    }

    // Writes asked for while one is under way reach the file together, in the order asked.
    void writesAreWholeAndKeepTheirOrder() {
        JsonPreferencesStore store(m_path);
        // One call carries several keys, and nullopt removes a key. Applied in order, a goes from
        // 1 to 2, b appears and is removed, and c is added, which gives the object compared at the
        // end.
        QCoro::Task<> first = store.write({{"a", qint64(1)}, {"b", QString("x")}});
        QCoro::Task<> second = store.write({{"a", qint64(2)}, {"c", true}});
        // The last request is awaited before the earlier two, so the result cannot depend on the
        // order in which callers wait.
        awaitTask(store.write({{"b", std::nullopt}}));
        awaitTask(std::move(first));
        awaitTask(std::move(second));
        QCOMPARE(store.getInt("a"), 2);
        QCOMPARE(store.getString("b"), std::nullopt);
        QCOMPARE(fileObject(m_path), (QJsonObject{{"a", 2}, {"c", true}}));
    }

    void sessionConfigSurvivesReopening() {
        const SessionConfig saved(90s, 21, "recording_1700000000123", true, false, true, false,
                                  true);
        {
            JsonPreferencesStore store(m_path);
            PreferencesService service(store);
            awaitTask(service.saveConfig(saved));
        }
        JsonPreferencesStore store(m_path);
        // The comparison covers the whole SessionConfig, so a field that were saved but not
        // loaded, or the reverse, would show up.
        QCOMPARE(PreferencesService(store).loadConfig(), saved);
    }

    // A writer killed at random moments must always leave the previous or the next complete
    // file, never a torn one.
    void killedWriterLeavesACompleteFile() {
        {
            JsonPreferencesStore store(m_path);
            // A complete starting file is needed because the first kill may land before the child
            // has written anything. The anchor is not touched again by the child, so losing it
            // would show that other keys were dropped.
            awaitTask(store.setString("anchor", "kept"));
            awaitTask(store.setString("payload", payload(0)));
            awaitTask(store.setInt("step", 0));
        }
        qint64 lastStep = 0;
        int roundsWithProgress = 0;
        const int rounds = 50;
        for (int round = 0; round < rounds; ++round) {
            QProcess writer;
            // The child is this test executable, sent by main into runWriteLoop because of the
            // flag.
            writer.start(QCoreApplication::applicationFilePath(), {"--write-loop", m_path});
            QVERIFY(writer.waitForReadyRead(10'000));
            QCOMPARE(writer.readLine().trimmed(), QByteArray("ready"));
            // The delay is 20 to 249 ms, as the upper bound is exclusive; varying it spreads the
            // kills over different points of a write.
            QThread::msleep(QRandomGenerator::global()->bounded(20, 250));
            // On Unix this sends SIGKILL, so the child runs no destructors and gets no chance to
            // finish a write.
            writer.kill();
            QVERIFY(writer.waitForFinished(10'000));
            // CrashExit confirms that the child was still looping when it was killed and had not
            // ended by itself.
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(readAll(m_path), &error);
            QVERIFY2(error.error == QJsonParseError::NoError,
                     qPrintable(QString("round %1: %2").arg(round).arg(error.errorString())));
            const QJsonObject object = document.object();
            QCOMPARE(object["anchor"].toString(), "kept");
            // A missing or non-integer step becomes -1, which fails the comparison with lastStep,
            // as that starts at 0.
            const qint64 step = object["step"].toInteger(-1);
            // The payload is asked for before the step; it may reach the file one write earlier.
            const QString text = object["payload"].toString();
            // If the child is killed after payload 8 is written but before step 8 is, the file
            // holds step 7 with payload 8, which is valid. Any other pairing, or a payload mixing
            // two steps, is not.
            QVERIFY2(text == payload(step) || text == payload(step + 1),
                     qPrintable(
                         QString("round %1: payload does not match step %2").arg(round).arg(step)));
            // An equal step is allowed, since a kill may come before the round's first write; a
            // lower one would mean that finished work was lost.
            QVERIFY(step >= lastStep);
            if (step > lastStep)
                ++roundsWithProgress;
            lastStep = step;
        }
        // Kills that always landed before the first write would prove nothing.
        QVERIFY2(roundsWithProgress >= rounds / 2,
                 qPrintable(QString("only %1 rounds wrote anything").arg(roundsWithProgress)));
        qInfo("%lld steps written over %d kills", lastStep, rounds);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // The file is not created by init, so a test starts without one unless it writes it.
    QString m_path;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // This check has to come before qExec, which would otherwise try to interpret the flag and the
    // path as test arguments.
    if (argc == 3 && qstrcmp(argv[1], "--write-loop") == 0)
        return runWriteLoop(QString::fromLocal8Bit(argv[2]));
    TstJsonPreferencesStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_json_preferences_store.moc"
