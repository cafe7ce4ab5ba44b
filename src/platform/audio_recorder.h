#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// Whether recording can start: a capture device exists and may be opened.
enum class MicrophoneAccess { granted, refused, noDevice };

// The microphone recorder: one recording at a time, written to a file as AAC-LC mono 44.1 kHz.
// Operations that fail throw PlatformError from the awaited task.
class AudioRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Never blocks the caller's thread.
    virtual QCoro::Task<MicrophoneAccess> microphoneAccess() = 0;
    // Resolves once capture runs and the file is being written.
    virtual QCoro::Task<> start(QString path) = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> resume() = 0;
    // Finishes the file and resolves with its path; nullopt when nothing was being recorded.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Frees the capture device; a recording still in progress is discarded.
    virtual QCoro::Task<> release() = 0;
    // Turns a file whose recording never finished (the process ended while it recorded) into a
    // finished one holding the audio that had reached it. Throws PlatformError when it holds no
    // audio or cannot be rewritten; the file is then left as it was. Never blocks the caller's
    // thread.
    virtual QCoro::Task<> recoverUnfinished(QString path) = 0;
    // Length of the audio in the file being recorded, or in the last one finished: the file's
    // own clock, which neither a busy event loop nor a pause can put off.
    virtual std::chrono::microseconds recorded() const = 0;

signals:
    // Input level in dBFS, every 200 ms while recording.
    void amplitudeSampled(double dbfs);
    // Recording cannot go on: the capture device went away (the recorder paused and stop()
    // finishes the file with what was captured) or the recorder failed (stop() throws).
    void interrupted(const QString& reason);
};
