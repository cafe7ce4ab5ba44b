#pragma once

#include <QString>

#include <chrono>

// Whole minutes, ":", then two-digit seconds; fractions of a second are dropped (75.9 s: 1:15).
QString formatDuration(std::chrono::microseconds duration);
