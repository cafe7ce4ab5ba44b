/*
 * Builds a scheme by taking the hue of the seed, making six tonal palettes from it, and reading
 * each role's colour at the tone kRoleTones gives for the light or the dark scheme. The seed's own
 * chroma and tone are not used, so the seed colour itself need not appear in the result. Finished
 * schemes are kept in a table shared by all callers under one mutex.
 */
#include "material_scheme.h"

#include "theme/hct.h"
#include "theme/tonal_palette.h"

#include <QHash>
#include <QMutex>

#include <cmath>

namespace {

// The values index the palettes array in solveTonalSpot, so both must keep the same order.
enum class Palette { Primary, Secondary, Tertiary, Neutral, NeutralVariant, Error };

// One role's source: a palette, and the L* tone to take from it in each brightness.
struct RoleTone {
    MaterialScheme::Role role;
    Palette palette;
    double light;
    double dark;
};

using R = MaterialScheme::Role;
using P = Palette;

// Tone of every role in the light and the dark scheme.
constexpr RoleTone kRoleTones[] = {
    {R::Primary, P::Primary, 40, 80},
    {R::OnPrimary, P::Primary, 100, 20},
    {R::PrimaryContainer, P::Primary, 90, 30},
    {R::OnPrimaryContainer, P::Primary, 10, 90},
    {R::InversePrimary, P::Primary, 80, 40},
    {R::Secondary, P::Secondary, 40, 80},
    {R::OnSecondary, P::Secondary, 100, 20},
    {R::SecondaryContainer, P::Secondary, 90, 30},
    {R::OnSecondaryContainer, P::Secondary, 10, 90},
    {R::Tertiary, P::Tertiary, 40, 80},
    {R::OnTertiary, P::Tertiary, 100, 20},
    {R::TertiaryContainer, P::Tertiary, 90, 30},
    {R::OnTertiaryContainer, P::Tertiary, 10, 90},
    {R::Error, P::Error, 40, 80},
    {R::OnError, P::Error, 100, 20},
    {R::ErrorContainer, P::Error, 90, 30},
    {R::OnErrorContainer, P::Error, 10, 90},
    {R::Background, P::Neutral, 98, 6},
    {R::OnBackground, P::Neutral, 10, 90},
    {R::Surface, P::Neutral, 98, 6},
    {R::OnSurface, P::Neutral, 10, 90},
    {R::SurfaceVariant, P::NeutralVariant, 90, 30},
    {R::OnSurfaceVariant, P::NeutralVariant, 30, 80},
    {R::InverseSurface, P::Neutral, 20, 90},
    {R::OnInverseSurface, P::Neutral, 95, 20},
    {R::Outline, P::NeutralVariant, 50, 60},
    {R::OutlineVariant, P::NeutralVariant, 80, 30},
    {R::Shadow, P::Neutral, 0, 0},
    {R::Scrim, P::Neutral, 0, 0},
    {R::SurfaceTint, P::Primary, 40, 80},
};
// Catches a role added without a row, but checks only the count: a duplicate row would leave
// another role at its initial 0, fully transparent.
static_assert(std::size(kRoleTones) == MaterialScheme::roleCount);

} // namespace

MaterialScheme MaterialScheme::tonalSpot(QRgb seed, bool dark) {
    static QMutex mutex;
    static QHash<quint64, MaterialScheme> solved;
    // The 32-bit seed moves up one bit to make room for the brightness, so no two requests share a
    // key.
    const quint64 key = (quint64(seed) << 1) | quint64(dark);
    // Held through solving and until the result is copied out: concurrent callers wait rather than
    // solve the same scheme twice, and no insert can invalidate the iterator in use.
    const QMutexLocker lock(&mutex);
    auto it = solved.constFind(key);
    if (it == solved.constEnd())
        it = solved.insert(key, solveTonalSpot(seed, dark));
    return *it;
}

MaterialScheme MaterialScheme::solveTonalSpot(QRgb seed, bool dark) {
    const Hct source = Hct::fromArgb(seed);
    const double hue = source.hue();
    const TonalPalette palettes[] = {
        {hue, 36.0},                          // primary
        {hue, 16.0},                          // secondary
        {std::fmod(hue + 60.0, 360.0), 24.0}, // tertiary
        {hue, 6.0},                           // neutral
        {hue, 8.0},                           // neutral variant
        {25.0, 84.0},                         // error
    };

    MaterialScheme scheme;
    scheme.m_dark = dark;
    for (const RoleTone& entry : kRoleTones) {
        // For example, OnPrimary in the dark scheme is the primary palette at tone 20.
        const TonalPalette& palette = palettes[static_cast<int>(entry.palette)];
        scheme.m_colors[static_cast<int>(entry.role)] =
            palette.tone(dark ? entry.dark : entry.light);
    }
    return scheme;
}

// Changes a copy, so the scheme it is called on keeps its colours.
MaterialScheme MaterialScheme::withColor(Role role, QRgb color) const {
    MaterialScheme copy = *this;
    copy.m_colors[static_cast<int>(role)] = color;
    return copy;
}
