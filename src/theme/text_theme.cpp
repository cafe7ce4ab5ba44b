/*
 * Sets the fixed size, weight and line height of each text role; only the colours come from the
 * palette.
 */
#include "text_theme.h"

#include "theme/zen_theme.h"

TextTheme::TextTheme(const ZenTheme& palette)
    : m_titleLarge(palette.textSecondary(), 24, QFont::Medium, 1.4, 4.0)
    , m_titleMedium(palette.textPrimary(), 20, QFont::Medium, 1.4)
    , m_bodyLarge(palette.textPrimary(), 18, QFont::Normal, 1.5)
    , m_bodyMedium(palette.textPrimary(), 16, QFont::Normal, 1.5)
    , m_bodySmall(palette.textSecondary(), 14, QFont::Normal, 1.4) {}
