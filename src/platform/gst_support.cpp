/*
 * Turns GStreamer's C error reporting into QString and PlatformError for the services that build
 * pipelines. The functions share one pattern: null pointers go in, the library fills them, and
 * GstPtr takes them over before any text is read. No state is kept between calls.
 */
#include "gst_support.h"

#include "platform/gst/gst_ptr.h"
#include "platform_error.h"

namespace {

QString errorText(const GError* error, const gchar* debug) {
    QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("Unknown error");
    if (debug)
        text += QStringLiteral(" (") + QString::fromUtf8(debug) + QLatin1Char(')');
    return text;
}

} // namespace

void GstSupport::init() {
    GError* failure = nullptr;
    // A failure shows up later as missing elements; its text is not needed.
    gst_init_check(nullptr, nullptr, &failure);
    const GstPtr<GError> error(failure);
}

GstElement* GstSupport::parseBin(const QString& description, const QString& what) {
    GError* failure = nullptr;
    GstElement* bin =
        gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &failure);
    const GstPtr<GError> error(failure);
    // Only a null bin counts as failure; an error set beside a usable bin is not reported.
    if (!bin)
        throw PlatformError(
            QStringLiteral("Cannot build the %1: %2").arg(what, errorText(error.get(), nullptr)));
    return bin;
}

QString GstSupport::messageError(GstMessage* message) {
    GError* failure = nullptr;
    gchar* details = nullptr;
    // The message must be of type GST_MESSAGE_ERROR, as the parse call requires.
    gst_message_parse_error(message, &failure, &details);
    const GstPtr<GError> error(failure);
    const GstPtr<gchar> debug(details);
    return errorText(error.get(), debug.get());
}

std::pair<QString, QString> GstSupport::errorParts(GstMessage* message) {
    GError* failure = nullptr;
    gchar* details = nullptr;
    gst_message_parse_error(message, &failure, &details);
    const GstPtr<GError> error(failure);
    const GstPtr<gchar> debug(details);
    // Without debug details the second part is a null QString, whereas errorText() leaves out the
    // parentheses.
    return {error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error"),
            QString::fromUtf8(debug.get())};
}
