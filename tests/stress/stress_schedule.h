#pragma once

#include "models/session_config.h"

#include <QList>
#include <QString>

#include <optional>

// The media controls and sequencer calls a schedule presses.
enum class StressAct { Pause, Resume, Stop, NewSession, MediaPlay, MediaPause, MediaClick };

// One session's settings as the schedule picks them; silent mode stays off so every sound
// reaches the output.
struct SessionPlan {
    int cycleSeconds = 45;
    std::optional<QString> formulaId;
    bool male = true;
    int repetitions = 1;
    bool gong = false;
    bool thanksgiving = false;

    SessionConfig config() const;
    // Assets in the order the session plays them.
    QStringList sounds() const;
    QString describe() const;
};

// When a move happens: after the previous move, or relative to a sound of the current session
// (counted from 0 in the order the session plays them).
struct StressAnchor {
    enum class Kind {
        AfterPrevious, // ms after the previous move (or the session's start)
        Loading,       // ms after the player reports it is loading the sound
        Completion,    // ms after the player reports the sound complete (just before its end)
        BeforeEnd,     // ms before the sound's last sample is rendered
    };
    Kind kind = Kind::AfterPrevious;
    int sound = 0;
    int ms = 0;

    QString describe() const;
};

struct StressStep {
    StressAct act = StressAct::Pause;
    int gapMs = 0; // after the step before it in the same move
    std::optional<SessionPlan> plan;
};

struct StressMove {
    StressAnchor anchor;
    QList<StressStep> steps;
};

// A random session with random presses at moments chosen to hit the sequencer's edges: inside
// a sound's last 100 ms, while the next sound loads, and twice within a few ms. The same seed
// always gives the same schedule.
struct StressSchedule {
    quint64 seed = 0;
    SessionPlan first;
    QList<StressMove> moves;
    // A session left paused after the last move is resumed this long after it.
    int closingResumeMs = 0;

    static StressSchedule generate(quint64 seed);
    QString describe() const;
};

QString actName(StressAct act);
