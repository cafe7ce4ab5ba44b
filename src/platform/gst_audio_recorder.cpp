#include "gst_audio_recorder.h"

#include "fragmented_recording.h"
#include "gst_support.h"
#include "library_audio_format.h"
#include "platform_error.h"
#include "recording_gate.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QDeadlineTimer>
#include <QFile>
#include <QPromise>
#include <QThreadPool>

#include <gst/gst.h>

#include <chrono>
#include <memory>
#include <type_traits>

using namespace std::chrono_literals;

namespace {

// Voice processing needs 48 kHz; the file is written in the library's format.
const QString kProcessingChain =
    QStringLiteral("audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=1 ! "
                   "webrtcdsp echo-cancel=false gain-control=true noise-suppression=true ! ") +
    QLatin1String(LibraryAudioFormat::encodingChain);
constexpr auto kStartTimeout = 5s;
constexpr auto kStopTimeout = 10s;
// Longer than a busy streaming thread lags behind the device.
constexpr auto kDrainTimeout = 500ms;
constexpr const char* kCutReached = "velamor-cut-reached";
const QString kRecorder = QStringLiteral("recorder");

// Streaming thread: lets each captured buffer through the gate.
GstPadProbeReturn throughGate(GstPad* pad, GstPadProbeInfo* info, gpointer gate) {
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (pts == GST_CLOCK_TIME_NONE)
        return GST_PAD_PROBE_OK;
    const RecordingGate::Passage passage = static_cast<RecordingGate*>(gate)->pass(pts);
    if (passage.firstPastCut) {
        // Wakes the stop, which waits on the bus.
        g_autoptr(GstElement) chain = gst_pad_get_parent_element(pad);
        gst_element_post_message(
            chain,
            gst_message_new_application(GST_OBJECT(chain), gst_structure_new_empty(kCutReached)));
    }
    if (!passage.at)
        return GST_PAD_PROBE_DROP;
    if (*passage.at != pts) {
        buffer = gst_buffer_make_writable(buffer);
        GST_BUFFER_PTS(buffer) = *passage.at;
        GST_PAD_PROBE_INFO_DATA(info) = buffer;
    }
    return GST_PAD_PROBE_OK;
}

// The global pool is waited for when the application ends, so no work outlives GStreamer.
template <class Work> QFuture<std::invoke_result_t<Work>> onWorkerThread(Work work) {
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> result = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        GstSupport::init();
        promise->addResult(work());
        promise->finish();
    });
    return result;
}

// The desktop asks no permission: the default source is there when any capture device is.
MicrophoneAccess defaultSourceAccess() {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    const bool found = devices != nullptr;
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return found ? MicrophoneAccess::granted : MicrophoneAccess::noDevice;
}

// A named source that exists but cannot be opened is one the user may not use.
MicrophoneAccess sourceAccess(const QString& description) {
    GstElement* source = nullptr;
    try {
        source = GstSupport::parseBin(description, kRecorder);
    } catch (const PlatformError&) {
        return MicrophoneAccess::noDevice;
    }
    gst_object_ref_sink(source);
    const bool opens = gst_element_set_state(source, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(source, GST_STATE_NULL);
    gst_object_unref(source);
    return opens ? MicrophoneAccess::granted : MicrophoneAccess::refused;
}

} // namespace

GstAudioRecorder::GstAudioRecorder(QString sourceDescription, QObject* parent)
    : AudioRecorder(parent)
    , m_sourceDescription(std::move(sourceDescription))
    , m_gate(std::make_unique<RecordingGate>()) {}

GstAudioRecorder::~GstAudioRecorder() {
    teardown(true);
}

// Asking the sound server for its devices takes hundreds of milliseconds: never on the UI thread.
QCoro::Task<MicrophoneAccess> GstAudioRecorder::microphoneAccess() {
    const QFuture<MicrophoneAccess> answer = onWorkerThread([description = m_sourceDescription] {
        return description == QLatin1String("autoaudiosrc") ? defaultSourceAccess()
                                                            : sourceAccess(description);
    });
    co_return co_await answer;
}

std::chrono::microseconds GstAudioRecorder::recorded() const {
    return LibraryAudioFormat::lengthOf(m_recordedFrames.load());
}

void GstAudioRecorder::build(const QString& path) {
    // GStreamer is initialised on first use: the home screen makes a recorder before its first
    // frame, and loading the registry there would hold that frame back.
    GstSupport::init();
    m_pipeline = gst_pipeline_new("recorder");
    try {
        m_source = GstSupport::parseBin(m_sourceDescription, kRecorder);
        gst_bin_add(GST_BIN(m_pipeline), m_source);
        m_chain = GstSupport::parseBin(kProcessingChain, kRecorder);
        gst_bin_add(GST_BIN(m_pipeline), m_chain);
    } catch (...) {
        gst_object_unref(m_pipeline);
        m_pipeline = m_source = m_chain = nullptr;
        throw;
    }
    FragmentedRecording::writeAsCaptured(m_chain, path);
    LibraryAudioFormat::countEncodedFrames(m_chain, m_recordedFrames);
    m_gate->reset();
    GstPad* chainInput = gst_element_get_static_pad(m_chain, "sink");
    gst_pad_add_probe(chainInput, GST_PAD_PROBE_TYPE_BUFFER, throughGate, m_gate.get(), nullptr);
    gst_object_unref(chainInput);
    if (!gst_element_link(m_source, m_chain)) {
        teardown(false);
        throw PlatformError(QStringLiteral("The capture source gives no usable audio"));
    }
    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_add_watch(bus, &GstAudioRecorder::onBusMessage, this);
    gst_object_unref(bus);
    m_path = path;
}

QCoro::Task<> GstAudioRecorder::start(QString path) {
    if (m_pipeline)
        throw PlatformError(QStringLiteral("A recording is already in progress"));
    const bool existedBefore = QFile::exists(path);
    build(path);

    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        m_failure = takeBusError();
    while (!m_failure && !m_playing) {
        if (!co_await qCoro(this, &GstAudioRecorder::busActivity, kStartTimeout))
            m_failure = QStringLiteral("The capture source did not start");
    }
    if (m_failure) {
        const QString failure = *m_failure;
        // A file the sink opened is its own, emptied and half written; one it could not open
        // is left as it was.
        teardown(!existedBefore || sinkOpenedFile());
        throw PlatformError(failure);
    }
}

bool GstAudioRecorder::sinkOpenedFile() const {
    g_autoptr(GstElement) sink = gst_bin_get_by_name(GST_BIN(m_chain), "sink");
    GstState state = GST_STATE_NULL;
    gst_element_get_state(sink, &state, nullptr, 0);
    return state >= GST_STATE_PAUSED;
}

QCoro::Task<> GstAudioRecorder::pause() {
    throwIfFailed();
    if (!m_pipeline)
        throw PlatformError(QStringLiteral("Nothing is being recorded"));
    if (m_interrupted || m_paused)
        co_return;
    m_gate->pause(runningTime());
    m_paused = true;
}

QCoro::Task<> GstAudioRecorder::resume() {
    throwIfFailed();
    if (!m_pipeline)
        throw PlatformError(QStringLiteral("Nothing is being recorded"));
    if (m_interrupted)
        throw PlatformError(QStringLiteral("The capture device is no longer available"));
    if (!m_paused)
        co_return;
    m_gate->resume(runningTime());
    m_paused = false;
}

// The pipeline clock's time since capture began, pauses included.
quint64 GstAudioRecorder::runningTime() const {
    GstClock* clock = gst_element_get_clock(m_pipeline);
    if (!clock)
        return GST_CLOCK_TIME_NONE;
    const GstClockTime now = gst_clock_get_time(clock);
    gst_object_unref(clock);
    return now - gst_element_get_base_time(m_pipeline);
}

QCoro::Task<std::optional<QString>> GstAudioRecorder::stop() {
    // A second stop (a cancel while the first one finishes) waits for the first and finds
    // nothing left to stop; sending a second end-of-stream would wait for one that never comes.
    if (m_stopping) {
        co_await qCoro(this, &GstAudioRecorder::stopEnded);
        co_return std::nullopt;
    }
    if (!m_pipeline)
        co_return std::nullopt;
    throwIfFailed();

    m_stopping = true;
    // Everything captured up to the stop belongs in the file, also what a busy streaming thread
    // has not read from the device yet: the source runs on until it delivers audio from after
    // the stop, which the cut drops.
    if (m_playing && !m_interrupted) {
        m_gate->cut(runningTime());
        // Level messages keep the bus busy, so the wait has a deadline of its own.
        const QDeadlineTimer deadline(kDrainTimeout);
        while (!m_failure && !m_gate->cutReached() && !deadline.hasExpired())
            co_await qCoro(
                this, &GstAudioRecorder::busActivity,
                std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()));
    }
    // The source is taken out so no audio follows the end-of-stream; what it already pushed
    // has gone through the processing chain synchronously.
    gst_element_set_locked_state(m_source, TRUE);
    gst_element_set_state(m_source, GST_STATE_NULL);
    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
    GstPad* input = gst_element_get_static_pad(m_chain, "sink");
    gst_pad_send_event(input, gst_event_new_eos());
    gst_object_unref(input);

    while (!m_failure && !m_eos) {
        if (!co_await qCoro(this, &GstAudioRecorder::busActivity, kStopTimeout))
            m_failure = QStringLiteral("The recording could not be finished");
    }
    const std::optional<QString> failure = m_failure;
    const QString path = m_path;
    teardown(failure.has_value());
    emit stopEnded();
    if (failure)
        throw PlatformError(*failure);
    co_return path;
}

QCoro::Task<> GstAudioRecorder::recoverUnfinished(QString path) {
    const QFuture<std::optional<QString>> joined =
        onWorkerThread([path] { return FragmentedRecording::join(path); });
    if (const std::optional<QString> failure = co_await joined)
        throw PlatformError(*failure);
}

QCoro::Task<> GstAudioRecorder::release() {
    teardown(true);
    co_return;
}

void GstAudioRecorder::throwIfFailed() {
    if (!m_failure)
        return;
    const QString failure = *m_failure;
    teardown(true);
    throw PlatformError(failure);
}

QString GstAudioRecorder::takeBusError() {
    GstBus* bus = gst_element_get_bus(m_pipeline);
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!message)
        return QStringLiteral("The recorder refused to change state");
    const QString text = GstSupport::messageError(message);
    gst_message_unref(message);
    return text;
}

void GstAudioRecorder::teardown(bool discardFile) {
    // Nothing of one recording may outlive it, a failure least of all: it would fail the next.
    m_playing = m_eos = m_interrupted = m_stopping = m_paused = false;
    m_failure.reset();
    if (!m_pipeline)
        return;
    gst_element_set_locked_state(m_source, FALSE);
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(m_pipeline);
    gst_bus_remove_watch(bus);
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
    m_pipeline = m_source = m_chain = nullptr;
    if (discardFile && !m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}

int GstAudioRecorder::onBusMessage(_GstBus*, _GstMessage* message, void* self) {
    static_cast<GstAudioRecorder*>(self)->handleMessage(message);
    return G_SOURCE_CONTINUE;
}

void GstAudioRecorder::handleMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_STATE_CHANGED:
        if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_pipeline)) {
            GstState newState;
            gst_message_parse_state_changed(message, nullptr, &newState, nullptr);
            m_playing = newState == GST_STATE_PLAYING;
        }
        break;
    case GST_MESSAGE_EOS:
        m_eos = true;
        break;
    case GST_MESSAGE_APPLICATION:
        // The gate has seen capture pass the cut.
        break;
    case GST_MESSAGE_ERROR: {
        const QString text = GstSupport::messageError(message);
        // A parked auto-detecting source lets go of its device element, whose last errors
        // (the streaming thread's own, after the device's) then come from outside the pipeline.
        GstObject* origin = GST_MESSAGE_SRC(message);
        const bool fromSource = gst_object_has_as_ancestor(origin, GST_OBJECT(m_source)) ||
                                !gst_object_has_as_ancestor(origin, GST_OBJECT(m_pipeline));
        if (fromSource && m_playing && !m_interrupted) {
            // Keep what was captured: park the dead source and wait for stop or cancel.
            m_interrupted = true;
            gst_element_set_locked_state(m_source, TRUE);
            gst_element_set_state(m_source, GST_STATE_NULL);
            gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
            m_playing = false;
            emit interrupted(text);
        } else if (!m_interrupted || !fromSource) {
            // Told now rather than at the next operation, so the recording stops at once.
            const bool wasRecording = m_playing && !m_stopping;
            m_failure = text;
            if (wasRecording)
                emit interrupted(text);
        }
        break;
    }
    case GST_MESSAGE_ELEMENT:
        if (const std::optional<double> level = LibraryAudioFormat::levelOf(message))
            emit amplitudeSampled(*level);
        break;
    default:
        return;
    }
    emit busActivity();
}
