#pragma once

#include "models/playback_state.h"
#include "providers/session_formatting.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PlaybackStateProvider;
class QJSEngine;
class QQmlEngine;
class StateScope;

// What the playback widgets draw from the published state, one signal per widget, emitted only
// when what it draws changed. Positions arrive ten times a second, the shown time moves once a
// second, the cycle once a cycle: every other publication would re-evaluate the widgets'
// bindings for nothing.
class PlaybackDisplay : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString cycleText READ cycleText NOTIFY cycleChanged)
    Q_PROPERTY(QString cycleLabel READ cycleLabel NOTIFY cycleChanged)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(QString progressLabel READ progressLabel NOTIFY progressChanged)
public:
    explicit PlaybackDisplay(PlaybackStateProvider& playback, QObject* parent = nullptr);

    static PlaybackDisplay* create(QQmlEngine*, QJSEngine*);

    QString cycleText() const;
    QString cycleLabel() const;
    double progressFraction() const;
    QString progressText() const;
    QString progressLabel() const;

signals:
    void cycleChanged();
    void progressChanged();

private:
    struct Cycle {
        int current = 0;
        int total = 0;

        bool operator==(const Cycle&) const = default;
    };
    // The latest position whose shown second differs from the one before. Two are alike when
    // the texts and the bar show the same: the same whole second, both or neither at the total.
    struct Progress {
        qint64 positionMs = 0;
        qint64 totalMs = 0;

        bool operator==(const Progress& other) const {
            return totalMs == other.totalMs && positionMs / 1000 == other.positionMs / 1000 &&
                   (positionMs >= totalMs) == (other.positionMs >= other.totalMs);
        }
    };

    static Cycle cycleOf(const PlaybackState& state);
    static Progress progressOf(const PlaybackState& state);
    void _onState();

    PlaybackStateProvider& m_playback;
    const SessionFormatting m_format;
    Cycle m_cycle;
    Progress m_progress;
};

PlaybackDisplay& playbackDisplayProvider(StateScope& scope);
