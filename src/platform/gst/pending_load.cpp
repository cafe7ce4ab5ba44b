/*
 * Lets an await pass at once when the load settled earlier, otherwise queues the waiter's
 * resumption; either way a stored error is thrown.
 */
#include "pending_load.h"

#include "platform/platform_error.h"

void PendingLoad::Awaiter::await_resume() const {
    if (load->m_error)
        throw PlatformError(*load->m_error);
}

void PendingLoad::settle(QObject* context, std::optional<QString> error) {
    m_error = std::move(error);
    m_settled = true;
    if (m_waiter)
        QMetaObject::invokeMethod(
            context, [waiter = m_waiter] { waiter.resume(); }, Qt::QueuedConnection);
}
