#pragma once

#include <QRgb>

#include <array>

// Conversions between 8-bit sRGB, linear RGB and CIE XYZ (D65, Y of white = 100), and between
// relative luminance Y and CIE L*.
namespace ColorSpace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 multiply(const Mat3& m, const Vec3& v);
Mat3 inverse(const Mat3& m);

// One 8-bit sRGB channel to linear light scaled 0..100, and back (clamped, rounded).
double linearized(int channel);
int delinearized(double linear);

Vec3 xyzFromArgb(QRgb argb);
// Opaque colour from XYZ; channels outside the sRGB gamut are clamped.
QRgb argbFromXyz(const Vec3& xyz);
Vec3 linearRgbFromXyz(const Vec3& xyz);

double lstarFromY(double y);
double yFromLstar(double lstar);
double lstarFromArgb(QRgb argb);
QRgb argbFromLstar(double lstar);

// Reference white of sRGB, D65.
inline constexpr Vec3 whitePointD65 = {95.047, 100.0, 108.883};

} // namespace ColorSpace
