/*
 * Checks how VelamorApp turns the selected preset, the desktop's dark and animation settings, the
 * window size and the system text scale into one theme and one text scale. Fixture joins a real
 * ThemePresetNotifier and fake desktop settings to the app; a test changes an input through the
 * fixture and reads the result from app. With animations off a theme change is immediate, so it
 * can be compared without waiting.
 */
#include "fake_desktop_settings.h"
#include "fake_preferences_store.h"
#include "preset_by_id.h"

#include "app/velamor_app.h"
#include "providers/theme_preset_notifier.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct Fixture {
    FakePreferencesStore store;
    ThemePresetNotifier themes{store};
    // Owned by app, which receives it in a unique_ptr; this pointer is for changing the settings
    // and must not be deleted here.
    FakeDesktopSettings* desktop = new FakeDesktopSettings;
    VelamorApp app;

    // The comma expression sets dark before the app receives the settings, so the app starts in
    // the wanted brightness instead of changing to it.
    explicit Fixture(bool desktopDark, double systemScale = 1.0)
        : app(themes, (desktop->dark = desktopDark, std::unique_ptr<DesktopSettings>(desktop)),
              systemScale) {}
};

} // namespace

class TstVelamorApp : public QObject {
    Q_OBJECT
private slots:
    void themeFollowsPresetAndDesktop_data() {
        QTest::addColumn<QString>("presetId");
        QTest::addColumn<bool>("desktopDark");
        QTest::addColumn<bool>("dark");
        // Either side is enough to make the theme dark; only a preset without the dark flag on a
        // light desktop stays light.
        QTest::newRow("dark preset on a light desktop") << "dark" << false << true;
        QTest::newRow("purple on a light desktop") << "purple" << false << false;
        QTest::newRow("purple on a dark desktop") << "purple" << true << true;
        QTest::newRow("dark preset on a dark desktop") << "dark" << true << true;
    }
    void themeFollowsPresetAndDesktop() {
        QFETCH(QString, presetId);
        QFETCH(bool, desktopDark);
        QFETCH(bool, dark);
        Fixture f(desktopDark);
        // Turned off before the selection, so that the comparison below sees the final palette.
        f.desktop->animations = false;
        f.themes.selectPreset(presetById(presetId));
        QCOMPARE(f.app.isDark(), dark);
        const AppTheme expected = dark ? f.themes.darkTheme() : f.themes.lightTheme();
        QCOMPARE(f.app.theme(), expected);
    }

    void themeChangeAnimatesOver200ms() {
        Fixture f(false);
        const AppTheme light = f.app.theme();
        // A direct jump would give a single signal, so a count above two means that steps in
        // between were announced.
        QSignalSpy changes(&f.app, &VelamorApp::themeChanged);
        f.desktop->set(true, true);
        QVERIFY(f.app.theme() == light); // nothing jumps at once
        QTRY_COMPARE_WITH_TIMEOUT(f.app.theme(), f.themes.darkTheme(), 1000);
        // Intermediate palettes were shown on the way.
        QVERIFY(changes.count() > 2);
    }

    void reducedMotionSwitchesAtOnce() {
        Fixture f(false);
        f.desktop->set(true, false);
        QVERIFY(f.app.reduceMotion());
        QCOMPARE(f.app.theme(), f.themes.darkTheme());
    }

    void textScaleFollowsWindowAndSystem_data() {
        QTest::addColumn<double>("system");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("scale");
        // Width gives 450 / 340 = 1.32 and height 900 / 700 = 1.29; the smaller one counts.
        QTest::newRow("default window") << 1.0 << QSizeF(450, 900) << 900.0 / 700.0;
        QTest::newRow("small window") << 1.0 << QSizeF(340, 900) << 1.0;
        QTest::newRow("short window") << 1.25 << QSizeF(800, 700) << 1.25;
        QTest::newRow("large window capped") << 1.0 << QSizeF(476, 2000) << 1.4;
        // The product, 1.65, is above 1.4: the cap limits the window's part only, before the
        // system scale is applied.
        QTest::newRow("system size on top") << 1.5 << QSizeF(1000, 770) << 1.5 * 1.1;
    }
    void textScaleFollowsWindowAndSystem() {
        QFETCH(double, system);
        QFETCH(QSizeF, window);
        QFETCH(double, scale);
        Fixture f(false, system);
        QSignalSpy changed(&f.app, &VelamorApp::textScaleChanged);
        f.app.setWindowSize(window);
        QVERIFY(qFuzzyCompare(f.app.textScale(), scale));
        // A window of the declared size gives the scale that the app starts with, so no signal is
        // due.
        QCOMPARE(changed.count(), window == VelamorApp::declaredWindowSize ? 0 : 1);
    }
};

QTEST_MAIN(TstVelamorApp)
#include "tst_velamor_app.moc"
