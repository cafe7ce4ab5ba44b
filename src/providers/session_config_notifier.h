#pragma once

#include "models/session_config.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

class PreferencesService;
class QJSEngine;
class QQmlEngine;
class WakeLock;

// The user's session settings. Every accepted change replaces the whole record, notifies once
// (also when nothing changed) and starts a save that is not awaited. It also holds the screen
// wake lock while keep-screen-on is set.
class SessionConfigNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(SessionConfig state READ state NOTIFY stateChanged)
public:
    // Loads the stored settings; takes the wake lock when they ask to keep the screen on.
    SessionConfigNotifier(PreferencesService& prefsService, std::shared_ptr<WakeLock> wakeLock,
                          QObject* parent = nullptr);

    static SessionConfigNotifier* create(QQmlEngine*, QJSEngine*);

    const SessionConfig& state() const { return m_state; }

    // Accepted only for one of the preset lengths, to the microsecond.
    void updateDuration(std::chrono::microseconds duration);
    Q_INVOKABLE void updateDuration(int seconds);
    // Clamped into 1..49.
    Q_INVOKABLE void updateRepetitions(qint64 repetitions);
    // No id clears the formula; a recording id is taken as it is; any other id only when the
    // catalogue has it.
    void updateFormula(const std::optional<QString>& formulaId);
    // An empty id clears the formula.
    Q_INVOKABLE void updateFormula(const QString& formulaId = {});
    Q_INVOKABLE void toggleGender();
    Q_INVOKABLE void toggleBell();
    Q_INVOKABLE void toggleThanksgivingFormula();
    Q_INVOKABLE void toggleSilentMode();
    Q_INVOKABLE void toggleKeepScreenOn();

    // A stored record brought within what the settings can be: 1 to 49 repetitions, the
    // nearest of the five cycle lengths, no formula for an id neither a recording nor in the
    // catalogue. The screen and the session then agree on what they show and play.
    static SessionConfig withinBounds(const SessionConfig& stored);

signals:
    void stateChanged();

private:
    void apply(const SessionConfig::Changes& changes);
    void persistState();

    PreferencesService& m_prefsService;
    std::shared_ptr<WakeLock> m_wakeLock;
    SessionConfig m_state;
};
