/*
 * Both figures come from a CuePlan built anew on each call, with nothing kept in between. The
 * remaining time therefore fits only when given the configuration and recording the running
 * session was started with.
 */
#include "session_length.h"

#include "cue_plan.h"

#include <algorithm>

using namespace std::chrono;
using namespace std::chrono_literals;

microseconds SessionLength::total(const SessionConfig& config,
                                  const std::optional<CustomRecording>& recording) {
    return CuePlan(config, recording).length();
}

microseconds SessionLength::remaining(const SessionConfig& config,
                                      const std::optional<CustomRecording>& recording,
                                      const PlaybackState& state) {
    const CuePlan plan(config, recording);
    const int cycle = state.currentCycle();
    switch (state.phase()) {
    case PlaybackPhase::Formula:
    case PlaybackPhase::Music:
    case PlaybackPhase::ThanksgivingFormula:
        // The clamp keeps a position past the reported duration from eating into later sounds: 12
        // s into a 10 s sound counts as 0, not -2 s.
        return std::max(state.totalDuration() - state.position(), 0us) +
               plan.lengthAfter(cycle, state.phase());
    case PlaybackPhase::Bell:
        // All of the gong is left, and what follows it: everything after the cycle's music.
        return plan.lengthAfter(cycle, PlaybackPhase::Music);
    case PlaybackPhase::Idle:
    case PlaybackPhase::Complete:
        break;
    }
    return 0us;
}
