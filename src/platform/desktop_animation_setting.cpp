#include "desktop_animation_setting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

bool desktopAnimationsEnabled() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return true;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"),
        QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    // Asked once per view; a missing portal answers at once, a hung one must not stall the UI.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return true;
    QVariant value = reply.arguments().constFirst();
    // Read returns the value wrapped in one or two variants depending on the portal version.
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.userType() == QMetaType::Bool ? value.toBool() : true;
}
