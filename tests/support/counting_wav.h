#pragma once

#include "pcm.h"

#include <QString>
#include <QStringList>

#include <optional>

// A 16-bit stereo WAV whose samples count its frames, so that a skipped or repeated frame shows
// wherever it is heard and a heard frame tells where in the file it comes from. The left channel
// counts from 1000 up, wrapping below 31000; the right channel counts the wraps, from 1000 up.
// Heard unchanged only at the file's own rate, at unit volume.
class CountingWav {
public:
    static bool write(const QString& path, int rate, qint64 frames);

    // The file's frame heard at frame of the recording; nullopt in silence.
    static std::optional<qint64> frameHeard(const Pcm& heard, qint64 frame);
    // Where the count heard in the left channel jumps, as "at frame: by", ignoring silence.
    static QStringList jumps(const Pcm& heard);
};
