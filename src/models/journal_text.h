#pragma once

#include "journal_entry.h"

#include <QByteArray>
#include <QList>
#include <QTimeZone>

// The texts the journal shows, reads out and exports, in the given time zone.

// "29 martie 2026, 14:05".
QString journalDateTimeText(const QDateTime& moment, const QTimeZone& zone);
// "2 repetări".
QString journalRepetitionsText(int count);
// What a screen reader says for one row: the date and time, the title, the repetitions
// completed, how it ended and the time practised.
QString journalRowLabel(const JournalEntry& entry, const QTimeZone& zone);

// The whole journal as CSV in UTF-8: a header row, then one row per entry in the given order,
// times in ISO 8601 with their offset, CRLF line ends, a field quoted when it holds a comma, a
// quote or a line break (its quotes doubled).
QByteArray journalCsv(const QList<JournalEntry>& entries, const QTimeZone& zone);
