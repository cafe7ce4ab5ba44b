#include "gst_audio_player.h"

#include "platform_error.h"

#include <QFile>
#include <QFileInfo>

#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <utility>

using namespace std::chrono_literals;

namespace {

constexpr auto kPositionInterval = 50ms;
constexpr const char* kSourceReady = "velamor-source-ready";
constexpr const char* kSourceDrained = "velamor-source-drained";
// A sound reports its completion this long before its last sample is heard, so the next one
// is linked while the output still plays and follows it without a gap.
constexpr GstClockTime kCompletionLead = 60 * GST_MSECOND;
// Audio decoded ahead of the output, so a sound's end is known before it is heard whatever
// the output buffers itself.
constexpr guint64 kOutputQueue = 150 * GST_MSECOND;
// Time a released sound takes to reach the output; a sound released later than its place on
// the timeline starts this long after the release, leaving a gap instead of losing its start.
constexpr GstClockTime kReleaseAllowance = 10 * GST_MSECOND;

QString errorText(GError* error) {
    const QString text =
        error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    g_clear_error(&error);
    return text;
}

// Held at the source's pad: the first buffer stops there until play(); the events before it
// (stream start, caps, segment) pass so the output is negotiated already.
GstPadProbeReturn holdFirstBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer sourcePtr) {
    auto* source = static_cast<GstElement*>(sourcePtr);
    if (info->type & (GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST)) {
        GstStructure* ready = gst_structure_new(kSourceReady, "pad", GST_TYPE_PAD, pad, "probe",
                                                G_TYPE_ULONG, info->id, nullptr);
        gst_element_post_message(source, gst_message_new_application(GST_OBJECT(source), ready));
        return GST_PAD_PROBE_OK;
    }
    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
        GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE,
                                            "The file contains no audio.");
        gst_element_post_message(source, gst_message_new_error(GST_OBJECT(source), error, nullptr));
        g_error_free(error);
        return GST_PAD_PROBE_DROP;
    }
    return GST_PAD_PROBE_PASS;
}

// At the output's input: remembers where the current sound's audio ends on the output's
// timeline and keeps the sound's end-of-stream from the output, which stays open for the next
// sound; the end goes to the application as a message instead.
GstPadProbeReturn watchSoundEnd(GstPad* pad, GstPadProbeInfo* info, gpointer endPtr) {
    auto* end = static_cast<std::atomic<std::uint64_t>*>(endPtr);
    if (info->type & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        GstEvent* segmentEvent = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
        if (segmentEvent && GST_BUFFER_PTS_IS_VALID(buffer)) {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(segmentEvent, &segment);
            const GstClockTime stop =
                GST_BUFFER_PTS(buffer) +
                (GST_BUFFER_DURATION_IS_VALID(buffer) ? GST_BUFFER_DURATION(buffer) : 0);
            const GstClockTime runningTime =
                gst_segment_to_running_time(segment, GST_FORMAT_TIME, stop);
            if (GST_CLOCK_TIME_IS_VALID(runningTime))
                end->store(runningTime);
        }
        if (segmentEvent)
            gst_event_unref(segmentEvent);
    } else if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
        GstPad* peer = gst_pad_get_peer(pad);
        GstElement* source = peer ? gst_pad_get_parent_element(peer) : nullptr;
        if (source) {
            gst_element_post_message(
                source,
                gst_message_new_application(
                    GST_OBJECT(source),
                    gst_structure_new(kSourceDrained, "end", G_TYPE_UINT64, end->load(), nullptr)));
            gst_object_unref(source);
        }
        if (peer)
            gst_object_unref(peer);
        return GST_PAD_PROBE_DROP;
    }
    return GST_PAD_PROBE_OK;
}

void linkFirstAudioPad(GstElement* source, GstPad* pad, gpointer outputPadPtr) {
    auto* outputPad = static_cast<GstPad*>(outputPadPtr);
    if (gst_pad_is_linked(outputPad))
        return;
    gst_pad_add_probe(
        pad,
        static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_DATA_DOWNSTREAM),
        holdFirstBuffer, source, nullptr);
    gst_pad_link(pad, outputPad);
}

void reportMissingAudio(GstElement* source, gpointer outputPadPtr) {
    if (gst_pad_is_linked(static_cast<GstPad*>(outputPadPtr)))
        return;
    GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_WRONG_TYPE,
                                        "The file has no audio stream.");
    gst_element_post_message(source, gst_message_new_error(GST_OBJECT(source), error, nullptr));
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

// What setAsset/setFilePath wait for: the source held ready at the output, or its failure.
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

} // namespace

GstAudioPlayer::GstAudioPlayer(QString assetRoot, QString sinkDescription, QObject* parent)
    : AudioPlayer(parent)
    , m_assetRoot(std::move(assetRoot))
    , m_sinkDescription(std::move(sinkDescription)) {
    // A failed initialisation shows up as missing elements when the output is opened.
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error))
        g_clear_error(&error);
    m_positionTimer.setTimerType(Qt::PreciseTimer);
    m_positionTimer.setInterval(kPositionInterval);
    connect(&m_positionTimer, &QTimer::timeout, this, [this] { emit positionChanged(position()); });
    for (QTimer* timer : {&m_completionTimer, &m_tailTimer}) {
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(true);
    }
    connect(&m_completionTimer, &QTimer::timeout, this, &GstAudioPlayer::complete);
    connect(&m_tailTimer, &QTimer::timeout, this, [this] {
        stopTail();
        updateFlow();
    });
}

GstAudioPlayer::~GstAudioPlayer() {
    closeOutput();
}

QCoro::Task<std::optional<std::chrono::microseconds>>
GstAudioPlayer::setAsset(const QString& assetPath) {
    return load(m_assetRoot + QLatin1Char('/') + assetPath);
}

QCoro::Task<std::optional<std::chrono::microseconds>>
GstAudioPlayer::setFilePath(const QString& path) {
    return load(path);
}

QCoro::Task<> GstAudioPlayer::setVolume(double volume) {
    if (!std::isfinite(volume) || volume < 0)
        throw PlatformError(QStringLiteral("Invalid volume: %1").arg(volume));
    // The volume stage amplifies up to ten times.
    m_volume = std::min(volume, 10.0);
    if (m_volumeElement)
        g_object_set(m_volumeElement, "volume", m_volume, nullptr);
    co_return;
}

QCoro::Task<> GstAudioPlayer::play() {
    ProcessingState processing = m_state.processingState;
    if (processing == ProcessingState::Completed && m_source) {
        // Played again from its start on a fresh timeline.
        stopTail();
        m_soundEnd.reset();
        m_nextStart.reset();
        gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
        processing = ProcessingState::Ready;
    }
    setState({true, processing});
    updateFlow();
    scheduleCompletion();
    co_return;
}

QCoro::Task<> GstAudioPlayer::pause() {
    m_completionTimer.stop();
    // The tail of a completed sound pauses with everything else and plays on at the resume.
    stopTail();
    setState({false, m_state.processingState});
    updateFlow();
    co_return;
}

QCoro::Task<> GstAudioPlayer::stop() {
    settleLoad(QStringLiteral("Loading was interrupted by stop"));
    dropSource(m_tailPlaying);
    setState({false, ProcessingState::Idle});
    updateFlow();
    co_return;
}

std::chrono::microseconds GstAudioPlayer::position() const {
    gint64 position = 0;
    if (!m_source || !gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &position) ||
        position < 0)
        return 0us;
    return std::chrono::microseconds(position / 1000);
}

QCoro::Task<std::optional<std::chrono::microseconds>> GstAudioPlayer::load(QString path) {
    if (!QFileInfo(path).isFile())
        throw PlatformError(QStringLiteral("Audio file not found: ") + path);
    settleLoad(QStringLiteral("Loading was interrupted by another source"));
    openOutput();
    // While the previous sound's tail plays, this one goes on the same timeline right after it.
    const std::optional<std::uint64_t> start =
        m_tailPlaying && m_soundEnd && GST_CLOCK_TIME_IS_VALID(*m_soundEnd) ? m_soundEnd
                                                                            : std::nullopt;
    dropSource(start.has_value());
    m_nextStart = start;
    m_lastBufferEnd = GST_CLOCK_TIME_NONE;

    GstElement* source = gst_element_factory_make("uridecodebin", nullptr);
    if (!source)
        throw PlatformError(QStringLiteral("GStreamer's uridecodebin is not available"));
    gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
    GstCaps* audio = gst_caps_new_empty_simple("audio/x-raw");
    g_object_set(source, "uri", uri, "caps", audio, "expose-all-streams", FALSE, nullptr);
    gst_caps_unref(audio);
    g_free(uri);
    g_signal_connect_data(
        source, "pad-added", G_CALLBACK(linkFirstAudioPad), gst_object_ref(m_outputPad),
        reinterpret_cast<GClosureNotify>(+[](gpointer pad, GClosure*) { gst_object_unref(pad); }),
        GConnectFlags(0));
    g_signal_connect(source, "no-more-pads", G_CALLBACK(reportMissingAudio), m_outputPad);
    gst_bin_add(GST_BIN(m_pipeline), source);
    m_source = source;
    m_sourcePath = path;

    auto pending = std::make_shared<PendingLoad>();
    m_pendingLoad = pending;
    setState({false, ProcessingState::Loading});
    updateFlow();
    if (!gst_element_sync_state_with_parent(source)) {
        dropSource();
        settleLoad(QStringLiteral("Cannot open %1").arg(path));
        setState({false, ProcessingState::Idle});
    }
    co_await Settled<PendingLoad>{pending.get()};
    co_return m_duration;
}

void GstAudioPlayer::openOutput() {
    if (m_pipeline)
        return;
    GError* parseError = nullptr;
    GstElement* output =
        gst_parse_bin_from_description(m_sinkDescription.toUtf8().constData(), TRUE, &parseError);
    // A description with unknown elements may still yield a partial bin.
    if (!output || parseError) {
        if (output)
            gst_object_unref(output);
        throw PlatformError(QStringLiteral("Invalid audio output \"%1\": %2")
                                .arg(m_sinkDescription, errorText(parseError)));
    }

    m_pipeline = gst_pipeline_new("velamor-player");
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    m_volumeElement = gst_element_factory_make("volume", nullptr);
    GstElement* queue = gst_element_factory_make("queue", nullptr);
    if (!convert || !resample || !m_volumeElement || !queue) {
        for (GstElement* element : {convert, resample, m_volumeElement, queue, output})
            if (element)
                gst_object_unref(element);
        m_volumeElement = nullptr;
        closeOutput();
        throw PlatformError(QStringLiteral("GStreamer's audio conversion elements are missing"));
    }
    g_object_set(queue, "max-size-time", kOutputQueue, "max-size-buffers", 0u, "max-size-bytes", 0u,
                 nullptr);
    gst_bin_add_many(GST_BIN(m_pipeline), convert, resample, m_volumeElement, queue, output,
                     nullptr);
    if (!gst_element_link_many(convert, resample, m_volumeElement, queue, output, nullptr)) {
        closeOutput();
        throw PlatformError(
            QStringLiteral("The audio output \"%1\" does not accept audio").arg(m_sinkDescription));
    }
    g_object_set(m_volumeElement, "volume", m_volume, nullptr);
    m_outputPad = gst_element_get_static_pad(convert, "sink");
    gst_pad_add_probe(m_outputPad,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      watchSoundEnd, &m_lastBufferEnd, nullptr);

    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    if (gst_element_set_state(m_pipeline, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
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
    if (fellBackToFakeSink(output)) {
        gst_object_unref(bus);
        closeOutput();
        throw PlatformError(QStringLiteral("No audio output available"));
    }
    m_busWatch = gst_bus_add_watch(bus, onBusMessage, this);
    gst_object_unref(bus);
}

void GstAudioPlayer::closeOutput() {
    if (!m_pipeline)
        return;
    // Stopped before the source goes, so what the output holds is not flushed away.
    m_positionTimer.stop();
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    dropSource(true);
    stopTail();
    if (m_busWatch) {
        g_source_remove(m_busWatch);
        m_busWatch = 0;
    }
    if (m_outputPad)
        gst_object_unref(m_outputPad);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    m_volumeElement = nullptr;
    m_outputPad = nullptr;
}

void GstAudioPlayer::dropSource(bool keepTimeline) {
    m_duration.reset();
    m_completionTimer.stop();
    m_soundEnd.reset();
    // Flushing the output unblocks the sink and ends the old source's streaming thread; the
    // running time restarts at zero for the next source. A drained source whose tail still
    // plays has nothing left in flight and leaves the output as it is.
    const bool flush = !keepTimeline && m_outputPad;
    if (!keepTimeline) {
        stopTail();
        m_nextStart.reset();
    }
    if (flush)
        gst_pad_send_event(m_outputPad, gst_event_new_flush_start());
    GstElement* source = std::exchange(m_source, nullptr);
    if (source) {
        releaseHeldSource();
        gst_element_set_state(source, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(m_pipeline), source);
    }
    if (flush)
        gst_pad_send_event(m_outputPad, gst_event_new_flush_stop(TRUE));
    if (!source)
        return;
    // Messages still queued are about the old source.
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_flushing(bus, TRUE);
    gst_bus_set_flushing(bus, FALSE);
    gst_object_unref(bus);
}

void GstAudioPlayer::releaseHeldSource() {
    if (!m_heldPad)
        return;
    gst_pad_remove_probe(m_heldPad, m_holdProbe);
    gst_object_unref(m_heldPad);
    m_heldPad = nullptr;
    m_holdProbe = 0;
}

void GstAudioPlayer::settleLoad(std::optional<QString> error) {
    const auto pending = std::exchange(m_pendingLoad, nullptr);
    if (!pending)
        return;
    pending->error = std::move(error);
    pending->settled = true;
    // Resumed from the event loop, not from inside the bus handler.
    if (pending->waiter)
        QMetaObject::invokeMethod(
            this, [waiter = pending->waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

void GstAudioPlayer::updateFlow() {
    if (!m_pipeline)
        return;
    const bool soundRuns =
        m_source && m_state.playing && m_state.processingState == ProcessingState::Ready;
    if (soundRuns) {
        // Placed on the timeline at the release: right after the previous sound, or as soon
        // as it can be heard when it comes too late for that.
        if (m_heldPad && m_nextStart) {
            const auto now = runningTime();
            const std::uint64_t start =
                now ? std::max(*m_nextStart, *now + kReleaseAllowance) : *m_nextStart;
            gst_pad_set_offset(m_heldPad, gint64(start));
        }
        releaseHeldSource();
        m_positionTimer.start();
    } else {
        m_positionTimer.stop();
    }
    gst_element_set_state(m_pipeline,
                          soundRuns || m_tailPlaying ? GST_STATE_PLAYING : GST_STATE_PAUSED);
}

void GstAudioPlayer::handleSourceDrained(GstMessage* message) {
    if (GST_MESSAGE_SRC(message) != GST_OBJECT(m_source) ||
        m_state.processingState != ProcessingState::Ready)
        return;
    guint64 end = GST_CLOCK_TIME_NONE;
    gst_structure_get_uint64(gst_message_get_structure(message), "end", &end);
    m_soundEnd = end;
    scheduleCompletion();
}

void GstAudioPlayer::scheduleCompletion() {
    m_completionTimer.stop();
    if (!m_soundEnd || !m_state.playing || m_state.processingState != ProcessingState::Ready)
        return;
    // Not running yet: scheduled again once the pipeline plays.
    const auto now = runningTime();
    if (!now)
        return;
    if (!GST_CLOCK_TIME_IS_VALID(*m_soundEnd) || *now + kCompletionLead >= *m_soundEnd) {
        complete();
        return;
    }
    const auto wait = std::chrono::nanoseconds(*m_soundEnd - kCompletionLead - *now);
    m_completionTimer.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

void GstAudioPlayer::complete() {
    if (!m_source || m_state.processingState != ProcessingState::Ready)
        return;
    // The output runs until the tail and the output's own latency have played.
    const auto now = runningTime();
    if (now && m_soundEnd && GST_CLOCK_TIME_IS_VALID(*m_soundEnd)) {
        GstClockTime latency = 0;
        GstQuery* query = gst_query_new_latency();
        if (gst_element_query(m_pipeline, query))
            gst_query_parse_latency(query, nullptr, &latency, nullptr);
        gst_query_unref(query);
        const GstClockTime tailEnd = *m_soundEnd + latency;
        m_tailPlaying = true;
        m_tailTimer.start(std::chrono::ceil<std::chrono::milliseconds>(
            std::chrono::nanoseconds(tailEnd > *now ? tailEnd - *now : 0)));
    }
    // Listeners may load the next sound from inside this call.
    setState({m_state.playing, ProcessingState::Completed});
    updateFlow();
}

void GstAudioPlayer::stopTail() {
    m_tailPlaying = false;
    m_tailTimer.stop();
}

std::optional<std::uint64_t> GstAudioPlayer::runningTime() const {
    if (!m_pipeline || GST_STATE(m_pipeline) != GST_STATE_PLAYING)
        return std::nullopt;
    GstClock* clock = gst_element_get_clock(m_pipeline);
    if (!clock)
        return std::nullopt;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    const GstClockTime base = gst_element_get_base_time(m_pipeline);
    return now > base ? now - base : 0;
}

void GstAudioPlayer::setState(PlayerState state) {
    if (state == m_state)
        return;
    m_state = state;
    emit playerStateChanged(m_state);
}

int GstAudioPlayer::onBusMessage(GstBus*, GstMessage* message, void* self) {
    static_cast<GstAudioPlayer*>(self)->handleMessage(message);
    return G_SOURCE_CONTINUE;
}

void GstAudioPlayer::handleMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_APPLICATION:
        if (gst_message_has_name(message, kSourceReady))
            handleSourceReady(message);
        else if (gst_message_has_name(message, kSourceDrained))
            handleSourceDrained(message);
        break;
    case GST_MESSAGE_STATE_CHANGED:
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_pipeline) && !m_completionTimer.isActive()) {
            GstState state = GST_STATE_NULL;
            gst_message_parse_state_changed(message, nullptr, &state, nullptr);
            if (state == GST_STATE_PLAYING)
                scheduleCompletion();
        }
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const QString text = errorText(error);
        const QString detail = QString::fromUtf8(debug);
        g_free(debug);
        handleError(GST_MESSAGE_SRC(message), text, detail);
        break;
    }
    default:
        break;
    }
}

void GstAudioPlayer::handleError(GstObject* origin, const QString& text, const QString& detail) {
    // Errors of sources dropped already are stale.
    if (!m_pipeline || !gst_object_has_as_ancestor(origin, GST_OBJECT(m_pipeline)))
        return;
    const bool fromSource = m_source && (origin == GST_OBJECT(m_source) ||
                                         gst_object_has_as_ancestor(origin, GST_OBJECT(m_source)));
    const QString message = fromSource
                                ? QStringLiteral("Cannot play %1: %2").arg(m_sourcePath, text)
                                : QStringLiteral("Audio output failed: ") + text;
    const bool loading = m_pendingLoad != nullptr;
    if (fromSource)
        dropSource();
    else
        closeOutput(); // reopened by the next load
    setState({false, ProcessingState::Idle});
    updateFlow();
    if (loading)
        settleLoad(message);
    else
        emit errorOccurred(message, detail);
}

void GstAudioPlayer::handleSourceReady(GstMessage* message) {
    if (GST_MESSAGE_SRC(message) != GST_OBJECT(m_source) || !m_pendingLoad)
        return;
    GstPad* pad = nullptr;
    gulong probe = 0;
    gst_structure_get(gst_message_get_structure(message), "pad", GST_TYPE_PAD, &pad, "probe",
                      G_TYPE_ULONG, &probe, nullptr);
    m_heldPad = pad;
    m_holdProbe = probe;
    gint64 length = -1;
    if (gst_pad_peer_query_duration(m_outputPad, GST_FORMAT_TIME, &length) && length >= 0)
        m_duration = std::chrono::microseconds(length / 1000);
    setState({m_state.playing, ProcessingState::Ready});
    settleLoad(std::nullopt);
    updateFlow();
}
