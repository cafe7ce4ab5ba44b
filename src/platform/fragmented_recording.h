#pragma once

#include <QString>

#include <optional>

struct _GstElement;

// A recording written as the audio comes, in fragments of half a second that each carry their
// own index, so that a process killed while recording leaves all but its last second playable.
namespace FragmentedRecording {

// Sets up the muxer and the file sink of a chain built from LibraryAudioFormat::encodingChain to
// write `path` so.
void writeAsCaptured(_GstElement* chain, const QString& path);

// Blocking, for a worker thread: reads the fragments of an unfinished file into one finished file
// with a single index, which then takes its place. The reason when it cannot; the file is left as
// it was then.
std::optional<QString> join(const QString& path);

} // namespace FragmentedRecording
