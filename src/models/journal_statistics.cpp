/*
 * Sums the practised time of all entries in one pass and then counts the streak backwards from the
 * days that had a completed session. Open and stopped sessions add to the times but not to the
 * streak.
 */
#include "journal_statistics.h"

#include <QSet>

using namespace std::chrono;

JournalStatistics JournalStatistics::compute(const QList<JournalEntry>& entries,
                                             const QDateTime& now, const QTimeZone& zone) {
    const QDate today = now.toTimeZone(zone).date();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back two days.
    const QDate weekStart = today.addDays(1 - today.dayOfWeek());
    const QDate firstChartDay = today.addDays(1 - chartDays);

    JournalStatistics result;
    // Filling every day up front keeps days without sessions in the chart and makes the index
    // computed below valid.
    for (int i = 0; i < chartDays; ++i)
        result.days.append({firstChartDay.addDays(i), 0ms});

    QSet<QDate> completedDays;
    for (const JournalEntry& entry : entries) {
        const QDate day = entry.fields().startedAt.toTimeZone(zone).date();
        const milliseconds practised = entry.practisedTime();
        result.total += practised;
        if (day == today)
            result.today += practised;
        if (day >= weekStart && day <= today)
            result.thisWeek += practised;
        // Day 0 is 29 days ago and today is index 29. An entry dated after today counts in the
        // total alone.
        if (day >= firstChartDay && day <= today)
            result.days[static_cast<int>(firstChartDay.daysTo(day))].practised += practised;
        if (entry.fields().endKind == JournalEndKind::Completed)
            completedDays.insert(day);
    }

    // With sessions completed yesterday and the day before but none today, counting starts
    // yesterday and gives 2.
    QDate day = completedDays.contains(today) ? today : today.addDays(-1);
    while (completedDays.contains(day)) {
        ++result.streakDays;
        day = day.addDays(-1);
    }
    return result;
}
