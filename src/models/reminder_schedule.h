#pragma once

#include <QString>
#include <QTime>

#include <cstdint>

// When the daily reminder rings: a time of day, on some days of the week. Immutable.
class ReminderSchedule {
public:
    // Qt's numbering: 1 is Monday, 7 is Sunday.
    using Weekday = int;

    // 07:00 every day.
    ReminderSchedule() = default;
    // time is taken to the minute; days outside 1..7 are ignored.
    ReminderSchedule(QTime time, const QList<Weekday>& days);
    // The days as dayMask() gives them; bits above Sunday's are ignored.
    static ReminderSchedule withDayMask(QTime time, qint64 mask);

    QTime time() const { return m_time; }
    QList<Weekday> days() const;
    bool ringsOn(Weekday day) const;
    bool ringsOnNoDay() const { return m_days == 0; }
    // Bit d-1 set for day d, Monday first: how the preferences keep the days.
    qint64 dayMask() const { return m_days; }

    // The calendar event of a systemd timer: "Mon,Wed *-*-* 07:30:00". A schedule that rings on
    // no day has none; it is never installed.
    QString onCalendar() const;

    bool operator==(const ReminderSchedule&) const = default;

private:
    QTime m_time{7, 0};
    // Bit d-1 set when day d rings.
    std::uint8_t m_days = 0x7f;
};
