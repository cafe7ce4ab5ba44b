#include "startup.h"

#include "providers/state_scope.h"

#include "platform/media_session_service.h"
#include "platform/platform_error.h"
#include "platform/platform_registry.h"
#include "platform/preferences_store.h"
#include "platform/wake_lock.h"
#include "services/blessing_audio_handler.h"

#include <QTextStream>

using Kind = PlatformRegistry::Kind;

namespace {

// A stored value of the wrong type must not keep the application from starting.
bool storedKeepScreenOn(const PreferencesStore& store) {
    // A missing value and one that raises PlatformError both count as off; other exceptions pass
    // through to the caller.
    try {
        return store.getBool(QStringLiteral("keep_screen_on")).value_or(false);
    } catch (const PlatformError&) {
        return false;
    }
}

} // namespace

Startup::Startup(PlatformRegistry& registry, std::function<BlessingAudioHandler&()> handlerInstance,
                 QTextStream& out)
    : m_registry(registry)
    , m_handlerInstance(std::move(handlerInstance))
    , m_out(out) {}

QCoro::Task<std::unique_ptr<StateScope>> Startup::run() {
    // A phone-sized portrait window is all the desktop offers; there is no orientation to ask for.

    std::shared_ptr<PreferencesStore> store =
        m_registry.create<PreferencesStore>(Kind::PreferencesStore);

    if (storedKeepScreenOn(*store))
        m_registry.shared<WakeLock>(Kind::WakeLock)->enable();

    BlessingAudioHandler* handler = nullptr;
    try {
        std::shared_ptr<MediaSessionService> service =
            m_registry.shared<MediaSessionService>(Kind::MediaSession);
        co_await service->init([this, &handler]() -> MediaSessionHandler* {
            handler = &m_handlerInstance();
            return handler;
        });
    } catch (const std::exception& e) {
        m_out << "Warning: Background media service initialization failed, background "
                 "playback disabled: "
              << e.what() << Qt::endl;
        handler = &m_handlerInstance();
    }

    auto scope = std::make_unique<StateScope>();
    scope->overrideWith<PreferencesStore>(QStringLiteral("sharedPreferencesProvider"), store);
    // The handler lives for the whole process; the scope only refers to it.
    scope->overrideWith<BlessingAudioHandler>(
        QStringLiteral("audioHandlerProvider"),
        std::shared_ptr<BlessingAudioHandler>(handler, [](BlessingAudioHandler*) {}));
    co_return scope;
}
