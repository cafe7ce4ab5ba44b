#pragma once

#include "journal_store.h"

#include <QString>

#include <memory>
#include <optional>

struct sqlite3;

// The journal in an SQLite database file, in WAL mode, its schema versioned by
// PRAGMA user_version and brought up to date when opened. Each write is one transaction.
//
// Runs on the calling thread: a write of one row costs well under a millisecond (no fsync per
// commit in WAL mode with synchronous=NORMAL), far below a frame.
class SqliteJournalStore : public JournalStore {
public:
    // The schema this build writes.
    static constexpr int schemaVersion = 3;

    // Opens the file at the given path, creating it when missing. A file that cannot be opened,
    // is not a database, is damaged or comes from a newer version is moved aside with one log
    // line and a new one is started; when not even that can be opened, every operation throws.
    explicit SqliteJournalStore(QString filePath);
    ~SqliteJournalStore() override;

    // The journal under the user's application data directory.
    static std::shared_ptr<SqliteJournalStore> open();

    QString filePath() const { return m_filePath; }

    QCoro::Task<QList<JournalEntry>> entries() override;
    QCoro::Task<> save(JournalEntry entry) override;
    QCoro::Task<> clear() override;

private:
    // Nullopt when the database is ready, else what is wrong with it.
    std::optional<QString> openDatabase();
    void setAside(const QString& problem);
    // The open database; throws PlatformError when it could not be opened at all.
    sqlite3* database() const;

    struct Close {
        void operator()(sqlite3* db) const;
    };

    QString m_filePath;
    std::unique_ptr<sqlite3, Close> m_db;
    std::optional<QString> m_unavailable;
};
