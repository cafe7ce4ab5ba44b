#pragma once

#include "audio_player.h"

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

// AudioPlayer on GStreamer, built for gapless sessions on a real sound server.
//
// One output lives as long as the player: an application source with one fixed format
// (44.1 kHz stereo float) in front of the sink, so the sink never renegotiates with the sound
// server when a sound of another rate or channel count follows. Each source is decoded by a
// pipeline of its own into that format; a feeder thread moves its samples into the output with
// timestamps that continue the output's timeline, applying the volume on the way. Decoders are
// never linked to the output, so nothing a decoder sends (caps, allocation queries, end of
// stream) can wait on an output that is paused.
//
// Loading leaves the source ready at its start and resets the playing flag; only play()
// starts it, so the volume set after loading applies from the first sample. A sound reports
// completed shortly before its last sample is heard: its end is known once it is decoded and
// queued. A sound loaded and played while that tail is heard starts on the timeline exactly
// where the previous one ends; stopping during the tail lets it finish. Completion and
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
    struct Output;
    struct Sound;
    struct PendingLoad;

    QCoro::Task<std::optional<std::chrono::microseconds>> load(QString path);
    std::shared_ptr<Sound> makeSound(const QString& path);
    std::optional<QString> takeUp(const QString& path, std::chrono::microseconds from);
    void seekToStart(Sound& sound);
    void run();
    void openOutput();
    void closeOutput();
    void dropSound();
    void release();
    void setRunning(bool running);
    void applyOutputState();
    void settleLoad(std::optional<QString> error);
    void setState(PlayerState state);

    void handleOutputMessage(void* message);
    void handleSoundMessage(Sound* sound, void* message);
    void soundReady(Sound& sound);
    void soundDrained(const std::shared_ptr<Sound>& sound, std::uint64_t endNs);
    void failSound(const QString& message, const QString& detail);
    void failOutput(const QString& message, const QString& detail);
    void checkTimeline();
    void complete();
    void updateWatchdog();
    void stalled();
    // What the listener hears now, on the output's timeline.
    std::optional<std::uint64_t> heardNs() const;

    QString m_assetRoot;
    QString m_sinkDescription;
    double m_volume = 1.0;

    std::unique_ptr<Output> m_output;
    // The sound loaded or playing; the one position() and duration() describe.
    std::shared_ptr<Sound> m_sound;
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
    QTimer m_watchdog;
    // A pause that waits for a new stream to have started, or a resume for the shortest pause.
    QTimer m_outputStateTimer;
    QElapsedTimer m_runningSince;
    std::chrono::milliseconds m_playedBefore{0};
};
