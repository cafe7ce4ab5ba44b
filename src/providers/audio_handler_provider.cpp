#include "audio_handler_provider.h"

#include "providers/state_scope.h"
#include "services/blessing_audio_handler.h"

BlessingAudioHandler& audioHandlerProvider(StateScope& scope) {
    return scope.obtain<BlessingAudioHandler>(
        QStringLiteral("audioHandlerProvider"), [](StateScope&) {
            // The single instance outlives every scope: the scope must not delete it.
            return std::shared_ptr<BlessingAudioHandler>(&BlessingAudioHandler::instance(),
                                                         [](BlessingAudioHandler*) {});
        });
}
