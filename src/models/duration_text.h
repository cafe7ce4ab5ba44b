#pragma once

#include <QString>

#include <chrono>

// Whole minutes, ":", then two-digit seconds; fractions of a second are dropped (75.9 s: 1:15).
QString formatDuration(std::chrono::microseconds duration);

// Hours, minutes and seconds in words, leaving out the parts that are zero: "9 min 30 s",
// "1 h 5 min", "45 s"; "0 min" for nothing. Fractions of a second are dropped.
QString formatLongDuration(std::chrono::microseconds duration);

// "repetare" for one, "repetări" otherwise.
QString repetitionWord(int count);
