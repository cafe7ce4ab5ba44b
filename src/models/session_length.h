#pragma once

#include "custom_recording.h"
#include "playback_state.h"
#include "session_config.h"

#include <chrono>
#include <optional>

// How long a session's sounds last, added up over its plan.
namespace SessionLength {

// The whole session as configured. recording: the chosen recording when the formula is one.
std::chrono::microseconds total(const SessionConfig& config,
                                const std::optional<CustomRecording>& recording);

// What is left of a running session from the published state: the rest of the current sound
// (the whole gong, whose progress is not published) and every sound after it.
std::chrono::microseconds remaining(const SessionConfig& config,
                                    const std::optional<CustomRecording>& recording,
                                    const PlaybackState& state);

} // namespace SessionLength
