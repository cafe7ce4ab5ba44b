#pragma once

#include "models/session_config.h"
#include "platform/notifications.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QString>

#include <functional>

class JournalStore;
class PreferencesStore;

// What the desktop's timer runs (velamor --remind): a notification of the session that is set,
// unless one was completed today; its action, or a click on it, opens the program. Neither
// starts a session.
class DailyReminder {
public:
    struct Sources {
        PreferencesStore& preferences;
        // Null where there is no journal yet.
        JournalStore* journal;
        Notifications& notifications;
        std::function<void()> openProgram;
    };

    enum class Outcome { AlreadyDoneToday, Opened, Closed };

    // today: the local date the reminder rings on. Throws PlatformError when no notification
    // can be shown.
    static QCoro::Task<Outcome> ring(Sources sources, QDate today);

    static inline const QString summary = QStringLiteral("E timpul pentru binecuvântare");
    static inline const QString actionLabel = QStringLiteral("Începe acum");
    // "2 × 45 sec, Dumnezeu Tatăl".
    static QString sessionText(const SessionConfig& config, const QString& title);
};
