#pragma once

#include "audio_player.h"
#include "platform/gst/stall_watch.h"

#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class DecodedSound;
class OutputStream;
class PendingLoad;

// AudioPlayer on GStreamer, built for gapless sessions on a real sound server.
//
// One output (platform/gst/output_stream.h) lives as long as the player: an application source
// with one fixed format in front of the sink, fed by a thread of its own. Each source is decoded
// by a pipeline of its own into that format (platform/gst/decoded_sound.h); the feeder moves its
// samples into the output with timestamps that continue the output's timeline
// (platform/gst/frame_timeline.h), applying the volume on the way.
//
// Each sound moves through one phase after another: Loading until it has prerolled (and, when
// taken up again, sought), Ready until play() hands it to the feeder, Playing while it is fed
// and heard, Tail once it has reported its completion, completionLead before its last sample is
// heard (its end is known once it is decoded and queued). A sound loaded and played while the
// tail of the one before is heard starts on the timeline exactly where that one ends; stopping
// during the tail lets it finish. Loading leaves the source Ready at its start and the playing
// flag down, so the volume set after loading applies from the first sample. Completion and
// positions come from what the output reports as heard. A load cut short by stop() or by
// another load fails with PlatformError. A sound that plays on well past its length without
// completing is reported through errorOccurred and stopped.
//
// An output that fails (its sound server went away) is closed and reported through
// outputFailed. The sound being heard is decoded again at once, from where it was heard to, by an
// accurate seek once it has prerolled; it needs no output until play(), which opens a new one.
class GstAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    // assetRoot: the directory that holds "assets/". sinkDescription: the audio output as a
    // GStreamer bin description, e.g. "fakesink sync=true" for headless runs.
    explicit GstAudioPlayer(QString assetRoot,
                            QString sinkDescription = QStringLiteral("autoaudiosink"),
                            QObject* parent = nullptr);
    ~GstAudioPlayer() override;

    // Loads GStreamer's registry on a worker thread: tens of milliseconds, which the first
    // output would otherwise wait for.
    void prepare() override;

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
    QCoro::Task<std::optional<std::chrono::microseconds>> load(QString path);
    std::shared_ptr<DecodedSound> makeSound(const QString& path);
    std::optional<QString> takeUp(const QString& path, std::chrono::microseconds from);
    void run();
    void openOutput();
    void closeOutput();
    void dropSound();
    void release();
    void setRunning(bool running);
    void settleLoad(std::optional<QString> error);
    void setState(PlayerState state);

    void soundReady(DecodedSound& sound);
    void soundDrained(const std::shared_ptr<DecodedSound>& sound, std::uint64_t endNs);
    void failSound(DecodedSound& sound, const QString& message, const QString& detail);
    void failOutput(const QString& message, const QString& detail);
    void checkTimeline();
    void complete();
    void updateWatchdog();
    void stalled();

    QString m_assetRoot;
    QString m_sinkDescription;
    double m_volume = 1.0;

    std::unique_ptr<OutputStream> m_output;
    // The sound loaded or playing; the one position() and duration() describe. The sound in its
    // tail that it follows is known only to the output's timeline (m_queuedEnd).
    std::shared_ptr<DecodedSound> m_sound;
    std::shared_ptr<PendingLoad> m_pendingLoad;
    std::optional<std::chrono::microseconds> m_duration;
    PlayerState m_state;
    // The output plays (it may still be playing the tail of a completed sound).
    bool m_running = false;
    // Where the audio queued in the output ends, once the last released sound is decoded.
    std::optional<std::uint64_t> m_queuedEnd;

    QTimer m_positionTimer;
    // Wakes the timeline check when the next thing is due: a completion or the output's end.
    QTimer m_timelineTimer;
    // Playing time of the current sound, against its length.
    StallWatch m_stallWatch;
};
