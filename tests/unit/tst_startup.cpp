/*
 * Runs the real Startup against a registry of fakes and checks what it leaves behind: the wake
 * lock requests, the handler given to the media session, the text on the output stream and the
 * providers of the returned scope. Fixture registers the fakes and keeps its own pointers to them,
 * so a test builds a Fixture, calls run() and then compares both sides. The scope is declared
 * after the fixture, so it goes first, while the handler that it hands out still exists.
 */
#include "await_task.h"
#include "fake_audio_player.h"
#include "fake_preferences_store.h"

#include "app/startup.h"
#include "platform/media_session_service.h"
#include "platform/platform_error.h"
#include "platform/platform_registry.h"
#include "platform/wake_lock.h"
#include "providers/audio_handler_provider.h"
#include "providers/root_providers.h"
#include "providers/state_scope.h"
#include "services/blessing_audio_handler.h"

#include <QTest>
#include <QTextStream>

using Kind = PlatformRegistry::Kind;

namespace {

// Counts requests; startup must not depend on their outcome.
class CountingWakeLock : public WakeLock {
public:
    void enable() override {
        ++enables;
        on = true;
    }
    void disable() override { on = false; }
    bool enabled() const override { return on; }
    int enables = 0;
    bool on = false;
};

class ScriptedMediaService : public MediaSessionService {
public:
    explicit ScriptedMediaService(bool fail)
        : m_fail(fail) {}
    QCoro::Task<MediaSessionHandler*> init(Builder builder) override {
        // The co_return below makes this a coroutine, so the throw is kept in the task and
        // surfaces when the task is awaited, not at the call. The builder is then not called and
        // handler stays null.
        if (m_fail)
            throw PlatformError(QStringLiteral("no session bus"));
        handler = builder();
        ++builds;
        co_return handler;
    }
    MediaSessionHandler* handler = nullptr;
    int builds = 0;

private:
    bool m_fail;
};

struct Fixture {
    PlatformRegistry registry;
    std::shared_ptr<FakePreferencesStore> store;
    std::shared_ptr<CountingWakeLock> wakeLock = std::make_shared<CountingWakeLock>();
    std::shared_ptr<ScriptedMediaService> media;
    BlessingAudioHandler handler{std::make_shared<FakeAudioPlayer>()};
    int instanceCalls = 0;
    QString out;
    // Keeps a pointer to out, so it is declared after it and destroyed before it.
    QTextStream outStream{&out};

    // The lambdas capture this and return the members, so a lookup in the registry gives the very
    // object that the test inspects.
    Fixture(QVariantMap stored, bool mediaFails)
        : store(std::make_shared<FakePreferencesStore>(std::move(stored)))
        , media(std::make_shared<ScriptedMediaService>(mediaFails)) {
        registry.registerPlugin<PreferencesStore>(Kind::PreferencesStore, [this] { return store; });
        registry.registerPlugin<WakeLock>(Kind::WakeLock, [this] { return wakeLock; });
        registry.registerPlugin<MediaSessionService>(Kind::MediaSession, [this] { return media; });
    }

    std::unique_ptr<StateScope> run() {
        // Startup is local to this call: the task has to finish before it is destroyed, and the
        // returned scope outlives it.
        Startup startup(
            registry,
            [this]() -> BlessingAudioHandler& {
                ++instanceCalls;
                return handler;
            },
            outStream);
        return awaitTask(startup.run());
    }
};

} // namespace

class TstStartup : public QObject {
    Q_OBJECT
private slots:
    void wakeLockFollowsTheStoredSetting_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<int>("enables");
        QTest::newRow("fresh store") << QVariantMap() << 0;
        QTest::newRow("stored false") << QVariantMap{{"keep_screen_on", false}} << 0;
        QTest::newRow("stored true") << QVariantMap{{"keep_screen_on", true}} << 1;
        // A string is not taken for true, even one that reads as a yes, and startup still
        // completes.
        QTest::newRow("wrong type") << QVariantMap{{"keep_screen_on", "yes"}} << 0;
    }
    void wakeLockFollowsTheStoredSetting() {
        QFETCH(QVariantMap, stored);
        QFETCH(int, enables);
        Fixture f(stored, false);
        const std::unique_ptr<StateScope> scope = f.run();
        // Taken before the scope (and so the root view) exists.
        QCOMPARE(f.wakeLock->enables, enables);
        QVERIFY(f.out.isEmpty());
    }

    void mediaServiceBuildsTheOneHandler() {
        Fixture f({}, false);
        const std::unique_ptr<StateScope> scope = f.run();
        // One build and one instance call together show that the handler came through the
        // service's builder. Had startup also asked the callback itself, instanceCalls would be 2.
        QCOMPARE(f.media->builds, 1);
        QCOMPARE(f.instanceCalls, 1);
        QCOMPARE(f.media->handler, &f.handler);
        QCOMPARE(&audioHandlerProvider(*scope), &f.handler);
        QCOMPARE(&sharedPreferencesProvider(*scope), f.store.get());
    }

    void failingMediaServicePrintsOneWarningAndGoesOn() {
        Fixture f({}, true);
        const std::unique_ptr<StateScope> scope = f.run();
        QCOMPARE(f.out.count('\n'), 1);
        QCOMPARE(f.out, QStringLiteral("Warning: Background media service initialization failed, "
                                       "background playback disabled: no session bus\n"));
        QCOMPARE(&audioHandlerProvider(*scope), &f.handler);
        // The service threw before it reached its builder, so this single call is startup's own
        // fallback.
        QCOMPARE(f.instanceCalls, 1);
    }

    void storeWithoutOverrideIsAnError() {
        StateScope scope;
        QVERIFY_THROWS_EXCEPTION(UnimplementedError, sharedPreferencesProvider(scope));
        // The check above covers the type and the case of no throw; this second call is only there
        // to read the message.
        try {
            sharedPreferencesProvider(scope);
        } catch (const UnimplementedError& e) {
            QVERIFY(QString(e.what()).startsWith(
                "sharedPreferencesProvider must be overridden in StateScope"));
        }
    }
};

QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
