#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

// The microphone recorder: one recording at a time, written to a file as AAC-LC mono 44.1 kHz.
// Operations that fail throw PlatformError from the awaited task.
class AudioRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True when a capture device is available.
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Resolves once capture runs and the file is being written.
    virtual QCoro::Task<> start(QString path) = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> resume() = 0;
    // Finishes the file and resolves with its path; nullopt when nothing was being recorded.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Frees the capture device; a recording still in progress is discarded.
    virtual QCoro::Task<> release() = 0;

signals:
    // Input level in dBFS, every 200 ms while recording.
    void amplitudeSampled(double dbfs);
    // The capture device went away; the recorder paused and keeps what it captured so far.
    void interrupted(const QString& reason);
};
