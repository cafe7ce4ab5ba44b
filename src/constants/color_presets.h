#pragma once

#include "constants/color_preset.h"

#include <QList>

#include <functional>

// Every preset, in the order the theme selector shows them.
const QList<ColorPreset>& colorPresets();
// The preset used when none has been chosen ("purple").
const ColorPreset& defaultColorPreset();

// Accent variants derived in HSL; hue and alpha are kept.
// Soft tint for the light palette: lightness 0.92, saturation 0.6.
QRgb deriveAccentLight(QRgb color);
// Soft tint for the dark palette: lightness 0.22, saturation 0.35.
QRgb deriveAccentLightDark(QRgb color);
// Accent for the dark palette: 0.2 lighter (at most 0.85) and 15 % less saturated.
QRgb deriveAccentDark(QRgb color);

// Contrast of two opaque colours by their relative luminance, from 1 (equal) to 21.
double contrastRatio(QRgb a, QRgb b);
// `color` at `opacity` laid over the opaque `below`.
QRgb blend(QRgb color, double opacity, QRgb below);
// The colour nearest to `color` by HSL lightness (hue and saturation kept) that is `readable`;
// `color` itself when it already is or when no lightness is.
QRgb nearestReadable(QRgb color, const std::function<bool(QRgb)>& readable);
