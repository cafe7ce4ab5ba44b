// Silence between sounds and a session's length as heard at a sound server: sessions of the real
// sequencer on the real player play into a private PulseAudio server whose null sink is
// recorded; each transition's silence is compared with what the files hold. Two sessions: one
// of generated tones in mixed formats (six cycles with a recording, gong and thanksgiving), and
// one of the shipped assets (45 s x 1, formula1, gong, thanksgiving).
//
// Usage: sound_server_gaps [--output app|pulsesink|fixed] [--tones-only]
//   app        "autoaudiosink", the app's own output, pointed at the private server (default)
//   pulsesink  pulsesink named with the server and sink
//   fixed      pulsesink behind a converter to the sink's own format, so the player's output
//              never changes format

#include "heard_session.h"
#include "models/formulas.h"
#include "private_sound_server.h"
#include "recorded_session.h"
#include "tone_file.h"

#include "constants/duration_preset.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

// Sets both the configured cycle count and the expected order of sounds, so the two cannot drift
// apart.
constexpr int toneCycles = 6;

const QString& recordingId = toneRecordingId;

const char* verdict(bool met) {
    return met ? "met" : "NOT met";
}

// Takes a copy because sorting reorders the values, while the caller's lists stay in transition
// order. An even count averages the two middle values: 1, 2, 4, 9 gives 3. An empty list gives 0.
double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The largest signed value, not the largest magnitude: -3 and -1 give -1. The empty check keeps
// end() from being dereferenced.
double maximum(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

QString fileName(const QString& path) {
    return path.section(u'/', -1);
}

// Prints the session's figures with their goals; false if the session could not be measured.
bool report(const char* title, const HeardSession& heard, const RecordedSession& session,
            const std::vector<HeardSession::Sound>& played, bool listEach) {
    HeardSession::Result result;
    try {
        // A throw ends the report before any figure is printed, so a session that could not be
        // analysed never shows partial results.
        result = heard.analyse(session.recording, played);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sound_server_gaps: %s: %s\n", title, e.what());
        return false;
    }
    std::printf("%s, %zu sounds:\n", title, played.size());
    std::vector<double> all;
    std::vector<double> formatChanges;
    std::vector<double> sameFormat;
    std::vector<double> cuts;
    // Transition i lies between played[i] and played[i + 1], so the list must hold the sounds in
    // the order they were heard, repeats included, and one more sound than there are transitions.
    for (size_t i = 0; i < result.transitions.size(); ++i) {
        const HeardSession::Transition& transition = result.transitions[i];
        const double added = heard.milliseconds(transition.added());
        // Silence added at a change of decoded format is kept apart from the rest, so that a cost
        // tied to the change itself shows up.
        const bool changes = played[i].format != played[i + 1].format;
        all.push_back(added);
        (changes ? formatChanges : sameFormat).push_back(added);
        // Only a negative offset counts as a cut: -12 ms is recorded as 12, while +5 ms is
        // recorded as 0. Sounds that were not cut therefore stay in the median as zeros.
        cuts.push_back(std::max(0.0, -heard.milliseconds(transition.offset)));
        if (listEach)
            std::printf("  %s (%s) -> %s (%s): silence %.2f ms, in the files %.2f ms, added "
                        "%.2f ms, earlier sound cut %.2f ms short\n",
                        qPrintable(fileName(played[i].path)), qPrintable(played[i].format),
                        qPrintable(fileName(played[i + 1].path)), qPrintable(played[i + 1].format),
                        heard.milliseconds(transition.measuredSilence),
                        heard.milliseconds(transition.expectedSilence), added, cuts.back());
    }
    // The goal is judged on the maximum, so a single slow transition misses it however good the
    // median is.
    std::printf("  added silence per transition: median %.2f ms, max %.2f ms over %zu "
                "transitions (goal < %.0f ms: %s)\n",
                median(all), maximum(all), all.size(), addedSilenceGoalMs,
                verdict(maximum(all) < addedSilenceGoalMs));
    // Either group may be empty, in which case its median and maximum print as 0; the count in
    // brackets tells that apart from a real zero.
    std::printf("    where the decoded format changes: median %.2f ms, max %.2f ms (%zu)\n",
                median(formatChanges), maximum(formatChanges), formatChanges.size());
    std::printf("    where it stays the same: median %.2f ms, max %.2f ms (%zu)\n",
                median(sameFormat), maximum(sameFormat), sameFormat.size());
    std::printf("  earlier sound cut short: median %.2f ms, max %.2f ms\n", median(cuts),
                maximum(cuts));
    // A positive difference means the session sounded longer than its sounds together: 10050 ms
    // heard for 10000 ms of sounds prints +50.0. The goal takes the absolute value, so a session
    // that is too short can miss it too.
    const double heardMs = heard.milliseconds(result.heardFrames);
    const double soundsMs = heard.milliseconds(result.soundFrames);
    std::printf("  session as heard: %.1f ms for sounds of %.1f ms, %+.1f ms (goal within %.0f "
                "ms: %s)\n",
                heardMs, soundsMs, heardMs - soundsMs, heardLengthGoalMs,
                verdict(std::abs(heardMs - soundsMs) <= heardLengthGoalMs));
    // This figure comes from the session's own timing rather than from the recorded sound, so it
    // can differ from the length as heard.
    const auto completeMs = double(session.startToComplete.count());
    std::printf("  start to complete: %.0f ms for sounds of %.1f ms, %+.1f ms (goal within %.0f "
                "ms: %s)\n",
                completeMs, soundsMs, completeMs - soundsMs, startToCompleteGoalMs,
                verdict(std::abs(completeMs - soundsMs) <= startToCompleteGoalMs));
    // Lets the first session's figures appear before the second one has run, even when stdout is a
    // pipe.
    std::fflush(stdout);
    // A missed goal still returns true; it shows in the printed verdicts and not in the exit
    // status.
    return true;
}

// Decodes each file once; false (after saying why) if one cannot be decoded.
bool decodeAll(const HeardSession& heard, const QString& root, const QString& order,
               const std::map<QChar, QString>& paths, std::vector<HeardSession::Sound>& played) {
    // Keyed by letter, so a sound that recurs in the order is decoded once and then copied for
    // each time it is played.
    std::map<QChar, HeardSession::Sound> decoded;
    try {
        for (const auto& [key, path] : paths)
            decoded.emplace(key, heard.decode(root + u'/' + path));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sound_server_gaps: %s\n", e.what());
        return false;
    }
    // Each letter of the order must be a key of paths, because at() throws for one that is not.
    // The sounds are appended, so the caller passes an empty list.
    for (const QChar key : order)
        played.push_back(decoded.at(key));
    return true;
}

// Writes the tones, works out the order they should be heard in, records the session and compares
// the two. The temporary folder must outlive the recording, since the sounds are played from it.
bool toneSession(PrivateSoundServer& server, const HeardSession& heard, const QString& output) {
    QTemporaryDir root;
    std::map<QChar, QString> paths;
    for (const auto& [key, sound] : toneSessionSounds()) {
        // An empty string from write means success; other text is the error to print.
        if (const QString error = sound.tone.write(root.filePath(sound.path)); !error.isEmpty()) {
            std::fprintf(stderr, "sound_server_gaps: %s\n", qPrintable(error));
            return false;
        }
        paths.emplace(key, sound.path);
    }
    // The expected order has to match what the configured session plays, because the analysis
    // pairs sounds by position. Six rounds of RMG and a final T make 19 sounds and so 18
    // transitions.
    QString order;
    for (int cycle = 0; cycle < toneCycles; ++cycle)
        order += QStringLiteral("RMG");
    order += u'T';
    std::vector<HeardSession::Sound> played;
    if (!decodeAll(heard, root.path(), order, paths, played))
        return false;

    // The recording's id stands where the other session names a formula, and the recording itself
    // is passed along beside the configuration.
    const SessionConfig config(45s, toneCycles, recordingId, true, true, false, true, false);
    const CustomRecording recording(recordingId, QStringLiteral("Tone"),
                                    root.filePath(toneSessionSounds().at(u'R').path), 1500ms,
                                    LocalDateTime::now());
    try {
        const RecordedSession session =
            RecordedSession::record(server, root.path(), output, config, recording, 120s);
        // The transitions are only summarised here; the shipped session, with just three, lists
        // each one.
        return report("generated tones, MP3 and AAC/MP4, mono and stereo, 22.05/44.1/48 kHz", heard,
                      session, played, false);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sound_server_gaps: %s\n", e.what());
        return false;
    }
}

bool shippedSession(PrivateSoundServer& server, const HeardSession& heard, const QString& output) {
    const QString root = QStringLiteral(VELAMOR_SOURCE_DIR);
    // The formula and the 45 s music must agree with the configuration below, or the decoded files
    // would not be the ones heard. Both lookups are dereferenced directly, so that formula and
    // that preset have to exist.
    const std::map<QChar, QString> paths{
        {u'F', findFormula(QStringLiteral("formula1"))->audioAssetMale()},
        {u'M', *musicAssetByCycleSeconds(45)},
        {u'G', QStringLiteral("assets/audio/gong.mp3")},
        {u'T', thanksgivingFormulaAsset},
    };
    std::vector<HeardSession::Sound> played;
    if (!decodeAll(heard, root, QStringLiteral("FMGT"), paths, played))
        return false;
    const SessionConfig config(45s, 1, QStringLiteral("formula1"), true, true, false, true, false);
    try {
        const RecordedSession session =
            RecordedSession::record(server, root, output, config, std::nullopt, 300s);
        return report("shipped assets, 45 s x 1, formula1, gong, thanksgiving", heard, session,
                      played, true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sound_server_gaps: %s\n", e.what());
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The figures only; the sequencer's warnings still show.
    QLoggingCategory::setFilterRules(QStringLiteral("velamor.*.info=false"));
    const QStringList args = app.arguments();
    // Index 0 is the program's name and -1 means the option is absent, so only a positive index
    // counts. When --output is the last argument and has no value, the default "app" is used.
    const qsizetype outputAt = args.indexOf(QStringLiteral("--output"));
    const QString kind =
        outputAt > 0 && outputAt + 1 < args.size() ? args[outputAt + 1] : QStringLiteral("app");

    // Started before the output is chosen, because each kind of output needs the server's address,
    // sink or format.
    PrivateSoundServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "sound_server_gaps: %s\n", qPrintable(server.error()));
        return 1;
    }
    QString output;
    if (kind == QStringLiteral("app")) {
        // The app's output finds the server and sink the way a desktop session points it.
        qputenv("PULSE_SERVER", server.address().toUtf8());
        // Both variables are set before a player exists, so they are in place when its output
        // connects.
        qputenv("PULSE_SINK", server.sinkName().toUtf8());
        output = QStringLiteral("autoaudiosink");
    } else if (kind == QStringLiteral("pulsesink")) {
        output = server.sinkDescription();
    } else if (kind == QStringLiteral("fixed")) {
        // The sink description is filled in last, so a percent sign within it cannot be taken for
        // one of the other markers.
        output = QStringLiteral("audioconvert ! audioresample ! "
                                "audio/x-raw,format=F32LE,rate=%1,channels=%2 ! %3")
                     .arg(server.rate())
                     .arg(server.channels())
                     .arg(server.sinkDescription());
    } else {
        std::fprintf(stderr, "usage: sound_server_gaps [--output app|pulsesink|fixed] "
                             "[--tones-only]\n");
        // Status 2 marks wrong usage, apart from status 1 for a server that did not start or a
        // session that could not be measured.
        return 2;
    }
    std::printf("sound_server_gaps: output \"%s\" into a null sink of %d Hz, %d channels\n",
                qPrintable(output), server.rate(), server.channels());

    // Built with the null sink's own rate and channel count, since both sessions are recorded from
    // that sink.
    const HeardSession heard(server.rate(), server.channels());
    if (!toneSession(server, heard, output))
        return 1;
    // The shipped session runs only after the tone session was measured, and --tones-only skips it
    // without counting as a failure.
    if (!args.contains(QStringLiteral("--tones-only")) && !shippedSession(server, heard, output))
        return 1;
    return 0;
}
