/*
 * Turns rendered audio buffers into runs. feed() scales each frame to 16-bit units, skips silence,
 * counts what carries no mark and hands the rest to take(), which extends the last run or opens a
 * new one. feed() holds the lock across its whole frame loop and take() relies on that; the
 * getters take the same lock and return copies.
 */
#include "mark_reader.h"

#include "marked_sounds.h"

#include <gst/audio/audio.h>

#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// A marked sample is this close to a multiple of the mark step, in 16-bit units.
constexpr double kMarkTolerance = 8;
// Consecutive frames of one sound differ by one index; a converted rate makes that a fraction.
constexpr double kMaxIndexStep = 2.5;
// A buffer that comes this long after the previous one's audio ended starts a new span: the
// output stopped in between.
constexpr qint64 kSpanGapNs = 15'000'000;

// Copies the bytes out because the mapped data need not be aligned for T. The index counts
// samples, not frames.
template <class T> double sampleAt(const guint8* data, qsizetype i, double scale) {
    T value;
    memcpy(&value, data + i * qsizetype(sizeof(T)), sizeof(T));
    return double(value) * scale;
}

} // namespace

qint64 MarkReader::nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void MarkReader::feed(GstBuffer* buffer, GstCaps* caps, qint64 atNs) {
    GstAudioInfo info;
    if (!caps || !gst_audio_info_from_caps(&info, caps)) {
        std::lock_guard guard(m_lock);
        m_formatError = QStringLiteral("rendered buffer without audio caps");
        return;
    }
    const int channels = GST_AUDIO_INFO_CHANNELS(&info);
    const GstAudioFormat format = GST_AUDIO_INFO_FORMAT(&info);
    // Every sample in 16-bit units, whatever the output's format.
    double (*read)(const guint8*, qsizetype, double) = nullptr;
    // The scale makes formats comparable: S32 67108864 / 65536 and F32 0.03125 * 32768 both give
    // 1024.
    double scale = 1;
    switch (format) {
    case GST_AUDIO_FORMAT_S16LE:
        read = sampleAt<gint16>;
        break;
    case GST_AUDIO_FORMAT_S32LE:
        read = sampleAt<gint32>;
        scale = 1.0 / 65536;
        break;
    case GST_AUDIO_FORMAT_F32LE:
        read = sampleAt<float>;
        scale = 32768;
        break;
    case GST_AUDIO_FORMAT_F64LE:
        read = sampleAt<double>;
        scale = 32768;
        break;
    default:
        break;
    }
    if (!read || channels < 2 || GST_AUDIO_INFO_LAYOUT(&info) != GST_AUDIO_LAYOUT_INTERLEAVED) {
        gchar* text = gst_caps_to_string(caps);
        std::lock_guard guard(m_lock);
        m_formatError = QStringLiteral("cannot read rendered audio: ") + QString::fromUtf8(text);
        g_free(text);
        return;
    }
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return;
    const qsizetype frames = qsizetype(map.size) / GST_AUDIO_INFO_BPF(&info);
    // 441 frames at 44100 Hz end 10,000,000 ns after the arrival.
    const qint64 endNs = atNs + frames * 1'000'000'000 / GST_AUDIO_INFO_RATE(&info);
    std::lock_guard guard(m_lock);
    for (qsizetype f = 0; f < frames; ++f) {
        const double left = read(map.data, f * channels, scale);
        const double right = read(map.data, f * channels + 1, scale);
        // Both channels must be near zero: the first frame of a sound has index 0 on the right,
        // but its mark on the left keeps it from being skipped.
        if (std::abs(left) < 0.5 && std::abs(right) < 0.5)
            continue;
        const double step = MarkedSounds::kMarkStep;
        // A left value of 2051 rounds to mark 2048 and is 3 off, so it passes; 2060 is 12 off and
        // counts as unrecognised.
        const double mark = std::round(left / step) * step;
        if (mark < step || std::abs(left - mark) > kMarkTolerance || right < -0.5) {
            ++m_unrecognised;
            continue;
        }
        const int rate = GST_AUDIO_INFO_RATE(&info);
        take(int(mark), right, atNs, endNs, rate);
        // take() stored the buffer's arrival; this moves it on to the frame's own place in the
        // buffer, 10 ms later for frame 441 at 44100 Hz.
        m_last->atNs = atNs + f * 1'000'000'000 / rate;
    }
    gst_buffer_unmap(buffer, &map);
}

void MarkReader::take(int mark, double index, qint64 atNs, qint64 endNs, int rate) {
    Run* run = m_runs.isEmpty() ? nullptr : &m_runs.last();
    // A 44100 Hz sound rendered at 48000 Hz advances about 0.92 per frame, at 22050 Hz it advances
    // 2, so both stay in one run. An equal or lower index or a changed rate starts a new one.
    const bool follows = run && run->mark == mark && index > run->lastIndex &&
                         index - run->lastIndex <= kMaxIndexStep && run->rate == rate;
    if (!follows) {
        m_runs.append({mark, index, index, 0, rate, {{atNs, atNs, endNs}}});
        run = &m_runs.last();
    } else if (atNs - run->spans.last().endNs > kSpanGapNs) {
        // Audio that ended at 100 ms followed by a buffer at 120 ms leaves 20 ms, over the limit.
        // Further frames of one buffer cannot split it, as their arrival is not after its end.
        run->spans.append({atNs, atNs, endNs});
    }
    run->lastIndex = index;
    ++run->frames;
    run->spans.last().lastNs = atNs;
    run->spans.last().endNs = endNs;
    m_last = Frame{mark, index, atNs, int(m_runs.size()) - 1};
}

QList<MarkReader::Run> MarkReader::runs() const {
    std::lock_guard guard(m_lock);
    return m_runs;
}

std::optional<MarkReader::Frame> MarkReader::lastFrame() const {
    std::lock_guard guard(m_lock);
    return m_last;
}

qint64 MarkReader::unrecognisedFrames() const {
    std::lock_guard guard(m_lock);
    return m_unrecognised;
}

std::optional<QString> MarkReader::formatError() const {
    std::lock_guard guard(m_lock);
    return m_formatError;
}
