#include "zen_theme.h"

#include "constants/color_presets.h"

#include <algorithm>

namespace {

QColor lerpColor(const QColor& a, const QColor& b, double t) {
    auto mix = [t](float x, float y) {
        return static_cast<float>(std::clamp(x + (y - x) * t, 0.0, 1.0));
    };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

// Every colour that text or an icon is drawn in must stand out from what it is drawn on: a
// preset colour that does not is replaced by the nearest one, by lightness, that does.
template <size_t N> void makeReadableOn(QRgb& color, const std::array<QRgb, N>& backgrounds) {
    color = nearestReadable(color, [&backgrounds](QRgb c) {
        return std::ranges::all_of(backgrounds, [c](QRgb background) {
            return contrastRatio(c, background) >= ZenTheme::minimumTextContrast;
        });
    });
}

} // namespace

// Solved once: making a preset readable tests many colours, and themes are default-constructed
// often (members assigned later, empty QVariants).
ZenTheme::ZenTheme()
    : ZenTheme([] {
        static const ZenTheme defaultTheme = fromPreset(defaultColorPreset(), Brightness::Light);
        return defaultTheme;
    }()) {}

ZenTheme::ZenTheme(const std::array<QRgb, ColorCount>& colors, const std::array<double, 6>& spacing)
    : m_spacing(spacing) {
    for (int i = 0; i < ColorCount; ++i)
        m_colors[i] = QColor::fromRgba(colors[i]);
}

ZenTheme ZenTheme::fromPreset(const ColorPreset& preset, Brightness brightness) {
    const bool dark = brightness == Brightness::Dark;
    QRgb accent;
    QRgb accentLight;
    QRgb onAccent = 0xFFFFFFFF;
    if (preset.isMonochrome()) {
        accent = dark ? 0xFFE0E0E0 : 0xFF555555;
        accentLight = dark ? 0xFF2A2A2A : 0xFFEEEEEE;
        // Light grey accent in the dark theme needs dark text on it.
        onAccent = dark ? 0xFF000000 : 0xFFFFFFFF;
    } else if (dark) {
        accent = deriveAccentDark(preset.rgba());
        accentLight = deriveAccentLightDark(preset.rgba());
    } else {
        accent = preset.rgba();
        accentLight = deriveAccentLight(preset.rgba());
    }

    std::array<QRgb, ColorCount> colors =
        dark ? std::array<QRgb, ColorCount>{0xFF1A1A1E, 0xFF2A2A2E, accent,     accentLight,
                                            onAccent,   0xFFE8E6E3, 0xFF9E9E9E, 0xFF68D391,
                                            0xFFFC8181, 0xFFF6AD55, 0xFF3A3A3E, 0xFF4A4A4E,
                                            0xFF5A5A5E}
             : std::array<QRgb, ColorCount>{0xFFF5F3F0, 0xFFFFFFFF, accent,     accentLight,
                                            onAccent,   0xFF333333, 0xFF6F6F6F, 0xFF48BB78,
                                            0xFFF56565, 0xFFED8936, 0xFFF5F5F5, 0xFFE0DDD8,
                                            0xFFCCCCCC};
    makeReadable(colors);
    return ZenTheme(colors, {4, 8, 16, 24, 32, 48});
}

void ZenTheme::makeReadable(std::array<QRgb, ColorCount>& c) {
    const QRgb page = c[Background];
    const QRgb card = c[Surface];
    const QRgb chip = c[ChipBackground];
    makeReadableOn(c[TextPrimary], std::array{page, card, chip});
    makeReadableOn(c[TextSecondary], std::array{page, card, chip});
    makeReadableOn(c[Error], std::array{page, card});
    // The accent also labels its own faint tint (the "Nou" chip, a pressed tile).
    c[Accent] = nearestReadable(c[Accent], [&](QRgb a) {
        return std::ranges::all_of(
            std::array{page, card, blend(a, accentTintOpacity, page)},
            [a](QRgb below) { return contrastRatio(a, below) >= minimumTextContrast; });
    });
    makeReadableOn(c[OnAccent], std::array{c[Accent]});
}

QColor ZenTheme::withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor ZenTheme::accentTint() const {
    return tintOf(accent());
}

QColor ZenTheme::shadowRing(double spread) const {
    return withAlpha(Qt::black, 0.085 - spread * 0.015);
}

// Black in both themes: a sheet or dialog darkens what lies behind it.
QColor ZenTheme::scrim() const {
    return QColor(0, 0, 0, 128);
}

ZenTheme ZenTheme::lerp(const QVariant& other, double t) const {
    if (other.metaType() != QMetaType::fromType<ZenTheme>())
        return *this;
    return lerp(other.value<ZenTheme>(), t);
}

ZenTheme ZenTheme::lerp(const ZenTheme& other, double t) const {
    ZenTheme result = *this;
    for (int i = 0; i < ColorCount; ++i)
        result.m_colors[i] = lerpColor(m_colors[i], other.m_colors[i], t);
    for (size_t i = 0; i < m_spacing.size(); ++i)
        result.m_spacing[i] = m_spacing[i] + (other.m_spacing[i] - m_spacing[i]) * t;
    return result;
}

double ZenTheme::fontScale(QSizeF windowSize) {
    const double byWidth = std::clamp(windowSize.width() / 340.0, 1.0, 1.4);
    const double byHeight = std::clamp(windowSize.height() / 700.0, 1.0, 1.4);
    return std::min(byWidth, byHeight);
}
