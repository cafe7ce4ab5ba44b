#include "app/state_scope.h"
#include "fake_audio_player.h"
#include "fake_preferences_store.h"
#include "services/blessing_audio_handler.h"

#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

namespace {

// The overrides every QML test file starts with; add the fakes a view needs here.
void addTestOverrides(StateScope& scope) {
    scope.overrideWith<PreferencesStore>(QStringLiteral("sharedPreferencesProvider"),
                                         std::make_shared<FakePreferencesStore>());
    scope.overrideWith<BlessingAudioHandler>(
        QStringLiteral("audioHandlerProvider"),
        std::make_shared<BlessingAudioHandler>(std::make_shared<FakeAudioPlayer>()));
}

} // namespace

// Gives each test file's engine a fresh root scope, so no state leaks from one file to the next.
class QmlTestSetup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        m_scope = std::make_unique<StateScope>();
        addTestOverrides(*m_scope);
        StateScope::setRoot(m_scope.get());
    }

    void cleanupTestCase() { m_scope.reset(); }

private:
    std::unique_ptr<StateScope> m_scope;
};

QUICK_TEST_MAIN_WITH_SETUP(velamor, QmlTestSetup)

#include "qml_test_main.moc"
