#pragma once

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// One call of a desktop portal method that answers later, through the Response signal of a
// Request object at /org/freedesktop/portal/desktop/request/SENDER/TOKEN. It listens there
// before the call goes out, so an answer that overtakes the call's reply is kept, and moves to
// the handle the call returns where an older portal chose another path. Only the portal's own
// signal on the request's path counts.
class PortalRequest : public QObject {
    Q_OBJECT
public:
    struct Response {
        // 0 done, 1 cancelled by the user, anything else a failure of the portal.
        uint code = 2;
        QVariantMap results;
    };

    explicit PortalRequest(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalRequest() override;

    // The handle_token the call's options must carry.
    QString token() const { return m_token; }
    // Where the portal answers the request with this token for the connection of that unique
    // name (":1.42" answers under "1_42").
    static QString requestPath(const QString& uniqueName, const QString& token);

    // Sends the portal method call and resolves with its answer. Throws PlatformError when the
    // call fails or the portal leaves the bus before answering.
    QCoro::Task<Response> send(QDBusMessage call);

signals:
    void settled();

private slots:
    void onResponse(uint code, const QVariantMap& results);

private:
    bool listen(const QString& path);
    void stopListening();

    QDBusConnection m_bus;
    QString m_token;
    QString m_listening; // the path subscribed to, if any
    QDBusServiceWatcher m_portalWatcher;
    std::optional<Response> m_response;
    bool m_portalGone = false;
};
