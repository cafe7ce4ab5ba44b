/*
 * Checks how a sequence of sounds was heard in a recording. decode() turns each file into PCM at
 * the session's rate and channel count and measures its length and the silence at its edges.
 * analyse() splits the recording into silent runs and matches them to the transitions those
 * measurements predict, working from each sound's start to the next. Both use audible(), so file
 * and recording are judged by the same threshold. toneFrequency() stands apart and estimates the
 * pitch in a range of frames. Problems in decoding or in the recording are thrown as
 * std::runtime_error.
 */
#include "heard_session.h"

#include <QDeadlineTimer>
#include <QUrl>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// How far from where the files put it a transition's silence may lie and still count as its
// own: a sound cut short by more than this shows as a transition without silence.
constexpr double searchSeconds = 0.25;
// Shorter runs below the threshold are the zero crossings of quiet sound.
constexpr double shortestSilenceSeconds = 0.001;

// A half-open stretch of silent frames, so its length is end - start.
struct Run {
    qint64 start;
    qint64 end; // first frame after the run
};

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

// The pipeline must be stopped before it is released.
struct StopOnExit {
    GstElement* pipeline;
    ~StopOnExit() { gst_element_set_state(pipeline, GST_STATE_NULL); }
};

// Sits on the input of audioconvert, so it describes the audio as it was before conversion to the
// session's format, for example "mono 44100 Hz S16LE".
GstPadProbeReturn noteFormat(GstPad*, GstPadProbeInfo* info, gpointer format) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure* audio = gst_caps_get_structure(caps, 0);
    int rate = 0;
    int channels = 0;
    gst_structure_get_int(audio, "rate", &rate);
    gst_structure_get_int(audio, "channels", &channels);
    const char* samples = gst_structure_get_string(audio, "format");
    const QString layout = channels == 1   ? QStringLiteral("mono")
                           : channels == 2 ? QStringLiteral("stereo")
                                           : QStringLiteral("%1 ch").arg(channels);
    *static_cast<QString*>(format) = QStringLiteral("%1 %2 Hz %3")
                                         .arg(layout)
                                         .arg(rate)
                                         .arg(QString::fromLatin1(samples ? samples : "?"));
    return GST_PAD_PROBE_OK;
}

} // namespace

// Turns decibels relative to full scale into a linear amplitude: -60 dB gives 10^-3 = 0.001.
HeardSession::HeardSession(int rate, int channels, double thresholdDb)
    : m_rate(rate)
    , m_channels(channels)
    , m_threshold(float(std::pow(10.0, thresholdDb / 20.0))) {}

// One channel at or above the threshold is enough. Samples are interleaved, so frame 3 of a stereo
// recording starts at sample 6; the frame must lie inside pcm.
bool HeardSession::audible(const Pcm& pcm, qint64 frame) const {
    const float* samples = pcm.samples.data() + frame * pcm.channels;
    for (int channel = 0; channel < pcm.channels; ++channel)
        if (std::fabs(samples[channel]) >= m_threshold)
            return true;
    return false;
}

HeardSession::Sound HeardSession::decode(const QString& path) const {
    gst_init(nullptr, nullptr);
    // The caps force 32-bit floats at the session's rate and channels, which lets frame counts be
    // compared with the recording. sync=false hands samples over as fast as they decode instead of
    // at playback speed.
    const QString description =
        QStringLiteral("uridecodebin uri=\"%1\" ! audioconvert name=convert ! audioresample ! "
                       "audio/x-raw,format=F32LE,layout=interleaved,rate=%2,channels=%3 ! "
                       "appsink name=out sync=false")
            .arg(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded))
            .arg(m_rate)
            .arg(m_channels);
    g_autoptr(GError) parseError = nullptr;
    g_autoptr(GstElement) pipeline =
        gst_parse_launch(description.toUtf8().constData(), &parseError);
    if (!pipeline || parseError)
        fail(QStringLiteral("Cannot decode %1: %2")
                 .arg(path, QString::fromUtf8(parseError ? parseError->message : "no pipeline")));
    // Declared after pipeline, so it is destroyed first and stops the pipeline before the
    // reference goes, also when fail() throws.
    const StopOnExit stopOnExit{pipeline};

    Sound sound{path, {}, 0, 0, 0};
    g_autoptr(GstElement) convert = gst_bin_get_by_name(GST_BIN(pipeline), "convert");
    g_autoptr(GstPad) convertInput = gst_element_get_static_pad(convert, "sink");
    // Added before the pipeline starts, or the caps event could pass unseen.
    gst_pad_add_probe(convertInput, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, noteFormat, &sound.format,
                      nullptr);
    g_autoptr(GstElement) out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_autoptr(GstBus) bus = gst_element_get_bus(pipeline);
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        fail(QStringLiteral("Cannot decode %1: the pipeline does not start").arg(path));

    Pcm decoded{m_rate, m_channels, {}};
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    // The sink reports the end only once its queued samples have been pulled too.
    while (!gst_app_sink_is_eos(GST_APP_SINK(out))) {
        if (deadline.hasExpired())
            fail(QStringLiteral("Cannot decode %1: no end within a minute").arg(path));
        // A decoder that fails posts an error and sends nothing more.
        g_autoptr(GstMessage) message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        if (message) {
            g_autoptr(GError) error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            fail(QStringLiteral("Cannot decode %1: %2")
                     .arg(path, QString::fromUtf8(error->message)));
        }
        // The short timeout brings the loop back to the error and deadline checks when no data
        // arrives.
        g_autoptr(GstSample) sample =
            gst_app_sink_try_pull_sample(GST_APP_SINK(out), 100 * GST_MSECOND);
        if (!sample)
            continue;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
            fail(QStringLiteral("Cannot decode %1: a buffer cannot be read").arg(path));
        const size_t offset = decoded.samples.size();
        decoded.samples.resize(offset + map.size / sizeof(float));
        // Copied while the buffer is mapped, as map.data is not valid after the unmap.
        std::memcpy(decoded.samples.data() + offset, map.data,
                    map.size / sizeof(float) * sizeof(float));
        gst_buffer_unmap(buffer, &map);
    }

    sound.frames = decoded.frames();
    qint64 first = 0;
    while (first < sound.frames && !audible(decoded, first))
        ++first;
    // Besides reporting the problem, this ensures the backward search below meets an audible frame
    // before it runs off the front.
    if (first == sound.frames)
        fail(QStringLiteral("%1 is silent throughout").arg(path));
    qint64 last = sound.frames - 1;
    while (!audible(decoded, last))
        --last;
    sound.leadingSilence = first;
    // With 1000 frames, audible from 100 to 899, both silences come to 100.
    sound.trailingSilence = sound.frames - 1 - last;
    return sound;
}

HeardSession::Result HeardSession::analyse(const Pcm& recording,
                                           const std::vector<Sound>& played) const {
    // All positions below are frame counts, which compare only at the same rate.
    if (recording.rate != m_rate || recording.channels != m_channels)
        fail(QStringLiteral("The recording is %1 Hz, %2 channels; the sounds were decoded to "
                            "%3 Hz, %4 channels")
                 .arg(recording.rate)
                 .arg(recording.channels)
                 .arg(m_rate)
                 .arg(m_channels));
    if (played.empty())
        fail(QStringLiteral("No sounds to look for"));

    std::vector<Run> silences;
    const qint64 frames = recording.frames();
    // Each round takes a silent stretch, then an audible one. Silence of any length is stored
    // here; the minimum applies when transitions are matched.
    for (qint64 frame = 0; frame < frames;) {
        const qint64 start = frame;
        while (frame < frames && !audible(recording, frame))
            ++frame;
        if (frame > start)
            silences.push_back({start, frame});
        while (frame < frames && audible(recording, frame))
            ++frame;
    }
    // Tested first, because a single run over the whole recording would pass both checks below.
    if (silences.size() == 1 && silences.front().end == frames)
        fail(QStringLiteral("The recording is silent throughout"));
    if (silences.empty() || silences.front().start != 0)
        fail(QStringLiteral("The recording starts during a sound"));
    if (silences.back().end != frames)
        fail(QStringLiteral("The recording ends during a sound"));

    // At 48000 Hz these are 12000 and 48 frames.
    const auto search = qint64(searchSeconds * m_rate);
    const auto shortest = qint64(shortestSilenceSeconds * m_rate);
    Result result;
    // The first audible frame lies leadingSilence into the sound: if silence ends at 500 and the
    // file begins with 100 silent frames, the sound started at 400.
    result.starts.push_back(silences.front().end - played.front().leadingSilence);
    // The end is a placeholder, filled in by the next transition or, for the last sound, after the
    // loop.
    result.audible.push_back({silences.front().end, 0});
    for (size_t i = 0; i + 1 < played.size(); ++i) {
        const Sound& earlier = played[i];
        const Sound& later = played[i + 1];
        Transition transition;
        // Where the earlier sound should fall silent: start 400, 1000 frames and 100 trailing give
        // 1300. With 50 leading frames in the later sound, 150 frames of silence are expected.
        transition.at = result.starts.back() + earlier.frames - earlier.trailingSilence;
        transition.expectedSilence = earlier.trailingSilence + later.leadingSilence;
        // The silence nearest to the one the files hold: one that covers it, however long, or
        // else the closest. Pauses inside either sound lie a word or more away; zero crossings
        // of tones are too short to count. Without one, the sounds meet without a pause.
        const qint64 from = transition.at;
        const qint64 to = transition.at + std::max<qint64>(transition.expectedSilence, 1);
        const Run* found = nullptr;
        // One past the limit, so that a run exactly at the search distance still counts.
        qint64 foundDistance = search + 1;
        for (const Run& run : silences) {
            // Zero when the run touches or overlaps the expected stretch, else the gap to it: for
            // 1300 to 1450, a run from 1500 is 50 away. On a tie the earlier run wins.
            const qint64 distance = std::max({qint64(0), run.start - to, from - run.end});
            if (run.end - run.start >= shortest && distance < foundDistance) {
                found = &run;
                foundDistance = distance;
            }
        }
        if (found) {
            transition.measuredSilence = found->end - found->start;
            // Negative when the earlier sound fell silent too soon. A run from 1290 to 1460 gives
            // offset -10 and 170 measured frames.
            transition.offset = found->start - transition.at;
            result.audible.back().to = found->start;
            // Starts from the silence actually heard, so a shift at one transition does not carry
            // over into the predictions for later ones.
            result.starts.push_back(found->end - later.leadingSilence);
        } else {
            result.audible.back().to = transition.at;
            // With no silence to anchor on, the later sound is taken to follow after the full
            // length of the earlier file.
            result.starts.push_back(result.starts.back() + earlier.frames);
        }
        result.audible.push_back({result.starts.back() + later.leadingSilence, 0});
        result.transitions.push_back(transition);
    }
    result.audible.back().to = silences.back().start;
    // The last sound's own trailing silence cannot be told from the quiet after it, so its length
    // comes from the file.
    const qint64 heardEnd = silences.back().start + played.back().trailingSilence;
    result.heardFrames = heardEnd - result.starts.front();
    for (const Sound& sound : played)
        result.soundFrames += sound.frames;
    return result;
}

// Looks at the first channel only and returns 0 when the range holds too few crossings.
double HeardSession::toneFrequency(const Pcm& pcm, qint64 from, qint64 to) {
    from = std::clamp<qint64>(from, 0, pcm.frames());
    // The lower bound is from, so a reversed range becomes empty.
    to = std::clamp<qint64>(to, from, pcm.frames());
    const auto sample = [&pcm](qint64 frame) { return pcm.samples[size_t(frame * pcm.channels)]; };
    float peak = 0;
    for (qint64 frame = from; frame < to; ++frame)
        peak = std::max(peak, std::fabs(sample(frame)));
    // Crossings of a band around zero, timed from the first to the last: the low-level noise
    // of an onset (an MP3's, say) neither adds crossings nor stretches the time.
    const float band = peak / 4;
    int sign = 0;
    int crossings = 0;
    qint64 first = 0;
    qint64 last = 0;
    for (qint64 frame = from; frame < to; ++frame) {
        const int now = sample(frame) > band ? 1 : sample(frame) < -band ? -1 : 0;
        // Frames inside the band leave sign alone, so a crossing counts only when the signal
        // reaches the opposite side.
        if (now == 0 || now == sign)
            continue;
        // The first side reached is merely the starting point, not a crossing.
        if (sign != 0) {
            first = crossings == 0 ? frame : first;
            last = frame;
            ++crossings;
        }
        sign = now;
    }
    // Three crossings span one full period, the least this measures. A silent range has none.
    if (crossings < 3)
        return 0;
    // Crossings are half a period apart, so n of them span n - 1 halves: 21 crossings over 480
    // frames at 48000 Hz give 10 periods in 0.01 s, or 1000 Hz.
    return (crossings - 1) / 2.0 * pcm.rate / double(last - first);
}
