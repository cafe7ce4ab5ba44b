/*
 * Swaps a recording sink into AppLog for the object's lifetime and answers queries by scanning the
 * recorded entries in order.
 */
#include "log_capture.h"

LogCapture::LogCapture() {
    m_previous = AppLog::setSink([this](const LogEntry& e) { m_entries.append(e); });
}

LogCapture::~LogCapture() {
    // Puts back the sink that setSink() returned at construction, so nested captures must end in
    // reverse order of creation.
    AppLog::setSink(std::move(m_previous));
}

QList<LogEntry> LogCapture::from(const QString& source) const {
    QList<LogEntry> out;
    for (const LogEntry& e : m_entries) {
        if (e.source == source)
            out.append(e);
    }
    return out;
}

QStringList LogCapture::messages() const {
    QStringList out;
    for (const LogEntry& e : m_entries)
        out.append(e.message);
    return out;
}

bool LogCapture::contains(const QString& source, const QString& message) const {
    for (const LogEntry& e : m_entries) {
        if (e.source == source && e.message == message)
            return true;
    }
    return false;
}
