/*
 * Hands out the scope's one holder of the session settings: the first call builds it from the
 * scope's preferences service and the registry's shared wake lock, and later calls find it by name
 * without running the lambda again.
 */
#include "session_provider.h"

#include "session_config_notifier.h"

#include "platform/platform_registry.h"
#include "platform/wake_lock.h"
#include "providers/root_providers.h"
#include "providers/state_scope.h"

SessionConfigNotifier& sessionConfigProvider(StateScope& scope) {
    return scope.obtain<SessionConfigNotifier>(
        QStringLiteral("sessionConfigProvider"), [](StateScope& s) {
            // The shared instance, so that startup's early request and this holder's agree.
            auto wakeLock =
                PlatformRegistry::instance().shared<WakeLock>(PlatformRegistry::Kind::WakeLock);
            return std::make_shared<SessionConfigNotifier>(preferencesServiceProvider(s),
                                                           std::move(wakeLock));
        });
}
