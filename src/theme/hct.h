#pragma once

#include <QRgb>

// A colour in the HCT space: CAM16 hue and chroma, with CIE L* as tone. Hue and chroma follow
// perception; tone alone decides contrast, which is why colour schemes are built on it.
class Hct {
public:
    static Hct fromArgb(QRgb argb);
    // The sRGB colour of this hue and tone with the chroma asked for, or, where sRGB has no such
    // colour, the most chromatic one it has at that hue and tone.
    static Hct from(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    QRgb toArgb() const { return m_argb; }

private:
    explicit Hct(QRgb argb);

    QRgb m_argb;
    double m_hue;
    double m_chroma;
    double m_tone;
};
