/*
 * Converts moments between the system clock, ISO-8601 text and a count of microseconds since the
 * epoch. A moment is split into a millisecond QDateTime and a remainder of 0 to 999 microseconds;
 * now() and parse() make the split, and microsecondsSinceEpoch() and toIsoString() join the parts
 * again. The text written here names no zone, so parse() reads it back as local time.
 */
#include "local_date_time.h"

#include <QRegularExpression>

#include <chrono>

LocalDateTime::LocalDateTime(QDateTime dateTime, int extraMicroseconds)
    : m_dateTime(std::move(dateTime))
    , m_extraMicroseconds(extraMicroseconds) {}

LocalDateTime LocalDateTime::now() {
    const auto since = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // One clock reading supplies both parts: 1234567 us becomes 1234 ms and 567 us.
    return {QDateTime::fromMSecsSinceEpoch(since / 1000), int(since % 1000)};
}

qint64 LocalDateTime::microsecondsSinceEpoch() const {
    return m_dateTime.toMSecsSinceEpoch() * 1000 + m_extraMicroseconds;
}

QString LocalDateTime::toIsoString() const {
    QString text = m_dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (m_extraMicroseconds != 0)
        text += QStringLiteral("%1").arg(m_extraMicroseconds, 3, 10, QLatin1Char('0'));
    return text;
}

std::optional<LocalDateTime> LocalDateTime::parse(const QString& text) {
    // Date, optional time with optional fraction, optional zone; basic and extended forms.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-?(\d\d)-?(\d\d)(?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d{1,9}))?)?)?)"
        R"(( ?[zZ]| ?([+-])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    // An optional group that did not match is empty and converts to 0, so a date alone means
    // midnight.
    const auto number = [&](int group) { return m.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const int hour = number(4), minute = number(5), second = number(6);
    // A fraction beyond microseconds is dropped.
    const QString fraction = m.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
    // Padding to six digits first makes ".5" 500000 us; QTime takes the leading 500 and the
    // remainder is 0.
    const int micros = fraction.toInt();
    const QTime time(hour, minute, second, micros / 1000);
    // The pattern checks digit counts only, so month 13 or hour 25 is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    QDateTime dateTime;
    // Group 8 is the whole zone designator and group 9 only its sign, so a designator without a
    // sign is "Z".
    if (m.captured(8).isEmpty()) {
        dateTime = QDateTime(date, time, Qt::LocalTime);
    } else if (m.captured(9).isEmpty()) {
        dateTime = QDateTime(date, time, Qt::UTC);
    } else {
        const int offsetHours = number(10), offsetMinutes = number(11);
        if (offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        const int sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
        dateTime = QDateTime(date, time, Qt::OffsetFromUTC,
                             sign * (offsetHours * 3600 + offsetMinutes * 60));
    }
    // The stored form is written in local time with a four-digit year; keep within it.
    const int localYear = dateTime.toLocalTime().date().year();
    // An offset can move a valid date across a year boundary: 9999-12-31T23:30-05:00 falls in year
    // 10000 where local time is UTC.
    if (!dateTime.isValid() || localYear < 1 || localYear > 9999)
        return std::nullopt;
    return LocalDateTime(dateTime, micros % 1000);
}
