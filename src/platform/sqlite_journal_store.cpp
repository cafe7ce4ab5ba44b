#include "sqlite_journal_store.h"

#include "app_log.h"
#include "aside_name.h"
#include "platform_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <vector>

#include <sqlite3.h>

using namespace std::chrono;

namespace {

const QString logSource = QStringLiteral("SqliteJournalStore");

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

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Throws PlatformError with the database's message.
Statement prepare(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* statement = nullptr;
    // A statement that fails to compile is left null: there is nothing to finalize.
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        throw PlatformError(headOf(sql.constData()) + QStringLiteral(": ") + messageOf(db));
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
        throw PlatformError(headOf(sqlite3_sql(statement)) + QStringLiteral(": ") + messageOf(db));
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

// Runs the work in one transaction: all of it is written, or nothing.
template <class Work> void inTransaction(sqlite3* db, Work work) {
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw PlatformError(QStringLiteral("Cannot begin a transaction: ") + messageOf(db));
    try {
        work();
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw PlatformError(QStringLiteral("Cannot commit: ") + messageOf(db));
    } catch (...) {
        // A failed COMMIT leaves the transaction open.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace

SqliteJournalStore::SqliteJournalStore(QString filePath)
    : m_filePath(std::move(filePath)) {
    if (const std::optional<QString> problem = openDatabase()) {
        setAside(*problem);
        m_unavailable = openDatabase();
        if (m_unavailable)
            AppLog::error(logSource, QStringLiteral("Cannot start a new journal"), *m_unavailable);
    }
}

SqliteJournalStore::~SqliteJournalStore() = default;

void SqliteJournalStore::Close::operator()(sqlite3* db) const {
    sqlite3_close(db);
}

std::shared_ptr<SqliteJournalStore> SqliteJournalStore::open() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::make_shared<SqliteJournalStore>(dir + QStringLiteral("/journal.sqlite"));
}

std::optional<QString> SqliteJournalStore::openDatabase() {
    const QString dir = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(dir))
        return QStringLiteral("Cannot create the directory %1").arg(dir);
    sqlite3* opened = nullptr;
    const int status = sqlite3_open_v2(QFile::encodeName(m_filePath).constData(), &opened,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, Close> db(opened);
    if (status != SQLITE_OK)
        return opened ? messageOf(opened) : QString::fromUtf8(sqlite3_errstr(status));
    // Another process writing the file (a second instance closing its session) is waited for.
    sqlite3_busy_timeout(db.get(), 5000);
    try {
        // SQLite reads the file only now: a file that is no database fails here.
        if (!exec(db.get(), "PRAGMA journal_mode=WAL"))
            return QStringLiteral("no journal mode reported");
        exec(db.get(), "PRAGMA synchronous=NORMAL");
        const QString check = exec(db.get(), "PRAGMA quick_check").value_or(QString());
        if (check != QLatin1String("ok"))
            return QStringLiteral("damaged: ") + check;
        const int version = exec(db.get(), "PRAGMA user_version").value_or(QString()).toInt();
        if (version > schemaVersion)
            return QStringLiteral("written by a newer version (schema %1)").arg(version);
        for (int from = version; from < schemaVersion; ++from) {
            inTransaction(db.get(), [&] {
                for (const char* statement : migrations[from])
                    exec(db.get(), statement);
                exec(db.get(), "PRAGMA user_version=" + QByteArray::number(from + 1));
            });
            AppLog::info(logSource,
                         QStringLiteral("Journal schema brought to version %1").arg(from + 1));
        }
    } catch (const PlatformError& error) {
        return QString::fromUtf8(error.what());
    }
    m_db = std::move(db);
    return std::nullopt;
}

// The unusable file and its WAL companions are renamed rather than overwritten, so whatever
// they hold can still be recovered by hand.
void SqliteJournalStore::setAside(const QString& problem) {
    m_db.reset();
    const QString aside = freeNameBeside(m_filePath, QStringLiteral(".corrupt-"));
    const QString error = QStringLiteral("%1: %2").arg(m_filePath, problem);
    if (!QFile::rename(m_filePath, aside)) {
        AppLog::error(
            logSource,
            QStringLiteral("Unusable journal could not be moved aside, starting a new one"), error);
        return;
    }
    for (const QString& companion : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(m_filePath + companion))
            QFile::rename(m_filePath + companion, aside + companion);
    }
    AppLog::error(logSource,
                  QStringLiteral("Unusable journal kept as %1, starting a new one").arg(aside),
                  error);
}

sqlite3* SqliteJournalStore::database() const {
    if (m_unavailable)
        throw PlatformError(QStringLiteral("The journal is not available: ") + *m_unavailable);
    return m_db.get();
}

QCoro::Task<QList<JournalEntry>> SqliteJournalStore::entries() {
    sqlite3* db = database();
    const Statement query =
        prepare(db, "SELECT id, started_at, ended_at, title, is_male, cycle_seconds, "
                    "repetitions_asked, repetitions_completed, silent, bell, "
                    "thanksgiving, paused_ms, end_kind, elapsed_ms FROM sessions "
                    "ORDER BY started_at DESC, rowid DESC");
    sqlite3_stmt* row = query.get();
    const auto integer = [row](int column) { return sqlite3_column_int64(row, column); };
    QList<JournalEntry> result;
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
    co_return result;
}

QCoro::Task<> SqliteJournalStore::save(JournalEntry entry) {
    sqlite3* db = database();
    const JournalEntry::Fields& f = entry.fields();
    inTransaction(db, [&] {
        const Statement insert = prepare(
            db, "INSERT OR REPLACE INTO sessions (id, started_at, ended_at, title, is_male, "
                "cycle_seconds, repetitions_asked, repetitions_completed, silent, bell, "
                "thanksgiving, paused_ms, end_kind, elapsed_ms) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        sqlite3_stmt* row = insert.get();
        const auto text = [row](int column, const QString& value) {
            const QByteArray utf8 = value.toUtf8();
            sqlite3_bind_text(row, column, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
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
            throw PlatformError(QStringLiteral("Cannot save a journal entry: ") + messageOf(db));
    });
    co_return;
}

QCoro::Task<> SqliteJournalStore::clear() {
    sqlite3* db = database();
    inTransaction(db, [&] { exec(db, "DELETE FROM sessions"); });
    co_return;
}
