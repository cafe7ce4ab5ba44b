/*
 * Drives ThemePresetNotifier over a FakePreferencesStore and checks the path from stored id to
 * preset to light and dark theme, and back to the store on selection. The store counts write
 * attempts and can be told to fail, and LogCapture collects what is reported, so the tests can
 * tell a silent fallback from a logged failure. The store is filled before the notifier is
 * created, and a second notifier over the same store acts as the next start of the app. The last
 * tests cover the provider, the QML singleton and the list of presets.
 */
#include "constants/color_presets.h"
#include "fake_preferences_store.h"
#include "log_capture.h"
#include "preset_by_id.h"
#include "providers/state_scope.h"
#include "providers/theme_preset_notifier.h"
#include "providers/theme_provider.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kKey = QStringLiteral("theme_preset_id");

} // namespace

class TstThemePresetNotifier : public QObject {
    Q_OBJECT
private slots:
    void restoresTheStoredPreset_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("expected");
        // Purple is the default preset, expected wherever the store gives no usable id.
        QTest::newRow("nothing stored") << QVariantMap{} << QStringLiteral("purple");
        QTest::newRow("dark") << QVariantMap{{kKey, QStringLiteral("dark")}}
                              << QStringLiteral("dark");
        QTest::newRow("mono") << QVariantMap{{kKey, QStringLiteral("mono")}}
                              << QStringLiteral("mono");
        QTest::newRow("first row")
            << QVariantMap{{kKey, QStringLiteral("red")}} << QStringLiteral("red");
        // Ids match exactly: another letter case is an unknown id.
        QTest::newRow("PURPLE") << QVariantMap{{kKey, QStringLiteral("PURPLE")}}
                                << QStringLiteral("purple");
        QTest::newRow("Teal") << QVariantMap{{kKey, QStringLiteral("Teal")}}
                              << QStringLiteral("purple");
        // A string that names no preset falls back without a log entry, unlike a value of another
        // type, which is reported.
        QTest::newRow("unknown id")
            << QVariantMap{{kKey, QStringLiteral("emerald")}} << QStringLiteral("purple");
        QTest::newRow("empty id") << QVariantMap{{kKey, QString()}} << QStringLiteral("purple");
    }

    void restoresTheStoredPreset() {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, expected);
        // Created before the notifier, so that entries logged during its construction or first
        // read are caught too.
        LogCapture log;
        FakePreferencesStore store(stored);
        // The notifier works on this store object itself, which is why the store is declared first
        // and can be inspected afterwards.
        ThemePresetNotifier notifier(store);
        QCOMPARE(notifier.state(), presetById(expected));
        QCOMPARE(notifier.lightTheme(), zenLightTheme(presetById(expected)));
        QCOMPARE(notifier.darkTheme(), zenDarkTheme(presetById(expected)));
        // Reading never writes: an unknown id stays until the next selection.
        QCOMPARE(store.writeAttempts(), 0);
        QCOMPARE(store.values(), stored);
        QVERIFY(log.entries().isEmpty());
    }

    // A value of another type cannot name a preset; the default is used and the read failure
    // is reported rather than thrown out of the first read.
    void storedValueOfAnotherType() {
        LogCapture log;
        FakePreferencesStore store({{kKey, 7}});
        ThemePresetNotifier notifier(store);
        QCOMPARE(notifier.state(), defaultColorPreset());
        // Checked after state(), since the entry may be written by the first read and not by the
        // constructor.
        QCOMPARE(log.from(QStringLiteral("ThemePresetNotifier")).size(), 1);
        QVERIFY(log.entries().first().error.has_value());
        // The value that could not be read stays in the store; the default is not written over it.
        QCOMPARE(store.value(kKey), QVariant(7));
    }

    void selectingReplacesStateAndWrites_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("selected");
        QTest::newRow("another preset") << QStringLiteral("purple") << QStringLiteral("gold");
        // The same preset again is still a replacement: one signal and one more write.
        QTest::newRow("the current preset") << QStringLiteral("teal") << QStringLiteral("teal");
        // The notifier starts on purple here, because "emerald" is unknown. The selection then
        // replaces the unknown id in the store with "heliotrope".
        QTest::newRow("over an unknown id")
            << QStringLiteral("emerald") << QStringLiteral("heliotrope");
    }

    void selectingReplacesStateAndWrites() {
        QFETCH(QString, initial);
        QFETCH(QString, selected);
        LogCapture log;
        FakePreferencesStore store({{kKey, initial}});
        ThemePresetNotifier notifier(store);
        QSignalSpy changed(&notifier, &ThemePresetNotifier::stateChanged);

        notifier.selectPreset(presetById(selected));

        // One signal covers the new state and both themes; there is no separate signal for each.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(notifier.state(), presetById(selected));
        QCOMPARE(notifier.lightTheme(), zenLightTheme(presetById(selected)));
        QCOMPARE(notifier.darkTheme(), zenDarkTheme(presetById(selected)));
        QCOMPARE(store.writeAttempts(), 1);
        QCOMPARE(store.value(kKey), QVariant(selected));
        QVERIFY(log.entries().isEmpty());
    }

    void failedWriteIsLoggedAndTheSelectionStays() {
        LogCapture log;
        FakePreferencesStore store({{kKey, QStringLiteral("ocean")}});
        ThemePresetNotifier notifier(store);
        QSignalSpy changed(&notifier, &ThemePresetNotifier::stateChanged);
        // Set after the notifier exists, so the selection's write is the one that fails.
        store.setWritesFail(true);

        notifier.selectPreset(presetById("gold"));

        // The signal and the new state do not depend on the write: gold holds for this run while
        // the store still has ocean.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(notifier.state(), presetById("gold"));
        const QList<LogEntry> entries = log.from(QStringLiteral("ThemePresetNotifier"));
        QCOMPARE(entries.size(), 1);
        // The total is 1 as well, so the failure is not logged a second time under another source.
        QCOMPARE(log.entries().size(), 1);
        QCOMPARE(entries.first().message, QStringLiteral("Failed to persist theme preset"));
        QVERIFY(entries.first().error.has_value());
        QVERIFY(!entries.first().error->isEmpty());

        // The next start shows what was stored before.
        store.setWritesFail(false);
        ThemePresetNotifier nextStart(store);
        QCOMPARE(nextStart.state(), presetById("ocean"));
    }

    void providerCreatesOneNotifierOverTheSharedStore() {
        auto store =
            std::make_shared<FakePreferencesStore>(QVariantMap{{kKey, QStringLiteral("slate")}});
        StateScope scope;
        // The override must be in place before the first themePresetProvider() call, because the
        // notifier is created then and kept. The name is the key that the store is looked up by
        // and has to match exactly.
        scope.overrideWith<PreferencesStore>(QStringLiteral("sharedPreferencesProvider"), store);
        ThemePresetNotifier& first = themePresetProvider(scope);
        QCOMPARE(&themePresetProvider(scope), &first);
        QCOMPARE(first.state(), presetById("slate"));
        first.selectPreset(presetById("blue"));
        // The write reached the object held by the test, so the notifier uses the overriding store
        // and not a copy.
        QCOMPARE(store->value(kKey), QVariant(QStringLiteral("blue")));
    }

    void qmlSingletonIsTheRootScopeNotifier() {
        StateScope scope;
        scope.overrideWith<PreferencesStore>(QStringLiteral("sharedPreferencesProvider"),
                                             std::make_shared<FakePreferencesStore>());
        // create() is handed no scope, so it can only reach the notifier through the root set
        // here.
        StateScope::setRoot(&scope);
        QJSEngine engine;
        ThemePresetNotifier* singleton = ThemePresetNotifier::create(nullptr, &engine);
        QCOMPARE(singleton, &themePresetProvider(scope));
        // The scope owns the notifier. With JavaScript ownership the engine's garbage collector
        // could delete it as well.
        QCOMPARE(QJSEngine::objectOwnership(singleton), QJSEngine::CppOwnership);
        // The scope is a local variable; a root left set would point at a destroyed object.
        StateScope::setRoot(nullptr);
    }

    void presetsListedInOrder() {
        FakePreferencesStore store;
        ThemePresetNotifier notifier(store);
        const QVariantList presets = notifier.presets();
        // The sizes are compared first, so at(i) stays in range for both lists in the loop.
        QCOMPARE(presets.size(), colorPresets().size());
        for (int i = 0; i < presets.size(); ++i)
            QCOMPARE(presets.at(i).value<ColorPreset>(), colorPresets().at(i));
    }
};

QTEST_MAIN(TstThemePresetNotifier)
#include "tst_theme_preset_notifier.moc"
