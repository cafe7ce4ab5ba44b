#pragma once

#include "audio_player.h"

#include <QTimer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

typedef struct _GstBus GstBus;
typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstObject GstObject;
typedef struct _GstPad GstPad;

// AudioPlayer on a GStreamer pipeline whose output part (convert, resample, volume, sink) lives
// as long as the player, so the device stays open between sounds; each source is a decoding bin
// that is swapped in front of it. A loaded source is held back just before the volume stage
// until play(), so the volume set after loading applies from the first sample.
//
// Loading leaves the source ready at its start and not playing; at the end of a sound the
// state turns completed with the playing flag unchanged. A load cut short by stop() or by
// another load fails with PlatformError.
//
// Sounds follow each other without a gap: a sound reports its completion shortly before its
// last sample is heard, and a sound loaded while that tail plays starts on the output's
// timeline exactly where the previous one ends. Stopping during the tail lets it finish.
class GstAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    // assetRoot: the directory that holds "assets/". sinkDescription: the audio output as a
    // GStreamer bin description, e.g. "fakesink sync=true" for headless runs.
    explicit GstAudioPlayer(QString assetRoot,
                            QString sinkDescription = QStringLiteral("autoaudiosink"),
                            QObject* parent = nullptr);
    ~GstAudioPlayer() override;

    QCoro::Task<std::optional<std::chrono::microseconds>>
    setAsset(const QString& assetPath) override;
    QCoro::Task<std::optional<std::chrono::microseconds>> setFilePath(const QString& path) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;

    std::optional<std::chrono::microseconds> duration() const override { return m_duration; }
    std::chrono::microseconds position() const override;
    bool playing() const override { return m_state.playing; }
    PlayerState playerState() const override { return m_state; }

private:
    struct PendingLoad;

    QCoro::Task<std::optional<std::chrono::microseconds>> load(QString path);
    void openOutput();
    void closeOutput();
    void dropSource(bool keepTimeline = false);
    void settleLoad(std::optional<QString> error);
    void releaseHeldSource();
    void updateFlow();
    void setState(PlayerState state);

    static int onBusMessage(GstBus* bus, GstMessage* message, void* self);
    void handleMessage(GstMessage* message);
    void handleSourceReady(GstMessage* message);
    void handleSourceDrained(GstMessage* message);
    void scheduleCompletion();
    void complete();
    void stopTail();
    // Running time of the output's timeline now; nullopt unless the pipeline runs on a clock.
    std::optional<std::uint64_t> runningTime() const;
    void handleError(GstObject* origin, const QString& text, const QString& detail);

    QString m_assetRoot;
    QString m_sinkDescription;
    double m_volume = 1.0;

    GstElement* m_pipeline = nullptr;
    GstElement* m_volumeElement = nullptr;
    GstPad* m_outputPad = nullptr; // where a source links into the output part
    unsigned m_busWatch = 0;

    GstElement* m_source = nullptr;
    QString m_sourcePath;
    GstPad* m_heldPad = nullptr; // the source's pad, held back until play()
    unsigned long m_holdProbe = 0;

    std::shared_ptr<PendingLoad> m_pendingLoad;
    std::optional<std::chrono::microseconds> m_duration;
    PlayerState m_state;
    QTimer m_positionTimer;

    // Where the current sound's audio ends on the output's timeline, written by the streaming
    // thread; known for certain once the sound has drained (m_soundEnd set).
    std::atomic<std::uint64_t> m_lastBufferEnd{UINT64_MAX};
    std::optional<std::uint64_t> m_soundEnd;
    // Where the loaded sound goes on the output's timeline; nullopt on a fresh timeline.
    std::optional<std::uint64_t> m_nextStart;
    QTimer m_completionTimer;
    // Set while a completed sound's last samples still play; the output keeps running.
    bool m_tailPlaying = false;
    QTimer m_tailTimer;
};
