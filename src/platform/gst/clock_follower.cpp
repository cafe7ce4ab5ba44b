#include "clock_follower.h"

std::optional<std::uint64_t> ClockFollower::read(std::optional<std::uint64_t> clockNs,
                                                 std::int64_t wallUs, bool playing) {
    // Only time both looks played through counts as time the clock should have moved on.
    const std::uint64_t sinceLook =
        m_last && m_last->playing && playing ? std::uint64_t(wallUs - m_last->wallUs) * 1000 : 0;
    if (!m_broken && m_last && clockNs && *clockNs > m_last->position + sinceLook + leapNs)
        m_broken = true;
    if (m_broken)
        clockNs = m_last ? m_last->position + sinceLook : 0;
    if (!clockNs)
        return std::nullopt;
    m_last = Look{*clockNs, wallUs, playing};
    return clockNs;
}
