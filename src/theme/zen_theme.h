#pragma once

#include "constants/color_preset.h"

#include <QColor>
#include <QObject>
#include <QSizeF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <array>

// The application's palette: the colours, spacing steps, corner radii and animation lengths
// every screen and control draws with. One is built for the light and one for the dark theme
// from the chosen preset.
class ZenTheme {
    Q_GADGET
    QML_VALUE_TYPE(zenTheme)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor accentLight READ accentLight CONSTANT)
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
    Q_PROPERTY(QColor textPrimary READ textPrimary CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor chipBackground READ chipBackground CONSTANT)
    Q_PROPERTY(QColor border READ border CONSTANT)
    Q_PROPERTY(QColor dragHandle READ dragHandle CONSTANT)
    // Derived from the colours above: the accent's faint tint behind chips and pressed tiles,
    // the veil behind a modal sheet or dialog, and the ring around the control with keyboard
    // focus.
    Q_PROPERTY(QColor accentTint READ accentTint CONSTANT)
    Q_PROPERTY(QColor scrim READ scrim CONSTANT)
    Q_PROPERTY(QColor focusRing READ focusRing CONSTANT)
    // The spoken formula's panel: a card the page shows through, an accent edge, the short
    // accent rules above and below the text, and the text itself a little softer than primary.
    Q_PROPERTY(QColor panelFill READ panelFill CONSTANT)
    Q_PROPERTY(QColor panelBorder READ panelBorder CONSTANT)
    Q_PROPERTY(QColor ornament READ ornament CONSTANT)
    Q_PROPERTY(QColor readingText READ readingText CONSTANT)
    // The unfilled part of a progress bar, and the outline of a control that is not chosen.
    Q_PROPERTY(QColor progressTrack READ progressTrack CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(double spacingXs READ spacingXs CONSTANT)
    Q_PROPERTY(double spacingSm READ spacingSm CONSTANT)
    Q_PROPERTY(double spacingMd READ spacingMd CONSTANT)
    Q_PROPERTY(double spacingLg READ spacingLg CONSTANT)
    Q_PROPERTY(double spacingXl READ spacingXl CONSTANT)
    Q_PROPERTY(double spacingXxl READ spacingXxl CONSTANT)
    Q_PROPERTY(double radiusSm READ radiusSm CONSTANT)
    Q_PROPERTY(double radiusMd READ radiusMd CONSTANT)
    Q_PROPERTY(double radiusLg READ radiusLg CONSTANT)
    Q_PROPERTY(double radiusXl READ radiusXl CONSTANT)
    Q_PROPERTY(double radiusXxl READ radiusXxl CONSTANT)
    // Animation lengths in ms: press and colour feedback, a screen's change, a sheet rising,
    // a fade the eye follows.
    Q_PROPERTY(int durationShort READ durationShort CONSTANT)
    Q_PROPERTY(int durationMedium READ durationMedium CONSTANT)
    Q_PROPERTY(int durationEntrance READ durationEntrance CONSTANT)
    Q_PROPERTY(int durationLong READ durationLong CONSTANT)
public:
    enum class Brightness { Light, Dark };
    Q_ENUM(Brightness)

    // Text and icon colours stand out at least this much from what they are drawn on.
    static constexpr double minimumTextContrast = 4.5;
    static constexpr double accentTintOpacity = 0.1;

    // Light palette of the default preset, so that a default-constructed value is usable.
    ZenTheme();

    static ZenTheme fromPreset(const ColorPreset& preset, Brightness brightness);

    // Field-by-field interpolation towards another palette; anything that is not a ZenTheme
    // leaves this palette unchanged.
    Q_INVOKABLE ZenTheme lerp(const QVariant& other, double t) const;
    ZenTheme lerp(const ZenTheme& other, double t) const;

    // Text grows with windows larger than 340 x 700, by at most 40 %, and never shrinks.
    static double fontScale(QSizeF windowSize);

    QColor background() const { return m_colors[Background]; }
    QColor surface() const { return m_colors[Surface]; }
    QColor accent() const { return m_colors[Accent]; }
    QColor accentLight() const { return m_colors[AccentLight]; }
    QColor onAccent() const { return m_colors[OnAccent]; }
    QColor textPrimary() const { return m_colors[TextPrimary]; }
    QColor textSecondary() const { return m_colors[TextSecondary]; }
    QColor success() const { return m_colors[Success]; }
    QColor error() const { return m_colors[Error]; }
    QColor warning() const { return m_colors[Warning]; }
    QColor chipBackground() const { return m_colors[ChipBackground]; }
    QColor border() const { return m_colors[Border]; }
    QColor dragHandle() const { return m_colors[DragHandle]; }
    QColor accentTint() const;
    QColor scrim() const;
    QColor focusRing() const { return accent(); }
    QColor panelFill() const { return withAlpha(surface(), 0.7); }
    QColor panelBorder() const { return withAlpha(accent(), 0.2); }
    QColor ornament() const { return withAlpha(accent(), 0.4); }
    QColor readingText() const { return withAlpha(textPrimary(), 0.85); }
    QColor progressTrack() const { return withAlpha(textSecondary(), 0.2); }
    QColor outline() const { return withAlpha(textSecondary(), 0.4); }
    // A control drawn in its own colour (the recording sheet's buttons): the faint fill behind
    // its pictogram and the ring around it.
    Q_INVOKABLE QColor tintOf(const QColor& color) const {
        return withAlpha(color, accentTintOpacity);
    }
    Q_INVOKABLE QColor tintEdgeOf(const QColor& color) const { return withAlpha(color, 0.3); }
    // The soft shadow under a popup card: rings of black, fainter the further out (1 to 4).
    Q_INVOKABLE QColor shadowRing(double spread) const;

    double spacingXs() const { return m_spacing[0]; }
    double spacingSm() const { return m_spacing[1]; }
    double spacingMd() const { return m_spacing[2]; }
    double spacingLg() const { return m_spacing[3]; }
    double spacingXl() const { return m_spacing[4]; }
    double spacingXxl() const { return m_spacing[5]; }

    static double radiusSm() { return 4; }
    static double radiusMd() { return 12; }
    static double radiusLg() { return 16; }
    static double radiusXl() { return 20; }
    static double radiusXxl() { return 22; }

    static int durationShort() { return 100; }
    static int durationMedium() { return 200; }
    static int durationEntrance() { return 250; }
    static int durationLong() { return 400; }

    bool operator==(const ZenTheme&) const = default;

private:
    enum ColorIndex {
        Background,
        Surface,
        Accent,
        AccentLight,
        OnAccent,
        TextPrimary,
        TextSecondary,
        Success,
        Error,
        Warning,
        ChipBackground,
        Border,
        DragHandle,
        ColorCount
    };

    ZenTheme(const std::array<QRgb, ColorCount>& colors, const std::array<double, 6>& spacing);
    static void makeReadable(std::array<QRgb, ColorCount>& colors);
    static QColor withAlpha(QColor color, double alpha);

    std::array<QColor, ColorCount> m_colors;
    std::array<double, 6> m_spacing{};
};
