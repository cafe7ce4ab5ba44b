/*
 * Hands out the preferences store and the service built on it through a scope, each under its own
 * key.
 */
#include "root_providers.h"

#include "state_scope.h"

#include "platform/preferences_store.h"
#include "services/preferences_service.h"

PreferencesStore& sharedPreferencesProvider(StateScope& scope) {
    return scope.obtain<PreferencesStore>(
        QStringLiteral("sharedPreferencesProvider"),
        [](StateScope&) -> std::shared_ptr<PreferencesStore> {
            // The lambda spells out its return type because a body that only throws would deduce
            // void.
            throw UnimplementedError("sharedPreferencesProvider must be overridden in StateScope");
        });
}

PreferencesService& preferencesServiceProvider(StateScope& scope) {
    return scope.obtain<PreferencesService>(
        QStringLiteral("preferencesServiceProvider"), [](StateScope& s) {
            return std::make_shared<PreferencesService>(sharedPreferencesProvider(s));
        });
}
