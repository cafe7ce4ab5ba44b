#pragma once

#include "models/journal_entry.h"

#include <vector>

struct sqlite3_stmt;

// How the journal lies in its SQLite database: one row a session in the table "sessions", the
// schema's version in PRAGMA user_version.
namespace SqliteJournalSchema {

// The schema this build writes.
inline constexpr int version = 3;

// The statements that bring the schema from version `from` to version from + 1.
const std::vector<const char*>& migration(int from);

// Every session, newest first, in the columns readEntry takes.
inline constexpr const char* selectEntries =
    "SELECT id, started_at, ended_at, title, is_male, cycle_seconds, repetitions_asked, "
    "repetitions_completed, silent, bell, thanksgiving, paused_ms, end_kind, elapsed_ms "
    "FROM sessions ORDER BY started_at DESC, rowid DESC";
JournalEntry readEntry(sqlite3_stmt* row);

// One session written in place of any with its id, once bindEntry has given it its values.
inline constexpr const char* saveEntry =
    "INSERT OR REPLACE INTO sessions (id, started_at, ended_at, title, is_male, cycle_seconds, "
    "repetitions_asked, repetitions_completed, silent, bell, thanksgiving, paused_ms, end_kind, "
    "elapsed_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
void bindEntry(sqlite3_stmt* statement, const JournalEntry& entry);

} // namespace SqliteJournalSchema
