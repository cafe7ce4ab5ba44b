#pragma once

#include "models/custom_recording.h"
#include "models/playback_state.h"
#include "models/session_config.h"
#include "platform/media_session_handler.h"

#include <optional>

// What the desktop's media controls show of a running session's published state.
namespace SessionMedia {

// The session's item: its status text names the formula or recording while one plays, else
// the cycle.
MediaItem item(const PlaybackState& state, const SessionConfig& config,
               const std::optional<CustomRecording>& recording);

// Playing or not, where, and the controls that apply: play or pause, and stop, while a
// session runs.
MediaPlaybackState playback(const PlaybackState& state);

} // namespace SessionMedia
