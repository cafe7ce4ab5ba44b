#pragma once

#include "audio_importer.h"

#include <atomic>
#include <memory>

// Decodes with GStreamer's decodebin (every format the installation can play) and writes the
// first audio stream through the same encoding chain as the microphone recorder. The conversion
// runs on a thread of the global pool and reads the source faster than real time; a 60 s file
// takes about a second.
class GstAudioImporter : public AudioImporter {
public:
    GstAudioImporter();
    ~GstAudioImporter() override;

    QCoro::Task<ImportedAudio> convert(QString source, QString target,
                                       std::chrono::microseconds maxDuration) override;

private:
    // Set when the importer goes: a conversion still running stops and removes its file.
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};
