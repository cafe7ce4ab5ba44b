#include "playback_controls.h"

#include "app/state_scope.h"
#include "models/custom_recording.h"
#include "providers/playback_provider.h"
#include "services/blessing_audio_handler.h"

#include <QJSEngine>

PlaybackControls::PlaybackControls(BlessingAudioHandler& handler, QObject* parent)
    : QObject(parent)
    , _handler(handler) {}

PlaybackControls* PlaybackControls::create(QQmlEngine*, QJSEngine*) {
    auto* controls = &playbackControlsProvider(*StateScope::root());
    QJSEngine::setObjectOwnership(controls, QJSEngine::CppOwnership);
    return controls;
}

void PlaybackControls::startSession(const SessionConfig& config, const QVariant& recording) {
    std::optional<CustomRecording> chosen;
    if (recording.metaType() == QMetaType::fromType<CustomRecording>())
        chosen = recording.value<CustomRecording>();
    _handler.startSession(config, chosen);
}

void PlaybackControls::pause() {
    _handler.pausePlayback();
}

void PlaybackControls::resume() {
    _handler.resumePlayback();
}

void PlaybackControls::stop() {
    _handler.stopPlayback();
}
