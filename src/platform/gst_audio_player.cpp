#include "gst_audio_player.h"

#include "gst_support.h"
#include "platform_error.h"

#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <coroutine>
#include <mutex>
#include <thread>
#include <utility>

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

// The one format the output ever sees.
constexpr int kRate = 44100;
constexpr gsize kFrameBytes = 2 * sizeof(float);
constexpr const char* kOutputCaps = "audio/x-raw,format=F32LE,rate=44100,channels=2,"
                                    "layout=interleaved,channel-mask=(bitmask)0x3";

constexpr auto kPositionInterval = 50ms;
// Decoded audio travels in blocks of a tenth of a second, not in the decoder's frames (26 ms for
// MP3): every block wakes the decoder, the feeder, the output's queue and the sink once, and
// those wake-ups were most of the player's CPU time.
constexpr int kBlocksPerSecond = 10;
// Blocks a sound keeps decoded ahead of the feeder; the output keeps its own queue.
constexpr guint kBlocksAhead = 4;
// A sound reports its completion this long before its last sample is heard, so the next one
// can be loaded and queued behind it while the output still plays.
constexpr GstClockTime kCompletionLead = 150 * GST_MSECOND;
// Decoded audio queued in front of the sink: more than the completion lead, so a sound's end
// is known before the lead begins.
constexpr guint64 kQueueAhead = 400 * GST_MSECOND;
// A sound that comes after the output ran dry starts this far ahead of what is being heard,
// so its first samples are not late.
constexpr GstClockTime kLateAllowance = 30 * GST_MSECOND;
// How far the output's clock may run ahead of the wall clock before it is taken as broken.
constexpr GstClockTime kClockLeap = GST_SECOND;
// How long a new stream plays before it can be paused, and how often a pause waiting for that
// looks again.
constexpr GstClockTime kStreamStart = 50 * GST_MSECOND;
constexpr auto kStartCheckInterval = 5ms;
// A PulseAudio stream resumed within about 2 ms of its pause loses one to three frames
// (measured with a bare pulsesink: 7 skips in 40 pause-resume pairs with no wait between,
// none in 450 with 3 ms or more), so the output stays paused at least this long; it also plays
// at least this long, as a sink paused just after it was told to play may render on.
constexpr auto kShortestPause = 10ms;
// Playing time past a sound's length after which it is taken as stalled.
constexpr auto kStallMargin = 2s;

GstClockTime framesToNs(std::uint64_t frames) {
    return gst_util_uint64_scale_int(frames, GST_SECOND, kRate);
}

std::uint64_t nsToFrames(GstClockTime ns) {
    return gst_util_uint64_scale_int_ceil(ns, kRate, GST_SECOND);
}

QString errorText(GError* error) {
    const QString text =
        error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    g_clear_error(&error);
    return text;
}

// An error message's text and its debug detail.
std::pair<QString, QString> parseError(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    const QString text = errorText(error);
    const QString detail = QString::fromUtf8(debug);
    g_free(debug);
    return {text, detail};
}

void postError(GstElement* element, GstStreamError code, const char* text) {
    GError* error = g_error_new_literal(GST_STREAM_ERROR, code, text);
    gst_element_post_message(element, gst_message_new_error(GST_OBJECT(element), error, nullptr));
    g_error_free(error);
}

// autoaudiosink quietly falls back to a fake sink when no real output works.
bool fellBackToFakeSink(GstElement* output) {
    bool fake = false;
    GstIterator* it = gst_bin_iterate_recurse(GST_BIN(output));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        GstObject* parent = gst_object_get_parent(GST_OBJECT(element));
        if (parent) {
            GstElementFactory* own = gst_element_get_factory(element);
            GstElementFactory* parents =
                GST_IS_ELEMENT(parent) ? gst_element_get_factory(GST_ELEMENT(parent)) : nullptr;
            if (own && parents && g_strcmp0(GST_OBJECT_NAME(own), "fakesink") == 0 &&
                g_strcmp0(GST_OBJECT_NAME(parents), "autoaudiosink") == 0)
                fake = true;
            gst_object_unref(parent);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    return fake;
}

} // namespace

// One source decoded into the output's format, waiting in an application sink for the feeder.
struct GstAudioPlayer::Sound {
    GstAudioPlayer* player = nullptr;
    QString path;
    GstElement* pipeline = nullptr;
    GstElement* sink = nullptr;
    unsigned busWatch = 0;
    bool ready = false;
    bool released = false;
    bool completed = false;
    // Where in the source its audio begins: for a sound taken up again after its output failed,
    // where it had been heard to. Reached by a seek once the sound has prerolled at its start.
    microseconds from{0};
    bool sought = false;
    // Taken up again by the player, not loaded by a caller: a play() may come before it is
    // ready, and then starts it once it is.
    bool takenUp = false;

    // Guarded by Output::lock: written by the feeder.
    bool finished = false; // nothing more will come from it
    std::optional<std::uint64_t> startFrame;
    std::uint64_t framesPushed = 0;

    // Where its audio ends on the output's timeline, once it has all been queued.
    std::optional<std::uint64_t> endNs;

    // Stops decoding; only on the main thread, where its bus messages are handled.
    void shutDown() {
        if (busWatch) {
            g_source_remove(busWatch);
            busWatch = 0;
        }
        if (pipeline)
            gst_element_set_state(pipeline, GST_STATE_NULL);
    }
    ~Sound() {
        if (pipeline)
            gst_object_unref(pipeline);
    }
};

// The long-lived part: application source → converter → sink, and the feeder thread.
struct GstAudioPlayer::Output {
    GstElement* pipeline = nullptr;
    GstElement* source = nullptr;
    GstElement* sink = nullptr;  // owned by the pipeline
    GstPad* sinkInput = nullptr; // where audio enters the sink
    gulong hold = 0;
    unsigned busWatch = 0;
    std::thread feeder;
    bool draining = false;      // told its stream ends; closes once the sink has played it all
    QElapsedTimer pausedSince;  // since the player last told it to pause
    QElapsedTimer playingSince; // since the player last told it to play

    std::mutex lock;
    std::condition_variable wake;
    // Guarded by lock.
    std::shared_ptr<Sound> feeding;
    std::uint64_t timelineEnd = 0; // frames queued so far on the current timeline
    bool quit = false;

    std::atomic<double> volume{1.0};

    // The last look at the timeline (the feeder and the player both look).
    struct Look {
        GstClockTime position;
        gint64 wallUs;
        bool playing;
    };
    mutable std::mutex lookLock;
    mutable std::optional<Look> lastLook;
    mutable bool clockBroken = false;

    // Where the output's clock is now on its timeline: a playing sink renders a buffer when the
    // clock's running time reaches its timestamp (the output is not live, so no latency is
    // added); a paused one holds where it stopped.
    //
    // A PulseAudio sink's clock was seen, after a pause and a resume, to jump from seconds to
    // near 2^64 and stay there (the audio clock keeps the one wrong reading, as it never runs
    // backwards) while the audio played on. A clock that runs ahead of the wall clock is taken as
    // broken for the rest of the timeline, which the wall clock then carries on while the output
    // plays, so a session is never left waiting for a time that cannot come.
    std::optional<GstClockTime> clockPosition(bool* running = nullptr) const {
        GstState state = GST_STATE_NULL;
        gst_element_get_state(pipeline, &state, nullptr, 0);
        const bool playing = state == GST_STATE_PLAYING;
        GstClockTime now = GST_CLOCK_TIME_NONE;
        if (playing) {
            if (GstClock* clock = gst_element_get_clock(pipeline)) {
                const GstClockTime time = gst_clock_get_time(clock);
                const GstClockTime base = gst_element_get_base_time(pipeline);
                gst_object_unref(clock);
                now = time > base ? time - base : 0;
            }
        } else {
            now = gst_element_get_start_time(pipeline);
        }
        if (running)
            *running = playing;

        std::lock_guard guard(lookLock);
        const gint64 wallUs = g_get_monotonic_time();
        const GstClockTime sinceLook = lastLook && lastLook->playing && playing
                                           ? GstClockTime(wallUs - lastLook->wallUs) * 1000
                                           : 0;
        if (!clockBroken && lastLook && GST_CLOCK_TIME_IS_VALID(now) &&
            now > lastLook->position + sinceLook + kClockLeap)
            clockBroken = true;
        if (clockBroken)
            now = lastLook ? lastLook->position + sinceLook : 0;
        if (!GST_CLOCK_TIME_IS_VALID(now))
            return std::nullopt;
        lastLook = Look{now, wallUs, playing};
        return now;
    }

    // What the listener hears now: where the clock is, but never past what the sink has taken
    // (a sink that stopped taking audio is not heard however its clock runs).
    std::optional<GstClockTime> heard() const {
        auto now = clockPosition();
        gint64 taken = -1;
        // Asked of the sink itself: through the pipeline the query cost twice as much.
        if (now && !broken() && gst_element_query_position(sink, GST_FORMAT_TIME, &taken) &&
            taken >= 0)
            now = std::min<GstClockTime>(*now, GstClockTime(taken));
        return now;
    }

    bool broken() const {
        std::lock_guard guard(lookLock);
        return clockBroken;
    }

    // The earliest timestamp a buffer queued now can still be heard at.
    std::optional<GstClockTime> earliestAudible() const {
        bool running = false;
        const auto now = clockPosition(&running);
        return now ? std::optional(*now + (running ? kLateAllowance : 0)) : std::nullopt;
    }

    void feed(GstAudioPlayer* player);
};

void GstAudioPlayer::Output::feed(GstAudioPlayer* player) {
    std::unique_lock guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return quit || (feeding && !feeding->finished); });
        if (quit)
            return;
        const std::shared_ptr<Sound> sound = feeding;
        guard.unlock();
        // Blocks until the decoder has more; returns nothing at its end or once it is stopped.
        GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sound->sink));
        guard.lock();
        if (sound != feeding) {
            if (sample)
                gst_sample_unref(sample);
            continue;
        }
        if (!sample) {
            sound->finished = true;
            if (gst_app_sink_is_eos(GST_APP_SINK(sound->sink))) {
                const std::uint64_t start = sound->startFrame.value_or(timelineEnd);
                const GstClockTime end = framesToNs(start + sound->framesPushed);
                QMetaObject::invokeMethod(
                    player, [player, sound, end] { player->soundDrained(sound, end); },
                    Qt::QueuedConnection);
            }
            continue;
        }

        GstBuffer* buffer = gst_buffer_make_writable(gst_buffer_ref(gst_sample_get_buffer(sample)));
        gst_sample_unref(sample);
        const std::uint64_t frames = gst_buffer_get_size(buffer) / kFrameBytes;
        bool late = false;
        if (!sound->startFrame) {
            // Right behind what is queued, unless the output has already played past that.
            std::uint64_t start = timelineEnd;
            if (const auto earliest = earliestAudible())
                start = std::max(start, nsToFrames(*earliest));
            late = start > timelineEnd;
            sound->startFrame = start;
        }
        const std::uint64_t at = *sound->startFrame + sound->framesPushed;
        GST_BUFFER_PTS(buffer) = framesToNs(at);
        GST_BUFFER_DURATION(buffer) = framesToNs(at + frames) - framesToNs(at);
        GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DISCONT);
        // A sound placed after a gap: the sink starts it where it is stamped.
        if (late)
            GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
        const double gain = volume.load();
        if (gain != 1.0) {
            GstMapInfo map;
            if (gst_buffer_map(buffer, &map, GST_MAP_READWRITE)) {
                auto* samples = reinterpret_cast<float*>(map.data);
                const auto factor = static_cast<float>(gain);
                for (gsize i = 0; i < map.size / sizeof(float); ++i)
                    samples[i] *= factor;
                gst_buffer_unmap(buffer, &map);
            }
        }
        sound->framesPushed += frames;
        timelineEnd = at + frames;
        guard.unlock();
        // Blocks while the output's queue is full; a flush or shutdown releases it.
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
        guard.lock();
    }
}

// What setAsset/setFilePath wait for: the source decoded up to its first samples, or its failure.
struct GstAudioPlayer::PendingLoad {
    std::coroutine_handle<> waiter;
    std::optional<QString> error;
    bool settled = false;
};

namespace {

// Trivially copyable on purpose: the compiler may copy the awaiter, and a temporary with a
// destructor in a co_await expression is not handled reliably by GCC 12. The awaiting frame
// keeps the shared state alive.
template <class Pending> struct Settled {
    Pending* pending;
    bool await_ready() const noexcept { return pending->settled; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { pending->waiter = handle; }
    void await_resume() const {
        if (pending->error)
            throw PlatformError(*pending->error);
    }
};

// The caps of an MPEG-1 Layer III file that begins with a frame, with no tag in front, as the
// bundled sounds are made; or null. Told the format, the decoder does not try every one it knows,
// which loaded a dozen plugins and libraries (1.8 MiB) it never used.
const char* formatOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray head = file.read(3);
    if (head.size() < 3)
        return nullptr;
    const auto byte = [&head](int i) { return static_cast<unsigned char>(head[i]); };
    // Frame sync, MPEG-1, Layer III; a bitrate and a sample rate that are not reserved.
    const bool frame = byte(0) == 0xFF && (byte(1) & 0xFE) == 0xFA;
    const bool valid = (byte(2) >> 4) != 0x0F && ((byte(2) >> 2) & 0x03) != 0x03;
    return frame && valid ? "audio/mpeg, mpegversion=(int)1" : nullptr;
}

// Whether the output's last change, made at since, is younger than kShortestPause; then the next
// one is looked at again through retry once it is not.
bool tooSoonAfter(const QElapsedTimer& since, QTimer& retry) {
    if (!since.isValid())
        return false;
    const auto elapsed = std::chrono::milliseconds(since.elapsed());
    if (elapsed >= kShortestPause)
        return false;
    retry.start(kShortestPause - elapsed);
    return true;
}

void linkFirstAudioPad(GstElement*, GstPad* pad, gpointer convertPtr) {
    GstPad* target = gst_element_get_static_pad(static_cast<GstElement*>(convertPtr), "sink");
    if (!gst_pad_is_linked(target))
        gst_pad_link(pad, target);
    gst_object_unref(target);
}

void reportMissingAudio(GstElement* decoder, gpointer convertPtr) {
    GstPad* target = gst_element_get_static_pad(static_cast<GstElement*>(convertPtr), "sink");
    if (!gst_pad_is_linked(target))
        postError(decoder, GST_STREAM_ERROR_WRONG_TYPE, "The file has no audio stream.");
    gst_object_unref(target);
}

} // namespace

GstAudioPlayer::GstAudioPlayer(QString assetRoot, QString sinkDescription, QObject* parent)
    : AudioPlayer(parent)
    , m_assetRoot(std::move(assetRoot))
    , m_sinkDescription(std::move(sinkDescription)) {
    m_positionTimer.setTimerType(Qt::PreciseTimer);
    m_positionTimer.setInterval(kPositionInterval);
    connect(&m_positionTimer, &QTimer::timeout, this, [this] { emit positionChanged(position()); });
    for (QTimer* timer : {&m_timelineTimer, &m_watchdog}) {
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(true);
    }
    connect(&m_timelineTimer, &QTimer::timeout, this, &GstAudioPlayer::checkTimeline);
    connect(&m_watchdog, &QTimer::timeout, this, &GstAudioPlayer::updateWatchdog);
    m_outputStateTimer.setTimerType(Qt::PreciseTimer);
    m_outputStateTimer.setSingleShot(true);
    connect(&m_outputStateTimer, &QTimer::timeout, this, &GstAudioPlayer::applyOutputState);
}

void GstAudioPlayer::prepare() {
    QThreadPool::globalInstance()->start(GstSupport::init);
}

GstAudioPlayer::~GstAudioPlayer() {
    closeOutput();
    dropSound();
}

QCoro::Task<std::optional<microseconds>> GstAudioPlayer::setAsset(const QString& assetPath) {
    return load(m_assetRoot + QLatin1Char('/') + assetPath);
}

QCoro::Task<std::optional<microseconds>> GstAudioPlayer::setFilePath(const QString& path) {
    return load(path);
}

QCoro::Task<> GstAudioPlayer::setVolume(double volume) {
    if (!std::isfinite(volume) || volume < 0)
        throw PlatformError(QStringLiteral("Invalid volume: %1").arg(volume));
    // Applied to samples as they enter the output, so a sound loaded but not yet playing
    // takes it from its first sample.
    m_volume = std::min(volume, 10.0);
    if (m_output)
        m_output->volume = m_volume;
    co_return;
}

QCoro::Task<> GstAudioPlayer::play() {
    // A sound left waiting by a failed output needs a new one; while none opens, nothing changes.
    if (m_sound && !m_output)
        openOutput();
    setState({true, m_state.processingState});
    run();
    co_return;
}

// What play() asks for, now that the state says playing: the sound loaded starts once it is ready,
// and whatever is left to hear plays on.
void GstAudioPlayer::run() {
    const bool start = m_sound && m_sound->ready && !m_sound->released;
    // What is queued before it no longer ends the timeline.
    if (start)
        m_queuedEnd.reset();
    // Nothing loaded and nothing left to hear: the request is taken, and nothing plays.
    setRunning(m_running || start || (m_sound && m_sound->released && !m_sound->completed) ||
               m_queuedEnd.has_value());
    // Fed once the output runs: a source without a stream refuses audio.
    if (start)
        release();
}

QCoro::Task<> GstAudioPlayer::pause() {
    setState({false, m_state.processingState});
    // After a stop only the tail of a finished sound can be left; it belongs to nothing that
    // could be resumed, so it plays out.
    if (m_sound)
        setRunning(false);
    co_return;
}

QCoro::Task<> GstAudioPlayer::stop() {
    settleLoad(QStringLiteral("Loading was interrupted by stop"));
    // The tail of a completed sound plays out; a sound still playing is cut. The tail ends the
    // output's stream: the output closes when its sink reports that it has played the last
    // sample, not when its clock says so. A sound server's clock reads a little ahead of what it
    // has played (PulseAudio was seen 2 ms ahead), and a stream paused at the clock's reading
    // kept its last samples for the start of the next session; a last buffer that came late
    // under load was cut.
    const bool tailOnly = m_running && !(m_sound && m_sound->released && !m_sound->completed);
    if (!tailOnly) {
        closeOutput();
    } else if (!m_output->draining) {
        m_output->draining = true;
        gst_app_src_end_of_stream(GST_APP_SRC(m_output->source));
    }
    dropSound();
    setState({false, ProcessingState::Idle});
    co_return;
}

microseconds GstAudioPlayer::position() const {
    if (!m_sound)
        return 0us;
    if (!m_output)
        return m_sound->from;
    std::optional<std::uint64_t> start;
    std::uint64_t frames = 0;
    {
        std::lock_guard guard(m_output->lock);
        start = m_sound->startFrame;
        frames = m_sound->framesPushed;
    }
    const auto heard = heardNs();
    if (!start || !heard)
        return m_sound->from;
    const GstClockTime from = framesToNs(*start);
    const GstClockTime played =
        std::min<GstClockTime>(*heard > from ? *heard - from : 0, framesToNs(frames));
    return m_sound->from + microseconds(played / GST_USECOND);
}

std::optional<std::uint64_t> GstAudioPlayer::heardNs() const {
    return m_output ? m_output->heard() : std::nullopt;
}

QCoro::Task<std::optional<microseconds>> GstAudioPlayer::load(QString path) {
    if (!QFileInfo(path).isFile())
        throw PlatformError(QStringLiteral("Audio file not found: ") + path);
    settleLoad(QStringLiteral("Loading was interrupted by another source"));
    // A sound still playing gives way; the tail of a completed one plays on, and this one
    // follows it, unless the output's clock broke (then a new output starts a sound clock) or
    // a stop ended its stream.
    if ((m_sound && m_sound->released && !m_sound->completed) ||
        (m_output && (m_output->broken() || m_output->draining)))
        closeOutput();
    dropSound();
    try {
        openOutput();
    } catch (const PlatformError&) {
        // Whatever was loaded is gone with the failed attempt.
        setState({false, ProcessingState::Idle});
        throw;
    }

    m_sound = makeSound(path);
    m_duration.reset();
    auto pending = std::make_shared<PendingLoad>();
    m_pendingLoad = pending;
    setState({false, ProcessingState::Loading});
    // Decodes up to the application sink's small queue, then waits for the feeder.
    if (gst_element_set_state(m_sound->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        dropSound();
        settleLoad(QStringLiteral("Cannot open %1").arg(path));
        setState({false, ProcessingState::Idle});
    }
    co_await Settled<PendingLoad>{pending.get()};
    co_return m_duration;
}

// A decoding pipeline for the source, not yet started; its bus is watched.
std::shared_ptr<GstAudioPlayer::Sound> GstAudioPlayer::makeSound(const QString& path) {
    auto sound = std::make_shared<Sound>();
    sound->player = this;
    sound->path = path;
    sound->pipeline = gst_pipeline_new(nullptr);
    // A file of a known format is read and its format declared to the decoder; of any other
    // the decoder finds it out.
    const char* knownFormat = formatOf(path);
    GstElement* file = knownFormat ? gst_element_factory_make("filesrc", nullptr) : nullptr;
    GstElement* decoder =
        gst_element_factory_make(knownFormat ? "decodebin" : "uridecodebin", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    GstElement* blocks = gst_element_factory_make("audiobuffersplit", nullptr);
    sound->sink = gst_element_factory_make("appsink", nullptr);
    if (!decoder || !convert || !resample || !blocks || !sound->sink || (knownFormat && !file)) {
        for (GstElement* element : {file, decoder, convert, resample, blocks, sound->sink})
            if (element)
                gst_object_unref(element);
        sound->sink = nullptr;
        throw PlatformError(QStringLiteral("GStreamer's decoding elements are missing"));
    }
    GstCaps* audio = gst_caps_new_empty_simple("audio/x-raw");
    g_object_set(decoder, "caps", audio, "expose-all-streams", FALSE, nullptr);
    gst_caps_unref(audio);
    if (knownFormat) {
        g_object_set(file, "location", QFile::encodeName(path).constData(), nullptr);
        // The decoder's own type finder, which reads from the file itself, takes the format as
        // given; without it (another decoder version), it finds the format out as before.
        if (GstElement* finder = gst_bin_get_by_name(GST_BIN(decoder), "typefind")) {
            GstCaps* format = gst_caps_from_string(knownFormat);
            g_object_set(finder, "force-caps", format, nullptr);
            gst_caps_unref(format);
            gst_object_unref(finder);
        }
        gst_bin_add(GST_BIN(sound->pipeline), file);
    } else {
        gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
        g_object_set(decoder, "uri", uri, nullptr);
        g_free(uri);
    }
    // Its last block is whatever is left at the end: no sample is dropped or added.
    g_object_set(blocks, "output-buffer-duration", 1, kBlocksPerSecond, "strict-buffer-size", FALSE,
                 "gapless", FALSE, nullptr);
    GstCaps* format = gst_caps_from_string(kOutputCaps);
    g_object_set(sound->sink, "caps", format, "sync", FALSE, "max-buffers", kBlocksAhead, "drop",
                 FALSE, nullptr);
    gst_caps_unref(format);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(linkFirstAudioPad), convert);
    g_signal_connect(decoder, "no-more-pads", G_CALLBACK(reportMissingAudio), convert);
    gst_bin_add_many(GST_BIN(sound->pipeline), decoder, convert, resample, blocks, sound->sink,
                     nullptr);
    if (knownFormat)
        gst_element_link(file, decoder);
    gst_element_link_many(convert, resample, blocks, sound->sink, nullptr);

    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(sound->pipeline));
    sound->busWatch = gst_bus_add_watch(
        bus,
        [](GstBus*, GstMessage* message, gpointer self) -> gboolean {
            auto* sound = static_cast<Sound*>(self);
            sound->player->handleSoundMessage(sound, message);
            return G_SOURCE_CONTINUE;
        },
        sound.get());
    gst_object_unref(bus);
    return sound;
}

// The sound that was heard when its output failed, decoded again from where it was heard to.
// It needs no output until play(), which opens one. Returns why it cannot be, when it cannot.
std::optional<QString> GstAudioPlayer::takeUp(const QString& path, microseconds from) {
    try {
        m_sound = makeSound(path);
    } catch (const PlatformError& error) {
        return error.text();
    }
    m_sound->from = from;
    m_sound->takenUp = true;
    if (gst_element_set_state(m_sound->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        dropSound();
        return QStringLiteral("Cannot open %1").arg(path);
    }
    return std::nullopt;
}

void GstAudioPlayer::openOutput() {
    if (m_output)
        return;
    GstSupport::init();
    GError* parseError = nullptr;
    GstElement* sink =
        gst_parse_bin_from_description(m_sinkDescription.toUtf8().constData(), TRUE, &parseError);
    // A description with unknown elements may still yield a partial bin.
    if (!sink || parseError) {
        if (sink)
            gst_object_unref(sink);
        throw PlatformError(QStringLiteral("Invalid audio output \"%1\": %2")
                                .arg(m_sinkDescription, errorText(parseError)));
    }

    auto output = std::make_unique<Output>();
    output->pipeline = gst_pipeline_new("velamor-player");
    output->source = gst_element_factory_make("appsrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    if (!output->source || !convert) {
        for (GstElement* element : {output->source, convert, sink})
            if (element)
                gst_object_unref(element);
        gst_object_unref(output->pipeline);
        throw PlatformError(QStringLiteral("GStreamer's audio conversion elements are missing"));
    }
    GstCaps* format = gst_caps_from_string(kOutputCaps);
    g_object_set(output->source, "caps", format, "format", GST_FORMAT_TIME, "is-live", FALSE,
                 "block", TRUE, "max-time", kQueueAhead, "max-bytes", guint64(0), "max-buffers",
                 guint64(0), nullptr);
    gst_caps_unref(format);
    gst_bin_add_many(GST_BIN(output->pipeline), output->source, convert, sink, nullptr);
    output->sink = sink;
    m_output = std::move(output);
    if (!gst_element_link_many(m_output->source, convert, sink, nullptr)) {
        closeOutput();
        throw PlatformError(
            QStringLiteral("The audio output \"%1\" does not accept audio").arg(m_sinkDescription));
    }
    m_output->sinkInput = gst_element_get_static_pad(convert, "src");

    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_output->pipeline));
    if (gst_element_set_state(m_output->pipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        QString reason = QStringLiteral("the device cannot be opened");
        if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            reason = errorText(error);
            gst_message_unref(message);
        }
        gst_object_unref(bus);
        closeOutput();
        throw PlatformError(QStringLiteral("No audio output available: ") + reason);
    }
    if (fellBackToFakeSink(sink)) {
        gst_object_unref(bus);
        closeOutput();
        throw PlatformError(QStringLiteral("No audio output available"));
    }
    m_output->busWatch = gst_bus_add_watch(
        bus,
        [](GstBus*, GstMessage* message, gpointer self) -> gboolean {
            static_cast<GstAudioPlayer*>(self)->handleOutputMessage(message);
            return G_SOURCE_CONTINUE;
        },
        this);
    gst_object_unref(bus);
    m_output->volume = m_volume;
    // Stays without a stream until there is something to play (see applyOutputState).
    m_output->feeder = std::thread([output = m_output.get(), this] { output->feed(this); });
}

// Ends the timeline with its output; the next sound opens a new one, its running time and its
// sink's clock starting at zero. (Reused through READY, a sink re-creates its sound server stream
// and resets its clock, whose time was then seen to jump to near 2^64, where running time and
// position mean nothing. A flushing seek leaves a sink that ran dry half-paused on its old
// running time.)
void GstAudioPlayer::closeOutput() {
    if (!m_output)
        return;
    m_positionTimer.stop();
    m_timelineTimer.stop();
    m_watchdog.stop();
    m_outputStateTimer.stop();
    {
        std::lock_guard guard(m_output->lock);
        m_output->quit = true;
        m_output->feeding.reset();
    }
    m_output->wake.notify_all();
    // Stopping the decoder ends a pull, stopping the output ends a push. A sound not yet fed to
    // the output never needed it, and stays.
    if (m_sound && m_sound->released)
        dropSound();
    if (m_output->busWatch)
        g_source_remove(m_output->busWatch);
    gst_element_set_state(m_output->pipeline, GST_STATE_NULL);
    if (m_output->feeder.joinable())
        m_output->feeder.join();
    if (m_output->sinkInput)
        gst_object_unref(m_output->sinkInput);
    gst_object_unref(m_output->pipeline);
    m_output.reset();
    m_running = false;
    m_runningSince.invalidate();
    m_queuedEnd.reset();
}

void GstAudioPlayer::dropSound() {
    m_duration.reset();
    const std::shared_ptr<Sound> sound = std::exchange(m_sound, nullptr);
    if (!sound)
        return;
    if (m_output) {
        std::lock_guard guard(m_output->lock);
        if (m_output->feeding == sound)
            m_output->feeding.reset();
    }
    // Also ends a pull the feeder may be waiting in.
    sound->shutDown();
    updateWatchdog();
}

void GstAudioPlayer::release() {
    if (m_sound->released)
        return;
    m_sound->released = true;
    {
        std::lock_guard guard(m_output->lock);
        m_output->feeding = m_sound;
    }
    m_output->wake.notify_all();
    // Its own playing time starts now, not with the tail before it.
    m_playedBefore = 0ms;
    if (m_runningSince.isValid())
        m_runningSince.start();
    updateWatchdog();
}

void GstAudioPlayer::setRunning(bool running) {
    if (!m_output)
        running = false;
    const bool changed = running != m_running;
    m_running = running;
    if (running) {
        m_positionTimer.start();
        if (!m_runningSince.isValid())
            m_runningSince.start();
    } else {
        m_positionTimer.stop();
        m_timelineTimer.stop();
        if (m_runningSince.isValid()) {
            m_playedBefore += milliseconds(m_runningSince.elapsed());
            m_runningSince.invalidate();
        }
    }
    if (changed)
        applyOutputState();
    updateWatchdog();
    checkTimeline();
}

// The output plays while the player runs. A pause waits until the output has started playing:
// a sound server's stream that was opened and prerolled but never started plays its first
// sample as late as it was kept waiting (measured on PulseAudio: a stream opened 400 ms before
// it was told to play starts 400 ms late), so a stream is only opened on the way to playing and
// never paused before it plays. Once started, it pauses and resumes in place.
void GstAudioPlayer::applyOutputState() {
    if (!m_output)
        return;
    // A look on either side of every change, so a clock that has to be followed by the wall
    // clock is followed only while it plays.
    m_output->clockPosition();
    GstElement* pipeline = m_output->pipeline;
    if (m_running) {
        if (GST_STATE_TARGET(pipeline) == GST_STATE_PAUSED &&
            tooSoonAfter(m_output->pausedSince, m_outputStateTimer))
            return;
        if (GST_STATE_TARGET(pipeline) != GST_STATE_PLAYING) {
            gst_element_set_state(pipeline, GST_STATE_PLAYING);
            m_output->playingSince.start();
        }
        if (m_output->hold)
            gst_pad_remove_probe(m_output->sinkInput, std::exchange(m_output->hold, 0));
        return;
    }
    GstState state = GST_STATE_NULL;
    gst_element_get_state(pipeline, &state, nullptr, 0);
    // Already paused or without a stream; or not playing yet: looked at again when it plays.
    if (GST_STATE_TARGET(pipeline) != GST_STATE_PLAYING || state != GST_STATE_PLAYING)
        return;
    // Nor in its stream's first moments: a PulseAudio stream paused before the server had
    // started playing it stopped, after the resume, for as long as it had been paused. Looked at
    // again shortly; the first milliseconds of the sound are heard.
    const auto now = m_output->clockPosition();
    if (!now || *now < kStreamStart) {
        m_outputStateTimer.start(kStartCheckInterval);
        return;
    }
    // A sink told to pause just after it was told to play may not have taken the play yet
    // and then renders on in PAUSED: the output plays at least as long as it stays paused (told
    // to pause within a millisecond of a resume, the sink rendered its block and the next, 200 ms
    // of audio, in PAUSED).
    if (tooSoonAfter(m_output->playingSince, m_outputStateTimer))
        return;
    // Held at its input after one more buffer (the one an audio sink that was rendering needs
    // to preroll on), it renders little more.
    if (!m_output->hold)
        m_output->hold = gst_pad_add_probe(
            m_output->sinkInput,
            static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER |
                                         GST_PAD_PROBE_TYPE_BUFFER_LIST),
            [](GstPad*, GstPadProbeInfo*, gpointer passed) {
                return std::exchange(*static_cast<bool*>(passed), true) ? GST_PAD_PROBE_OK
                                                                        : GST_PAD_PROBE_PASS;
            },
            new bool(false), [](gpointer passed) { delete static_cast<bool*>(passed); });
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    m_output->pausedSince.start();
}

void GstAudioPlayer::settleLoad(std::optional<QString> error) {
    const auto pending = std::exchange(m_pendingLoad, nullptr);
    if (!pending)
        return;
    pending->error = std::move(error);
    pending->settled = true;
    // Resumed from the event loop, not from inside a bus handler.
    if (pending->waiter)
        QMetaObject::invokeMethod(
            this, [waiter = pending->waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

void GstAudioPlayer::setState(PlayerState state) {
    if (state == m_state)
        return;
    m_state = state;
    emit playerStateChanged(m_state);
}

void GstAudioPlayer::handleSoundMessage(Sound* sound, void* raw) {
    auto* message = static_cast<GstMessage*>(raw);
    if (sound != m_sound.get())
        return;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        if (sound->ready || GST_MESSAGE_SRC(message) != GST_OBJECT(sound->pipeline))
            break;
        // Prerolled at its start; one that begins further in prerolls again there.
        if (sound->from > 0us && !sound->sought)
            seekToStart(*sound);
        else
            soundReady(*sound);
        break;
    case GST_MESSAGE_ERROR: {
        const auto [text, detail] = parseError(message);
        failSound(QStringLiteral("Cannot play %1: %2").arg(sound->path, text), detail);
        break;
    }
    default:
        break;
    }
}

void GstAudioPlayer::soundReady(Sound& sound) {
    // Prerolled on its first samples, or on its end when it has none.
    GstSample* first = gst_app_sink_try_pull_preroll(GST_APP_SINK(sound.sink), 0);
    if (!first) {
        failSound(QStringLiteral("Cannot play %1: The file contains no audio.").arg(sound.path),
                  {});
        return;
    }
    gst_sample_unref(first);
    sound.ready = true;
    gint64 length = -1;
    if (gst_element_query_duration(sound.pipeline, GST_FORMAT_TIME, &length) && length >= 0)
        m_duration = microseconds(length / 1000);
    setState({m_state.playing, ProcessingState::Ready});
    settleLoad(std::nullopt);
    if (sound.takenUp && m_state.playing)
        run();
}

void GstAudioPlayer::seekToStart(Sound& sound) {
    sound.sought = true;
    // Accurate: it is heard again from the sample where it stopped, not from a frame before.
    const gint64 at = gint64(sound.from.count()) * gint64(GST_USECOND);
    if (!gst_element_seek_simple(sound.pipeline, GST_FORMAT_TIME,
                                 GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), at))
        failSound(QStringLiteral("Cannot play %1 from %2 ms: the file cannot be sought")
                      .arg(sound.path)
                      .arg(sound.from.count() / 1000),
                  {});
}

void GstAudioPlayer::soundDrained(const std::shared_ptr<Sound>& sound, std::uint64_t endNs) {
    if (sound != m_sound)
        return;
    sound->endNs = endNs;
    updateWatchdog();
    checkTimeline();
}

void GstAudioPlayer::failSound(const QString& message, const QString& detail) {
    const bool loading = m_pendingLoad != nullptr;
    if (m_sound && m_sound->released && !m_sound->completed)
        closeOutput();
    dropSound();
    setState({false, ProcessingState::Idle});
    if (loading)
        settleLoad(message);
    else
        emit errorOccurred(message, detail);
}

// The output goes (reopened by the next play or load), the sounds stay: the one being heard is
// taken up again from where it was heard to, and one not yet fed to the output, loading or
// ready, stays as it is.
void GstAudioPlayer::failOutput(const QString& message, const QString& detail) {
    const bool heard = m_sound && m_sound->released && !m_sound->completed;
    const QString path = heard ? m_sound->path : QString();
    const microseconds heardTo = position();
    const std::optional<microseconds> duration = m_duration;
    closeOutput();
    ProcessingState processing = m_sound ? m_state.processingState : ProcessingState::Idle;
    std::optional<QString> notTakenUp;
    if (heard) {
        notTakenUp = takeUp(path, heardTo);
        if (!notTakenUp) {
            m_duration = duration;
            processing = ProcessingState::Ready;
        }
    }
    setState({false, processing});
    emit outputFailed(message, detail);
    if (notTakenUp)
        emit errorOccurred(*notTakenUp, {});
}

void GstAudioPlayer::handleOutputMessage(void* raw) {
    auto* message = static_cast<GstMessage*>(raw);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_STATE_CHANGED:
        // Due times are measured, and a pause that waited is made, once the output plays.
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_output->pipeline)) {
            applyOutputState();
            checkTimeline();
        }
        break;
    case GST_MESSAGE_EOS:
        if (m_output->draining)
            closeOutput();
        break;
    case GST_MESSAGE_ERROR: {
        const auto [text, detail] = parseError(message);
        failOutput(QStringLiteral("Audio output failed: ") + text, detail);
        break;
    }
    default:
        break;
    }
}

// Completion and the output's running dry are read from what is heard; the timer only says
// when to look again, so an output whose clock runs slow or stands still is never overtaken.
void GstAudioPlayer::checkTimeline() {
    m_timelineTimer.stop();
    if (!m_output || !m_running)
        return;
    GstState state = GST_STATE_NULL;
    gst_element_get_state(m_output->pipeline, &state, nullptr, 0);
    if (state != GST_STATE_PLAYING)
        return; // looked at again when the output plays
    const std::uint64_t heard = heardNs().value_or(0);
    std::optional<std::uint64_t> due;
    if (m_sound && m_sound->ready && !m_sound->completed && m_sound->endNs &&
        m_state.processingState == ProcessingState::Ready && m_state.playing) {
        const std::uint64_t at =
            *m_sound->endNs > kCompletionLead ? *m_sound->endNs - kCompletionLead : 0;
        if (heard >= at) {
            complete();
            return;
        }
        due = at;
    }
    if (m_queuedEnd && !m_output->draining) {
        // Everything queued has been heard and nothing follows: the output rests, so a sound
        // that loads late still follows without a gap.
        if (heard >= *m_queuedEnd) {
            m_queuedEnd.reset();
            setRunning(false);
            return;
        }
        due = std::min(due.value_or(*m_queuedEnd), *m_queuedEnd);
    }
    if (due)
        m_timelineTimer.start(
            std::max(1ms, std::chrono::ceil<milliseconds>(std::chrono::nanoseconds(*due - heard))));
}

void GstAudioPlayer::complete() {
    m_sound->completed = true;
    m_queuedEnd = m_sound->endNs;
    updateWatchdog();
    // Listeners may load the next sound from inside this call.
    setState({m_state.playing, ProcessingState::Completed});
    checkTimeline();
}

void GstAudioPlayer::updateWatchdog() {
    m_watchdog.stop();
    if (!m_running || !m_sound || !m_sound->released || m_sound->completed)
        return;
    std::optional<microseconds> length;
    if (m_duration)
        length = std::max(*m_duration - m_sound->from, 0us);
    if (m_sound->endNs) {
        std::lock_guard guard(m_output->lock);
        length = microseconds(framesToNs(m_sound->framesPushed) / GST_USECOND);
    }
    if (!length)
        return;
    const milliseconds played =
        m_playedBefore + milliseconds(m_runningSince.isValid() ? m_runningSince.elapsed() : 0);
    const milliseconds limit = std::chrono::ceil<milliseconds>(*length) + kStallMargin;
    if (played >= limit) {
        stalled();
        return;
    }
    m_watchdog.start(limit - played);
}

void GstAudioPlayer::stalled() {
    const QString path = m_sound->path;
    const auto heard = position();
    closeOutput();
    dropSound();
    setState({false, ProcessingState::Idle});
    emit errorOccurred(QStringLiteral("Playback stalled: %1 did not finish (%2 ms heard)")
                           .arg(path)
                           .arg(heard.count() / 1000),
                       {});
}
