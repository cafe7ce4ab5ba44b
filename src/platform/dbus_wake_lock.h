#pragma once

#include "wake_lock.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>

#include <optional>

class QDBusPendingCall;
class QDBusPendingCallWatcher;

// Keeps the display awake through the session bus's screen saver inhibition, or the desktop
// portal's when no screen saver service answers. Requests are asynchronous. At most one
// inhibition is held; a release asked for while the inhibition is still being granted is carried
// out as soon as it arrives, also when the lock is gone by then. Destroying a held lock waits
// until its release is on the bus, as the program may end right after. Without either service
// every request is a no-op.
class DbusWakeLock : public QObject, public WakeLock {
    Q_OBJECT
public:
    explicit DbusWakeLock(QDBusConnection bus = QDBusConnection::sessionBus(),
                          QObject* parent = nullptr);
    ~DbusWakeLock() override;

    void enable() override;
    void disable() override;
    bool enabled() const override { return m_wanted; }

private:
    enum class Backend { ScreenSaver, Portal, Unavailable };

    void requestInhibit();
    void onInhibitReply(QDBusPendingCall call);
    void release();
    void markUnavailable(const QString& error);

    QDBusConnection m_bus;
    Backend m_backend = Backend::ScreenSaver;
    // Said once: later tries that find no service again stay quiet.
    bool m_unavailableReported = false;
    bool m_wanted = false;
    QDBusPendingCallWatcher* m_pending = nullptr; // the grant on its way, if any
    // The screen saver hands out a cookie; the portal a request object to close.
    std::optional<uint> m_cookie;
    std::optional<QDBusObjectPath> m_portalHandle;
};
