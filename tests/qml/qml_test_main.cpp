#include "app/state_scope.h"
#include "app/velamor_app.h"
#include "fake_app_directories.h"
#include "fake_audio_player.h"
#include "fake_audio_recorder.h"
#include "fake_desktop_settings.h"
#include "fake_periodic_timer.h"
#include "fake_preferences_store.h"
#include "fake_wake_lock.h"
#include "platform/platform_registry.h"
#include "services/blessing_audio_handler.h"

#include "providers/recording_session_notifier.h"
#include "providers/recordings_notifier.h"
#include "providers/theme_provider.h"
#include "services/recording_service.h"

#include <QFile>
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

using namespace std::chrono_literals;

// Lets QML tests drive the fakes behind the views.
class TestControls : public QObject {
    Q_OBJECT
public:
    TestControls(StateScope& scope, FakeAudioRecorder& recorder, FakePeriodicTimers& timers,
                 FakeAudioPlayer& player, FakeDesktopSettings& desktop)
        : m_scope(scope)
        , m_recorder(recorder)
        , m_timers(timers)
        , m_player(player)
        , m_desktop(desktop) {}

    // Ends the sound the session's player is playing, as the real player reports it.
    Q_INVOKABLE void completeSound() { m_player.complete(); }
    Q_INVOKABLE void reportPosition(int ms) {
        m_player.reportPosition(std::chrono::milliseconds(ms));
    }
    // The sources the session's player has loaded so far, in order.
    Q_INVOKABLE QStringList playerSources() const { return m_player.sources(); }
    Q_INVOKABLE void setReduceMotion(bool reduce) { m_desktop.set(m_desktop.dark, !reduce); }

    Q_INVOKABLE void fireTicks(int count) {
        for (int i = 0; i < count && m_timers.current(); ++i)
            m_timers.current()->fire();
    }
    Q_INVOKABLE void setPermission(bool granted) { m_recorder.setPermission(granted); }
    Q_INVOKABLE void setStopGate(bool gated) { m_recorder.setStopGate(gated); }
    Q_INVOKABLE void openStopGate() { m_recorder.openStopGate(); }
    Q_INVOKABLE QStringList recorderCalls() const { return m_recorder.calls(); }
    Q_INVOKABLE bool fileExists(const QString& path) const { return QFile::exists(path); }
    Q_INVOKABLE QString sessionFilePath() const {
        return recordingSessionProvider(m_scope).state().filePath().value_or(QString());
    }
    Q_INVOKABLE QString sessionStatus() const {
        const RecordingSessionState& s = recordingSessionProvider(m_scope).state();
        return s.isIdle() ? "idle" : s.isRecording() ? "recording" : "paused";
    }
    Q_INVOKABLE QStringList recordingNames() const {
        QStringList names;
        for (const CustomRecording& r : recordingsProvider(m_scope).state())
            names << r.name();
        return names;
    }
    Q_INVOKABLE QVariantMap recording(int index) const {
        const CustomRecording r = recordingsProvider(m_scope).state().at(index);
        return {{"id", r.id()},
                {"name", r.name()},
                {"filePath", r.filePath()},
                {"durationMs", r.durationMs()}};
    }
    // Appends recordings named "Formula <n>" of the given length.
    Q_INVOKABLE void addRecordings(int count, int durationMs) {
        RecordingsNotifier& library = recordingsProvider(m_scope);
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("recording_%1").arg(++m_nextId);
            library.add(CustomRecording(
                id, QStringLiteral("Formula %1").arg(m_nextId), "/nonexistent/" + id + ".m4a",
                std::chrono::milliseconds(durationMs), LocalDateTime::now()));
        }
    }

private:
    StateScope& m_scope;
    FakeAudioRecorder& m_recorder;
    FakePeriodicTimers& m_timers;
    FakeAudioPlayer& m_player;
    FakeDesktopSettings& m_desktop;
    int m_nextId = 0;
};

// Gives each test file's engine a fresh root scope, so no state leaks from one file to the next.
class QmlTestSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        m_scope = std::make_unique<StateScope>();
        addTestOverrides(*m_scope);
        StateScope::setRoot(m_scope.get());
        m_controls =
            std::make_unique<TestControls>(*m_scope, *m_recorder, m_timers, *m_player, *m_desktop);
        qmlRegisterSingletonInstance("VelamorTest", 1, 0, "TestControls", m_controls.get());
    }

    void cleanupTestCase() {
        m_controls.reset();
        m_scope.reset();
    }

private:
    // The overrides every QML test file starts with; add the fakes a view needs here.
    void addTestOverrides(StateScope& scope) {
        scope.overrideWith<PreferencesStore>(QStringLiteral("sharedPreferencesProvider"),
                                             std::make_shared<FakePreferencesStore>());
        m_recorder = std::make_shared<FakeAudioRecorder>();
        scope.overrideWith<RecordingService>(
            QStringLiteral("recordingServiceProvider"),
            std::make_shared<RecordingService>(m_recorder, std::make_shared<FakeAppDirectories>()));
        scope.overrideWith<RecordingSessionNotifier>(
            QStringLiteral("recordingSessionProvider"),
            std::make_shared<RecordingSessionNotifier>(scope, m_timers.factory()));
        m_player = std::make_shared<FakeAudioPlayer>();
        scope.overrideWith<BlessingAudioHandler>(QStringLiteral("audioHandlerProvider"),
                                                 std::make_shared<BlessingAudioHandler>(m_player));
        auto desktop = std::make_unique<FakeDesktopSettings>();
        m_desktop = desktop.get();
        scope.overrideWith<VelamorApp>(
            QStringLiteral("velamorApp"),
            std::make_shared<VelamorApp>(themePresetProvider(scope), std::move(desktop), 1.0));
        PlatformRegistry::instance().registerPlugin<WakeLock>(
            PlatformRegistry::Kind::WakeLock, [] { return std::make_shared<FakeWakeLock>(); });
    }

    std::unique_ptr<StateScope> m_scope;
    std::shared_ptr<FakeAudioRecorder> m_recorder;
    std::shared_ptr<FakeAudioPlayer> m_player;
    FakeDesktopSettings* m_desktop = nullptr; // owned by the scope's VelamorApp
    FakePeriodicTimers m_timers;
    std::unique_ptr<TestControls> m_controls;
};

QUICK_TEST_MAIN_WITH_SETUP(velamor, QmlTestSetup)

#include "qml_test_main.moc"
