/*
 * Compares the themes built by zenDarkTheme and zenLightTheme with what they are derived from: a
 * preset's palette, a tonal scheme seeded from its accent, and literal text values. The first test
 * rebuilds the expected scheme step by step, the second ties the theme's colours to scheme roles
 * and palette entries, and the others follow a text style from the theme to the font made of it.
 */
#include "preset_by_id.h"
#include "theme/app_theme.h"

#include <QTest>

namespace {

using Role = MaterialScheme::Role;

} // namespace

class TstAppTheme : public QObject {
    Q_OBJECT
private slots:
    void schemeIsSeededFromTheAccentWithThePaletteSurface_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("dark");
        // Four presets in two brightnesses give eight rows. The preset named dark is an id like
        // the others here, so it is also built as a light theme.
        for (const QString id : {"purple", "gold", "mono", "dark"}) {
            QTest::addRow("%s light", qPrintable(id)) << id << false;
            QTest::addRow("%s dark", qPrintable(id)) << id << true;
        }
    }

    void schemeIsSeededFromTheAccentWithThePaletteSurface() {
        QFETCH(QString, id);
        QFETCH(bool, dark);
        const AppTheme theme = dark ? zenDarkTheme(presetById(id)) : zenLightTheme(presetById(id));
        const ZenTheme palette = ZenTheme::fromPreset(
            presetById(id), dark ? ZenTheme::Brightness::Dark : ZenTheme::Brightness::Light);
        QCOMPARE(theme.isDark(), dark);
        QCOMPARE(theme.zen(), palette);

        const MaterialScheme seeded = MaterialScheme::tonalSpot(palette.accent().rgba(), dark);
        QCOMPARE(theme.scheme().color(Role::Surface), palette.surface());
        // Shows that the override matters: if the seeded surface already equalled the palette's,
        // the comparison below would hold even for a theme that never replaced it.
        QVERIFY(seeded.rgba(Role::Surface) != palette.surface().rgba());
        QCOMPARE(theme.scheme(), seeded.withColor(Role::Surface, palette.surface().rgba()));
    }

    void stockMaterialColors() {
        const AppTheme theme = zenDarkTheme(presetById("teal"));
        const MaterialScheme& scheme = theme.scheme();
        QCOMPARE(theme.primary(), scheme.color(Role::Primary));
        // The accent is the scheme's primary role, not the palette's own accent, which only seeds
        // the scheme.
        QCOMPARE(theme.accent(), scheme.color(Role::Primary));
        QCOMPARE(theme.background(), theme.zen().surface());
        QCOMPARE(theme.foreground(), scheme.color(Role::OnSurface));
        QCOMPARE(theme.pageBackground(), theme.zen().background());
        QCOMPARE(theme.minimumTapTarget(), 48.0);
    }

    void textRoles_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("lineHeight");
        QTest::addColumn<double>("letterSpacing");
        // Five styles in two brightnesses give ten rows. Only the colour depends on the
        // brightness; size, weight, line height and letter spacing must be the same in both.
        for (bool dark : {false, true}) {
            const QRgb primary = dark ? 0xFFE8E6E3 : 0xFF333333;
            // The dark grey is lightened a little to read 4.5:1 on a dark chip.
            const QRgb secondary = dark ? 0xFFA4A4A4 : 0xFF6F6F6F;
            const char* mode = dark ? "dark" : "light";
            QTest::addRow("%s titleLarge", mode)
                << dark << QStringLiteral("titleLarge") << secondary << 24.0 << 500 << 1.4 << 4.0;
            QTest::addRow("%s titleMedium", mode)
                << dark << QStringLiteral("titleMedium") << primary << 20.0 << 500 << 1.4 << 0.0;
            QTest::addRow("%s bodyLarge", mode)
                << dark << QStringLiteral("bodyLarge") << primary << 18.0 << 400 << 1.5 << 0.0;
            QTest::addRow("%s bodyMedium", mode)
                << dark << QStringLiteral("bodyMedium") << primary << 16.0 << 400 << 1.5 << 0.0;
            QTest::addRow("%s bodySmall", mode)
                << dark << QStringLiteral("bodySmall") << secondary << 14.0 << 400 << 1.4 << 0.0;
        }
    }

    void textRoles() {
        QFETCH(bool, dark);
        QFETCH(QString, role);
        QFETCH(QRgb, color);
        QFETCH(double, size);
        QFETCH(int, weight);
        QFETCH(double, lineHeight);
        QFETCH(double, letterSpacing);
        const AppTheme theme =
            dark ? zenDarkTheme(presetById("red")) : zenLightTheme(presetById("red"));
        // Read through the meta-object, as views do.
        const TextTheme text = theme.text();
        // The style is looked up by its name at run time, so a renamed property is not a build
        // error: the index becomes -1 and the read gives an invalid QVariant.
        const QVariant value =
            TextTheme::staticMetaObject
                .property(TextTheme::staticMetaObject.indexOfProperty(qPrintable(role)))
                .readOnGadget(&text);
        const TextStyle style = value.value<TextStyle>();
        QCOMPARE(style.color().rgba(), color);
        QCOMPARE(style.pixelSize(), size);
        QCOMPARE(style.weight(), weight);
        QCOMPARE(style.lineHeight(), lineHeight);
        QCOMPARE(style.letterSpacing(), letterSpacing);
    }

    void fontScalesSizeButNotLetterSpacing() {
        const TextStyle title = zenLightTheme(defaultColorPreset()).text().titleLarge();
        const QFont scaled = title.font(1.1);
        // QFont holds whole pixels, and the cases here cover both directions of rounding: 26.4
        // goes down to 26 and 33.6 up to 34. Plain truncation would give 33 and fail.
        QCOMPARE(scaled.pixelSize(), 26); // 24 x 1.1 = 26.4
        QCOMPARE(scaled.weight(), QFont::Medium);
        // The spacing is an absolute number of pixels, so it stays 4 at a scale of 1.1, where a
        // spacing scaled with the text would be 4.4.
        QCOMPARE(scaled.letterSpacing(), 4.0);
        QCOMPARE(scaled.letterSpacingType(), QFont::AbsoluteSpacing);
        QCOMPARE(title.font(1.4).pixelSize(), 34); // 33.6
        QCOMPARE(title.font(1.0).pixelSize(), 24);
    }
};

// Fonts need a GUI application object, which the guiless main would not create.
QTEST_MAIN(TstAppTheme)
#include "tst_app_theme.moc"
