#pragma once

#include "platform_error.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <chrono>

// Why a file could not become a recording.
enum class ImportFailure {
    // The file cannot be opened, or what it holds cannot be decoded.
    unreadable,
    // Nothing in it is sound: not a media file, or one without an audio stream.
    noAudio,
    // Its sound lasts longer than the limit given.
    tooLong,
    // The converted file could not be written.
    notWritten,
};

class ImportError : public PlatformError {
public:
    ImportError(ImportFailure failure, const QString& message)
        : PlatformError(message)
        , m_failure(failure) {}
    ImportFailure failure() const { return m_failure; }

private:
    ImportFailure m_failure;
};

// What a converted file holds: its length, and the input level in dBFS of every 200 ms of it,
// as the microphone recorder measures them.
struct ImportedAudio {
    std::chrono::microseconds duration{0};
    QList<double> levels;
};

// Converts an audio file of any format the platform decodes into the recordings library's
// format (AAC-LC 128 kb/s, 44.1 kHz mono in MP4). The work runs off the caller's thread; the
// task resolves on the caller's event loop. The source is only read. A failed conversion throws
// ImportError and leaves no target file behind; so does destroying the importer while it runs.
class AudioImporter {
public:
    virtual ~AudioImporter() = default;

    // Writes target from source; fails with tooLong as soon as the sound passes maxDuration.
    virtual QCoro::Task<ImportedAudio> convert(QString source, QString target,
                                               std::chrono::microseconds maxDuration) = 0;
};
