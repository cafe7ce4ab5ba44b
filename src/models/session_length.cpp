/*
 * Adds up the sounds of a session from its settings. The helpers give the length of each part,
 * zero when it is switched off or cannot be found, and cycleLength() joins them into one cycle.
 * total() multiplies that by the repetitions, while remaining() starts from the published phase
 * and adds what follows it.
 */
#include "session_length.h"

#include "formulas.h"

#include "constants/recording_constants.h"

using namespace std::chrono;

namespace {

microseconds formulaLength(const SessionConfig& config,
                           const std::optional<CustomRecording>& recording) {
    const std::optional<QString> id = config.formulaId();
    if (!id)
        return 0us;
    // Recording ids are sorted out before the catalogue is searched; a recording that was not
    // supplied counts as zero.
    if (isRecordingId(id))
        return recording ? recording->duration() : 0us;
    const Formula* formula = findFormula(*id);
    return formula ? formula->variant(config.isMale()).duration : 0us;
}

microseconds bellLength(const SessionConfig& config) {
    return config.bellEnabled() ? microseconds(SessionLength::bell) : 0us;
}

microseconds ending(const SessionConfig& config) {
    return config.thanksgivingFormulaEnabled() ? microseconds(SessionLength::thanksgiving) : 0us;
}

microseconds cycleLength(const SessionConfig& config,
                         const std::optional<CustomRecording>& recording) {
    return formulaLength(config, recording) + config.cycleDuration() + bellLength(config);
}

} // namespace

microseconds SessionLength::total(const SessionConfig& config,
                                  const std::optional<CustomRecording>& recording) {
    // Three 60 s cycles with gong and thanksgiving but no formula last (60 + 7.027) * 3 + 19.043 =
    // 220.124 s.
    return cycleLength(config, recording) * config.repetitions() + ending(config);
}

microseconds SessionLength::remaining(const SessionConfig& config,
                                      const std::optional<CustomRecording>& recording,
                                      const PlaybackState& state) {
    // A position beyond the end counts as nothing left, not as negative time.
    const microseconds rest = std::max(state.totalDuration() - state.position(), 0us);
    // Cycles count from 1, so cycle 2 of 3 leaves one; the floor of zero covers a current cycle
    // above the configured number.
    const microseconds laterCycles =
        cycleLength(config, recording) *
        std::max<qint64>(config.repetitions() - state.currentCycle(), 0);
    switch (state.phase()) {
    case PlaybackPhase::Formula:
        return rest + config.cycleDuration() + bellLength(config) + laterCycles + ending(config);
    case PlaybackPhase::Music:
        // With 10 s of music left in cycle 2 of 3, and the settings of the example above: 10 +
        // 7.027 + 67.027 + 19.043 = 103.097 s.
        return rest + bellLength(config) + laterCycles + ending(config);
    case PlaybackPhase::Bell:
        return bellLength(config) + laterCycles + ending(config);
    case PlaybackPhase::ThanksgivingFormula:
        return rest;
    case PlaybackPhase::Idle:
    case PlaybackPhase::Complete:
        break;
    }
    return 0us;
}
