#pragma once

#include "platform/journal_store.h"

// In-memory journal store for tests. While writes are set to fail, save and clear throw
// PlatformError and change nothing.
class FakeJournalStore : public JournalStore {
public:
    explicit FakeJournalStore(QList<JournalEntry> entries = {});

    QCoro::Task<QList<JournalEntry>> entries() override;
    QCoro::Task<> save(JournalEntry entry) override;
    QCoro::Task<> clear() override;

    // The stored entries, newest start first.
    const QList<JournalEntry>& stored() const { return m_entries; }
    void setWritesFail(bool fail) { m_writesFail = fail; }
    int saves() const { return m_saves; }

private:
    void failIfSet() const;

    QList<JournalEntry> m_entries;
    bool m_writesFail = false;
    int m_saves = 0;
};
