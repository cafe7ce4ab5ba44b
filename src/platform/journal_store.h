#pragma once

#include "models/journal_entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>

// What the journal can do at the moment, and why not.
struct JournalStoreStatus {
    enum class Access {
        ReadWrite,
        // Written by a newer version: its entries are read, nothing is written to it.
        ReadOnly,
        // Another program holds the file's lock: the operations wait for it, in order.
        Locked,
        // The file cannot be opened: the disk is full. The next operation tries again.
        DiskFull,
        // The file cannot be opened for another reason. The next operation tries again.
        Unavailable,
    };

    Access access = Access::ReadWrite;
    // Where a damaged journal was kept when this run started a new one; empty when none was.
    QString setAsidePath;

    bool operator==(const JournalStoreStatus&) const = default;
};

// Where the session journal is kept. Every operation either completes whole or throws
// PlatformError and changes nothing. Operations never hold up the caller's thread while they
// wait (for a lock another program holds); they complete in the order they were made.
//
// Operations may still be under way when the store is destroyed: the destructor completes them
// (or fails them, where a lock is still held after a short wait) and resumes their awaiters
// before it returns. A caller's coroutine must therefore not keep the store alive while it
// awaits, or it would never be destroyed.
class JournalStore {
public:
    using StatusObserver = std::function<void(const JournalStoreStatus&)>;

    virtual ~JournalStore() = default;

    virtual JournalStoreStatus status() const = 0;
    // Called on the thread that made the store each time the status changes.
    virtual void setStatusObserver(StatusObserver observer) = 0;

    // Every entry, newest start first.
    virtual QCoro::Task<QList<JournalEntry>> entries() = 0;
    // Adds the entry, or replaces the one with its id.
    virtual QCoro::Task<> save(JournalEntry entry) = 0;
    // Removes every entry.
    virtual QCoro::Task<> clear() = 0;
};
