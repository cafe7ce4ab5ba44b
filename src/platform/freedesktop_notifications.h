#pragma once

#include "notifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QPromise>

#include <chrono>
#include <memory>

// Notifications through org.freedesktop.Notifications on the session bus, with the action as
// the "default" one, which servers also give to a click on the notification. A notification
// nobody answers is given up after a while, as if it were closed: the next one comes the next
// day.
class FreedesktopNotifications : public QObject, public Notifications {
    Q_OBJECT
public:
    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                      std::chrono::milliseconds patience = std::chrono::hours(12));

    QCoro::Task<Answer> ask(Notification notification) override;

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    void answer(uint id, Answer answer);

    QDBusConnection m_bus;
    std::chrono::milliseconds m_patience;
    // The notifications shown and not answered yet, by id; an answer to any other id (another
    // program's notification) passes by.
    QHash<uint, std::shared_ptr<QPromise<Answer>>> m_waiting;
};
