/*
 * Drives the session handler through whole sessions on a fake player and compares what it
 * publishes, what it asks of the player and what it logs. The fixture collects the handler's
 * signals in lists and gives it a clock that a test moves by hand. A test starts a session, ends
 * sounds with complete(), then reads the last state or the whole sequence. Player operations
 * resolve at once by default; with setAutoResolve(false) they stay pending, so a pause, a stop, a
 * new session or an output failure can be slipped between two waits of one step.
 */
#include "fake_audio_player.h"
#include "log_capture.h"

#include "models/cue_plan.h"
#include "services/blessing_audio_handler.h"

#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono;
using namespace std::chrono_literals;
using Op = FakeAudioPlayer::Op;

// Found by QCOMPARE through the argument's type, so it must stay in the global namespace rather
// than move into the unnamed one below. Without it a failed comparison of states could not show
// their values. QTest::toString allocates the text, which QCOMPARE frees.
char* toString(const PlaybackState& state) {
    QString text;
    QDebug(&text) << state;
    return QTest::toString(text);
}

namespace {

// Paths and user texts are written out instead of being taken from the code under test, so a
// change to one of them makes a test fail.
const QString music45 = QStringLiteral("assets/audio/binecuvantare_45_sec.mp3");
const QString music90 = QStringLiteral("assets/audio/binecuvantare_1_30_min.mp3");
const QString gong = QStringLiteral("assets/audio/gong.mp3");
const QString thanksgiving = QStringLiteral("assets/audio/formulas/multumire.mp3");
const QString formula1Male = QStringLiteral("assets/audio/formulas/Binecv_Dzeu_Tatal_barbati.mp3");
const QString formula1Female = QStringLiteral("assets/audio/formulas/Binecv_Dzeu_Tatal_femei.mp3");
const QString source = QStringLiteral("BlessingAudioHandler");
const QString outputLostText = QStringLiteral("Ieșirea audio s-a întrerupt.");
const QString outputUnavailableText =
    QStringLiteral("Ieșirea audio nu este disponibilă. Încercați din nou.");
const QString notResumableText = QStringLiteral("Sesiunea nu poate fi reluată. Porniți-o din nou.");

// Settings with defaults for the shortest session, one 45 s music cycle and nothing else, so a
// test names just the fields it is about. Nothing is checked here: rows rely on being able to ask
// for 75 s or 0 repetitions and have the handler refuse them.
struct Config {
    qint64 seconds = 45;
    qint64 repetitions = 1;
    std::optional<QString> formulaId = {};
    bool bell = false;
    bool thanksgiving = false;
    bool silent = false;
    bool male = true;

    // The type is spelled std::chrono::seconds because the member seconds hides the shorter name
    // inside this struct.
    SessionConfig make() const {
        return SessionConfig(std::chrono::seconds(seconds), repetitions, formulaId, bell,
                             thanksgiving, silent, male, false);
    }
};

// One letter per phase and the cycle number: "F1".
QString step(PlaybackPhase phase, int cycle) {
    // The phase's numeric value is the index into these letters, so they must stand in the order
    // of the PlaybackPhase values. A phase added or moved there needs the same change here, or
    // every expected sequence would be spelled with the wrong letters.
    static const QString letters = QStringLiteral("IFMBTC");
    return letters[static_cast<int>(phase)] + QString::number(cycle);
}

// The steps published: "F1 M1 B1 C1".
QString describe(const QList<PlaybackState>& states) {
    // Each publication counts, repeats included: a pause during the music adds a second M1.
    // phasesSince() is the variant that folds such repeats.
    QStringList parts;
    for (const PlaybackState& state : states)
        parts << step(state.phase(), state.currentCycle());
    return parts.join(QLatin1Char(' '));
}

} // namespace

// A handler on a fake player with a clock the test sets, recording every publication.
struct Fixture {
    // Member order matters here. The handler is constructed from the player and reads now through
    // its clock, so both have to be declared, and thereby initialised, before it.
    std::shared_ptr<FakeAudioPlayer> player = std::make_shared<FakeAudioPlayer>();
    milliseconds now{10'000};
    // Time stands still unless a test adds to now. That makes the throttling of positions exact,
    // and it also means that a position reported without moving the clock first may be held back.
    BlessingAudioHandler handler{player, [this] { return now; }};
    QList<PlaybackState> states;
    QList<std::optional<MediaItem>> mediaItems;
    QList<MediaPlaybackState> mediaStates;
    LogCapture log;
    QTemporaryDir dir;

    // The two media signals are recorded by reading the handler's getter at the moment of the
    // signal, so each entry is what a listener would have seen then, not what the handler holds at
    // the end of the test.
    Fixture() {
        QObject::connect(&handler, &BlessingAudioHandler::playbackStateChanged,
                         [this](const PlaybackState& state) { states.append(state); });
        QObject::connect(&handler, &MediaSessionHandler::mediaItemChanged,
                         [this] { mediaItems.append(handler.mediaItem()); });
        QObject::connect(&handler, &MediaSessionHandler::mediaPlaybackStateChanged,
                         [this] { mediaStates.append(handler.mediaPlaybackState()); });
    }

    // The returned task is dropped and the session runs on without it. While the fake resolves its
    // operations at once, the first sound has been loaded and asked to play by the time this
    // returns, so tests can look at the states on the next line.
    void start(const Config& config, std::optional<CustomRecording> recording = std::nullopt) {
        handler.startSession(config.make(), std::move(recording));
    }

    // Completes the current sound until the session is complete (or stuck).
    void runToEnd() {
        // The limit of 200 keeps a session that never completes from hanging the test; the
        // comparison that follows then fails instead. At least one state must have been published
        // before the call, because last() on an empty list is not allowed.
        for (int i = 0; i < 200 && states.last().phase() != PlaybackPhase::Complete; ++i)
            player->complete();
    }

    // The file is empty, since the handler is tested for whether it exists and the fake player is
    // told the length separately. With createFile false the recording points at a path with
    // nothing there. The stored length is 12 s, a number that tests use to tell it from a length
    // the player reports.
    CustomRecording recording(double gain = 1.0, bool createFile = true) {
        const QString path = dir.filePath(QStringLiteral("recording_1700000000000.m4a"));
        if (createFile) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
        }
        return CustomRecording(QStringLiteral("recording_1700000000000"), QStringLiteral("Seara"),
                               path, 12s, LocalDateTime::now(), gain);
    }

    QString mediaStatus() const {
        return handler.mediaItem() ? handler.mediaItem()->album : QString();
    }

    // The steps published from the given state on, each named once: "M1 B1 F2".
    QString phasesSince(qsizetype first) const {
        // Only neighbours are folded, so states M1, M1, B1, F2 give "M1 B1 F2", while a step that
        // came back after another one would be named again and spoil the comparison.
        QStringList phases;
        for (const PlaybackState& state : states.mid(first)) {
            if (phases.isEmpty() || describe({state}) != phases.last())
                phases << describe({state});
        }
        return phases.join(QLatin1Char(' '));
    }

    QStringList logMessages() const {
        QStringList result;
        // Entries from other sources are left out, so an expected list of messages depends on the
        // handler alone.
        for (const LogEntry& entry : log.from(source))
            result << entry.message;
        return result;
    }
};

class TstBlessingAudioHandler : public QObject {
    Q_OBJECT
private slots:
    // The handler plays its plan's cues one after the other, each loaded at its volume, and
    // completes the session after the last.
    void playsThePlanCueByCue_data() {
        QTest::addColumn<Config>("config");

        const QString f1 = QStringLiteral("formula1");
        QTest::newRow("music only, one cycle") << Config{};
        QTest::newRow("formula, one cycle") << Config{.formulaId = f1};
        QTest::newRow("music only, two cycles") << Config{.repetitions = 2};
        QTest::newRow("formula every cycle, gong after each")
            << Config{.repetitions = 3, .formulaId = f1, .bell = true};
        QTest::newRow("thanksgiving without gong")
            << Config{.repetitions = 2, .formulaId = f1, .thanksgiving = true};
        QTest::newRow("gong then thanksgiving, no formula")
            << Config{.repetitions = 2, .bell = true, .thanksgiving = true};
        QTest::newRow("one cycle, everything on, silent")
            << Config{.formulaId = f1, .bell = true, .thanksgiving = true, .silent = true};
        QTest::newRow("recording id with a recording")
            << Config{.repetitions = 2, .formulaId = QStringLiteral("recording_1700000000000")};
    }

    void playsThePlanCueByCue() {
        QFETCH(Config, config);
        Fixture f;
        std::optional<CustomRecording> recording;
        // The gain of 1.5 differs from the usual volume of 1.0, so a recording played without its
        // own gain shows up in the list of volumes.
        if (config.formulaId && config.formulaId->startsWith(QStringLiteral("recording_")))
            recording = f.recording(1.5);
        // The expectation is drawn from the same kind of plan that describes the session, so this
        // test proves that the handler follows the plan, not that the plan is right. The tests
        // with literal paths and phases cover the latter.
        const CuePlan plan(config.make(), recording);
        QStringList steps;
        QStringList sources;
        QList<double> volumes;
        for (const CuePlan::Cue& cue : plan.cues()) {
            steps << step(cue.phase, cue.cycle);
            sources << cue.path;
            volumes << cue.volume;
        }
        // Completion is not a cue and has to be added by hand. It carries the number of the last
        // cycle, so two repetitions end in "C2".
        steps << QStringLiteral("C%1").arg(config.repetitions);

        f.start(config, recording);
        f.runToEnd();

        QCOMPARE(describe(f.states), steps.join(QLatin1Char(' ')));
        QCOMPARE(f.player->sources(), sources);
        QCOMPARE(f.player->volumes(), volumes);
        const PlaybackState last = f.states.last();
        // The completed state keeps the length of one cycle as its total, not that of the session:
        // two cycles of 45 s still show 45 s.
        QCOMPARE(last, PlaybackState(PlaybackPhase::Complete, 0us, seconds(config.seconds),
                                     int(config.repetitions), int(config.repetitions), false));
        QVERIFY(f.logMessages().contains(QStringLiteral("Session complete")));
        // At the end the media item is withdrawn and the controls are emptied, so a desktop has
        // nothing left to offer for the finished session.
        QCOMPARE(f.handler.mediaItem(), std::nullopt);
        QCOMPARE(f.handler.mediaPlaybackState().processingState, MediaProcessingState::Completed);
        QVERIFY(f.handler.mediaPlaybackState().controls.isEmpty());
    }

    void loadsTheAssetOfEachStep() {
        Fixture f;
        f.start({.seconds = 90,
                 .repetitions = 2,
                 .formulaId = QStringLiteral("formula1"),
                 .bell = true,
                 .thanksgiving = true,
                 .male = false});
        f.runToEnd();
        // Two cycles of formula, music and gong followed by the thanksgiving make seven loads.
        // Since male is false the formula comes from the women's file, and 90 s selects the other
        // music file.
        QCOMPARE(f.player->sources(), QStringList({formula1Female, music90, gong, formula1Female,
                                                   music90, gong, thanksgiving}));
        QCOMPARE(f.player->ops().last(), Op::Stop);
        // The whole list is compared, so an extra message fails as well. The gong after the last
        // cycle is announced in words of its own, although it loads the same file as the one
        // before it.
        QCOMPARE(f.logMessages(),
                 QStringList(
                     {"Starting session: 2 cycles, duration: 90s, recording: null",
                      "Playing formula: Dumnezeu Tatăl", "Playing music: cycle 1/2, silent: false",
                      "Playing bell", "Playing formula: Dumnezeu Tatăl",
                      "Playing music: cycle 2/2, silent: false", "Playing bell after last cycle",
                      "Playing thanksgiving formula", "Session complete"}));
    }

    void publishesStepStartStates() {
        Fixture f;
        // The lengths are all different on purpose: 52 s shows that a formula takes its total from
        // the player, and 47 s against the expected 45 s shows that music takes it from the
        // configuration.
        f.player->setDuration(formula1Male, 52s);
        f.player->setDuration(music45, 47s); // the file's own length does not count
        f.player->setDuration(thanksgiving, std::nullopt);
        f.start({.repetitions = 2,
                 .formulaId = QStringLiteral("formula1"),
                 .bell = true,
                 .thanksgiving = true});
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Formula, 0us, 52s, 1, 2, true));
        f.player->complete();
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Music, 0us, 45s, 1, 2, true));
        // If the position of the music leaked into the next step, the gong below would show 3 s
        // instead of 45 s.
        f.player->reportPosition(3s);
        f.player->complete();
        // The gong shows as a full cycle.
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Bell, 45s, 45s, 1, 2, true));
        // Three sounds end here: the gong of the first cycle, the second formula and the second
        // music. That leads to the second gong, which carries cycle 2.
        f.player->complete();
        f.player->complete();
        f.player->complete();
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Bell, 45s, 45s, 2, 2, true));
        f.player->complete();
        // No length reported: zero.
        QCOMPARE(f.states.last(),
                 PlaybackState(PlaybackPhase::ThanksgivingFormula, 0us, 0us, 2, 2, true));
    }

    void staleCompletionBeforeTheNewSourceIsIgnored() {
        Fixture f;
        f.player->reportProcessingState(ProcessingState::Completed); // left by an earlier sound
        // Holding the load open creates the moment in question: the session has begun, but the
        // player still reports on the sound before.
        f.player->setAutoResolve(false);
        f.start({.formulaId = QStringLiteral("formula1")});
        QCOMPARE(f.player->nextPending(), Op::SetAsset);
        // This end arrives while the load is pending, so it cannot belong to the formula. Taking
        // it for the formula's end would skip straight to the music, and the sequence below would
        // read "F1 M1".
        f.player->complete();
        f.player->resolveAll();
        QCOMPARE(describe(f.states), QStringLiteral("F1"));
        f.player->setAutoResolve(true);

        // Buffering also counts as started.
        f.player->reportProcessingState(ProcessingState::Buffering);
        f.player->complete();
        QCOMPARE(describe(f.states), QStringLiteral("F1 M1"));
    }

    void startResolvesAfterThePlayRequest() {
        Fixture f;
        f.player->setAutoResolve(false);
        QCoro::Task<> task = f.handler.startSession(Config{}.make(), std::nullopt);
        // A sound is started in three waits: load, volume, play. Two of them are resolved here,
        // and the task must still be open because the third is pending.
        f.player->resolveNext();
        f.player->resolveNext();
        QVERIFY(!task.isReady());
        QCOMPARE(f.player->nextPending(), Op::Play);
        f.player->resolveNext();
        QVERIFY(task.isReady());
    }

    void rejectsInvalidSessions_data() {
        QTest::addColumn<Config>("config");
        QTest::addColumn<QString>("error");
        // The error texts are compared whole because they are also what the published state
        // carries; the offending value is part of each.
        QTest::newRow("75 s cycle") << Config{.seconds = 75} << "Invalid cycle duration: 75s";
        QTest::newRow("61 s cycle") << Config{.seconds = 61} << "Invalid cycle duration: 61s";
        QTest::newRow("unknown formula")
            << Config{.formulaId = QStringLiteral("formula9")} << "Invalid formula ID: formula9";
        QTest::newRow("recording id without recording")
            << Config{.formulaId = QStringLiteral("recording_42")}
            << "Custom recording not provided for: recording_42";
        QTest::newRow("0 repetitions") << Config{.repetitions = 0} << "Invalid repetitions: 0";
        QTest::newRow("50 repetitions") << Config{.repetitions = 50} << "Invalid repetitions: 50";
    }

    void rejectsInvalidSessions() {
        QFETCH(Config, config);
        QFETCH(QString, error);
        Fixture f;
        f.start(config);
        // Exactly one state is published, idle with the error. The check runs before anything is
        // touched: no operation reaches the player and no media item is announced.
        QCOMPARE(f.states, QList<PlaybackState>(
                               {PlaybackState(PlaybackPhase::Idle, 0us, 0us, 0, 0, false, error)}));
        QVERIFY(f.player->calls().isEmpty());
        QVERIFY(f.mediaItems.isEmpty());
        // A refusal is logged once, with the reason as the message and no separate error, since
        // there is no underlying failure to attach.
        QCOMPARE(f.log.from(source).size(), 1);
        QCOMPARE(f.log.from(source).first().message, error);
        QCOMPARE(f.log.from(source).first().error, std::nullopt);
    }

    void acceptsRepetitionBounds_data() {
        QTest::addColumn<qint64>("repetitions");
        // Together with the rows for 0 and 50 among the refused sessions, these fix the accepted
        // range at 1 to 49 inclusive.
        QTest::newRow("1") << qint64(1);
        QTest::newRow("49") << qint64(49);
    }

    void acceptsRepetitionBounds() {
        QFETCH(qint64, repetitions);
        Fixture f;
        f.start({.repetitions = repetitions});
        QCOMPARE(f.states.last(),
                 PlaybackState(PlaybackPhase::Music, 0us, 45s, 1, int(repetitions), true));
    }

    void invalidStartLeavesTheRunningSessionAlone() {
        Fixture f;
        f.start({.repetitions = 3, .formulaId = QStringLiteral("formula1")});
        f.player->complete();
        f.player->reportPosition(5s);
        // The refused start is reported over the place the running session has reached: 5 s into
        // the music of cycle 1 of 3, with the error and not playing. The session itself is not
        // replaced, so the end of that music still leads to the formula of cycle 2.
        f.start({.repetitions = 50});
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Music, 5s, 45s, 1, 3, false,
                                                QStringLiteral("Invalid repetitions: 50")));
        f.player->complete();
        QCOMPARE(describe(f.states.mid(f.states.size() - 1)), QStringLiteral("F2"));
    }

    void silentModeMutesOnlyTheMusic_data() {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QList<double>>("volumes");
        // The volumes stand in playing order: formula, music, gong, thanksgiving. Only the second
        // differs between the rows.
        QTest::newRow("silent") << true << QList<double>({1.0, 0.0, 1.0, 1.0});
        QTest::newRow("audible") << false << QList<double>({1.0, 1.0, 1.0, 1.0});
    }

    void silentModeMutesOnlyTheMusic() {
        QFETCH(bool, silent);
        QFETCH(QList<double>, volumes);
        Fixture f;
        f.start({.formulaId = QStringLiteral("formula1"),
                 .bell = true,
                 .thanksgiving = true,
                 .silent = silent});
        f.runToEnd();
        QCOMPARE(f.player->volumes(), volumes);
        // The silent cycle still lasts its full length.
        QCOMPARE(describe(f.states), QStringLiteral("F1 M1 B1 T1 C1"));
        QVERIFY(f.logMessages().contains(
            QStringLiteral("Playing music: cycle 1/1, silent: %1").arg(silent ? "true" : "false")));
    }

    void playsARecordingWithItsGain() {
        Fixture f;
        // A gain of 2.5 must reach the player as it is; a volume limited to 1.0 anywhere on the
        // way would fail here.
        const CustomRecording recording = f.recording(2.5);
        f.player->setDuration(recording.filePath(), 11s);
        f.start({.formulaId = recording.id()}, recording);
        // A recording lies outside the assets, so it is loaded by file path and not with the
        // operation used for the catalogue's sounds.
        QCOMPARE(f.player->calls().first().op, Op::SetFilePath);
        QCOMPARE(f.player->sources(), QStringList({recording.filePath()}));
        QCOMPARE(f.player->volumes(), QList<double>({2.5}));
        // The total is the 11 s reported by the player, which wins over the 12 s stored with the
        // recording.
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Formula, 0us, 11s, 1, 1, true));
        QCOMPARE(f.mediaStatus(), QStringLiteral("Înregistrare: Seara"));
        QVERIFY(f.logMessages().contains(
            QStringLiteral("Starting session: 1 cycles, duration: 45s, recording: Seara")));
        QVERIFY(f.logMessages().contains(QStringLiteral("Playing custom recording: Seara")));
    }

    void recordingWithoutReportedLengthUsesItsStoredLength() {
        Fixture f;
        const CustomRecording recording = f.recording();
        // With no length from the player, the 12 s stored in the fixture's recording becomes the
        // total.
        f.player->setDuration(recording.filePath(), std::nullopt);
        f.start({.formulaId = recording.id()}, recording);
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Formula, 0us, 12s, 1, 1, true));
    }

    void recordingWinsOverACatalogueId() {
        Fixture f;
        const CustomRecording recording = f.recording();
        // Both are valid here, a catalogue id and a recording. The recording is what gets loaded,
        // so the presence of one outweighs what the id says.
        f.start({.formulaId = QStringLiteral("formula1")}, recording);
        QCOMPARE(f.player->sources().first(), recording.filePath());
    }

    void recordingWithoutFormulaIsNotPlayed() {
        Fixture f;
        // A recording alone does not add a formula step; the session needs a formula id for that,
        // and without it goes straight to the music.
        f.start({}, f.recording());
        f.runToEnd();
        QCOMPARE(f.player->sources(), QStringList({music45}));
    }

    void missingRecordingFileIsReportedBeforeLoading() {
        Fixture f;
        const CustomRecording recording = f.recording(1.0, false);
        f.start({.formulaId = recording.id()}, recording);
        // The file is looked for before the player is asked for anything, so the user reads which
        // file is gone instead of a loading error from the player.
        QVERIFY(f.player->calls().isEmpty());
        QCOMPARE(f.states.last().errorMessage(),
                 QStringLiteral("Recording file not found: ") + recording.filePath());
        QCOMPARE(f.states.last().phase(), PlaybackPhase::Idle);
    }

    void gongBetweenCyclesKeepsTheFinishedCycle() {
        Fixture f;
        f.start({.repetitions = 3, .bell = true});
        // The gong belongs to the cycle that has just ended, so it still shows cycle 1. The number
        // moves on only when the next music starts.
        f.player->complete();
        QCOMPARE(f.states.last().phase(), PlaybackPhase::Bell);
        QCOMPARE(f.states.last().currentCycle(), 1);
        f.player->complete();
        QCOMPARE(f.states.last().phase(), PlaybackPhase::Music);
        QCOMPARE(f.states.last().currentCycle(), 2);
    }

    void pauseDuringTheGongThenResume() {
        Fixture f;
        f.start({.repetitions = 2, .formulaId = QStringLiteral("formula1"), .bell = true});
        f.player->complete();
        f.player->complete();
        QCOMPARE(f.states.last().phase(), PlaybackPhase::Bell);

        f.handler.pausePlayback();
        QCOMPARE(f.player->ops().last(), Op::Pause);
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Bell, 45s, 45s, 1, 2, false));
        QCOMPARE(f.handler.mediaPlaybackState().controls,
                 QList<MediaControl>({MediaControl::Play, MediaControl::Stop}));
        QVERIFY(!f.handler.mediaPlaybackState().playing);
        QCOMPARE(f.logMessages().last(), QStringLiteral("Playback paused"));

        f.handler.resumePlayback();
        // Pause and resume give back the same place: the gong keeps its 45 s of 45 s and its
        // cycle, and only the playing flag and the controls change.
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Bell, 45s, 45s, 1, 2, true));
        QCOMPARE(f.handler.mediaPlaybackState().controls,
                 QList<MediaControl>({MediaControl::Pause, MediaControl::Stop}));
        QCOMPARE(f.logMessages().last(), QStringLiteral("Playback resumed"));

        f.player->complete();
        // The 30 s is the length the fake player gives a sound for which the test has set none.
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Formula, 0us, 30s, 2, 2, true));
    }

    void pauseAndResumeWithoutSession() {
        // The two commands differ without a session. A pause is passed to the player and publishes
        // an idle state; a resume does neither, which leaves one state and one operation in total.
        Fixture f;
        f.handler.pausePlayback();
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Idle, 0us, 0us, 0, 0, false));
        // Nothing is loaded, so nothing is asked to play and nothing claims to.
        f.handler.resumePlayback();
        QCOMPARE(f.states.size(), 1);
        QCOMPARE(f.player->ops(), QList<Op>({Op::Pause}));
        QCOMPARE(f.logMessages().last(), QStringLiteral("Nothing to resume"));
        QVERIFY(f.mediaItems.isEmpty());
        QVERIFY(f.mediaStates.isEmpty());
    }

    // A pause pressed while a step loads its sound holds: the sound is loaded with its volume
    // and stays paused until the resume plays it, and the session then goes on.
    void pauseWhileAStepLoadsIsHonoured_data() {
        QTest::addColumn<int>("completions");
        QTest::addColumn<QString>("loading");
        QTest::addColumn<QString>("after");
        QTest::newRow("formula") << 0 << "F1"
                                 << "F1 M1 B1 T1 C1";
        QTest::newRow("music") << 1 << "M1"
                               << "M1 B1 T1 C1";
        QTest::newRow("gong") << 2 << "B1"
                              << "B1 T1 C1";
        QTest::newRow("thanksgiving") << 3 << "T1"
                                      << "T1 C1";
    }
    void pauseWhileAStepLoadsIsHonoured() {
        QFETCH(int, completions);
        QFETCH(QString, loading);
        QFETCH(QString, after);
        Fixture f;
        // The step under test is left waiting for its load.
        f.player->setAutoResolve(completions > 0);
        f.start({.formulaId = QStringLiteral("formula1"), .bell = true, .thanksgiving = true});
        // Ends the earlier sounds with everything resolving and switches to holding just before
        // the last end. With two completions, the first runs the music step through and the second
        // leaves the gong waiting for its load.
        for (int i = 1; i <= completions; ++i) {
            f.player->setAutoResolve(i < completions);
            f.player->complete();
        }
        // One pending load confirms that the step under test is really in progress; otherwise the
        // pause below would meet a sound that already plays.
        QCOMPARE(f.player->pendingCount(), 1);
        QVERIFY(f.player->nextPending() == Op::SetAsset);
        f.player->clearCalls();
        const qsizetype before = f.states.size();

        f.handler.pausePlayback();
        // The load may finish and the volume is still set, so the sound is ready for the resume.
        // Only the play request is left out.
        f.player->resolveAll();
        QVERIFY(!f.player->ops().contains(Op::Play));
        QCOMPARE(f.player->ops().first(), Op::Pause);
        QVERIFY(f.player->ops().contains(Op::SetVolume));
        QCOMPARE(describe(f.states.mid(before).last(1)), loading);
        QVERIFY(!f.states.last().isPlaying());
        QCOMPARE(f.handler.mediaPlaybackState().controls,
                 QList<MediaControl>({MediaControl::Play, MediaControl::Stop}));

        f.player->setAutoResolve(true);
        f.handler.resumePlayback();
        QCOMPARE(f.player->ops().last(), Op::Play);
        QVERIFY(f.states.last().isPlaying());
        // The resume's own state is the first of the sequence to compare, hence the step back by
        // one. The expected text therefore starts with the step that was paused.
        const qsizetype resumed = f.states.size() - 1;
        f.runToEnd();
        // Every later step plays by itself again.
        QCOMPARE(f.phasesSince(resumed), after);
    }

    // After a step fails nothing is loaded: a resume neither claims to play nor replays the
    // sound before, and the error stays on screen.
    void resumeAfterAFailedStepPlaysNothing() {
        Fixture f;
        f.start({.repetitions = 2, .bell = true});
        // Set once the music is running, so it is the gong's load that fails and the step before
        // it is a sound that was really played.
        f.player->setFailure(Op::SetAsset, QStringLiteral("gone"));
        f.player->complete();
        const PlaybackState failed = f.states.last();
        QCOMPARE(failed.errorMessage(), QStringLiteral("Failed to play bell: gone"));
        f.player->clearCalls();

        f.handler.pausePlayback();
        f.handler.resumePlayback();
        // A play request here would start the sound loaded before the failure, the finished music,
        // under the name of a step that never began.
        QVERIFY(!f.player->ops().contains(Op::Play));
        QVERIFY(!f.states.last().isPlaying());
        QCOMPARE(f.logMessages().last(), QStringLiteral("Nothing to resume"));
    }

    void mediaCommandsReachTheHandler() {
        Fixture f;
        f.start({.repetitions = 2});
        f.player->clearCalls();
        // One button serves both ways: a click while playing pauses, and the next one resumes. The
        // separate commands must ask the same operations of the player.
        f.handler.click();
        QCOMPARE(f.player->ops(), QList<Op>({Op::Pause}));
        QVERIFY(!f.states.last().isPlaying());
        f.handler.click();
        QCOMPARE(f.player->ops(), QList<Op>({Op::Pause, Op::Play}));
        QVERIFY(f.states.last().isPlaying());
        f.handler.pause();
        f.handler.play();
        QCOMPARE(f.player->ops(), QList<Op>({Op::Pause, Op::Play, Op::Pause, Op::Play}));
        f.handler.stop();
        QCOMPARE(f.states.last(), PlaybackState::idle());
    }

    void stopsInEveryPhase_data() {
        QTest::addColumn<int>("completions");
        // The number of ended sounds picks the phase: with one cycle and everything on, the steps
        // are formula, music, gong and thanksgiving, and the fourth end completes the session.
        QTest::addColumn<PlaybackPhase>("phase");
        QTest::newRow("formula") << 0 << PlaybackPhase::Formula;
        QTest::newRow("music") << 1 << PlaybackPhase::Music;
        QTest::newRow("bell") << 2 << PlaybackPhase::Bell;
        QTest::newRow("thanksgiving") << 3 << PlaybackPhase::ThanksgivingFormula;
        QTest::newRow("complete") << 4 << PlaybackPhase::Complete;
    }

    void stopsInEveryPhase() {
        QFETCH(int, completions);
        QFETCH(PlaybackPhase, phase);
        Fixture f;
        f.start({.formulaId = QStringLiteral("formula1"), .bell = true, .thanksgiving = true});
        for (int i = 0; i < completions; ++i)
            f.player->complete();
        QCOMPARE(f.states.last().phase(), phase);

        f.handler.stopPlayback();
        QCOMPARE(f.player->ops().last(), Op::Stop);
        // A stop clears the place completely, so it also takes a finished session from complete
        // back to idle.
        QCOMPARE(f.states.last(), PlaybackState::idle());
        QCOMPARE(f.handler.mediaItem(), std::nullopt);
        QCOMPARE(f.handler.mediaPlaybackState(),
                 (MediaPlaybackState{{}, false, 0us, MediaProcessingState::Idle}));
        QCOMPARE(f.logMessages().last(), QStringLiteral("Playback stopped"));

        // Nothing of the stopped session follows, even if the player reports an end.
        const qsizetype published = f.states.size();
        // The ready report makes the end that follows look like that of a freshly loaded sound.
        // Without it the end could be dropped as a stale one, and the test would not show that the
        // stop itself silences the session.
        f.player->reportProcessingState(ProcessingState::Ready);
        f.player->complete();
        QCOMPARE(f.states.size(), published);

        // A later session starts from scratch.
        f.start({.repetitions = 2});
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Music, 0us, 45s, 1, 2, true));
    }

    // A pause from the media keys after the end neither reaches the player nor rewrites the
    // completion (its cycle count was once published as 0 of N).
    void pauseAfterCompletionKeepsTheCompletion() {
        Fixture f;
        f.start({.repetitions = 2});
        while (f.states.last().phase() != PlaybackPhase::Complete)
            f.player->complete();
        const PlaybackState completed = f.states.last();
        QCOMPARE(completed.currentCycle(), 2);
        f.player->clearCalls();
        const qsizetype published = f.states.size();

        // Both ways in are tried, the plain pause and the toggling button, and neither may add an
        // operation or a state.
        f.handler.pause();
        f.handler.click();

        QCOMPARE(f.player->ops(), QList<Op>());
        QCOMPARE(f.states.size(), published);
        QCOMPARE(f.states.last(), completed);
    }

    void mediaSessionFollowsThePhases() {
        Fixture f;
        f.player->setDuration(formula1Male, 52s);
        f.start({.repetitions = 2,
                 .formulaId = QStringLiteral("formula1"),
                 .bell = true,
                 .thanksgiving = true});
        // The id and title identify the session and the app, the album field carries the status
        // line, and the length is the 52 s of the formula.
        const MediaItem formulaItem{QStringLiteral("velamor_session"), QStringLiteral("Velamor"),
                                    QStringLiteral("Formulă: Dumnezeu Tatăl"), 52s, true};
        QCOMPARE(f.handler.mediaItem(), formulaItem);
        QCOMPARE(f.handler.mediaPlaybackState(),
                 (MediaPlaybackState{{MediaControl::Pause, MediaControl::Stop},
                                     true,
                                     0us,
                                     MediaProcessingState::Ready}));

        QStringList statuses;
        // From the first formula, five ends lead to music 1, gong 1, formula 2, music 2 and gong
        // 2, which gives the five statuses below. The cycle count gives way to the title while a
        // formula plays.
        for (int i = 0; i < 5; ++i) {
            f.player->complete();
            statuses << f.mediaStatus();
            QCOMPARE(f.handler.mediaPlaybackState().processingState, MediaProcessingState::Ready);
        }
        QCOMPARE(statuses, QStringList({"Ciclu 1 din 2", "Ciclu 1 din 2", "Formulă: Dumnezeu Tatăl",
                                        "Ciclu 2 din 2", "Ciclu 2 din 2"}));
        // During the gong the item keeps the length of the cycle, to match the gong's display as a
        // full cycle.
        QCOMPARE(f.handler.mediaItem()->duration, 45s);
        f.player->complete();
        QCOMPARE(f.states.last().phase(), PlaybackPhase::ThanksgivingFormula);
        // The thanksgiving has no title of its own in the media controls and keeps the last
        // cycle's status.
        QCOMPARE(f.mediaStatus(), QStringLiteral("Ciclu 2 din 2"));
    }

    void mediaStatusTexts_data() {
        QTest::addColumn<Config>("config");
        QTest::addColumn<int>("completions");
        QTest::addColumn<QString>("status");
        // A single cycle is not counted: "1 of 1" would tell the user nothing, so a general text
        // is shown.
        QTest::newRow("single cycle music")
            << Config{} << 0 << QStringLiteral("Sesiune de binecuvântare");
        QTest::newRow("single cycle gong")
            << Config{.bell = true} << 1 << QStringLiteral("Sesiune de binecuvântare");
        // The same formula id gives a title of its own for each voice, and the line break inside a
        // title reaches the media item unchanged.
        QTest::newRow("women's two-line title")
            << Config{.formulaId = QStringLiteral("formula5"), .male = false} << 0
            << QStringLiteral("Formulă: Comuniune cu\nMaha Shakti");
        QTest::newRow("men's two-line title")
            << Config{.formulaId = QStringLiteral("formula5")} << 0
            << QStringLiteral("Formulă: Comuniune cu\nBrahman");
        // Without a formula each cycle is music and gong, so two ends lead to the second music and
        // three to the second gong.
        QTest::newRow("second of five, music")
            << Config{.repetitions = 5, .bell = true} << 2 << QStringLiteral("Ciclu 2 din 5");
        QTest::newRow("second of five, gong")
            << Config{.repetitions = 5, .bell = true} << 3 << QStringLiteral("Ciclu 2 din 5");
    }

    void mediaStatusTexts() {
        QFETCH(Config, config);
        QFETCH(int, completions);
        QFETCH(QString, status);
        Fixture f;
        f.start(config);
        for (int i = 0; i < completions; ++i)
            f.player->complete();
        QCOMPARE(f.mediaStatus(), status);
    }

    // Positions move the media playback state; the item is announced again only when it changes.
    void positionsLeaveTheMediaItem() {
        Fixture f;
        f.start({.repetitions = 2});
        const qsizetype items = f.mediaItems.size();
        const qsizetype playbackStates = f.mediaStates.size();
        // Each report comes 100 ms after the one before, the shortest gap that gets through, so
        // both are published and the count grows by exactly two.
        f.now += 100ms;
        f.player->reportPosition(1s);
        f.now += 100ms;
        f.player->reportPosition(2s);
        QCOMPARE(f.mediaItems.size(), items);
        QCOMPARE(f.mediaStates.size(), playbackStates + 2);

        f.player->complete(); // the second cycle
        QCOMPARE(f.mediaItems.size(), items + 1);
        QCOMPARE(f.mediaItems.last()->album, QStringLiteral("Ciclu 2 din 2"));
    }

    void throttlesPositions() {
        Fixture f;
        f.now += 30ms; // 30 ms after construction
        f.start({.formulaId = QStringLiteral("formula1"), .bell = true});
        // The states are counted from here to follow the clock. At 30 ms after construction the
        // first report is held back and at 100 ms the second passes; 99 ms later one is held back,
        // and 1 ms after that the next passes. A report that is held back does not restart the
        // interval, and neither does starting the session.
        const qsizetype base = f.states.size();

        f.player->reportPosition(1s);
        QCOMPARE(f.states.size(), base); // < 100 ms since construction

        f.now += 70ms;
        f.player->reportPosition(2s);
        QCOMPARE(f.states.size(), base + 1);
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Formula, 2s, 30s, 1, 1, true));
        QCOMPARE(f.handler.mediaPlaybackState().position, 2s);

        f.now += 99ms;
        f.player->reportPosition(3s);
        QCOMPARE(f.states.size(), base + 1);
        f.now += 1ms;
        f.player->reportPosition(4s);
        QCOMPARE(f.states.size(), base + 2);
        QCOMPARE(f.states.last().position(), 4s);

        f.player->complete(); // music
        // The interval goes on across steps, so the clock has to move before the first position of
        // the music can be published.
        f.now += 100ms;
        f.player->reportPosition(500ms);
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Music, 500ms, 45s, 1, 1, true));

        // During the gong positions are ignored and do not restart the interval.
        f.player->complete();
        const qsizetype atBell = f.states.size();
        // Enough time has passed for a position to get through, so it is the gong and not the
        // interval that keeps this one from being published.
        f.now += 100ms;
        f.player->reportPosition(1s);
        QCOMPARE(f.states.size(), atBell);
    }

    void positionsIgnoredOutsideFormulaAndMusic() {
        Fixture f;
        // A whole second rules out the interval as the reason; with no session there is simply
        // nothing to give a position for.
        f.now += 1s;
        f.player->reportPosition(1s);
        QVERIFY(f.states.isEmpty());
        f.start({});
        f.player->complete();
        f.now += 1s;
        f.player->reportPosition(1s);
        QCOMPARE(f.states.last().phase(), PlaybackPhase::Complete);
    }

    void stepFailuresArePublished_data() {
        // The expected phase tells how far the failed step got. A new step is published after its
        // load and volume but before its play request, so a failing load of the gong leaves the
        // music on show, while a failing play already shows the gong. A first step that fails to
        // load has nothing before it and stays idle.
        QTest::addColumn<Config>("config");
        QTest::addColumn<bool>("withRecording");
        QTest::addColumn<int>("completions");
        QTest::addColumn<Op>("failing");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("error");
        QTest::addColumn<PlaybackPhase>("phase");
        const Config all{
            .formulaId = QStringLiteral("formula1"), .bell = true, .thanksgiving = true};
        const Config twoCycles{.repetitions = 2, .bell = true};
        QTest::newRow("formula load")
            << all << false << 0 << Op::SetAsset << "Failed to play formula"
            << "Failed to play formula: boom" << PlaybackPhase::Idle;
        QTest::newRow("recording load")
            << Config{.formulaId = QStringLiteral("recording_1700000000000")} << true << 0
            << Op::SetFilePath << "Failed to play custom recording: %1"
            << "Failed to play custom recording: boom" << PlaybackPhase::Idle;
        QTest::newRow("music volume")
            << all << false << 1 << Op::SetVolume << "Failed to play music"
            << "Failed to play music: boom" << PlaybackPhase::Formula;
        QTest::newRow("gong play") << twoCycles << false << 1 << Op::Play << "Failed to play bell"
                                   << "Failed to play bell: boom" << PlaybackPhase::Bell;
        QTest::newRow("final gong load")
            << all << false << 2 << Op::SetAsset << "Failed to play bell after last cycle"
            << "Failed to play bell after last cycle: boom" << PlaybackPhase::Music;
        QTest::newRow("thanksgiving play")
            << all << false << 3 << Op::Play << "Failed to play thanksgiving formula"
            << "Failed to play thanksgiving formula: boom" << PlaybackPhase::ThanksgivingFormula;
    }

    void stepFailuresArePublished() {
        QFETCH(Config, config);
        QFETCH(bool, withRecording);
        QFETCH(int, completions);
        QFETCH(Op, failing);
        QFETCH(QString, logLine);
        QFETCH(QString, error);
        QFETCH(PlaybackPhase, phase);
        Fixture f;
        std::optional<CustomRecording> recording;
        if (withRecording) {
            // The recording's path lies in a temporary directory and is known only now, so the
            // placeholder in the row's log line is filled in here.
            recording = f.recording();
            logLine = logLine.arg(recording->filePath());
        }
        // The failure is armed as late as possible: before the start if the first step is to fail,
        // otherwise just before the last end. Earlier steps use the same operations and must
        // succeed.
        if (completions == 0)
            f.player->setFailure(failing, QStringLiteral("boom"));
        f.start(config, recording);
        for (int i = 0; i < completions; ++i) {
            if (i == completions - 1)
                f.player->setFailure(failing, QStringLiteral("boom"));
            f.player->complete();
        }
        const PlaybackState last = f.states.last();
        QCOMPARE(last.errorMessage(), error);
        QCOMPARE(last.phase(), phase);
        QVERIFY(!last.isPlaying());
        const QList<LogEntry> entries = f.log.from(source);
        // A failure leaves two entries. One names the step and carries the player's reason as its
        // error; the last repeats the text shown to the user and has no error attached.
        const auto failure = std::find_if(entries.begin(), entries.end(),
                                          [&](const LogEntry& e) { return e.message == logLine; });
        QVERIFY(failure != entries.end());
        QCOMPARE(failure->error, QStringLiteral("boom"));
        QCOMPARE(entries.last().message, error);
        QCOMPARE(entries.last().error, std::nullopt);
        // Nothing is asked of the player after the failed operation.
        QCOMPARE(f.player->ops().last(), failing);
    }

    void errorStateKeepsTheMediaDisplay() {
        Fixture f;
        f.start({.repetitions = 2});
        const auto item = f.handler.mediaItem();
        const auto playback = f.handler.mediaPlaybackState();
        // Both counts are added up so that one comparison afterwards shows that neither media
        // signal was sent.
        const qsizetype mediaSignals = f.mediaItems.size() + f.mediaStates.size();
        f.player->setFailure(Op::Pause, QStringLiteral("device gone"));
        f.handler.pausePlayback();
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Music, 0us, 45s, 1, 2, false,
                                                QStringLiteral("Failed to pause: device gone")));
        // The failed pause did not stop the sound, and the media controls go on saying so: item
        // and playback state are those from before the command.
        QCOMPARE(f.handler.mediaItem(), item);
        QCOMPARE(f.handler.mediaPlaybackState(), playback);
        QCOMPARE(f.mediaItems.size() + f.mediaStates.size(), mediaSignals);
        QVERIFY(f.log.contains(source, QStringLiteral("Failed to pause")));

        // The next good publication carries no error again.
        f.handler.resumePlayback();
        QCOMPARE(f.states.last().errorMessage(), std::nullopt);
    }

    void commandFailures_data() {
        QTest::addColumn<Op>("failing");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("error");
        QTest::newRow("resume") << Op::Play << "Failed to resume"
                                << "Failed to resume: boom";
        QTest::newRow("stop") << Op::Stop << "Failed to stop"
                              << "Failed to stop: boom";
    }

    void commandFailures() {
        QFETCH(Op, failing);
        QFETCH(QString, logLine);
        QFETCH(QString, error);
        Fixture f;
        f.start({.repetitions = 2});
        // A resume needs a paused session to act on. The stop row goes the same way, so both rows
        // can expect the same place and a state that is not playing.
        f.handler.pausePlayback();
        f.player->setFailure(failing, QStringLiteral("boom"));
        if (failing == Op::Play)
            f.handler.resumePlayback();
        else
            f.handler.stopPlayback();
        QCOMPARE(f.states.last(),
                 PlaybackState(PlaybackPhase::Music, 0us, 45s, 1, 2, false, error));
        QVERIFY(f.log.contains(source, logLine));
    }

    void failedCompletionIsOnlyLogged() {
        Fixture f;
        f.start({});
        // Completing a session asks the player to stop. When that fails, no complete state and no
        // error state follows; the log is the only trace.
        f.player->setFailure(Op::Stop, QStringLiteral("boom"));
        const qsizetype published = f.states.size();
        f.player->complete();
        QCOMPARE(f.states.size(), published);
        QVERIFY(f.log.contains(source, QStringLiteral("Failed to complete session")));
    }

    // A player error is always logged; while a step plays it also stops the session looking
    // as if it played on, since the player will report no completion. A failed output says so
    // in the user's words.
    void playerErrorIsLoggedAndStopsARunningSession_data() {
        QTest::addColumn<int>("completions");
        QTest::addColumn<bool>("outputFailed");
        QTest::addColumn<QString>("published"); // empty: nothing
        QTest::addColumn<int>("phase");
        for (const bool output : {false, true}) {
            const char* kind = output ? "output failed" : "decoder failed";
            const QString text =
                output ? outputLostText : QStringLiteral("Player error: decoder failed");
            QTest::addRow("%s, no session", kind)
                << -1 << output << QString() << int(PlaybackPhase::Idle);
            QTest::addRow("%s, formula", kind)
                << 0 << output << text << int(PlaybackPhase::Formula);
            QTest::addRow("%s, music", kind) << 1 << output << text << int(PlaybackPhase::Music);
            QTest::addRow("%s, complete", kind)
                << 100 << output << QString() << int(PlaybackPhase::Complete);
        }
    }
    void playerErrorIsLoggedAndStopsARunningSession() {
        QFETCH(int, completions);
        QFETCH(bool, outputFailed);
        QFETCH(QString, published);
        QFETCH(int, phase);
        Fixture f;
        if (completions >= 0) {
            f.start({.repetitions = 1, .formulaId = QStringLiteral("formula1")});
            // Stops at completion, so the large count in the data does not send further ends to a
            // finished session.
            for (int i = 0; i < completions && f.states.last().phase() != PlaybackPhase::Complete;
                 ++i)
                f.player->complete();
        }
        const qsizetype before = f.states.size();
        const QString failure = outputFailed ? QStringLiteral("Audio output failed: gone")
                                             : QStringLiteral("decoder failed");
        if (outputFailed)
            f.player->reportOutputFailure(failure, QStringLiteral("at gst_decode"));
        else
            f.player->reportError(failure, QStringLiteral("at gst_decode"));

        const QList<LogEntry> logged = f.log.from(source);
        // The entry is searched for by its message, since the earlier steps have logged theirs and
        // a published error may add another.
        const auto entry = std::find_if(logged.begin(), logged.end(), [](const LogEntry& e) {
            return e.message == QLatin1String("Player error");
        });
        QVERIFY(entry != logged.end());
        QCOMPARE(entry->error, failure);
        QCOMPARE(entry->stackTrace, QStringLiteral("at gst_decode"));

        // One state more if the row expects a text, none otherwise. This also catches an error
        // that is published twice.
        QCOMPARE(f.states.size(), before + (published.isEmpty() ? 0 : 1));
        if (!published.isEmpty()) {
            const PlaybackState& state = f.states.last();
            QCOMPARE(int(state.phase()), phase);
            QVERIFY(!state.isPlaying());
            QCOMPARE(state.errorMessage(), published);
        } else if (!f.states.isEmpty()) {
            QCOMPARE(int(f.states.last().phase()), phase);
        }
    }

    // The output fails in any step: the session stops where it was heard to, on screen and in
    // the media controls. While the output stays away a resume says so and changes nothing;
    // once it is back the same sound plays on from there, and the session goes on to its end.
    void outputFailureWaitsThenResumesWhereItStopped_data() {
        // Two full cycles are used, so the steps run F1 M1 B1 F2 M2 B2 T2, and six ends lead to
        // the thanksgiving. The sequence to compare begins with the interrupted step, because that
        // sound is taken up again and not skipped.
        QTest::addColumn<int>("completions");
        QTest::addColumn<PlaybackState>("stopped");
        QTest::addColumn<QString>("after");
        const QString lost = outputLostText;
        QTest::newRow("formula") << 0
                                 << PlaybackState(PlaybackPhase::Formula, 12s, 30s, 1, 2, false,
                                                  lost)
                                 << "F1 M1 B1 F2 M2 B2 T2 C2";
        QTest::newRow("music") << 1
                               << PlaybackState(PlaybackPhase::Music, 12s, 45s, 1, 2, false, lost)
                               << "M1 B1 F2 M2 B2 T2 C2";
        // The gong shows as a full cycle, also when it stops.
        QTest::newRow("gong") << 2
                              << PlaybackState(PlaybackPhase::Bell, 45s, 45s, 1, 2, false, lost)
                              << "B1 F2 M2 B2 T2 C2";
        QTest::newRow("thanksgiving")
            << 6 << PlaybackState(PlaybackPhase::ThanksgivingFormula, 12s, 30s, 2, 2, false, lost)
            << "T2 C2";
    }
    void outputFailureWaitsThenResumesWhereItStopped() {
        QFETCH(int, completions);
        QFETCH(PlaybackState, stopped);
        QFETCH(QString, after);
        Fixture f;
        f.start({.repetitions = 2,
                 .formulaId = QStringLiteral("formula1"),
                 .bell = true,
                 .thanksgiving = true});
        for (int i = 0; i < completions; ++i)
            f.player->complete();
        // The clock has not moved, so this report falls within the interval. The stopped state
        // must show the 12 s all the same, because it tells where the sound was heard to stop, not
        // what was last published.
        f.player->reportPosition(12s);
        const auto item = f.handler.mediaItem();
        f.player->clearCalls();

        f.player->reportOutputFailure(QStringLiteral("Audio output failed: Connection terminated"),
                                      QStringLiteral("pulsesink.c"));
        QCOMPARE(f.states.last(), stopped);
        // To the desktop the lost output looks like an ordinary pause: a play button, the place
        // kept, and ready rather than idle. This is what lets the user try again from the media
        // controls.
        const MediaPlaybackState paused{{MediaControl::Play, MediaControl::Stop},
                                        false,
                                        stopped.position(),
                                        MediaProcessingState::Ready};
        QCOMPARE(f.handler.mediaPlaybackState(), paused);
        QCOMPARE(f.handler.mediaItem(), item);

        // The same place, playing or not, with or without an error.
        const auto at = [&](bool playing, std::optional<QString> error = std::nullopt) {
            return PlaybackState(stopped.phase(), stopped.position(), stopped.totalDuration(),
                                 stopped.currentCycle(), 2, playing, std::move(error));
        };

        // The media button, as the screen's resume: the output is still away.
        f.player->setFailure(Op::Play, QStringLiteral("No audio output available: refused"));
        f.handler.click();
        // A failed attempt changes the message and nothing else, so the session can be resumed as
        // often as it takes.
        QCOMPARE(f.states.last(), at(false, outputUnavailableText));
        QVERIFY(f.log.contains(source, QStringLiteral("Failed to resume")));
        QCOMPARE(f.handler.mediaPlaybackState(), paused);

        // Back: the same sound plays on from where it stopped; nothing is loaded again.
        f.player->setFailure(Op::Play, std::nullopt);
        f.handler.click();
        // Two play requests, the refused one and the one that worked, are all the player was asked
        // since the failure. A load among them would start the sound from its beginning.
        QCOMPARE(f.player->ops(), QList<Op>({Op::Play, Op::Play}));
        QCOMPARE(f.states.last(), at(true));
        QVERIFY(f.handler.mediaPlaybackState().playing);
        QCOMPARE(f.handler.mediaPlaybackState().controls,
                 QList<MediaControl>({MediaControl::Pause, MediaControl::Stop}));
        const qsizetype resumed = f.states.size() - 1;
        f.runToEnd();
        QCOMPARE(f.phasesSince(resumed), after);
        QCOMPARE(f.states.last().errorMessage(), std::nullopt);
    }

    // The output fails while the next sound loads: the loss is shown at once, and the step
    // that loads plays its sound if the output is back by then, and says why not if it is not.
    void outputFailureWhileTheNextSoundLoads_data() {
        QTest::addColumn<bool>("outputBack");
        QTest::newRow("output back before the load ends") << true;
        QTest::newRow("output still away") << false;
    }
    void outputFailureWhileTheNextSoundLoads() {
        QFETCH(bool, outputBack);
        Fixture f;
        f.start({.repetitions = 2});
        f.player->setAutoResolve(false);
        f.player->resolveAll();
        f.player->complete();
        // The first music has ended, and the load of the second is the single operation in flight
        // when the output goes.
        QCOMPARE(f.player->pendingCount(), 1);
        QVERIFY(f.player->nextPending() == Op::SetAsset);

        f.player->reportOutputFailure(QStringLiteral("Audio output failed"), {});
        QCOMPARE(f.states.last().errorMessage(), outputLostText);
        if (!outputBack)
            f.player->setFailure(Op::Play, QStringLiteral("No audio output available"));
        // Set before the load is released, so the volume and play requests that follow it resolve
        // as well and the step runs to its end.
        f.player->setAutoResolve(true);
        f.player->resolveAll();

        QCOMPARE(f.player->ops().last(), Op::Play);
        // Either way the step gets as far as its play request, so cycle 2 is on show. The outcome
        // of that request decides whether it plays or carries the error.
        QCOMPARE(f.states.last().phase(), PlaybackPhase::Music);
        QCOMPARE(f.states.last().currentCycle(), 2);
        QCOMPARE(f.states.last().isPlaying(), outputBack);
        QCOMPARE(f.states.last().errorMessage(),
                 outputBack ? std::nullopt : std::optional(outputUnavailableText));
        QCOMPARE(f.handler.mediaPlaybackState().playing, outputBack);
        if (!outputBack) {
            // The sound was loaded even though it could not play, so once the output is back a
            // resume is enough to start it from 0 s.
            f.player->setFailure(Op::Play, std::nullopt);
            f.handler.resumePlayback();
            QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Music, 0us, 45s, 2, 2, true));
        }
        f.runToEnd();
        QCOMPARE(f.states.last().phase(), PlaybackPhase::Complete);
    }

    // A sound the player cannot take up again after its output failed (its file went) ends the
    // session's hope of resuming: the user is told to start again, and can. Once the session
    // has resumed, a later player error is an ordinary one.
    void soundNotTakenUpAgainAsksForANewStart_data() {
        QTest::addColumn<bool>("resumedFirst");
        QTest::addColumn<QString>("error");
        QTest::newRow("before any resume") << false << notResumableText;
        QTest::newRow("after a resume")
            << true << QStringLiteral("Player error: Cannot play music.mp3");
    }
    void soundNotTakenUpAgainAsksForANewStart() {
        QFETCH(bool, resumedFirst);
        QFETCH(QString, error);
        Fixture f;
        f.start({.repetitions = 2});
        // The output fails during the first music. In one row that loss is still open when the
        // next error arrives; in the other the resume has settled it, and the same error is then
        // read as an ordinary player error.
        f.player->reportOutputFailure(QStringLiteral("Audio output failed"), {});
        if (resumedFirst)
            f.handler.resumePlayback();
        // The player reports that it holds no sound any more and then gives the reason.
        f.player->reportProcessingState(ProcessingState::Idle);
        f.player->reportError(QStringLiteral("Cannot play music.mp3"), {});
        QCOMPARE(f.states.last(),
                 PlaybackState(PlaybackPhase::Music, 0us, 45s, 1, 2, false, error));

        f.player->clearCalls();
        f.handler.resumePlayback();
        // Nothing is loaded after such an error, so a resume must not even try to play.
        QVERIFY(f.player->ops().isEmpty());
        QCOMPARE(f.logMessages().last(), QStringLiteral("Nothing to resume"));
        f.handler.stopPlayback();
        f.start({.repetitions = 2});
        f.runToEnd();
        // The stop published the first plain idle state, so the new session is everything after
        // it.
        QCOMPARE(describe(f.states.mid(f.states.indexOf(PlaybackState::idle()) + 1)),
                 QStringLiteral("M1 M2 C2"));
    }

    // A stop or a new session arriving while a step waits on the player: once the waits
    // resolve, nothing of the old session may load, start or publish.
    void laterCommandWinsOverAStepInProgress_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("wait");
        QTest::addColumn<bool>("newSession");
        const QStringList steps = {"formula",    "recording",    "music",   "bell",
                                   "final bell", "thanksgiving", "complete"};
        for (const QString& step : steps) {
            // A step that plays a sound can be caught in three places: at the load, the volume and
            // the play request. Completion waits only for the player's stop. Six steps with three
            // waits and one with a single wait, each met by a stop and by a new session, give 38
            // rows.
            const int waits = step == QLatin1String("complete") ? 1 : 3;
            for (int wait = 0; wait < waits; ++wait) {
                for (bool newSession : {false, true}) {
                    const QByteArray name = QStringLiteral("%1, wait %2, %3")
                                                .arg(step)
                                                .arg(wait)
                                                .arg(newSession ? "new session" : "stop")
                                                .toUtf8();
                    QTest::newRow(name.constData()) << step << wait << newSession;
                }
            }
        }
    }

    void laterCommandWinsOverAStepInProgress() {
        QFETCH(QString, step);
        QFETCH(int, wait);
        QFETCH(bool, newSession);
        Fixture f;

        // Reach the step with everything resolving at once, then hold the player.
        Config config;
        std::optional<CustomRecording> recording;
        int completions = 0;
        if (step == QLatin1String("formula")) {
            config = {.formulaId = QStringLiteral("formula1")};
        } else if (step == QLatin1String("recording")) {
            recording = f.recording(2.0);
            config = {.formulaId = recording->id()};
        } else if (step == QLatin1String("music")) {
            config = {.formulaId = QStringLiteral("formula1")};
            completions = 1;
        } else if (step == QLatin1String("bell")) {
            config = {.repetitions = 2, .bell = true};
            completions = 1;
        } else if (step == QLatin1String("final bell")) {
            config = {.bell = true, .thanksgiving = true};
            completions = 1;
        } else if (step == QLatin1String("thanksgiving")) {
            config = {.thanksgiving = true};
            completions = 1;
        } else {
            config = {};
            completions = 1;
        }
        // The first step of a session starts waiting in startSession itself, so the player is held
        // before the start. For later steps it is held only for the end that leads to them.
        if (completions == 0)
            f.player->setAutoResolve(false);
        f.start(config, recording);
        if (completions > 0) {
            f.player->setAutoResolve(false);
            f.player->complete();
        }
        // Lets the step pass as many waits as the row asks for, so that wait 1 leaves the load
        // done and the volume pending.
        for (int i = 0; i < wait; ++i)
            f.player->resolveNext();
        QCOMPARE(f.player->pendingCount(), 1);

        // The old step has made its calls already. Counting from here leaves only what is asked
        // and published after the later command.
        const qsizetype callsBefore = f.player->calls().size();
        const qsizetype statesBefore = f.states.size();
        f.log.clear();
        if (newSession)
            f.start({.seconds = 90});
        else
            f.handler.stopPlayback();
        // Releases the old session's wait together with the new command's. The old step wakes up
        // here and has to notice that it has been replaced.
        f.player->resolveAll();

        const QList<FakeAudioPlayer::Call> calls = f.player->calls().mid(callsBefore);
        QList<Op> ops;
        for (const auto& call : calls)
            ops << call.op;
        const QList<PlaybackState> published = f.states.mid(statesBefore);
        if (newSession) {
            // Just the new session's three operations, with no stop before them. Any further one
            // would come from the old step.
            QCOMPARE(ops, QList<Op>({Op::SetAsset, Op::SetVolume, Op::Play}));
            QCOMPARE(calls.first().source, music90);
            QCOMPARE(calls.at(1).volume, 1.0);
            QCOMPARE(published, QList<PlaybackState>(
                                    {PlaybackState(PlaybackPhase::Music, 0us, 90s, 1, 1, true)}));
            QCOMPARE(f.logMessages(),
                     QStringList({"Starting session: 1 cycles, duration: 90s, recording: null",
                                  "Playing music: cycle 1/1, silent: false"}));
            QCOMPARE(f.mediaStatus(), QStringLiteral("Sesiune de binecuvântare"));
            f.player->setAutoResolve(true);
            // The end of the new sound still counts, so dropping the old step has not made the
            // handler deaf to the new session.
            f.player->complete();
            QCOMPARE(f.states.last(),
                     PlaybackState(PlaybackPhase::Complete, 0us, 90s, 1, 1, false));
        } else {
            QCOMPARE(ops, QList<Op>({Op::Stop}));
            QCOMPARE(published, QList<PlaybackState>({PlaybackState::idle()}));
            QCOMPARE(f.logMessages(), QStringList({"Playback stopped"}));
            QCOMPARE(f.handler.mediaItem(), std::nullopt);
            // As in the test of a plain stop, a ready report first makes the end a believable one,
            // and still nothing may follow the single idle state.
            f.player->reportProcessingState(ProcessingState::Ready);
            f.player->complete();
            QCOMPARE(f.states.size(), statesBefore + 1);
        }
    }

    void newSessionWhileStopIsPending() {
        Fixture f;
        f.start({.repetitions = 2});
        f.player->setAutoResolve(false);
        f.handler.stopPlayback();
        f.start({.seconds = 90});
        f.player->resolveAll();
        // The stop resolved after the new session began: the new session keeps playing.
        QCOMPARE(f.states.last(), PlaybackState(PlaybackPhase::Music, 0us, 90s, 1, 1, true));
        QVERIFY(!f.logMessages().contains(QStringLiteral("Playback stopped")));
        QVERIFY(f.handler.mediaItem().has_value());
    }
};

// Nothing here draws or needs a display, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TstBlessingAudioHandler)
#include "tst_blessing_audio_handler.moc"
