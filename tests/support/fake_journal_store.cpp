/*
 * Keeps journal entries in a list in memory, newest start first, and throws on demand before
 * touching it.
 */
#include "fake_journal_store.h"

#include "platform/platform_error.h"

#include <algorithm>

// The list is not sorted here, and save() relies on its order, so pass entries newest first.
FakeJournalStore::FakeJournalStore(QList<JournalEntry> entries)
    : m_entries(std::move(entries)) {}

QCoro::Task<QList<JournalEntry>> FakeJournalStore::entries() {
    failIfSet(m_readsFail);
    // A copy by name: GCC 12 moves a member named in co_return.
    QList<JournalEntry> copy = m_entries;
    co_return copy;
}

QCoro::Task<> FakeJournalStore::save(JournalEntry entry) {
    // Counts attempts, including those that then fail.
    ++m_saves;
    failIfSet(m_writesFail);
    const auto same = [&](const JournalEntry& e) { return e.fields().id == entry.fields().id; };
    m_entries.removeIf(same);
    // Finds the first entry that started no later than the new one: with starts 9, 7 and 5, a new
    // 7 goes before the old 7, and a 3 goes last.
    const auto later = std::find_if(m_entries.begin(), m_entries.end(), [&](const JournalEntry& e) {
        return e.fields().startedAt <= entry.fields().startedAt;
    });
    m_entries.insert(later, std::move(entry));
    co_return;
}

QCoro::Task<> FakeJournalStore::clear() {
    failIfSet(m_writesFail);
    m_entries.clear();
    co_return;
}

void FakeJournalStore::setStatus(const JournalStoreStatus& status) {
    m_status = status;
    if (m_observer)
        m_observer(status);
}

void FakeJournalStore::failIfSet(bool fail) const {
    if (fail)
        throw PlatformError(QStringLiteral("Disk full"));
}
