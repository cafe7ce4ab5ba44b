/*
 * Puts a media-session handler on a D-Bus connection as an MPRIS player. init() builds the
 * handler, hangs the root and player adaptors on one plain object, registers that object and only
 * then claims a bus name, so a client that sees the name finds the object in place. The object is
 * kept as a member only once a name is owned, and the destructor takes its presence as the sign
 * that there is something to unregister.
 */
#include "mpris_media_session_service.h"

#include "mpris_player_adaptor.h"
#include "platform_error.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace {

const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kBusName = QStringLiteral("org.mpris.MediaPlayer2.velamor");

} // namespace

MprisMediaSessionService::MprisMediaSessionService(MprisApplicationActions actions)
    : MprisMediaSessionService(std::move(actions), QDBusConnection::sessionBus()) {}

MprisMediaSessionService::MprisMediaSessionService(MprisApplicationActions actions,
                                                   const QDBusConnection& connection)
    : m_actions(std::move(actions))
    , m_connection(std::make_unique<QDBusConnection>(connection)) {}

MprisMediaSessionService::~MprisMediaSessionService() {
    if (!m_object)
        return;
    m_connection->unregisterService(m_busName);
    m_connection->unregisterObject(kObjectPath);
}

QCoro::Task<MediaSessionHandler*> MprisMediaSessionService::init(Builder builder) {
    if (!m_connection->isConnected())
        throw PlatformError(QStringLiteral("No D-Bus session bus: ") +
                            m_connection->lastError().message());
    MediaSessionHandler* handler = builder();

    // Held locally until a name is owned: a throw below destroys it, and the two adaptors go with
    // it as its children.
    auto object = std::make_unique<QObject>();
    new MprisRootAdaptor(object.get(), m_actions);
    new MprisPlayerAdaptor(object.get(), handler, *m_connection, kObjectPath);
    if (!m_connection->registerObject(kObjectPath, object.get()))
        throw PlatformError(QStringLiteral("Cannot register %1 on the session bus: %2")
                                .arg(kObjectPath, m_connection->lastError().message()));

    // A second running copy takes the per-process name.
    const QString instance = kBusName + QStringLiteral(".instance") +
                             QString::number(QCoreApplication::applicationPid());
    // The plain name is tried first; with process id 4321 the second try ends in ".instance4321".
    for (const QString& name : {kBusName, instance}) {
        if (m_connection->registerService(name)) {
            m_busName = name;
            m_object = std::move(object);
            co_return handler;
        }
    }
    const QString reason = m_connection->lastError().message();
    // The object went up before a name was tried, so it has to come down again before the throw.
    m_connection->unregisterObject(kObjectPath);
    throw PlatformError(
        QStringLiteral("Cannot own %1 on the session bus: %2").arg(kBusName, reason));
}
