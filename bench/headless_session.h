#pragma once

#include "platform/audio_player.h"
#include "services/blessing_audio_handler.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <memory>

// One session of the real sequencer on the given player, without a window: runs the event loop
// until the session is complete (status 0) or reports an error (status 1, the error printed),
// handing each state to onState on the way.
inline int runHeadlessSession(std::shared_ptr<AudioPlayer> player, const SessionConfig& config,
                              const std::function<void(const PlaybackState&)>& onState) {
    BlessingAudioHandler handler(std::move(player));
    QObject::connect(&handler, &BlessingAudioHandler::playbackStateChanged, &handler,
                     [&onState](const PlaybackState& state) {
                         if (state.errorMessage()) {
                             std::fprintf(stderr, "%s\n", qPrintable(*state.errorMessage()));
                             QCoreApplication::exit(EXIT_FAILURE);
                             return;
                         }
                         if (onState)
                             onState(state);
                         if (state.phase() == PlaybackPhase::Complete)
                             QCoreApplication::quit();
                     });
    handler.startSession(config, std::nullopt);
    return QCoreApplication::exec();
}
