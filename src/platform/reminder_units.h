#pragma once

#include "models/reminder_schedule.h"

#include <QString>

#include <optional>

// The systemd user units that ring the daily reminder: a timer at the schedule's times and the
// service it starts, which runs the program with --remind.
class ReminderUnits {
public:
    static inline const QString timerName = QStringLiteral("velamor-reminder.timer");
    static inline const QString serviceName = QStringLiteral("velamor-reminder.service");

    static QString timer(const ReminderSchedule& schedule);
    // Nothing for a path systemd cannot run: relative, or holding a quote, a backslash or a line
    // break.
    static std::optional<QString> service(const QString& executable);
};
