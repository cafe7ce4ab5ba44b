/*
 * Checks the palette that ZenTheme builds from a preset and a brightness, its interpolation and
 * font scale, and the contrast functions behind the colours. Accents are derived from the preset's
 * base colour and then moved in lightness where text would not reach 4.5:1. Some tests fix exact
 * values for chosen presets, while another walks through all presets and measures the contrast of
 * the finished palette. Colours are compared as hex text, so a failure shows their channels.
 */
#include "constants/color_presets.h"
#include "preset_by_id.h"
#include "theme/zen_theme.h"

#include <QTest>

namespace {

using Brightness = ZenTheme::Brightness;

// Eight upper-case digits with alpha first, so opaque purple reads FF6B46C1. The padding keeps the
// width when alpha is small.
QString hex(const QColor& c) {
    return QStringLiteral("%1").arg(c.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}

// fromRgba() keeps the alpha byte, which the QColor constructor for QRgb would replace with full
// opacity.
QString hex(QRgb c) {
    return hex(QColor::fromRgba(c));
}

// The order is that of expectedLight and expectedDark below; a colour added or moved here must be
// added or moved in both.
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
    // The accentLight column comes from the preset's base colour, not from the adjusted accent.
    // For gold in the light theme the accent moves to 0xFF895E07, but accentLight is still derived
    // from 0xFFD4920B.
    void presetDependentColors_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<QRgb>("accent");
        QTest::addColumn<QRgb>("accentLight");
        QTest::addColumn<QRgb>("onAccent");
        QTest::newRow("mono light") << QStringLiteral("mono") << Brightness::Light << 0xFF555555u
                                    << 0xFFEEEEEEu << 0xFFFFFFFFu;
        // The dark theme's accent is itself a light grey, so the text on it is black instead of
        // white.
        QTest::newRow("mono dark") << QStringLiteral("mono") << Brightness::Dark << 0xFFE0E0E0u
                                   << 0xFF2A2A2Au << 0xFF000000u;
        // This accent is the preset's base colour as it stands: it is readable on the light
        // backgrounds and is not moved.
        QTest::newRow("purple light")
            << QStringLiteral("purple") << Brightness::Light << 0xFF6B46C1u
            << deriveAccentLight(0xFF6B46C1) << 0xFFFFFFFFu;
        // White reads 2.6:1 on the light purple of the dark theme: the nearest readable grey.
        QTest::newRow("purple dark")
            << QStringLiteral("purple") << Brightness::Dark << deriveAccentDark(0xFF6B46C1)
            << deriveAccentLightDark(0xFF6B46C1) << 0xFF383838u;
        // The preset's flag forces dark mode elsewhere; here only the brightness asked counts.
        QTest::newRow("dark preset light")
            << QStringLiteral("dark") << Brightness::Light << 0xFF6B46C1u
            << deriveAccentLight(0xFF6B46C1) << 0xFFFFFFFFu;
        // White reads 1.7:1 on it.
        QTest::newRow("heliotrope dark")
            << QStringLiteral("heliotrope") << Brightness::Dark << deriveAccentDark(0xFFDF73FF)
            << deriveAccentLightDark(0xFFDF73FF) << 0xFF555555u;
        // 2.2:1 on the page: darkened, hue kept, until it reads 4.5:1.
        QTest::newRow("gold light") << QStringLiteral("gold") << Brightness::Light << 0xFF895E07u
                                    << deriveAccentLight(0xFFD4920B) << 0xFFFFFFFFu;
        QTest::newRow("heliotrope light")
            << QStringLiteral("heliotrope") << Brightness::Light << 0xFFA400D5u
            << deriveAccentLight(0xFFDF73FF) << 0xFFFFFFFFu;
        // 3.6:1 on a card: lightened.
        QTest::newRow("red dark") << QStringLiteral("red") << Brightness::Dark << 0xFFE56882u
                                  << deriveAccentLightDark(0xFFB31033) << 0xFF2A2A2Au;
    }

    void presetDependentColors() {
        QFETCH(QString, id);
        QFETCH(Brightness, brightness);
        QFETCH(QRgb, accent);
        QFETCH(QRgb, accentLight);
        QFETCH(QRgb, onAccent);
        const ZenTheme theme = ZenTheme::fromPreset(presetById(id), brightness);
        QCOMPARE(hex(theme.accent()), hex(accent));
        QCOMPARE(hex(theme.accentLight()), hex(accentLight));
        QCOMPARE(hex(theme.onAccent()), hex(onAccent));
    }

    // The fixed colours, less those that do not read on the palette's own backgrounds: the
    // error red on a light card (2.7:1), the secondary grey on a dark chip (4.2:1), and teal's
    // accent on its own light tint (4.4:1), with white on the dark theme's teal (2.3:1).
    void fixedColorsAndSpacingFollowBrightness() {
        const ZenTheme light = ZenTheme::fromPreset(presetById("teal"), Brightness::Light);
        const ZenTheme dark = ZenTheme::fromPreset(presetById("teal"), Brightness::Dark);
        // Listed in the order of colorsOf(). The third entry is the accent, darkened slightly from
        // 0xFF0D7377 to 0xFF0D7175, while the fourth is still derived from the unmoved colour.
        const QList<QRgb> expectedLight = {
            0xFFF5F3F0, 0xFFFFFFFF, 0xFF0D7175, deriveAccentLight(0xFF0D7377),
            0xFFFFFFFF, 0xFF333333, 0xFF6F6F6F, 0xFF48BB78,
            0xFFDF0F0F, 0xFFED8936, 0xFFF5F5F5, 0xFFE0DDD8,
            0xFFCCCCCC};
        // Here the derived accent, third, is used as it is, and the text on it, fifth, gives way
        // instead: 0xFF414141 in place of white.
        const QList<QRgb> expectedDark = {0xFF1A1A1E,
                                          0xFF2A2A2E,
                                          deriveAccentDark(0xFF0D7377),
                                          deriveAccentLightDark(0xFF0D7377),
                                          0xFF414141,
                                          0xFFE8E6E3,
                                          0xFFA4A4A4,
                                          0xFF68D391,
                                          0xFFFC8181,
                                          0xFFF6AD55,
                                          0xFF3A3A3E,
                                          0xFF4A4A4E,
                                          0xFF5A5A5E};
        // The length comes from expectedLight alone, so expectedDark and colorsOf() need the same
        // 13 entries for at(i) to stay in range.
        for (int i = 0; i < expectedLight.size(); ++i) {
            QCOMPARE(hex(colorsOf(light).at(i)), hex(expectedLight.at(i)));
            QCOMPARE(hex(colorsOf(dark).at(i)), hex(expectedDark.at(i)));
        }
        // Spacing does not depend on brightness, so one list serves both themes.
        const QList<double> steps = {4, 8, 16, 24, 32, 48};
        QCOMPARE(spacingOf(light), steps);
        QCOMPARE(spacingOf(dark), steps);
    }

    // Both presets have the same base colour, and neither the preset's id nor its dark flag may
    // make the resulting palettes unequal.
    void darkPresetMatchesPurple() {
        for (Brightness b : {Brightness::Light, Brightness::Dark})
            QCOMPARE(ZenTheme::fromPreset(presetById("dark"), b),
                     ZenTheme::fromPreset(presetById("purple"), b));
    }

    // The ends differ in preset and in brightness. At 0 and 1 the result must equal the end
    // palette itself, so an animation finishes on the exact theme and not on one rounded close to
    // it.
    void lerpEnds() {
        const ZenTheme a = ZenTheme::fromPreset(presetById("red"), Brightness::Light);
        const ZenTheme b = ZenTheme::fromPreset(presetById("blue"), Brightness::Dark);
        QCOMPARE(a.lerp(b, 0.0), a);
        QCOMPARE(a.lerp(b, 1.0), b);
        // The QVariant overload unwraps a ZenTheme and must give the same result as the direct
        // call.
        QCOMPARE(a.lerp(QVariant::fromValue(b), 1.0), b);
    }

    void lerpMidpointIsChannelWise() {
        const ZenTheme light = ZenTheme::fromPreset(presetById("purple"), Brightness::Light);
        const ZenTheme dark = ZenTheme::fromPreset(presetById("purple"), Brightness::Dark);
        const ZenTheme mid = light.lerp(dark, 0.5);
        // background 0xF5F3F0 -> 0x1A1A1E: each channel halfway.
        // QColor keeps 16 bits per channel.
        const auto near = [](float actual, double expected) {
            // Allows less than one 16-bit step of difference, which covers the rounding when a
            // channel is stored.
            return qAbs(actual - expected) < 1.0 / 65535;
        };
        // Red is halfway between 245 and 26, which is 135.5, or 0.5314 as a fraction. Eight bits
        // cannot hold that half, so the channels are compared as floats.
        QVERIFY(near(mid.background().redF(), (0xF5 + 0x1A) / 2.0 / 255.0));
        QVERIFY(near(mid.background().greenF(), (0xF3 + 0x1A) / 2.0 / 255.0));
        QVERIFY(near(mid.background().blueF(), (0xF0 + 0x1E) / 2.0 / 255.0));
        // Alpha and spacing are the same at both ends and must come through the blend unchanged.
        QCOMPARE(mid.background().alphaF(), 1.0f);
        QCOMPARE(mid.spacingMd(), 16.0);
    }

    void lerpAgainstAnotherTypeKeepsThisPalette_data() {
        QTest::addColumn<QVariant>("other");
        QTest::newRow("colour") << QVariant(QColor(Qt::black));
        QTest::newRow("number") << QVariant(1.0);
        // An invalid QVariant holds no palette either and is treated like any other type.
        QTest::newRow("empty") << QVariant();
    }

    void lerpAgainstAnotherTypeKeepsThisPalette() {
        QFETCH(QVariant, other);
        const ZenTheme a = ZenTheme::fromPreset(presetById("ocean"), Brightness::Dark);
        // 0.7 lies between the ends, so blending with anything else would show as a difference
        // from a.
        QCOMPARE(a.lerp(other, 0.7), a);
    }

    void contrastRatioOfKnownPairs_data() {
        QTest::addColumn<QRgb>("a");
        QTest::addColumn<QRgb>("b");
        QTest::addColumn<double>("ratio");
        // White has luminance 1 and black 0, and 0.05 is added to both: 1.05 / 0.05 = 21, the
        // highest possible ratio. The lighter colour is always the numerator, so the lowest is 1.
        QTest::newRow("black on white") << 0xFF000000u << 0xFFFFFFFFu << 21.0;
        QTest::newRow("order does not matter") << 0xFFFFFFFFu << 0xFF000000u << 21.0;
        QTest::newRow("equal") << 0xFF6B46C1u << 0xFF6B46C1u << 1.0;
        // The grey that just misses 4.5 on white, and the one that just makes it.
        QTest::newRow("0x777777 on white") << 0xFF777777u << 0xFFFFFFFFu << 4.478;
        QTest::newRow("0x767676 on white") << 0xFF767676u << 0xFFFFFFFFu << 4.542;
    }

    void contrastRatioOfKnownPairs() {
        QFETCH(QRgb, a);
        QFETCH(QRgb, b);
        QFETCH(double, ratio);
        // The expected ratios are given to three decimals, hence the tolerance of 0.001.
        QVERIFY2(qAbs(contrastRatio(a, b) - ratio) < 0.001,
                 qPrintable(QString::number(contrastRatio(a, b))));
    }

    // Every pair of colours the views draw text or icons with, on what they draw it on, in every
    // preset and both brightnesses. Icons and text of 18 px and more need 3:1; all of these carry
    // small text somewhere, so they need 4.5:1.
    void everyTextColourIsReadableOnItsBackground_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<Brightness>("brightness");
        // Rows are made from colorPresets() itself, so a preset added there is checked without a
        // change here.
        for (const ColorPreset& p : colorPresets()) {
            for (Brightness b : {Brightness::Light, Brightness::Dark}) {
                const QString tag = p.id() + (b == Brightness::Light ? " light" : " dark");
                QTest::newRow(qPrintable(tag)) << p.id() << b;
            }
        }
    }

    void everyTextColourIsReadableOnItsBackground() {
        QFETCH(QString, id);
        QFETCH(Brightness, brightness);
        const ZenTheme t = ZenTheme::fromPreset(presetById(id), brightness);
        // The tint is translucent, but contrast needs the colour that is finally seen. The accent
        // is therefore mixed over the page at the tint's alpha, giving an opaque colour to measure
        // against.
        const QRgb tint = blend(t.accent().rgb(), t.accentTint().alphaF(), t.background().rgb());
        struct Pair {
            const char* what;
            QColor text;
            QRgb below;
        };
        const Pair pairs[] = {
            {"primary text on the page", t.textPrimary(), t.background().rgb()},
            {"primary text on a card", t.textPrimary(), t.surface().rgb()},
            {"primary text on a chip", t.textPrimary(), t.chipBackground().rgb()},
            {"secondary text on the page", t.textSecondary(), t.background().rgb()},
            {"secondary text on a card", t.textSecondary(), t.surface().rgb()},
            {"secondary text on a chip", t.textSecondary(), t.chipBackground().rgb()},
            {"accent text on the page", t.accent(), t.background().rgb()},
            {"accent text on a card", t.accent(), t.surface().rgb()},
            {"accent text on its tint", t.accent(), tint},
            {"text on the accent", t.onAccent(), t.accent().rgb()},
            {"error text on a card", t.error(), t.surface().rgb()},
            {"error text on the page", t.error(), t.background().rgb()},
        };
        // The first pair below the limit ends the row, so later pairs of that palette are not
        // measured. The message names the pair, both colours and the ratio.
        for (const Pair& pair : pairs) {
            // rgb() ignores alpha, so the ratio holds for text colours that are opaque.
            const double ratio = contrastRatio(pair.text.rgb(), pair.below);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                                  .arg(pair.what, hex(pair.text), hex(pair.below))
                                                  .arg(ratio, 0, 'f', 2)));
        }
    }

    // A colour that is readable already is kept; one that is not moves by lightness only as
    // far as it must.
    void nearestReadableMovesOnlyAsFarAsNeeded() {
        // The search takes its condition as a function, so the background and the limit are chosen
        // by the caller.
        const auto onWhite = [](QRgb c) { return contrastRatio(c, 0xFFFFFFFF) >= 4.5; };
        QCOMPARE(hex(nearestReadable(0xFF767676, onWhite)), hex(0xFF767676u));
        // 0x777777 reaches 4.478 and fails; one step darker, 0x767676 reaches 4.542 and passes, so
        // the search must stop there.
        QCOMPARE(hex(nearestReadable(0xFF777777, onWhite)), hex(0xFF767676u));
        const QRgb gold = nearestReadable(0xFFD4920B, onWhite);
        QVERIFY(onWhite(gold));
        // hslHue() gives whole degrees, which leaves room for the rounding of 8-bit channels.
        QCOMPARE(QColor(gold).hslHue(), QColor(0xFFD4920Bu).hslHue());
        // Black would satisfy onWhite too, at 21:1. The upper bound shows that the search stopped
        // just past 4.5.
        QVERIFY(contrastRatio(gold, 0xFFFFFFFF) < 4.6);
    }

    void fontScale_data() {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("scale");
        // The scale is the smaller of width / 340 and height / 700, kept between 1 and 1.4. Both
        // quotients are exactly 1 here.
        QTest::newRow("exactly 340 x 700") << QSizeF(340, 700) << 1.0;
        QTest::newRow("narrow, tall") << QSizeF(340, 2000) << 1.0;
        QTest::newRow("wide, short") << QSizeF(2000, 700) << 1.0;
        // 200 / 340 is 0.59 and 400 / 700 is 0.57, but text does not shrink below its normal size.
        QTest::newRow("smaller") << QSizeF(200, 400) << 1.0;
        // The width gives 476 / 340 = 1.4, just at the cap, although the height alone would give
        // 2.86.
        QTest::newRow("476 x 2000 at the cap") << QSizeF(476, 2000) << 1.4;
        QTest::newRow("huge, capped") << QSizeF(4000, 4000) << 1.4;
        QTest::newRow("1000 x 770 by height") << QSizeF(1000, 770) << 1.1;
        // 408 / 340 = 1.2 is smaller than 1400 / 700 = 2, so the width decides.
        QTest::newRow("408 x 1400 by width") << QSizeF(408, 1400) << 1.2;
    }

    void fontScale() {
        QFETCH(QSizeF, window);
        QFETCH(double, scale);
        // QCOMPARE compares doubles with a small relative tolerance, so a quotient such as 408 /
        // 340 need not match 1.2 to the last bit.
        QCOMPARE(ZenTheme::fontScale(window), scale);
    }
};

QTEST_APPLESS_MAIN(TstZenTheme)
#include "tst_zen_theme.moc"
