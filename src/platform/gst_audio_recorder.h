#pragma once

#include "audio_recorder.h"

#include <QString>

#include <optional>

struct _GstBus;
struct _GstElement;
struct _GstMessage;

// Records from a GStreamer capture source through voice processing (gain control and noise
// suppression at 48 kHz) into an AAC-LC mono 44.1 kHz MP4 file, with level messages every 200 ms.
//
// Pause sets the pipeline to PAUSED; a live source then captures nothing and leaves no gap.
// Stop detaches the source, sends end-of-stream through the encoder and waits for it to reach
// the file before shutting down, so the file gets its index.
//
// When the capture source fails while recording (device unplugged, server gone) the recorder
// pauses and emits interrupted(); resume then fails, while stop still finishes the file with
// everything captured so far. Any other failure (write error, full disk) deletes the partial
// file and makes the next operation throw. A failed start leaves no file behind.
class GstAudioRecorder : public AudioRecorder {
    Q_OBJECT
public:
    explicit GstAudioRecorder(QString sourceDescription = QStringLiteral("autoaudiosrc"),
                              QObject* parent = nullptr);
    ~GstAudioRecorder() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<> start(QString path) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> release() override;

signals:
    // Something arrived on the bus that a waiting operation may care about.
    void busActivity();

private:
    static int onBusMessage(_GstBus* bus, _GstMessage* message, void* self);
    void handleMessage(_GstMessage* message);
    void build(const QString& path);
    void teardown(bool discardFile);
    void throwIfFailed();
    QString takeBusError();

    QString m_sourceDescription;
    _GstElement* m_pipeline = nullptr;
    _GstElement* m_source = nullptr;
    _GstElement* m_chain = nullptr;
    QString m_path;
    bool m_playing = false;
    bool m_eos = false;
    bool m_interrupted = false;
    std::optional<QString> m_failure;
};
