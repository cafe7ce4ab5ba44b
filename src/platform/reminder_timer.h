#pragma once

#include "models/reminder_schedule.h"

#include <QCoro/QCoroTask>
#include <QString>

// The desktop's own scheduler, which runs the program with --remind at a schedule's times even
// when the program is not running. Every operation either completes or throws PlatformError;
// an install that fails leaves nothing of itself behind.
class ReminderTimer {
public:
    virtual ~ReminderTimer() = default;

    // Whether the scheduler runs for this user.
    virtual QCoro::Task<bool> isAvailable() = 0;
    // Rings at the schedule's times from now on, in place of what was installed before.
    // program: the absolute path of the program to run.
    virtual QCoro::Task<> install(ReminderSchedule schedule, QString program) = 0;
    // Rings no more, and every file install made is gone.
    virtual QCoro::Task<> remove() = 0;
};
