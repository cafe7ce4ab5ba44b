/*
 * Checks a tonal-spot colour scheme by measuring the finished colours instead of comparing them
 * with stored ones. Each seed from the application's presets, plus a pure red and a pure green, is
 * turned into a scheme; one test then measures the lightness of the roles, another the hue and
 * chroma of the palettes. Tolerances absorb the rounding to 8-bit channels, and a colour may miss
 * its chroma where sRGB cannot show it. Two further tests cover the relation between light and
 * dark schemes and the replacing of a single role.
 */
#include "constants/color_presets.h"
#include "theme/color_space.h"
#include "theme/hct.h"
#include "theme/material_scheme.h"

#include <QTest>

#include <cmath>

namespace {

using Role = MaterialScheme::Role;

// Hues lie on a circle, so the shorter way round counts: 350 and 10 differ by 340 one way and by
// 20 the other, and the result is 20.
double hueDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// A colour at the edge of sRGB has a channel at 0 or 255; one step of slack allows for rounding.
bool onGamutBoundary(QRgb c) {
    return std::min({qRed(c), qGreen(c), qBlue(c)}) <= 1 ||
           std::max({qRed(c), qGreen(c), qBlue(c)}) >= 254;
}

// One expected hue and chroma for a role. The "on" roles are not listed in the table below; their
// lightness is still covered by the tone test.
struct PaletteRoles {
    Role role;
    double chroma;   // the palette's chroma
    double hueShift; // from the seed's hue; negative: a fixed hue of 25 (error)
};

// Roles drawn from each palette of the tonal-spot variant.
const PaletteRoles kPaletteRoles[] = {
    {Role::Primary, 36.0, 0.0},       {Role::PrimaryContainer, 36.0, 0.0},
    {Role::Secondary, 16.0, 0.0},     {Role::SecondaryContainer, 16.0, 0.0},
    {Role::Tertiary, 24.0, 60.0},     {Role::TertiaryContainer, 24.0, 60.0},
    {Role::Background, 6.0, 0.0},     {Role::InverseSurface, 6.0, 0.0},
    {Role::SurfaceVariant, 8.0, 0.0}, {Role::Outline, 8.0, 0.0},
    {Role::Error, 84.0, -1.0},        {Role::ErrorContainer, 84.0, -1.0},
};

} // namespace

class TstMaterialScheme : public QObject {
    Q_OBJECT
private:
    // Every preset's accent for both brightnesses: the seeds the application uses.
    static void seeds() {
        QTest::addColumn<QRgb>("seed");
        QTest::addColumn<bool>("dark");
        for (const ColorPreset& p : colorPresets()) {
            // Monochrome presets are tested with a fixed grey for each brightness instead of their
            // own accent.
            if (p.isMonochrome()) {
                QTest::addRow("%s light", qPrintable(p.id())) << 0xFF555555u << false;
                QTest::addRow("%s dark", qPrintable(p.id())) << 0xFFE0E0E0u << true;
                continue;
            }
            QTest::addRow("%s light", qPrintable(p.id())) << p.rgba() << false;
            // Dark rows are seeded with the accent derived for dark mode, not with the preset's
            // stored colour.
            QTest::addRow("%s dark", qPrintable(p.id())) << deriveAccentDark(p.rgba()) << true;
        }
        QTest::newRow("saturated red") << 0xFFFF0000u << false;
        QTest::newRow("saturated green") << 0xFF00FF00u << true;
    }

private slots:
    void rolesSitAtTheirTones_data() { seeds(); }

    // Tone is L*, so each role's lightness is its tone in the light or dark scheme.
    void rolesSitAtTheirTones() {
        QFETCH(QRgb, seed);
        QFETCH(bool, dark);
        struct {
            Role role;
            double light;
            double dark;
        } const expected[] = {
            {Role::Primary, 40, 80},
            {Role::OnPrimary, 100, 20},
            {Role::PrimaryContainer, 90, 30},
            {Role::OnPrimaryContainer, 10, 90},
            {Role::InversePrimary, 80, 40},
            {Role::Secondary, 40, 80},
            {Role::OnSecondary, 100, 20},
            {Role::SecondaryContainer, 90, 30},
            {Role::OnSecondaryContainer, 10, 90},
            {Role::Tertiary, 40, 80},
            {Role::OnTertiary, 100, 20},
            {Role::TertiaryContainer, 90, 30},
            {Role::OnTertiaryContainer, 10, 90},
            {Role::Error, 40, 80},
            {Role::OnError, 100, 20},
            {Role::ErrorContainer, 90, 30},
            {Role::OnErrorContainer, 10, 90},
            {Role::Background, 98, 6},
            {Role::OnBackground, 10, 90},
            {Role::Surface, 98, 6},
            {Role::OnSurface, 10, 90},
            {Role::SurfaceVariant, 90, 30},
            {Role::OnSurfaceVariant, 30, 80},
            {Role::InverseSurface, 20, 90},
            {Role::OnInverseSurface, 95, 20},
            {Role::Outline, 50, 60},
            {Role::OutlineVariant, 80, 30},
            {Role::Shadow, 0, 0},
            {Role::Scrim, 0, 0},
            {Role::SurfaceTint, 40, 80},
        };
        // A role added to the enumeration breaks the build here until the table gets a row for it.
        // The check compares counts, so it does not notice a role listed twice in place of
        // another.
        static_assert(std::size(expected) == MaterialScheme::roleCount);
        const MaterialScheme scheme = MaterialScheme::tonalSpot(seed, dark);
        QCOMPARE(scheme.isDark(), dark);
        for (const auto& e : expected) {
            // Measuring L* from the final colour covers both the tone chosen for the role and the
            // conversion to sRGB.
            const double tone = ColorSpace::lstarFromArgb(scheme.rgba(e.role));
            const double want = dark ? e.dark : e.light;
            QVERIFY2(std::abs(tone - want) < 0.5,
                     qPrintable(QStringLiteral("role %1: L* %2, expected %3")
                                    .arg(static_cast<int>(e.role))
                                    .arg(tone)
                                    .arg(want)));
            QCOMPARE(qAlpha(scheme.rgba(e.role)), 255);
        }
    }

    void palettesKeepTheSeedHueAtTheirChroma_data() { seeds(); }

    // Each palette has the seed's hue (tertiary turned by 60 degrees; error fixed at 25) and
    // its own chroma, unless sRGB has less at that tone, in which case the colour lies on the
    // gamut boundary.
    void palettesKeepTheSeedHueAtTheirChroma() {
        QFETCH(QRgb, seed);
        QFETCH(bool, dark);
        const double seedHue = Hct::fromArgb(seed).hue();
        const MaterialScheme scheme = MaterialScheme::tonalSpot(seed, dark);
        // The hue tolerance below depends on the measured chroma: at chroma 6 it is 60 / 6 = 10
        // degrees, while at 84 the quotient is about 0.7 and the floor of 1.5 applies. A nearly
        // grey colour changes its hue a lot with a single channel step.
        for (const PaletteRoles& p : kPaletteRoles) {
            const QRgb color = scheme.rgba(p.role);
            const Hct hct = Hct::fromArgb(color);
            // The modulo keeps the turned hue on the circle: a seed hue of 330 gives tertiary 390,
            // which is 30.
            const double hue = p.hueShift < 0 ? 25.0 : std::fmod(seedHue + p.hueShift, 360.0);
            const QString where = QStringLiteral("role %1: hue %2 chroma %3, want hue %4 chroma %5")
                                      .arg(static_cast<int>(p.role))
                                      .arg(hct.hue())
                                      .arg(hct.chroma())
                                      .arg(hue)
                                      .arg(p.chroma);
            // Rounding each channel to 8 bits turns the hue by up to about 60 / chroma degrees
            // (near black and white more than elsewhere).
            QVERIFY2(hueDistance(hct.hue(), hue) < std::max(1.5, 60.0 / hct.chroma()),
                     qPrintable(where));
            // The upper limit holds on the gamut boundary too: a colour may fall short of its
            // palette's chroma there but not exceed it.
            QVERIFY2(hct.chroma() < p.chroma + 1.5, qPrintable(where));
            QVERIFY2(std::abs(hct.chroma() - p.chroma) < 1.5 || onGamutBoundary(color),
                     qPrintable(where));
        }
    }

    void lightAndDarkDiffer() {
        const MaterialScheme light = MaterialScheme::tonalSpot(0xFF0D7377, false);
        const MaterialScheme dark = MaterialScheme::tonalSpot(0xFF0D7377, true);
        QVERIFY(light != dark);
        // Both roles sit at tone 40 of the primary palette, so the same seed must give the
        // identical colour in the two schemes.
        QCOMPARE(light.rgba(Role::Primary), dark.rgba(Role::InversePrimary));
    }

    void withColorReplacesOneRole() {
        const MaterialScheme scheme = MaterialScheme::tonalSpot(0xFF6B46C1, false);
        // The result is a changed copy; the source scheme is const and is read again below for its
        // original surface.
        const MaterialScheme replaced = scheme.withColor(Role::Surface, 0xFF123456);
        QCOMPARE(replaced.rgba(Role::Surface), 0xFF123456u);
        // Putting the old surface back must give a scheme equal to the first, which shows that
        // replacing one role left the others alone.
        QCOMPARE(replaced.withColor(Role::Surface, scheme.rgba(Role::Surface)), scheme);
    }
};

// These are pure calculations, so the tests run without any application object.
QTEST_APPLESS_MAIN(TstMaterialScheme)
#include "tst_material_scheme.moc"
