/*
 * Keeps the recorded entries together with the sink they displaced, which the destructor needs.
 */
#pragma once

#include "platform/app_log.h"

#include <QList>

// Captures every log entry written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // The installed sink holds this object's address; a copy would record nothing new, yet restore
    // the sink again.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QList<LogEntry>& entries() const { return m_entries; }
    QList<LogEntry> from(const QString& source) const;
    QStringList messages() const;
    bool contains(const QString& source, const QString& message) const;
    void clear() { m_entries.clear(); }

private:
    QList<LogEntry> m_entries;
    AppLog::Sink m_previous;
};
