/*
 * Writes a test sound whose samples encode their own frame number and reads that number back from
 * a recording. Writer and readers share low and span: frame i becomes low + i % span on the left
 * and low + i / span on the right, so frame 65000 is written as 6000 and 1002.
 */
#include "counting_wav.h"

#include <QFile>

#include <cmath>

namespace {

// Anything below low is taken for silence, so no count may fall there; the highest left value,
// 1000 + 30000 - 1 = 30999, still fits a signed 16-bit sample.
constexpr int low = 1000;
constexpr int span = 30000;

int level(const Pcm& heard, qint64 frame, int channel) {
    // Rounding instead of truncating keeps a float just under a whole value from reading one too
    // low.
    return int(std::lround(heard.samples[size_t(frame * heard.channels + channel)] * 32768));
}

} // namespace

bool CountingWav::write(const QString& path, int rate, qint64 frames) {
    QByteArray data;
    data.reserve(int(frames * 4));
    const auto sample = [&data](int value) {
        data.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
    };
    for (qint64 i = 0; i < frames; ++i) {
        sample(int(low + i % span));
        sample(int(low + i / span));
    }
    // Little-endian fields of the header.
    const auto le = [](quint32 value, int bytes) {
        QByteArray field;
        for (int i = 0; i < bytes; ++i)
            field.append(char((value >> (8 * i)) & 0xff));
        return field;
    };
    const auto le32 = [&](quint32 value) { return le(value, 4); };
    const auto le16 = [&](quint32 value) { return le(value, 2); };
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write("RIFF" + le32(36 + quint32(data.size())) + "WAVEfmt " + le32(16) + le16(1) +
                      le16(2) + le32(quint32(rate)) + le32(quint32(rate) * 4) + le16(4) + le16(16) +
                      "data" + le32(quint32(data.size())) + data) > 0;
}

std::optional<qint64> CountingWav::frameHeard(const Pcm& heard, qint64 frame) {
    const int count = level(heard, frame, 0);
    const int wraps = level(heard, frame, 1);
    if (count < low || wraps < low)
        return std::nullopt;
    // Undoes write(): 6000 and 1002 give 2 * 30000 + 5000 = 65000.
    return qint64(wraps - low) * span + (count - low);
}

QStringList CountingWav::jumps(const Pcm& heard) {
    QStringList jumps;
    int previous = 0; // 0: after silence
    for (qint64 frame = 0; frame < heard.frames(); ++frame) {
        const int value = level(heard, frame, 0);
        if (value < low) {
            // Forgets the count, so sound after silence may begin at any value without being
            // reported.
            previous = 0;
            continue;
        }
        if (previous && value != previous) {
            // Wraps as write() does: after 30999 comes (29999 + 1) % 30000 + 1000 = 1000.
            const int expected = low + (previous - low + 1) % span;
            if (value != expected)
                jumps << QStringLiteral("%1: %2").arg(frame).arg(value - expected);
        }
        previous = value;
    }
    return jumps;
}
