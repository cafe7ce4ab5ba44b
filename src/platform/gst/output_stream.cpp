#include "output_stream.h"

#include "platform/gst/output_format.h"
#include "platform/gst_support.h"
#include "platform/platform_error.h"

#include <gst/app/gstappsrc.h>

#include <algorithm>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Decoded audio queued in front of the sink: more than the completion lead, so a sound's end
// is known before the lead begins.
constexpr guint64 kQueueAhead = 400 * GST_MSECOND;
// A sound that comes after the output ran dry starts this far ahead of what is being heard,
// so its first samples are not late.
constexpr GstClockTime kLateAllowance = 30 * GST_MSECOND;
// How long a new stream plays before it can be paused, and how often a pause waiting for that
// looks again.
constexpr GstClockTime kStreamStart = 50 * GST_MSECOND;
constexpr auto kStartCheckInterval = 5ms;
// A PulseAudio stream resumed within about 2 ms of its pause loses one to three frames
// (measured with a bare pulsesink: 7 skips in 40 pause-resume pairs with no wait between,
// none in 450 with 3 ms or more), so the output stays paused at least this long; it also plays
// at least this long, as a sink paused just after it was told to play may render on.
constexpr auto kShortestPause = 10ms;

QString reasonOf(const GError* error) {
    return error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
}

// autoaudiosink quietly falls back to a fake sink when no real output works.
bool fellBackToFakeSink(GstElement* output) {
    bool fake = false;
    const GstPtr<GstIterator> it(gst_bin_iterate_recurse(GST_BIN(output)));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it.get(), &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        if (const GstPtr<GstObject> parent{gst_object_get_parent(GST_OBJECT(element))}) {
            GstElementFactory* own = gst_element_get_factory(element);
            GstElementFactory* parents = GST_IS_ELEMENT(parent.get())
                                             ? gst_element_get_factory(GST_ELEMENT(parent.get()))
                                             : nullptr;
            if (own && parents && g_strcmp0(GST_OBJECT_NAME(own), "fakesink") == 0 &&
                g_strcmp0(GST_OBJECT_NAME(parents), "autoaudiosink") == 0)
                fake = true;
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    return fake;
}

} // namespace

OutputStream::OutputStream(const QString& sinkDescription, double volume, QObject* context,
                           Callbacks callbacks)
    : m_context(context)
    , m_callbacks(std::move(callbacks))
    , m_volume(volume) {
    GstSupport::init();
    GError* failure = nullptr;
    GstPtr<GstElement> sink(
        gst_parse_bin_from_description(sinkDescription.toUtf8().constData(), TRUE, &failure));
    const GstPtr<GError> parseError(failure);
    // A description with unknown elements may still yield a partial bin.
    if (!sink || parseError)
        throw PlatformError(QStringLiteral("Invalid audio output \"%1\": %2")
                                .arg(sinkDescription, reasonOf(parseError.get())));

    m_pipeline.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new("velamor-player"))));
    GstPtr<GstElement> source(gst_element_factory_make("appsrc", nullptr));
    GstPtr<GstElement> convert(gst_element_factory_make("audioconvert", nullptr));
    if (!source || !convert)
        throw PlatformError(QStringLiteral("GStreamer's audio conversion elements are missing"));
    const GstPtr<GstCaps> format(gst_caps_from_string(OutputFormat::caps));
    g_object_set(source.get(), "caps", format.get(), "format", GST_FORMAT_TIME, "is-live", FALSE,
                 "block", TRUE, "max-time", kQueueAhead, "max-bytes", guint64(0), "max-buffers",
                 guint64(0), nullptr);
    m_source = source.release();
    m_sink = sink.release();
    GstElement* converter = convert.release();
    gst_bin_add_many(GST_BIN(m_pipeline.get()), m_source, converter, m_sink, nullptr);
    if (!gst_element_link_many(m_source, converter, m_sink, nullptr))
        throw PlatformError(
            QStringLiteral("The audio output \"%1\" does not accept audio").arg(sinkDescription));
    m_sinkInput.reset(gst_element_get_static_pad(converter, "src"));

    const GstPtr<GstBus> bus(gst_pipeline_get_bus(GST_PIPELINE(m_pipeline.get())));
    if (gst_element_set_state(m_pipeline.get(), GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        QString reason = QStringLiteral("the device cannot be opened");
        if (const GstPtr<GstMessage> message{gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)}) {
            GError* error = nullptr;
            gst_message_parse_error(message.get(), &error, nullptr);
            reason = reasonOf(GstPtr<GError>(error).get());
        }
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        throw PlatformError(QStringLiteral("No audio output available: ") + reason);
    }
    if (fellBackToFakeSink(m_sink)) {
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        throw PlatformError(QStringLiteral("No audio output available"));
    }
    m_busWatch = gst_bus_add_watch(
        bus.get(),
        [](GstBus*, GstMessage* message, gpointer self) -> gboolean {
            static_cast<OutputStream*>(self)->handleMessage(message);
            return G_SOURCE_CONTINUE;
        },
        this);
    m_stateRetry.setTimerType(Qt::PreciseTimer);
    m_stateRetry.setSingleShot(true);
    QObject::connect(&m_stateRetry, &QTimer::timeout, [this] { applyState(); });
    // Stays without a stream until there is something to play (see applyState).
    m_feeder = std::thread([this] { run(); });
}

OutputStream::~OutputStream() {
    {
        std::lock_guard guard(m_lock);
        m_quit = true;
        m_feeding.reset();
    }
    m_wake.notify_all();
    if (m_busWatch)
        g_source_remove(m_busWatch);
    // Ends a push the feeder may be waiting in.
    if (m_pipeline)
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
    if (m_feeder.joinable())
        m_feeder.join();
}

void OutputStream::handleMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_STATE_CHANGED:
        // A pause that waited is made, and due times are measured, once the output plays.
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_pipeline.get())) {
            applyState();
            m_callbacks.stateChanged();
        }
        break;
    case GST_MESSAGE_EOS:
        if (m_draining)
            m_callbacks.ended();
        break;
    case GST_MESSAGE_ERROR: {
        const auto [text, detail] = GstSupport::errorParts(message);
        m_callbacks.failed(text, detail);
        break;
    }
    default:
        break;
    }
}

void OutputStream::feed(std::shared_ptr<DecodedSound> sound) {
    {
        std::lock_guard guard(m_lock);
        m_feeding = std::move(sound);
    }
    m_wake.notify_all();
}

void OutputStream::stopFeeding(const DecodedSound& sound) {
    std::lock_guard guard(m_lock);
    if (m_feeding.get() == &sound)
        m_feeding.reset();
}

FrameTimeline::Span OutputStream::spanOf(const DecodedSound& sound) {
    std::lock_guard guard(m_lock);
    return sound.span;
}

void OutputStream::run() {
    std::unique_lock guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return m_quit || (m_feeding && !m_feeding->finished); });
        if (m_quit)
            return;
        const std::shared_ptr<DecodedSound> sound = m_feeding;
        guard.unlock();
        // Returns nothing at the sound's end or once it is shut down.
        GstPtr<GstSample> sample = sound->pull();
        guard.lock();
        if (sound != m_feeding)
            continue;
        if (!sample) {
            sound->finished = true;
            if (sound->atEnd()) {
                const auto& span = sound->span;
                const std::uint64_t end =
                    FrameTimeline::nsOf(span.start.value_or(m_timeline.end()) + span.frames);
                QMetaObject::invokeMethod(
                    m_context, [drained = m_callbacks.drained, sound, end] { drained(sound, end); },
                    Qt::QueuedConnection);
            }
            continue;
        }

        GstBuffer* buffer =
            gst_buffer_make_writable(gst_buffer_ref(gst_sample_get_buffer(sample.get())));
        sample.reset();
        const std::uint64_t frames = gst_buffer_get_size(buffer) / OutputFormat::frameBytes;
        const auto earliest = sound->span.start ? std::nullopt : earliestAudibleNs();
        const FrameTimeline::Block block = m_timeline.stamp(sound->span, frames, earliest);
        GST_BUFFER_PTS(buffer) = block.pts;
        GST_BUFFER_DURATION(buffer) = block.duration;
        GST_BUFFER_FLAG_UNSET(buffer, GST_BUFFER_FLAG_DISCONT);
        if (block.discont)
            GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DISCONT);
        const double gain = m_volume.load();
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
        guard.unlock();
        // Blocks while the output's queue is full; a flush or shutdown releases it.
        gst_app_src_push_buffer(GST_APP_SRC(m_source), buffer);
        guard.lock();
    }
}

// A playing sink renders a buffer when the clock's running time reaches its timestamp (the
// output is not live, so no latency is added); a paused one holds where it stopped.
std::optional<std::uint64_t> OutputStream::clockNs(bool* running) const {
    GstState state = GST_STATE_NULL;
    gst_element_get_state(m_pipeline.get(), &state, nullptr, 0);
    const bool playing = state == GST_STATE_PLAYING;
    GstClockTime now = GST_CLOCK_TIME_NONE;
    if (playing) {
        if (const GstPtr<GstClock> clock{gst_element_get_clock(m_pipeline.get())}) {
            const GstClockTime time = gst_clock_get_time(clock.get());
            const GstClockTime base = gst_element_get_base_time(m_pipeline.get());
            now = time > base ? time - base : 0;
        }
    } else {
        now = gst_element_get_start_time(m_pipeline.get());
    }
    if (running)
        *running = playing;
    std::lock_guard guard(m_lookLock);
    return m_clock.read(GST_CLOCK_TIME_IS_VALID(now) ? std::optional(now) : std::nullopt,
                        g_get_monotonic_time(), playing);
}

std::optional<std::uint64_t> OutputStream::heardNs() const {
    auto now = clockNs();
    gint64 taken = -1;
    // A sink that stopped taking audio is not heard however its clock runs. Asked of the sink
    // itself: through the pipeline the query cost twice as much.
    if (now && !clockBroken() && gst_element_query_position(m_sink, GST_FORMAT_TIME, &taken) &&
        taken >= 0)
        now = std::min<std::uint64_t>(*now, std::uint64_t(taken));
    return now;
}

bool OutputStream::clockBroken() const {
    std::lock_guard guard(m_lookLock);
    return m_clock.broken();
}

// The earliest timestamp a buffer queued now can still be heard at.
std::optional<std::uint64_t> OutputStream::earliestAudibleNs() const {
    bool running = false;
    const auto now = clockNs(&running);
    return now ? std::optional(*now + (running ? kLateAllowance : 0)) : std::nullopt;
}

bool OutputStream::isPlaying() const {
    GstState state = GST_STATE_NULL;
    gst_element_get_state(m_pipeline.get(), &state, nullptr, 0);
    return state == GST_STATE_PLAYING;
}

void OutputStream::drain() {
    if (std::exchange(m_draining, true))
        return;
    gst_app_src_end_of_stream(GST_APP_SRC(m_source));
}

void OutputStream::setPlaying(bool playing) {
    if (playing == m_playing)
        return;
    m_playing = playing;
    applyState();
}

// Whether the output's last change, made at since, is younger than kShortestPause; then the next
// one is looked at again once it is not.
bool OutputStream::tooSoonAfter(const QElapsedTimer& since) {
    if (!since.isValid())
        return false;
    const auto elapsed = std::chrono::milliseconds(since.elapsed());
    if (elapsed >= kShortestPause)
        return false;
    m_stateRetry.start(kShortestPause - elapsed);
    return true;
}

// The output plays while the player asks it to. A pause waits until the output has started
// playing: a sound server's stream that was opened and prerolled but never started plays its
// first sample as late as it was kept waiting (measured on PulseAudio: a stream opened 400 ms
// before it was told to play starts 400 ms late), so a stream is only opened on the way to
// playing and never paused before it plays. Once started, it pauses and resumes in place.
void OutputStream::applyState() {
    // A look on either side of every change, so a clock that has to be followed by the wall
    // clock is followed only while it plays.
    clockNs();
    GstElement* pipeline = m_pipeline.get();
    if (m_playing) {
        if (GST_STATE_TARGET(pipeline) == GST_STATE_PAUSED && tooSoonAfter(m_pausedSince))
            return;
        if (GST_STATE_TARGET(pipeline) != GST_STATE_PLAYING) {
            gst_element_set_state(pipeline, GST_STATE_PLAYING);
            m_playingSince.start();
        }
        if (m_hold)
            gst_pad_remove_probe(m_sinkInput.get(), std::exchange(m_hold, 0));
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
    const auto now = clockNs();
    if (!now || *now < kStreamStart) {
        m_stateRetry.start(kStartCheckInterval);
        return;
    }
    // A sink told to pause just after it was told to play may not have taken the play yet
    // and then renders on in PAUSED: the output plays at least as long as it stays paused (told
    // to pause within a millisecond of a resume, the sink rendered its block and the next, 200 ms
    // of audio, in PAUSED).
    if (tooSoonAfter(m_playingSince))
        return;
    // Held at its input after one more buffer (the one an audio sink that was rendering needs
    // to preroll on), it renders little more.
    if (!m_hold)
        m_hold = gst_pad_add_probe(
            m_sinkInput.get(),
            static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER |
                                         GST_PAD_PROBE_TYPE_BUFFER_LIST),
            [](GstPad*, GstPadProbeInfo*, gpointer passed) {
                return std::exchange(*static_cast<bool*>(passed), true) ? GST_PAD_PROBE_OK
                                                                        : GST_PAD_PROBE_PASS;
            },
            new bool(false), [](gpointer passed) { delete static_cast<bool*>(passed); });
    gst_element_set_state(pipeline, GST_STATE_PAUSED);
    m_pausedSince.start();
}
