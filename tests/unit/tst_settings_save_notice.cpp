/*
 * Checks the message a user sees when a setting cannot be saved. Each test drives the session
 * settings over a fake store whose writes can be told to fail, then reads the notice from the same
 * scope. Store and scope are made anew for each test, and the notice is asked for before the first
 * failing write, so that it exists when the failure comes.
 */
#include "await_task.h"
#include "fake_preferences_store.h"
#include "fake_wake_lock.h"
#include "log_capture.h"

#include "platform/platform_registry.h"
#include "providers/session_config_notifier.h"
#include "providers/session_provider.h"
#include "providers/settings_save_notice.h"
#include "providers/state_scope.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Compared letter for letter with the notice, so a change of wording there needs the same change
// here.
const QString diskFull = QStringLiteral("Setările nu au putut fi salvate: discul este plin.");
const QString failed = QStringLiteral("Setările nu au putut fi salvate.");

} // namespace

class TstSettingsSaveNotice : public QObject {
    Q_OBJECT

    std::shared_ptr<FakePreferencesStore> store;
    // Reset on its own in the last test: the store is shared with the test and stays alive without
    // the scope.
    std::unique_ptr<StateScope> scope;

    SessionConfigNotifier& settings() { return sessionConfigProvider(*scope); }
    SettingsSaveNotice& notice() { return settingsSaveNoticeProvider(*scope); }

private slots:
    void initTestCase() {
        PlatformRegistry::instance().registerPlugin<WakeLock>(
            PlatformRegistry::Kind::WakeLock, [] { return std::make_shared<FakeWakeLock>(); });
    }
    void init() {
        store = std::make_shared<FakePreferencesStore>();
        scope = std::make_unique<StateScope>();
        scope->overrideWith<PreferencesStore>(QStringLiteral("sharedPreferencesProvider"), store);
    }
    void cleanup() { scope.reset(); }

    // A save of any setting that fails is told once, in the words that fit its cause; a later
    // save that succeeds takes the notice away.
    void aFailedSaveIsToldOnce_data() {
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("told");
        QTest::newRow("disk full") << int(PlatformError::Cause::DiskFull) << diskFull;
        QTest::newRow("another failure") << int(PlatformError::Cause::Other) << failed;
    }
    void aFailedSaveIsToldOnce() {
        QFETCH(int, cause);
        QFETCH(QString, told);
        LogCapture log;
        QSignalSpy changes(&notice(), &SettingsSaveNotice::textChanged);
        QCOMPARE(notice().text(), QString());

        store->setWritesFail(true, PlatformError::Cause(cause));
        settings().toggleBell();
        QTRY_COMPARE(notice().text(), told);
        settings().toggleBell();
        settings().updateRepetitions(7);
        // Three saves have failed by now, two of the bell and one of the repetitions: three log
        // lines, but still one change of text.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(log.messages().count("Failed to persist session config"), 3);

        store->setWritesFail(false);
        settings().toggleGender();
        QTRY_COMPARE(notice().text(), QString());
        // One change to the message and one back to empty.
        QCOMPARE(changes.count(), 2);
    }

    // Closed by the user, the notice does not come back for later failures of this run.
    void aClosedNoticeStaysClosed() {
        QCOMPARE(notice().text(), QString());
        store->setWritesFail(true, PlatformError::Cause::DiskFull);
        settings().toggleBell();
        QTRY_COMPARE(notice().text(), diskFull);
        notice().dismiss();
        QCOMPARE(notice().text(), QString());
        settings().toggleBell();
        // There is no event to poll for when nothing should happen, so the second failure gets 10
        // ms to arrive.
        QTest::qWait(10);
        QCOMPARE(notice().text(), QString());
    }

    // The store outlives the notice: a write finishing later reaches no destroyed listener.
    void theStoreForgetsAGoneNotice() {
        // Asked for only so that there is a notice to destroy.
        notice();
        scope.reset();
        store->setWritesFail(true);
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(store->setBool("bell_enabled", true)));
    }
};

QTEST_GUILESS_MAIN(TstSettingsSaveNotice)
#include "tst_settings_save_notice.moc"
