/*
 * Runs the daily reminder against a fake notification server on the session bus, with in-memory
 * fakes for preferences and journal. Each test builds a Run, starts ring(), waits until the server
 * has recorded a notification, answers it with a D-Bus signal and then checks the outcome. The
 * server object is shared by the whole class and emptied before each test, which is why the first
 * notification of a test has the id 41. The task has to be started before the answer is sent and
 * awaited after it.
 */
#include "await_task.h"
#include "fake_journal_store.h"
#include "fake_preferences_store.h"
#include "log_capture.h"

#include "app/daily_reminder.h"
#include "models/stored_recordings.h"
#include "platform/freedesktop_notifications.h"
#include "platform/platform_error.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString serverService = QStringLiteral("org.freedesktop.Notifications");
const QString serverPath = QStringLiteral("/org/freedesktop/Notifications");

// Passed to ring() as the current day, so the results do not depend on the clock.
const QDate today(2027, 1, 3);

// The tests vary the start and the end kind; the rest is filler. The id is the start time as text,
// so two entries with the same start would share an id.
JournalEntry entry(const QDateTime& startedAt, JournalEndKind kind) {
    JournalEntry::Fields fields;
    fields.id = startedAt.toString(Qt::ISODate);
    fields.startedAt = startedAt;
    fields.endedAt = startedAt.addSecs(120);
    fields.title = QStringLiteral("Dumnezeu Tatăl");
    fields.repetitionsAsked = 2;
    fields.endKind = kind;
    return JournalEntry(fields);
}

QDateTime at(QDate day, int hour) {
    return QDateTime(day, QTime(hour, 0));
}

} // namespace

// A notification server as far as the reminder uses it: it keeps what it was asked to show.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // The arguments of one Notify call that the tests look at; the replaced id, the icon and the
    // timeout are dropped.
    struct Shown {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Shown> shown;
    bool refusing = false;

public slots:
    // The name and parameter types form the D-Bus signature (susssasa{sv}i) by which Qt matches an
    // incoming call to this slot, so the unused parameters must stay.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int) {
        if (refusing) {
            // Once an error reply is sent, Qt D-Bus ignores the slot's return value, so the 0
            // below never reaches the caller.
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                           QStringLiteral("No room for it"));
            return 0;
        }
        // Appended before the id is computed: the first notification gets 40 + 1 = 41, the second
        // 42.
        shown.append({appName, summary, body, actions, hints});
        // Ids that are not the first, to tell them apart from answers to other notifications.
        return uint(40 + shown.size());
    }
};

class TstDailyReminder : public QObject {
    Q_OBJECT

    QDBusConnection m_bus = QDBusConnection::sessionBus();
    FakeNotificationServer m_server;

    // Sends a signal as the notification server would, from the connection that owns its service
    // name. A successful send means the message was queued, not that a listener has received it.
    void emitSignal(const QString& name, const QVariantList& arguments) {
        QDBusMessage signal = QDBusMessage::createSignal(
            serverPath, QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(arguments);
        QVERIFY(m_bus.send(signal));
    }

    // One reminder with everything it works on. The callback given to ring() captures this, so a
    // Run must stay alive and in place until its task has finished.
    struct Run {
        FakePreferencesStore preferences;
        FakeJournalStore journal;
        FreedesktopNotifications notifications;
        bool withJournal = true;
        int opened = 0;

        // Twelve hours is far longer than a test lasts, so a run that expects an answer is not
        // ended by its patience running out.
        explicit Run(QList<JournalEntry> entries, QVariantMap values = {},
                     std::chrono::milliseconds patience = 12h)
            : preferences(std::move(values))
            , journal(std::move(entries))
            , notifications(QDBusConnection::sessionBus(), patience) {}

        // Reads withJournal at the moment of the call, so a test has to change it beforehand.
        QCoro::Task<DailyReminder::Outcome> ring() {
            return DailyReminder::ring({preferences, withJournal ? &journal : nullptr,
                                        notifications, [this] { ++opened; }},
                                       today);
        }
    };

private slots:
    // The object is registered before the name, so whoever finds the service also finds the
    // object. Registering the name fails if another server on the session bus already owns it, and
    // Qt Test then runs none of the tests.
    void initTestCase() {
        QVERIFY(m_bus.registerObject(serverPath, &m_server, QDBusConnection::ExportAllSlots));
        QVERIFY(m_bus.registerService(serverService));
    }

    // Qt Test calls this before every data row too, so each row starts counting ids at 41 and a
    // refusal set by one test does not leak into the next.
    void init() {
        m_server.shown.clear();
        m_server.refusing = false;
    }

    // Only a completed session dated today silences the reminder; the rows vary the day, the end
    // kind and the number of entries.
    void silentOnADayWithACompletedSession_data() {
        QTest::addColumn<QList<JournalEntry>>("entries");
        QTest::addColumn<bool>("reminds");
        QTest::newRow("nothing yet") << QList<JournalEntry>{} << true;
        QTest::newRow("completed this morning")
            << QList<JournalEntry>{entry(at(today, 6), JournalEndKind::Completed)} << false;
        QTest::newRow("completed yesterday")
            << QList<JournalEntry>{entry(at(today.addDays(-1), 21), JournalEndKind::Completed)}
            << true;
        QTest::newRow("stopped and interrupted today")
            << QList<JournalEntry>{entry(at(today, 7), JournalEndKind::Stopped),
                                   entry(at(today, 8), JournalEndKind::Interrupted)}
            << true;
        // The completed entry comes second and started earlier, so looking at the first or the
        // latest entry alone would wrongly remind.
        QTest::newRow("one completed among others")
            << QList<JournalEntry>{entry(at(today, 9), JournalEndKind::Stopped),
                                   entry(at(today, 7), JournalEndKind::Completed)}
            << false;
    }

    void silentOnADayWithACompletedSession() {
        QFETCH(QList<JournalEntry>, entries);
        QFETCH(bool, reminds);
        Run run(entries);
        QCoro::Task<DailyReminder::Outcome> ringing = run.ring();
        if (!reminds) {
            QCOMPARE(awaitTask(std::move(ringing)), DailyReminder::Outcome::AlreadyDoneToday);
            // Checked after the task has ended, when a notification would already have been sent.
            QCOMPARE(m_server.shown.size(), 0);
            return;
        }
        // Processes events until the Notify call has arrived; before that there is no notification
        // 41 to close.
        QTRY_COMPARE(m_server.shown.size(), 1);
        emitSignal(QStringLiteral("NotificationClosed"), {uint(41), uint(2)});
        QCOMPARE(awaitTask(std::move(ringing)), DailyReminder::Outcome::Closed);
        QCOMPARE(run.opened, 0);
    }

    // The notification names the session that is set; its one action, or a click, opens the
    // program, and an answer to another notification does not.
    void theNotificationSaysTheSessionAndOpensTheProgram_data() {
        // The expected body is repetitions × cycle length, then the formula's title. A length of
        // 45 seconds stays in seconds, while 180 becomes 3 min.
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("body");
        QTest::newRow("defaults") << QVariantMap{} << "1 × 1 min, Fără formulă";
        QTest::newRow("a formula, for women") << QVariantMap{{"repetitions", 2},
                                                             {"cycle_duration_seconds", 45},
                                                             {"formula_id", "formula1"},
                                                             {"is_male", false}}
                                              << "2 × 45 sec, Dumnezeu Tatăl";
        // The title is found by id: formula_id names recording_7, which is looked up in
        // custom_recordings. The recording's own 20 seconds do not show in the body, whose 3 min
        // come from the cycle length.
        const CustomRecording mine(QStringLiteral("recording_7"), QStringLiteral("Vocea mea"),
                                   QStringLiteral("/tmp/r7.m4a"), 20s, LocalDateTime::now());
        QTest::newRow("a recording")
            << QVariantMap{{"repetitions", 7},
                           {"cycle_duration_seconds", 180},
                           {"formula_id", "recording_7"},
                           {"custom_recordings", StoredRecordings::encode({mine})}}
            << "7 × 3 min, Vocea mea";
    }

    void theNotificationSaysTheSessionAndOpensTheProgram() {
        QFETCH(QVariantMap, values);
        QFETCH(QString, body);
        Run run({}, values);
        QCoro::Task<DailyReminder::Outcome> ringing = run.ring();
        QTRY_COMPARE(m_server.shown.size(), 1);
        const FakeNotificationServer::Shown& shown = m_server.shown.constFirst();
        QCOMPARE(shown.appName, QStringLiteral("Velamor"));
        QCOMPARE(shown.summary, QStringLiteral("E timpul pentru binecuvântare"));
        QCOMPARE(shown.body, body);
        // Actions travel as pairs of key and label, so these two strings are a single action;
        // "default" is the key that a click on the notification itself invokes.
        QCOMPARE(shown.actions, QStringList({"default", "Începe acum"}));
        QCOMPARE(shown.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("org.velamor.app"));

        // Ids 7 and 8 belong to no notification shown here. They are sent ahead of the real
        // answer, so mistaking the close of 8 for an answer would end the run as Closed instead of
        // Opened.
        emitSignal(QStringLiteral("ActionInvoked"), {uint(7), QStringLiteral("default")});
        emitSignal(QStringLiteral("NotificationClosed"), {uint(8), uint(2)});
        emitSignal(QStringLiteral("ActionInvoked"), {uint(41), QStringLiteral("default")});
        QCOMPARE(awaitTask(std::move(ringing)), DailyReminder::Outcome::Opened);
        QCOMPARE(run.opened, 1);
    }

    // No signal is sent, so the 50 ms patience is what ends the wait. The outcome is the same as
    // for a notification that was closed.
    void aNotificationNobodyAnswersIsGivenUp() {
        Run run({}, {}, 50ms);
        QCOMPARE(awaitTask(run.ring()), DailyReminder::Outcome::Closed);
        QCOMPARE(m_server.shown.size(), 1);
        QCOMPARE(run.opened, 0);
    }

    // ring() gets a null journal here, unlike the empty journal of the "nothing yet" row.
    void noJournalYetReminds() {
        Run run({});
        run.withJournal = false;
        QCoro::Task<DailyReminder::Outcome> ringing = run.ring();
        QTRY_COMPARE(m_server.shown.size(), 1);
        // Reason 1 here and reason 2 in the earlier test both lead to Closed.
        emitSignal(QStringLiteral("NotificationClosed"), {uint(41), uint(1)});
        QCOMPARE(awaitTask(std::move(ringing)), DailyReminder::Outcome::Closed);
    }

    void anUnreadableJournalStillReminds() {
        Run run({});
        run.journal.setReadsFail(true);
        // Capturing starts before ring(), so a message logged as soon as the task starts is not
        // missed.
        LogCapture log;
        QCoro::Task<DailyReminder::Outcome> ringing = run.ring();
        QTRY_COMPARE(m_server.shown.size(), 1);
        QVERIFY(log.contains(QStringLiteral("DailyReminder"),
                             QStringLiteral("The journal could not be read")));
        emitSignal(QStringLiteral("NotificationClosed"), {uint(41), uint(1)});
        QCOMPARE(awaitTask(std::move(ringing)), DailyReminder::Outcome::Closed);
    }

    // An error reply from the server surfaces as a PlatformError when the task is awaited, rather
    // than as an outcome, and the program is not opened.
    void aRefusedNotificationIsAFailure() {
        m_server.refusing = true;
        Run run({});
        LogCapture log;
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(run.ring()));
        QVERIFY(log.contains(QStringLiteral("FreedesktopNotifications"),
                             QStringLiteral("The notification could not be shown")));
        QCOMPARE(run.opened, 0);
    }
};

// Provides the event loop that D-Bus needs without requiring a display. The Q_OBJECT classes are
// defined in a .cpp file, so moc's output has to be included after them.
QTEST_GUILESS_MAIN(TstDailyReminder)
#include "tst_daily_reminder.moc"
