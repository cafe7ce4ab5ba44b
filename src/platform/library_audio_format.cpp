/*
 * Measures a recording as it passes through the chain: a pad probe adds up raw audio frames, which
 * convert to a length, and the level element's bus messages yield a loudness value.
 */
#include "library_audio_format.h"

#include <gst/gst.h>

namespace {

// Runs on the streaming thread, hence the atomic counter.
GstPadProbeReturn countFrames(GstPad*, GstPadProbeInfo* info, gpointer frames) {
    const gsize bytes = gst_buffer_get_size(GST_PAD_PROBE_INFO_BUFFER(info));
    *static_cast<std::atomic<qint64>*>(frames) += qint64(bytes) / LibraryAudioFormat::bytesPerFrame;
    return GST_PAD_PROBE_OK;
}

} // namespace

// The probe keeps the bare address of the counter, which must therefore outlive the chain.
void LibraryAudioFormat::countEncodedFrames(GstElement* chain, std::atomic<qint64>& frames) {
    frames = 0;
    GstElement* level = gst_bin_get_by_name(GST_BIN(chain), "level");
    GstPad* encoderInput = gst_element_get_static_pad(level, "src");
    gst_pad_add_probe(encoderInput, GST_PAD_PROBE_TYPE_BUFFER, countFrames, &frames, nullptr);
    gst_object_unref(encoderInput);
    gst_object_unref(level);
}

std::chrono::microseconds LibraryAudioFormat::lengthOf(qint64 frames) {
    // Multiplying first keeps fractions of a second: at 44,100 frames per second, 22,050 frames
    // give 500,000, while dividing first would give 0.
    return std::chrono::microseconds(frames * 1'000'000 / rate);
}

std::optional<double> LibraryAudioFormat::levelOf(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT)
        return std::nullopt;
    const GstStructure* s = gst_message_get_structure(message);
    if (!s || !gst_structure_has_name(s, "level"))
        return std::nullopt;
    const GValue* rms = gst_structure_get_value(s, "rms");
    if (!rms)
        return std::nullopt;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const GValueArray* channels = static_cast<const GValueArray*>(g_value_get_boxed(rms));
    const bool any = channels && channels->n_values > 0;
    // Only the first channel is read. An empty array ends as nullopt, since 0.0 is itself a valid
    // level in decibels.
    const double first = any ? g_value_get_double(&channels->values[0]) : 0.0;
    G_GNUC_END_IGNORE_DEPRECATIONS
    return any ? std::optional<double>(first) : std::nullopt;
}
