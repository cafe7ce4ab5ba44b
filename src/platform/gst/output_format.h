#pragma once

#include "platform/gst/frame_timeline.h"

#include <cstddef>

// The one format the output ever sees, and every sound is decoded into: 44.1 kHz stereo float,
// so the sink never renegotiates with the sound server when a sound of another format follows.
namespace OutputFormat {

inline constexpr int rate = FrameTimeline::rate;
inline constexpr std::size_t frameBytes = 2 * sizeof(float);
inline constexpr const char* caps = "audio/x-raw,format=F32LE,rate=44100,channels=2,"
                                    "layout=interleaved,channel-mask=(bitmask)0x3";

} // namespace OutputFormat
