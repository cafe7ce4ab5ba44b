/*
 * Turns a session's settings into one flat list of sounds, built once by the constructor; the
 * length queries only add up that list. The check for unplayable settings is separate and the
 * constructor does not call it. Settings it refuses therefore still give a plan, with the formula
 * left out or the music's path empty, so a caller that plays the plan has to ask for the refusal
 * itself.
 */
#include "cue_plan.h"

#include "formulas.h"

#include "constants/duration_preset.h"
#include "constants/recording_constants.h"

#include <numeric>
#include <utility>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

const QString bellAsset = QStringLiteral("assets/audio/gong.mp3");
constexpr qint64 minRepetitions = 1;
constexpr qint64 maxRepetitions = 49;

// The formula of a cycle; nullopt when none is chosen or the chosen one cannot be played.
std::optional<CuePlan::Cue> formulaCue(const SessionConfig& config,
                                       const std::optional<CustomRecording>& recording) {
    const std::optional<QString> id = config.formulaId();
    if (!id)
        return std::nullopt;
    // The id is not compared with the recording: a given recording is used even when the id names
    // a catalogue formula, so the caller decides whether it belongs to these settings.
    if (recording) {
        // What the player reports for it, else the length stored with it.
        return CuePlan::Cue{.phase = PlaybackPhase::Formula,
                            .source = CuePlan::Source::File,
                            .path = recording->filePath(),
                            .volume = recording->volumeGain(),
                            .title = recording->name(),
                            .length = recording->duration(),
                            .shownAsLoaded = true,
                            .shownLength = recording->duration()};
    }
    // A recording id that arrives without its recording skips the catalogue and ends as no cue.
    const Formula* formula = isRecordingId(id) ? nullptr : findFormula(*id);
    if (!formula)
        return std::nullopt;
    const Formula::Variant& variant = formula->variant(config.isMale());
    // What the player reports for it, else zero.
    return CuePlan::Cue{.phase = PlaybackPhase::Formula,
                        .path = variant.audioAsset,
                        .title = variant.title,
                        .length = variant.duration,
                        .shownAsLoaded = true};
}

CuePlan::Cue inCycle(CuePlan::Cue cue, int cycle) {
    cue.cycle = cycle;
    return cue;
}

} // namespace

CuePlan::CuePlan(const SessionConfig& config, const std::optional<CustomRecording>& recording)
    : m_cycles(static_cast<int>(config.repetitions()))
    , m_cycleLength(config.cycleDuration()) {
    const std::optional<Cue> formula = formulaCue(config, recording);
    // Silent mode keeps the music, inaudible: the cycle lasts as long. The music and the gong
    // show as long as the cycle, whatever their files' own lengths.
    const Cue music{.phase = PlaybackPhase::Music,
                    .path =
                        musicAssetByCycleSeconds(config.cycleDurationSeconds()).value_or(QString()),
                    .volume = config.silentModeEnabled() ? 0.0 : 1.0,
                    .length = m_cycleLength,
                    .shownLength = m_cycleLength};
    // Session totals count the gong's own 7.027 s, while the length shown for it is the cycle's.
    const Cue bell{.phase = PlaybackPhase::Bell,
                   .path = bellAsset,
                   .length = bellLength,
                   .shownLength = m_cycleLength};
    // Three repetitions with a formula and the gong give 9 cues, and the thanksgiving makes 10.
    // With zero repetitions the loop adds nothing, but the thanksgiving is still added, under
    // cycle 0.
    for (int cycle = 1; cycle <= m_cycles; ++cycle) {
        if (formula)
            m_cues << inCycle(*formula, cycle);
        m_cues << inCycle(music, cycle);
        if (config.bellEnabled())
            m_cues << inCycle(bell, cycle);
    }
    // What the player reports for it, else zero.
    if (config.thanksgivingFormulaEnabled()) {
        m_cues << Cue{.phase = PlaybackPhase::ThanksgivingFormula,
                      .cycle = m_cycles,
                      .path = thanksgivingFormulaAsset,
                      .length = thanksgivingLength,
                      .shownAsLoaded = true};
    }
}

std::optional<QString> CuePlan::refusal(const SessionConfig& config,
                                        const std::optional<CustomRecording>& recording) {
    const qint64 seconds = config.cycleDurationSeconds();
    if (!musicAssetByCycleSeconds(seconds))
        return QStringLiteral("Invalid cycle duration: %1s").arg(seconds);
    const std::optional<QString> formulaId = config.formulaId();
    if (formulaId && !isRecordingId(formulaId) && !findFormula(*formulaId))
        return QStringLiteral("Invalid formula ID: ") + *formulaId;
    // An absent id does not count as a recording id, so the dereference below always has a value.
    if (isRecordingId(formulaId) && !recording)
        return QStringLiteral("Custom recording not provided for: ") + *formulaId;
    if (config.repetitions() < minRepetitions || config.repetitions() > maxRepetitions)
        return QStringLiteral("Invalid repetitions: %1").arg(config.repetitions());
    return std::nullopt;
}

microseconds CuePlan::length() const {
    return std::accumulate(m_cues.begin(), m_cues.end(), 0us,
                           [](microseconds sum, const Cue& cue) { return sum + cue.length; });
}

microseconds CuePlan::lengthAfter(int cycle, PlaybackPhase phase) const {
    microseconds sum = 0us;
    for (const Cue& cue : m_cues) {
        // Pairs compare by cycle first, then by phase, so the result depends on the declared order
        // of PlaybackPhase; the strict comparison leaves out the given cue itself. With three 60 s
        // cycles, the gong on and no formula or thanksgiving, the time after the music of cycle 2
        // is 7.027 + 60 + 7.027 = 74.054 s.
        if (std::pair(cue.cycle, cue.phase) > std::pair(cycle, phase))
            sum += cue.length;
    }
    return sum;
}
