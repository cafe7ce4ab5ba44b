#include "sqlite_journal_store.h"

#include "app_log.h"
#include "aside_name.h"
#include "platform_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <vector>

#include <sqlite3.h>

using namespace std::chrono;

namespace {

const QString logSource = QStringLiteral("SqliteJournalStore");

// A lock held elsewhere is waited for in steps of this length, so that an operation lands soon
// after the lock goes and the store's end is not held up by a long wait inside SQLite.
constexpr int lockStepMs = 50;

// Migration i brings the schema from version i to version i + 1.
const std::array<std::vector<const char*>, SqliteJournalStore::schemaVersion> migrations{{
    {"CREATE TABLE sessions ("
     "id TEXT PRIMARY KEY, "
     "started_at INTEGER NOT NULL, "
     "ended_at INTEGER NOT NULL, "
     "title TEXT NOT NULL, "
     "is_male INTEGER NOT NULL, "
     "cycle_seconds INTEGER NOT NULL, "
     "repetitions_asked INTEGER NOT NULL, "
     "repetitions_completed INTEGER NOT NULL, "
     "silent INTEGER NOT NULL, "
     "bell INTEGER NOT NULL, "
     "thanksgiving INTEGER NOT NULL, "
     "paused_ms INTEGER NOT NULL, "
     "end_kind TEXT NOT NULL)"},
    // The journal is listed newest first.
    {"CREATE INDEX sessions_by_start ON sessions (started_at)"},
    // The running time by a monotonic clock; before it, only the wall clock's span was kept.
    {"ALTER TABLE sessions ADD COLUMN elapsed_ms INTEGER NOT NULL DEFAULT 0",
     "UPDATE sessions SET elapsed_ms = max(ended_at - started_at, 0)"},
}};

const std::array<std::pair<JournalEndKind, const char*>, 5> endKindNames{{
    {JournalEndKind::Open, "open"},
    {JournalEndKind::Completed, "completed"},
    {JournalEndKind::Stopped, "stopped"},
    {JournalEndKind::Interrupted, "interrupted"},
    {JournalEndKind::Error, "error"},
}};

QString endKindName(JournalEndKind kind) {
    for (const auto& [k, name] : endKindNames)
        if (k == kind)
            return QString::fromLatin1(name);
    return {};
}

// A kind this build does not know was written by a newer one; the session has ended either way.
JournalEndKind endKindFromName(const QString& text) {
    for (const auto& [kind, name] : endKindNames)
        if (text == QLatin1String(name))
            return kind;
    return JournalEndKind::Interrupted;
}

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

QString textAt(sqlite3_stmt* statement, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// Runs one statement to its end; its first row's first column, as text, when it has one.
std::optional<QString> exec(sqlite3* db, const QByteArray& sql) {
    const Statement statement = prepare(db, sql);
    std::optional<QString> first;
    if (step(db, statement.get())) {
        first = textAt(statement.get(), 0);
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

SqliteJournalStore::SqliteJournalStore(QString filePath)
    : m_filePath(std::move(filePath)) {}

SqliteJournalStore::~SqliteJournalStore() {
    m_closingDeadline = steady_clock::now() + closingLockWait;
}

void SqliteJournalStore::Close::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

std::shared_ptr<SqliteJournalStore> SqliteJournalStore::open() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::make_shared<SqliteJournalStore>(dir + QStringLiteral("/journal.sqlite"));
}

sqlite3* SqliteJournalStore::database() {
    if (m_db)
        return m_db.get();
    try {
        openDatabase();
    } catch (const PlatformError& error) {
        if (faultOf(error) != Fault::Damaged)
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
    const int status = sqlite3_open_v2(QFile::encodeName(m_filePath).constData(), &opened,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
    m_readOnly = version > schemaVersion;
    if (m_readOnly) {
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
                for (const char* statement : migrations[from])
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
            const Statement query =
                prepare(db, "SELECT id, started_at, ended_at, title, is_male, cycle_seconds, "
                            "repetitions_asked, repetitions_completed, silent, bell, "
                            "thanksgiving, paused_ms, end_kind, elapsed_ms FROM sessions "
                            "ORDER BY started_at DESC, rowid DESC");
            sqlite3_stmt* row = query.get();
            const auto integer = [row](int column) { return sqlite3_column_int64(row, column); };
            while (step(db, row)) {
                result.append(JournalEntry({
                    .id = textAt(row, 0),
                    .startedAt = QDateTime::fromMSecsSinceEpoch(integer(1), Qt::UTC),
                    .endedAt = QDateTime::fromMSecsSinceEpoch(integer(2), Qt::UTC),
                    .title = textAt(row, 3),
                    .isMale = integer(4) != 0,
                    .cycleDuration = seconds(integer(5)),
                    .repetitionsAsked = int(integer(6)),
                    .repetitionsCompleted = int(integer(7)),
                    .silent = integer(8) != 0,
                    .bell = integer(9) != 0,
                    .thanksgiving = integer(10) != 0,
                    .paused = milliseconds(integer(11)),
                    .endKind = endKindFromName(textAt(row, 12)),
                    .elapsed = milliseconds(integer(13)),
                }));
            }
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
            const JournalEntry::Fields& f = entry.fields();
            inTransaction(db, [&] {
                const Statement insert =
                    prepare(db, "INSERT OR REPLACE INTO sessions (id, started_at, ended_at, "
                                "title, is_male, cycle_seconds, repetitions_asked, "
                                "repetitions_completed, silent, bell, thanksgiving, paused_ms, "
                                "end_kind, elapsed_ms) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                sqlite3_stmt* row = insert.get();
                const auto text = [row](int column, const QString& value) {
                    const QByteArray utf8 = value.toUtf8();
                    sqlite3_bind_text(row, column, utf8.constData(), int(utf8.size()),
                                      SQLITE_TRANSIENT);
                };
                text(1, f.id);
                sqlite3_bind_int64(row, 2, f.startedAt.toMSecsSinceEpoch());
                sqlite3_bind_int64(row, 3, f.endedAt.toMSecsSinceEpoch());
                text(4, f.title);
                sqlite3_bind_int(row, 5, f.isMale);
                sqlite3_bind_int64(row, 6, f.cycleDuration.count());
                sqlite3_bind_int(row, 7, f.repetitionsAsked);
                sqlite3_bind_int(row, 8, f.repetitionsCompleted);
                sqlite3_bind_int(row, 9, f.silent);
                sqlite3_bind_int(row, 10, f.bell);
                sqlite3_bind_int(row, 11, f.thanksgiving);
                sqlite3_bind_int64(row, 12, f.paused.count());
                text(13, endKindName(f.endKind));
                sqlite3_bind_int64(row, 14, f.elapsed.count());
                if (sqlite3_step(row) != SQLITE_DONE)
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
