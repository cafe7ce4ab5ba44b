#pragma once

#include "journal_entry.h"

#include <QDate>
#include <QList>
#include <QTimeZone>

#include <chrono>

// The journal's totals as seen at one moment in one time zone. A session belongs wholly to the
// calendar day on which it started; days are calendar dates, never spans of 24 hours, so a
// daylight-saving change moves nothing from one day to the next.
struct JournalStatistics {
    struct Day {
        QDate date;
        std::chrono::milliseconds practised{0};
        bool operator==(const Day&) const = default;
    };

    static constexpr int chartDays = 30;

    std::chrono::milliseconds today{0};
    // Monday to Sunday.
    std::chrono::milliseconds thisWeek{0};
    std::chrono::milliseconds total{0};
    // Consecutive days with at least one completed session, up to today; a day without one yet
    // does not break the run until it is over.
    int streakDays = 0;
    // The last chartDays days, oldest first, today last.
    QList<Day> days;

    static JournalStatistics compute(const QList<JournalEntry>& entries, const QDateTime& now,
                                     const QTimeZone& zone);
};
