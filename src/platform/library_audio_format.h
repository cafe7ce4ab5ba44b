#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <optional>

struct _GstElement;
struct _GstMessage;

// The one format of the recordings library, shared by everything that writes a library file:
// AAC-LC 128 kb/s, 44.1 kHz mono in MP4, with the level measured every 200 ms on the way to the
// encoder (the gain is computed from it).
namespace LibraryAudioFormat {

// From raw audio of any rate and layout to the file: the level element is named "level", the
// file sink "sink".
inline constexpr const char* encodingChain =
    "audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=44100,channels=1 ! "
    "level name=level interval=200000000 post-messages=true ! "
    "voaacenc bitrate=128000 ! mp4mux ! filesink name=sink";

inline constexpr int rate = 44100;
inline constexpr int bytesPerFrame = 2;

// Counts into frames, on the streaming thread, every frame that reaches the encoder of a chain
// built from encodingChain: what the file will hold.
void countEncodedFrames(_GstElement* chain, std::atomic<qint64>& frames);
std::chrono::microseconds lengthOf(qint64 frames);

// The input level in dBFS that a "level" element message carries; nullopt for other messages.
std::optional<double> levelOf(_GstMessage* message);

} // namespace LibraryAudioFormat
