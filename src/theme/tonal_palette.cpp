/*
 * Solves each tone afresh through Hct, which lowers the chroma where sRGB cannot reach it.
 */
#include "tonal_palette.h"

#include "theme/hct.h"

QRgb TonalPalette::tone(double tone) const {
    return Hct::from(m_hue, m_chroma, tone).toArgb();
}
