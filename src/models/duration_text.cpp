/*
 * Formats durations as clock text or as worded parts, and picks the Romanian word form for a
 * repetition count. Both formatters cut to whole seconds first and then split by division and
 * remainder.
 */
#include "duration_text.h"

#include <QStringList>

QString formatDuration(std::chrono::microseconds duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    // Minutes are not carried into hours, so 3725 s gives "62:05"; the padding applies to the
    // seconds alone.
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString formatLongDuration(std::chrono::microseconds duration) {
    const auto total = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    // Without this a duration under one second would leave no parts and return an empty text.
    // Negative durations end here as well.
    if (total <= 0)
        return QStringLiteral("0 min");
    QStringList parts;
    if (const qint64 hours = total / 3600)
        parts << QStringLiteral("%1 h").arg(hours);
    // Evaluated left to right: for 3900 s, 3900 % 3600 is 300, and 300 / 60 gives the 5 of "1 h 5
    // min".
    if (const qint64 minutes = total % 3600 / 60)
        parts << QStringLiteral("%1 min").arg(minutes);
    if (const qint64 seconds = total % 60)
        parts << QStringLiteral("%1 s").arg(seconds);
    return parts.join(QLatin1Char(' '));
}

QString repetitionWord(int count) {
    return count == 1 ? QStringLiteral("repetare") : QStringLiteral("repetări");
}
