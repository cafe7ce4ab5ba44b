#include "hct.h"

#include "theme/cam16.h"
#include "theme/color_space.h"

#include <cmath>
#include <optional>

namespace {

// Slack at the faces of the linear-RGB cube (0..100) for values that are in gamut up to
// floating-point error.
constexpr double kGamutSlack = 0.01;

bool inGamut(const ColorSpace::Vec3& xyz) {
    const ColorSpace::Vec3 rgb = ColorSpace::linearRgbFromXyz(xyz);
    for (double v : rgb) {
        if (v < -kGamutSlack || v > 100.0 + kGamutSlack)
            return false;
    }
    return true;
}

// The colour with this hue and chroma whose luminance is y, if it lies within sRGB. Luminance
// grows with CAM16 lightness J at a fixed hue and chroma, so J is found by bisection.
std::optional<ColorSpace::Vec3> solveAtLuminance(double hue, double chroma, double y) {
    double lo = 0.0;
    double hi = 100.0;
    ColorSpace::Vec3 xyz{};
    for (int i = 0; i < 32; ++i) {
        const double j = (lo + hi) / 2.0;
        xyz = Cam16::xyzFromJch(j, chroma, hue);
        if (xyz[1] < y)
            lo = j;
        else
            hi = j;
    }
    if (std::abs(xyz[1] - y) > 0.01 || !inGamut(xyz))
        return std::nullopt;
    return xyz;
}

} // namespace

Hct::Hct(QRgb argb)
    : m_argb(argb) {
    const Cam16 cam = Cam16::fromArgb(argb);
    m_hue = cam.hue();
    m_chroma = cam.chroma();
    m_tone = ColorSpace::lstarFromArgb(argb);
}

Hct Hct::fromArgb(QRgb argb) {
    return Hct(argb);
}

Hct Hct::from(double hue, double chroma, double tone) {
    hue = std::fmod(hue, 360.0);
    if (hue < 0.0)
        hue += 360.0;
    if (chroma < 0.0001 || tone < 0.0001 || tone > 99.9999)
        return Hct(ColorSpace::argbFromLstar(tone));

    const double y = ColorSpace::yFromLstar(tone);
    if (auto xyz = solveAtLuminance(hue, chroma, y))
        return Hct(ColorSpace::argbFromXyz(*xyz));

    // Out of gamut: the largest chroma that fits. Found finely, so that the channel at the
    // gamut boundary rounds to its limit.
    double lo = 0.0;
    double hi = chroma;
    ColorSpace::Vec3 best = ColorSpace::xyzFromArgb(ColorSpace::argbFromLstar(tone));
    while (hi - lo > 1e-4) {
        const double mid = (lo + hi) / 2.0;
        if (auto xyz = solveAtLuminance(hue, mid, y)) {
            lo = mid;
            best = *xyz;
        } else {
            hi = mid;
        }
    }
    return Hct(ColorSpace::argbFromXyz(best));
}
