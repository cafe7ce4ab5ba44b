#include "dbus_wake_lock.h"

#include "app_log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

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

} // namespace

DbusWakeLock::DbusWakeLock(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {}

DbusWakeLock::~DbusWakeLock() {
    release();
}

void DbusWakeLock::enable() {
    if (m_wanted)
        return;
    m_wanted = true;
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
    m_pending = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                onInhibitReply(*finished);
            });
}

void DbusWakeLock::onInhibitReply(QDBusPendingCall call) {
    m_pending = false;
    if (call.isError()) {
        const QString error = call.error().message();
        if (m_backend == Backend::ScreenSaver) {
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
    if (!m_wanted)
        release();
}

// Drops the held inhibition, if any; nothing waits for the reply.
void DbusWakeLock::release() {
    if (m_cookie) {
        QDBusMessage message = QDBusMessage::createMethodCall(
            screenSaverService, screenSaverPath, screenSaverService, QStringLiteral("UnInhibit"));
        message << *m_cookie;
        m_bus.asyncCall(message);
        m_cookie.reset();
    }
    if (m_portalHandle) {
        m_bus.asyncCall(QDBusMessage::createMethodCall(
            portalService, m_portalHandle->path(), QStringLiteral("org.freedesktop.portal.Request"),
            QStringLiteral("Close")));
        m_portalHandle.reset();
    }
}

void DbusWakeLock::markUnavailable(const QString& error) {
    m_backend = Backend::Unavailable;
    AppLog::warning(
        logSource,
        QStringLiteral("Screen wake lock unavailable, the display may sleep: %1").arg(error));
}
