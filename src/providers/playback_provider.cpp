/*
 * Keeps a copy of the handler's latest playback state for QML and C++ readers, and holds the scope
 * factories for this provider and for the command object. Both factories resolve the handler
 * through audioHandlerProvider with the scope they are given.
 */
#include "playback_provider.h"

#include "providers/audio_handler_provider.h"
#include "providers/playback_controls.h"
#include "providers/state_scope.h"
#include "services/blessing_audio_handler.h"

#include <QJSEngine>

PlaybackStateProvider::PlaybackStateProvider(BlessingAudioHandler& handler, QObject* parent)
    : QObject(parent) {
    connect(&handler, &BlessingAudioHandler::playbackStateChanged, this,
            [this](const PlaybackState& state) {
                // Status and state are both set before the signal, so a slot never sees one
                // without the other. Equal publications are signalled too; filtering is left to
                // listeners.
                m_status = Status::Data;
                m_state = state;
                emit stateChanged();
            });
}

PlaybackStateProvider* PlaybackStateProvider::create(QQmlEngine*, QJSEngine*) {
    auto* provider = &playbackStateProvider(*StateScope::root());
    QJSEngine::setObjectOwnership(provider, QJSEngine::CppOwnership);
    return provider;
}

PlaybackControls& playbackControlsProvider(StateScope& scope) {
    return scope.obtain<PlaybackControls>(
        QStringLiteral("playbackControlsProvider"),
        [](StateScope& s) { return std::make_shared<PlaybackControls>(audioHandlerProvider(s)); });
}

PlaybackStateProvider& playbackStateProvider(StateScope& scope) {
    return scope.obtain<PlaybackStateProvider>(
        QStringLiteral("playbackStateProvider"), [](StateScope& s) {
            return std::make_shared<PlaybackStateProvider>(audioHandlerProvider(s));
        });
}
