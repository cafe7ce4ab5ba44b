/*
 * Creates the preset holder over the scope's shared preferences on the first request and returns
 * that same holder afterwards.
 */
#include "theme_provider.h"

#include "providers/root_providers.h"
#include "providers/state_scope.h"
#include "providers/theme_preset_notifier.h"

ThemePresetNotifier& themePresetProvider(StateScope& scope) {
    return scope.obtain<ThemePresetNotifier>(
        QStringLiteral("themePresetProvider"), [](StateScope& s) {
            return std::make_shared<ThemePresetNotifier>(sharedPreferencesProvider(s));
        });
}
