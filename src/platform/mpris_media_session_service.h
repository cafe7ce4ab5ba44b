#pragma once

#include "media_session_service.h"
#include "mpris_root_adaptor.h"

#include <QString>

#include <memory>

class QDBusConnection;
class QObject;

// The media session on the desktop: the handler published as an MPRIS player on the D-Bus
// session bus, so the desktop's media controls show and steer the session.
class MprisMediaSessionService : public MediaSessionService {
public:
    // On the session bus.
    explicit MprisMediaSessionService(MprisApplicationActions actions);
    MprisMediaSessionService(MprisApplicationActions actions, const QDBusConnection& connection);
    ~MprisMediaSessionService() override;

    // Throws PlatformError when the bus is unreachable or neither the player's name nor its
    // per-process instance name can be owned; nothing stays registered then.
    QCoro::Task<MediaSessionHandler*> init(Builder builder) override;

    // The bus name owned after init.
    QString busName() const { return m_busName; }

private:
    MprisApplicationActions m_actions;
    std::unique_ptr<QDBusConnection> m_connection;
    std::unique_ptr<QObject> m_object;
    QString m_busName;
};
