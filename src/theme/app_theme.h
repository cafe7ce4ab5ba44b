#pragma once

#include "constants/color_preset.h"
#include "theme/material_scheme.h"
#include "theme/text_theme.h"
#include "theme/zen_theme.h"

#include <QtQml/qqmlregistration.h>

// A complete theme for one brightness: the palette, the Material colour scheme seeded from its
// accent (with the palette's surface), the text roles, and the colours the stock Material style
// of Qt Quick Controls takes.
class AppTheme {
    Q_GADGET
    QML_VALUE_TYPE(appTheme)
    Q_PROPERTY(bool isDark READ isDark CONSTANT)
    Q_PROPERTY(ZenTheme zen READ zen CONSTANT)
    Q_PROPERTY(TextTheme text READ text CONSTANT)
    Q_PROPERTY(MaterialScheme scheme READ scheme CONSTANT)
    Q_PROPERTY(QColor pageBackground READ pageBackground CONSTANT)
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor foreground READ foreground CONSTANT)
    Q_PROPERTY(double minimumTapTarget READ minimumTapTarget CONSTANT)
public:
    AppTheme()
        : AppTheme(ZenTheme(), ZenTheme::Brightness::Light) {}
    AppTheme(const ZenTheme& palette, ZenTheme::Brightness brightness);

    bool isDark() const { return m_scheme.isDark(); }
    ZenTheme zen() const { return m_zen; }
    TextTheme text() const { return m_text; }
    MaterialScheme scheme() const { return m_scheme; }
    QColor pageBackground() const { return m_zen.background(); }

    // Stock Material style: accents and highlights in the scheme's primary, popups and panes on
    // its surface, text in its on-surface colour.
    QColor primary() const { return m_scheme.color(MaterialScheme::Role::Primary); }
    QColor accent() const { return m_scheme.color(MaterialScheme::Role::Primary); }
    QColor background() const { return m_scheme.color(MaterialScheme::Role::Surface); }
    QColor foreground() const { return m_scheme.color(MaterialScheme::Role::OnSurface); }

    // Interactive controls are padded to at least this size in both directions.
    double minimumTapTarget() const { return 48.0; }

    bool operator==(const AppTheme&) const = default;

private:
    ZenTheme m_zen;
    TextTheme m_text;
    MaterialScheme m_scheme;
};

AppTheme zenLightTheme(const ColorPreset& preset);
AppTheme zenDarkTheme(const ColorPreset& preset);
