#pragma once

#include <QtGlobal>

#include <vector>

// Audio as interleaved 32-bit float samples, full scale 1.0, at a known rate and channel count.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;

    qint64 frames() const { return channels > 0 ? qint64(samples.size()) / channels : 0; }
    double milliseconds(qint64 frameCount) const { return 1000.0 * double(frameCount) / rate; }
};
