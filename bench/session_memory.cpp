// Memory over a long session: a 49-cycle session (gong and thanksgiving on) on the real player
// with short generated sounds, its resident size reported at the start of cycles 1, 3 and 49.
#include "bench_probe.h"
#include "headless_session.h"
#include "test_asset_root.h"

#include "platform/gst_audio_player.h"

using namespace std::chrono_literals;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    TestAssetRoot assets;
    if (!assets.isValid())
        return EXIT_FAILURE;
    int reportedCycle = 0;
    const SessionConfig config(45s, 49, QStringLiteral("formula1"), true, true, false, true, false);
    return runHeadlessSession(
        std::make_shared<GstAudioPlayer>(assets.path(), QStringLiteral("fakesink sync=true")),
        config, [&reportedCycle](const PlaybackState& state) {
            const int cycle = state.currentCycle();
            if (state.phase() == PlaybackPhase::Music && cycle != reportedCycle &&
                (cycle == 1 || cycle == 3 || cycle == 49)) {
                reportedCycle = cycle;
                const QByteArray name = "rss_kib_cycle_" + QByteArray::number(cycle);
                BenchProbe::report(name.constData(), double(BenchProbe::statusKiB("VmRSS")));
            }
            if (state.phase() == PlaybackPhase::Complete)
                BenchProbe::report("peak_rss_kib", double(BenchProbe::statusKiB("VmHWM")));
        });
}
