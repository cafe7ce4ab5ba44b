#pragma once

#include "platform/journal_store.h"

// In-memory journal store for tests. While writes are set to fail, save and clear throw
// PlatformError and change nothing; while reads are, entries does. The status is the test's to
// set, and is reported to the observer at once.
class FakeJournalStore : public JournalStore {
public:
    explicit FakeJournalStore(QList<JournalEntry> entries = {});

    JournalStoreStatus status() const override { return m_status; }
    void setStatusObserver(StatusObserver observer) override { m_observer = std::move(observer); }

    QCoro::Task<QList<JournalEntry>> entries() override;
    QCoro::Task<> save(JournalEntry entry) override;
    QCoro::Task<> clear() override;

    // The stored entries, newest start first.
    const QList<JournalEntry>& stored() const { return m_entries; }
    void setWritesFail(bool fail) { m_writesFail = fail; }
    void setReadsFail(bool fail) { m_readsFail = fail; }
    void setStatus(const JournalStoreStatus& status);
    int saves() const { return m_saves; }

private:
    void failIfSet(bool fail) const;

    QList<JournalEntry> m_entries;
    bool m_writesFail = false;
    bool m_readsFail = false;
    int m_saves = 0;
    JournalStoreStatus m_status;
    StatusObserver m_observer;
};
