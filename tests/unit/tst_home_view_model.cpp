/*
 * Checks what a home screen model derives from playback state, session config and recordings, and
 * which commands its tap handlers issue. Fixture keeps the three inputs as plain fields and gives
 * the model closures over them, so a test changes a field and then asks the model again. Commands
 * come back through closures that append to a log, which the tests compare as a whole list, so an
 * extra command fails as surely as a missing one. The phase and panel rules are tested on static
 * functions without a model, and refresh() is tested through the number of changed signals.
 */
#include "providers/home_view_model.h"

#include "models/formulas.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace std::chrono_literals;

// QTest passes column values through Qt's metatype system, which finds the type by this
// declaration. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace.
Q_DECLARE_METATYPE(std::optional<PlaybackState>)

namespace {

// Builds a state at position zero of a 60 s sound. The other values are fixed, so two states made
// here differ only in phase and playing flag.
std::optional<PlaybackState> inPhase(PlaybackPhase phase, bool isPlaying = true) {
    return PlaybackState(phase, 0us, 60s, 1, 3, isPlaying);
}

// Starts from a default config, so formula and gender are the only settings a test has to think
// about.
SessionConfig withFormula(std::optional<QString> id, bool isMale = true) {
    return SessionConfig().copyWith({.formulaId = id, .isMale = isMale});
}

// Derives the path from the id, so "recording_1" gets "/tmp/recording_1.m4a". No file is created
// there; these tests compare only ids, names and whole values.
CustomRecording recording(const QString& id, const QString& name) {
    return CustomRecording(id, name, QStringLiteral("/tmp/") + id + QStringLiteral(".m4a"), 5s,
                           LocalDateTime());
}

// Sources over plain fields, with every command the view model issues written to a log.
struct Fixture {
    // Empty stands for playback that is still loading or has failed, and it is where a new fixture
    // starts.
    std::optional<PlaybackState> playback;
    SessionConfig config;
    QList<CustomRecording> recordings;
    // Commands in the order they were issued, one string each.
    QStringList calls;
    // Empty both before a start and after a start without a recording, so a test that needs to
    // know whether a session started looks at calls or startedConfig.
    std::optional<CustomRecording> startedWith;
    std::optional<SessionConfig> startedConfig;

    // The closures capture this, so the fixture must outlive the model and stay where it is. Each
    // test declares the fixture first, which destroys the model before it. The initialisers go by
    // position: three readers, then the commands. The last three share one signature, so swapping
    // them would still compile and only the logged names would show it.
    HomeViewModel::Sources sources() {
        return {
            [this] { return playback; },
            [this] { return config; },
            [this] { return recordings; },
            [this](const std::optional<QString>& id) {
                calls << QStringLiteral("updateFormula:") + id.value_or(QStringLiteral("<none>"));
                // With an empty id the clear flag is true and the config loses its formula. The
                // test of the vanished recording needs this, because its second tap must find a
                // config without one.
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

// The alias is declared in the unnamed namespace, so the declaration has to wait until that
// namespace is closed.
Q_DECLARE_METATYPE(FixtureChange)

class TestHomeViewModel : public QObject {
    Q_OBJECT

private slots:
    // One row per phase, plus the paused, missing and failed variants, with everything the view
    // shows for it. The layout travels as an int and the test casts the model's answer the same
    // way.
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
        // The formula phase shows the cycle counter but no progress, unlike the music row below.
        QTest::newRow("formula") << inPhase(PlaybackPhase::Formula) << int(VM::PlaybackLayout)
                                 << true << pause << true << true << false;
        QTest::newRow("music") << inPhase(PlaybackPhase::Music) << int(VM::PlaybackLayout) << true
                               << pause << true << true << true;
        // Differs from the playing music row in the button label alone: the phase picks the
        // layout, the playing flag picks the label.
        QTest::newRow("music paused")
            << inPhase(PlaybackPhase::Music, false) << int(VM::PlaybackLayout) << true << resume
            << true << true << true;
        QTest::newRow("bell") << inPhase(PlaybackPhase::Bell) << int(VM::PlaybackLayout) << true
                              << pause << true << true << true;
        // The one playback row where the stop button is hidden, though play, counter and progress
        // still show.
        QTest::newRow("thanksgiving")
            << inPhase(PlaybackPhase::ThanksgivingFormula) << int(VM::PlaybackLayout) << true
            << pause << false << true << true;
        // The play button is hidden here, so the label in this row is a filler that is never
        // compared.
        QTest::newRow("complete") << inPhase(PlaybackPhase::Complete, false)
                                  << int(VM::CompleteLayout) << false << resume << false << false
                                  << false;
        // An error state keeps its phase and reports not playing.
        QTest::newRow("error in music")
            << std::optional<PlaybackState>(
                   PlaybackState(PlaybackPhase::Music, 0us, 60s, 1, 3, false, QStringLiteral("x")))
            << int(VM::PlaybackLayout) << true << resume << true << true << true;
    }
    // Calls the static functions directly with the row's state, so neither a fixture nor a model
    // is needed.
    void perPhase() {
        QFETCH(std::optional<PlaybackState>, state);
        QFETCH(int, layout);
        QFETCH(bool, playVisible);
        QFETCH(QString, playLabel);
        QFETCH(bool, stopVisible);
        QFETCH(bool, counterVisible);
        QFETCH(bool, progressVisible);
        QCOMPARE(int(HomeViewModel::layoutFor(state)), layout);
        QCOMPARE(HomeViewModel::playButtonVisibleFor(state), playVisible);
        // A hidden button has no label worth fixing, so rows with playVisible false skip this
        // check.
        if (playVisible)
            QCOMPARE(HomeViewModel::playButtonLabelFor(state), playLabel);
        QCOMPARE(HomeViewModel::stopButtonVisibleFor(state), stopVisible);
        QCOMPARE(HomeViewModel::cycleCounterVisibleFor(state), counterVisible);
        QCOMPARE(HomeViewModel::progressVisibleFor(state), progressVisible);
    }

    // Walks one model through several phases by changing the fixture's fields. There is no
    // refresh() between a change and the checks, so the getters must answer from the sources as
    // they are at that moment.
    void titleAndStatusFollowThePhase() {
        Fixture f;
        HomeViewModel model(f.sources());
        QCOMPARE(model.titleLabel(), "Velamor - aplicație pentru velamor");
        QVERIFY(!model.formulaStatusVisible());

        f.playback = inPhase(PlaybackPhase::Formula);
        QCOMPARE(model.titleLabel(), "Velamor - sesiune în desfășurare");
        QVERIFY(model.formulaStatusVisible());
        QCOMPARE(model.formulaStatusHeading(), "Se redă formula...");

        // The heading depends on the phase alone, while the text also needs a chosen formula, and
        // none is chosen yet.
        QVERIFY(!model.formulaTextVisible());
        f.config = withFormula("formula3");
        QVERIFY(model.formulaTextVisible());

        // During thanksgiving only the heading shows, whatever formula is chosen.
        f.playback = inPhase(PlaybackPhase::ThanksgivingFormula);
        QVERIFY(model.formulaStatusVisible());
        QVERIFY(!model.formulaTextVisible());
        QCOMPARE(model.formulaStatusHeading(), "Se redă formula de mulțumire...");

        // A finished session goes back to the title shown before it began.
        f.playback = inPhase(PlaybackPhase::Complete, false);
        QCOMPARE(model.titleLabel(), "Velamor - aplicație pentru velamor");
        QVERIFY(!model.formulaStatusVisible());
    }

    // Goes through each kind of panel: none, catalogue text and recording. The library holds only
    // "recording_1", so any other recording id counts as gone.
    void formulaPanel() {
        const QList<CustomRecording> library{recording("recording_1", "Seara")};

        auto panel = HomeViewModel::formulaPanelFor(withFormula(std::nullopt), library);
        QCOMPARE(panel.kind, HomeViewModel::NoFormulaPanel);
        // An id that is not in the catalogue is treated like no choice at all.
        panel = HomeViewModel::formulaPanelFor(withFormula("formula99"), library);
        QCOMPARE(panel.kind, HomeViewModel::NoFormulaPanel);

        panel = HomeViewModel::formulaPanelFor(withFormula("formula1", true), library);
        QCOMPARE(panel.kind, HomeViewModel::TextFormulaPanel);
        QCOMPARE(panel.duration, 52s);
        // The expected text comes from the catalogue, so rewording a formula does not break the
        // test. The next check is needed because two empty strings would also compare equal.
        QCOMPARE(panel.text, findFormula("formula1")->textMale());
        QVERIFY(!panel.text.isEmpty());
        QCOMPARE(panel.label, "Textul formulei: Dumnezeu Tatăl");

        panel = HomeViewModel::formulaPanelFor(withFormula("formula5", false), library);
        QCOMPARE(panel.duration, 40s);
        QCOMPARE(panel.text, findFormula("formula5")->textFemale());
        // The line break belongs to the catalogue title and is kept in the panel label.
        QCOMPARE(panel.label, "Textul formulei: Comuniune cu\nMaha Shakti");

        panel = HomeViewModel::formulaPanelFor(withFormula("recording_1"), library);
        QCOMPARE(panel.kind, HomeViewModel::RecordingFormulaPanel);
        QCOMPARE(panel.label, "Se redă înregistrarea: Seara");
        QVERIFY(panel.text.isEmpty());

        // Unlike "formula99", a missing recording still gets its own panel, with a general word in
        // place of the name.
        panel = HomeViewModel::formulaPanelFor(withFormula("recording_gone"), library);
        QCOMPARE(panel.kind, HomeViewModel::RecordingFormulaPanel);
        QCOMPARE(panel.label, "Se redă înregistrarea: Înregistrare");
    }

    // Follows the tile through three situations: nothing chosen, a catalogue formula, and a
    // recording that is missing at first and then appears.
    void formulaTile() {
        Fixture f;
        HomeViewModel model(f.sources());
        QCOMPARE(model.formulaDisplayValue(), "+");
        QVERIFY(!model.formulaChosen());
        QVERIFY(!model.formulaDetailsVisible());

        f.config = withFormula("formula4", false);
        QCOMPARE(model.formulaDisplayValue(), "Autobinecuvântare");
        QVERIFY(model.formulaChosen());
        QVERIFY(model.formulaDetailsVisible());

        // A recording that has gone from the library shows as nothing chosen.
        f.config = withFormula("recording_gone");
        QCOMPARE(model.formulaDisplayValue(), "+");
        // The config still carries the id, so the formula counts as chosen even though the tile
        // shows "+" and no details.
        QVERIFY(model.formulaChosen());
        QVERIFY(!model.formulaDetailsVisible());
        // Only the library changes here. The name appears because the id was kept in the config
        // all along.
        f.recordings = {recording("recording_gone", "Dimineața")};
        QCOMPARE(model.formulaDisplayValue(), "Dimineața");
    }

    void playTapStartsWithTheCurrentConfig() {
        Fixture f;
        // Seven repetitions are set on top of the formula so that the comparison below covers more
        // than the formula id.
        f.config = withFormula("formula2").copyWith({.repetitions = 7});
        HomeViewModel model(f.sources());
        model.handlePlayTap();
        QCOMPARE(f.calls, QStringList{"startSession"});
        QCOMPARE(f.startedConfig, f.config);
        QVERIFY(!f.startedWith);
    }

    void playTapPassesTheChosenRecording() {
        Fixture f;
        // The chosen recording is the second of two, so a model that simply passed the first one
        // would fail.
        f.recordings = {recording("recording_1", "Unu"), recording("recording_2", "Doi")};
        f.config = withFormula("recording_2");
        HomeViewModel model(f.sources());
        model.handlePlayTap();
        QCOMPARE(f.calls, QStringList{"startSession"});
        QCOMPARE(f.startedWith, f.recordings[1]);
    }

    // The first tap only drops the stale id, and the user has to tap again to start. The exact log
    // after the first tap proves that no session began with a formula that cannot be played.
    void playTapForgetsAVanishedRecordingAndStartsNothing() {
        Fixture f;
        f.recordings = {recording("recording_1", "Unu")};
        f.config = withFormula("recording_9");
        HomeViewModel model(f.sources());
        model.handlePlayTap();
        QCOMPARE(f.calls, QStringList{"updateFormula:<none>"});
        QVERIFY(!f.startedConfig);

        // The next tap starts a music-only session.
        model.handlePlayTap();
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(f.calls, (QStringList{"updateFormula:<none>", "startSession"}));
        // The comparison above leaves the test on failure, so startedConfig is known to be set
        // when it is dereferenced.
        QVERIFY(!f.startedConfig->formulaId());
    }

    void playPauseFollowsTheShownState_data() {
        QTest::addColumn<std::optional<PlaybackState>>("state");
        QTest::addColumn<QString>("call");
        QTest::newRow("playing") << inPhase(PlaybackPhase::Music, true) << "pause";
        QTest::newRow("paused") << inPhase(PlaybackPhase::Music, false) << "resume";
        // Without a state nothing counts as playing, so the tap asks to resume.
        QTest::newRow("no state") << std::optional<PlaybackState>() << "resume";
    }
    // The expected log holds a single call, so a tap that both paused and resumed would fail.
    void playPauseFollowsTheShownState() {
        QFETCH(std::optional<PlaybackState>, state);
        QFETCH(QString, call);
        Fixture f;
        f.playback = state;
        HomeViewModel model(f.sources());
        model.handlePlayPauseTap();
        QCOMPARE(f.calls, QStringList{call});
    }

    // The fixture has no playback state, so the stop command is passed on even when nothing is
    // known to be playing.
    void stopTap() {
        Fixture f;
        HomeViewModel model(f.sources());
        model.handleStopTap();
        QCOMPARE(f.calls, QStringList{"stop"});
    }

    // Position reports come ten times a second; only a change the view shows notifies it.
    void refreshNotifiesOnlyAChange_data() {
        // Each row changes a fixture that is playing music with the male "formula1" and has one
        // recording in its library.
        QTest::addColumn<FixtureChange>("change");
        QTest::addColumn<bool>("notifies");
        QTest::newRow("nothing") << FixtureChange([](Fixture&) {}) << false;
        // Moves the position from 0 to 12.3 s and nothing else, which is what an ordinary position
        // report looks like.
        QTest::newRow("music position") << FixtureChange([](Fixture& f) {
            f.playback = PlaybackState(PlaybackPhase::Music, 12'300ms, 60s, 1, 3, true);
        }) << false;
        QTest::newRow("pause") << FixtureChange([](Fixture& f) {
            f.playback = inPhase(PlaybackPhase::Music, false);
        }) << true;
        // The bell and music rows of perPhase_data expect the same view, so going from one to the
        // other has nothing to announce.
        QTest::newRow("gong, shown as the music is")
            << FixtureChange([](Fixture& f) { f.playback = inPhase(PlaybackPhase::Bell); })
            << false;
        QTest::newRow("thanksgiving formula") << FixtureChange([](Fixture& f) {
            f.playback = inPhase(PlaybackPhase::ThanksgivingFormula);
        }) << true;
        QTest::newRow("playback state gone")
            << FixtureChange([](Fixture& f) { f.playback.reset(); }) << true;
        // The id stays the same, but the panel shows a different text for each gender.
        QTest::newRow("gender of the chosen formula")
            << FixtureChange([](Fixture& f) { f.config = withFormula("formula1", false); }) << true;
        QTest::newRow("a recording chosen")
            << FixtureChange([](Fixture& f) { f.config = withFormula("recording_1"); }) << true;
        QTest::newRow("a recording added, not chosen")
            << FixtureChange([](Fixture& f) { f.recordings << recording("recording_2", "Doi"); })
            << false;
    }

    // The model is built after the starting fields are set, so the row's change is the only
    // difference the first refresh can find.
    void refreshNotifiesOnlyAChange() {
        QFETCH(FixtureChange, change);
        QFETCH(bool, notifies);
        Fixture f;
        f.playback = inPhase(PlaybackPhase::Music);
        f.config = withFormula("formula1");
        f.recordings = {recording("recording_1", "Unu")};
        HomeViewModel model(f.sources());
        QSignalSpy spy(&model, &HomeViewModel::changed);
        change(f);
        model.refresh();
        QCOMPARE(spy.count(), notifies ? 1 : 0);
        // Nothing has changed since the first refresh. A model that kept comparing with its
        // starting values would notify again here.
        model.refresh();
        QCOMPARE(spy.count(), notifies ? 1 : 0);
    }
};

// Runs on a core application without a GUI, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestHomeViewModel)
#include "tst_home_view_model.moc"
