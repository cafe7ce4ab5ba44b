#pragma once

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <optional>

// What the streaming thread lets through to a recording, in running time of the capture
// (nanoseconds): a pause drops what is captured from its moment until the resume, whose later
// audio is moved back to close the gap; a cut drops everything from its moment on and says, once,
// that capture has passed it. The UI thread moves it, the streaming thread asks it about every
// captured buffer; one lock keeps the two apart.
class RecordingGate {
public:
    // What becomes of one captured buffer.
    struct Passage {
        // Where it goes in the file; nullopt when it is dropped.
        std::optional<quint64> at;
        // It is the first buffer past the cut.
        bool firstPastCut = false;
        bool operator==(const Passage&) const = default;
    };

    // UI thread. Opens the gate for a new recording.
    void reset();
    // A pause at `time` (a later one replaces it until the resume), the resume, and the cut.
    void pause(quint64 time);
    void resume(quint64 time);
    void cut(quint64 time);
    // Capture has passed the cut.
    bool cutReached() const { return m_cutReached; }

    // Streaming thread: the buffer captured at `time`.
    Passage pass(quint64 time);

private:
    static constexpr quint64 none = ~quint64(0);

    std::mutex m_lock;
    quint64 m_pausedAt = none;
    quint64 m_resumedAt = none;
    // How much paused time lies behind, taken out of every later buffer's time.
    quint64 m_removed = 0;
    quint64 m_cutAt = none;
    std::atomic<bool> m_cutReached = false;
};
