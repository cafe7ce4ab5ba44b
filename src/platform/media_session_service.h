#pragma once

#include "media_session_handler.h"

#include <QCoro/QCoroTask>

#include <functional>

// Exposes a handler to the operating system's media controls.
class MediaSessionService {
public:
    using Builder = std::function<MediaSessionHandler*()>;
    virtual ~MediaSessionService() = default;
    // Builds the handler and publishes it; throws PlatformError when the service cannot start.
    virtual QCoro::Task<MediaSessionHandler*> init(Builder builder) = 0;
};
