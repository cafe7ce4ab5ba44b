/*
 * Forwards playback commands to the BlessingAudioHandler it was given, one call each, keeping no
 * state of its own and returning no outcome to the caller.
 */
#include "playback_controls.h"

#include "providers/playback_provider.h"
#include "providers/state_scope.h"
#include "services/blessing_audio_handler.h"

#include <QJSEngine>

PlaybackControls::PlaybackControls(BlessingAudioHandler& handler, QObject* parent)
    : QObject(parent)
    , m_handler(handler) {}

PlaybackControls* PlaybackControls::create(QQmlEngine*, QJSEngine*) {
    auto* controls = &playbackControlsProvider(*StateScope::root());
    // The scope's factory holds this object through a shared pointer, so the QML engine must not
    // take ownership and delete it.
    QJSEngine::setObjectOwnership(controls, QJSEngine::CppOwnership);
    return controls;
}

void PlaybackControls::startSession(const SessionConfig& config,
                                    const std::optional<CustomRecording>& recording) {
    m_handler.startSession(config, recording);
}

void PlaybackControls::pause() {
    m_handler.pausePlayback();
}

void PlaybackControls::resume() {
    m_handler.resumePlayback();
}

void PlaybackControls::stop() {
    m_handler.stopPlayback();
}
