/*
 * Records each install and remove before deciding whether it fails, so refused calls appear in the
 * log too.
 */
#include "fake_reminder_timer.h"

#include "platform/platform_error.h"

QCoro::Task<bool> FakeReminderTimer::isAvailable() {
    co_return m_available;
}

QCoro::Task<> FakeReminderTimer::install(ReminderSchedule schedule, QString program) {
    m_calls << QStringLiteral("install %1 %2").arg(schedule.onCalendar(), program);
    if (m_failing) {
        // As the real one: a failed install leaves nothing ringing.
        m_installed.reset();
        throw PlatformError(QStringLiteral("Refused by the test"));
    }
    m_installed = schedule;
    co_return;
}

QCoro::Task<> FakeReminderTimer::remove() {
    m_calls << QStringLiteral("remove");
    // Unlike a failed install, a failed removal keeps the installed schedule, so what rang before
    // still rings.
    if (m_failing)
        throw PlatformError(QStringLiteral("Refused by the test"));
    m_installed.reset();
    co_return;
}
