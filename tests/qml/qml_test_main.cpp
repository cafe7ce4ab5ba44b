#include "app/accessible_item.h"
#include "app/velamor_app.h"
#include "fake_app_directories.h"
#include "fake_audio_importer.h"
#include "fake_audio_player.h"
#include "fake_audio_recorder.h"
#include "fake_desktop_settings.h"
#include "fake_file_chooser.h"
#include "fake_journal_store.h"
#include "fake_periodic_timer.h"
#include "fake_preferences_store.h"
#include "fake_reminder_timer.h"
#include "fake_wake_lock.h"
#include "platform/platform_registry.h"
#include "providers/state_scope.h"
#include "services/blessing_audio_handler.h"

#include "providers/file_chooser_notifier.h"
#include "providers/journal_notifier.h"
#include "providers/recording_import_notifier.h"
#include "providers/theme_provider.h"
#include "services/recording_service.h"
#include "test_controls.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QQmlEngine>
#include <QQmlError>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <algorithm>
#include <cstdio>
#include <memory>

// A view that warns is broken even when its test passes. Every warning the QML engine reports
// (ReferenceError, TypeError, binding loop, failed assignment, ...) fails the test function that
// was running; one raised while none runs (loading, teardown) fails the run at exit. QTest's own
// message handler hides the messages from any handler of ours while tests run, so this listens to
// the engine instead; ignoreWarning() does not excuse these.
class QmlWarningGuard : public QObject {
public:
    void watch(QQmlEngine& engine) {
        connect(&engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& warnings) {
            for (const QQmlError& warning : warnings)
                report(warning);
        });
    }

    const QStringList& outsideTests() const { return m_outsideTests; }

private:
    void report(const QQmlError& warning) {
        const QString text = warning.toString();
        if (!QTest::currentTestFunction()) {
            m_outsideTests << text;
            return;
        }
        const QByteArray message = "QML warning: " + text.toUtf8();
        const QByteArray file = warning.url().toString().toUtf8();
        QTest::qFail(message.constData(), file.constData(), warning.line());
    }

    QStringList m_outsideTests;
};

// Gives each test file's engine a fresh root scope, so no state leaks from one file to the next.
class QmlTestSetup : public QObject {
    Q_OBJECT
public:
    const QmlWarningGuard& warningGuard() const { return m_warningGuard; }

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        m_warningGuard.watch(*engine);
        engine->addImportPath(QStringLiteral("qrc:/"));
        m_scope = std::make_unique<StateScope>();
        addTestOverrides(*m_scope);
        StateScope::setRoot(m_scope.get());
        m_controls = std::make_unique<TestControls>(*m_scope, *m_recorder, m_timers, *m_player,
                                                    *m_desktop, *m_importer, *m_fileChooser,
                                                    *m_journalStore, m_music->path());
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
        m_importer = std::make_shared<FakeAudioImporter>();
        scope.overrideWith<RecordingImportNotifier>(
            QStringLiteral("recordingImportProvider"),
            std::make_shared<RecordingImportNotifier>(scope, m_importer));
        m_player = std::make_shared<FakeAudioPlayer>();
        auto handler = std::make_shared<BlessingAudioHandler>(m_player);
        scope.overrideWith<BlessingAudioHandler>(QStringLiteral("audioHandlerProvider"), handler);
        // Made now, as the program does at startup, so that it hears every session.
        m_journalStore = std::make_shared<FakeJournalStore>();
        scope.overrideWith<JournalNotifier>(
            QStringLiteral("journalProvider"),
            std::make_shared<JournalNotifier>(*handler, m_journalStore));
        auto desktop = std::make_unique<FakeDesktopSettings>();
        m_desktop = desktop.get();
        scope.overrideWith<VelamorApp>(
            QStringLiteral("velamorApp"),
            std::make_shared<VelamorApp>(themePresetProvider(scope), std::move(desktop), 1.0));
        // No desktop chooser unless a test makes one, so the program's own is shown; it starts
        // in a music folder of the test file's own.
        m_fileChooser = std::make_shared<FakeFileChooser>();
        m_music = std::make_unique<QTemporaryDir>();
        scope.overrideWith<FileChooserNotifier>(
            QStringLiteral("fileChooserProvider"),
            std::make_shared<FileChooserNotifier>(scope, m_fileChooser,
                                                  [music = m_music->path()] { return music; }));
        PlatformRegistry::instance().registerPlugin<WakeLock>(
            PlatformRegistry::Kind::WakeLock, [] { return std::make_shared<FakeWakeLock>(); });
        PlatformRegistry::instance().registerPlugin<ReminderTimer>(
            PlatformRegistry::Kind::ReminderTimer,
            [] { return std::make_shared<FakeReminderTimer>(); });
        // Made now, as the program's home screen makes it at startup: its sweep of unfinished
        // recording files runs before a test records, not on the file a test has just recorded.
        recordingsProvider(scope);
    }

    std::unique_ptr<StateScope> m_scope;
    std::shared_ptr<FakeAudioRecorder> m_recorder;
    std::shared_ptr<FakeAudioImporter> m_importer;
    std::shared_ptr<FakeAudioPlayer> m_player;
    std::shared_ptr<FakeFileChooser> m_fileChooser;
    std::shared_ptr<FakeJournalStore> m_journalStore;
    std::unique_ptr<QTemporaryDir> m_music;
    FakeDesktopSettings* m_desktop = nullptr; // owned by the scope's VelamorApp
    FakePeriodicTimers m_timers;
    std::unique_ptr<TestControls> m_controls;
    QmlWarningGuard m_warningGuard;
};

int main(int argc, char** argv) {
    QTEST_SET_MAIN_SOURCE_PATH
    // What a screen reader is told of the views, as the program tells it.
    AccessibleItem::install();
    // The file choosers start in folders of the home folder: the tests have one of their own,
    // with a documents folder for the journal's export.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    QmlTestSetup setup;
    int failures = quick_test_main_with_setup(argc, argv, "velamor", nullptr, &setup);
    const QStringList& unattributed = setup.warningGuard().outsideTests();
    for (const QString& warning : unattributed)
        std::printf("FAIL!  : QML warning outside any test function: %s\n", qPrintable(warning));
    if (!unattributed.isEmpty())
        failures = std::max(failures, 1);
    return failures;
}

#include "qml_test_main.moc"
