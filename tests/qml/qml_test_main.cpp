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

#include "providers/theme_provider.h"
#include "services/recording_service.h"
#include "test_controls.h"

#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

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
        TestControls::setCurrent(m_controls.get());
    }

    void cleanupTestCase() {
        TestControls::setCurrent(nullptr);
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
