#pragma once

#include "custom_recording.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The recordings library as stored: a JSON array of CustomRecording objects. Reading keeps
// every entry that reads, up to the library's limit, and names each one that does not, so one
// damaged entry never costs the others. Immutable.
class StoredRecordings {
public:
    // The preferences key the library is kept under.
    static inline const QString preferencesKey = QStringLiteral("custom_recordings");

    // Throws RecordingFormatError when the text is not a JSON array at all.
    static StoredRecordings decode(const QString& text);
    // What is kept under preferencesKey; nothing kept is an empty library. Throws as decode().
    static StoredRecordings read(const std::optional<QString>& stored);
    static QString encode(const QList<CustomRecording>& recordings);

    const QList<CustomRecording>& recordings() const { return m_recordings; }
    // One line per entry that could not be read: its position and why.
    const QStringList& unreadable() const { return m_unreadable; }

private:
    QList<CustomRecording> m_recordings;
    QStringList m_unreadable;
};
