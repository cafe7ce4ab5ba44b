/*
 * Feeds short text lines such as "2026-12-14 23:50 20 completed" into journal entries and checks
 * the totals, the streak and the per-day chart computed from them for one fixed zone. The lines
 * and "now" are given in local time, but the entries store UTC, so the computation has to find the
 * calendar day by itself. The data rows sit where that is hardest: around midnight, at the turn of
 * the week and on both clock changes. The last test checks the practised time of single entries,
 * without any statistics.
 */
#include "models/journal_statistics.h"

#include <QTest>

using namespace std::chrono;

namespace {

// Bucharest moves its clocks on 29 March 2026 (03:00 becomes 04:00) and on 25 October 2026
// (04:00 becomes 03:00).
const QTimeZone zone("Europe/Bucharest");

// The parsed value only carries the digits; its date and time are read again in the zone. Used
// directly, it would be in the zone of the machine running the test, and the results would differ
// from one machine to another.
QDateTime local(const QString& text) {
    const QDateTime naive = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
    return QDateTime(naive.date(), naive.time(), zone);
}

// "2026-12-14 23:50 20 completed": local start, minutes practised, how it ended.
JournalEntry entry(const QString& text) {
    // The four parts are read by position without a check, so a line must have them all. An ending
    // other than "completed" gives Stopped. The line "2026-12-14 23:50 20 completed" starts at
    // 21:50 UTC and ends at 22:10 UTC, with 20 minutes elapsed.
    const QStringList parts = text.split(QLatin1Char(' '));
    const QDateTime start = local(parts[0] + QLatin1Char(' ') + parts[1]);
    const int minutes = parts[2].toInt();
    const JournalEndKind kind = parts[3] == QLatin1String("completed") ? JournalEndKind::Completed
                                                                       : JournalEndKind::Stopped;
    return JournalEntry({.id = text,
                         .startedAt = start.toUTC(),
                         .endedAt = start.toUTC().addSecs(minutes * 60),
                         .endKind = kind,
                         .elapsed = minutes * 1min});
}

QList<JournalEntry> entries(const QStringList& texts) {
    QList<JournalEntry> result;
    for (const QString& text : texts)
        result << entry(text);
    return result;
}

} // namespace

class TestJournalStatistics : public QObject {
    Q_OBJECT

private slots:
    void totalsAndStreak_data() {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<int>("todayMinutes");
        QTest::addColumn<int>("weekMinutes");
        QTest::addColumn<int>("totalMinutes");
        QTest::addColumn<int>("streak");

        QTest::newRow("empty") << "2026-12-15 10:00" << QStringList{} << 0 << 0 << 0 << 0;
        // 15 December 2026 is a Tuesday, so Monday's 20 minutes are still in this week. The streak
        // is 1 although today has no session yet: a run that reaches yesterday is still alive.
        QTest::newRow("just before midnight is yesterday")
            << "2026-12-15 00:05" << QStringList{"2026-12-14 23:50 20 completed"} << 0 << 20 << 20
            << 1;
        QTest::newRow("just after midnight is today")
            << "2026-12-15 00:30" << QStringList{"2026-12-15 00:01 20 completed"} << 20 << 20 << 20
            << 1;
        // The session ends at 00:20 on the 15th, yet its 30 minutes are not split: all of them go
        // to the 14th and none to today.
        QTest::newRow("a session over midnight belongs to its start")
            << "2026-12-15 10:00" << QStringList{"2026-12-14 23:50 30 completed"} << 0 << 30 << 30
            << 1;
        // The 13th is a Sunday, so its 10 minutes are in the total but not in the week, while the
        // run goes on across the week's boundary.
        QTest::newRow("three days running, two minutes apart over midnight")
            << "2026-12-15 08:00"
            << QStringList{"2026-12-13 09:00 10 completed", "2026-12-14 23:59 10 completed",
                           "2026-12-15 00:01 10 completed"}
            << 10 << 20 << 30 << 3;
        QTest::newRow("a day without a session breaks the run")
            << "2026-12-15 08:00"
            << QStringList{"2026-12-12 09:00 10 completed", "2026-12-14 09:00 10 completed",
                           "2026-12-15 07:00 10 completed"}
            << 10 << 20 << 30 << 2;
        // Today's stopped 10 minutes count as time but do not make today part of the run, which is
        // therefore the 14th alone: the 13th has only a stopped session. The list runs from newest
        // to oldest here, so the result may not depend on ascending order.
        QTest::newRow("stopped sessions count as time, not for the run")
            << "2026-12-15 20:00"
            << QStringList{"2026-12-15 09:00 10 stopped", "2026-12-14 09:00 5 completed",
                           "2026-12-13 09:00 5 stopped"}
            << 10 << 15 << 20 << 1;
        QTest::newRow("nothing yesterday or today: no run")
            << "2026-12-15 20:00" << QStringList{"2026-12-13 09:00 10 completed"} << 0 << 0 << 10
            << 0;
        // 29 March is a Sunday and closes the week that began on the 23rd. The first session falls
        // one minute before that week, the second on its first minute, hence 7 of 17 minutes. The
        // last session is six days old, so there is no run.
        QTest::newRow("the week starts on Monday")
            << "2026-03-29 12:00"
            << QStringList{"2026-03-22 23:59 10 completed", "2026-03-23 00:00 7 completed"} << 0
            << 7 << 17 << 0;
        // Midnight of the 30th is only 23 hours after midnight of the 29th.
        QTest::newRow("spring change: a 23-hour day")
            << "2026-03-30 00:30"
            << QStringList{"2026-03-28 22:00 10 completed", "2026-03-29 01:30 10 completed",
                           "2026-03-29 23:30 10 completed", "2026-03-30 00:10 4 completed"}
            << 4 << 4 << 34 << 3;
        // The second session crosses the skipped hour: 12 minutes after 02:50 the clocks show
        // 04:02. It must count as 12 minutes, not 72.
        QTest::newRow("spring change: the night of the change itself")
            << "2026-03-29 04:30"
            << QStringList{"2026-03-28 23:45 10 completed", "2026-03-29 02:50 12 completed"} << 12
            << 12 + 10 << 22 << 2;
        // Midnight of the 26th is 25 hours after midnight of the 25th.
        QTest::newRow("autumn change: a 25-hour day")
            << "2026-10-25 23:30"
            << QStringList{"2026-10-24 23:59 10 completed", "2026-10-25 00:01 6 completed",
                           "2026-10-25 23:20 5 stopped"}
            << 11 << 21 << 21 << 2;
        // The 26th is a Monday, so the week is empty again while the run of the 24th and 25th
        // lives on. Stepping back 24 hours from midnight of the 26th reaches only 01:00 on the
        // 25th and would put the 00:30 session on the 24th, giving the wrong run.
        QTest::newRow("autumn change: just after the 25-hour day")
            << "2026-10-26 00:30"
            << QStringList{"2026-10-25 00:30 10 completed", "2026-10-24 23:30 10 completed"} << 0
            << 0 << 20 << 2;
    }
    void totalsAndStreak() {
        QFETCH(QString, now);
        QFETCH(QStringList, journal);
        QFETCH(int, todayMinutes);
        QFETCH(int, weekMinutes);
        QFETCH(int, totalMinutes);
        QFETCH(int, streak);

        const JournalStatistics stats =
            JournalStatistics::compute(entries(journal), local(now), zone);
        QCOMPARE(stats.today, minutes(todayMinutes));
        QCOMPARE(stats.thisWeek, minutes(weekMinutes));
        QCOMPARE(stats.total, minutes(totalMinutes));
        QCOMPARE(stats.streakDays, streak);
    }

    // The chart's days are calendar days in the zone, today last, also across a change.
    void chartDays() {
        // The sessions mark both edges of the chart: 1 March at 00:00 is the first minute of its
        // first day, and 28 February at 23:59 falls just outside. That one still counts in the
        // total: 20 + 5 + 3 + 40 = 68 minutes.
        const JournalStatistics stats = JournalStatistics::compute(
            entries({"2026-03-29 23:30 20 completed", "2026-03-30 00:15 5 completed",
                     "2026-03-01 00:00 3 completed", "2026-02-28 23:59 40 completed"}),
            local("2026-03-30 12:00"), zone);
        QCOMPARE(stats.days.size(), JournalStatistics::chartDays);
        QCOMPARE(stats.days.first().date, QDate(2026, 3, 1));
        QCOMPARE(stats.days.last().date, QDate(2026, 3, 30));
        // A step of exactly one day between neighbours rules out a date that is skipped or
        // repeated at the 23-hour day.
        for (int i = 1; i < stats.days.size(); ++i)
            QCOMPARE(stats.days[i - 1].date.daysTo(stats.days[i].date), 1);
        QCOMPARE(stats.days.last().practised, 5min);
        // Index 0 is 1 March, so index 28 is the 29th, the day of the change.
        QCOMPARE(stats.days[28].practised, 20min);
        QCOMPARE(stats.days.first().practised, 3min);
        QCOMPARE(stats.total, 68min);
    }

    // Pauses are not practice; the wall clock's times do not count, so an end before the start
    // (a clock set back a day) changes nothing, and more pause than time counts as nothing.
    void practisedTimeLeavesOutPauses() {
        // The first entry ends at 10:10 on the day before it starts, and still gives 600 s - 120 s
        // = 8 minutes. In the second, 60 s - 61 s would be negative and is held at zero.
        const QDateTime start = local("2026-12-15 10:00");
        QCOMPARE(JournalEntry({.startedAt = start,
                               .endedAt = start.addDays(-1).addSecs(600),
                               .paused = 120s,
                               .elapsed = 600s})
                     .practisedTime(),
                 8min);
        QCOMPARE(JournalEntry({.paused = 61s, .elapsed = 60s}).practisedTime(), 0ms);
    }
};

QTEST_GUILESS_MAIN(TestJournalStatistics)
#include "tst_journal_statistics.moc"
