// The application's own startup, as the host runs it, with the first frame of the root view
// timed. With "--cycles N" it then runs an N-cycle session (short generated sounds, silent
// output) behind the live view and reports the peak memory once the session is complete.
#include "bench_app.h"
#include "bench_probe.h"
#include "test_asset_root.h"

#include "services/blessing_audio_handler.h"

#include <QGuiApplication>
#include <QQuickWindow>

using namespace std::chrono_literals;

namespace {

// Returns as soon as the session is started; the process ends later, from inside the state
// handler. An error exits with failure and prints its message, and the Complete phase reports the
// peak memory and exits with success. The handler is connected before startSession so that a state
// change made during that call is seen too.
void runSession(int cycles) {
    auto& handler = BlessingAudioHandler::instance();
    QObject::connect(&handler, &BlessingAudioHandler::playbackStateChanged, &handler,
                     [](const PlaybackState& state) {
                         if (state.errorMessage()) {
                             std::fprintf(stderr, "%s\n", qPrintable(*state.errorMessage()));
                             std::_Exit(EXIT_FAILURE);
                         }
                         if (state.phase() == PlaybackPhase::Complete) {
                             BenchProbe::report("session_peak_rss_kib",
                                                double(BenchProbe::statusKiB("VmHWM")));
                             // std::_Exit ends the process without running destructors or atexit
                             // handlers, so the engine, the window and the player are not torn
                             // down and main never gets back from exec.
                             std::_Exit(EXIT_SUCCESS);
                         }
                     });
    const SessionConfig config(45s, cycles, QStringLiteral("formula1"), true, true, false, true,
                               false);
    handler.startSession(config, std::nullopt);
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velamor"));
    const int cycles = (argc == 3 && qstrcmp(argv[1], "--cycles") == 0) ? atoi(argv[2]) : 0;

    std::unique_ptr<TestAssetRoot> assets;
    if (cycles > 0) {
        assets = std::make_unique<TestAssetRoot>();
        if (!assets->isValid())
            return EXIT_FAILURE;
    }
    BenchApp::registerPlatform(assets ? std::optional(assets->path()) : std::nullopt);

    return BenchApp::exec([cycles](QQuickWindow& window) {
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [cycles] {
                BenchProbe::report("first_frame_ms", BenchProbe::msSinceProcessStart());
                BenchProbe::report("peak_rss_kib", double(BenchProbe::statusKiB("VmHWM")));
                if (cycles == 0)
                    std::_Exit(EXIT_SUCCESS);
                runSession(cycles);
            },
            Qt::SingleShotConnection);
    });
}
