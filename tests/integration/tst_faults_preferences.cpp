// Saving preferences on a full or read-only disk: the write fails to its caller, and the stored
// preferences stay exactly as they were, readable by the next start.
#include "await_task.h"
#include "platform/json_preferences_store.h"
#include "platform/platform_error.h"
#include "services/preferences_service.h"
#include "small_filesystem.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const SessionConfig stored(90s, 7, QStringLiteral("formula2"), true, false, false, false, true);
const SessionConfig changed(180s, 49, std::nullopt, false, true, true, true, false);

// A preferences file in a folder that is a small filesystem of its own.
struct SmallConfig {
    explicit SmallConfig(const QString& size)
        : fs(dir, size) {}

    QTemporaryDir scratch;
    const QString dir = scratch.filePath("config");
    SmallFilesystem fs;
    const QString path = dir + "/preferences.json";
};

} // namespace

class TstFaultsPreferences : public QObject {
    Q_OBJECT

private slots:
    void failedSaveKeepsStoredPreferences_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("disk full") << false;
        QTest::newRow("read-only directory") << true;
    }
    void failedSaveKeepsStoredPreferences() {
        QFETCH(bool, readOnly);
        SmallConfig config("256k");
        if (!config.fs.mounted())
            QSKIP("cannot mount a small filesystem here");
        SmallFilesystem& fs = config.fs;
        const QString& path = config.path;
        const QString recordings = QStringLiteral("[{\"id\":\"recording_1\"}]");

        JsonPreferencesStore store(path);
        PreferencesService service(store);
        awaitTask(service.saveConfig(stored));
        awaitTask(store.setString("custom_recordings", recordings));
        const QByteArray before = readAll(path);
        QVERIFY(!before.isEmpty());

        QVERIFY(readOnly ? fs.makeReadOnly() : fs.fill());
        // A full tmpfs still takes a write of a page or so (its block count is kept loosely),
        // so only the read-only case refuses the small writes of a configuration.
        if (readOnly)
            QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(service.saveConfig(changed)));
        QVERIFY_THROWS_EXCEPTION(
            PlatformError,
            awaitTask(store.setString("custom_recordings", QString(64 * 1024, QLatin1Char('x')))));

        // Nothing torn, nothing half-written: the file and what is read are the earlier ones.
        QCOMPARE(readAll(path), before);
        QCOMPARE(service.loadConfig(), stored);
        QCOMPARE(store.getString("custom_recordings"), std::optional<QString>(recordings));
        JsonPreferencesStore nextStart(path);
        QCOMPARE(PreferencesService(nextStart).loadConfig(), stored);
        QCOMPARE(nextStart.getString("custom_recordings"), std::optional<QString>(recordings));

        if (!readOnly) {
            QVERIFY(fs.makeRoom());
            awaitTask(service.saveConfig(changed));
            QCOMPARE(PreferencesService(*std::make_unique<JsonPreferencesStore>(path)).loadConfig(),
                     changed);
        }
    }

    // A small write on a full disk is held in the file's buffer and fails only when it is
    // flushed: that failure must not put an empty file in the place of the stored one.
    void smallWriteOnFullDiskLeavesTheFileWhole() {
        SmallConfig config("1m");
        if (!config.fs.mounted())
            QSKIP("cannot mount a small filesystem here");
        SmallFilesystem& fs = config.fs;
        const QString& path = config.path;
        JsonPreferencesStore store(path);
        PreferencesService service(store);
        awaitTask(service.saveConfig(stored));
        awaitTask(store.setString("custom_recordings", QString(1200, QLatin1Char('r'))));
        const QByteArray before = readAll(path);

        QList<PlatformError::Cause> told;
        store.setWriteListener([&told](const std::optional<PlatformError>& failure) {
            if (failure)
                told << failure->cause();
        });
        QVERIFY(fs.fill());
        // Each toggle writes the whole file; every one must leave a whole file behind.
        SessionConfig next = stored;
        int failures = 0;
        for (int i = 0; i < 8; ++i) {
            next = next.copyWith({.bellEnabled = !next.bellEnabled()});
            try {
                awaitTask(service.saveConfig(next));
                QCOMPARE(
                    PreferencesService(*std::make_unique<JsonPreferencesStore>(path)).loadConfig(),
                    next);
            } catch (const PlatformError&) {
                ++failures;
                next = next.copyWith({.bellEnabled = !next.bellEnabled()});
            }
            QCOMPARE(service.loadConfig(), next);
            const QByteArray now = readAll(path);
            QVERIFY2(now.size() >= before.size() - 8, qPrintable(QString::number(now.size())));
            JsonPreferencesStore nextStart(path);
            QCOMPARE(PreferencesService(nextStart).loadConfig(), next);
            QCOMPARE(nextStart.getString("custom_recordings")->size(), 1200);
        }
        QVERIFY2(failures > 0, "the disk was never full: the test proves nothing");
        // The user can be told why.
        QCOMPARE(told, QList<PlatformError::Cause>(failures, PlatformError::Cause::DiskFull));
    }
};

QTEST_GUILESS_MAIN(TstFaultsPreferences)
#include "tst_faults_preferences.moc"
