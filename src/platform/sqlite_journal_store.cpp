/*
 * Stores journal entries in an SQLite file through a named Qt SQL connection. The constructor
 * opens the file, checks it and migrates its schema; if that fails, the file is set aside and a
 * new one is tried. What still stands in the way is kept in m_unavailable, and requireOpen() turns
 * it into a PlatformError at the start of entries(), save() and clear(). Changes to the data and
 * the schema run inside inTransaction(). Qt allows a connection to be used only from the thread
 * that created it.
 */
#include "sqlite_journal_store.h"

#include "app_log.h"
#include "aside_name.h"
#include "platform_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <array>
#include <atomic>

using namespace std::chrono;

namespace {

const QString logSource = QStringLiteral("SqliteJournalStore");
const QString driver = QStringLiteral("QSQLITE");

// Migration i brings the schema from version i to version i + 1.
const std::array<QStringList, SqliteJournalStore::schemaVersion> migrations{
    QStringList{QStringLiteral("CREATE TABLE sessions ("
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
                               "end_kind TEXT NOT NULL)")},
    // The journal is listed newest first.
    QStringList{QStringLiteral("CREATE INDEX sessions_by_start ON sessions (started_at)")},
};

// These texts are stored in the end_kind column. Changing one would make rows already written with
// it read back as Interrupted.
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
    // Reached only by a kind without an entry in endKindNames, so a new kind needs its name added
    // there.
    return {};
}

// A kind this build does not know was written by a newer one; the session has ended either way.
JournalEndKind endKindFromName(const QString& text) {
    for (const auto& [kind, name] : endKindNames)
        if (text == QLatin1String(name))
            return kind;
    return JournalEndKind::Interrupted;
}

QString queryError(const QSqlQuery& query) {
    return query.lastError().text();
}

// Runs one statement; throws PlatformError with the database's message.
QSqlQuery exec(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    // The first two words of the statement label the error: a failed "CREATE TABLE sessions (...)"
    // is reported as "CREATE TABLE: " and the database's message.
    if (!query.exec(sql))
        throw PlatformError(sql.section(QLatin1Char(' '), 0, 1) + QStringLiteral(": ") +
                            queryError(query));
    return query;
}

// Runs the work in one transaction: all of it is written, or nothing.
template <class Work> void inTransaction(QSqlDatabase db, Work work) {
    // db is a copy of the handle, not of the connection, so the transaction covers the statements
    // that work() runs on the same connection.
    if (!db.transaction())
        throw PlatformError(QStringLiteral("Cannot begin a transaction: ") + db.lastError().text());
    try {
        work();
    } catch (...) {
        // Any exception undoes the statements so far and then reaches the caller unchanged.
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // Taken before the rollback, which may replace the last error.
        const QString error = db.lastError().text();
        db.rollback();
        throw PlatformError(QStringLiteral("Cannot commit: ") + error);
    }
}

} // namespace

SqliteJournalStore::SqliteJournalStore(QString filePath)
    : m_filePath(std::move(filePath)) {
    // Qt looks connections up by name, and adding a name twice replaces the earlier connection.
    // The counter gives each store in the process its own: journal-1, journal-2 and so on.
    static std::atomic<int> connections{0};
    m_connectionName = QStringLiteral("journal-%1").arg(++connections);
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        // Nothing is wrong with the file: it stays where it is for a program that can read it.
        m_unavailable = QStringLiteral("The SQLite driver of Qt is not installed");
        AppLog::warning(logSource, *m_unavailable);
        return;
    }
    // A file that cannot be used, including one with a newer schema, is moved away once and the
    // opening repeated. Only the second result decides whether the store is available.
    if (const std::optional<QString> problem = openDatabase()) {
        setAside(*problem);
        m_unavailable = openDatabase();
        if (m_unavailable)
            AppLog::error(logSource, QStringLiteral("Cannot start a new journal"), *m_unavailable);
    }
}

SqliteJournalStore::~SqliteJournalStore() {
    closeDatabase();
}

std::shared_ptr<SqliteJournalStore> SqliteJournalStore::open() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return std::make_shared<SqliteJournalStore>(dir + QStringLiteral("/journal.sqlite"));
}

// Returns nullopt when the journal is ready, otherwise the problem as text. A failure after
// addDatabase() leaves the connection registered, so closeDatabase() has to run before another
// attempt.
std::optional<QString> SqliteJournalStore::openDatabase() {
    const QString dir = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(dir))
        return QStringLiteral("Cannot create the directory %1").arg(dir);
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connectionName);
    db.setDatabaseName(m_filePath);
    if (!db.open())
        return db.lastError().text();
    try {
        // SQLite reads the file only now: a file that is no database fails here.
        if (!exec(db, QStringLiteral("PRAGMA journal_mode=WAL")).next())
            return QStringLiteral("no journal mode reported");
        // In WAL mode this level keeps the database consistent after a power cut, though the
        // latest commits may be lost.
        exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
        // A sound file yields the single row "ok"; otherwise the first problem found goes into the
        // message.
        QSqlQuery check = exec(db, QStringLiteral("PRAGMA quick_check"));
        if (!check.next() || check.value(0).toString() != QLatin1String("ok"))
            return QStringLiteral("damaged: ") + check.value(0).toString();
        // SQLite reports 0 for a file that never had a version set, so a new file passes through
        // all migrations.
        QSqlQuery versionQuery = exec(db, QStringLiteral("PRAGMA user_version"));
        const int version = versionQuery.next() ? versionQuery.value(0).toInt() : 0;
        if (version > schemaVersion)
            return QStringLiteral("written by a newer version (schema %1)").arg(version);
        // A file at version 1 skips migrations[0] and begins with migrations[1]. Each step commits
        // by itself, so a failure keeps the steps already finished.
        for (int from = version; from < schemaVersion; ++from) {
            inTransaction(db, [&] {
                for (const QString& statement : migrations[from])
                    exec(db, statement);
                // The version belongs to the same transaction as the schema change. Otherwise an
                // interruption between them could make the next start repeat a CREATE on something
                // that exists.
                exec(db, QStringLiteral("PRAGMA user_version=%1").arg(from + 1));
            });
            AppLog::info(logSource,
                         QStringLiteral("Journal schema brought to version %1").arg(from + 1));
        }
    } catch (const PlatformError& error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

void SqliteJournalStore::closeDatabase() {
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    // The false stops Qt from opening the connection just to close it. The handle is a temporary
    // that is gone before removeDatabase(), which requires that no handle is still in use.
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// The unusable file and its WAL companions are renamed rather than overwritten, so whatever
// they hold can still be recovered by hand.
void SqliteJournalStore::setAside(const QString& problem) {
    // SQLite has to let go of the file and its companions before they are renamed.
    closeDatabase();
    const QString aside = freeNameBeside(m_filePath, QStringLiteral(".corrupt-"));
    const QString error = QStringLiteral("%1: %2").arg(m_filePath, problem);
    // A failed rename is only logged here. The constructor then tries the same path again, and a
    // problem that persists ends up in m_unavailable.
    if (!QFile::rename(m_filePath, aside)) {
        AppLog::error(
            logSource,
            QStringLiteral("Unusable journal could not be moved aside, starting a new one"), error);
        return;
    }
    // SQLite finds these files by the database's name plus the suffix. Moving them along keeps
    // them paired with the old file and away from the new one.
    for (const QString& companion : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(m_filePath + companion))
            QFile::rename(m_filePath + companion, aside + companion);
    }
    AppLog::error(logSource,
                  QStringLiteral("Unusable journal kept as %1, starting a new one").arg(aside),
                  error);
}

// Has to come before any use of the connection, which may not exist when the store is unavailable.
void SqliteJournalStore::requireOpen() const {
    if (m_unavailable)
        throw PlatformError(QStringLiteral("The journal is not available: ") + *m_unavailable);
}

QCoro::Task<QList<JournalEntry>> SqliteJournalStore::entries() {
    requireOpen();
    // Entries with the same start are ordered by rowid, so the one written last comes first.
    QSqlQuery query =
        exec(QSqlDatabase::database(m_connectionName, false),
             QStringLiteral("SELECT id, started_at, ended_at, title, is_male, cycle_seconds, "
                            "repetitions_asked, repetitions_completed, silent, bell, "
                            "thanksgiving, paused_ms, end_kind FROM sessions "
                            "ORDER BY started_at DESC, rowid DESC"));
    QList<JournalEntry> result;
    while (query.next()) {
        // The indexes follow the column order of the SELECT above; a column added in the middle
        // shifts those after it. Times are milliseconds since the epoch, read back as UTC.
        result.append(JournalEntry({
            .id = query.value(0).toString(),
            .startedAt = QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong(), Qt::UTC),
            .endedAt = QDateTime::fromMSecsSinceEpoch(query.value(2).toLongLong(), Qt::UTC),
            .title = query.value(3).toString(),
            .isMale = query.value(4).toBool(),
            .cycleDuration = seconds(query.value(5).toLongLong()),
            .repetitionsAsked = query.value(6).toInt(),
            .repetitionsCompleted = query.value(7).toInt(),
            .silent = query.value(8).toBool(),
            .bell = query.value(9).toBool(),
            .thanksgiving = query.value(10).toBool(),
            .paused = milliseconds(query.value(11).toLongLong()),
            .endKind = endKindFromName(query.value(12).toString()),
        }));
    }
    co_return result;
}

// Saving an id that is already stored replaces the whole row, so an entry can be written again as
// its session goes on.
QCoro::Task<> SqliteJournalStore::save(JournalEntry entry) {
    requireOpen();
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // Refers into the coroutine's own copy of the entry, which lives until the work is done.
    const JournalEntry::Fields& f = entry.fields();
    inTransaction(db, [&] {
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO sessions (id, started_at, ended_at, title, is_male, "
            "cycle_seconds, repetitions_asked, repetitions_completed, silent, bell, thanksgiving, "
            "paused_ms, end_kind) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The values are bound by position and must keep the order of the 13 columns. The cycle is
        // stored in seconds and the pause in milliseconds: 90 s becomes 90, a pause of 1.5 s
        // becomes 1500.
        for (const QVariant& value :
             {QVariant(f.id), QVariant(f.startedAt.toMSecsSinceEpoch()),
              QVariant(f.endedAt.toMSecsSinceEpoch()), QVariant(f.title), QVariant(f.isMale),
              QVariant(qint64(f.cycleDuration.count())), QVariant(f.repetitionsAsked),
              QVariant(f.repetitionsCompleted), QVariant(f.silent), QVariant(f.bell),
              QVariant(f.thanksgiving), QVariant(qint64(f.paused.count())),
              QVariant(endKindName(f.endKind))})
            query.addBindValue(value);
        // Throwing inside the work makes inTransaction() roll back, so a row that was to be
        // replaced stays as it was.
        if (!query.exec())
            throw PlatformError(QStringLiteral("Cannot save a journal entry: ") +
                                queryError(query));
    });
    co_return;
}

QCoro::Task<> SqliteJournalStore::clear() {
    requireOpen();
    const QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // Only the rows go; the table, its index and the schema version stay, so the store remains
    // usable.
    inTransaction(db, [&] { exec(db, QStringLiteral("DELETE FROM sessions")); });
    co_return;
}
