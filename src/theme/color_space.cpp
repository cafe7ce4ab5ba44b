/*
 * Colours pass through linear RGB on the way to XYZ and back, with linear channels and Y both on a
 * 0..100 scale. Going out, each channel is linearised and the three are multiplied by kSrgbToXyz;
 * coming back, the inverse matrix gives linear channels, which are then encoded. Those channels
 * stay unclamped until delinearized, so linearRgbFromXyz can reveal a colour outside sRGB.
 * Lightness needs Y alone.
 */
#include "color_space.h"

#include <algorithm>
#include <cmath>

namespace ColorSpace {

namespace {

// Linear sRGB (0..100) to XYZ, from the sRGB primaries and the D65 white.
constexpr Mat3 kSrgbToXyz = {{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};

// Derived from kSrgbToXyz once, on the first call, so the two directions undo each other up to
// rounding error.
const Mat3& xyzToSrgb() {
    static const Mat3 m = inverse(kSrgbToXyz);
    return m;
}

// Where the cube root and the straight line of labF meet: at t = 216/24389 both give 6/29, which
// is L* 8.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double labF(double t) {
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double labInvF(double ft) {
    const double ft3 = ft * ft * ft;
    return ft3 > kEpsilon ? ft3 : (116.0 * ft - 16.0) / kKappa;
}

} // namespace

Vec3 multiply(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Adjugate divided by the determinant, so m must be invertible. The first-row cofactors A, B and C
// serve both the determinant and the first column of the result.
Mat3 inverse(const Mat3& m) {
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    return {{
        {A / det, -(b * i - c * h) / det, (b * f - c * e) / det},
        {B / det, (a * i - c * g) / det, -(a * f - c * d) / det},
        {C / det, -(a * h - b * g) / det, (a * e - b * d) / det},
    }};
}

double linearized(int channel) {
    const double v = channel / 255.0;
    const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    return linear * 100.0;
}

int delinearized(double linear) {
    const double v = std::clamp(linear / 100.0, 0.0, 1.0);
    const double encoded = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::round(encoded * 255.0)), 0, 255);
}

Vec3 xyzFromArgb(QRgb argb) {
    return multiply(kSrgbToXyz,
                    {linearized(qRed(argb)), linearized(qGreen(argb)), linearized(qBlue(argb))});
}

Vec3 linearRgbFromXyz(const Vec3& xyz) {
    return multiply(xyzToSrgb(), xyz);
}

QRgb argbFromXyz(const Vec3& xyz) {
    const Vec3 rgb = linearRgbFromXyz(xyz);
    return qRgb(delinearized(rgb[0]), delinearized(rgb[1]), delinearized(rgb[2]));
}

double lstarFromY(double y) {
    return 116.0 * labF(y / 100.0) - 16.0;
}

double yFromLstar(double lstar) {
    return 100.0 * labInvF((lstar + 16.0) / 116.0);
}

double lstarFromArgb(QRgb argb) {
    return lstarFromY(xyzFromArgb(argb)[1]);
}

QRgb argbFromLstar(double lstar) {
    // The Y row of kSrgbToXyz sums to 1, so a grey's linear channel equals its Y. L* 50 gives Y
    // 18.42 and channel 119.
    const int c = delinearized(yFromLstar(lstar));
    return qRgb(c, c, c);
}

} // namespace ColorSpace
