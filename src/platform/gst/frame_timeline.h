#pragma once

#include <cstdint>
#include <optional>

// The output's timeline: frames of its one format counted from the start of its stream, and
// nanoseconds on the same line (a buffer's timestamp, what the clock says is heard). Pure
// arithmetic, no GStreamer, so a unit test reaches it. Frames are never rounded twice: every
// timestamp and duration is taken from the frame count, so sounds placed back to back add up to
// exactly the frames queued and no drift builds up over a session.
class FrameTimeline {
public:
    static constexpr int rate = 44100;

    // Where the frame starts (rounded down, as GStreamer scales).
    static std::uint64_t nsOf(std::uint64_t frames);
    // The first frame that starts at ns or later.
    static std::uint64_t framesAt(std::uint64_t ns);

    // One sound's part of the timeline.
    struct Span {
        // Where its first frame sits; unset until its first block is stamped.
        std::optional<std::uint64_t> start;
        std::uint64_t frames = 0;

        // Where its audio ends, once placed.
        std::optional<std::uint64_t> endNs() const;
        // How much of it has been heard when the output has played to heardNs (nullopt before
        // it was placed): never more than it holds.
        std::optional<std::uint64_t> heardNs(std::uint64_t outputHeardNs) const;
    };

    struct Block {
        std::uint64_t pts;
        std::uint64_t duration;
        // The block starts a new stretch after a gap: the sink starts it where it is stamped.
        bool discont;
    };

    // Stamps the next block of frames of a sound and queues it. Its first block goes right
    // behind what is queued, unless the output has played past that: then at earliestNs, the
    // first moment a block queued now can still be heard (only read for the first block).
    Block stamp(Span& span, std::uint64_t frames, std::optional<std::uint64_t> earliestNs);

    // Frames queued so far.
    std::uint64_t end() const { return m_end; }

    // When a sound that ends at endNs reports its completion, lead ahead of its end.
    static std::uint64_t completionDue(std::uint64_t endNs, std::uint64_t leadNs);

private:
    std::uint64_t m_end = 0;
};
