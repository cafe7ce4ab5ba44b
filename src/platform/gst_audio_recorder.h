#pragma once

#include "audio_recorder.h"

#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class RecordingGate;
struct _GstBus;
struct _GstElement;
struct _GstMessage;

// Records from a GStreamer capture source through voice processing (gain control and noise
// suppression at 48 kHz) into an AAC-LC mono 44.1 kHz MP4 file, with level messages every 200 ms.
// The file is written as the audio comes, in fragments of half a second that each carry their
// own index, so that a process killed while recording leaves all but its last second playable;
// the stop joins them under one index, which makes the finished file an ordinary one.
//
// Capture runs from the start to the stop, also while paused, so that neither a pause nor a
// resume waits for the device: the file holds exactly what was captured between the taps,
// however far a busy streaming thread lags behind. Stop waits for the audio of its moment,
// detaches the source, sends end-of-stream through the encoder and waits for it to reach the
// file before shutting down, so the file gets its index.
//
// When the capture source fails while recording (device unplugged, server gone) the recorder
// pauses and emits interrupted(); resume then fails, while stop still finishes the file with
// everything captured so far. Any other failure while recording (write error, full disk) emits
// interrupted() too, deletes the partial file and makes the next operation throw. A failed start
// leaves no file behind, and no failure outlives the recording it ended.
class GstAudioRecorder : public AudioRecorder {
    Q_OBJECT
public:
    explicit GstAudioRecorder(QString sourceDescription = QStringLiteral("autoaudiosrc"),
                              QObject* parent = nullptr);
    ~GstAudioRecorder() override;

    QCoro::Task<MicrophoneAccess> microphoneAccess() override;
    QCoro::Task<> start(QString path) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> release() override;
    QCoro::Task<> recoverUnfinished(QString path) override;
    std::chrono::microseconds recorded() const override;

signals:
    // Something arrived on the bus that a waiting operation may care about.
    void busActivity();
    // A stop has finished the file or failed; the pipeline is gone either way.
    void stopEnded();

private:
    static int onBusMessage(_GstBus* bus, _GstMessage* message, void* self);
    void handleMessage(_GstMessage* message);
    void build(const QString& path);
    void teardown(bool discardFile);
    void throwIfFailed();
    bool sinkOpenedFile() const;
    quint64 runningTime() const;
    QString takeBusError();

    QString m_sourceDescription;
    _GstElement* m_pipeline = nullptr;
    _GstElement* m_source = nullptr;
    _GstElement* m_chain = nullptr;
    QString m_path;
    bool m_playing = false;
    bool m_eos = false;
    bool m_interrupted = false;
    bool m_stopping = false;
    std::optional<QString> m_failure;
    // Counted on the streaming thread.
    std::atomic<qint64> m_recordedFrames = 0;
    // What of the capture reaches the file; the streaming thread holds it while the pipeline
    // runs.
    std::unique_ptr<RecordingGate> m_gate;
    bool m_paused = false;
};
