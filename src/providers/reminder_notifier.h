#pragma once

#include "models/reminder_schedule.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class PreferencesStore;
class QJSEngine;
class QQmlEngine;
class ReminderTimer;
class StateScope;

// The daily reminder as the user set it (on or off, the time, the days), kept in the
// preferences and handed to the desktop's scheduler. Each change takes effect at once on screen;
// the scheduler is told the latest one, one call at a time. A scheduler that refuses turns the
// reminder off and says so.
class ReminderNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
    Q_PROPERTY(int hour READ hour NOTIFY stateChanged)
    Q_PROPERTY(int minute READ minute NOTIFY stateChanged)
    // "07:05".
    Q_PROPERTY(QString timeText READ timeText NOTIFY stateChanged)
    // One for each day of the week, Monday first: whether it rings that day.
    Q_PROPERTY(QList<bool> ringingDays READ ringingDays NOTIFY stateChanged)
    // False where no scheduler runs for this user; the reminder cannot be turned on then.
    Q_PROPERTY(bool available READ available NOTIFY stateChanged)
    // What went wrong, in words for the user; empty when nothing did.
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
public:
    // program: what the scheduler runs, the program's own absolute path.
    ReminderNotifier(PreferencesStore& prefs, std::shared_ptr<ReminderTimer> timer,
                     QString program);
    ~ReminderNotifier() override;

    static ReminderNotifier* create(QQmlEngine*, QJSEngine*);

    bool enabled() const { return m_enabled; }
    int hour() const { return m_schedule.time().hour(); }
    int minute() const { return m_schedule.time().minute(); }
    QString timeText() const { return m_schedule.time().toString(QStringLiteral("HH:mm")); }
    // Qt's numbering: 1 is Monday.
    QList<int> days() const { return m_schedule.days(); }
    QList<bool> ringingDays() const;
    bool available() const { return m_available.value_or(true); }
    QString message() const { return m_message; }

    Q_INVOKABLE void setEnabled(bool enabled);
    Q_INVOKABLE void setTime(int hour, int minute);
    Q_INVOKABLE void setRingsOn(int day, bool rings);
    // Asks whether the scheduler runs; the sheet asks as it opens.
    Q_INVOKABLE void checkAvailability();

    static inline const QString unavailableText =
        QStringLiteral("Amintirea zilnică are nevoie de systemd, care nu rulează aici.");
    static inline const QString notSetText =
        QStringLiteral("Amintirea zilnică nu a putut fi programată. Încearcă din nou.");
    static inline const QString notRemovedText =
        QStringLiteral("Amintirea zilnică nu a putut fi oprită. Încearcă din nou.");
    static inline const QString noDayText = QStringLiteral("Alege cel puțin o zi pentru amintire.");

signals:
    void stateChanged();

private:
    void change(bool enabled, ReminderSchedule schedule);
    // Tells the scheduler the latest state until it has been told; one call at a time.
    QCoro::Task<> apply();
    QCoro::Task<> save();
    void setMessage(const QString& message);

    PreferencesStore& m_prefs;
    std::shared_ptr<ReminderTimer> m_timer;
    QString m_program;
    bool m_enabled = false;
    ReminderSchedule m_schedule;
    // What the scheduler rings for the user now, as far as this run knows.
    std::optional<ReminderSchedule> m_installed;
    bool m_applying = false;
    std::optional<bool> m_available;
    QString m_message;
    // Cleared when the notifier goes, so that a call still under way touches nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

ReminderNotifier& reminderProvider(StateScope& scope);
