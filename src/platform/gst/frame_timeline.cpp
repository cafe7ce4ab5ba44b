/*
 * Lays blocks of audio end to end on one timeline counted in frames, and converts between frames
 * and nanoseconds. Positions are kept in frames and converted only on the way out, so rounding
 * never adds up.
 */
#include "frame_timeline.h"

#include <algorithm>

namespace {

constexpr std::uint64_t kSecondNs = 1'000'000'000;

} // namespace

// Whole seconds apart from the rest, so a timeline of any length scales without overflow.
std::uint64_t FrameTimeline::nsOf(std::uint64_t frames) {
    return frames / rate * kSecondNs + frames % rate * kSecondNs / rate;
}

std::uint64_t FrameTimeline::framesAt(std::uint64_t ns) {
    // Rounds up where nsOf rounds down, so a frame survives the round trip: at 44100 Hz frame 1 is
    // 22675 ns, which gives 1 again.
    return ns / kSecondNs * rate + (ns % kSecondNs * rate + kSecondNs - 1) / kSecondNs;
}

std::optional<std::uint64_t> FrameTimeline::Span::endNs() const {
    if (!start)
        return std::nullopt;
    return nsOf(*start + frames);
}

std::optional<std::uint64_t> FrameTimeline::Span::heardNs(std::uint64_t outputHeardNs) const {
    if (!start)
        return std::nullopt;
    const std::uint64_t from = nsOf(*start);
    return std::min(outputHeardNs > from ? outputHeardNs - from : 0, nsOf(frames));
}

FrameTimeline::Block FrameTimeline::stamp(Span& span, std::uint64_t frames,
                                          std::optional<std::uint64_t> earliestNs) {
    bool late = false;
    if (!span.start) {
        std::uint64_t start = m_end;
        if (earliestNs)
            start = std::max(start, framesAt(*earliestNs));
        late = start > m_end;
        span.start = start;
    }
    const std::uint64_t at = *span.start + span.frames;
    span.frames += frames;
    m_end = at + frames;
    // The duration is the difference of two rounded positions, so each block ends exactly where
    // the next begins.
    return {nsOf(at), nsOf(at + frames) - nsOf(at), late};
}

std::uint64_t FrameTimeline::completionDue(std::uint64_t endNs, std::uint64_t leadNs) {
    return endNs > leadNs ? endNs - leadNs : 0;
}
