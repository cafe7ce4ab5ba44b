// Silence between two sounds on the real player, driven the way the session sequencer drives it:
// when a sound completes, load the next, set its volume, play. The output is a fake sink that
// plays in real time and stamps each buffer with the wall clock when it is rendered; a gap is
// the time from the end of one sound's last buffer to the start of the next sound's first.

#include "platform/gst_audio_player.h"
#include "render_stamps.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kTransitions = 50;
constexpr double kGoalMs = 5.0;

bool makeTone(const QString& path, int hertz) {
    const QString wav = path + ".wav";
    return QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth",
                                     "0.3", "sine", QString::number(hertz), "vol", "0.5"}) == 0 &&
           QProcess::execute("lame", {"--quiet", wav, path}) == 0;
}

// Plays the files in turn, starting each one from the previous one's completion.
class Sequence : public QObject {
public:
    Sequence(GstAudioPlayer& player, QStringList files)
        : m_player(player)
        , m_files(files) {
        connect(&player, &AudioPlayer::playerStateChanged, this, [this](PlayerState state) {
            if (m_started && state.processingState == ProcessingState::Completed)
                next();
            m_started |= state.processingState == ProcessingState::Ready;
        });
    }

    QCoro::Task<> next() {
        if (m_played == kTransitions + 1) {
            QCoreApplication::quit();
            co_return;
        }
        m_started = false;
        try {
            co_await m_player.setFilePath(m_files[m_played++ % m_files.size()]);
            co_await m_player.setVolume(1.0);
            co_await m_player.play();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "transition_gap: %s\n", e.what());
            QCoreApplication::exit(1);
        }
    }

private:
    GstAudioPlayer& m_player;
    QStringList m_files;
    int m_played = 0;
    bool m_started = false;
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    RenderStamps::registerSink();

    QTemporaryDir dir;
    const QStringList files{dir.filePath("a.mp3"), dir.filePath("b.mp3")};
    if (!makeTone(files[0], 440) || !makeTone(files[1], 660)) {
        std::fprintf(stderr, "transition_gap: cannot make the test sounds (sox, lame)\n");
        return 1;
    }

    GstAudioPlayer player(dir.path(), "stampsink sync=true");
    Sequence sequence(player, files);
    sequence.next();
    if (const int rc = app.exec())
        return rc;

    // A sound starts where the timestamps start again.
    const std::vector<RenderStamps::Rendered> rendered = RenderStamps::take();
    std::vector<double> gapsMs;
    for (size_t i = 1; i < rendered.size(); ++i) {
        const RenderStamps::Rendered& last = rendered[i - 1];
        const RenderStamps::Rendered& first = rendered[i];
        if (first.pts >= last.pts)
            continue;
        gapsMs.push_back(double(first.wallNs - last.endNs()) / 1e6);
    }
    if (gapsMs.size() != size_t(kTransitions)) {
        std::fprintf(stderr, "transition_gap: saw %zu transitions instead of %d\n", gapsMs.size(),
                     kTransitions);
        return 1;
    }
    const double median = percentile(gapsMs, 0.5);
    std::printf("transition_gap: median %.2f ms, min %.2f ms, p90 %.2f ms, max %.2f ms over %d "
                "transitions (goal < %.0f ms: %s)\n",
                median, percentile(gapsMs, 0), percentile(gapsMs, 0.9), percentile(gapsMs, 1),
                kTransitions, kGoalMs, median < kGoalMs ? "met" : "NOT met");
    return 0;
}
