/*
 * Bundles five text styles into one value for QML, filled from a palette at construction and
 * read-only afterwards.
 */
#pragma once

#include "theme/text_style.h"

#include <QtQml/qqmlregistration.h>

// A declaration is enough here, as the constructor only takes a reference.
class ZenTheme;

// The text roles the application styles itself; every other role keeps the toolkit default.
class TextTheme {
    Q_GADGET
    QML_VALUE_TYPE(textTheme)
    Q_PROPERTY(TextStyle titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(TextStyle titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(TextStyle bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(TextStyle bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(TextStyle bodySmall READ bodySmall CONSTANT)
public:
    // Leaves every style at its defaults, with an invalid colour and pixel size 0.
    TextTheme() = default;
    // Copies the colours, so a new palette needs a new TextTheme.
    explicit TextTheme(const ZenTheme& palette);

    TextStyle titleLarge() const { return m_titleLarge; }
    TextStyle titleMedium() const { return m_titleMedium; }
    TextStyle bodyLarge() const { return m_bodyLarge; }
    TextStyle bodyMedium() const { return m_bodyMedium; }
    TextStyle bodySmall() const { return m_bodySmall; }

    bool operator==(const TextTheme&) const = default;

private:
    TextStyle m_titleLarge;
    TextStyle m_titleMedium;
    TextStyle m_bodyLarge;
    TextStyle m_bodyMedium;
    TextStyle m_bodySmall;
};
