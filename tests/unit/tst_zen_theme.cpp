#include "constants/color_presets.h"
#include "theme/zen_theme.h"

#include <QTest>

namespace {

using Brightness = ZenTheme::Brightness;

const ColorPreset& preset(const QString& id) {
    for (const ColorPreset& p : colorPresets()) {
        if (p.id() == id)
            return p;
    }
    qFatal("unknown preset");
}

QString hex(const QColor& c) {
    return QStringLiteral("%1").arg(c.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}

QString hex(QRgb c) {
    return hex(QColor::fromRgba(c));
}

QList<QColor> colorsOf(const ZenTheme& t) {
    return {t.background(),     t.surface(),       t.accent(),    t.accentLight(), t.onAccent(),
            t.textPrimary(),    t.textSecondary(), t.success(),   t.error(),       t.warning(),
            t.chipBackground(), t.border(),        t.dragHandle()};
}

QList<double> spacingOf(const ZenTheme& t) {
    return {t.spacingXs(), t.spacingSm(), t.spacingMd(),
            t.spacingLg(), t.spacingXl(), t.spacingXxl()};
}

} // namespace

class TstZenTheme : public QObject {
    Q_OBJECT
private slots:
    void presetDependentColors_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<QRgb>("accent");
        QTest::addColumn<QRgb>("accentLight");
        QTest::addColumn<QRgb>("onAccent");
        QTest::newRow("mono light") << QStringLiteral("mono") << Brightness::Light << 0xFF555555u
                                    << 0xFFEEEEEEu << 0xFFFFFFFFu;
        QTest::newRow("mono dark") << QStringLiteral("mono") << Brightness::Dark << 0xFFE0E0E0u
                                   << 0xFF2A2A2Au << 0xFF000000u;
        QTest::newRow("purple light")
            << QStringLiteral("purple") << Brightness::Light << 0xFF6B46C1u
            << deriveAccentLight(0xFF6B46C1) << 0xFFFFFFFFu;
        QTest::newRow("purple dark")
            << QStringLiteral("purple") << Brightness::Dark << deriveAccentDark(0xFF6B46C1)
            << deriveAccentLightDark(0xFF6B46C1) << 0xFFFFFFFFu;
        // The preset's flag forces dark mode elsewhere; here only the brightness asked counts.
        QTest::newRow("dark preset light")
            << QStringLiteral("dark") << Brightness::Light << 0xFF6B46C1u
            << deriveAccentLight(0xFF6B46C1) << 0xFFFFFFFFu;
        QTest::newRow("heliotrope dark")
            << QStringLiteral("heliotrope") << Brightness::Dark << deriveAccentDark(0xFFDF73FF)
            << deriveAccentLightDark(0xFFDF73FF) << 0xFFFFFFFFu;
    }

    void presetDependentColors() {
        QFETCH(QString, id);
        QFETCH(Brightness, brightness);
        QFETCH(QRgb, accent);
        QFETCH(QRgb, accentLight);
        QFETCH(QRgb, onAccent);
        const ZenTheme theme = ZenTheme::fromPreset(preset(id), brightness);
        QCOMPARE(hex(theme.accent()), hex(accent));
        QCOMPARE(hex(theme.accentLight()), hex(accentLight));
        QCOMPARE(hex(theme.onAccent()), hex(onAccent));
    }

    void fixedColorsAndSpacingFollowBrightness() {
        const ZenTheme light = ZenTheme::fromPreset(preset("teal"), Brightness::Light);
        const ZenTheme dark = ZenTheme::fromPreset(preset("teal"), Brightness::Dark);
        const QList<QRgb> expectedLight = {
            0xFFF5F3F0, 0xFFFFFFFF, 0xFF0D7377, deriveAccentLight(0xFF0D7377),
            0xFFFFFFFF, 0xFF333333, 0xFF6F6F6F, 0xFF48BB78,
            0xFFF56565, 0xFFED8936, 0xFFF5F5F5, 0xFFE0DDD8,
            0xFFCCCCCC};
        const QList<QRgb> expectedDark = {0xFF1A1A1E,
                                          0xFF2A2A2E,
                                          deriveAccentDark(0xFF0D7377),
                                          deriveAccentLightDark(0xFF0D7377),
                                          0xFFFFFFFF,
                                          0xFFE8E6E3,
                                          0xFF9E9E9E,
                                          0xFF68D391,
                                          0xFFFC8181,
                                          0xFFF6AD55,
                                          0xFF3A3A3E,
                                          0xFF4A4A4E,
                                          0xFF5A5A5E};
        for (int i = 0; i < expectedLight.size(); ++i) {
            QCOMPARE(hex(colorsOf(light).at(i)), hex(expectedLight.at(i)));
            QCOMPARE(hex(colorsOf(dark).at(i)), hex(expectedDark.at(i)));
        }
        const QList<double> steps = {4, 8, 16, 24, 32, 48};
        QCOMPARE(spacingOf(light), steps);
        QCOMPARE(spacingOf(dark), steps);
    }

    void darkPresetMatchesPurple() {
        for (Brightness b : {Brightness::Light, Brightness::Dark})
            QCOMPARE(ZenTheme::fromPreset(preset("dark"), b),
                     ZenTheme::fromPreset(preset("purple"), b));
    }

    void lerpEnds() {
        const ZenTheme a = ZenTheme::fromPreset(preset("red"), Brightness::Light);
        const ZenTheme b = ZenTheme::fromPreset(preset("blue"), Brightness::Dark);
        QCOMPARE(a.lerp(b, 0.0), a);
        QCOMPARE(a.lerp(b, 1.0), b);
        QCOMPARE(a.lerp(QVariant::fromValue(b), 1.0), b);
    }

    void lerpMidpointIsChannelWise() {
        const ZenTheme light = ZenTheme::fromPreset(preset("purple"), Brightness::Light);
        const ZenTheme dark = ZenTheme::fromPreset(preset("purple"), Brightness::Dark);
        const ZenTheme mid = light.lerp(dark, 0.5);
        // background 0xF5F3F0 -> 0x1A1A1E: each channel halfway.
        // QColor keeps 16 bits per channel.
        const auto near = [](float actual, double expected) {
            return qAbs(actual - expected) < 1.0 / 65535;
        };
        QVERIFY(near(mid.background().redF(), (0xF5 + 0x1A) / 2.0 / 255.0));
        QVERIFY(near(mid.background().greenF(), (0xF3 + 0x1A) / 2.0 / 255.0));
        QVERIFY(near(mid.background().blueF(), (0xF0 + 0x1E) / 2.0 / 255.0));
        QCOMPARE(mid.background().alphaF(), 1.0f);
        QCOMPARE(mid.spacingMd(), 16.0);
    }

    void lerpAgainstAnotherTypeKeepsThisPalette_data() {
        QTest::addColumn<QVariant>("other");
        QTest::newRow("colour") << QVariant(QColor(Qt::black));
        QTest::newRow("number") << QVariant(1.0);
        QTest::newRow("empty") << QVariant();
    }

    void lerpAgainstAnotherTypeKeepsThisPalette() {
        QFETCH(QVariant, other);
        const ZenTheme a = ZenTheme::fromPreset(preset("ocean"), Brightness::Dark);
        QCOMPARE(a.lerp(other, 0.7), a);
    }

    void fontScale_data() {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("scale");
        QTest::newRow("exactly 340 x 700") << QSizeF(340, 700) << 1.0;
        QTest::newRow("narrow, tall") << QSizeF(340, 2000) << 1.0;
        QTest::newRow("wide, short") << QSizeF(2000, 700) << 1.0;
        QTest::newRow("smaller") << QSizeF(200, 400) << 1.0;
        QTest::newRow("476 x 2000 at the cap") << QSizeF(476, 2000) << 1.4;
        QTest::newRow("huge, capped") << QSizeF(4000, 4000) << 1.4;
        QTest::newRow("1000 x 770 by height") << QSizeF(1000, 770) << 1.1;
        QTest::newRow("408 x 1400 by width") << QSizeF(408, 1400) << 1.2;
    }

    void fontScale() {
        QFETCH(QSizeF, window);
        QFETCH(double, scale);
        QCOMPARE(ZenTheme::fontScale(window), scale);
    }
};

QTEST_APPLESS_MAIN(TstZenTheme)
#include "tst_zen_theme.moc"
