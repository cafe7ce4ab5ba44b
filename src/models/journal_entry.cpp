/*
 * Derives changed copies of a journal entry, leaving the original as it was, and works out its
 * practised time and the wording of its end.
 */
#include "journal_entry.h"

using namespace std::chrono;

milliseconds JournalEntry::practisedTime() const {
    // Pauses longer than the elapsed time, say 5200 ms against 5000 ms, give 0 rather than -200
    // ms.
    return std::max(m_fields.elapsed - m_fields.paused, 0ms);
}

JournalEntry JournalEntry::ended(JournalEndKind kind) const {
    // Only the kind changes: the end time and elapsed time stay as last recorded, so progress has
    // to be applied first for the final stretch to count.
    Fields next = m_fields;
    next.endKind = kind;
    return JournalEntry(std::move(next));
}

JournalEntry JournalEntry::progressed(int repetitionsCompleted, milliseconds paused,
                                      const QDateTime& at, milliseconds elapsed) const {
    Fields next = m_fields;
    next.repetitionsCompleted = repetitionsCompleted;
    next.paused = paused;
    next.endedAt = at;
    next.elapsed = elapsed;
    return JournalEntry(std::move(next));
}

QString endKindText(JournalEndKind kind) {
    switch (kind) {
    case JournalEndKind::Open:
        return QStringLiteral("în desfășurare");
    case JournalEndKind::Completed:
        return QStringLiteral("finalizată");
    case JournalEndKind::Stopped:
        return QStringLiteral("oprită");
    case JournalEndKind::Interrupted:
        return QStringLiteral("întreruptă");
    case JournalEndKind::Error:
        return QStringLiteral("eroare");
    }
    // Reached only by a value outside the enumeration.
    return {};
}
