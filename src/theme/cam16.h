#pragma once

#include "theme/color_space.h"

#include <QRgb>

#include <optional>

// A colour's appearance under the CAM16 model, seen in the default viewing conditions of the
// colour scheme: sRGB white, an average surround, an adapting field of L* 50 lit at 200/pi lux
// of 20 % grey, and a mid-grey background.
class Cam16 {
public:
    static Cam16 fromXyz(const ColorSpace::Vec3& xyz);
    static Cam16 fromArgb(QRgb argb);
    // XYZ of the colour with this lightness J, chroma and hue; may lie outside any gamut.
    static ColorSpace::Vec3 xyzFromJch(double j, double chroma, double hue);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double j() const { return m_j; }

private:
    Cam16(double hue, double chroma, double j)
        : m_hue(hue)
        , m_chroma(chroma)
        , m_j(j) {}

    double m_hue;
    double m_chroma;
    double m_j;
};
