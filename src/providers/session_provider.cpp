/*
 * Builds the session settings holder for a scope, joining the scope's preferences service with the
 * registry's shared wake lock.
 */
#include "session_provider.h"

#include "session_config_notifier.h"

#include "app/root_providers.h"
#include "app/state_scope.h"
#include "platform/platform_registry.h"
#include "platform/wake_lock.h"

SessionConfigNotifier& sessionConfigProvider(StateScope& scope) {
    return scope.obtain<SessionConfigNotifier>(
        QStringLiteral("sessionConfigProvider"), [](StateScope& s) {
            // The shared instance, so that startup's early request and this holder's agree.
            auto wakeLock =
                PlatformRegistry::instance().shared<WakeLock>(PlatformRegistry::Kind::WakeLock);
            // Construction already loads the settings and may take the wake lock, so the first
            // request has both effects.
            return std::make_shared<SessionConfigNotifier>(preferencesServiceProvider(s),
                                                           std::move(wakeLock));
        });
}
