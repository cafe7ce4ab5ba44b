#pragma once

#include "platform/reminder_timer.h"

#include <QStringList>

// The desktop's scheduler for tests: available, and holding what it was last told, until the
// test says otherwise. Each call completes at once, or fails while the test says so.
class FakeReminderTimer : public ReminderTimer {
public:
    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<> install(ReminderSchedule schedule, QString program) override;
    QCoro::Task<> remove() override;

    void setAvailable(bool available) { m_available = available; }
    void setFailing(bool failing) { m_failing = failing; }
    // "install <calendar> <program>" or "remove", in order.
    const QStringList& calls() const { return m_calls; }
    // What rings now; nothing when nothing does.
    std::optional<ReminderSchedule> installed() const { return m_installed; }

private:
    bool m_available = true;
    bool m_failing = false;
    QStringList m_calls;
    std::optional<ReminderSchedule> m_installed;
};
