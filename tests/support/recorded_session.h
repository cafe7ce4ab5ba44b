#pragma once

#include "models/custom_recording.h"
#include "models/session_config.h"
#include "pcm.h"
#include "private_sound_server.h"
#include "tone_file.h"

#include <chrono>
#include <map>
#include <optional>

// What a session heard at the sound server is held to.
inline constexpr double addedSilenceGoalMs = 5;
inline constexpr double heardLengthGoalMs = 20;
inline constexpr double startToCompleteGoalMs = 250;

// One sound of a test session: where the sequencer loads it (under the asset root) and its tone.
struct SessionSound {
    QString path;
    ToneFile tone;
};

inline const QString toneRecordingId = QStringLiteral("recording_tone");

// The sounds of a tone session by letter, each a tone of its own frequency in the format of the
// sound it stands in for (mono speech and stereo music, MP3 assets and AAC recordings, 22.05,
// 44.1 and 48 kHz). R: the user's recording; F: a catalogue formula; M: music; G: gong;
// T: thanksgiving.
const std::map<QChar, SessionSound>& toneSessionSounds();

// A session of the real sequencer on the real player, played into a private sound server, and
// what that server played. The recording starts before the session and ends a second after the
// session is reported complete, when the last sound has been heard.
struct RecordedSession {
    Pcm recording;
    // From the call to startSession to the publication of the complete phase.
    std::chrono::milliseconds startToComplete{0};

    // Throws std::runtime_error when the recorder or the session fails, or the session does
    // not complete within the timeout.
    static RecordedSession record(PrivateSoundServer& server, const QString& assetRoot,
                                  const QString& sinkDescription, const SessionConfig& config,
                                  const std::optional<CustomRecording>& recording,
                                  std::chrono::milliseconds timeout);
};
