#pragma once

#include "pcm.h"

#include <QString>

#include <vector>

// What a listener heard of sounds played one after another, from a recording of the output: the
// silence at each transition against the silence the files themselves hold, and the length of
// the whole run against the sum of its sounds. Files are decoded as the player decodes them
// (uridecodebin, audioconvert, audioresample) to the recording's rate and channels. A frame is
// silent when every channel is below the threshold. Failures throw std::runtime_error.
//
// Transitions are looked for where the files put them, not wherever there is a pause: a
// transition's silence is the one (1 ms or longer) that covers, or else lies nearest to, the
// silence the files hold there, within 250 ms; the later sound starts where it ends. So sounds
// that meet without a pause (tones) are told apart, pauses inside speech are not taken for
// transitions, and a sound cut short shows as a silence that starts early.
class HeardSession {
public:
    // A file as decoded; lengths in frames at the recording's rate.
    struct Sound {
        QString path;
        QString format; // the decoder's output, e.g. "mono 22050 Hz S16LE"
        qint64 frames = 0;
        qint64 leadingSilence = 0;
        qint64 trailingSilence = 0;
    };
    struct Transition {
        qint64 at = 0;              // where the earlier sound's audible part should end
        qint64 expectedSilence = 0; // its trailing silence and the later sound's leading silence
        qint64 measuredSilence = 0; // the silence heard there; 0 if none lasts 1 ms
        qint64 offset = 0;          // where that silence starts against `at`; < 0: cut short
        qint64 added() const { return measuredSilence - expectedSilence; }
    };
    // Frames [from, to) of the recording.
    struct Span {
        qint64 from = 0;
        qint64 to = 0;
    };
    struct Result {
        std::vector<qint64> starts; // where each sound starts in the recording
        std::vector<Span> audible;  // where each sound is heard, up to the silence after it
        std::vector<Transition> transitions;
        qint64 heardFrames = 0; // from the first sound's start to the last one's end
        qint64 soundFrames = 0; // the sum of the sounds' lengths
    };

    HeardSession(int rate, int channels, double thresholdDb = -60.0);

    Sound decode(const QString& path) const;
    // `played` in the order played; the recording must start and end in silence.
    Result analyse(const Pcm& recording, const std::vector<Sound>& played) const;
    double milliseconds(qint64 frames) const { return 1000.0 * double(frames) / m_rate; }

    // Frequency of the tone in frames [from, to) of the first channel, from its zero crossings;
    // 0 where there is none.
    static double toneFrequency(const Pcm& pcm, qint64 from, qint64 to);

private:
    bool audible(const Pcm& pcm, qint64 frame) const;

    int m_rate;
    int m_channels;
    float m_threshold;
};
