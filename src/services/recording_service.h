#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class AppDirectories;
class AudioRecorder;
enum class MicrophoneAccess;

// The application's only access to the microphone: recording files under the documents
// directory, one fixed recorder configuration, the playback gain from the input levels.
class RecordingService : public QObject {
    Q_OBJECT
public:
    RecordingService(std::shared_ptr<AudioRecorder> recorder,
                     std::shared_ptr<AppDirectories> directories, QObject* parent = nullptr);
    ~RecordingService() override;

    // Asks the recorder once; callers ask once per recording dialog, before the first start, so
    // that the start itself waits for nothing but the microphone.
    QCoro::Task<MicrophoneAccess> microphoneAccess();
    // Throws PlatformError for an id that is not "recording_" and digits, or when the
    // recordings directory cannot be made.
    QString generateFilePath(const QString& id);
    QCoro::Task<> startRecording(QString path);
    // Length of the audio in the file being recorded, or in the last one finished.
    std::chrono::microseconds recorded() const;
    QCoro::Task<> pauseRecording();
    QCoro::Task<> resumeRecording();
    QCoro::Task<std::optional<QString>> stopRecording();
    QCoro::Task<> cancelRecording(QString path);
    // Deletes only recording files inside the recordings directory; anything else is refused.
    QCoro::Task<> deleteFile(QString path);
    QCoro::Task<> dispose();
    // Removes the recording files that a recorder never finished (the process ended while it
    // was recording) and that no saved recording refers to; one that a saved recording refers
    // to is finished in the background instead, so that it plays whole. Finished files stay
    // even when no saved recording refers to them: they may belong to a library that could not
    // be read.
    void removeUnfinishedFiles(const QStringList& savedPaths);

    // True when the path names a recording file directly inside the recordings directory,
    // after resolving "..", symbolic links and relative parts.
    bool isRecordingFile(const QString& path) const;

    static double computeGain(const QList<double>& levels);

signals:
    // The recorder's input level in dBFS, every 200 ms while recording.
    void amplitudeSampled(double dbfs);
    // Recording cannot go on (the microphone went away, or the recorder failed); logged here.
    // stopRecording() then finishes the file with what was captured, or fails when it is lost.
    void interrupted();

private:
    QString _getRecordingsDir() const;

    std::shared_ptr<AudioRecorder> m_recorder;
    std::shared_ptr<AppDirectories> m_directories;
};
