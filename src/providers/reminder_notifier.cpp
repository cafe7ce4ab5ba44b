/*
 * Keeps the reminder's switch and schedule in memory, mirrors them to the preferences and brings
 * the timer into line with them. The setters build a complete new state and pass it to change(),
 * which publishes it, starts a save and enters the apply() loop unless that is already running.
 * The loop compares the wanted state with m_installed, so a change made during a timer call is
 * picked up on the next pass. Coroutines that use members after awaiting the timer check the
 * shared alive flag first.
 */
#include "reminder_notifier.h"

#include "platform/app_log.h"
#include "platform/platform_error.h"
#include "platform/platform_registry.h"
#include "platform/preferences_store.h"
#include "platform/reminder_timer.h"
#include "providers/root_providers.h"
#include "providers/state_scope.h"

#include <QCoreApplication>
#include <QJSEngine>

namespace {

const QString logSource = QStringLiteral("ReminderNotifier");
const QString enabledKey = QStringLiteral("reminder_enabled");
// Minutes after midnight.
const QString timeKey = QStringLiteral("reminder_time");
// ReminderSchedule::dayMask().
const QString daysKey = QStringLiteral("reminder_days");

// A read that throws is logged and then looks like a missing value, so callers need only one
// fallback for both cases.
std::optional<qint64> storedInt(const PreferencesStore& prefs, const QString& key) {
    try {
        return prefs.getInt(key);
    } catch (const PlatformError& e) {
        AppLog::error(logSource, QStringLiteral("Failed to read %1").arg(key), e.text());
        return std::nullopt;
    }
}

ReminderSchedule storedSchedule(const PreferencesStore& prefs) {
    const ReminderSchedule defaults;
    // Missing becomes -1, which fails the range check just as 1440 does, and both end in the
    // default time. A stored 425 gives 425 / 60 = 7 and 425 % 60 = 5, so 07:05. The check runs on
    // the 64-bit value, before it is narrowed to int.
    const qint64 minutes = storedInt(prefs, timeKey).value_or(-1);
    const QTime time = minutes >= 0 && minutes < 24 * 60
                           ? QTime(int(minutes / 60), int(minutes % 60))
                           : defaults.time();
    return ReminderSchedule::withDayMask(time,
                                         storedInt(prefs, daysKey).value_or(defaults.dayMask()));
}

} // namespace

ReminderNotifier::ReminderNotifier(PreferencesStore& prefs, std::shared_ptr<ReminderTimer> timer,
                                   QString program)
    : m_prefs(prefs)
    , m_timer(std::move(timer))
    , m_program(std::move(program))
    , m_schedule(storedSchedule(prefs)) {
    try {
        m_enabled = prefs.getBool(enabledKey).value_or(false);
    } catch (const PlatformError& e) {
        AppLog::error(logSource, QStringLiteral("Failed to read %1").arg(enabledKey), e.text());
    }
    // Set in an earlier run: the scheduler holds it.
    if (m_enabled && !m_schedule.ringsOnNoDay())
        m_installed = m_schedule;
}

ReminderNotifier::~ReminderNotifier() {
    *m_alive = false;
}

ReminderNotifier* ReminderNotifier::create(QQmlEngine*, QJSEngine*) {
    ReminderNotifier* notifier = &reminderProvider(*StateScope::root());
    // The scope holds this object through a shared_ptr, so the QML engine must not delete it as
    // well.
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}

QList<bool> ReminderNotifier::ringingDays() const {
    QList<bool> ringing;
    for (int day = 1; day <= 7; ++day)
        ringing << m_schedule.ringsOn(day);
    return ringing;
}

void ReminderNotifier::setEnabled(bool enabled) {
    // Only switching on is refused; switching off goes through even without a scheduler. Before
    // the first answer to checkAvailability(), available() is true and the attempt reaches the
    // timer.
    if (enabled && !available()) {
        setMessage(unavailableText);
        return;
    }
    change(enabled, m_schedule);
}

void ReminderNotifier::setTime(int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    change(m_enabled, ReminderSchedule(QTime(hour, minute), m_schedule.days()));
}

void ReminderNotifier::setRingsOn(int day, bool rings) {
    QList<int> days = m_schedule.days();
    if (rings && !days.contains(day))
        days << day;
    if (!rings)
        days.removeAll(day);
    change(m_enabled, ReminderSchedule(m_schedule.time(), days));
}

void ReminderNotifier::checkAvailability() {
    // The lambda captures nothing on purpose: parameters are copied into the coroutine frame,
    // while captures would sit in a temporary lambda that is gone by the time the await resumes.
    [](ReminderNotifier* self, std::shared_ptr<bool> alive,
       std::shared_ptr<ReminderTimer> timer) -> QCoro::Task<> {
        const bool available = co_await timer->isAvailable();
        // The flag is tested first because self may dangle here. An empty m_available equals
        // neither true nor false, so the first answer is always published.
        if (!*alive || self->m_available == available)
            co_return;
        self->m_available = available;
        self->m_message = available ? QString() : unavailableText;
        emit self->stateChanged();
    }(this, m_alive, m_timer);
}

void ReminderNotifier::change(bool enabled, ReminderSchedule schedule) {
    if (enabled == m_enabled && schedule == m_schedule)
        return;
    m_enabled = enabled;
    m_schedule = schedule;
    // A real change replaces any earlier message. Enabled with no day stays switched on and shows
    // a prompt, though apply() will install nothing for it.
    m_message = enabled && schedule.ringsOnNoDay() ? noDayText : QString();
    emit stateChanged();
    save();
    // A running loop reads the members again after its current call; starting a second one would
    // let timer calls overlap.
    if (!m_applying)
        apply();
}

QCoro::Task<> ReminderNotifier::save() {
    PreferencesStore& prefs = m_prefs;
    // The values are copied before the first suspension, so a later change cannot mix into this
    // write. 07:05 is stored as 7 * 60 + 5 = 425.
    QList<PreferencesStore::Change> changes{
        {enabledKey, m_enabled},
        {timeKey, qint64(m_schedule.time().hour() * 60 + m_schedule.time().minute())},
        {daysKey, m_schedule.dayMask()}};
    try {
        co_await prefs.write(std::move(changes));
    } catch (const PlatformError& e) {
        // The save notice tells the user; the scheduler still rings as shown.
        AppLog::error(logSource, QStringLiteral("Failed to save the reminder"), e.text());
    }
}

QCoro::Task<> ReminderNotifier::apply() {
    m_applying = true;
    // These copies live in the coroutine frame and stay valid after the notifier is destroyed,
    // when reading m_alive itself would not be.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ReminderTimer> timer = m_timer;
    // Until the scheduler holds what the screen shows; changes made meanwhile are taken after.
    while (true) {
        const bool wanted = m_enabled && !m_schedule.ringsOnNoDay();
        // Copied because m_schedule may change during the await, and m_installed must record what
        // was really sent. If 07:00 becomes 08:00 meanwhile, the next pass finds 07:00 installed
        // and installs again.
        const ReminderSchedule schedule = m_schedule;
        if (wanted ? m_installed == schedule : !m_installed)
            break;
        bool failed = false;
        try {
            if (wanted)
                co_await timer->install(schedule, m_program);
            else
                co_await timer->remove();
        } catch (const PlatformError&) {
            // Logged where it failed.
            failed = true;
        }
        if (!*alive)
            co_return;
        if (!failed) {
            m_installed = wanted ? std::optional(schedule) : std::nullopt;
            continue;
        }
        if (wanted) {
            // A failed install leaves nothing behind: nothing rings, so the switch shows off.
            m_installed.reset();
            // Only the switch is reset; m_schedule keeps the chosen time and days for another try.
            // The save replaces the enabled state that change() stored earlier.
            m_enabled = false;
            m_message = notSetText;
            save();
        } else {
            // It still rings as before.
            m_enabled = true;
            // m_installed has a value here: with nothing wanted, the loop gets past its exit test
            // only when something is installed.
            m_schedule = *m_installed;
            m_message = notRemovedText;
            save();
        }
        emit stateChanged();
        break;
    }
    m_applying = false;
}

void ReminderNotifier::setMessage(const QString& message) {
    if (message == m_message)
        return;
    m_message = message;
    emit stateChanged();
}

ReminderNotifier& reminderProvider(StateScope& scope) {
    return scope.obtain<ReminderNotifier>(QStringLiteral("reminderProvider"), [](StateScope& s) {
        return std::make_shared<ReminderNotifier>(
            sharedPreferencesProvider(s),
            PlatformRegistry::instance().shared<ReminderTimer>(
                PlatformRegistry::Kind::ReminderTimer),
            QCoreApplication::applicationFilePath());
    });
}
