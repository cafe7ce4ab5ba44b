/*
 * Turns a style's stored values into a QFont.
 */
#include "text_style.h"

#include <QtMath>

QFont TextStyle::font(double textScale) const {
    QFont f;
    // A default-constructed style has size 0, and QFont rejects pixel sizes below 1.
    f.setPixelSize(qMax(1, qRound(m_pixelSize * textScale)));
    f.setWeight(static_cast<QFont::Weight>(m_weight));
    f.setItalic(m_italic);
    if (m_letterSpacing != 0.0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, m_letterSpacing);
    return f;
}
