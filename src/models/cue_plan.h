#pragma once

#include "custom_recording.h"
#include "playback_state.h"
#include "session_config.h"

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// The sounds a session plays, in order: in each cycle the formula (a catalogue formula, or the
// user's recording in its place) when one is chosen, then the music; the gong after each cycle
// when it is on; the thanksgiving formula after the last cycle when it is on. Made from the
// settings alone, so the sequencer plays it and the screens add up its lengths. Immutable.
class CuePlan {
public:
    enum class Source { Asset, File };

    struct Cue {
        PlaybackPhase phase = PlaybackPhase::Idle;
        // 1-based; the gong and the thanksgiving after the last cycle carry its number.
        int cycle = 0;
        Source source = Source::Asset;
        // An asset path, or the recording's file. Empty for the music of a cycle length that has
        // none, which the sequencer refuses.
        QString path;
        double volume = 1.0;
        // The formula's title or the recording's name, for the log; empty for the others.
        QString title;
        // How long it sounds, as far as is known before it plays: what session lengths add up.
        std::chrono::microseconds length{0};
        // Whether the length published while it plays is the one the player reports for the
        // loaded sound (shownLength when it reports none) rather than shownLength itself.
        bool shownAsLoaded = false;
        std::chrono::microseconds shownLength{0};

        // The length published while it plays, given what the player reported on loading it.
        std::chrono::microseconds shown(std::optional<std::chrono::microseconds> loaded) const {
            return shownAsLoaded ? loaded.value_or(shownLength) : shownLength;
        }
    };

    // Lengths of the shipped gong and thanksgiving recordings.
    static constexpr std::chrono::milliseconds bellLength{7027};
    static constexpr std::chrono::milliseconds thanksgivingLength{19043};

    // No session: no cues.
    CuePlan() = default;
    // recording: played as each cycle's formula whenever a formula is chosen. A formula that is
    // neither in the catalogue nor the given recording plays nothing; the sequencer refuses
    // such settings, the screens still show the length of the rest.
    CuePlan(const SessionConfig& config, const std::optional<CustomRecording>& recording);

    // Why the sequencer does not play these settings, in its log's words: a cycle length that
    // has no music, a formula neither in the catalogue nor a recording, a recording id without
    // the recording, repetitions outside 1..49. nullopt when it plays them.
    static std::optional<QString> refusal(const SessionConfig& config,
                                          const std::optional<CustomRecording>& recording);

    const QList<Cue>& cues() const { return m_cues; }
    int cycles() const { return m_cycles; }
    std::chrono::microseconds cycleLength() const { return m_cycleLength; }

    // The sum of every cue's length.
    std::chrono::microseconds length() const;
    // The sum of the lengths of the cues that follow the one of the given cycle and phase
    // (within a cycle, in the order PlaybackPhase declares them).
    std::chrono::microseconds lengthAfter(int cycle, PlaybackPhase phase) const;

private:
    QList<Cue> m_cues;
    int m_cycles = 0;
    std::chrono::microseconds m_cycleLength{0};
};
