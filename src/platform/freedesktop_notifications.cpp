/*
 * Shows a notification over D-Bus and lets a coroutine wait for what the user does with it. Each
 * shown notification leaves a promise in a table under the id the server gave it. A bus signal or
 * the timeout, whichever comes first, takes the promise out and fulfils it, which resumes the
 * waiting coroutine.
 */
#include "freedesktop_notifications.h"

#include "app_log.h"
#include "platform_error.h"

#include <QDBusMessage>
#include <QTimer>
#include <QVariantMap>

#include <QCoro/QCoroDBus>
#include <QCoro/QCoroFuture>

#include <memory>

namespace {

const QString logSource = QStringLiteral("FreedesktopNotifications");
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus,
                                                   std::chrono::milliseconds patience)
    : m_bus(std::move(bus))
    , m_patience(patience) {
    // Listened to before any notification is shown, so no answer can come before the listener.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

QCoro::Task<Notifications::Answer> FreedesktopNotifications::ask(Notification notification) {
    QDBusMessage notify =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("org.velamor.app")}};
    // The 0 means that no earlier notification is replaced, and -1 leaves the display time to the
    // server. Actions go as pairs of key and label, so the label shown belongs to the key that
    // onActionInvoked compares.
    notify << QStringLiteral("Velamor") << uint(0) << QStringLiteral("velamor")
           << notification.summary << notification.body
           << QStringList{defaultAction, notification.actionLabel} << hints << int(-1);
    const QDBusMessage reply = co_await m_bus.asyncCall(notify);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        const QString error = reply.errorMessage();
        AppLog::error(logSource, QStringLiteral("The notification could not be shown"), error);
        throw PlatformError(error);
    }
    const uint id = reply.arguments().constFirst().toUInt();
    AppLog::info(logSource, QStringLiteral("Notification %1 shown").arg(id));
    // Resumed as the reply is taken, before the bus hands over its next message: no answer to
    // this notification can have come yet.
    auto promise = std::make_shared<QPromise<Answer>>();
    promise->start();
    m_waiting.insert(id, promise);
    // Lives in the coroutine's frame, so an answer that comes first ends the coroutine and the
    // timer with it.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, this, [this, id] { answer(id, Answer::Closed); });
    giveUp.start(m_patience);
    const QFuture<Answer> answered = promise->future();
    co_return co_await answered;
}

void FreedesktopNotifications::answer(uint id, Answer answer) {
    // Taking the entry out makes the first answer the only one: when a click is followed by the
    // closing signal for the same id, the second call finds a null promise and returns.
    const std::shared_ptr<QPromise<Answer>> promise = m_waiting.take(id);
    if (!promise)
        return;
    promise->addResult(answer);
    promise->finish();
}

void FreedesktopNotifications::onActionInvoked(uint id, const QString& action) {
    // Any other action key leaves the notification waiting.
    if (action == defaultAction)
        answer(id, Answer::Opened);
}

void FreedesktopNotifications::onNotificationClosed(uint id, uint) {
    answer(id, Answer::Closed);
}
