/*
 * Decides whether today's session still needs a reminder and, if so, shows it and waits for the
 * answer. ring() reads the journal first, then the preferences for the configuration and its
 * title, and then suspends on the notification. A PlatformError from the journal, or recordings
 * that cannot be read, are logged and the reminder goes on, while a failure to show it reaches the
 * caller.
 */
#include "daily_reminder.h"

#include "providers/session_formatting.h"

#include "models/stored_recordings.h"
#include "platform/app_log.h"
#include "platform/journal_store.h"
#include "platform/platform_error.h"
#include "platform/preferences_store.h"
#include "providers/journal_notifier.h"
#include "services/preferences_service.h"

namespace {

const QString logSource = QStringLiteral("DailyReminder");

// The recording the configuration names, when it names one the library holds.
std::optional<CustomRecording> chosenRecording(const SessionConfig& config,
                                               const PreferencesStore& preferences) {
    // A failure here costs only the recording: the caller gets nullopt, just as when no stored id
    // matches the formula's.
    try {
        const StoredRecordings stored =
            StoredRecordings::read(preferences.getString(StoredRecordings::preferencesKey));
        for (const CustomRecording& recording : stored.recordings())
            if (recording.id() == config.formulaId())
                return recording;
    } catch (const std::exception& e) {
        AppLog::error(logSource, QStringLiteral("The recordings could not be read"),
                      QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

} // namespace

QString DailyReminder::sessionText(const SessionConfig& config, const QString& title) {
    // The last arg() fills length and title in one pass, so a percent marker inside a recording's
    // title is not replaced.
    const QString length = SessionFormatting().cycleDurationLabel(qint64(config.cycleDurationMs()));
    return QStringLiteral("%1 × %2, %3").arg(config.repetitions()).arg(length, title);
}

// sources is moved into the coroutine, but it holds references and a plain journal pointer, so
// what they refer to must live until the task has finished.
QCoro::Task<DailyReminder::Outcome> DailyReminder::ring(Sources sources, QDate today) {
    try {
        // Stays empty without a journal, so the loop finds nothing and the reminder is shown.
        QList<JournalEntry> entries;
        // Not in a conditional expression: GCC 12 loses a co_await in one of its branches.
        if (sources.journal)
            entries = co_await sources.journal->entries();
        // The local start date counts: a session begun at 23:58 yesterday and completed after
        // midnight does not silence today's reminder.
        for (const JournalEntry& entry : entries)
            if (entry.fields().endKind == JournalEndKind::Completed &&
                entry.fields().startedAt.toLocalTime().date() == today) {
                AppLog::info(logSource, QStringLiteral("Today's session is done, no reminder"));
                co_return Outcome::AlreadyDoneToday;
            }
    } catch (const PlatformError& e) {
        // Better one reminder too many than a day without one.
        AppLog::error(logSource, QStringLiteral("The journal could not be read"), e.text());
    }

    // Outside the try above, so a PlatformError from here on leaves ring(), and remind() turns it
    // into a failure status.
    const SessionConfig config = PreferencesService(sources.preferences).loadConfig();
    const QString title =
        JournalNotifier::titleFor(config, chosenRecording(config, sources.preferences));
    // Named first: GCC 12 corrupts a braced temporary inside a co_await.
    Notification notification{
        .summary = summary, .body = sessionText(config, title), .actionLabel = actionLabel};
    const Notifications::Answer answer =
        co_await sources.notifications.ask(std::move(notification));
    if (answer == Notifications::Answer::Closed)
        co_return Outcome::Closed;
    AppLog::info(logSource, QStringLiteral("Opening the program from the reminder"));
    sources.openProgram();
    co_return Outcome::Opened;
}
