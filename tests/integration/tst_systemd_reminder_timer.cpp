/*
 * Runs SystemdReminderTimer against a fake user manager on the session bus and a temporary unit
 * folder. Outcomes are judged by three things: the unit files on disk, the calls the fake recorded
 * in order, and the captured log entries. The first test registers the fake under systemd's own
 * bus name and leaves it there, so the later tests depend on it having run. The one fake is shared
 * by all tests and is reset between them by init().
 */
#include "await_task.h"
#include "log_capture.h"

#include "platform/platform_error.h"
#include "platform/reminder_units.h"
#include "platform/systemd_reminder_timer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString managerService = QStringLiteral("org.freedesktop.systemd1");
const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");

const QString logSource = QStringLiteral("SystemdReminderTimer");

// Whether the reminder logged an entry starting with message, and (when given) with this error.
bool logged(const LogCapture& log, const QString& message, const QString& error = {}) {
    // An entry without an error counts as having an empty one, so it cannot match when the caller
    // asks for a particular error text.
    for (const LogEntry& entry : log.from(logSource))
        if (entry.message.startsWith(message) &&
            (error.isEmpty() || entry.error.value_or(QString()).contains(error)))
            return true;
    return false;
}

QString read(const QString& path) {
    // A file that cannot be opened reads as empty, so a missing unit file shows up as a failed
    // contains() check in the test.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The user manager as far as the reminder uses it: it notes each call with its arguments, and
// fails the one it is told to.
class FakeSystemdManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
    Q_PROPERTY(QString Version READ version)
public:
    // One string per call, the method name followed by its arguments, in order of arrival. Refused
    // calls are listed too.
    QStringList calls;
    // Matched as a prefix of the recorded text: "StopUnit" refuses "StopUnit
    // velamor-reminder.timer replace". Empty refuses nothing.
    QString failing;
    QString failingWith = QStringLiteral("org.freedesktop.systemd1.Failed");
    // Units the manager has loaded and not stopped since.
    QStringList running;

    QString version() const { return QStringLiteral("252"); }

public slots:
    void Reload() { note(QStringLiteral("Reload")); }
    bool EnableUnitFiles(const QStringList& files, bool runtime, bool force) {
        note(QStringLiteral("EnableUnitFiles %1 %2 %3")
                 .arg(files.join(u','), runtime ? "runtime" : "persistent",
                      force ? "force" : "no-force"));
        return true;
    }
    void DisableUnitFiles(const QStringList& files, bool runtime) {
        note(QStringLiteral("DisableUnitFiles %1 %2")
                 .arg(files.join(u','), runtime ? "runtime" : "persistent"));
    }
    QDBusObjectPath RestartUnit(const QString& name, const QString& mode) {
        // A restart of a unit that already runs adds no second entry, so a single StopUnit is
        // enough to take it out again.
        if (note(QStringLiteral("RestartUnit %1 %2").arg(name, mode)) && !running.contains(name))
            running << name;
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/1"));
    }
    QDBusObjectPath StopUnit(const QString& name, const QString& mode) {
        // note() comes first: when it refuses, the right side is skipped, so running stays as it
        // was and no second error reply is sent.
        if (note(QStringLiteral("StopUnit %1 %2").arg(name, mode)) && !running.removeOne(name))
            sendErrorReply(QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"),
                           QStringLiteral("Unit %1 not loaded.").arg(name));
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/systemd1/job/2"));
    }

private:
    // Whether the call goes through.
    bool note(const QString& call) {
        // Recorded before the refusal is decided, so tests can also see the call that failed.
        calls << call;
        if (!failing.isEmpty() && call.startsWith(failing)) {
            // Sending the error marks the reply as handled, so Qt drops whatever the slot returns
            // afterwards.
            sendErrorReply(failingWith, QStringLiteral("Refused by the test"));
            return false;
        }
        return true;
    }
};

class TstSystemdReminderTimer : public QObject {
    Q_OBJECT

    QDBusConnection m_bus = QDBusConnection::sessionBus();
    FakeSystemdManager m_manager;
    // Replaced before each test; the old folder is deleted with its contents.
    std::unique_ptr<QTemporaryDir> m_home;

    // Nothing in the tests creates this subfolder, so install() has to work when it does not exist
    // yet.
    QString unitFolder() const { return m_home->filePath(QStringLiteral("systemd/user")); }
    QString unit(const QString& name) const { return unitFolder() + u'/' + name; }
    QStringList unitFiles() const {
        // Hidden files are included so that a leftover dot file would be noticed. Sorting by name
        // keeps the comparison independent of disk order, and a folder that does not exist gives
        // an empty list.
        return QDir(unitFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so a refusal
    // set by one row does not reach the next.
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        m_manager.calls.clear();
        m_manager.failing.clear();
        m_manager.running.clear();
    }

    // Where no user manager runs, the reminder says so instead of failing later.
    void unavailableWithoutAManager() {
        // Needs a bus on which nobody owns the name; with a real user manager there, this fails.
        // It also has to come before the registration below.
        QVERIFY(!m_bus.interface()->isServiceRegistered(managerService));
        SystemdReminderTimer timer(unitFolder(), m_bus);
        LogCapture log;
        QVERIFY(!awaitTask(timer.isAvailable()));
        QVERIFY(logged(log, QStringLiteral("No systemd user manager")));

        // The object goes up before the name, so whoever sees the name appear can already call the
        // object.
        QVERIFY(m_bus.registerObject(managerPath, &m_manager,
                                     QDBusConnection::ExportAllSlots |
                                         QDBusConnection::ExportAllProperties));
        QVERIFY(m_bus.registerService(managerService));
        // The same timer answered no a moment ago, so isAvailable() must ask again rather than
        // keep its first answer.
        QVERIFY(awaitTask(timer.isAvailable()));
    }

    void installWritesEnablesAndStartsTheTimer() {
        SystemdReminderTimer timer(unitFolder(), m_bus);
        awaitTask(timer.install(ReminderSchedule(QTime(7, 30), {1, 3}),
                                QStringLiteral("/usr/bin/velamor")));
        QCOMPARE(unitFiles(), QStringList({ReminderUnits::serviceName, ReminderUnits::timerName}));
        // Days count from 1 for Monday, so {1, 3} gives "Mon,Wed". The newlines on both sides pin
        // the whole line, not just a part of it.
        QVERIFY(read(unit(ReminderUnits::timerName))
                    .contains(QStringLiteral("\nOnCalendar=Mon,Wed *-*-* 07:30:00\n")));
        QVERIFY(read(unit(ReminderUnits::serviceName))
                    .contains(QStringLiteral("\nExecStart=\"/usr/bin/velamor\" --remind\n")));
        QCOMPARE(m_manager.calls,
                 QStringList({"Reload", "EnableUnitFiles velamor-reminder.timer persistent force",
                              "RestartUnit velamor-reminder.timer replace"}));

        // Another time replaces the first, and the running timer is started again to take it.
        m_manager.calls.clear();
        awaitTask(timer.install(ReminderSchedule(QTime(21, 0), {6, 7}),
                                QStringLiteral("/usr/bin/velamor")));
        QVERIFY(read(unit(ReminderUnits::timerName))
                    .contains(QStringLiteral("\nOnCalendar=Sat,Sun *-*-* 21:00:00\n")));
        QCOMPARE(m_manager.calls.last(),
                 QStringLiteral("RestartUnit velamor-reminder.timer replace"));
    }

    void removeLeavesNothing() {
        SystemdReminderTimer timer(unitFolder(), m_bus);
        awaitTask(timer.install(ReminderSchedule(), QStringLiteral("/usr/bin/velamor")));
        m_manager.calls.clear();
        awaitTask(timer.remove());
        QCOMPARE(unitFiles(), QStringList());
        // The order is part of the check: stop, then disable, then the reload.
        QCOMPARE(m_manager.calls,
                 QStringList({"StopUnit velamor-reminder.timer replace",
                              "DisableUnitFiles velamor-reminder.timer persistent", "Reload"}));
        QCOMPARE(m_manager.running, QStringList());

        // Removing what is not there (a second time, or after the manager restarted) is fine.
        awaitTask(timer.remove());
        // With running already empty, the fake answered StopUnit with NoSuchUnit. remove() must
        // take that as done, although another error from the same call makes it throw, as
        // aRefusedStopKeepsTheFilesAndSaysSo() shows.
        QCOMPARE(unitFiles(), QStringList());
    }

    // A manager that refuses a step leaves no file behind, and the failure reaches the caller.
    void aRefusedInstallLeavesNothing_data() {
        // Each value goes into the fake's failing prefix, one row for each call install() makes.
        QTest::addColumn<QString>("failing");
        QTest::newRow("reload") << "Reload";
        QTest::newRow("enable") << "EnableUnitFiles";
        QTest::newRow("start") << "RestartUnit";
    }

    void aRefusedInstallLeavesNothing() {
        QFETCH(QString, failing);
        m_manager.failing = failing;
        SystemdReminderTimer timer(unitFolder(), m_bus);
        LogCapture log;
        QVERIFY_THROWS_EXCEPTION(
            PlatformError,
            awaitTask(timer.install(ReminderSchedule(), QStringLiteral("/usr/bin/velamor"))));
        // The files must be gone once the exception arrives, so this compares once, while the
        // clean-up calls are polled for because they may come later. In the reload row the final
        // Reload is refused as well, yet it is still listed.
        QCOMPARE(unitFiles(), QStringList());
        // An enable's link goes too, and the manager forgets the files.
        QTRY_COMPARE(m_manager.calls.mid(m_manager.calls.size() - 2),
                     QStringList({"DisableUnitFiles velamor-reminder.timer persistent", "Reload"}));
        // The error text comes from the fake's reply, so this shows that the manager's own message
        // reaches the log.
        QVERIFY(logged(log, QStringLiteral("The reminder could not be set"),
                       QStringLiteral("Refused by the test")));
    }

    // What systemd could not run is never written.
    void anUnfitProgramOrNoDayIsRefusedUpFront() {
        SystemdReminderTimer timer(unitFolder(), m_bus);
        QVERIFY_THROWS_EXCEPTION(
            PlatformError,
            awaitTask(timer.install(ReminderSchedule(), QStringLiteral("/opt/a\"b/velamor"))));
        QVERIFY_THROWS_EXCEPTION(PlatformError,
                                 awaitTask(timer.install(ReminderSchedule(QTime(7, 0), {}),
                                                         QStringLiteral("/usr/bin/velamor"))));
        QCOMPARE(unitFiles(), QStringList());
        // An empty list means that both installs were refused before the manager was called at
        // all.
        QCOMPARE(m_manager.calls, QStringList());
    }

    void aRefusedStopKeepsTheFilesAndSaysSo() {
        SystemdReminderTimer timer(unitFolder(), m_bus);
        awaitTask(timer.install(ReminderSchedule(), QStringLiteral("/usr/bin/velamor")));
        // This refusal carries the general Failed error, not NoSuchUnit, so remove() has to report
        // it.
        m_manager.failing = QStringLiteral("StopUnit");
        LogCapture log;
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(timer.remove()));
        QVERIFY(logged(log, QStringLiteral("The reminder could not be removed")));
        QCOMPARE(unitFiles(), QStringList({ReminderUnits::serviceName, ReminderUnits::timerName}));
    }
};

// Gives the tests a core application, and with it an event loop for D-Bus, without needing a
// display.
QTEST_GUILESS_MAIN(TstSystemdReminderTimer)
#include "tst_systemd_reminder_timer.moc"
