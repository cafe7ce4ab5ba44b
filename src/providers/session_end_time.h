#pragma once

#include "models/playback_state.h"
#include "platform/periodic_timer.h"

#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class BlessingAudioHandler;
class PlaybackStateProvider;
class QJSEngine;
class QQmlEngine;
class StateScope;

// When the running session will end, from the lengths of the sounds still to come. While it
// plays the time holds; while it is paused the time moves on with the clock.
class SessionEndTime : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "Se încheie la HH:MM" while a session runs, empty otherwise.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
public:
    using Clock = std::function<QDateTime()>;

    SessionEndTime(PlaybackStateProvider& playback, const BlessingAudioHandler& handler,
                   PeriodicTimer::Factory timers, Clock clock = {},
                   QTimeZone zone = QTimeZone::systemTimeZone(), QObject* parent = nullptr);

    static SessionEndTime* create(QQmlEngine*, QJSEngine*);

    QString text() const { return m_text; }
    // The moment the session ends; nullopt when none runs.
    std::optional<QDateTime> endsAt() const;

signals:
    void textChanged();

private:
    void _onPlaybackState();
    void _update();

    PlaybackStateProvider& m_playback;
    const BlessingAudioHandler& m_handler;
    Clock m_clock;
    QTimeZone m_zone;
    std::unique_ptr<PeriodicTimer> m_timer;
    // When the latest playback state arrived.
    QDateTime m_stateAt;
    // The minute since the epoch that m_text shows; nullopt with no session.
    std::optional<qint64> m_minute;
    QString m_text;
};

SessionEndTime& sessionEndTimeProvider(StateScope& scope);
