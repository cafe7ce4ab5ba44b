#include "sqlite_journal_store.h"

#include "app_log.h"
#include "aside_name.h"
#include "platform_error.h"
#include "sqlite_journal_schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

#include <sqlite3.h>

using namespace std::chrono;

namespace {

const QString logSource = QStringLiteral("SqliteJournalStore");

// A lock held elsewhere is waited for in steps of this length, so that an operation lands soon
// after the lock goes and the store's end is not held up by a long wait inside SQLite.
constexpr int lockStepMs = 50;

QString messageOf(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// The statement's first two words, which name what failed ("CREATE TABLE", "PRAGMA user_version").
QString headOf(const char* sql) {
    return QString::fromUtf8(sql).section(QLatin1Char(' '), 0, 1);
}

// What a failure says about the file: only damage justifies setting it aside.
enum class Fault { Locked, Damaged, DiskFull, Other };

// A failure with SQLite's result code and the system's error number behind it.
class SqliteError : public PlatformError {
public:
    SqliteError(const QString& what, sqlite3* db)
        : PlatformError(what + QStringLiteral(": ") + messageOf(db))
        , m_code(sqlite3_errcode(db))
        , m_systemError(sqlite3_system_errno(db)) {}
    SqliteError(const QString& what, int code)
        : PlatformError(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errstr(code)))
        , m_code(code) {}

    Fault fault() const {
        switch (m_code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Fault::Locked;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Fault::Damaged;
        case SQLITE_FULL:
            return Fault::DiskFull;
        default:
            // A full disk shows as an I/O error where SQLite extends its shared-memory file.
            return m_systemError == ENOSPC || m_systemError == EDQUOT ? Fault::DiskFull
                                                                      : Fault::Other;
        }
    }

private:
    int m_code;
    int m_systemError = 0;
};

Fault faultOf(const PlatformError& error) {
    const auto* sqlite = dynamic_cast<const SqliteError*>(&error);
    return sqlite ? sqlite->fault() : Fault::Other;
}

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Throws SqliteError with the database's message.
Statement prepare(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* statement = nullptr;
    // A statement that fails to compile is left null: there is nothing to finalize.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        throw SqliteError(headOf(sql.constData()), db);
    return Statement(statement);
}

// True while the statement has a row, false once it is done; throws when it fails.
bool step(sqlite3* db, sqlite3_stmt* statement) {
    switch (sqlite3_step(statement)) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    default:
        throw SqliteError(headOf(sqlite3_sql(statement)), db);
    }
}

// Runs one statement to its end; its first row's first column, as text, when it has one.
std::optional<QString> exec(sqlite3* db, const QByteArray& sql) {
    const Statement statement = prepare(db, sql);
    std::optional<QString> first;
    if (step(db, statement.get())) {
        first = QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
        while (step(db, statement.get())) {
        }
    }
    return first;
}

// Runs the work in one transaction: all of it is written, or nothing. The write lock is taken
// at the start, where a lock held elsewhere is waited for, not in the middle.
template <class Work> void inTransaction(sqlite3* db, Work work) {
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw SqliteError(QStringLiteral("Cannot begin a transaction"), db);
    try {
        work();
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw SqliteError(QStringLiteral("Cannot commit"), db);
    } catch (...) {
        // A failed COMMIT leaves the transaction open.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace

SqliteJournalStore::SqliteJournalStore(QString filePath, bool toRead)
    : m_filePath(std::move(filePath))
    , m_toRead(toRead) {}

SqliteJournalStore::~SqliteJournalStore() {
    m_closingDeadline = steady_clock::now() + closingLockWait;
}

void SqliteJournalStore::Close::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

namespace {

QString journalPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/journal.sqlite");
}

} // namespace

std::shared_ptr<SqliteJournalStore> SqliteJournalStore::open() {
    return std::make_shared<SqliteJournalStore>(journalPath());
}

std::shared_ptr<SqliteJournalStore> SqliteJournalStore::openToRead() {
    if (!QFileInfo::exists(journalPath()))
        return nullptr;
    return std::make_shared<SqliteJournalStore>(journalPath(), true);
}

sqlite3* SqliteJournalStore::database() {
    if (m_db)
        return m_db.get();
    try {
        openDatabase();
    } catch (const PlatformError& error) {
        if (faultOf(error) != Fault::Damaged || m_toRead)
            throw;
        setAside(error.text());
        openDatabase();
    }
    return m_db.get();
}

void SqliteJournalStore::openDatabase() {
    const QString dir = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(dir))
        throw PlatformError(QStringLiteral("Cannot create the directory %1").arg(dir));
    sqlite3* opened = nullptr;
    // Read-write even to only read: a reader of a journal in WAL mode may need to make its
    // shared-memory file. query_only then keeps every statement from writing.
    const int status = sqlite3_open_v2(
        QFile::encodeName(m_filePath).constData(), &opened,
        m_toRead ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, Close> db(opened);
    if (status != SQLITE_OK) {
        if (opened)
            throw SqliteError(QStringLiteral("Cannot open"), opened);
        throw SqliteError(QStringLiteral("Cannot open"), status);
    }
    sqlite3_busy_timeout(db.get(), lockStepMs);
    // SQLite reads the file only now: a file that is no database fails here.
    const int version = exec(db.get(), "PRAGMA user_version").value_or(QString()).toInt();
    const QString check = exec(db.get(), "PRAGMA quick_check").value_or(QString());
    if (check != QLatin1String("ok"))
        throw SqliteError(QStringLiteral("damaged: ") + check, SQLITE_CORRUPT);
    m_readOnly = version > schemaVersion || m_toRead;
    if (m_toRead) {
        exec(db.get(), "PRAGMA query_only=1");
        if (version < schemaVersion)
            throw PlatformError(
                QStringLiteral("The journal has an older layout (schema %1)").arg(version));
    } else if (m_readOnly) {
        // Nothing this build writes may change what the newer one reads.
        exec(db.get(), "PRAGMA query_only=1");
        log(&AppLog::warning,
            QStringLiteral("Journal written by a newer version (schema %1), opened read-only")
                .arg(version));
    } else {
        try {
            if (!exec(db.get(), "PRAGMA journal_mode=WAL"))
                throw PlatformError(QStringLiteral("no journal mode reported"));
        } catch (const PlatformError& error) {
            // A reader in rollback mode elsewhere keeps the file from changing its mode: it is
            // read as it is (and written once the reader is done), and changes at the next start.
            if (faultOf(error) != Fault::Locked)
                throw;
            log(&AppLog::info, QStringLiteral("Journal left in rollback mode: another program "
                                              "is reading it"));
        }
        exec(db.get(), "PRAGMA synchronous=NORMAL");
        for (int from = version; from < schemaVersion; ++from) {
            inTransaction(db.get(), [&] {
                for (const char* statement : SqliteJournalSchema::migration(from))
                    exec(db.get(), statement);
                exec(db.get(), "PRAGMA user_version=" + QByteArray::number(from + 1));
            });
            log(&AppLog::info,
                QStringLiteral("Journal schema brought to version %1").arg(from + 1));
        }
    }
    m_db = std::move(db);
}

// The damaged file and its WAL companions are renamed rather than overwritten, so whatever
// they hold can still be recovered by hand.
void SqliteJournalStore::setAside(const QString& problem) {
    const QString aside = freeNameBeside(m_filePath, QStringLiteral(".corrupt-"));
    const QString error = QStringLiteral("%1: %2").arg(m_filePath, problem);
    if (!QFile::rename(m_filePath, aside)) {
        logError(QStringLiteral("Damaged journal could not be moved aside, starting a new one"),
                 error);
        return;
    }
    for (const QString& companion : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(m_filePath + companion))
            QFile::rename(m_filePath + companion, aside + companion);
    }
    logError(QStringLiteral("Damaged journal kept as %1, starting a new one").arg(aside), error);
    m_setAsidePath = aside;
}

template <class Work> void SqliteJournalStore::attempt(Work work) {
    for (;;) {
        // What is left at the end finds the lock still held: it fails without waiting again.
        if (m_published.access == Access::Locked && closingWaitIsOver())
            throw PlatformError(QStringLiteral("The journal is still locked by another program"));
        try {
            sqlite3* db = database();
            work(db);
            publish(m_readOnly ? Access::ReadOnly : Access::ReadWrite);
            return;
        } catch (const PlatformError& error) {
            const Fault fault = faultOf(error);
            if (fault == Fault::Locked && !closingWaitIsOver()) {
                publish(Access::Locked, error.text());
                continue;
            }
            if (!m_db)
                publish(fault == Fault::DiskFull ? Access::DiskFull : Access::Unavailable,
                        error.text());
            throw;
        }
    }
}

void SqliteJournalStore::publish(Access access, const QString& why) {
    const Access before = m_published.access;
    const JournalStoreStatus next{.access = access, .setAsidePath = m_setAsidePath};
    if (next == m_published)
        return;
    if (access != before) {
        switch (access) {
        case Access::Locked:
            logError(QStringLiteral("Journal locked by another program, waiting for it"), why);
            break;
        case Access::DiskFull:
        case Access::Unavailable:
            logError(QStringLiteral("Journal cannot be opened, left as it is"), why);
            break;
        case Access::ReadWrite:
        case Access::ReadOnly:
            if (before == Access::Locked)
                log(&AppLog::info, QStringLiteral("Journal lock released"));
            else if (before != Access::ReadWrite)
                log(&AppLog::info, QStringLiteral("Journal opened after all"));
            break;
        }
    }
    m_published = next;
    m_jobs.report([this, next] {
        m_status = next;
        if (m_observer)
            m_observer(next);
    });
}

bool SqliteJournalStore::closingWaitIsOver() const {
    return steady_clock::now() >= m_closingDeadline.load();
}

// The log is written on the owner's thread, where its observers live.
void SqliteJournalStore::log(void (*write)(const QString&, const QString&),
                             const QString& message) {
    m_jobs.report([write, message] { write(logSource, message); });
}

void SqliteJournalStore::logError(const QString& message, const QString& error) {
    m_jobs.report([message, error] { AppLog::error(logSource, message, error); });
}

QCoro::Task<QList<JournalEntry>> SqliteJournalStore::entries() {
    QList<JournalEntry> result;
    co_await m_jobs.run([this, &result] {
        attempt([&](sqlite3* db) {
            result.clear();
            const Statement query = prepare(db, SqliteJournalSchema::selectEntries);
            while (step(db, query.get()))
                result.append(SqliteJournalSchema::readEntry(query.get()));
        });
    });
    co_return result;
}

QCoro::Task<> SqliteJournalStore::save(JournalEntry entry) {
    // The job runs while this frame waits for it: what it needs stays here.
    co_await m_jobs.run([this, &entry] {
        attempt([&](sqlite3* db) {
            if (m_readOnly)
                throw PlatformError(QStringLiteral("The journal is read-only"));
            inTransaction(db, [&] {
                const Statement insert = prepare(db, SqliteJournalSchema::saveEntry);
                SqliteJournalSchema::bindEntry(insert.get(), entry);
                if (sqlite3_step(insert.get()) != SQLITE_DONE)
                    throw SqliteError(QStringLiteral("Cannot save a journal entry"), db);
            });
        });
    });
}

QCoro::Task<> SqliteJournalStore::clear() {
    co_await m_jobs.run([this] {
        attempt([&](sqlite3* db) {
            if (m_readOnly)
                throw PlatformError(QStringLiteral("The journal is read-only"));
            inTransaction(db, [&] { exec(db, "DELETE FROM sessions"); });
        });
    });
}
