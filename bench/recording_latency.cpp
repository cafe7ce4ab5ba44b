// How fast recording starts and how much of what the user says reaches the file, at a real
// sound server: a private PulseAudio server whose null sink's monitor is the default source, so
// the application's own recorder ("autoaudiosrc") and its recording dialog serve as in use.
// Each run opens a dialog, leaves it a second (the user reads it), taps "Începe", records for a
// while (with a pause in some runs), taps "Oprește" and saves; the saved file is measured.
//
// Figures: tap -> first captured sample (when audio first reaches the encoder: an upper bound
// of when the first sample was captured), pressed time (taps apart, pauses excluded) minus the
// file's length, and the stored duration minus the file's length.

#include "fake_app_directories.h"
#include "fake_preferences_store.h"
#include "private_sound_server.h"

#include "platform/gst_audio_recorder.h"
#include "providers/recording_dialog_controller.h"
#include "providers/recording_provider.h"
#include "providers/recording_session_notifier.h"
#include "providers/recordings_notifier.h"
#include "providers/state_scope.h"
#include "services/recording_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr double startGoalMs = 300;
constexpr double lengthGoalMs = 100;

struct Run {
    double recordSeconds;
    double pauseSeconds; // 0: no pause; otherwise one pause of that length half-way
};

// The pressed lengths the issue was found with, and one with a pause.
const Run runs[] = {{2.6, 0}, {8.6, 0}, {2.6, 0}, {8.6, 0}, {4.0, 1.5}, {4.0, 1.5}};

struct Outcome {
    double startMs = NAN;
    double pressedMs = NAN;
    double storedMs = NAN;
    double fileMs = NAN;
    double longestStallMs = NAN;
};

// Runs the event loop for the given time; returns the longest it went without running a 5 ms
// timer, which is how long the UI would have been frozen.
double spin(std::chrono::milliseconds span) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    watch.start(5);
    while (clock.elapsed() < span.count())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return double(longest) / 1e6;
}

double fileLengthMs(const QString& path) {
    QProcess ffprobe;
    ffprobe.start("ffprobe",
                  {"-v", "error", "-show_entries", "format=duration", "-of", "json", path});
    if (!ffprobe.waitForFinished(20000) || ffprobe.exitCode() != 0)
        return NAN;
    const QJsonObject info = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    return info["format"].toObject()["duration"].toString().toDouble() * 1000;
}

Outcome record(StateScope& scope, const Run& run) {
    Outcome out;
    RecordingDialogController dialog(scope);
    out.longestStallMs = spin(1s);

    RecordingService& service = recordingServiceProvider(scope);
    QElapsedTimer pressed;
    pressed.start();
    dialog.startRecording();
    while (service.recorded() == 0us && pressed.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    out.startMs = double(pressed.nsecsElapsed()) / 1e6;
    if (service.recorded() == 0us)
        return out;

    QElapsedTimer paused;
    double pausedMs = 0;
    if (run.pauseSeconds > 0) {
        // The first stretch is timed from the tap, as the user's is.
        while (pressed.elapsed() < qint64(run.recordSeconds * 500))
            spin(1ms);
        dialog.togglePause();
        paused.start();
        spin(std::chrono::milliseconds(qint64(run.pauseSeconds * 1000)));
        dialog.togglePause();
        pausedMs = double(paused.nsecsElapsed()) / 1e6;
    }
    while (double(pressed.nsecsElapsed()) / 1e6 - pausedMs < run.recordSeconds * 1000)
        spin(1ms);
    out.pressedMs = double(pressed.nsecsElapsed()) / 1e6 - pausedMs;
    dialog.stopRecording();
    QElapsedTimer wait;
    wait.start();
    while (dialog.view() != QLatin1String("naming") && wait.elapsed() < 15000)
        spin(10ms);
    if (dialog.view() != QLatin1String("naming"))
        return out;
    dialog.saveRecording(dialog.proposedName());
    const CustomRecording saved = recordingsProvider(scope).state().last();
    out.storedMs = double(saved.durationMs());
    out.fileMs = fileLengthMs(saved.filePath());
    return out;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double maxAbs(const std::vector<double>& values) {
    double most = 0;
    for (double v : values)
        most = std::max(most, std::abs(v));
    return most;
}

const char* verdict(bool met) {
    return met ? "met" : "NOT met";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    PrivateSoundServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "recording_latency: %s\n", qPrintable(server.error()));
        return 1;
    }
    // The application's own default source, at the private server.
    qputenv("PULSE_SERVER", server.address().toUtf8());

    StateScope scope;
    scope.overrideWith<PreferencesStore>(QStringLiteral("sharedPreferencesProvider"),
                                         std::make_shared<FakePreferencesStore>());
    scope.overrideWith<RecordingService>(
        QStringLiteral("recordingServiceProvider"),
        std::make_shared<RecordingService>(std::make_shared<GstAudioRecorder>(),
                                           std::make_shared<FakeAppDirectories>()));

    std::vector<double> starts;
    std::vector<double> pressedMinusFile;
    std::vector<double> storedMinusFile;
    std::vector<double> stalls;
    std::printf("recording at a PulseAudio server (null sink monitor as the microphone):\n");
    for (const Run& run : runs) {
        const Outcome out = record(scope, run);
        if (std::isnan(out.fileMs)) {
            std::fprintf(stderr, "recording_latency: a %.1f s recording was not saved\n",
                         run.recordSeconds);
            return 1;
        }
        starts.push_back(out.startMs);
        pressedMinusFile.push_back(out.pressedMs - out.fileMs);
        storedMinusFile.push_back(out.storedMs - out.fileMs);
        stalls.push_back(out.longestStallMs);
        std::printf("  %.1f s%s: tap -> first sample %.0f ms; pressed %.0f ms, file %.0f ms, "
                    "stored %.0f ms\n",
                    run.recordSeconds,
                    run.pauseSeconds > 0
                        ? qPrintable(QStringLiteral(" with a %1 s pause").arg(run.pauseSeconds))
                        : "",
                    out.startMs, out.pressedMs, out.fileMs, out.storedMs);
    }
    const double worstStart = *std::max_element(starts.begin(), starts.end());
    std::printf("  tap -> first captured sample: median %.0f ms, max %.0f ms (goal <= %.0f ms: "
                "%s)\n",
                median(starts), worstStart, startGoalMs, verdict(worstStart <= startGoalMs));
    std::printf("  pressed time - stored length: median %+.0f ms, max |%.0f| ms (goal <= %.0f "
                "ms: %s)\n",
                median(pressedMinusFile), maxAbs(pressedMinusFile), lengthGoalMs,
                verdict(maxAbs(pressedMinusFile) <= lengthGoalMs));
    std::printf("  stored durationMs - file length: median %+.0f ms, max |%.0f| ms (goal <= %.0f "
                "ms: %s)\n",
                median(storedMinusFile), maxAbs(storedMinusFile), lengthGoalMs,
                verdict(maxAbs(storedMinusFile) <= lengthGoalMs));
    std::printf("  longest event-loop stall while the dialog checks the microphone: %.0f ms\n",
                *std::max_element(stalls.begin(), stalls.end()));
    return 0;
}
