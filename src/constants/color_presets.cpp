#include "color_presets.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Hsl {
    double h; // degrees, 0 <= h < 360
    double s; // 0..1
    double l; // 0..1
    int alpha;
};

Hsl toHsl(QRgb c) {
    const double r = qRed(c) / 255.0;
    const double g = qGreen(c) / 255.0;
    const double b = qBlue(c) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double l = (max + min) / 2.0;
    const double d = max - min;
    if (d == 0.0)
        return {0.0, 0.0, l, qAlpha(c)};
    const double s = d / (1.0 - std::abs(2.0 * l - 1.0));
    double h;
    if (max == r)
        h = 60.0 * std::fmod((g - b) / d, 6.0);
    else if (max == g)
        h = 60.0 * ((b - r) / d + 2.0);
    else
        h = 60.0 * ((r - g) / d + 4.0);
    if (h < 0.0)
        h += 360.0;
    return {h, s, l, qAlpha(c)};
}

// Channels are rounded half away from zero; std::round does exactly that.
QRgb fromHsl(const Hsl& hsl) {
    const double c = (1.0 - std::abs(2.0 * hsl.l - 1.0)) * hsl.s;
    const double hp = hsl.h / 60.0;
    const double x = c * (1.0 - std::abs(std::fmod(hp, 2.0) - 1.0));
    // Chroma and the second-largest component, placed by the 60-degree sector of the hue.
    const std::array<std::array<double, 3>, 6> sectors = {{
        {c, x, 0},
        {x, c, 0},
        {0, c, x},
        {0, x, c},
        {x, 0, c},
        {c, 0, x},
    }};
    const auto& [r, g, b] = sectors[std::min(5, static_cast<int>(hp))];
    const double m = hsl.l - c / 2.0;
    auto channel = [m](double v) { return static_cast<int>(std::round((v + m) * 255.0)); };
    return qRgba(channel(r), channel(g), channel(b), hsl.alpha);
}

} // namespace

const QList<ColorPreset>& colorPresets() {
    static const QList<ColorPreset> presets = {
        {QStringLiteral("red"), QStringLiteral("Roșu"), 0xFFB31033},
        {QStringLiteral("gold"), QStringLiteral("Auriu"), 0xFFD4920B},
        {QStringLiteral("teal"), QStringLiteral("Teal"), 0xFF0D7377},
        {QStringLiteral("ocean"), QStringLiteral("Ocean"), 0xFF1A5276},
        {QStringLiteral("slate"), QStringLiteral("Ardezie"), 0xFF5B7BA6},
        {QStringLiteral("blue"), QStringLiteral("Albastru"), 0xFF0253D6},
        {QStringLiteral("purple"), QStringLiteral("Mov"), 0xFF6B46C1},
        {QStringLiteral("heliotrope"), QStringLiteral("Heliotrop"), 0xFFDF73FF},
        {QStringLiteral("mono"), QStringLiteral("Monocrom"), 0xFF555555, false, true},
        // Same purple as "purple": it differs only in forcing the dark theme.
        {QStringLiteral("dark"), QStringLiteral("Întunecat"), 0xFF6B46C1, true, false},
    };
    return presets;
}

const ColorPreset& defaultColorPreset() {
    static const ColorPreset purple = colorPresets().at(6);
    return purple;
}

QRgb deriveAccentLight(QRgb color) {
    Hsl hsl = toHsl(color);
    hsl.l = 0.92;
    hsl.s = 0.6;
    return fromHsl(hsl);
}

QRgb deriveAccentLightDark(QRgb color) {
    Hsl hsl = toHsl(color);
    hsl.l = 0.22;
    hsl.s = 0.35;
    return fromHsl(hsl);
}

QRgb deriveAccentDark(QRgb color) {
    Hsl hsl = toHsl(color);
    // Capped below white so the accent keeps some colour on dark surfaces.
    hsl.l = std::clamp(hsl.l + 0.2, 0.0, 0.85);
    hsl.s = std::clamp(hsl.s * 0.85, 0.0, 1.0);
    return fromHsl(hsl);
}

namespace {

// A channel in linear light, from a table: building the themes at startup compares tens of
// thousands of colour pairs, and calling std::pow for each took a tenth of the startup.
double linear(int channel) {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (size_t i = 0; i < values.size(); ++i) {
            const double v = double(i) / 255.0;
            values[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return values;
    }();
    return table[size_t(channel)];
}

double luminance(QRgb c) {
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

} // namespace

double contrastRatio(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QRgb blend(QRgb color, double opacity, QRgb below) {
    auto mix = [opacity](int top, int bottom) {
        return static_cast<int>(std::round(bottom + (top - bottom) * opacity));
    };
    return qRgb(mix(qRed(color), qRed(below)), mix(qGreen(color), qGreen(below)),
                mix(qBlue(color), qBlue(below)));
}

QRgb nearestReadable(QRgb color, const std::function<bool(QRgb)>& readable) {
    if (readable(color))
        return color;
    const Hsl start = toHsl(color);
    // Steps of a thousandth of lightness, outwards in both directions at once.
    for (int step = 1; step <= 1000; ++step) {
        for (const double l : {start.l - step / 1000.0, start.l + step / 1000.0}) {
            if (l < 0.0 || l > 1.0)
                continue;
            Hsl candidate = start;
            candidate.l = l;
            const QRgb rgb = fromHsl(candidate);
            if (readable(rgb))
                return rgb;
        }
    }
    return color;
}
