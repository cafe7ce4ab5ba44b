/*
 * Drives a reminder notifier with a fake preferences store and a fake scheduler, and compares what
 * it shows, what it stores and what the scheduler was told. Each test builds its own Fixture, from
 * stored values if it starts from an earlier run, and then calls the setters. The fake scheduler
 * keeps its calls as text, "install ..." or "remove", so a test can also prove that no call was
 * made.
 */
#include "fake_preferences_store.h"
#include "fake_reminder_timer.h"

#include "providers/reminder_notifier.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Nothing is run from this path; it just has to turn up at the end of the recorded install call.
const QString program = QStringLiteral("/usr/bin/velamor");

struct Fixture {
    explicit Fixture(QVariantMap stored = {})
        : prefs(std::move(stored))
        , notifier(prefs, timer, program) {}

    // Members are initialized in the order they are declared, and the notifier is built from the
    // store and the timer, so it must stay last. It is also destroyed first, while both still
    // exist.
    FakePreferencesStore prefs;
    std::shared_ptr<FakeReminderTimer> timer = std::make_shared<FakeReminderTimer>();
    ReminderNotifier notifier;

    // The word "nothing" lets a test compare one string whether or not a reminder is installed.
    QString installed() const {
        return timer->installed() ? timer->installed()->onCalendar() : QStringLiteral("nothing");
    }
    QVariantMap stored() const {
        QVariantMap values;
        for (const char* key : {"reminder_enabled", "reminder_time", "reminder_days"})
            values.insert(key, prefs.value(key));
        return values;
    }
};

// Minutes count from midnight, so 21:30 is 1290. Days are a bit mask from Monday in bit 0 to
// Sunday in bit 6: 0x1f is Monday to Friday, 0x41 Monday and Sunday.
QVariantMap storedAs(bool enabled, int minutes, int days) {
    return {{"reminder_enabled", enabled}, {"reminder_time", minutes}, {"reminder_days", days}};
}

} // namespace

class TstReminderNotifier : public QObject {
    Q_OBJECT
private slots:
    void offByDefaultAndTouchesNothing() {
        Fixture f;
        QVERIFY(!f.notifier.enabled());
        QCOMPARE(f.notifier.hour(), 7);
        QCOMPARE(f.notifier.minute(), 0);
        QCOMPARE(f.notifier.days(), QList<int>({1, 2, 3, 4, 5, 6, 7}));
        QCOMPARE(f.timer->calls(), QStringList());
        QCOMPARE(f.notifier.message(), QString());
    }

    // Each change shows at once, is kept, and the scheduler rings as shown.
    void everyChangeReachesTheSchedulerAndThePreferences() {
        Fixture f;
        QSignalSpy changes(&f.notifier, &ReminderNotifier::stateChanged);
        f.notifier.setEnabled(true);
        // With all seven days set, the weekday list is left out of the calendar text.
        QCOMPARE(f.timer->calls(), QStringList{"install *-*-* 07:00:00 " + program});
        QCOMPARE(f.stored(), storedAs(true, 7 * 60, 0x7f));

        f.notifier.setTime(21, 30);
        QCOMPARE(f.notifier.timeText(), QStringLiteral("21:30"));
        QCOMPARE(f.installed(), QStringLiteral("*-*-* 21:30:00"));
        // Clearing Sunday and then Saturday takes the mask from 0x7f over 0x3f to 0x1f.
        f.notifier.setRingsOn(7, false);
        f.notifier.setRingsOn(6, false);
        QCOMPARE(f.installed(), QStringLiteral("Mon,Tue,Wed,Thu,Fri *-*-* 21:30:00"));
        QCOMPARE(f.stored(), storedAs(true, 21 * 60 + 30, 0x1f));
        // One signal per setter call: switching on, the time and the two days.
        QCOMPARE(changes.size(), 4);

        f.notifier.setEnabled(false);
        QCOMPARE(f.timer->calls().last(), QStringLiteral("remove"));
        QCOMPARE(f.installed(), QStringLiteral("nothing"));
        QCOMPARE(f.stored(), storedAs(false, 21 * 60 + 30, 0x1f));

        // Off, a change is kept and the scheduler is not bothered.
        const qsizetype calls = f.timer->calls().size();
        f.notifier.setTime(6, 15);
        QCOMPARE(f.timer->calls().size(), calls);
        QCOMPARE(f.stored(), storedAs(false, 6 * 60 + 15, 0x1f));
    }

    void noDayRingsNothingAndSaysSo() {
        // Monday is the one day set, so clearing it leaves an empty mask. The installed reminder
        // must then be removed, though the switch stays on.
        Fixture f(storedAs(true, 8 * 60, 0x01));
        f.notifier.setRingsOn(1, false);
        QCOMPARE(f.notifier.message(), ReminderNotifier::noDayText);
        QVERIFY(f.notifier.enabled());
        QCOMPARE(f.timer->calls(), QStringList{"remove"});
        // As the switch stayed on, choosing a day is enough to install the reminder again.
        f.notifier.setRingsOn(3, true);
        QCOMPARE(f.notifier.message(), QString());
        QCOMPARE(f.installed(), QStringLiteral("Wed *-*-* 08:00:00"));
    }

    // What an earlier run set is shown as it was, and the scheduler, which holds it, is left be.
    void restoredFromThePreferences() {
        Fixture f(storedAs(true, 22 * 60 + 5, 0x41));
        QVERIFY(f.notifier.enabled());
        QCOMPARE(f.notifier.hour(), 22);
        QCOMPARE(f.notifier.minute(), 5);
        QCOMPARE(f.notifier.timeText(), QStringLiteral("22:05"));
        QCOMPARE(f.notifier.days(), QList<int>({1, 7}));
        QCOMPARE(f.notifier.ringingDays(),
                 QList<bool>({true, false, false, false, false, false, true}));
        QCOMPARE(f.timer->calls(), QStringList());
        f.notifier.setEnabled(false);
        QCOMPARE(f.timer->calls(), QStringList{"remove"});
    }

    void storedValuesOutOfRangeTakeTheDefaults() {
        // 1440 is one past the last minute of a day, 1439, so the time falls back to 7:00. An
        // empty mask is a valid choice and stays empty instead of becoming all seven days.
        Fixture f(storedAs(false, 24 * 60, 0));
        QCOMPARE(f.notifier.hour(), 7);
        QCOMPARE(f.notifier.days(), QList<int>());
        // Both calls are ignored as a whole: the hour stays 7, so the valid 12 is not taken over
        // either when its minute is 60.
        f.notifier.setTime(25, 0);
        f.notifier.setTime(12, 60);
        QCOMPARE(f.notifier.hour(), 7);
    }

    void aRefusedInstallShowsTheReminderOff() {
        Fixture f;
        f.timer->setFailing(true);
        f.notifier.setEnabled(true);
        QVERIFY(!f.notifier.enabled());
        QCOMPARE(f.notifier.message(), ReminderNotifier::notSetText);
        // The refusal is stored too, so a later start does not show a reminder that the scheduler
        // never accepted.
        QCOMPARE(f.stored().value("reminder_enabled"), QVariant(false));

        // The next try goes through.
        f.timer->setFailing(false);
        f.notifier.setEnabled(true);
        QVERIFY(f.notifier.enabled());
        QCOMPARE(f.notifier.message(), QString());
        QCOMPARE(f.installed(), QStringLiteral("*-*-* 07:00:00"));
    }

    // The scheduler still holds the reminder after a failed removal, so switch and preferences
    // both stay on to match it.
    void aRefusedRemovalShowsTheReminderStillOn() {
        Fixture f(storedAs(true, 9 * 60, 0x7f));
        f.timer->setFailing(true);
        f.notifier.setEnabled(false);
        QVERIFY(f.notifier.enabled());
        QCOMPARE(f.notifier.message(), ReminderNotifier::notRemovedText);
        QCOMPARE(f.stored(), storedAs(true, 9 * 60, 0x7f));
    }

    void withoutASchedulerItCannotBeTurnedOn() {
        Fixture f;
        f.timer->setAvailable(false);
        f.notifier.checkAvailability();
        // The answer may arrive later through the event loop, so this waits for it instead of
        // checking once.
        QTRY_VERIFY(!f.notifier.available());
        QCOMPARE(f.notifier.message(), ReminderNotifier::unavailableText);
        // Refused before the scheduler is asked, which is why the list of calls stays empty.
        f.notifier.setEnabled(true);
        QVERIFY(!f.notifier.enabled());
        QCOMPARE(f.timer->calls(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstReminderNotifier)
#include "tst_reminder_notifier.moc"
