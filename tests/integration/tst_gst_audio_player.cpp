#include "await_task.h"
#include "platform/gst_audio_player.h"
#include "platform/platform_error.h"
#include "render_stamps.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::milliseconds;

Q_DECLARE_METATYPE(std::optional<microseconds>)

namespace {

constexpr auto kHeadless = "fakesink sync=true";

// What a player reported, in order.
struct Observer {
    explicit Observer(AudioPlayer& player) {
        QObject::connect(&player, &AudioPlayer::playerStateChanged, &context,
                         [this](PlayerState s) { states << s; });
        QObject::connect(&player, &AudioPlayer::positionChanged, &context,
                         [this](microseconds p) { positions << p; });
        QObject::connect(&player, &AudioPlayer::errorOccurred, &context,
                         [this](const QString& message, const QString&) { errors << message; });
        QObject::connect(
            &player, &AudioPlayer::outputFailed, &context,
            [this](const QString& message, const QString&) { outputFailures << message; });
    }
    bool reached(ProcessingState processing) const {
        return std::any_of(states.begin(), states.end(),
                           [&](const PlayerState& s) { return s.processingState == processing; });
    }
    QObject context;
    QList<PlayerState> states;
    QList<microseconds> positions;
    QStringList errors;
    QStringList outputFailures;
};

milliseconds ms(microseconds us) {
    return std::chrono::duration_cast<milliseconds>(us);
}

} // namespace

class TstGstAudioPlayer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const QString& name) const { return m_dir.filePath(name); }

    // A sine tone; MP3 files are encoded the way the shipped assets are (lame, with its header).
    void synth(const QString& name, double seconds, double amplitude, int channels = 2,
               int rate = 44100) {
        const bool mp3 = name.endsWith(".mp3");
        const QString wav = mp3 ? file(name + ".wav") : file(name);
        QCOMPARE(QProcess::execute("sox", {"-n", "-r", QString::number(rate), "-c",
                                           QString::number(channels), "-b", "16", wav, "synth",
                                           QString::number(seconds), "sine", "440", "vol",
                                           QString::number(amplitude)}),
                 0);
        if (mp3)
            QCOMPARE(QProcess::execute("lame", {"--quiet", wav, file(name)}), 0);
    }

    void write(const QString& name, const QByteArray& bytes) {
        QFile f(file(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Plays a loaded source to its end and returns the wall time it took.
    static milliseconds playToEnd(GstAudioPlayer& player, Observer& seen) {
        seen.states.clear();
        QElapsedTimer clock;
        clock.start();
        awaitTask(player.play());
        if (!QTest::qWaitFor([&] { return seen.reached(ProcessingState::Completed); }, 5000))
            return milliseconds::max();
        return milliseconds(clock.elapsed());
    }

    // The length the decoders give a file, in the output's format: what playing it takes.
    double decodedMs(const QString& name) {
        const QString raw = file(name + ".f32");
        if (QProcess::execute("gst-launch-1.0", {"-q", "uridecodebin", "uri=file://" + file(name),
                                                 "!", "audioconvert", "!", "audioresample", "!",
                                                 "audio/x-raw,format=F32LE,rate=44100,channels=2",
                                                 "!", "filesink", "location=" + raw}) != 0)
            return -1;
        return double(QFileInfo(raw).size()) / 8.0 / 44.1;
    }

    // Peak of |sample| over [from, to) of a raw mono float file.
    static float peak(const QByteArray& raw, qsizetype from, qsizetype to) {
        const auto* samples = reinterpret_cast<const float*>(raw.constData());
        const qsizetype count = raw.size() / qsizetype(sizeof(float));
        float result = 0;
        for (qsizetype i = from; i < std::min(to, count); ++i)
            result = std::max(result, std::abs(samples[i]));
        return result;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        synth("tone_1s.mp3", 1.0, 0.5);
        synth("tone_300ms.mp3", 0.3, 0.5);
        synth("tone_600ms.wav", 0.6, 0.25, 1);
        synth("tone_22k_mono.mp3", 0.4, 0.5, 1, 22050);
        synth("tone_48k_stereo.wav", 0.45, 0.5, 2, 48000);
        // Files that an MP3 name or an MP3 body alone would mislead: an MP3 behind a tag, a WAV
        // named as an MP3.
        QCOMPARE(QProcess::execute("lame", {"--quiet", "--tt", "Ton", "--id3v2-only",
                                            file("tone_1s.mp3.wav"), file("tone_tagged.mp3")}),
                 0);
        QVERIFY(QFile::copy(file("tone_600ms.wav"), file("wave_named.mp3")));
        // A recording as the microphone recorder writes it: AAC in MP4.
        QCOMPARE(QProcess::execute("gst-launch-1.0",
                                   {"-q", "audiotestsrc", "num-buffers=50", "samplesperbuffer=441",
                                    "!", "audio/x-raw,rate=44100,channels=1", "!", "voaacenc",
                                    "bitrate=128000", "!", "mp4mux", "!", "filesink",
                                    "location=" + file("recording_500ms.m4a")}),
                 0);
        write("corrupt.mp3", QByteArray(40000, '\x5a'));
        write("empty.mp3", {});
        write("notes.txt", "not audio at all\n");
        QVERIFY(QDir(m_dir.path()).mkpath("root/assets/audio"));
        QVERIFY(QFile::copy(file("tone_300ms.mp3"), file("root/assets/audio/gong.mp3")));
    }

    void playsToCompletionReportingPositions() {
        GstAudioPlayer player(m_dir.path(), kHeadless);
        Observer seen(player);
        QCOMPARE(player.playerState(), PlayerState{});

        const auto length = awaitTask(player.setFilePath(file("tone_1s.mp3")));
        QVERIFY(length.has_value());
        QVERIFY2(std::abs(ms(*length).count() - 1000) <= 60,
                 qPrintable(QString::number(ms(*length).count())));
        QCOMPARE(player.duration(), length);
        QCOMPARE(player.playerState(), (PlayerState{false, ProcessingState::Ready}));
        QCOMPARE(seen.states.first().processingState, ProcessingState::Loading);

        seen.positions.clear();
        const milliseconds took = playToEnd(player, seen);
        // Played in real time on a synchronised sink, completing just before its end.
        QVERIFY2(took >= 800ms && took <= 1600ms, qPrintable(QString::number(took.count())));
        QCOMPARE(seen.states.first(), (PlayerState{true, ProcessingState::Ready}));
        QCOMPARE(seen.states.last().processingState, ProcessingState::Completed);

        QVERIFY2(seen.positions.size() >= 8, qPrintable(QString::number(seen.positions.size())));
        QVERIFY(std::is_sorted(seen.positions.begin(), seen.positions.end()));
        QVERIFY(seen.positions.last() > 700ms && seen.positions.last() <= *length + 50ms);
        QVERIFY(seen.errors.isEmpty());
    }

    void assetResolvesAgainstRoot() {
        GstAudioPlayer player(file("root"), kHeadless);
        const auto length = awaitTask(player.setAsset("assets/audio/gong.mp3"));
        QVERIFY(length && std::abs(ms(*length).count() - 300) <= 60);
        try {
            awaitTask(player.setAsset("assets/audio/missing.mp3"));
            QFAIL("a missing asset loaded");
        } catch (const PlatformError& e) {
            QVERIFY2(e.text().contains("assets/audio/missing.mp3"), e.what());
        }
    }

    void unplayableSourceFails_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "nothing-here.mp3";
        QTest::newRow("corrupt") << "corrupt.mp3";
        QTest::newRow("empty") << "empty.mp3";
        QTest::newRow("text") << "notes.txt";
        QTest::newRow("directory") << "root";
    }
    void unplayableSourceFails() {
        QFETCH(QString, name);
        GstAudioPlayer player(m_dir.path(), kHeadless);
        Observer seen(player);
        try {
            awaitTask(player.setFilePath(file(name)));
            QFAIL("an unplayable file loaded");
        } catch (const PlatformError& e) {
            QVERIFY2(e.text().contains(file(name)), e.what());
        }
        QCOMPARE(player.playerState().processingState, ProcessingState::Idle);
        QVERIFY(!player.duration());
        QCOMPARE(player.position(), 0us);
        // Load failures come from the awaited task, not as playback errors.
        QVERIFY(seen.errors.isEmpty());

        // The output is still usable afterwards.
        awaitTask(player.setFilePath(file("tone_300ms.mp3")));
        QVERIFY(playToEnd(player, seen) < 2000ms);
    }

    void consecutiveSoundsBothPlayFully() {
        GstAudioPlayer player(m_dir.path(), kHeadless);
        Observer seen(player);
        for (const QString name : {"tone_1s.mp3", "tone_600ms.wav", "recording_500ms.m4a",
                                   "tone_300ms.mp3", "tone_tagged.mp3", "wave_named.mp3"}) {
            const auto length = awaitTask(player.setFilePath(file(name)));
            QVERIFY2(length, qPrintable(name));
            seen.positions.clear();
            const milliseconds took = playToEnd(player, seen);
            // Each sound starts at its own beginning and takes its own time, completing just
            // before its end.
            QVERIFY2(took >= ms(*length) - 200ms && took <= ms(*length) + 500ms,
                     qPrintable(name + ": " + QString::number(took.count())));
            QVERIFY2(!seen.positions.isEmpty() && seen.positions.first() < 150ms, qPrintable(name));
        }
        QVERIFY(seen.errors.isEmpty());
    }

    // Each sound loaded from the previous one's completion, as a session does it, starts on
    // the output's timeline exactly where the previous one ends, whatever its rate, channels
    // or codec: the output sees one unbroken stream. Stopping right at the end of the last one
    // still lets its tail play out.
    void soundsFollowEachOtherWithoutAGap() {
        RenderStamps::registerSink();
        RenderStamps::take();
        GstAudioPlayer player(m_dir.path(), "stampsink sync=true");
        const QStringList names{"tone_300ms.mp3",     "tone_600ms.wav",      "recording_500ms.m4a",
                                "tone_22k_mono.mp3",  "tone_48k_stereo.wav", "tone_300ms.mp3",
                                "recording_500ms.m4a"};
        double totalMs = 0;
        for (const QString& name : names)
            totalMs += decodedMs(name);
        bool started = false;
        int played = 0;
        QObject context;
        const auto playNext = [&]() -> QCoro::Task<> {
            co_await player.setFilePath(file(names[played++]));
            started = false;
            co_await player.play();
        };
        QObject::connect(&player, &AudioPlayer::playerStateChanged, &context, [&](PlayerState s) {
            if (started && s.processingState == ProcessingState::Completed) {
                if (played < names.size())
                    playNext();
                else
                    player.stop();
            }
            started |= s.processingState == ProcessingState::Ready;
        });
        playNext();
        QTRY_VERIFY_WITH_TIMEOUT(player.playerState().processingState == ProcessingState::Idle &&
                                     played == names.size(),
                                 10000);
        QTest::qWait(400); // the last tail
        const std::vector<RenderStamps::Rendered> rendered = RenderStamps::take();

        // From the first sample on, every buffer follows the one before it on the timeline: no
        // gap anywhere (what the sound server makes of it is measured in tst_sound_server_session).
        QVERIFY(!rendered.empty());
        QCOMPARE(rendered.front().pts, GstClockTime(0));
        for (size_t i = 1; i < rendered.size(); ++i) {
            const RenderStamps::Rendered& before = rendered[i - 1];
            const RenderStamps::Rendered& buffer = rendered[i];
            const double jumpMs = (double(buffer.pts) - double(before.pts + before.duration)) / 1e6;
            QVERIFY2(std::abs(jumpMs) < 0.05,
                     qPrintable(QStringLiteral("buffer %1 jumps %2 ms").arg(i).arg(jumpMs)));
        }
        // Rendered in real time: the output never stood still between sounds.
        const double wallMs = double(rendered.back().wallNs - rendered.front().wallNs) / 1e6;
        const double spanMs = double(rendered.back().pts - rendered.front().pts) / 1e6;
        QVERIFY2(std::abs(wallMs - spanMs) < 30.0,
                 qPrintable(QStringLiteral("%1 ms of audio took %2 ms").arg(spanMs).arg(wallMs)));
        // All of every sound was heard, the last one to its end.
        const double heardMs = double(rendered.back().pts + rendered.back().duration) / 1e6;
        QVERIFY2(std::abs(heardMs - totalMs) < 1.0,
                 qPrintable(QStringLiteral("heard %1 ms of %2 ms").arg(heardMs).arg(totalMs)));
    }

    // What AudioPlayer promises its callers: the completion comes completionLead before the
    // last sample is heard; a next sound played within it follows with no gap, one played later
    // starts after silence (the output ran dry and rested), with nothing reported.
    void completionLeadBeforeTheLastSample_data() {
        QTest::addColumn<int>("nextAfterMs");
        QTest::addColumn<bool>("silence");
        QTest::newRow("next at the completion") << 0 << false;
        QTest::newRow("next after the lead") << 400 << true;
    }
    void completionLeadBeforeTheLastSample() {
        QFETCH(int, nextAfterMs);
        QFETCH(bool, silence);
        RenderStamps::registerSink();
        RenderStamps::take();
        GstAudioPlayer player(m_dir.path(), "stampsink sync=true");
        Observer seen(player);
        awaitTask(player.setFilePath(file("tone_600ms.wav")));
        const double firstMs = decodedMs("tone_600ms.wav");
        qint64 completedNs = 0;
        bool nextPlayed = false;
        QObject context;
        const auto playNext = [&]() -> QCoro::Task<> {
            co_await player.setFilePath(file("tone_300ms.mp3"));
            co_await player.play();
            nextPlayed = true;
        };
        QObject::connect(&player, &AudioPlayer::playerStateChanged, &context, [&](PlayerState s) {
            if (s.processingState == ProcessingState::Completed && completedNs == 0) {
                completedNs = RenderStamps::wallNs();
                QTimer::singleShot(nextAfterMs, &context, [&] { playNext(); });
            }
        });
        awaitTask(player.play());
        QTRY_VERIFY_WITH_TIMEOUT(nextPlayed, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(player.playerState().processingState == ProcessingState::Completed,
                                 3000);
        QTest::qWait(400); // its tail
        const std::vector<RenderStamps::Rendered> rendered = RenderStamps::take();

        const auto next = std::find_if(rendered.begin(), rendered.end(), [&](const auto& buffer) {
            return double(buffer.pts) / 1e6 >= firstMs - 0.05;
        });
        QVERIFY(next != rendered.begin() && next != rendered.end());
        const RenderStamps::Rendered& last = *(next - 1);
        const double leadMs = double(last.endNs() - completedNs) / 1e6;
        const double leadGoal = double(AudioPlayer::completionLead.count());
        QVERIFY2(leadMs <= leadGoal + 5 && leadMs >= leadGoal - 50,
                 qPrintable(QStringLiteral("completed %1 ms before its end").arg(leadMs)));
        const double silenceMs = double(next->wallNs - last.endNs()) / 1e6;
        QVERIFY2(silence ? silenceMs > 150 : std::abs(silenceMs) < 20,
                 qPrintable(QStringLiteral("%1 ms of silence between the sounds").arg(silenceMs)));
        QVERIFY(seen.errors.isEmpty());
    }

    // The next sound loads while the tail of the one before is heard. A pause in that moment
    // (before, during or after the load) and the resume after it must neither lose the next
    // sound nor leave the output stuck.
    void pauseAtTheBoundaryThenResume_data() {
        QTest::addColumn<int>("pauseAfterMs");
        for (const int offset : {0, 5, 10, 20, 30, 60, 120})
            QTest::addRow("%d ms after the completion", offset) << offset;
    }
    void pauseAtTheBoundaryThenResume() {
        QFETCH(int, pauseAfterMs);
        GstAudioPlayer player(m_dir.path(), kHeadless);
        Observer seen(player);
        bool paused = false;
        bool secondLoaded = false;
        awaitTask(player.setFilePath(file("tone_300ms.mp3")));
        QObject context;
        const auto loadNext = [&]() -> QCoro::Task<> {
            co_await player.setFilePath(file("tone_600ms.wav"));
            co_await player.setVolume(1.0);
            secondLoaded = true;
            if (!paused)
                co_await player.play();
        };
        QObject::connect(&player, &AudioPlayer::playerStateChanged, &context, [&](PlayerState s) {
            if (s.processingState == ProcessingState::Completed && !secondLoaded) {
                loadNext();
                QTimer::singleShot(pauseAfterMs, &context, [&] {
                    paused = true;
                    player.pause();
                });
            }
        });
        awaitTask(player.play());
        QTRY_VERIFY_WITH_TIMEOUT(paused && secondLoaded, 2000);
        QTest::qWait(200);
        const microseconds pausedAt = player.position();

        seen.states.clear();
        seen.positions.clear();
        QElapsedTimer resumed;
        resumed.start();
        awaitTask(player.play());
        QTRY_VERIFY_WITH_TIMEOUT(!seen.positions.isEmpty() && seen.positions.last() > pausedAt,
                                 200);
        QTRY_VERIFY_WITH_TIMEOUT(seen.reached(ProcessingState::Completed), 2000);
        const milliseconds left = ms(600ms - pausedAt);
        QVERIFY2(
            resumed.elapsed() >= left.count() - 250 && resumed.elapsed() <= left.count() + 300,
            qPrintable(QStringLiteral("%1 ms for %2 ms").arg(resumed.elapsed()).arg(left.count())));
        QVERIFY(seen.errors.isEmpty());
    }

    // An output that stops taking audio does not hang the player: once the sound has played
    // well past its length it is reported as stalled and stopped.
    void stalledOutputIsReported() {
        // Half a second for each block of audio, which holds a tenth of that or less: the output
        // falls far behind the sound, and a stop still comes within half a second.
        GstAudioPlayer player(m_dir.path(), "identity sleep-time=500000 ! fakesink sync=true");
        Observer seen(player);
        const auto length = awaitTask(player.setFilePath(file("tone_1s.mp3")));
        QElapsedTimer clock;
        clock.start();
        awaitTask(player.play());
        QTRY_VERIFY_WITH_TIMEOUT(!seen.errors.isEmpty(), 6000);
        QVERIFY2(seen.errors.first().contains("stalled"), qPrintable(seen.errors.first()));
        // Its length and the margin, and not much more.
        QVERIFY2(clock.elapsed() >= ms(*length).count() + 1900 &&
                     clock.elapsed() <= ms(*length).count() + 3000,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!seen.reached(ProcessingState::Completed));
        QCOMPARE(player.playerState(), (PlayerState{false, ProcessingState::Idle}));
    }

    void pauseAndResumeKeepPosition() {
        GstAudioPlayer player(m_dir.path(), kHeadless);
        Observer seen(player);
        const auto length = awaitTask(player.setFilePath(file("tone_1s.mp3")));
        QElapsedTimer clock;
        clock.start();
        awaitTask(player.play());
        QTRY_VERIFY(player.position() >= 300ms);
        awaitTask(player.pause());
        QVERIFY(!player.playing());
        const microseconds pausedAt = player.position();
        QVERIFY2(pausedAt >= 300ms && pausedAt < 600ms,
                 qPrintable(QString::number(ms(pausedAt).count())));
        seen.positions.clear();
        QTest::qWait(400);
        QVERIFY(seen.positions.isEmpty());
        QVERIFY(std::abs(ms(player.position() - pausedAt).count()) <= 30);
        QCOMPARE(player.playerState(), (PlayerState{false, ProcessingState::Ready}));

        awaitTask(player.play());
        QTRY_VERIFY(!seen.positions.isEmpty());
        QVERIFY(seen.positions.first() >= pausedAt - 30ms);
        QTRY_VERIFY_WITH_TIMEOUT(seen.reached(ProcessingState::Completed), 3000);
        // The pause added its own length to the run (the completion comes a little before the
        // end); nothing was skipped or replayed.
        const auto total = clock.elapsed();
        QVERIFY2(total >= ms(*length).count() + 200 && total <= ms(*length).count() + 900,
                 qPrintable(QString::number(total)));
    }

    void volumeAppliesFromTheFirstSample_data() {
        QTest::addColumn<double>("volume");
        QTest::newRow("silent") << 0.0;
        QTest::newRow("unity") << 1.0;
        QTest::newRow("recording gain") << 3.0;
    }
    void volumeAppliesFromTheFirstSample() {
        QFETCH(double, volume);
        const QString out = file(QStringLiteral("out-%1.f32").arg(volume));
        QByteArray raw;
        {
            GstAudioPlayer player(m_dir.path(),
                                  "audioconvert ! audio/x-raw,format=F32LE,channels=1 ! "
                                  "filesink location=" +
                                      out);
            Observer seen(player);
            // A louder sound before, so a stale volume would show on the next one's start.
            awaitTask(player.setVolume(2.0));
            awaitTask(player.setFilePath(file("tone_600ms.wav")));
            awaitTask(player.play());
            QTRY_VERIFY(seen.reached(ProcessingState::Completed));
            awaitTask(player.setFilePath(file("tone_600ms.wav")));
            // Time enough for an output that prerolls to take the first buffer.
            QTest::qWait(100);
            awaitTask(player.setVolume(volume));
            seen.states.clear();
            awaitTask(player.play());
            QTRY_VERIFY(seen.reached(ProcessingState::Completed));
        }
        // The output stays open between sounds; the file is whole once the player is gone.
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        raw = f.readAll();
        // The file sink may drop what came before the switch; the second sound is the tail.
        const qsizetype perSound = 44100 * 6 / 10;
        const qsizetype second = raw.size() / qsizetype(sizeof(float)) - perSound;
        QVERIFY(second >= 0);
        const float expected = float(0.25 * volume);
        // First 20 ms of the second sound, then the whole of it.
        QVERIFY2(std::abs(peak(raw, second, second + 882) - expected) < 0.02f,
                 qPrintable(QString::number(peak(raw, second, second + 882))));
        QVERIFY(std::abs(peak(raw, second, second + perSound) - expected) < 0.02f);
    }

    void invalidVolumeIsRefused() {
        GstAudioPlayer player(m_dir.path(), kHeadless);
        for (const double bad : {-0.5, std::nan("")})
            QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(player.setVolume(bad)));
    }

    void stopReturnsToIdleAndInterruptsLoading() {
        GstAudioPlayer player(m_dir.path(), kHeadless);
        Observer seen(player);
        awaitTask(player.setFilePath(file("tone_1s.mp3")));
        awaitTask(player.play());
        QTRY_VERIFY(player.position() > 100ms);
        awaitTask(player.stop());
        QCOMPARE(player.playerState(), (PlayerState{false, ProcessingState::Idle}));
        QCOMPARE(player.position(), 0us);
        QVERIFY(!player.duration());
        seen.positions.clear();
        QTest::qWait(300);
        QVERIFY(seen.positions.isEmpty());
        QVERIFY(!seen.reached(ProcessingState::Completed));

        // A load cut short by stop, or by another load, fails instead of resolving.
        auto cutByStop = player.setFilePath(file("tone_1s.mp3"));
        awaitTask(player.stop());
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(std::move(cutByStop)));
        auto cutByLoad = player.setFilePath(file("tone_1s.mp3"));
        const auto length = awaitTask(player.setFilePath(file("tone_300ms.mp3")));
        QVERIFY_THROWS_EXCEPTION(PlatformError, awaitTask(std::move(cutByLoad)));
        QVERIFY(length && ms(*length) < 400ms);
        QVERIFY(playToEnd(player, seen) < 1000ms);
    }

    // An output that fails while a sound plays stops the player where the sound was heard to;
    // the sound stays loaded there, and the next play continues it on a new output, whatever
    // the file's format.
    void outputFailureKeepsTheSoundWhereItWasHeard_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("failingBlock"); // of a tenth of a second each
        QTest::newRow("MP3") << "tone_1s.mp3" << 8;
        QTest::newRow("WAV") << "tone_600ms.wav" << 5;
        QTest::newRow("AAC in MP4") << "recording_500ms.m4a" << 4;
    }
    void outputFailureKeepsTheSoundWhereItWasHeard() {
        QFETCH(QString, name);
        QFETCH(int, failingBlock);
        // Each output fails as that block enters it, two blocks after it was heard to; the rest
        // of the sound, fewer blocks, plays whole on the next.
        GstAudioPlayer player(
            m_dir.path(),
            QStringLiteral("identity error-after=%1 ! fakesink sync=true").arg(failingBlock));
        Observer seen(player);
        const auto length = awaitTask(player.setFilePath(file(name)));
        QVERIFY(length);
        awaitTask(player.play());
        QTRY_VERIFY(!seen.outputFailures.isEmpty());
        QVERIFY2(seen.outputFailures.first().startsWith("Audio output failed"),
                 qPrintable(seen.outputFailures.first()));
        QCOMPARE(player.playerState(), (PlayerState{false, ProcessingState::Ready}));
        const microseconds stoppedAt = player.position();
        QVERIFY2(stoppedAt >= 100ms && stoppedAt < *length - 100ms,
                 qPrintable(QString::number(ms(stoppedAt).count())));
        QCOMPARE(player.duration(), length);
        seen.positions.clear();
        QTest::qWait(300);
        QVERIFY(seen.positions.isEmpty());
        QCOMPARE(player.position(), stoppedAt);
        QVERIFY(!seen.reached(ProcessingState::Completed));

        seen.states.clear();
        QElapsedTimer resumed;
        resumed.start();
        awaitTask(player.play());
        QTRY_VERIFY_WITH_TIMEOUT(seen.reached(ProcessingState::Completed), 3000);
        // Heard on from where it stopped: nothing skipped, nothing played again.
        QVERIFY(!seen.positions.isEmpty());
        QVERIFY2(seen.positions.first() >= stoppedAt && seen.positions.first() < stoppedAt + 100ms,
                 qPrintable(QString::number(ms(seen.positions.first()).count())));
        const milliseconds left = ms(*length - stoppedAt);
        QVERIFY2(
            resumed.elapsed() >= left.count() - 250 && resumed.elapsed() <= left.count() + 300,
            qPrintable(QStringLiteral("%1 ms for %2 ms").arg(resumed.elapsed()).arg(left.count())));
        QCOMPARE(seen.outputFailures.size(), 1);
        QVERIFY(seen.errors.isEmpty());
    }

    // A sound whose output failed and that can no longer be read is reported as a playback
    // error once its output is gone, and the player is idle.
    void outputFailureWithTheFileGoneIsAnError() {
        QVERIFY(QFile::copy(file("tone_1s.mp3"), file("going.mp3")));
        GstAudioPlayer player(m_dir.path(), "identity error-after=4 ! fakesink sync=true");
        Observer seen(player);
        awaitTask(player.setFilePath(file("going.mp3")));
        awaitTask(player.play());
        QTRY_VERIFY(player.position() > 100ms);
        QVERIFY(QFile::remove(file("going.mp3")));
        QTRY_VERIFY(!seen.outputFailures.isEmpty());
        QTRY_VERIFY(!seen.errors.isEmpty());
        QVERIFY2(seen.errors.first().contains(file("going.mp3")), qPrintable(seen.errors.first()));
        QCOMPARE(player.playerState(), (PlayerState{false, ProcessingState::Idle}));
        // The next load opens the output again.
        QVERIFY(awaitTask(player.setFilePath(file("tone_300ms.mp3"))).has_value());
    }

    void missingAudioOutputIsAnError_data() {
        QTest::addColumn<QString>("sink");
        QTest::newRow("server unreachable") << "pulsesink";
        QTest::newRow("nothing detected") << "autoaudiosink";
        QTest::newRow("not a sink") << "no-such-element";
    }
    void missingAudioOutputIsAnError() {
        QFETCH(QString, sink);
        GstAudioPlayer player(m_dir.path(), sink);
        Observer seen(player);
        QVERIFY_THROWS_EXCEPTION(PlatformError,
                                 awaitTask(player.setFilePath(file("tone_300ms.mp3"))));
        QCOMPARE(player.playerState().processingState, ProcessingState::Idle);
        awaitTask(player.play()); // nothing loaded: taken, but silent
        QVERIFY(seen.errors.isEmpty());
    }
};

int main(int argc, char** argv) {
    // No reachable sound server and no real audio sink, whatever the machine has.
    qputenv("PULSE_SERVER", "unix:/nonexistent/velamor-test");
    qputenv("GST_PLUGIN_FEATURE_RANK",
            "pulsesink:0,alsasink:0,jackaudiosink:0,oss4sink:0,osssink:0,openalsink:0,"
            "pipewiresink:0,sdlaudiosink:0");
    QCoreApplication app(argc, argv);
    TstGstAudioPlayer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gst_audio_player.moc"
