/*
 * Wraps GStreamer's start-up, pipeline parsing and error messages so that callers get Qt strings
 * and PlatformError, and frees the GError and debug text GStreamer hands out.
 */
#include "gst_support.h"

#include "platform_error.h"

#include <gst/gst.h>

namespace {

QString errorText(GError* error, const gchar* debug) {
    QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("Unknown error");
    if (debug)
        text += QStringLiteral(" (") + QString::fromUtf8(debug) + QLatin1Char(')');
    return text;
}

} // namespace

void GstSupport::init() {
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error))
        g_clear_error(&error);
}

GstElement* GstSupport::parseBin(const QString& description, const QString& what) {
    GError* error = nullptr;
    GstElement* bin =
        gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &error);
    if (!bin) {
        const QString text = errorText(error, nullptr);
        g_clear_error(&error);
        throw PlatformError(QStringLiteral("Cannot build the %1: %2").arg(what, text));
    }
    // The parser can return a usable bin and still set an error for a recoverable problem; the bin
    // is kept, and the error is freed so it does not leak.
    g_clear_error(&error);
    return bin;
}

QString GstSupport::messageError(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    const QString text = errorText(error, debug);
    g_clear_error(&error);
    g_free(debug);
    return text;
}
