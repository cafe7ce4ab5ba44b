#pragma once

#include "job_thread.h"
#include "journal_store.h"
#include "sqlite_journal_schema.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>

struct sqlite3;

// The journal in an SQLite database file, in WAL mode, its schema versioned by
// PRAGMA user_version and brought up to date when opened. Each write is one transaction.
//
// The database is used on a thread of its own, one operation at a time in the order they were
// made: another program holding the file's lock (a second instance closing its session, the
// sqlite3 tool) makes the operations wait there, never on the caller's thread, and each one
// completes as soon as the lock goes. The file is opened by the first operation, and again by
// the next one while it cannot be.
class SqliteJournalStore : public JournalStore {
public:
    // The schema this build writes.
    static constexpr int schemaVersion = SqliteJournalSchema::version;
    // How long the operations still queued when the store is destroyed wait for a lock held
    // elsewhere before they fail.
    static constexpr std::chrono::milliseconds closingLockWait{2000};

    // Only a file SQLite finds damaged (not a database, damaged pages) is moved aside, with one
    // log line, and a new one started. A locked file is waited for; one from a newer version is
    // opened read-only; one that cannot be opened (a full disk) is left as it is.
    // Where it only reads (toRead), nothing in the file changes: a damaged or older file is left
    // as it is, for the program to set aside or bring up to date, and every write throws.
    explicit SqliteJournalStore(QString filePath, bool toRead = false);
    ~SqliteJournalStore() override;

    // The journal under the user's application data directory.
    static std::shared_ptr<SqliteJournalStore> open();
    // The same journal, only read; nothing when there is none yet.
    static std::shared_ptr<SqliteJournalStore> openToRead();

    QString filePath() const { return m_filePath; }

    JournalStoreStatus status() const override { return m_status; }
    void setStatusObserver(StatusObserver observer) override { m_observer = std::move(observer); }

    QCoro::Task<QList<JournalEntry>> entries() override;
    QCoro::Task<> save(JournalEntry entry) override;
    QCoro::Task<> clear() override;

private:
    using Access = JournalStoreStatus::Access;

    // The rest runs on the job thread.

    // Opens the database, setting a damaged file aside first; throws PlatformError.
    sqlite3* database();
    void openDatabase();
    void setAside(const QString& problem);
    // Runs the work on the open database; a lock held elsewhere is waited for.
    template <class Work> void attempt(Work work);
    void publish(Access access, const QString& why = {});
    bool closingWaitIsOver() const;
    void log(void (*write)(const QString&, const QString&), const QString& message);
    void logError(const QString& message, const QString& error);

    struct Close {
        void operator()(sqlite3* db) const;
    };

    const QString m_filePath;
    // Owner's thread: as last reported by the job thread.
    JournalStoreStatus m_status;
    StatusObserver m_observer;
    // Job thread.
    std::unique_ptr<sqlite3, Close> m_db;
    const bool m_toRead;
    bool m_readOnly = false;
    QString m_setAsidePath;
    JournalStoreStatus m_published;
    // Set by the destructor: from then on, queued operations wait for a lock until this time.
    std::atomic<std::chrono::steady_clock::time_point> m_closingDeadline{
        std::chrono::steady_clock::time_point::max()};
    // Last, so that it is joined first, while what its jobs use is still there.
    JobThread m_jobs;
};
