// The application with its window on screen (run it on an X server, e.g. Xvfb) through one real
// session: the men's "formula1" with its scrolling text, then one 45-second music cycle on a
// silent clocked output. It reports the frame intervals while the formula text scrolls and
// while the progress bar follows the music, the process CPU time over the music cycle and that of
// the headless player (playback_cpu --player-only) playing the same file at the same time, and
// how many frames are drawn while nothing on screen changes: on the completion view, in the idle
// layout, and paused.
#include "bench_app.h"
#include "bench_probe.h"

#include "providers/home_view_model.h"
#include "providers/session_config_notifier.h"
#include "providers/session_provider.h"
#include "providers/state_scope.h"
#include "services/blessing_audio_handler.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

double nowMs() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Swap times of the window's frames; the render thread adds, the main thread reads.
class FrameLog {
public:
    void add() {
        const std::lock_guard lock(m_mutex);
        m_times.push_back(nowMs());
    }
    std::vector<double> between(double from, double to) const {
        const std::lock_guard lock(m_mutex);
        std::vector<double> out;
        std::copy_if(m_times.begin(), m_times.end(), std::back_inserter(out),
                     [&](double t) { return t >= from && t < to; });
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<double> m_times;
};

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

void reportFrames(const char* name, const FrameLog& log, double from, double to) {
    const std::vector<double> frames = log.between(from, to);
    std::vector<double> intervals;
    for (size_t i = 1; i < frames.size(); ++i)
        intervals.push_back(frames[i] - frames[i - 1]);
    const auto dropped = std::count_if(intervals.begin(), intervals.end(),
                                       [](double ms) { return ms > 1.5 * kFrameMs; });
    // Frames come when something has moved a whole pixel: a late one is late against the
    // usual step, not against 60 Hz.
    const double median = percentile(intervals, 0.5);
    const auto late = std::count_if(intervals.begin(), intervals.end(),
                                    [median](double ms) { return ms > 1.5 * median; });
    const QByteArray prefix(name);
    BenchProbe::report(prefix + "_seconds", (to - from) / 1000);
    BenchProbe::report(prefix + "_frames", double(frames.size()));
    BenchProbe::report(prefix + "_interval_median_ms", median);
    BenchProbe::report(prefix + "_interval_p99_ms", percentile(intervals, 0.99));
    BenchProbe::report(prefix + "_intervals_over_25ms", double(dropped));
    BenchProbe::report(prefix + "_intervals_over_1_5_median", double(late));
}

// Runs fn after ms on the main loop.
void after(int ms, std::function<void()> fn) {
    QTimer::singleShot(ms, qApp, std::move(fn));
}

class Script : public QObject {
public:
    Script(StateScope& scope, const FrameLog& frames)
        : m_config(sessionConfigProvider(scope))
        , m_home(homeViewModelProvider(scope))
        , m_frames(frames) {
        connect(&BlessingAudioHandler::instance(), &BlessingAudioHandler::playbackStateChanged,
                this, &Script::onState);
    }

    void start() {
        m_config.updateDuration(45s);
        m_config.updateRepetitions(1);
        m_config.updateFormula(QStringLiteral("formula1"));
        if (!m_config.state().isMale())
            m_config.toggleGender();
        if (m_config.state().bellEnabled())
            m_config.toggleBell();
        if (m_config.state().thanksgivingFormulaEnabled())
            m_config.toggleThanksgivingFormula();
        if (m_config.state().silentModeEnabled())
            m_config.toggleSilentMode();
        m_home.handlePlayTap();
    }

private:
    void onState(const PlaybackState& state) {
        if (state.errorMessage()) {
            std::fprintf(stderr, "ui_playback: %s\n", qPrintable(*state.errorMessage()));
            std::_Exit(EXIT_FAILURE);
        }
        if (state.phase() == m_phase)
            return;
        m_phase = state.phase();
        const double now = nowMs();
        if (m_pausedRun) {
            if (m_phase == PlaybackPhase::Music)
                measurePaused();
            return;
        }
        switch (m_phase) {
        case PlaybackPhase::Formula:
            // The panel is laid out and its scroll starts after the first frame.
            m_formulaStart = now + 1000;
            m_formulaCpu = cpuSeconds();
            break;
        case PlaybackPhase::Music:
            reportFrames("formula_scroll", m_frames, m_formulaStart, now);
            BenchProbe::report("formula_cpu_ms", (cpuSeconds() - m_formulaCpu) * 1000);
            m_musicStart = now;
            m_musicCpu = cpuSeconds();
            startHeadless();
            break;
        case PlaybackPhase::Complete:
            BenchProbe::report("music_cpu_ms", (cpuSeconds() - m_musicCpu) * 1000);
            BenchProbe::report("music_wall_seconds", (now - m_musicStart) / 1000);
            reportFrames("music_progress", m_frames, m_musicStart, now);
            measureStill();
            break;
        default:
            break;
        }
    }

    // Once the completion view has appeared, then in the idle layout: nothing changes.
    void measureStill() {
        after(1000, [this] {
            const double from = nowMs();
            after(2000, [this, from] {
                reportFrames("complete_still", m_frames, from, nowMs());
                m_home.handleStopTap();
                after(1000, [this] {
                    const double idleFrom = nowMs();
                    after(2000, [this, idleFrom] {
                        reportFrames("idle_still", m_frames, idleFrom, nowMs());
                        m_pausedRun = true;
                        m_config.updateFormula(std::nullopt);
                        m_home.handlePlayTap();
                    });
                });
            });
        });
    }

    // The baseline plays the same music in its own process over the same time, so that both
    // figures see the machine alike.
    void startHeadless() {
        connect(&m_headless, &QProcess::finished, this, [this] {
            static const QRegularExpression figures(
                QStringLiteral("player ([0-9.]+) s CPU over ([0-9.]+) s"));
            const auto match = figures.match(QString::fromUtf8(m_headless.readAllStandardOutput()));
            if (!match.hasMatch()) {
                std::fprintf(stderr, "ui_playback: the headless player failed\n");
                std::_Exit(EXIT_FAILURE);
            }
            BenchProbe::report("headless_music_cpu_ms", match.captured(1).toDouble() * 1000);
            BenchProbe::report("headless_music_wall_seconds", match.captured(2).toDouble());
        });
        m_headless.start(QCoreApplication::applicationDirPath() + QStringLiteral("/playback_cpu"),
                         {QStringLiteral("--player-only")});
    }

    void measurePaused() {
        after(1000, [this] {
            m_home.handlePlayPauseTap();
            after(500, [this] {
                const double from = nowMs();
                after(2000, [this, from] {
                    reportFrames("paused_still", m_frames, from, nowMs());
                    m_home.handleStopTap();
                    if (m_headless.state() != QProcess::NotRunning)
                        m_headless.waitForFinished(-1);
                    std::_Exit(EXIT_SUCCESS);
                });
            });
        });
    }

    SessionConfigNotifier& m_config;
    HomeViewModel& m_home;
    const FrameLog& m_frames;
    QProcess m_headless;
    PlaybackPhase m_phase = PlaybackPhase::Idle;
    bool m_pausedRun = false;
    double m_formulaStart = 0;
    double m_musicStart = 0;
    double m_musicCpu = 0;
    double m_formulaCpu = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velamor"));

    BenchApp::registerPlatform(QStringLiteral(VELAMOR_SOURCE_DIR));

    FrameLog frames;
    std::unique_ptr<Script> script;
    return BenchApp::exec([&](QQuickWindow& window) {
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window, [&frames] { frames.add(); },
            Qt::DirectConnection);
        // Give startup a moment to settle before the session begins.
        after(1500, [&] {
            script = std::make_unique<Script>(*StateScope::root(), frames);
            script->start();
        });
    });
}
