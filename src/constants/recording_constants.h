#pragma once

#include <QString>

#include <chrono>
#include <optional>

inline const QString recordingIdPrefix = QStringLiteral("recording_");
inline constexpr int maxRecordings = 10;
inline constexpr std::chrono::seconds maxRecordingDuration{60};

// True when the id names one of the user's recordings rather than a catalogue formula.
inline bool isRecordingId(const std::optional<QString>& id) {
    return id && id->startsWith(recordingIdPrefix);
}
