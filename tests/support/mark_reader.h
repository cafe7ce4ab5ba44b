#pragma once

#include <QList>
#include <QString>

#include <gst/gst.h>

#include <mutex>
#include <optional>

// Reads what an output rendered back into sounds of MarkedSounds: a run is one stretch of one
// sound whose frame indices follow each other, however long the output stopped in between. A
// run ends where another sound starts or where the indices jump (a skip, a repeat, a restart).
// Silent frames are ignored; frames that are neither silent nor marked are counted as
// unrecognised. Fed from the output's streaming thread, read from any thread.
class MarkReader {
public:
    // A stretch of a run during which buffers came without a pause; times are
    // CLOCK_MONOTONIC nanoseconds of the buffers' arrival at the reader.
    struct Span {
        qint64 firstNs = 0;
        qint64 lastNs = 0; // arrival of its last buffer
        qint64 endNs = 0;  // where that buffer's audio ends
    };
    struct Run {
        int mark = 0;
        double firstIndex = 0;
        double lastIndex = 0;
        qint64 frames = 0; // as rendered, at the output's rate
        int rate = 0;      // the output's rate
        QList<Span> spans;
    };
    struct Frame {
        int mark = 0;
        double index = 0;
        qint64 atNs = 0; // when it plays, if its buffer arrived as it started to play
        int run = 0;     // ordinal of its run since the reader was made
    };

    static qint64 nowNs();

    // One rendered buffer of the given caps, arrived at atNs.
    void feed(GstBuffer* buffer, GstCaps* caps, qint64 atNs);

    QList<Run> runs() const;
    std::optional<Frame> lastFrame() const;
    qint64 unrecognisedFrames() const;
    // Set when the output rendered a format the reader cannot read.
    std::optional<QString> formatError() const;

private:
    void take(int mark, double index, qint64 atNs, qint64 endNs, int rate);

    mutable std::mutex m_lock;
    QList<Run> m_runs;
    std::optional<Frame> m_last;
    qint64 m_unrecognised = 0;
    std::optional<QString> m_formatError;
};
