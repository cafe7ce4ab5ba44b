#pragma once

#include "custom_recording.h"

#include <QList>
#include <QString>
#include <QStringList>

// The recordings library as stored: a JSON array of CustomRecording objects. Reading keeps
// every entry that reads, up to the library's limit, and names each one that does not, so one
// damaged entry never costs the others. Immutable.
class StoredRecordings {
public:
    // Throws RecordingFormatError when the text is not a JSON array at all.
    static StoredRecordings decode(const QString& text);
    static QString encode(const QList<CustomRecording>& recordings);

    const QList<CustomRecording>& recordings() const { return m_recordings; }
    // One line per entry that could not be read: its position and why.
    const QStringList& unreadable() const { return m_unreadable; }

private:
    QList<CustomRecording> m_recordings;
    QStringList m_unreadable;
};
