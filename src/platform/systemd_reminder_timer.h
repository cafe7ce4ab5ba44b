#pragma once

#include "reminder_timer.h"

#include <QDBusConnection>
#include <QDBusMessage>

// The reminder as a systemd user timer and its service, written to the user's unit folder
// (~/.config/systemd/user) and enabled, started, stopped and disabled through the user
// manager's interface on the session bus.
class SystemdReminderTimer : public ReminderTimer {
public:
    // unitFolder: where the user manager reads the user's own units.
    SystemdReminderTimer(QString unitFolder, QDBusConnection bus = QDBusConnection::sessionBus());

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<> install(ReminderSchedule schedule, QString program) override;
    QCoro::Task<> remove() override;

    // ~/.config/systemd/user, or under $XDG_CONFIG_HOME.
    static QString userUnitFolder();

private:
    // The manager's reply to method with its arguments; throws PlatformError on an error other
    // than the harmless one named.
    QCoro::Task<QDBusMessage> call(QString method, QVariantList arguments,
                                   QString harmless = QString());
    // Stops and disables the timer and deletes both files; the manager is told last.
    QCoro::Task<> takeDown();

    QString m_unitFolder;
    QDBusConnection m_bus;
};
