/*
 * Tests what the home screen shows and which commands it sends, with the sources of HomeViewModel
 * replaced by the plain fields of a Fixture. A test changes those fields, calls refresh or
 * refreshSession, then reads the texts and counts sessionChanged and settingsChanged; taps are
 * judged by the log of commands. The static functions that map a state to a layout, a panel or a
 * scroll are checked without a model. Two tests put a real BlessingAudioHandler over a fake player
 * and feed its states into the fixture, to follow a failure through to the words the user sees.
 */
#include "providers/home_view_model.h"

#include "fake_audio_player.h"
#include "log_capture.h"
#include "models/formulas.h"
#include "services/blessing_audio_handler.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace std::chrono_literals;

// Lets the test tables hold these types as columns. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<PlaybackState>)
Q_DECLARE_METATYPE(PlaybackState)

namespace {

// Returns an optional, the type the playback source gives, so the result goes straight into a
// fixture or a table column. The position is 0 of a 60 s length.
std::optional<PlaybackState> inPhase(PlaybackPhase phase, bool isPlaying = true) {
    return PlaybackState(phase, 0us, 60s, 1, 3, isPlaying);
}

// Starts from a default SessionConfig, not from the fixture's current one, so other settings are
// lost; tests that need them chain another copyWith after it.
SessionConfig withFormula(std::optional<QString> id, bool isMale = true) {
    return SessionConfig().copyWith({.formulaId = id, .isMale = isMale});
}

// The path is a mere label and no file is made there. The 5 s length matters: it enters the total
// durations expected below.
CustomRecording recording(const QString& id, const QString& name) {
    return CustomRecording(id, name, QStringLiteral("/tmp/") + id + QStringLiteral(".m4a"), 5s,
                           LocalDateTime());
}

// Sources over plain fields, with every command the view model issues written to a log.
struct Fixture {
    std::optional<PlaybackState> playback;
    SessionConfig config;
    QList<CustomRecording> recordings;
    QStringList calls;
    // Both stay empty until startSession is called, so an empty startedConfig also proves that no
    // session was started.
    std::optional<CustomRecording> startedWith;
    std::optional<SessionConfig> startedConfig;

    // The order is that of the members of Sources: three readers, then the commands. The readers
    // return the fields as they are at the moment of the call, so a test can change a field after
    // the model is built.
    HomeViewModel::Sources sources() {
        return {
            [this] { return playback; },
            [this] { return config; },
            [this] { return recordings; },
            [this](const std::optional<QString>& id) {
                calls << QStringLiteral("updateFormula:") + id.value_or(QStringLiteral("<none>"));
                // Carries out only the clearing of the formula, which lets a second play tap see a
                // config without one. An id passed in is logged, but config keeps the formula it
                // had.
                config = config.copyWith({.clearFormulaId = !id});
            },
            [this](const SessionConfig& c, const std::optional<CustomRecording>& r) {
                calls << QStringLiteral("startSession");
                startedConfig = c;
                startedWith = r;
            },
            [this] { calls << QStringLiteral("pause"); },
            [this] { calls << QStringLiteral("resume"); },
            [this] { calls << QStringLiteral("stop"); },
        };
    }
};

using FixtureChange = std::function<void(Fixture&)>;

} // namespace

// Has to follow the alias it names, hence its place apart from the declarations above.
Q_DECLARE_METATYPE(FixtureChange)

class TestHomeViewModel : public QObject {
    Q_OBJECT

private slots:
    // One row per phase, plus no state at all, a paused session and an error. The label column
    // tells three cases apart: start without a session, pause while playing, resume while paused.
    void perPhase_data() {
        QTest::addColumn<std::optional<PlaybackState>>("state");
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("playVisible");
        QTest::addColumn<QString>("playLabel");
        QTest::addColumn<bool>("stopVisible");
        QTest::addColumn<bool>("counterVisible");
        QTest::addColumn<bool>("progressVisible");

        const QString start = QStringLiteral("Pornește binecuvântarea");
        const QString pause = QStringLiteral("Pauză");
        const QString resume = QStringLiteral("Continuă");
        using VM = HomeViewModel;

        QTest::newRow("loading or failed") << std::optional<PlaybackState>() << int(VM::IdleLayout)
                                           << true << start << false << false << false;
        QTest::newRow("idle") << inPhase(PlaybackPhase::Idle, false) << int(VM::IdleLayout) << true
                              << start << false << false << false;
        QTest::newRow("formula") << inPhase(PlaybackPhase::Formula) << int(VM::PlaybackLayout)
                                 << true << pause << true << true << false;
        QTest::newRow("music") << inPhase(PlaybackPhase::Music) << int(VM::PlaybackLayout) << true
                               << pause << true << true << true;
        QTest::newRow("music paused")
            << inPhase(PlaybackPhase::Music, false) << int(VM::PlaybackLayout) << true << resume
            << true << true << true;
        QTest::newRow("bell") << inPhase(PlaybackPhase::Bell) << int(VM::PlaybackLayout) << true
                              << pause << true << true << true;
        // The thanksgiving formula can be paused but not stopped: it is the one row on the
        // playback layout without a stop button.
        QTest::newRow("thanksgiving")
            << inPhase(PlaybackPhase::ThanksgivingFormula) << int(VM::PlaybackLayout) << true
            << pause << false << true << true;
        // The play button is hidden once the session is complete, so the label in this row is
        // never compared.
        QTest::newRow("complete") << inPhase(PlaybackPhase::Complete, false)
                                  << int(VM::CompleteLayout) << false << resume << false << false
                                  << false;
        // An error state keeps its phase and reports not playing.
        QTest::newRow("error in music")
            << std::optional<PlaybackState>(
                   PlaybackState(PlaybackPhase::Music, 0us, 60s, 1, 3, false, QStringLiteral("x")))
            << int(VM::PlaybackLayout) << true << resume << true << true << true;
    }
    void perPhase() {
        QFETCH(std::optional<PlaybackState>, state);
        QFETCH(int, layout);
        QFETCH(bool, playVisible);
        QFETCH(QString, playLabel);
        QFETCH(bool, stopVisible);
        QFETCH(bool, counterVisible);
        QFETCH(bool, progressVisible);
        // These functions are static and depend on the state alone, so no model or fixture is
        // needed.
        QCOMPARE(int(HomeViewModel::layoutFor(state)), layout);
        QCOMPARE(HomeViewModel::playButtonVisibleFor(state), playVisible);
        if (playVisible)
            QCOMPARE(HomeViewModel::playButtonLabelFor(state), playLabel);
        QCOMPARE(HomeViewModel::stopButtonVisibleFor(state), stopVisible);
        QCOMPARE(HomeViewModel::cycleCounterVisibleFor(state), counterVisible);
        QCOMPARE(HomeViewModel::progressVisibleFor(state), progressVisible);
    }

    void statusFollowsThePhase() {
        Fixture f;
        HomeViewModel model(f.sources());
        QVERIFY(!model.formulaStatusVisible());

        // Changing the fixture alone shows nothing; the model takes the new state in with refresh.
        // No formula is chosen yet, so the heading appears without a text under it.
        f.playback = inPhase(PlaybackPhase::Formula);
        model.refresh();
        QVERIFY(model.formulaStatusVisible());
        QCOMPARE(model.formulaStatusHeading(), "Se redă formula...");
        QVERIFY(!model.formulaTextVisible());

        f.config = withFormula("formula3");
        model.refresh();
        QVERIFY(model.formulaTextVisible());

        // During thanksgiving only the heading shows, whatever formula is chosen.
        f.playback = inPhase(PlaybackPhase::ThanksgivingFormula);
        model.refresh();
        QVERIFY(model.formulaStatusVisible());
        QVERIFY(!model.formulaTextVisible());
        QCOMPARE(model.formulaStatusHeading(), "Se redă formula de mulțumire...");

        // A session that is over hides the whole status, although formula3 is still chosen.
        f.playback = inPhase(PlaybackPhase::Complete, false);
        model.refresh();
        QVERIFY(!model.formulaStatusVisible());
    }

    void formulaPanel() {
        const QList<CustomRecording> library{recording("recording_1", "Seara")};

        auto panel = HomeViewModel::formulaPanelFor(withFormula(std::nullopt), library);
        QCOMPARE(panel.kind, HomeViewModel::NoFormulaPanel);
        // An id that names no known formula gives the same empty panel as no id at all.
        panel = HomeViewModel::formulaPanelFor(withFormula("formula99"), library);
        QCOMPARE(panel.kind, HomeViewModel::NoFormulaPanel);

        // The gender picks the text: this case takes the male text, and the one with formula5
        // below takes the female.
        panel = HomeViewModel::formulaPanelFor(withFormula("formula1", true), library);
        QCOMPARE(panel.kind, HomeViewModel::TextFormulaPanel);
        QCOMPARE(panel.duration, 52s);
        QCOMPARE(panel.text, findFormula("formula1")->textMale());
        QVERIFY(!panel.text.isEmpty());
        QCOMPARE(panel.label, "Textul formulei: Dumnezeu Tatăl");

        panel = HomeViewModel::formulaPanelFor(withFormula("formula5", false), library);
        QCOMPARE(panel.duration, 40s);
        QCOMPARE(panel.text, findFormula("formula5")->textFemale());
        // The line break inside the formula's name is kept in the label.
        QCOMPARE(panel.label, "Textul formulei: Comuniune cu\nMaha Shakti");

        panel = HomeViewModel::formulaPanelFor(withFormula("recording_1"), library);
        QCOMPARE(panel.kind, HomeViewModel::RecordingFormulaPanel);
        QCOMPARE(panel.label, "Se redă înregistrarea: Seara");
        QVERIFY(panel.text.isEmpty());

        // A chosen recording missing from the library still gets a recording panel, with the
        // general word "Înregistrare" in place of its name. On the idle screen the same situation
        // shows as "+".
        panel = HomeViewModel::formulaPanelFor(withFormula("recording_gone"), library);
        QCOMPARE(panel.kind, HomeViewModel::RecordingFormulaPanel);
        QCOMPARE(panel.label, "Se redă înregistrarea: Înregistrare");
    }

    // Every text the idle screen takes from the view model, after each change of a setting
    // from 2 x 45 s with "Dumnezeu Tatăl" (52 s): each shows at once, without a session.
    void idleTextsFollowEverySetting_data() {
        QTest::addColumn<FixtureChange>("change");
        QTest::addColumn<QString>("formulaValue");
        QTest::addColumn<bool>("formulaChosen");
        QTest::addColumn<QString>("total");

        // The changes are captured by value, since the returned function runs in the test itself,
        // long after this lambda's argument is gone. copyWith works on the fixture's own config,
        // so settings not named in a row keep their starting values.
        const auto config = [](SessionConfig::Changes changes) {
            return FixtureChange([changes](Fixture& f) { f.config = f.config.copyWith(changes); });
        };
        const QString father = QStringLiteral("Dumnezeu Tatăl");
        // Each repetition counts one music cycle and one speaking of the formula: 2 x (45 + 52) =
        // 194 s, or 3 min 14 s.
        QTest::newRow("nothing") << FixtureChange([](Fixture&) {}) << father << true
                                 << "Durata totală: 3 min 14 s";
        QTest::newRow("3 repetitions")
            << config({.repetitions = 3}) << father << true << "Durata totală: 4 min 51 s";
        // The gong adds 7 s to each repetition: 194 + 2 x 7 = 208 s. With three repetitions, in
        // the row after next, it is 291 + 21 = 312 s.
        QTest::newRow("gong") << config({.bellEnabled = true}) << father << true
                              << "Durata totală: 3 min 28 s";
        QTest::newRow("3 repetitions and the gong")
            << config({.repetitions = 3, .bellEnabled = true}) << father << true
            << "Durata totală: 5 min 12 s";
        // Spoken once a session and not once a cycle: 194 + 19 = 213 s, whatever the repetitions.
        QTest::newRow("thanksgiving") << config({.thanksgivingFormulaEnabled = true}) << father
                                      << true << "Durata totală: 3 min 33 s";
        // Only the music part grows: 2 x (90 + 52) = 284 s, or 4 min 44 s.
        QTest::newRow("90 s cycles")
            << config({.cycleDuration = 90s}) << father << true << "Durata totală: 4 min 44 s";
        QTest::newRow("3 min cycles")
            << config({.cycleDuration = 180s}) << father << true << "Durata totală: 7 min 44 s";
        // The female variant of this formula is 5 s longer, which counts once per repetition: 194
        // + 2 x 5 = 204 s.
        QTest::newRow("women's variant")
            << config({.isMale = false}) << father << true << "Durata totală: 3 min 24 s";
        QTest::newRow("another formula")
            << config({.formulaId = QStringLiteral("formula4")}) << "Autobinecuvântare" << true
            << "Durata totală: 2 min 12 s";
        // With nothing spoken, the music alone remains: 2 x 45 = 90 s.
        QTest::newRow("no formula")
            << config({.clearFormulaId = true}) << "+" << false << "Durata totală: 1 min 30 s";
        // The music still plays, silently: the session lasts as long.
        QTest::newRow("silent mode")
            << config({.silentModeEnabled = true}) << father << true << "Durata totală: 3 min 14 s";
        // The recording's own length takes the place of the formula's: 2 x (45 + 5) = 100 s.
        QTest::newRow("a recording of 5 s") << config({.formulaId = QStringLiteral("recording_1")})
                                            << "Seara" << true << "Durata totală: 1 min 40 s";
        QTest::newRow("the chosen recording renamed") << FixtureChange([](Fixture& f) {
            // withFormula begins from a default config, so the 45 s cycle and the 2 repetitions
            // are set again to keep the total comparable with the row before.
            f.config =
                withFormula("recording_1").copyWith({.cycleDuration = 45s, .repetitions = 2});
            f.recordings = {recording("recording_1", "Dimineața")};
        }) << "Dimineața" << true << "Durata totală: 1 min 40 s";
        // A recording that has gone from the library shows as nothing chosen, and counts as
        // nothing spoken.
        QTest::newRow("a recording gone from the library")
            << config({.formulaId = QStringLiteral("recording_9")}) << "+" << true
            << "Durata totală: 1 min 30 s";
    }
    void idleTextsFollowEverySetting() {
        QFETCH(FixtureChange, change);
        QFETCH(QString, formulaValue);
        QFETCH(bool, formulaChosen);
        QFETCH(QString, total);
        Fixture f;
        f.playback = inPhase(PlaybackPhase::Idle, false);
        f.config = withFormula("formula1").copyWith({.cycleDuration = 45s, .repetitions = 2});
        f.recordings = {recording("recording_1", "Seara")};
        HomeViewModel model(f.sources());
        // Checks the starting total before anything changes, so that a row is measured from a
        // known point. It also shows that the model reads its sources when it is built, without a
        // refresh.
        QCOMPARE(model.totalDurationText(), "Durata totală: 3 min 14 s");
        // Connected after the model is built, so the counts cover the change alone.
        QSignalSpy settings(&model, &HomeViewModel::settingsChanged);
        QSignalSpy session(&model, &HomeViewModel::sessionChanged);

        change(f);
        model.refresh();
        QCOMPARE(model.formulaDisplayValue(), formulaValue);
        QCOMPARE(model.formulaChosen(), formulaChosen);
        QCOMPARE(model.totalDurationText(), total);
        // Notified exactly when a shown text moved, and only on the settings' signal.
        const bool moved = model.totalDurationText() != "Durata totală: 3 min 14 s" ||
                           formulaValue != "Dumnezeu Tatăl" || !formulaChosen;
        QCOMPARE(settings.count(), moved ? 1 : 0);
        // No session runs here, so even another formula stays off the session's signal. During
        // music the same kind of change raises both signals, as refreshNotifiesOnlyAChange shows.
        QCOMPARE(session.count(), 0);
    }

    // The config must arrive whole, including settings the home screen does not act on itself.
    // formula2 is no recording, so none is passed along.
    void playTapStartsWithTheCurrentConfig() {
        Fixture f;
        f.config = withFormula("formula2").copyWith({.repetitions = 7});
        HomeViewModel model(f.sources());
        model.handlePlayTap();
        QCOMPARE(f.calls, QStringList{"startSession"});
        QCOMPARE(f.startedConfig, f.config);
        QVERIFY(!f.startedWith);
    }

    void playTapPassesTheChosenRecording() {
        Fixture f;
        // The chosen recording stands second in the list, so taking the first entry instead of
        // looking up the id would fail here.
        f.recordings = {recording("recording_1", "Unu"), recording("recording_2", "Doi")};
        f.config = withFormula("recording_2");
        HomeViewModel model(f.sources());
        model.handlePlayTap();
        QCOMPARE(f.calls, QStringList{"startSession"});
        QCOMPARE(f.startedWith, f.recordings[1]);
    }

    void playTapForgetsAVanishedRecordingAndStartsNothing() {
        Fixture f;
        f.recordings = {recording("recording_1", "Unu")};
        f.config = withFormula("recording_9");
        HomeViewModel model(f.sources());
        model.handlePlayTap();
        // The first tap only clears the formula. Starting at once would play a session other than
        // the one the user chose.
        QCOMPARE(f.calls, QStringList{"updateFormula:<none>"});
        QVERIFY(!f.startedConfig);

        // The next tap starts a music-only session.
        model.handlePlayTap();
        QCOMPARE(f.calls, (QStringList{"updateFormula:<none>", "startSession"}));
        QVERIFY(!f.startedConfig->formulaId());
    }

    void playPauseFollowsTheShownState_data() {
        QTest::addColumn<std::optional<PlaybackState>>("state");
        QTest::addColumn<QString>("call");
        // The playing flag decides the command, not the phase: both rows with a state are in the
        // music phase. Without a state the tap counts as resume.
        QTest::newRow("playing") << inPhase(PlaybackPhase::Music, true) << "pause";
        QTest::newRow("paused") << inPhase(PlaybackPhase::Music, false) << "resume";
        QTest::newRow("no state") << std::optional<PlaybackState>() << "resume";
    }
    void playPauseFollowsTheShownState() {
        QFETCH(std::optional<PlaybackState>, state);
        QFETCH(QString, call);
        Fixture f;
        f.playback = state;
        HomeViewModel model(f.sources());
        model.handlePlayPauseTap();
        QCOMPARE(f.calls, QStringList{call});
    }

    // A failure the sequencer publishes reaches the user in his words, on the layout the state
    // gives; a new session clears it.
    void failuresAreTold_data() {
        QTest::addColumn<QString>("formulaId");
        QTest::addColumn<bool>("recordingFileThere");
        // An operation of the fake player as an int, or -1 when no operation is made to fail.
        QTest::addColumn<int>("failingOp");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("layout");
        const int setAsset = int(FakeAudioPlayer::Op::SetAsset);
        const int setFilePath = int(FakeAudioPlayer::Op::SetFilePath);
        // Nothing fails in the player here; the missing file is enough. It gets a message of its
        // own, apart from a file that is there but cannot be played.
        QTest::newRow("the recording's file gone")
            << "recording_1" << false << -1 << "Înregistrarea aleasă nu mai există."
            << int(HomeViewModel::IdleLayout);
        QTest::newRow("the recording unplayable")
            << "recording_1" << true << setFilePath << "Înregistrarea aleasă nu poate fi redată."
            << int(HomeViewModel::IdleLayout);
        // No formula is chosen in this row, so the session begins with the music and its asset is
        // the first thing to fail.
        QTest::newRow("the music unplayable")
            << QString() << true << setAsset << "Sunetul nu a putut fi redat."
            << int(HomeViewModel::IdleLayout);
    }
    void failuresAreTold() {
        QFETCH(QString, formulaId);
        QFETCH(bool, recordingFileThere);
        QFETCH(int, failingOp);
        QFETCH(QString, told);
        QFETCH(int, layout);
        LogCapture log;
        QTemporaryDir dir;
        // The player is shared with the handler, so the test can go on setting failures while the
        // handler uses it.
        auto player = std::make_shared<FakeAudioPlayer>();
        BlessingAudioHandler handler(player);
        Fixture f;
        f.config = withFormula(formulaId.isEmpty() ? std::nullopt : std::optional(formulaId));
        const QString path = dir.filePath("recording_1.m4a");
        // The file may be empty, because the row that needs it unplayable gets its failure from
        // setFailure and not from the content.
        if (recordingFileThere) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        f.recordings = {CustomRecording("recording_1", "Seara", path, 5s, LocalDateTime())};
        HomeViewModel model(f.sources());
        // Stands in for the app's wiring. The state is stored before refreshSession, since the
        // model reads it back through the fixture. With the model as context, the connection ends
        // when the model is destroyed, which happens before the fixture goes.
        QObject::connect(&handler, &BlessingAudioHandler::playbackStateChanged, &model,
                         [&](const PlaybackState& state) {
                             f.playback = state;
                             model.refreshSession();
                         });
        if (failingOp >= 0)
            player->setFailure(FakeAudioPlayer::Op(failingOp), QStringLiteral("not audio"));

        // The handler is started directly, because the fixture's own startSession only writes to
        // the log. playRequestFor supplies the recording that belongs to the config.
        const std::optional<CustomRecording> recording =
            HomeViewModel::playRequestFor(f.config, f.recordings).recording;
        handler.startSession(f.config, recording);
        // The failure may arrive by way of the event loop, so the text is polled for while events
        // run. After that the layout and the playing flag can be compared at once.
        QTRY_COMPARE(model.errorText(), told);
        QCOMPARE(int(model.layout()), layout);
        QVERIFY(!model.isPlaying());

        // The failure is lifted first, otherwise the second session would meet it too and never
        // reach the playback layout.
        if (failingOp >= 0)
            player->setFailure(FakeAudioPlayer::Op(failingOp), std::nullopt);
        handler.startSession(withFormula(std::nullopt), std::nullopt);
        QTRY_COMPARE(int(model.layout()), int(HomeViewModel::PlaybackLayout));
        QCOMPARE(model.errorText(), QString());
    }

    // The sound server going away mid-session is told in the sequencer's own words, on the
    // session's layout.
    void aLostOutputIsTold() {
        auto player = std::make_shared<FakeAudioPlayer>();
        BlessingAudioHandler handler(player);
        Fixture f;
        HomeViewModel model(f.sources());
        QObject::connect(&handler, &BlessingAudioHandler::playbackStateChanged, &model,
                         [&](const PlaybackState& state) {
                             f.playback = state;
                             model.refreshSession();
                         });
        handler.startSession(withFormula(std::nullopt), std::nullopt);
        // The output must be lost in the middle of a session, so the test waits until the music
        // really plays before reporting it.
        QTRY_VERIFY(model.isPlaying());
        // The technical English message must not reach the screen; the user gets a Romanian
        // sentence instead. Unlike a session that fails to start, this one stays on the playback
        // layout.
        player->reportOutputFailure(QStringLiteral("Audio output failed: gone"), QString());
        QTRY_COMPARE(model.errorText(), "Ieșirea audio s-a întrerupt.");
        QCOMPARE(int(model.layout()), int(HomeViewModel::PlaybackLayout));
        QVERIFY(!model.isPlaying());
    }

    void stopTap() {
        Fixture f;
        HomeViewModel model(f.sources());
        model.handleStopTap();
        QCOMPARE(f.calls, QStringList{"stop"});
    }

    // Position reports come ten times a second; only a change the view shows notifies it.
    void refreshNotifiesOnlyAChange_data() {
        QTest::addColumn<FixtureChange>("change");
        QTest::addColumn<bool>("session");
        QTest::addColumn<bool>("settings");
        QTest::newRow("nothing") << FixtureChange([](Fixture&) {}) << false << false;
        QTest::newRow("music position") << FixtureChange([](Fixture& f) {
            f.playback = PlaybackState(PlaybackPhase::Music, 12'300ms, 60s, 1, 3, true);
        }) << false << false;
        QTest::newRow("pause") << FixtureChange([](Fixture& f) {
            f.playback = inPhase(PlaybackPhase::Music, false);
        }) << true << false;
        // The phase changes but the layout, buttons, label and counter are the same as for music,
        // so there is nothing to tell the view.
        QTest::newRow("gong, shown as the music is")
            << FixtureChange([](Fixture& f) { f.playback = inPhase(PlaybackPhase::Bell); }) << false
            << false;
        QTest::newRow("thanksgiving formula") << FixtureChange([](Fixture& f) {
            f.playback = inPhase(PlaybackPhase::ThanksgivingFormula);
        }) << true << false;
        QTest::newRow("playback state gone")
            << FixtureChange([](Fixture& f) { f.playback.reset(); }) << true << false;
        // The formula's text belongs to the session's side, while its length changes the total
        // duration on the settings' side, hence both signals.
        QTest::newRow("gender of the chosen formula")
            << FixtureChange([](Fixture& f) { f.config = withFormula("formula1", false); }) << true
            << true;
        QTest::newRow("a recording chosen")
            << FixtureChange([](Fixture& f) { f.config = withFormula("recording_1"); }) << true
            << true;
        // The list of recordings is itself a source, but its growth alone changes no shown text.
        QTest::newRow("a recording added, not chosen")
            << FixtureChange([](Fixture& f) { f.recordings << recording("recording_2", "Doi"); })
            << false << false;
        // Moves the total duration and nothing the session shows, so only the settings' signal is
        // due.
        QTest::newRow("repetitions")
            << FixtureChange([](Fixture& f) { f.config = f.config.copyWith({.repetitions = 4}); })
            << false << true;
    }

    void refreshNotifiesOnlyAChange() {
        QFETCH(FixtureChange, change);
        QFETCH(bool, session);
        QFETCH(bool, settings);
        Fixture f;
        f.playback = inPhase(PlaybackPhase::Music);
        f.config = withFormula("formula1");
        f.recordings = {recording("recording_1", "Unu")};
        HomeViewModel model(f.sources());
        QSignalSpy sessionSpy(&model, &HomeViewModel::sessionChanged);
        QSignalSpy settingsSpy(&model, &HomeViewModel::settingsChanged);
        change(f);
        // The second refresh finds the fields unchanged and must stay silent, so one change gives
        // a count of 1 and not 2.
        model.refresh();
        model.refresh();
        // A playback state alone, after it, changes nothing more.
        model.refreshSession();
        QCOMPARE(sessionSpy.count(), session ? 1 : 0);
        QCOMPARE(settingsSpy.count(), settings ? 1 : 0);
    }

    // The expected start is position / length and the remaining time is length - position: 26 s of
    // 52 s gives 0.5 and 26,000 ms.
    void formulaScroll_data() {
        QTest::addColumn<PlaybackState>("state");
        QTest::addColumn<QString>("formulaId");
        QTest::addColumn<bool>("running");
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("remainingMs");

        // The default of 52 s equals the listed length of formula1, so rows that give no length
        // have the sound and the catalogue agree.
        const auto formula = [](std::chrono::microseconds position, bool playing,
                                std::chrono::microseconds length = 52s) {
            return PlaybackState(PlaybackPhase::Formula, position, length, 1, 2, playing);
        };
        QTest::newRow("starts") << formula(0s, true) << "formula1" << true << 0.0 << 52'000;
        // A pause stops the text but keeps its place, so the row differs from the resumed one only
        // in running.
        QTest::newRow("paused half way")
            << formula(26s, false) << "formula1" << false << 0.5 << 26'000;
        QTest::newRow("resumed half way")
            << formula(26s, true) << "formula1" << true << 0.5 << 26'000;
        // The voice's own length, once known, paces the text rather than the catalogue's.
        QTest::newRow("a sound longer than listed")
            << formula(13s, true, 65s) << "formula1" << true << 0.2 << 52'000;
        // A length of 0 means not known, so the listed 52 s steps in: 13 / 52 = 0.25, leaving 39
        // s. This also keeps the division away from zero.
        QTest::newRow("length not known yet")
            << formula(13s, true, 0s) << "formula1" << true << 0.25 << 39'000;
        // 60 s lies beyond the 52 s length, so the fraction is held at 1.0 and the remaining time
        // at 0, never negative.
        QTest::newRow("past the end") << formula(60s, true) << "formula1" << true << 1.0 << 0;
        QTest::newRow("music") << PlaybackState(PlaybackPhase::Music, 5s, 45s, 1, 2, true)
                               << "formula1" << false << 0.0 << 0;
        QTest::newRow("a recording has no text")
            << formula(2s, true) << "recording_1" << false << 0.0 << 0;
    }
    void formulaScroll() {
        QFETCH(PlaybackState, state);
        QFETCH(QString, formulaId);
        QFETCH(bool, running);
        QFETCH(double, from);
        QFETCH(int, remainingMs);
        // The empty library does not matter here: an id such as recording_1 gives a recording
        // panel even when it is not found, and that panel has no text to scroll.
        const auto panel = HomeViewModel::formulaPanelFor(withFormula(formulaId), {});
        const auto scroll = HomeViewModel::formulaScrollFor(state, panel);
        QCOMPARE(scroll.running, running);
        QCOMPARE(scroll.fromFraction, from);
        QCOMPARE(scroll.remaining, std::chrono::milliseconds(remainingMs));
    }

    // The text is anchored where the voice was when it last started, paused or resumed: the
    // positions in between neither notify nor move the anchor.
    void formulaScrollAnchorsAtEachPauseAndResume() {
        Fixture f;
        f.config = withFormula("formula1");
        // Only sets the fixture; the model notices at the next refresh.
        const auto at = [&f](std::chrono::microseconds position, bool playing) {
            f.playback = PlaybackState(PlaybackPhase::Formula, position, 52s, 1, 2, playing);
        };
        // Set before the model is built, so that the first anchor is the start of the formula and
        // the spy does not count it as a change.
        at(0s, true);
        HomeViewModel model(f.sources());
        QSignalSpy spy(&model, &HomeViewModel::sessionChanged);
        for (const std::chrono::milliseconds position : {100ms, 200ms, 5000ms, 13000ms}) {
            at(position, true);
            model.refresh();
        }
        QCOMPARE(spy.count(), 0);
        QVERIFY(model.formulaScrollRunning());
        QCOMPARE(model.formulaScrollFrom(), 0.0);

        for (int round = 0; round < 3; ++round) {
            // The rounds pause at 13, 23 and 33 s, so the anchors are 13/52, 23/52 and 33/52 of
            // the text, with 39, 29 and 19 s left.
            const auto paused = 13s + round * 10s;
            at(paused, false);
            model.refresh();
            // Each round adds two signals, one for the pause and one for the resume, so the count
            // is 1, 3, 5 here and 2, 4, 6 after the resume.
            QCOMPARE(spy.count(), 2 * round + 1);
            QVERIFY(!model.formulaScrollRunning());
            QCOMPARE(model.formulaScrollFrom(), double(paused.count()) / 52.0);

            at(paused, true);
            model.refresh();
            // Five seconds of playing after the resume must not count. In the first round the
            // anchor stays at 13 s, not 18 s, and the remaining time stays at 39,000 ms.
            at(paused + 5s, true);
            model.refresh();
            QCOMPARE(spy.count(), 2 * round + 2);
            QVERIFY(model.formulaScrollRunning());
            QCOMPARE(model.formulaScrollFrom(), double(paused.count()) / 52.0);
            QCOMPARE(model.formulaScrollRemainingMs(), double((52s - paused).count()) * 1000.0);
        }
    }
};

// Gives the tests an event loop, which the QTRY checks need, without requiring a display.
QTEST_GUILESS_MAIN(TestHomeViewModel)
#include "tst_home_view_model.moc"
