// The engine alone: the program's sequencer and player, with its own output and shipped sounds,
// playing a 45 s x 2 session with a formula ("formula2" unless another id is given), gong and
// thanksgiving, and nothing else: no window, no bus, no journal. Ends once the session is
// complete; bench/session_cost measures it from outside, as it does the other players.
#include "headless_session.h"

#include "platform/asset_paths.h"
#include "platform/gst_audio_player.h"

using namespace std::chrono_literals;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString formula = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("formula2");
    const SessionConfig config(45s, 2, formula, true, true, false, true, false);
    return runHeadlessSession(std::make_shared<GstAudioPlayer>(AssetPaths::root()), config, {});
}
