/*
 * Sets and removes a reminder by writing a timer and a service unit file and then asking the
 * systemd user manager, over D-Bus, to act on them. The manager works from what it last loaded, so
 * a Reload has to follow each change to the files. Both install and remove send their requests
 * through call, which turns an error reply into a PlatformError; they log it and rethrow it to the
 * caller. A failed install also deletes the files and asks the manager to forget them, while a
 * failed remove leaves the steps already done as they are.
 */
#include "systemd_reminder_timer.h"

#include "app_log.h"
#include "platform_error.h"
#include "reminder_units.h"
#include "save_whole_file.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <QCoro/QCoroDBus>

namespace {

const QString logSource = QStringLiteral("SystemdReminderTimer");
const QString managerService = QStringLiteral("org.freedesktop.systemd1");
const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString managerInterface = QStringLiteral("org.freedesktop.systemd1.Manager");
// The manager's answer when the timer it is asked to stop was never loaded.
const QString noSuchUnit = QStringLiteral("org.freedesktop.systemd1.NoSuchUnit");

// Only builds the message. The caller chooses whether to await the reply, as call does, or to send
// it and go on, as install's cleanup does.
QDBusMessage managerCall(const QString& method, const QVariantList& arguments) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(managerService, managerPath, managerInterface, method);
    message.setArguments(arguments);
    return message;
}

// DisableUnitFiles' arguments for the timer: its file, for good rather than until a reboot.
QVariantList disableTimer() {
    return {QStringList{ReminderUnits::timerName}, false};
}

// saveWholeFile reports failure as a text, and an empty one means the file was written.
void writeUnit(const QString& path, const QString& text) {
    const QString failure = saveWholeFile(path, text.toUtf8());
    if (!failure.isEmpty())
        throw PlatformError(QStringLiteral("Cannot write %1: %2").arg(path, failure));
}

} // namespace

SystemdReminderTimer::SystemdReminderTimer(QString unitFolder, QDBusConnection bus)
    : m_unitFolder(std::move(unitFolder))
    , m_bus(std::move(bus)) {}

QString SystemdReminderTimer::userUnitFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/systemd/user");
}

QCoro::Task<bool> SystemdReminderTimer::isAvailable() {
    if (!m_bus.isConnected())
        co_return false;
    // A connected bus does not prove that systemd runs on it, so a property of the manager is read
    // as a probe. Its value is not looked at: getting a reply at all is the answer, and an error
    // counts as unavailable rather than being thrown.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        managerService, managerPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    ask << managerInterface << QStringLiteral("Version");
    const QDBusMessage reply = co_await m_bus.asyncCall(ask);
    if (reply.type() == QDBusMessage::ReplyMessage)
        co_return true;
    AppLog::info(logSource,
                 QStringLiteral("No systemd user manager (%1)").arg(reply.errorMessage()));
    co_return false;
}

// The arguments are taken by value because the coroutine's frame must still own them after it is
// suspended. With harmless left empty every error throws; otherwise an error of that name is
// returned like a normal reply.
QCoro::Task<QDBusMessage> SystemdReminderTimer::call(QString method, QVariantList arguments,
                                                     QString harmless) {
    const QDBusMessage reply = co_await m_bus.asyncCall(managerCall(method, arguments));
    if (reply.type() != QDBusMessage::ReplyMessage &&
        (harmless.isEmpty() || reply.errorName() != harmless))
        throw PlatformError(QStringLiteral("%1: %2").arg(method, reply.errorMessage()));
    co_return reply;
}

QCoro::Task<> SystemdReminderTimer::install(ReminderSchedule schedule, QString program) {
    // The program and the schedule are checked before anything touches the disk, so a refusal here
    // leaves a reminder set earlier as it was.
    const std::optional<QString> service = ReminderUnits::service(program);
    if (!service)
        throw PlatformError(QStringLiteral("systemd cannot run the program at %1").arg(program));
    if (schedule.ringsOnNoDay())
        throw PlatformError(QStringLiteral("A reminder rings on at least one day"));
    if (!QDir().mkpath(m_unitFolder))
        throw PlatformError(QStringLiteral("Cannot make %1").arg(m_unitFolder));
    const QDir folder(m_unitFolder);
    // Braced lists stay out of the awaited calls: GCC 12 miscompiles them in a coroutine.
    const QVariantList enable{QStringList{ReminderUnits::timerName}, false, true};
    // With "replace", the new job takes the place of a conflicting one still queued for the unit
    // instead of being refused.
    const QVariantList restart{ReminderUnits::timerName, QStringLiteral("replace")};
    try {
        writeUnit(folder.filePath(ReminderUnits::serviceName), *service);
        writeUnit(folder.filePath(ReminderUnits::timerName), ReminderUnits::timer(schedule));
        // The manager must read the new files before the restart below, or it would start the
        // timer from the old definition or not know it at all.
        co_await call(QStringLiteral("Reload"), QVariantList());
        co_await call(QStringLiteral("EnableUnitFiles"), enable);
        // A timer already running keeps its old times until it is started again.
        co_await call(QStringLiteral("RestartUnit"), restart);
    } catch (const PlatformError& e) {
        AppLog::error(logSource, QStringLiteral("The reminder could not be set"), e.text());
        // The results are ignored: a file may not have been written yet, and the first failure is
        // the one to report.
        QFile::remove(folder.filePath(ReminderUnits::timerName));
        QFile::remove(folder.filePath(ReminderUnits::serviceName));
        // Best effort, unawaited (what failed is already being reported): the manager drops the
        // link an enable made and forgets the files.
        m_bus.asyncCall(managerCall(QStringLiteral("DisableUnitFiles"), disableTimer()));
        // C++ allows no co_await inside a catch handler, so neither call could be awaited here.
        // D-Bus keeps messages from one sender to one receiver in order, so the reload still comes
        // after the disable.
        m_bus.asyncCall(managerCall(QStringLiteral("Reload"), QVariantList()));
        throw;
    }
    AppLog::info(logSource, QStringLiteral("Reminder set: %1").arg(schedule.onCalendar()));
}

QCoro::Task<> SystemdReminderTimer::remove() {
    try {
        // The steps sit in a coroutine of their own so that a failure in any of them is logged in
        // this one place.
        co_await takeDown();
    } catch (const PlatformError& e) {
        AppLog::error(logSource, QStringLiteral("The reminder could not be removed"), e.text());
        throw;
    }
    AppLog::info(logSource, QStringLiteral("Reminder removed"));
}

QCoro::Task<> SystemdReminderTimer::takeDown() {
    const QVariantList stop{ReminderUnits::timerName, QStringLiteral("replace")};
    // The timer is stopped while its unit is still there, so it cannot ring during the removal.
    // One that was never loaded is already as wanted, hence the harmless error.
    co_await call(QStringLiteral("StopUnit"), stop, noSuchUnit);
    const QVariantList disable = disableTimer();
    co_await call(QStringLiteral("DisableUnitFiles"), disable);
    const QDir folder(m_unitFolder);
    for (const QString& name : {ReminderUnits::timerName, ReminderUnits::serviceName}) {
        QFile file(folder.filePath(name));
        // A file that is already gone is passed over, so a removal that broke off between the two
        // files does not fail on the first one when repeated.
        if (file.exists() && !file.remove())
            throw PlatformError(
                QStringLiteral("Cannot delete %1: %2").arg(file.fileName(), file.errorString()));
    }
    co_await call(QStringLiteral("Reload"), QVariantList());
}
