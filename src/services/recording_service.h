#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AppDirectories;
class AudioRecorder;

// The application's only access to the microphone: recording files under the documents
// directory, one fixed recorder configuration, the playback gain from the input levels.
class RecordingService : public QObject {
    Q_OBJECT
public:
    RecordingService(std::shared_ptr<AudioRecorder> recorder,
                     std::shared_ptr<AppDirectories> directories, QObject* parent = nullptr);
    ~RecordingService() override;

    QCoro::Task<bool> hasPermission();
    // Throws PlatformError for an id that is not "recording_" and digits, or when the
    // recordings directory cannot be made.
    QString generateFilePath(const QString& id);
    QCoro::Task<> startRecording(QString path);
    QCoro::Task<> pauseRecording();
    QCoro::Task<> resumeRecording();
    QCoro::Task<std::optional<QString>> stopRecording();
    QCoro::Task<> cancelRecording(QString path);
    // Deletes only recording files inside the recordings directory; anything else is refused.
    QCoro::Task<> deleteFile(QString path);
    QCoro::Task<> dispose();
    // Removes the recording files that a recorder never finished (the process ended while it
    // was recording) and that no saved recording refers to. Finished files stay even when no
    // saved recording refers to them: they may belong to a library that could not be read.
    void removeUnfinishedFiles(const QStringList& savedPaths);

    // True when the path names a recording file directly inside the recordings directory,
    // after resolving "..", symbolic links and relative parts.
    bool isRecordingFile(const QString& path) const;

    static double computeGain(const QList<double>& levels);

signals:
    // The recorder's input level in dBFS, every 200 ms while recording.
    void amplitudeSampled(double dbfs);

private:
    QString _getRecordingsDir() const;

    std::shared_ptr<AudioRecorder> _recorder;
    std::shared_ptr<AppDirectories> _directories;
};
