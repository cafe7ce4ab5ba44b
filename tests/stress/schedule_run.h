#pragma once

#include "mark_reader.h"
#include "marked_sounds.h"
#include "schedule_record.h"
#include "stress_schedule.h"

#include <QObject>
#include <QTimer>

#include <memory>

class BlessingAudioHandler;
class GstAudioPlayer;

// Plays one schedule on a real GstAudioPlayer and BlessingAudioHandler and records what the
// handler published and what the output rendered. Runs on different players run side by side
// in one event loop.
class ScheduleRun : public QObject {
    Q_OBJECT
public:
    struct Output {
        std::shared_ptr<GstAudioPlayer> player;
        std::shared_ptr<BlessingAudioHandler> handler;
        // The marksink or marktap in the player's output.
        QByteArray markName;
        // A marksink that records what a sound server played (empty: the output's own marks
        // tell when audio is heard).
        QByteArray heardName;
    };

    ScheduleRun(StressSchedule schedule, const MarkedSounds& sounds, Output output,
                QObject* parent = nullptr);
    ~ScheduleRun() override;

    void start();
    const StressSchedule& schedule() const { return m_schedule; }
    const ScheduleRecord& record() const { return m_record; }
    // One line on where the run is, for a report when the event loop stops.
    QString progress() const;

signals:
    void finished();

private:
    void startSession(const SessionPlan& plan);
    void arm();
    void fire(const QString& note);
    void runSteps(qsizetype from);
    void act(const StressStep& step);
    void afterMoves();
    void pollBeforeEnd();
    void watch();
    void finish(std::optional<QString> gaveUp);
    bool sessionOver() const;
    qint64 pausedSoFar(qint64 now) const;

    StressSchedule m_schedule;
    const MarkedSounds& m_sounds;
    Output m_output;
    std::shared_ptr<MarkReader> m_reader;
    std::shared_ptr<MarkReader> m_heard; // the reader that tells when audio is heard
    GstAudioPlayer* m_player = nullptr;
    BlessingAudioHandler* m_handler = nullptr;
    ScheduleRecord m_record;

    qsizetype m_nextMove = 0;
    bool m_armed = false;
    bool m_closing = false;
    bool m_done = false;
    // Of the current session: completions the player reported, and for each load it reported
    // the ordinal of the next run heard, the first that can belong to that sound.
    int m_completions = 0;
    QList<int> m_runAtLoad;
    bool m_paused = false;
    std::optional<qint64> m_pausedSince;
    std::optional<qint64> m_overSince;
    qint64 m_lastStepNs = 0;
    QString m_note; // how the anchor of the move in progress was met
    QTimer m_anchorTimer;
    QTimer m_pollTimer;
    QTimer m_watchTimer;
};
