// CPU time the player takes to play one music file in real time, against gst-launch-1.0's
// playbin playing the same file on the same kind of output at the same time, so that both see
// the machine alike.
// Usage: playback_cpu [--player-only] [file]; by default the shortest background-music asset.
// --player-only plays the player alone and prints only its figure.

#include "platform/gst_audio_player.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/resource.h>

#include <cstdio>
#include <ctime>

namespace {

// Highest player-to-playbin CPU ratio that counts as met. It only picks the word main prints; a
// miss still exits with 0.
constexpr double kGoalRatio = 1.2;
// Both playbacks get this same sink, so its cost weighs alike on each side. With sync=true it
// waits for the clock, which holds playback to real time instead of decoding speed.
constexpr auto kSink = "fakesink sync=true";

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Counts all threads of this process, so the pipeline's streaming threads are included and time
// spent asleep is not.
double ownCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Covers only children that have ended and been waited for, and keeps growing over the process's
// life. Callers therefore subtract an earlier reading, which also leaves out any sox and lame
// runs.
double childrenCpu() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

QString musicFile(const QStringList& args, QTemporaryDir& scratch) {
    if (args.size() > 1)
        return args[1];
    const QDir audio(QStringLiteral(VELAMOR_SOURCE_DIR "/assets/audio"));
    // QDir::Size sorts the largest first, which is why the last entry is taken below.
    const QStringList music = audio.entryList({"binecuvantare_*.mp3"}, QDir::Files, QDir::Size);
    if (!music.isEmpty())
        return audio.filePath(music.last()); // the smallest
    const QString wav = scratch.filePath("music.wav");
    const QString mp3 = scratch.filePath("music.mp3");
    QProcess::execute("sox", {"-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "30",
                              "pinknoise", "vol", "0.3"});
    QProcess::execute("lame", {"--quiet", wav, mp3});
    return mp3;
}

// Plays the file to its end; returns the process CPU seconds spent, or a negative on failure.
double playWithPlayer(const QString& file) {
    // Read before the player is built, so its construction and setup count, as gst-launch's
    // startup does on the other side.
    const double before = ownCpu();
    GstAudioPlayer player(QDir::tempPath(), kSink);
    bool done = false;
    QObject::connect(&player, &AudioPlayer::playerStateChanged, [&](PlayerState state) {
        if (state.processingState == ProcessingState::Completed) {
            done = true;
            QCoreApplication::quit();
        }
    });
    // The file name is a by-value parameter, so it lives in the coroutine's frame across
    // suspensions. The player is only referenced; it is declared before the task and so outlives
    // it.
    auto run = [](GstAudioPlayer& player, QString file) -> QCoro::Task<> {
        try {
            co_await player.setFilePath(file);
            co_await player.play();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "playback_cpu: %s\n", e.what());
            QCoreApplication::exit(1);
        }
    };
    auto task = run(player, file);
    if (QCoreApplication::exec() != 0 || !done)
        return -1;
    return ownCpu() - before;
}

// Starts playbin on the file; its CPU time is read once it has been waited for.
void startPlaybin(QProcess& launch, const QString& file) {
    launch.start("gst-launch-1.0", {"-q", "playbin", "uri=" + QUrl::fromLocalFile(file).toString(),
                                    QStringLiteral("audio-sink=") + kSink, "video-sink=fakesink"});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool playerOnly = args.removeAll(QStringLiteral("--player-only")) > 0;
    QTemporaryDir scratch;
    const QString file = musicFile(args, scratch);

    QElapsedTimer wall;
    wall.start();
    QProcess launch;
    const double childrenBefore = childrenCpu();
    if (!playerOnly)
        startPlaybin(launch, file);
    const double player = playWithPlayer(file);
    const double playerWall = double(wall.elapsed()) / 1000;
    if (player <= 0) {
        std::fprintf(stderr, "playback_cpu: playback failed\n");
        return 1;
    }
    const QString name = QFileInfo(file).fileName();
    if (playerOnly) {
        std::printf("playback_cpu: %s: player %.3f s CPU over %.1f s\n", qPrintable(name), player,
                    playerWall);
        return 0;
    }
    if (!launch.waitForFinished(-1) || launch.exitCode() != 0) {
        std::fprintf(stderr, "playback_cpu: playbin failed\n");
        return 1;
    }
    const double playbin = childrenCpu() - childrenBefore;
    const double playbinWall = double(wall.elapsed()) / 1000;
    const double ratio = player / playbin;
    std::printf("playback_cpu: %s: player %.3f s CPU over %.1f s, playbin %.3f s CPU over %.1f s; "
                "ratio %.2f (goal <= %.1f: %s)\n",
                qPrintable(name), player, playerWall, playbin, playbinWall, ratio, kGoalRatio,
                ratio <= kGoalRatio ? "met" : "NOT met");
    return 0;
}
