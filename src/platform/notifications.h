#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// What a notification says, and the one action it offers besides a click on it.
struct Notification {
    QString summary;
    QString body;
    QString actionLabel;

    bool operator==(const Notification&) const = default;
};

// The desktop's notifications. ask() shows one and resolves, on the main thread, once the user
// has answered it or it is gone; it throws PlatformError when none can be shown.
class Notifications {
public:
    enum class Answer {
        // The action, or a click on the notification.
        Opened,
        // Dismissed, expired, or closed by anyone else.
        Closed,
    };

    virtual ~Notifications() = default;

    virtual QCoro::Task<Answer> ask(Notification notification) = 0;
};
