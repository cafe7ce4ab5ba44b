/*
 * Sends one portal call and suspends a coroutine until the answer arrives or the portal's bus name
 * disappears. send() subscribes through listen() before it calls, subscribes again if the returned
 * handle differs, then waits on settled(), which onResponse() and the service watcher both emit
 * after setting their state. m_listening names the one path subscribed to at a time, so
 * stopListening() undoes exactly the last successful listen().
 */
#include "portal_request.h"

#include "platform_error.h"

#include <QCoro/QCoroDBus>
#include <QCoro/QCoroSignal>
#include <QDBusObjectPath>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Unique for the connection's life, which is all the portal asks of a token.
QString nextToken() {
    static uint counter = 0;
    return QStringLiteral("velamor%1").arg(++counter);
}

} // namespace

PortalRequest::PortalRequest(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_token(nextToken())
    , m_portalWatcher(portalService, m_bus, QDBusServiceWatcher::WatchForUnregistration) {
    // A portal that went away never answers: the request ends instead of waiting for ever.
    connect(&m_portalWatcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        m_portalGone = true;
        emit settled();
    });
}

PortalRequest::~PortalRequest() {
    stopListening();
}

QString PortalRequest::requestPath(const QString& uniqueName, const QString& token) {
    QString sender = uniqueName;
    sender.remove(u':').replace(u'.', u'_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

QCoro::Task<PortalRequest::Response> PortalRequest::send(QDBusMessage call) {
    const QString expected = requestPath(m_bus.baseService(), m_token);
    if (!listen(expected))
        throw PlatformError(QStringLiteral("cannot listen for the portal's answer: ") +
                            m_bus.lastError().message());
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        stopListening();
        throw PlatformError(reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
    }
    const QString handle = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    if (handle != expected) {
        // Whatever came on the path the portal does not use was not its answer.
        stopListening();
        m_response.reset();
        if (!listen(handle))
            throw PlatformError(QStringLiteral("cannot listen for the portal's answer: ") +
                                m_bus.lastError().message());
    }
    // The answer may have come while the call's reply was still awaited, and then there is nothing
    // to wait for. Both conditions are stored before settled() is emitted, so an emission that
    // nobody was awaiting is not lost.
    while (!m_response && !m_portalGone)
        co_await qCoro(this, &PortalRequest::settled);
    stopListening();
    // An answer that did arrive wins even if the portal has left the bus since.
    if (!m_response)
        throw PlatformError(QStringLiteral("the portal left the bus before it answered"));
    co_return *m_response;
}

void PortalRequest::onResponse(uint code, const QVariantMap& results) {
    // The first answer stands; a repeated signal cannot change what send() returns.
    if (m_response)
        return;
    m_response = Response{code, results};
    emit settled();
}

bool PortalRequest::listen(const QString& path) {
    // The slot is matched by its text signature: uint and QVariantMap are the signal's D-Bus types
    // u and a{sv}.
    if (!m_bus.connect(portalService, path, requestInterface, QStringLiteral("Response"), this,
                       SLOT(onResponse(uint, QVariantMap))))
        return false;
    m_listening = path;
    return true;
}

void PortalRequest::stopListening() {
    // Makes a second call harmless, as when the destructor runs after send() has finished.
    if (m_listening.isEmpty())
        return;
    m_bus.disconnect(portalService, m_listening, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
    m_listening.clear();
}
