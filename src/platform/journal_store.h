#pragma once

#include "models/journal_entry.h"

#include <QCoro/QCoroTask>
#include <QList>

// Where the session journal is kept. Every operation either completes whole or throws
// PlatformError and changes nothing.
class JournalStore {
public:
    virtual ~JournalStore() = default;

    // Every entry, newest start first.
    virtual QCoro::Task<QList<JournalEntry>> entries() = 0;
    // Adds the entry, or replaces the one with its id.
    virtual QCoro::Task<> save(JournalEntry entry) = 0;
    // Removes every entry.
    virtual QCoro::Task<> clear() = 0;
};
