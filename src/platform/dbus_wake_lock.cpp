#include "dbus_wake_lock.h"

#include "app_log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

namespace {

const QString logSource = QStringLiteral("DbusWakeLock");
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString applicationName = QStringLiteral("Velamor");
const QString reason = QStringLiteral("Ecranul rămâne aprins în timpul sesiunii");
// The portal's inhibit flag for the session going idle.
constexpr uint portalInhibitIdle = 8;
const QString busService = QStringLiteral("org.freedesktop.DBus");
const QString busPath = QStringLiteral("/org/freedesktop/DBus");
// The bus itself answers at once; a hung bus does not hold the end of the program for long.
constexpr int releaseTimeoutMs = 2000;

// Drops a held inhibition; nothing waits for the reply.
void releaseGrant(QDBusConnection& bus, const std::optional<uint>& cookie,
                  const std::optional<QDBusObjectPath>& portalHandle) {
    if (cookie) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("UnInhibit"));
        message << *cookie;
        bus.asyncCall(message);
    }
    // The portal has no cookie: the inhibition ends by calling Close on the request object whose
    // path it returned.
    if (portalHandle)
        bus.asyncCall(QDBusMessage::createMethodCall(
            portalService, portalHandle->path(), QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Close")));
}

} // namespace

DbusWakeLock::DbusWakeLock(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {}

DbusWakeLock::~DbusWakeLock() {
    const bool held = m_cookie || m_portalHandle;
    release();
    // The program may end as soon as the lock is gone, and the release would then never leave:
    // once the bus has answered a call made after it, it has the release too.
    if (held)
        m_bus.call(QDBusMessage::createMethodCall(busService, busPath, busService,
                                                  QStringLiteral("GetId")),
                   QDBus::Block, releaseTimeoutMs);
    if (!m_pending)
        return;
    // A grant still on its way is released when it arrives, by a watcher that outlives the lock;
    // otherwise the display would stay inhibited until the program leaves the bus.
    QDBusPendingCallWatcher* orphan = m_pending;
    orphan->setParent(nullptr);
    connect(orphan, &QDBusPendingCallWatcher::finished, orphan,
            [bus = m_bus, screenSaver = m_backend == Backend::ScreenSaver](
                QDBusPendingCallWatcher* call) mutable {
                call->deleteLater();
                if (call->isError())
                    return;
                if (screenSaver)
                    releaseGrant(bus, QDBusPendingReply<uint>(*call).value(), std::nullopt);
                else
                    releaseGrant(bus, std::nullopt,
                                 QDBusPendingReply<QDBusObjectPath>(*call).value());
            });
}

void DbusWakeLock::enable() {
    if (m_wanted)
        return;
    m_wanted = true;
    // A service that failed or never answered may be there by now (a desktop that started
    // late, a restarted screen saver): each session asks again, from the first backend.
    if (m_backend == Backend::Unavailable)
        m_backend = Backend::ScreenSaver;
    if (!m_pending && !m_cookie && !m_portalHandle)
        requestInhibit();
}

void DbusWakeLock::disable() {
    if (!m_wanted)
        return;
    m_wanted = false;
    // A grant still on its way is released when it arrives.
    release();
}

void DbusWakeLock::requestInhibit() {
    if (m_backend == Backend::Unavailable)
        return;
    if (!m_bus.isConnected()) {
        markUnavailable(QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage message;
    if (m_backend == Backend::ScreenSaver) {
        message = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath,
                                                 screenSaverService, QStringLiteral("Inhibit"));
        message << applicationName << reason;
    } else {
        message = QDBusMessage::createMethodCall(portalService, portalPath,
                                                 QStringLiteral("org.freedesktop.portal.Inhibit"),
                                                 QStringLiteral("Inhibit"));
        message << QString() << portalInhibitIdle
                << QVariantMap{{QStringLiteral("reason"), reason}};
    }
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    m_pending = watcher;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                onInhibitReply(*finished);
            });
}

void DbusWakeLock::onInhibitReply(QDBusPendingCall call) {
    // Cleared before anything else, since requestInhibit() below may store the portal's watcher
    // here.
    m_pending = nullptr;
    if (call.isError()) {
        const QString error = call.error().message();
        if (m_backend == Backend::ScreenSaver) {
            // The change is kept even when the lock is not wanted now, so the next enable() starts
            // with the portal.
            m_backend = Backend::Portal;
            if (m_wanted)
                requestInhibit();
        } else {
            markUnavailable(error);
        }
        return;
    }
    if (m_backend == Backend::ScreenSaver)
        m_cookie = QDBusPendingReply<uint>(call).value();
    else
        m_portalHandle = QDBusPendingReply<QDBusObjectPath>(call).value();
    // disable() ran while the call was out and found nothing to release, so the grant is given
    // back here.
    if (!m_wanted)
        release();
}

// Drops the held inhibition, if any.
void DbusWakeLock::release() {
    // Emptying both members while passing them on makes a second release() do nothing and lets
    // enable() ask again.
    releaseGrant(m_bus, std::exchange(m_cookie, std::nullopt),
                 std::exchange(m_portalHandle, std::nullopt));
}

void DbusWakeLock::markUnavailable(const QString& error) {
    m_backend = Backend::Unavailable;
    if (std::exchange(m_unavailableReported, true))
        return;
    AppLog::warning(
        logSource,
        QStringLiteral("Screen wake lock unavailable, the display may sleep: %1").arg(error));
}
