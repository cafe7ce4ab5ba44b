// Time a whole session lost between sounds: a session of short generated sounds runs on the
// real player with a clocked fake sink; the wall time from the start request to the end of the
// last rendered sample, minus the sum of the sounds' lengths, is what the transitions cost. Printed
// for 2, 10 and 20 cycles, so growth with the cycle count shows.

#include "models/formulas.h"
#include "platform/gst_audio_player.h"
#include "render_stamps.h"
#include "services/blessing_audio_handler.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <cstdio>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

constexpr int sampleRate = 44100;
constexpr milliseconds formulaLength{200};
constexpr milliseconds musicLength{300};
constexpr milliseconds gongLength{100};
constexpr milliseconds thanksgivingLength{200};

// A mono 16-bit sine tone in a WAV container; the player finds the format by content, so the
// asset's file name need not match it.
bool writeTone(const QString& path, milliseconds length, double frequency) {
    QDir().mkpath(QFileInfo(path).path());
    const quint32 samples = quint32(sampleRate * length.count() / 1000);
    QByteArray data(int(samples * 2), Qt::Uninitialized);
    for (quint32 i = 0; i < samples; ++i) {
        const auto value = qint16(8000 * std::sin(2 * M_PI * frequency * i / sampleRate));
        qToLittleEndian(value, data.data() + 2 * i);
    }
    QByteArray header;
    auto u32 = [&](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        header.append(b, 4);
    };
    auto u16 = [&](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        header.append(b, 2);
    };
    header.append("RIFF");
    u32(36 + quint32(data.size()));
    header.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(sampleRate);
    u32(sampleRate * 2);
    u16(2);
    u16(16);
    header.append("data");
    u32(quint32(data.size()));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(header + data) == header.size() + data.size();
}

// Runs one session and returns its wall time, from the start request to the end of the last
// sample the output rendered.
milliseconds runSession(BlessingAudioHandler& handler, int cycles) {
    const SessionConfig config(45s, cycles, QStringLiteral("formula1"), true, true, false, true,
                               false);
    QEventLoop loop;
    bool completed = false;
    QObject::connect(&handler, &BlessingAudioHandler::playbackStateChanged, &loop,
                     [&](const PlaybackState& state) {
                         if (state.errorMessage()) {
                             std::fprintf(stderr, "session failed: %s\n",
                                          qPrintable(*state.errorMessage()));
                             loop.quit();
                         } else if (state.phase() == PlaybackPhase::Complete) {
                             completed = true;
                             // The last sound's tail may still be playing.
                             QTimer::singleShot(500ms, &loop, &QEventLoop::quit);
                         }
                     });
    RenderStamps::take();
    const qint64 startNs = RenderStamps::wallNs();
    handler.startSession(config, std::nullopt);
    loop.exec();
    const std::vector<RenderStamps::Rendered> rendered = RenderStamps::take();
    if (!completed || rendered.empty())
        return milliseconds(-1);
    return duration_cast<milliseconds>(nanoseconds(rendered.back().endNs() - startNs));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RenderStamps::registerSink();
    QTemporaryDir root;
    const Formula* formula = findFormula(QStringLiteral("formula1"));
    const bool written =
        root.isValid() && writeTone(root.filePath(formula->audioAssetMale()), formulaLength, 440) &&
        writeTone(root.filePath(QStringLiteral("assets/audio/binecuvantare_45_sec.mp3")),
                  musicLength, 330) &&
        writeTone(root.filePath(QStringLiteral("assets/audio/gong.mp3")), gongLength, 220) &&
        writeTone(root.filePath(thanksgivingFormulaAsset), thanksgivingLength, 550);
    if (!written) {
        std::fprintf(stderr, "cannot write the test sounds\n");
        return 1;
    }

    BlessingAudioHandler handler(
        std::make_shared<GstAudioPlayer>(root.path(), QStringLiteral("stampsink sync=true")));
    std::printf("cycles  sounds  sounds_ms  wall_ms  overhead_ms  per_sound_ms\n");
    for (int cycles : {2, 10, 20}) {
        const milliseconds wall = runSession(handler, cycles);
        if (wall < 0ms)
            return 1;
        // Each cycle: formula, music, gong; then the thanksgiving formula.
        const int sounds = cycles * 3 + 1;
        const milliseconds expected =
            cycles * (formulaLength + musicLength + gongLength) + thanksgivingLength;
        const milliseconds overhead = wall - expected;
        std::printf("%6d  %6d  %9lld  %7lld  %11lld  %12.2f\n", cycles, sounds,
                    static_cast<long long>(expected.count()), static_cast<long long>(wall.count()),
                    static_cast<long long>(overhead.count()), double(overhead.count()) / sounds);
        std::fflush(stdout);
    }
    return 0;
}
