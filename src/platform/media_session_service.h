#pragma once

#include "media_session_handler.h"

#include <QCoro/QCoroTask>

#include <functional>

struct MediaSessionConfig {
    QString channelId;
    QString channelName;
    QString notificationIcon;
    bool resumeOnClick = true;
    bool openAppOnClick = true;
    bool showBadge = false;
    bool ongoing = false;
    bool stopForegroundOnPause = true;
    std::chrono::seconds fastForwardInterval{10};
    std::chrono::seconds rewindInterval{10};
    bool preloadArtwork = false;
};

// Exposes a handler to the operating system's media controls.
class MediaSessionService {
public:
    using Builder = std::function<MediaSessionHandler*()>;
    virtual ~MediaSessionService() = default;
    // Builds the handler and publishes it; throws PlatformError when the service cannot start.
    virtual QCoro::Task<MediaSessionHandler*> init(Builder builder, MediaSessionConfig config) = 0;
};
