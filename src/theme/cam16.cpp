/*
 * Converts colours from ARGB or XYZ to CAM16 hue, chroma and lightness, and from those back to
 * XYZ. Both directions share one fixed set of viewing conditions and the same cone matrix.
 * xyzFromJch undoes the steps of fromXyz in reverse order, so a constant changed in one must
 * change in the other.
 */
#include "cam16.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using ColorSpace::Mat3;
using ColorSpace::Vec3;

// XYZ to the CAM16 cone space.
constexpr Mat3 kXyzToCam16Rgb = {{
    {0.401288, 0.650173, -0.051461},
    {-0.250268, 1.204414, 0.045854},
    {-0.002079, 0.048952, 0.953127},
}};

double signum(double v) {
    return (v > 0) - (v < 0);
}

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

struct ViewingConditions {
    Vec3 rgbD;  // degree-of-adaptation factors per cone channel
    double fl;  // luminance-level adaptation factor
    double n;   // background induction factor Yb / Yw
    double z;   // base exponential nonlinearity
    double nbb; // background brightness induction (equals the chromatic one)
    double c;   // impact of surround
    double nc;  // chromatic induction
    double aw;  // achromatic response of white
    double flRoot;

    // Computed once, on first use, and then shared by both directions.
    static const ViewingConditions& standard() {
        static const ViewingConditions vc = make();
        return vc;
    }

private:
    static ViewingConditions make() {
        const Vec3& white = ColorSpace::whitePointD65;
        const double adaptingLuminance =
            200.0 / std::numbers::pi * ColorSpace::yFromLstar(50.0) / 100.0;
        const double backgroundY = ColorSpace::yFromLstar(50.0);
        // Average surround.
        const double f = 1.0;
        const double c = 0.69;
        const double nc = f;

        const Vec3 rgbW = ColorSpace::multiply(kXyzToCam16Rgb, white);
        // The degree of adaptation: 0 would leave the cone channels as they are, and 1 would scale
        // each so that white reaches 100. The adapting luminance here is about 11.7, which gives
        // about 0.85.
        const double d = std::clamp(
            f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
        const Vec3 rgbD = {d * (100.0 / rgbW[0]) + 1.0 - d, d * (100.0 / rgbW[1]) + 1.0 - d,
                           d * (100.0 / rgbW[2]) + 1.0 - d};
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4f = 1.0 - k4;
        const double fl =
            k4 * adaptingLuminance + 0.1 * k4f * k4f * std::cbrt(5.0 * adaptingLuminance);
        const double n = backgroundY / white[1];
        const double z = 1.48 + std::sqrt(n);
        const double nbb = 0.725 / std::pow(n, 0.2);

        double awResponse[3];
        for (int i = 0; i < 3; ++i) {
            const double p = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
            awResponse[i] = 400.0 * p / (p + 27.13);
        }
        // Uses the weights that p2 has in fromXyz (40/20, 20/20 and 1/20), so white itself comes
        // out with a lightness of 100.
        const double aw = (2.0 * awResponse[0] + awResponse[1] + 0.05 * awResponse[2]) * nbb;
        return {rgbD, fl, n, z, nbb, c, nc, aw, std::pow(fl, 0.25)};
    }
};

// Post-adaptation cone response; odd so that out-of-gamut negatives map symmetrically.
double adapted(double component, double fl) {
    const double p = std::pow(fl * std::abs(component) / 100.0, 0.42);
    return signum(component) * 400.0 * p / (p + 27.13);
}

// Inverse of adapted(): solving r = 400p / (p + 27.13) for p gives 27.13r / (400 - r). Responses
// above 400 turn the quotient negative, and the max then keeps pow from returning NaN.
double unadapted(double response, double fl) {
    const double a = std::abs(response);
    const double base = std::max(0.0, 27.13 * a / (400.0 - a));
    return signum(response) * 100.0 / fl * std::pow(base, 1.0 / 0.42);
}

} // namespace

Cam16 Cam16::fromArgb(QRgb argb) {
    return fromXyz(ColorSpace::xyzFromArgb(argb));
}

Cam16 Cam16::fromXyz(const Vec3& xyz) {
    const ViewingConditions& vc = ViewingConditions::standard();
    const Vec3 rgb = ColorSpace::multiply(kXyzToCam16Rgb, xyz);
    const double rA = adapted(vc.rgbD[0] * rgb[0], vc.fl);
    const double gA = adapted(vc.rgbD[1] * rgb[1], vc.fl);
    const double bA = adapted(vc.rgbD[2] * rgb[2], vc.fl);

    const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

    // atan2 gives -180 to 180 degrees, while hues are kept from 0 up to 360: -90 becomes 270.
    double hue = degrees(std::atan2(b, a));
    if (hue < 0.0)
        hue += 360.0;
    else if (hue >= 360.0)
        hue -= 360.0;

    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double eHue = 0.25 * (std::cos(radians(hue) + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.nbb;
    // The 0.305 keeps the divisor from zero for black, which ends with hue, chroma and lightness
    // all 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double chroma = alpha * std::sqrt(j / 100.0);
    return {hue, chroma, j};
}

Vec3 Cam16::xyzFromJch(double j, double chroma, double hue) {
    const ViewingConditions& vc = ViewingConditions::standard();
    // Black would divide by zero here. An alpha of 0 makes t, a and b zero as well, which leaves a
    // neutral colour.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = radians(hue);
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.nbb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    // The length of the (a, b) vector, found by solving the equation for t in fromXyz with u
    // rewritten in terms of p2, a and b.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    // Solves the three linear equations for p2, a and b in fromXyz. With a and b at 0, all three
    // responses equal p2 / 3.05, which is 460/1403 of p2.
    const double rA = (460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0;
    const double gA = (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0;
    const double bA = (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0;
    // The response curve is undone before the adaptation factors, because fromXyz applied the
    // factors first.
    const Vec3 rgb = {unadapted(rA, vc.fl) / vc.rgbD[0], unadapted(gA, vc.fl) / vc.rgbD[1],
                      unadapted(bA, vc.fl) / vc.rgbD[2]};
    // Inverted from the forward matrix rather than written out, so the two cannot drift apart;
    // being static, it is computed only once.
    static const ColorSpace::Mat3 cam16RgbToXyz = ColorSpace::inverse(kXyzToCam16Rgb);
    return ColorSpace::multiply(cam16RgbToXyz, rgb);
}
