#include "gst_audio_recorder.h"

#include "platform_error.h"

#include <QCoro/QCoroSignal>
#include <QFile>

#include <gst/gst.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// Voice processing needs 48 kHz; the file is written at 44.1 kHz.
const char* const kProcessingChain =
    "audioconvert ! audioresample ! audio/x-raw,rate=48000,channels=1 ! "
    "webrtcdsp echo-cancel=false gain-control=true noise-suppression=true ! "
    "audioconvert ! audioresample ! audio/x-raw,rate=44100,channels=1 ! "
    "level interval=200000000 post-messages=true ! "
    "voaacenc bitrate=128000 ! mp4mux ! filesink name=sink";

constexpr auto kStartTimeout = 5s;
constexpr auto kStopTimeout = 10s;

QString errorText(GError* error, const gchar* debug) {
    QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("Unknown error");
    if (debug)
        text += QStringLiteral(" (") + QString::fromUtf8(debug) + QLatin1Char(')');
    return text;
}

QString messageError(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    const QString text = errorText(error, debug);
    g_clear_error(&error);
    g_free(debug);
    return text;
}

_GstElement* parseBin(const QString& description) {
    GError* error = nullptr;
    GstElement* bin =
        gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (!bin) {
        const QString text = errorText(error, nullptr);
        g_clear_error(&error);
        throw PlatformError(QStringLiteral("Cannot build the recorder: %1").arg(text));
    }
    g_clear_error(&error);
    return bin;
}

bool anyCaptureDevice() {
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    const bool found = devices != nullptr;
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return found;
}

// A source other than the default one counts as available when it can be opened.
bool sourceOpens(const QString& description) {
    GstElement* source = nullptr;
    try {
        source = parseBin(description);
    } catch (const PlatformError&) {
        return false;
    }
    gst_object_ref_sink(source);
    const bool ok = gst_element_set_state(source, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(source, GST_STATE_NULL);
    gst_object_unref(source);
    return ok;
}

} // namespace

GstAudioRecorder::GstAudioRecorder(QString sourceDescription, QObject* parent)
    : AudioRecorder(parent)
    , m_sourceDescription(std::move(sourceDescription)) {
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
}

GstAudioRecorder::~GstAudioRecorder() {
    teardown(true);
}

QCoro::Task<bool> GstAudioRecorder::hasPermission() {
    if (m_sourceDescription == QLatin1String("autoaudiosrc"))
        co_return anyCaptureDevice();
    co_return sourceOpens(m_sourceDescription);
}

void GstAudioRecorder::build(const QString& path) {
    m_pipeline = gst_pipeline_new("recorder");
    try {
        m_source = parseBin(m_sourceDescription);
        gst_bin_add(GST_BIN(m_pipeline), m_source);
        m_chain = parseBin(QString::fromLatin1(kProcessingChain));
        gst_bin_add(GST_BIN(m_pipeline), m_chain);
    } catch (...) {
        gst_object_unref(m_pipeline);
        m_pipeline = m_source = m_chain = nullptr;
        throw;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(m_chain), "sink");
    g_object_set(sink, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(sink);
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
        teardown(!existedBefore);
        throw PlatformError(failure);
    }
}

QCoro::Task<> GstAudioRecorder::pause() {
    throwIfFailed();
    if (!m_pipeline)
        throw PlatformError(QStringLiteral("Nothing is being recorded"));
    if (m_interrupted)
        co_return;
    if (gst_element_set_state(m_pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        throw PlatformError(takeBusError());
    m_playing = false;
}

QCoro::Task<> GstAudioRecorder::resume() {
    throwIfFailed();
    if (!m_pipeline)
        throw PlatformError(QStringLiteral("Nothing is being recorded"));
    if (m_interrupted)
        throw PlatformError(QStringLiteral("The capture device is no longer available"));
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        throw PlatformError(takeBusError());
    co_return;
}

QCoro::Task<std::optional<QString>> GstAudioRecorder::stop() {
    if (!m_pipeline)
        co_return std::nullopt;
    throwIfFailed();

    // The source is taken out first so no audio follows the end-of-stream; what it already
    // pushed has gone through the processing chain synchronously.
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
    if (m_failure) {
        const QString failure = *m_failure;
        teardown(true);
        throw PlatformError(failure);
    }
    const QString path = m_path;
    teardown(false);
    co_return path;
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
    const QString text = messageError(message);
    gst_message_unref(message);
    return text;
}

void GstAudioRecorder::teardown(bool discardFile) {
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
    m_playing = m_eos = m_interrupted = false;
    m_failure.reset();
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
    case GST_MESSAGE_ERROR: {
        const QString text = messageError(message);
        const bool fromSource =
            gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(m_source));
        if (fromSource && m_playing && !m_interrupted) {
            // Keep what was captured: park the dead source and wait for stop or cancel.
            m_interrupted = true;
            gst_element_set_locked_state(m_source, TRUE);
            gst_element_set_state(m_source, GST_STATE_NULL);
            gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
            m_playing = false;
            emit interrupted(text);
        } else if (!m_interrupted || !fromSource) {
            m_failure = text;
        }
        break;
    }
    case GST_MESSAGE_ELEMENT: {
        const GstStructure* s = gst_message_get_structure(message);
        if (!s || !gst_structure_has_name(s, "level"))
            break;
        const GValue* rms = gst_structure_get_value(s, "rms");
        if (!rms)
            break;
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        const GValueArray* channels = static_cast<const GValueArray*>(g_value_get_boxed(rms));
        if (channels && channels->n_values > 0)
            emit amplitudeSampled(g_value_get_double(&channels->values[0]));
        G_GNUC_END_IGNORE_DEPRECATIONS
        break;
    }
    default:
        return;
    }
    emit busActivity();
}
