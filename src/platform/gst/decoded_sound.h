#pragma once

#include "platform/gst/frame_timeline.h"
#include "platform/gst/gst_ptr.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// One source decoded into the output's one format (44.1 kHz stereo float, in blocks of a tenth
// of a second), waiting in an application sink for the output's feeder. Its pipeline is never
// linked to the output, so nothing it sends can wait on an output that is paused.
//
// Made, started, stopped and read on the main thread, where its bus messages are handled; the
// feeder thread only pulls its samples and writes what OutputStream's lock guards.
class DecodedSound {
public:
    // Where the sound is in its life; it only ever moves forward.
    enum class Phase {
        Loading, // decoding up to its first samples (and seeking to `from`, when it has one)
        Ready,   // prerolled, its length known, waiting for play()
        Playing, // handed to the output's feeder: being queued and heard
        Tail,    // reported completed: the last completion lead of it is being heard
    };

    // On the main thread, from its bus.
    struct Callbacks {
        // Prerolled where it begins, its phase now Ready.
        std::function<void(DecodedSound&)> ready;
        // It cannot be played; the message names the file.
        std::function<void(DecodedSound&, const QString& message, const QString& detail)> failed;
    };

    // A decoding pipeline for the file, not yet started. Throws PlatformError when GStreamer's
    // decoding elements are missing.
    DecodedSound(QString path, Callbacks callbacks);
    ~DecodedSound();
    DecodedSound(const DecodedSound&) = delete;
    DecodedSound& operator=(const DecodedSound&) = delete;

    const QString& path() const { return m_path; }
    // Decodes up to the application sink's small queue; false when the pipeline cannot start.
    bool start();
    // Stops decoding, which also ends a pull the feeder may be waiting in.
    void shutDown();
    std::optional<std::chrono::microseconds> length();

    // For the feeder: the next block, or nothing at its end or once it is shut down.
    GstPtr<GstSample> pull();
    bool atEnd();

    Phase phase = Phase::Loading;
    // Where in the source its audio begins: for a sound taken up again after its output failed,
    // where it had been heard to, reached by a seek once it has prerolled at its start.
    std::chrono::microseconds from{0};
    bool sought = false;
    // Taken up again by the player, not loaded by a caller: a play() may come before it is
    // ready, and then starts it once it is.
    bool takenUp = false;
    // Where its audio ends on the output's timeline, once it has all been queued.
    std::optional<std::uint64_t> endNs;

    // Guarded by OutputStream's lock, written by the feeder.
    bool finished = false; // nothing more will come from it
    FrameTimeline::Span span;

private:
    void handleMessage(GstMessage* message);
    // Its first samples have been decoded (false: the file holds no audio).
    bool hasAudio();
    // Accurately to `from`, so it is heard again from the sample where it stopped.
    bool seekToFrom();

    QString m_path;
    Callbacks m_callbacks;
    GstPtr<GstElement> m_pipeline;
    GstElement* m_sink = nullptr; // owned by the pipeline
    unsigned m_busWatch = 0;
};
