#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>

// How a journalled session ended; Open while it still runs (or until the next start finds it
// left open by a process that was killed).
enum class JournalEndKind { Open, Completed, Stopped, Interrupted, Error };

// One session of the journal. Immutable: progress and the end make new entries.
class JournalEntry {
public:
    struct Fields {
        QString id;
        QDateTime startedAt;
        // While open: the last moment the session was known to run.
        QDateTime endedAt;
        // The formula's title, the recording's name or "Fără formulă".
        QString title;
        bool isMale = true;
        std::chrono::seconds cycleDuration{0};
        int repetitionsAsked = 0;
        int repetitionsCompleted = 0;
        bool silent = false;
        bool bell = false;
        bool thanksgiving = false;
        std::chrono::milliseconds paused{0};
        JournalEndKind endKind = JournalEndKind::Open;
        // From the start to the end (while open: to the last moment known), pauses included, by a
        // monotonic clock: a wall clock set back or forward meanwhile does not change it.
        std::chrono::milliseconds elapsed{0};

        bool operator==(const Fields&) const = default;
    };

    JournalEntry() = default;
    explicit JournalEntry(Fields fields)
        : m_fields(std::move(fields)) {}

    const Fields& fields() const { return m_fields; }
    bool isOpen() const { return m_fields.endKind == JournalEndKind::Open; }
    // The elapsed time less the pauses, never negative.
    std::chrono::milliseconds practisedTime() const;

    // Ends where it was last known to run.
    JournalEntry ended(JournalEndKind kind) const;
    // At the given wall-clock time, the given time after the start.
    JournalEntry progressed(int repetitionsCompleted, std::chrono::milliseconds paused,
                            const QDateTime& at, std::chrono::milliseconds elapsed) const;

    bool operator==(const JournalEntry&) const = default;

private:
    Fields m_fields;
};

// "finalizată", "oprită", "întreruptă", "eroare"; "în desfășurare" while open.
QString endKindText(JournalEndKind kind);
