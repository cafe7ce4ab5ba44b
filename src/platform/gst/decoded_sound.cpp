#include "decoded_sound.h"

#include "platform/gst/output_format.h"
#include "platform/gst_support.h"
#include "platform/platform_error.h"

#include <QFile>

#include <gst/app/gstappsink.h>

using namespace std::chrono_literals;
using std::chrono::microseconds;

namespace {

// Decoded audio travels in blocks of a tenth of a second, not in the decoder's frames (26 ms for
// MP3): every block wakes the decoder, the feeder, the output's queue and the sink once, and
// those wake-ups were most of the player's CPU time.
constexpr int kBlocksPerSecond = 10;
// Blocks a sound keeps decoded ahead of the feeder; the output keeps its own queue.
constexpr guint kBlocksAhead = 4;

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

void postError(GstElement* element, GstStreamError code, const char* text) {
    const GstPtr<GError> error(g_error_new_literal(GST_STREAM_ERROR, code, text));
    gst_element_post_message(element,
                             gst_message_new_error(GST_OBJECT(element), error.get(), nullptr));
}

void linkFirstAudioPad(GstElement*, GstPad* pad, gpointer convertPtr) {
    const GstPtr<GstPad> target(
        gst_element_get_static_pad(static_cast<GstElement*>(convertPtr), "sink"));
    if (!gst_pad_is_linked(target.get()))
        gst_pad_link(pad, target.get());
}

void reportMissingAudio(GstElement* decoder, gpointer convertPtr) {
    const GstPtr<GstPad> target(
        gst_element_get_static_pad(static_cast<GstElement*>(convertPtr), "sink"));
    if (!gst_pad_is_linked(target.get()))
        postError(decoder, GST_STREAM_ERROR_WRONG_TYPE, "The file has no audio stream.");
}

GstPtr<GstElement> make(const char* factory) {
    return GstPtr<GstElement>(gst_element_factory_make(factory, nullptr));
}

} // namespace

DecodedSound::DecodedSound(QString path, Callbacks callbacks)
    : m_path(std::move(path))
    , m_callbacks(std::move(callbacks))
    , m_pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr)))) {
    // A file of a known format is read and its format declared to the decoder; of any other
    // the decoder finds it out.
    const char* knownFormat = formatOf(m_path);
    GstPtr<GstElement> file = knownFormat ? make("filesrc") : nullptr;
    GstPtr<GstElement> decoder = make(knownFormat ? "decodebin" : "uridecodebin");
    GstPtr<GstElement> convert = make("audioconvert");
    GstPtr<GstElement> resample = make("audioresample");
    GstPtr<GstElement> blocks = make("audiobuffersplit");
    GstPtr<GstElement> sink = make("appsink");
    if (!decoder || !convert || !resample || !blocks || !sink || (knownFormat && !file))
        throw PlatformError(QStringLiteral("GStreamer's decoding elements are missing"));
    const GstPtr<GstCaps> audio(gst_caps_new_empty_simple("audio/x-raw"));
    g_object_set(decoder.get(), "caps", audio.get(), "expose-all-streams", FALSE, nullptr);
    if (knownFormat) {
        g_object_set(file.get(), "location", QFile::encodeName(m_path).constData(), nullptr);
        // The decoder's own type finder, which reads from the file itself, takes the format as
        // given; without it (another decoder version), it finds the format out as before.
        if (const GstPtr<GstElement> finder{
                gst_bin_get_by_name(GST_BIN(decoder.get()), "typefind")}) {
            const GstPtr<GstCaps> format(gst_caps_from_string(knownFormat));
            g_object_set(finder.get(), "force-caps", format.get(), nullptr);
        }
    } else {
        const GstPtr<gchar> uri(
            gst_filename_to_uri(QFile::encodeName(m_path).constData(), nullptr));
        g_object_set(decoder.get(), "uri", uri.get(), nullptr);
    }
    // Its last block is whatever is left at the end: no sample is dropped or added.
    g_object_set(blocks.get(), "output-buffer-duration", 1, kBlocksPerSecond, "strict-buffer-size",
                 FALSE, "gapless", FALSE, nullptr);
    const GstPtr<GstCaps> format(gst_caps_from_string(OutputFormat::caps));
    g_object_set(sink.get(), "caps", format.get(), "sync", FALSE, "max-buffers", kBlocksAhead,
                 "drop", FALSE, nullptr);
    g_signal_connect(decoder.get(), "pad-added", G_CALLBACK(linkFirstAudioPad), convert.get());
    g_signal_connect(decoder.get(), "no-more-pads", G_CALLBACK(reportMissingAudio), convert.get());

    // The bin takes each reference; the pointers stay valid as long as the pipeline.
    m_sink = sink.release();
    GstElement* converter = convert.release();
    GstElement* decode = decoder.release();
    gst_bin_add_many(GST_BIN(m_pipeline.get()), decode, converter, resample.get(), blocks.get(),
                     m_sink, nullptr);
    gst_element_link_many(converter, resample.release(), blocks.release(), m_sink, nullptr);
    if (knownFormat) {
        GstElement* input = file.release();
        gst_bin_add(GST_BIN(m_pipeline.get()), input);
        gst_element_link(input, decode);
    }

    const GstPtr<GstBus> bus(gst_pipeline_get_bus(GST_PIPELINE(m_pipeline.get())));
    m_busWatch = gst_bus_add_watch(
        bus.get(),
        [](GstBus*, GstMessage* message, gpointer self) -> gboolean {
            static_cast<DecodedSound*>(self)->handleMessage(message);
            return G_SOURCE_CONTINUE;
        },
        this);
}

DecodedSound::~DecodedSound() {
    shutDown();
}

bool DecodedSound::start() {
    return gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void DecodedSound::shutDown() {
    if (m_busWatch)
        g_source_remove(std::exchange(m_busWatch, 0));
    gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
}

void DecodedSound::handleMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        if (phase != Phase::Loading || GST_MESSAGE_SRC(message) != GST_OBJECT(m_pipeline.get()))
            break;
        // Prerolled at its start; one that begins further in prerolls again there.
        if (from > 0us && !sought) {
            if (!seekToFrom())
                m_callbacks.failed(*this,
                                   QStringLiteral("Cannot play %1 from %2 ms: the file cannot be "
                                                  "sought")
                                       .arg(m_path)
                                       .arg(from.count() / 1000),
                                   {});
        } else if (!hasAudio()) {
            m_callbacks.failed(
                *this, QStringLiteral("Cannot play %1: The file contains no audio.").arg(m_path),
                {});
        } else {
            phase = Phase::Ready;
            m_callbacks.ready(*this);
        }
        break;
    case GST_MESSAGE_ERROR: {
        const auto [text, detail] = GstSupport::errorParts(message);
        m_callbacks.failed(*this, QStringLiteral("Cannot play %1: %2").arg(m_path, text), detail);
        break;
    }
    default:
        break;
    }
}

bool DecodedSound::hasAudio() {
    // Prerolled on its first samples, or on its end when it has none.
    return GstPtr<GstSample>(gst_app_sink_try_pull_preroll(GST_APP_SINK(m_sink), 0)) != nullptr;
}

std::optional<microseconds> DecodedSound::length() {
    gint64 length = -1;
    if (gst_element_query_duration(m_pipeline.get(), GST_FORMAT_TIME, &length) && length >= 0)
        return microseconds(length / 1000);
    return std::nullopt;
}

bool DecodedSound::seekToFrom() {
    sought = true;
    const gint64 at = gint64(from.count()) * gint64(GST_USECOND);
    return gst_element_seek_simple(m_pipeline.get(), GST_FORMAT_TIME,
                                   GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), at);
}

GstPtr<GstSample> DecodedSound::pull() {
    // Blocks until the decoder has more.
    return GstPtr<GstSample>(gst_app_sink_pull_sample(GST_APP_SINK(m_sink)));
}

bool DecodedSound::atEnd() {
    return gst_app_sink_is_eos(GST_APP_SINK(m_sink));
}
