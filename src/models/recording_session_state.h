/*
 * Holds one snapshot of a recording: its status, the time elapsed and the file path. C++ code
 * reads the typed getters, while QML reads constant properties that carry no change signal, so
 * progress reaches the views only as a whole new value, built directly or through copyWith().
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

// Not registered with QML here; the views see a status through the three boolean properties, so a
// new status needs a flag of its own.
enum class RecordingSessionStatus { idle, recording, paused };

// The recording in progress, if any. Immutable.
class RecordingSessionState {
    Q_GADGET
    QML_VALUE_TYPE(recordingSessionState)
    Q_PROPERTY(bool isIdle READ isIdle CONSTANT)
    Q_PROPERTY(bool isRecording READ isRecording CONSTANT)
    Q_PROPERTY(bool isPaused READ isPaused CONSTANT)
    Q_PROPERTY(qint64 elapsedMs READ elapsedMs CONSTANT)
    Q_PROPERTY(QString filePath READ filePathOrEmpty CONSTANT)
public:
    // Idle, with nothing elapsed and no file.
    RecordingSessionState() = default;
    RecordingSessionState(RecordingSessionStatus status, std::chrono::microseconds elapsed,
                          std::optional<QString> filePath);

    RecordingSessionStatus status() const { return m_status; }
    std::chrono::microseconds elapsed() const { return m_elapsed; }
    qint64 elapsedMs() const;
    std::optional<QString> filePath() const { return m_filePath; }

    bool isIdle() const { return m_status == RecordingSessionStatus::idle; }
    bool isRecording() const { return m_status == RecordingSessionStatus::recording; }
    bool isPaused() const { return m_status == RecordingSessionStatus::paused; }

    // The file path is always carried over.
    RecordingSessionState copyWith(std::optional<RecordingSessionStatus> status,
                                   std::optional<std::chrono::microseconds> elapsed = {}) const;

    // Compares the elapsed time too, so two states of one recording at different moments are
    // unequal.
    bool operator==(const RecordingSessionState&) const = default;

private:
    // QML gets an empty string when there is no path; filePath() keeps the two cases apart.
    QString filePathOrEmpty() const { return m_filePath.value_or(QString()); }

    RecordingSessionStatus m_status = RecordingSessionStatus::idle;
    std::chrono::microseconds m_elapsed{0};
    std::optional<QString> m_filePath;
};
