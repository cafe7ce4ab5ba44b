#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A moment with microsecond resolution. QDateTime keeps milliseconds, so the sub-millisecond
// part travels beside it.
class LocalDateTime {
public:
    LocalDateTime() = default;
    LocalDateTime(QDateTime dateTime, int extraMicroseconds);

    static LocalDateTime now();
    // ISO-8601: local time without a zone designator, UTC with "Z" or an offset.
    static std::optional<LocalDateTime> parse(const QString& text);

    QDateTime dateTime() const { return m_dateTime; }
    // Microseconds within the current millisecond, 0 to 999.
    int extraMicroseconds() const { return m_extraMicroseconds; }
    qint64 microsecondsSinceEpoch() const;

    // Local time without a zone designator; microsecond digits only when they are not zero.
    QString toIsoString() const;

    bool operator==(const LocalDateTime& other) const {
        return m_dateTime == other.m_dateTime && m_extraMicroseconds == other.m_extraMicroseconds;
    }

private:
    QDateTime m_dateTime;
    int m_extraMicroseconds = 0;
};
