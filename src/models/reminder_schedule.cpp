/*
 * Holds the week as a seven-bit mask: construction fills it, ringsOn tests it, and the day list
 * and timer text are expanded from it, Monday first.
 */
#include "reminder_schedule.h"

#include <QStringList>

// An invalid time becomes 07:00. A repeated day sets the same bit again; days 1 and 3 give 1 | 4 =
// 5.
ReminderSchedule::ReminderSchedule(QTime time, const QList<Weekday>& days)
    : m_time(time.isValid() ? QTime(time.hour(), time.minute()) : QTime(7, 0))
    , m_days(0) {
    for (const Weekday day : days)
        if (day >= 1 && day <= 7)
            m_days |= std::uint8_t(1u << (day - 1));
}

ReminderSchedule ReminderSchedule::withDayMask(QTime time, qint64 mask) {
    ReminderSchedule schedule(time, {});
    schedule.m_days = std::uint8_t(mask & 0x7f);
    return schedule;
}

QList<ReminderSchedule::Weekday> ReminderSchedule::days() const {
    QList<Weekday> days;
    for (Weekday day = 1; day <= 7; ++day)
        if (ringsOn(day))
            days << day;
    return days;
}

bool ReminderSchedule::ringsOn(Weekday day) const {
    return day >= 1 && day <= 7 && (m_days & (1u << (day - 1))) != 0;
}

QString ReminderSchedule::onCalendar() const {
    static const char* const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QStringList days;
    // Every day needs no list; systemd reads a missing weekday as any.
    if (m_days != 0x7f)
        for (const Weekday day : this->days())
            days << QLatin1String(names[day - 1]);
    const QString time = m_time.toString(QStringLiteral("HH:mm:00"));
    // A mask of 0 leaves the list empty too and would read as every day, so ringsOnNoDay() has to
    // be ruled out before calling.
    return days.isEmpty() ? QStringLiteral("*-*-* ") + time
                          : days.join(u',') + QStringLiteral(" *-*-* ") + time;
}
