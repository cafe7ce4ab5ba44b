/*
 * Fills a table of text styles, indexed by role, from three colours of a palette, and looks a
 * style up by its role number. The colours are copied during construction, so a changed palette
 * needs a new TextTheme.
 */
#include "text_theme.h"

#include "theme/zen_theme.h"

#include <QDebug>

TextTheme::TextTheme(const ZenTheme& palette) {
    const QColor primary = palette.textPrimary();
    const QColor secondary = palette.textSecondary();
    // Each style lands in the slot of its role, so the order of the calls is free; a role left out
    // would keep a default style of size 0.
    auto set = [this](TextRole::Role role, TextStyle style) { m_styles[role] = style; };
    using namespace TextRole;
    set(Counter, {primary, 65, QFont::Light, 1.2});
    set(DisplayLarge, {primary, 60, QFont::Light, 1.2});
    set(DisplayMedium, {primary, 48, QFont::Light, 1.2});
    set(Headline, {primary, 24, QFont::Bold, 1.3});
    set(TitleLarge, {secondary, 24, QFont::Medium, 1.4, 4.0});
    set(Subheading, {secondary, 21, QFont::Normal, 1.4});
    set(TitleMedium, {primary, 20, QFont::Medium, 1.4});
    set(Figure, {secondary, 20, QFont::Normal, 1.4});
    set(TitleSmall, {primary, 18, QFont::Medium, 1.4});
    set(BodyLarge, {primary, 18, QFont::Normal, 1.5});
    set(LabelLarge, {primary, 16, QFont::Medium, 1.4});
    set(BodyMedium, {primary, 16, QFont::Normal, 1.5});
    set(LabelMedium, {primary, 15, QFont::Medium, 1.4});
    set(CounterLabel, {secondary, 15, QFont::Medium, 1.4, 1.0});
    set(MenuItem, {primary, 15, QFont::Normal, 1.4});
    set(Formula, {primary, 15, QFont::Normal, 1.7, 0.2, true});
    set(LabelSmall, {primary, 14, QFont::Medium, 1.4});
    set(BodySmall, {secondary, 14, QFont::Normal, 1.4});
    set(Overline, {secondary, 13, QFont::DemiBold, 1.4, 1.0});
    set(Hint, {secondary, 13, QFont::Normal, 1.4});
    set(Caption, {secondary, 12, QFont::Normal, 1.4});
    set(Mark, {palette.onAccent(), 14, QFont::Bold, 1.0});
}

TextStyle TextTheme::style(int role) const {
    // The array's operator[] does not check its index, and the role arrives as a plain int that
    // QML can set to anything.
    if (role < 0 || role >= TextRole::count) {
        qWarning("TextTheme: no text role %d", role);
        // The default style's size 0 becomes a 1 pixel font in TextStyle::font().
        return {};
    }
    return m_styles[role];
}
