#include "remind_main.h"

#include "daily_reminder.h"

#include "platform/app_log.h"
#include "platform/freedesktop_notifications.h"
#include "platform/json_preferences_store.h"
#include "platform/platform_error.h"
#include "platform/sqlite_journal_store.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include <optional>

namespace {

const QString logSource = QStringLiteral("DailyReminder");

// The window, as a start from the desktop would open it; a running one is raised instead.
void openProgram() {
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), {}))
        AppLog::error(logSource, QStringLiteral("The program could not be opened"),
                      QCoreApplication::applicationFilePath());
}

QCoro::Task<> remind(int& status) {
    // The stores only read here; the program itself sets aside what it cannot read, and says so.
    const std::shared_ptr<JsonPreferencesStore> preferences = JsonPreferencesStore::openToRead();
    const std::shared_ptr<SqliteJournalStore> journal = SqliteJournalStore::openToRead();
    FreedesktopNotifications notifications;
    try {
        // Named first: GCC 12 corrupts a braced temporary inside a co_await.
        DailyReminder::Sources sources{*preferences, journal.get(), notifications, &openProgram};
        co_await DailyReminder::ring(std::move(sources), QDate::currentDate());
        status = EXIT_SUCCESS;
    } catch (const PlatformError&) {
        // Logged where it failed.
        status = EXIT_FAILURE;
    }
}

} // namespace

int remindMain(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // The same folders as the window's.
    QCoreApplication::setApplicationName(QStringLiteral("velamor"));
    int status = EXIT_FAILURE;
    // Started from the event loop, so that the quit at its end always finds the loop running.
    std::optional<QCoro::Task<>> reminding;
    QTimer::singleShot(0, &app, [&reminding, &status] {
        reminding.emplace([](int& status) -> QCoro::Task<> {
            co_await remind(status);
            QCoreApplication::quit();
        }(status));
    });
    QCoreApplication::exec();
    return status;
}
