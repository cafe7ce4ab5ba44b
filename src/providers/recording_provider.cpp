/*
 * Gives a scope its recording service, built from the platform registry's recorder and
 * directories, and tells the scope how to release it.
 */
#include "recording_provider.h"

#include "platform/app_directories.h"
#include "platform/audio_recorder.h"
#include "platform/platform_registry.h"
#include "providers/state_scope.h"
#include "services/recording_service.h"

RecordingService& recordingServiceProvider(StateScope& scope) {
    return scope.obtain<RecordingService>(
        QStringLiteral("recordingServiceProvider"),
        [](StateScope&) {
            auto& registry = PlatformRegistry::instance();
            return std::make_shared<RecordingService>(
                registry.create<AudioRecorder>(PlatformRegistry::Kind::MicrophoneRecorder),
                registry.shared<AppDirectories>(PlatformRegistry::Kind::Directories));
        },
        [](RecordingService& service) {
            // This callback is no coroutine and cannot await, so an unfinished release is waited
            // for. waitFor() runs an event loop, so other events may be handled meanwhile.
            QCoro::Task<> released = service.dispose();
            if (!released.isReady())
                QCoro::waitFor(released);
        });
}
