/*
 * Follows commands from the playback controls to the audio handler and the states it publishes
 * back to the provider. Fixture places a handler with a fake player in a scope, and the controls
 * and the provider fetched from that scope both work on that handler. The tests then read the
 * operations and sources the fake has recorded, and the provider's status, state and signals. The
 * last test reaches the same objects from QML, with the fixture's scope as the root.
 */
#include "fake_audio_player.h"

#include "providers/playback_controls.h"
#include "providers/playback_provider.h"
#include "providers/state_scope.h"
#include "services/blessing_audio_handler.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using Op = FakeAudioPlayer::Op;

// A root scope whose audio handler runs on a fake player.
struct Fixture {
    // The order of the members matters: the handler is built from the player, and on destruction
    // the scope goes first, while the handler and the player are still held here.
    std::shared_ptr<FakeAudioPlayer> player = std::make_shared<FakeAudioPlayer>();
    std::shared_ptr<BlessingAudioHandler> handler = std::make_shared<BlessingAudioHandler>(player);
    StateScope scope;

    Fixture() {
        // The override is in place before a test can ask for a provider. Providers are kept for
        // the scope, so the handler has to be settled before the first lookup.
        scope.overrideWith<BlessingAudioHandler>(QStringLiteral("audioHandlerProvider"), handler);
    }
};

// The 45 s come back as the total of the music phase and the 2 as the number of cycles. Without a
// formula id the session begins with music, otherwise with the formula.
SessionConfig config(std::optional<QString> formulaId) {
    return SessionConfig(45s, 2, std::move(formulaId), false, false, false, true, false);
}

class TstPlaybackProviders : public QObject {
    Q_OBJECT
private slots:
    void stateIsLoadingUntilTheFirstPublication() {
        Fixture f;
        PlaybackStateProvider& provider = playbackStateProvider(f.scope);
        QSignalSpy changes(&provider, &PlaybackStateProvider::stateChanged);
        QCOMPARE(provider.status(), PlaybackStateProvider::Status::Loading);
        // The state reads as idle before anything has been published; only the status tells this
        // apart from a published idle state.
        QCOMPARE(provider.state(), PlaybackState::idle());

        // No event loop runs between the call and the checks, so the state must arrive within
        // startSession() itself, and in exactly one publication.
        playbackControlsProvider(f.scope).startSession(config(QStringLiteral("formula1")),
                                                       std::nullopt);
        QCOMPARE(provider.status(), PlaybackStateProvider::Status::Data);
        QCOMPARE(provider.state(), PlaybackState(PlaybackPhase::Formula, 0us, 30s, 1, 2, true));
        QCOMPARE(changes.size(), 1);
    }

    void everyPublicationIsAChangeEvenWhenEqual() {
        Fixture f;
        PlaybackStateProvider& provider = playbackStateProvider(f.scope);
        QSignalSpy changes(&provider, &PlaybackStateProvider::stateChanged);
        // With no session running, each pause publishes the same idle state. A provider that
        // dropped equal states would leave the spy with fewer than two signals.
        f.handler->pausePlayback();
        f.handler->pausePlayback();
        QCOMPARE(changes.size(), 2);
        QCOMPARE(provider.state(), PlaybackState::idle());
    }

    void lateListenerWaitsForTheNextPublication() {
        Fixture f;
        // The session starts before the provider exists, so its first state is missed and is not
        // delivered afterwards. The provider stays at Loading until the pause publishes again, now
        // with the music phase and playing set to false.
        f.handler->startSession(config(std::nullopt), std::nullopt);
        PlaybackStateProvider& provider = playbackStateProvider(f.scope);
        QCOMPARE(provider.status(), PlaybackStateProvider::Status::Loading);
        f.handler->pausePlayback();
        QCOMPARE(provider.status(), PlaybackStateProvider::Status::Data);
        QCOMPARE(provider.state(), PlaybackState(PlaybackPhase::Music, 0us, 45s, 1, 2, false));
    }

    void providersAreKeptForTheScope() {
        Fixture f;
        // The addresses are compared, so two equal but separate objects would fail.
        QCOMPARE(&playbackStateProvider(f.scope), &playbackStateProvider(f.scope));
        QCOMPARE(&playbackControlsProvider(f.scope), &playbackControlsProvider(f.scope));
    }

    void controlsForwardWithoutWaiting() {
        Fixture f;
        // The fake leaves its operations unfinished from here on. Each later command must still
        // reach the player at once: a control that waited for the loading to end would leave the
        // list at SetAsset.
        f.player->setAutoResolve(false);
        PlaybackControls& controls = playbackControlsProvider(f.scope);
        controls.startSession(config(QStringLiteral("formula1")), std::nullopt);
        // Handed over, still loading.
        QCOMPARE(f.player->ops(), QList<Op>({Op::SetAsset}));
        controls.pause();
        controls.resume();
        controls.stop();
        QCOMPARE(f.player->ops(), QList<Op>({Op::SetAsset, Op::Pause, Op::Play, Op::Stop}));
        // All four operations are still open, which shows that none of the commands depended on an
        // earlier one being finished.
        QCOMPARE(f.player->pendingCount(), 4);
    }

    void startSessionPassesTheRecording_data() {
        QTest::addColumn<QString>("formulaId");
        QTest::addColumn<bool>("withRecording");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QString>("error");
        QTest::newRow("catalogue formula, no recording")
            << "formula1" << false
            << QStringList{"assets/audio/formulas/Binecv_Dzeu_Tatal_barbati.mp3"} << QString();
        QTest::newRow("recording") << "recording_1" << true << QStringList{"<file>"} << QString();
        // The id alone does not lead to a file: no source is loaded, and the failure shows up as
        // an error message in the published state.
        QTest::newRow("recording id, nothing passed")
            << "recording_1" << false << QStringList{}
            << "Custom recording not provided for: recording_1";
    }

    void startSessionPassesTheRecording() {
        QFETCH(QString, formulaId);
        QFETCH(bool, withRecording);
        QFETCH(QStringList, sources);
        QFETCH(QString, error);
        Fixture f;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("recording_1.m4a"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        std::optional<CustomRecording> recording;
        if (withRecording)
            recording = CustomRecording(QStringLiteral("recording_1"), QStringLiteral("Mea"), path,
                                        5s, LocalDateTime::now());
        // The provider is fetched before the start, because it would miss a state published
        // earlier and the error could not be read from it.
        PlaybackStateProvider& provider = playbackStateProvider(f.scope);

        playbackControlsProvider(f.scope).startSession(config(formulaId), recording);
        sources.replaceInStrings(QStringLiteral("<file>"), path);
        QCOMPARE(f.player->sources(), sources);
        // A missing error message is compared as an empty string, which is what the rows without
        // an error expect.
        QCOMPARE(provider.state().errorMessage().value_or(QString()), error);
    }

    void reachableFromQml() {
        Fixture f;
        // The QML below names its singletons without passing a scope, so the root is set before
        // the component is created.
        StateScope::setRoot(&f.scope);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        // The properties are bindings, so they have to follow the provider's signal without the
        // object being created again. They also cover the enum values by name, Loading and Music,
        // as QML sees them.
        component.setData(R"(
            import QtQuick
            import Velamor
            Item {
                property int status: PlaybackStateProvider.status
                property int phase: PlaybackStateProvider.state.phase
                property int cycles: PlaybackStateProvider.state.totalCycles
                property double totalMs: PlaybackStateProvider.state.totalDurationMs
                property bool loading: PlaybackStateProvider.status === PlaybackStateProvider.Loading
                property bool music: PlaybackStateProvider.state.phase === PlaybackPhase.Music
                function pause() { PlaybackControls.pause() }
            })",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QVERIFY(object->property("loading").toBool());

        // The session is started from C++, and the bindings are read right after it without an
        // event loop. No formula is given, so the phase is music from the start, with 45 s as
        // 45000 ms.
        playbackControlsProvider(f.scope).startSession(config(std::nullopt), std::nullopt);
        QCOMPARE(object->property("status").toInt(), int(PlaybackStateProvider::Status::Data));
        QVERIFY(object->property("music").toBool());
        QCOMPARE(object->property("cycles").toInt(), 2);
        QCOMPARE(object->property("totalMs").toDouble(), 45000.0);

        // The opposite direction: a function in QML calls the control, and the fake must have
        // received the pause as its last operation.
        QMetaObject::invokeMethod(object.get(), "pause");
        QCOMPARE(f.player->ops().last(), Op::Pause);
        StateScope::setRoot(nullptr);
    }
};

// The QML test creates a Qt Quick item, so this program needs the GUI application that QTEST_MAIN
// sets up, not the guiless variant.
QTEST_MAIN(TstPlaybackProviders)
#include "tst_playback_providers.moc"
