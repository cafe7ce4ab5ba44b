/*
 * Keeps two desktop preferences, dark colours and animations, up to date from the portal's
 * Settings interface over D-Bus. The constructor takes a first guess from the palette, replaces it
 * with what the portal answers and then subscribes to changes. Initial reads and later signals
 * both pass through unwrap() and apply(), so a value is interpreted in one place.
 */
#include "portal_desktop_settings.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");

// The portal wraps the value in one or two variant layers depending on its version.
QVariant unwrap(QVariant value) {
    // Peels every layer that is already a QDBusVariant, so the depth does not matter.
    while (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // A nested variant can also arrive still marshalled as a QDBusArgument and has to be streamed
    // out.
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        QDBusVariant inner;
        arg >> inner;
        return inner.variant();
    }
    return value;
}

// Gives nullopt on an error reply, an empty reply or no answer within 500 ms; the caller then
// keeps the value it has.
std::optional<QVariant> readSetting(const QString& group, const QString& key) {
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << group << key;
    // Read once at start, before the first frame; the portal answers locally and fast.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return unwrap(reply.arguments().first());
}
} // namespace

PortalDesktopSettings::PortalDesktopSettings(QObject* parent)
    : DesktopSettings(parent) {
    // Lightness runs from 0 to 255, so a window colour below the middle counts as dark. This is
    // set first because it must hold when there is no bus or no portal.
    m_prefersDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    if (auto scheme = readSetting(appearanceGroup, QStringLiteral("color-scheme")))
        apply(appearanceGroup, QStringLiteral("color-scheme"), *scheme);
    if (auto animations = readSetting(interfaceGroup, QStringLiteral("enable-animations")))
        apply(interfaceGroup, QStringLiteral("enable-animations"), *animations);
    // The string-based SLOT form is what QDBusConnection::connect takes; its argument types must
    // match the slot's declaration.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void PortalDesktopSettings::onSettingChanged(const QString& group, const QString& key,
                                             const QDBusVariant& value) {
    apply(group, key, unwrap(value.variant()));
    // Emitted for each portal signal, also for keys that apply() ignores.
    emit changed();
}

void PortalDesktopSettings::apply(const QString& group, const QString& key, const QVariant& value) {
    if (group == appearanceGroup && key == QLatin1String("color-scheme")) {
        // 0: no preference, 1: dark, 2: light.
        const uint scheme = value.toUInt();
        // Any other value leaves m_prefersDark alone: a 0 at start keeps the palette's guess, and
        // a later 0 keeps the last scheme.
        if (scheme == 1 || scheme == 2)
            m_prefersDark = scheme == 1;
    } else if (group == interfaceGroup && key == QLatin1String("enable-animations")) {
        m_animationsEnabled = value.toBool();
    }
}
