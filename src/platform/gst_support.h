#pragma once

#include <QString>

struct _GstElement;
struct _GstMessage;

// What the GStreamer services share: building a bin from a description and reading errors.
namespace GstSupport {

// A bin whose unlinked pads are ghosted; throws PlatformError naming what, when it cannot be
// built (an element missing from the installation).
_GstElement* parseBin(const QString& description, const QString& what);

// The text of an error message, with its debug details.
QString messageError(_GstMessage* message);

} // namespace GstSupport
