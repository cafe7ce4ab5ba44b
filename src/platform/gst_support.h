#pragma once

#include <QString>

#include <utility>

struct _GstElement;
struct _GstMessage;

// What the GStreamer services share: building a bin from a description and reading errors.
namespace GstSupport {

// Initialises GStreamer, or waits for the thread that is doing it: safe from any thread. (Asking
// gst_is_initialized() first is not: it answers yes while another thread still loads the
// plugin registry, and elements are then missing.) A failed initialisation shows up as missing
// elements when a pipeline is built.
void init();

// A bin whose unlinked pads are ghosted; throws PlatformError naming what, when it cannot be
// built (an element missing from the installation).
_GstElement* parseBin(const QString& description, const QString& what);

// The text of an error message, with its debug details.
QString messageError(_GstMessage* message);
// The text of an error message and, apart, its debug details.
std::pair<QString, QString> errorParts(_GstMessage* message);

} // namespace GstSupport
