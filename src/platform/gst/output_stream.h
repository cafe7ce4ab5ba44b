#pragma once

#include "platform/gst/clock_follower.h"
#include "platform/gst/decoded_sound.h"
#include "platform/gst/frame_timeline.h"
#include "platform/gst/gst_ptr.h"

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The long-lived output: application source -> converter -> sink in the one output format, and
// the feeder thread that moves a sound's samples into it with timestamps that continue the
// timeline, applying the volume on the way. One output is one timeline: its running time and its
// sink's clock start at zero, and it is closed, never reused through READY (a sink re-creates its
// sound server stream there and resets its clock, whose time was then seen to jump to near 2^64).
//
// Threads and locks: everything runs on the main thread except the feeder. m_lock guards what
// the feeder shares (the sound being fed, its Span and `finished`, the timeline, quitting);
// m_lookLock guards the clock's last reading. The order is m_lock before m_lookLock (the feeder
// reads the clock while it holds m_lock to place a sound's first block); nothing takes m_lock
// while holding m_lookLock, and neither is held across a call that waits on a streaming thread.
class OutputStream {
public:
    // All on the main thread, the context's.
    struct Callbacks {
        // The pipeline reached a new state: due times can be measured again.
        std::function<void()> stateChanged;
        // A drained stream has been played to its last sample.
        std::function<void()> ended;
        // The output failed (its sound server went away or broke).
        std::function<void(const QString& text, const QString& detail)> failed;
        // The sound fed has all been queued; it ends at endNs. Queued from the feeder thread, so
        // it may come for a sound that is no longer fed.
        std::function<void(const std::shared_ptr<DecodedSound>&, std::uint64_t endNs)> drained;
    };

    // Opens the sink (sinkDescription: a GStreamer bin description) without a stream yet; throws
    // PlatformError when it cannot, or when autoaudiosink found no real output.
    OutputStream(const QString& sinkDescription, double volume, QObject* context,
                 Callbacks callbacks);
    // Stops the feeder and the pipeline. A sound that was fed is shut down first, so that a pull
    // the feeder waits in ends at once.
    ~OutputStream();
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    // The feeder queues this sound from now on (nullptr: none); stopFeeding(s) only if it is s.
    void feed(std::shared_ptr<DecodedSound> sound);
    void stopFeeding(const DecodedSound& sound);
    // A copy of the sound's place on the timeline, as the feeder has written it.
    FrameTimeline::Span spanOf(const DecodedSound& sound);
    void setVolume(double volume) { m_volume = volume; }

    // Plays or rests, keeping to the sound server's rules (see setPlaying in the source).
    void setPlaying(bool playing);
    bool isPlaying() const;
    // Ends the stream: the sink plays everything queued, then posts end of stream.
    void drain();
    bool draining() const { return m_draining; }

    // What the listener hears now: where the clock is, but never past what the sink has taken.
    std::optional<std::uint64_t> heardNs() const;
    // The clock has been seen broken; the wall clock carries the timeline on.
    bool clockBroken() const;

private:
    void run(); // the feeder thread
    void handleMessage(GstMessage* message);
    void applyState();
    std::optional<std::uint64_t> clockNs(bool* running = nullptr) const;
    std::optional<std::uint64_t> earliestAudibleNs() const;
    bool tooSoonAfter(const QElapsedTimer& since);

    QObject* m_context;
    Callbacks m_callbacks;
    GstPtr<GstElement> m_pipeline;
    GstElement* m_source = nullptr; // owned by the pipeline
    GstElement* m_sink = nullptr;   // owned by the pipeline
    GstPtr<GstPad> m_sinkInput;     // where audio enters the sink
    unsigned long m_hold = 0;
    unsigned m_busWatch = 0;
    bool m_playing = false; // what the player asks for
    bool m_draining = false;
    QElapsedTimer m_pausedSince;  // since it was last told to pause
    QElapsedTimer m_playingSince; // since it was last told to play
    // A pause that waits for a new stream to have started, or a resume for the shortest pause.
    QTimer m_stateRetry;
    std::atomic<double> m_volume{1.0};

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::shared_ptr<DecodedSound> m_feeding; // guarded by m_lock
    FrameTimeline m_timeline;                // guarded by m_lock
    bool m_quit = false;                     // guarded by m_lock
    std::thread m_feeder;

    mutable std::mutex m_lookLock;
    mutable ClockFollower m_clock; // guarded by m_lookLock
};
