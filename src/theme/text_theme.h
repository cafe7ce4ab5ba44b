#pragma once

#include "theme/text_role.h"
#include "theme/text_style.h"

#include <QtQml/qqmlregistration.h>

#include <array>

// A declaration is enough here, as the constructor only takes a reference.
class ZenTheme;

// How the text of each role (TextRole) looks. The roles named as properties are the ones the
// stock controls share with the Material type scale.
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

    // The style of a TextRole::Role; an unknown role warns and has no size.
    Q_INVOKABLE TextStyle style(int role) const;

    TextStyle titleLarge() const { return m_styles[TextRole::TitleLarge]; }
    TextStyle titleMedium() const { return m_styles[TextRole::TitleMedium]; }
    TextStyle bodyLarge() const { return m_styles[TextRole::BodyLarge]; }
    TextStyle bodyMedium() const { return m_styles[TextRole::BodyMedium]; }
    TextStyle bodySmall() const { return m_styles[TextRole::BodySmall]; }

    bool operator==(const TextTheme&) const = default;

private:
    std::array<TextStyle, TextRole::count> m_styles;
};
