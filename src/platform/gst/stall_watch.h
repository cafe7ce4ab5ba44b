#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <functional>

// How long the sound being heard has played, against its length. Playing time counts only
// while the output plays, and a new sound counts from zero, not with the tail before it.
class StallWatch {
public:
    // check: called when the sound would be overdue, to look again with what is known then.
    explicit StallWatch(std::function<void()> check);

    // The output plays, or rests with what has been played kept.
    void run();
    void rest();
    // The output is gone: no time runs until run().
    void stop();
    // A new sound starts being heard.
    void restart();
    void cancel() { m_timer.stop(); }

    // Whether it has played more than a margin past length; if not, check comes when it would.
    bool overdue(std::chrono::microseconds length);

private:
    QTimer m_timer;
    QElapsedTimer m_runningSince;
    std::chrono::milliseconds m_playedBefore{0};
};
