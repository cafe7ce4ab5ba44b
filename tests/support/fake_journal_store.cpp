/*
 * Keeps entries in a list that save() holds in order, newest start first, with one entry per id.
 * Insertion relies on that order, and the constructor takes its list as given, so seed it sorted.
 */
#include "fake_journal_store.h"

#include "platform/platform_error.h"

#include <algorithm>

FakeJournalStore::FakeJournalStore(QList<JournalEntry> entries)
    : m_entries(std::move(entries)) {}

QCoro::Task<QList<JournalEntry>> FakeJournalStore::entries() {
    // A copy by name: GCC 12 moves a member named in co_return.
    QList<JournalEntry> copy = m_entries;
    co_return copy;
}

QCoro::Task<> FakeJournalStore::save(JournalEntry entry) {
    // Counted before the failure check, so saves() includes failed attempts.
    ++m_saves;
    failIfSet();
    const auto same = [&](const JournalEntry& e) { return e.fields().id == entry.fields().id; };
    m_entries.removeIf(same);
    // Finds the first entry that is not newer: with starts 30, 20, 10, a new 20 goes in front of
    // the old one.
    const auto later = std::find_if(m_entries.begin(), m_entries.end(), [&](const JournalEntry& e) {
        return e.fields().startedAt <= entry.fields().startedAt;
    });
    m_entries.insert(later, std::move(entry));
    co_return;
}

QCoro::Task<> FakeJournalStore::clear() {
    failIfSet();
    m_entries.clear();
    co_return;
}

void FakeJournalStore::failIfSet() const {
    if (m_writesFail)
        throw PlatformError(QStringLiteral("Disk full"));
}
