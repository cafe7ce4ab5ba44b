#pragma once

#include <cstdint>
#include <optional>

// Where an output's clock is on its timeline, trusted while it keeps to the wall clock.
//
// A PulseAudio sink's clock was seen, after a pause and a resume, to jump from seconds to near
// 2^64 and stay there (the audio clock keeps the one wrong reading, as it never runs backwards)
// while the audio played on. A reading that runs ahead of the wall clock by more than leapNs is
// taken as broken for the rest of the timeline, which the wall clock then carries on while the
// output plays, so a session is never left waiting for a time that cannot come. Pure: the
// readings are handed in.
class ClockFollower {
public:
    static constexpr std::uint64_t leapNs = 1'000'000'000;

    // clockNs: the clock's reading (nullopt when it has none); wallUs: the monotonic wall clock;
    // playing: whether the output plays, so that its clock should advance. Returns where the
    // timeline is, nullopt when that is not known.
    std::optional<std::uint64_t> read(std::optional<std::uint64_t> clockNs, std::int64_t wallUs,
                                      bool playing);
    bool broken() const { return m_broken; }

private:
    struct Look {
        std::uint64_t position;
        std::int64_t wallUs;
        bool playing;
    };
    std::optional<Look> m_last;
    bool m_broken = false;
};
