// Silence between two sounds on the real player, driven the way the session sequencer drives it:
// when a sound completes, load the next, set its volume, play. The output is a fake sink that
// plays in real time and stamps each buffer with the wall clock when it is rendered; a gap is
// the time from the end of one sound's last buffer to the start of the next sound's first.

#include "platform/gst_audio_player.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gst/gst.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <vector>

namespace {

constexpr int kTransitions = 50;
constexpr double kGoalMs = 5.0;

struct Rendered {
    qint64 wallNs;
    GstClockTime pts;
    GstClockTime duration;
};

std::mutex renderedLock;
std::vector<Rendered> rendered;

qint64 wallNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void stamp(GstElement*, GstBuffer* buffer, GstPad*, gpointer) {
    const qint64 now = wallNs();
    std::lock_guard guard(renderedLock);
    rendered.push_back({now, GST_BUFFER_PTS(buffer), GST_BUFFER_DURATION(buffer)});
}

void stampEveryBuffer(GTypeInstance* instance, gpointer) {
    g_object_set(instance, "signal-handoffs", TRUE, nullptr);
    g_signal_connect(instance, "handoff", G_CALLBACK(stamp), nullptr);
}

// "gapprobesink": fakesink, stamping each buffer as it is rendered.
void registerProbeSink() {
    GstElementFactory* fake = gst_element_factory_find("fakesink");
    auto* loaded = GST_ELEMENT_FACTORY(gst_plugin_feature_load(GST_PLUGIN_FEATURE(fake)));
    const GType parent = gst_element_factory_get_element_type(loaded);
    GTypeQuery query{};
    g_type_query(parent, &query);
    const GType probe =
        g_type_register_static_simple(parent, "VelamorGapProbeSink", query.class_size, nullptr,
                                      query.instance_size, stampEveryBuffer, GTypeFlags(0));
    gst_element_register(nullptr, "gapprobesink", GST_RANK_NONE, probe);
    gst_object_unref(loaded);
    gst_object_unref(fake);
}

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
    gst_init(nullptr, nullptr);
    registerProbeSink();

    QTemporaryDir dir;
    const QStringList files{dir.filePath("a.mp3"), dir.filePath("b.mp3")};
    if (!makeTone(files[0], 440) || !makeTone(files[1], 660)) {
        std::fprintf(stderr, "transition_gap: cannot make the test sounds (sox, lame)\n");
        return 1;
    }

    GstAudioPlayer player(dir.path(), "gapprobesink sync=true");
    Sequence sequence(player, files);
    sequence.next();
    if (const int rc = app.exec())
        return rc;

    // A sound starts where the timestamps start again.
    std::vector<double> gapsMs;
    for (size_t i = 1; i < rendered.size(); ++i) {
        const Rendered& last = rendered[i - 1];
        const Rendered& first = rendered[i];
        if (first.pts >= last.pts)
            continue;
        const qint64 end = last.wallNs + qint64(last.duration);
        gapsMs.push_back(double(first.wallNs - end) / 1e6);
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
