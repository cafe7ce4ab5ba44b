/*
 * Builds the light and dark themes from a colour preset, deriving text roles and Material scheme
 * from one palette.
 */
#include "app_theme.h"

// The brightness must be the one the palette was made for; nothing here compares them.
AppTheme::AppTheme(const ZenTheme& palette, ZenTheme::Brightness brightness)
    : m_zen(palette)
    , m_text(palette)
    , m_scheme(MaterialScheme::tonalSpot(palette.accent().rgba(),
                                         brightness == ZenTheme::Brightness::Dark)
                   .withColor(MaterialScheme::Role::Surface, palette.surface().rgba())) {}

AppTheme zenLightTheme(const ColorPreset& preset) {
    return AppTheme(ZenTheme::fromPreset(preset, ZenTheme::Brightness::Light),
                    ZenTheme::Brightness::Light);
}

AppTheme zenDarkTheme(const ColorPreset& preset) {
    return AppTheme(ZenTheme::fromPreset(preset, ZenTheme::Brightness::Dark),
                    ZenTheme::Brightness::Dark);
}
