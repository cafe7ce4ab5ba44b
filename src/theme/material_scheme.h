#pragma once

#include <QColor>
#include <QObject>

#include <array>

// A Material 3 colour scheme generated from one seed colour with the tonal-spot variant: the
// seed's hue at moderate chroma for the primary roles, softer palettes for the secondary,
// tertiary (hue turned by 60 degrees) and neutral roles, and a fixed red for the error roles.
class MaterialScheme {
    Q_GADGET
public:
    enum class Role {
        Primary,
        OnPrimary,
        PrimaryContainer,
        OnPrimaryContainer,
        InversePrimary,
        Secondary,
        OnSecondary,
        SecondaryContainer,
        OnSecondaryContainer,
        Tertiary,
        OnTertiary,
        TertiaryContainer,
        OnTertiaryContainer,
        Error,
        OnError,
        ErrorContainer,
        OnErrorContainer,
        Background,
        OnBackground,
        Surface,
        OnSurface,
        SurfaceVariant,
        OnSurfaceVariant,
        InverseSurface,
        OnInverseSurface,
        Outline,
        OutlineVariant,
        Shadow,
        Scrim,
        SurfaceTint,
    };
    Q_ENUM(Role)
    static constexpr int roleCount = static_cast<int>(Role::SurfaceTint) + 1;

    MaterialScheme() = default;
    // Worked out once per seed and brightness: a scheme solves dozens of colours, and every theme
    // value QML makes builds one.
    static MaterialScheme tonalSpot(QRgb seed, bool dark);

    Q_INVOKABLE QColor color(Role role) const {
        return QColor::fromRgba(m_colors[static_cast<int>(role)]);
    }
    QRgb rgba(Role role) const { return m_colors[static_cast<int>(role)]; }
    bool isDark() const { return m_dark; }

    MaterialScheme withColor(Role role, QRgb color) const;

    bool operator==(const MaterialScheme&) const = default;

private:
    static MaterialScheme solveTonalSpot(QRgb seed, bool dark);

    std::array<QRgb, roleCount> m_colors{};
    bool m_dark = false;
};
