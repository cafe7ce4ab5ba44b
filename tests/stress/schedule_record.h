#pragma once

#include "mark_reader.h"
#include "models/playback_state.h"
#include "platform/audio_player.h"
#include "stress_schedule.h"

#include <QList>
#include <QString>

#include <optional>

// What one run of a schedule did and saw; times are CLOCK_MONOTONIC nanoseconds.
struct ScheduleRecord {
    struct Expected {
        QString asset;
        int mark = 0;
        qint64 frames = 0;
        int rate = 0;
    };
    struct Session {
        SessionPlan plan;
        QList<Expected> sounds;
        qint64 startNs = 0;
        std::optional<qint64> completeNs;
        std::optional<qint64> stopNs;
    };
    // What an action meant to do; a PlayPause press means what it did given the state it saw.
    enum class Effect { Pause, Resume, Stop, Start };
    struct Action {
        qint64 atNs = 0;
        StressAct act = StressAct::Pause;
        Effect effect = Effect::Pause;
        int session = 0;
        int move = -1; // -1: the closing resume
        QString note;  // how its anchor was met
    };
    struct Publication {
        qint64 atNs = 0;
        PlaybackState state;
    };
    struct PlayerReport {
        qint64 atNs = 0;
        PlayerState state;
    };

    quint64 seed = 0;
    qint64 originNs = 0;
    qint64 endNs = 0;
    QList<Session> sessions;
    QList<Action> actions;
    QList<Publication> publications;
    QList<PlayerReport> playerReports;
    // What the player's output rendered (or handed to a sound server).
    QList<MarkReader::Run> runs;
    // What the sound server played, when a monitor listened to it: when audio was heard.
    std::optional<QList<MarkReader::Run>> heardRuns;
    qint64 unrecognisedFrames = 0;
    std::optional<QString> formatError;
    // Set when the run stopped waiting for the last session to finish.
    std::optional<QString> gaveUp;
};
