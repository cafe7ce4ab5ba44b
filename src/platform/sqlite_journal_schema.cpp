/*
 * Maps journal entries to rows of the sessions table and back, and holds the statements that build
 * that table step by step. A new file starts at version 0 and runs each migration in turn, while
 * an older one joins at its own version. Entries go in through bindEntry and come out through
 * readEntry, both of which work purely by position. A new column therefore needs a migration, a
 * place in both SQL texts of the header, and a matching index in both functions.
 */
#include "sqlite_journal_schema.h"

#include <array>

#include <sqlite3.h>

using namespace std::chrono;

namespace {

// Migration i brings the schema from version i to version i + 1.
const std::array<std::vector<const char*>, SqliteJournalSchema::version> migrations{{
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

// Used in both directions, so a new kind needs one row here. The texts are stored in existing
// journals: changing one would make old rows read back as Interrupted.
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
    // Reached only by a kind that has no row in the table.
    return {};
}

// A kind this build does not know was written by a newer one; the session has ended either way.
JournalEndKind endKindFromName(const QString& text) {
    for (const auto& [kind, name] : endKindNames)
        if (text == QLatin1String(name))
            return kind;
    return JournalEndKind::Interrupted;
}

// The text belongs to the statement and lasts only until its next step, so it is copied into the
// QString here. Passing the byte count keeps text that contains a zero character whole.
QString textAt(sqlite3_stmt* row, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                             sqlite3_column_bytes(row, column));
}

} // namespace

// Valid for 0 to version - 1, so 0, 1 and 2 while version is 3. Anything else, a negative number
// included, makes at() throw std::out_of_range.
const std::vector<const char*>& SqliteJournalSchema::migration(int from) {
    return migrations.at(size_t(from));
}

// The statement must be standing on a row. Columns count from 0 in the order of selectEntries,
// whereas bindEntry's parameters count from 1: the end kind is column 12 here and parameter 13
// there.
JournalEntry SqliteJournalSchema::readEntry(sqlite3_stmt* row) {
    const auto integer = [row](int column) { return sqlite3_column_int64(row, column); };
    return JournalEntry({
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
    });
}

void SqliteJournalSchema::bindEntry(sqlite3_stmt* statement, const JournalEntry& entry) {
    const JournalEntry::Fields& f = entry.fields();
    const auto text = [statement](int column, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy, since utf8 is gone when this lambda
        // returns, before the statement is run.
        sqlite3_bind_text(statement, column, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    text(1, f.id);
    sqlite3_bind_int64(statement, 2, f.startedAt.toMSecsSinceEpoch());
    sqlite3_bind_int64(statement, 3, f.endedAt.toMSecsSinceEpoch());
    text(4, f.title);
    sqlite3_bind_int(statement, 5, f.isMale);
    sqlite3_bind_int64(statement, 6, f.cycleDuration.count());
    sqlite3_bind_int(statement, 7, f.repetitionsAsked);
    sqlite3_bind_int(statement, 8, f.repetitionsCompleted);
    sqlite3_bind_int(statement, 9, f.silent);
    sqlite3_bind_int(statement, 10, f.bell);
    sqlite3_bind_int(statement, 11, f.thanksgiving);
    sqlite3_bind_int64(statement, 12, f.paused.count());
    text(13, endKindName(f.endKind));
    sqlite3_bind_int64(statement, 14, f.elapsed.count());
}
