/*
 * Sets up an MP4 chain to write its file fragment by fragment during capture, and later remuxes
 * such a file into an ordinary one. The first step only sets properties on a chain already built;
 * the second runs its own pipeline to the end on the calling thread and renames the result over
 * the original. They share no state.
 */
#include "fragmented_recording.h"

#include "gst_support.h"

#include <QFile>

#include <gst/gst.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// With the encoder's lag, a kill loses less than a second of what was captured.
constexpr guint kFragmentMs = 500;
// A minute of audio is joined in milliseconds; only a file that cannot be read takes longer.
constexpr GstClockTime kJoinTimeout = 30 * GST_SECOND;

// Called on the pipeline's streaming thread while join waits on the bus, hence the atomic counter.
GstPadProbeReturn countBuffer(GstPad*, GstPadProbeInfo*, gpointer count) {
    ++*static_cast<std::atomic<int>*>(count);
    return GST_PAD_PROBE_OK;
}

} // namespace

// Fragments reach the disk as they are made: the sink keeps no buffer of its own.
void FragmentedRecording::writeAsCaptured(GstElement* chain, const QString& path) {
    g_autoptr(GstElement) sink = gst_bin_get_by_name(GST_BIN(chain), "sink");
    g_object_set(sink, "location", QFile::encodeName(path).constData(), nullptr);
    gst_util_set_object_arg(G_OBJECT(sink), "buffer-mode", "unbuffered");
    // The muxer is taken to be whatever feeds the sink, so the chain must be linked by now.
    g_autoptr(GstPad) input = gst_element_get_static_pad(sink, "sink");
    g_autoptr(GstPad) feeder = gst_pad_get_peer(input);
    g_autoptr(GstElement) muxer = gst_pad_get_parent_element(feeder);
    g_object_set(muxer, "fragment-duration", kFragmentMs, nullptr);
    gst_util_set_object_arg(G_OBJECT(muxer), "fragment-mode", "first-moov-then-finalise");
}

std::optional<QString> FragmentedRecording::join(const QString& path) {
    // In the same directory, so the rename never crosses file systems: "a.m4a" is joined into
    // "a.m4a.joined".
    const QString joined = path + QStringLiteral(".joined");
    g_autoptr(GError) parseError = nullptr;
    g_autoptr(GstElement) pipeline =
        gst_parse_launch("filesrc name=file ! qtdemux ! aacparse name=parse ! mp4mux ! "
                         "filesink name=sink",
                         &parseError);
    // A parse can return a pipeline and still set an error, so either sign is a failure.
    if (!pipeline || parseError)
        return QStringLiteral("Cannot build the joiner: ") +
               QString::fromUtf8(parseError ? parseError->message : "no pipeline");
    g_autoptr(GstElement) file = gst_bin_get_by_name(GST_BIN(pipeline), "file");
    g_object_set(file, "location", QFile::encodeName(path).constData(), nullptr);
    g_autoptr(GstElement) sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    g_object_set(sink, "location", QFile::encodeName(joined).constData(), nullptr);
    std::atomic<int> frames = 0;
    g_autoptr(GstElement) parse = gst_bin_get_by_name(GST_BIN(pipeline), "parse");
    g_autoptr(GstPad) parsed = gst_element_get_static_pad(parse, "src");
    gst_pad_add_probe(parsed, GST_PAD_PROBE_TYPE_BUFFER, countBuffer, &frames, nullptr);

    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    g_autoptr(GstBus) bus = gst_element_get_bus(pipeline);
    g_autoptr(GstMessage) end = gst_bus_timed_pop_filtered(
        bus, kJoinTimeout, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // Stopping closes the joined file and ends the streaming thread, so the frame count is final
    // and the rename moves a complete file.
    gst_element_set_state(pipeline, GST_STATE_NULL);

    // The rename is tried only after a clean end with at least one frame counted, so an empty or
    // partial result never replaces the recording.
    std::optional<QString> failure;
    if (!end)
        failure = QStringLiteral("The file could not be read to its end");
    else if (GST_MESSAGE_TYPE(end) == GST_MESSAGE_ERROR)
        failure = GstSupport::messageError(end);
    else if (frames == 0)
        failure = QStringLiteral("The file holds no audio");
    else if (std::rename(QFile::encodeName(joined).constData(),
                         QFile::encodeName(path).constData()) != 0)
        failure = QString::fromLocal8Bit(std::strerror(errno));
    if (failure)
        QFile::remove(joined);
    return failure;
}
